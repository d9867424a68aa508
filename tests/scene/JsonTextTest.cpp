/*
 * Checks ParseJsonText from both sides: a table of broken texts, each with the JSON pointer and
 * message fragment that its single error must carry, and a set of good texts whose result must
 * equal what Json::parse gives. The depth limit is tested at its edge, kMaxJsonDepth levels
 * reading and one more failing.
 */
#include <gtest/gtest.h>

#include "engine/scene/JsonText.h"

using namespace engine;

TEST(JsonText, FaultsNameThePointerWhereReadingStopped) {
    struct Case {
        std::string text;
        std::string pointer;
        const char* fragment;
    };
    // Pointers escape ~ as ~0 and / as ~1, so the key x~/y gives /x~0~1y, and the last /0 is the
    // array index.
    const Case cases[] = {
        {R"({"a":[1,2,{"b":)", "/a/2/b", "not valid JSON"},
        {R"({"a":1,)", "", "not valid JSON"},
        {R"({"a":{"b":1},"c")", "/c", "not valid JSON"},
        {R"([1,2,1e400])", "/2", "a number is out of range (1e400)"},
        {R"({"x~/y":[-1e999]})", "/x~0~1y/0", "a number is out of range"},
        {R"({} x)", "", "not valid JSON"},
        {"", "", "not valid JSON"},
        {std::string(kMaxJsonDepth + 1, '['), "/0/0", "nests deeper than"},
    };
    for (const Case& c : cases) {
        Json out;
        std::vector<ContentError> errors;
        EXPECT_FALSE(ParseJsonText(c.text, "f.json", out, errors)) << c.text;
        // An assertion, because the checks below index errors[0].
        ASSERT_EQ(errors.size(), 1u) << c.text;
        EXPECT_EQ(errors[0].file, "f.json");
        // The too-deep text is matched by prefix only, as its full pointer grows with
        // kMaxJsonDepth.
        if (c.pointer == "/0/0")
            EXPECT_EQ(errors[0].pointer.rfind(c.pointer, 0), 0u) << errors[0].Text();
        else
            EXPECT_EQ(errors[0].pointer, c.pointer) << c.text << ": " << errors[0].Text();
        EXPECT_NE(errors[0].message.find(c.fragment), std::string::npos) << errors[0].Text();
    }
}

TEST(JsonText, ReadsWhatTheLibraryReads) {
    // 1e-400 is too small for a double yet must still read, while 1e400 in the table above is an
    // error.
    const char* texts[] = {
        R"({"scene":"S","objects":[{"name":"A","position":[1.5,-2,3e10],"active":false,"n":null}]})",
        R"([18446744073709551615, -9223372036854775808, "\u00e9\n", {}, [], 1e-400])",
        "  7  ",
    };
    for (const char* t : texts) {
        Json out;
        std::vector<ContentError> errors;
        EXPECT_TRUE(ParseJsonText(t, "f.json", out, errors)) << t << ": " << errors[0].Text();
        EXPECT_EQ(out, Json::parse(t)) << t;
    }
    // The deepest nesting allowed still reads.
    Json out;
    std::vector<ContentError> errors;
    std::string deep = std::string(kMaxJsonDepth, '[') + std::string(kMaxJsonDepth, ']');
    EXPECT_TRUE(ParseJsonText(deep, "f.json", out, errors));
}
