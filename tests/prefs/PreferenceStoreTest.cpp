/*
 * Checks that saved settings survive a restart, that a damaged save loses as little as possible,
 * and that the default data directory follows the environment. A restart is played by closing one
 * store at the end of an inner scope and opening another on the same temporary directory; closing
 * also saves what was not flushed. Contents turns a store into a map of text and Describe turns an
 * expected value into the same text, so whole stores can be compared at once. The damage tests
 * skip the store and write raw bytes to preferences.json before opening it.
 */
#include "engine/prefs/PreferenceStore.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <bit>
#include <cmath>
#include <filesystem>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <set>
#include <variant>

#include "engine/core/Log.h"
#include "engine/prefs/DataDir.h"
#include "tests/prefs/TempDir.h"

using engine::LogCapture;
using engine::LogLevel;
using engine::PreferenceStore;
using prefs_test::ReadFile;
using prefs_test::TempDir;
using prefs_test::WriteFile;

namespace {

using Value = std::variant<int32_t, float, std::string>;

// A variant holds one alternative at a time, so just one of the three setters runs, and the
// alternative picks the type the key is stored under.
void Put(PreferenceStore& store, const std::string& key, const Value& v) {
    if (auto* i = std::get_if<int32_t>(&v)) store.SetInt(key, *i);
    if (auto* f = std::get_if<float>(&v)) store.SetFloat(key, *f);
    if (auto* s = std::get_if<std::string>(&v)) store.SetString(key, *s);
}

// What the store holds, with floats compared by their bits so -0 and NaN count too.
std::map<std::string, std::string> Contents(const PreferenceStore& store) {
    std::map<std::string, std::string> out;
    for (const auto& key : store.Keys()) {
        // TypeOf returns an optional; it can be dereferenced unchecked here because the key came
        // from Keys().
        switch (*store.TypeOf(key)) {
            case PreferenceStore::Type::Int:
                out[key] = "int " + std::to_string(store.GetInt(key));
                break;
            case PreferenceStore::Type::Float:
                // The bits are printed as a decimal integer: 1.5f becomes "float bits 1069547520",
                // and -0 becomes 2147483648 where +0 is 0.
                out[key] = "float bits " + std::to_string(std::bit_cast<uint32_t>(store.GetFloat(key)));
                break;
            case PreferenceStore::Type::String:
                out[key] = "string " + store.GetString(key);
                break;
        }
    }
    return out;
}

// Must produce the same wording as Contents, for example "int 500" for an int32_t 500; a change to
// one format without the other breaks the comparisons.
std::string Describe(const Value& v) {
    if (auto* i = std::get_if<int32_t>(&v)) return "int " + std::to_string(*i);
    if (auto* f = std::get_if<float>(&v)) return "float bits " + std::to_string(std::bit_cast<uint32_t>(*f));
    return "string " + std::get<std::string>(v);
}

// Covers the ends of both number ranges, a negative zero, an infinity, escapes, non-ASCII text, an
// empty string and an empty key. Keys must differ, since a map silently drops a repeated one.
const std::map<std::string, Value> kEveryKind = {
    {"Money", int32_t{500}},
    {"Kills", int32_t{0}},
    {"MostNegative", std::numeric_limits<int32_t>::min()},
    {"MostPositive", std::numeric_limits<int32_t>::max()},
    {"Sensitivity", 0.1f},
    {"Sounds", 0.9f},
    {"NegativeZero", -0.0f},
    {"TinyDenormal", std::numeric_limits<float>::denorm_min()},
    {"Largest", std::numeric_limits<float>::max()},
    {"Lowest", std::numeric_limits<float>::lowest()},
    {"Third", 1.0f / 3.0f},
    {"Infinite", std::numeric_limits<float>::infinity()},
    {"Callsign", std::string("Hornet")},
    {"Username", std::string("Пилот 🚁 ñ")},
    {"KamikazeMissionsOne", std::string("0101")},
    {"Escapes", std::string("quote \" backslash \\ newline \n tab \t nul-free")},
    {"Empty", std::string()},
    {"", int32_t{7}},
    {"ключ/with.dots and spaces 🛰", std::string("utf-8 key")},
};

}  // namespace

TEST(PreferenceStore, ValuesComeBackWithTheirTypesAfterARestart) {
    TempDir dir;
    {
        PreferenceStore store(dir.Path());
        for (const auto& [key, value] : kEveryKind)
            Put(store, key, value);
        // Asserting the flush makes a failed write show up here instead of as missing values after
        // the reopen.
        ASSERT_TRUE(store.Flush());
    }
    PreferenceStore reopened(dir.Path());
    std::map<std::string, std::string> expected;
    for (const auto& [key, value] : kEveryKind)
        expected[key] = Describe(value);
    // Comparing whole maps catches extra keys and changed types as well as lost values.
    EXPECT_EQ(Contents(reopened), expected) << "a restarted game lost or changed saved settings";
}

// JSON has no number for NaN, so this value needs its own check on the way to disk and back. NaN
// never equals itself, hence isnan, and the default of 1 makes a lost key fail.
TEST(PreferenceStore, NanSurvivesARestartAsNan) {
    TempDir dir;
    {
        PreferenceStore store(dir.Path());
        store.SetFloat("Music", std::numeric_limits<float>::quiet_NaN());
    }
    PreferenceStore reopened(dir.Path());
    EXPECT_EQ(reopened.TypeOf("Music"), PreferenceStore::Type::Float);
    EXPECT_TRUE(std::isnan(reopened.GetFloat("Music", 1.0f)));
}

// Any float bit pattern must come back bit for bit, not just the friendly ones.
TEST(PreferenceStore, EveryFloatRoundTripsExactly) {
    TempDir dir;
    // The fixed seed gives the same floats on every run, so a failure can be repeated.
    std::mt19937 rng(12345);
    std::vector<float> floats;
    while (floats.size() < 5000) {
        float f = std::bit_cast<float>(static_cast<uint32_t>(rng()));
        // Random bits can also form an infinity or a NaN, about one pattern in 256; those are
        // skipped and drawn again, while denormals and both signs stay in.
        if (std::isfinite(f)) floats.push_back(f);
    }
    {
        PreferenceStore store(dir.Path());
        for (size_t i = 0; i < floats.size(); ++i)
            store.SetFloat("f" + std::to_string(i), floats[i]);
        ASSERT_TRUE(store.Flush());
    }
    PreferenceStore reopened(dir.Path());
    int wrong = 0;
    for (size_t i = 0; i < floats.size(); ++i) {
        float back = reopened.GetFloat("f" + std::to_string(i), -1.0f);
        // The counter rises only when the bits differ, because && stops early on a match. The
        // first five mismatches are printed, and the check after the loop catches the total.
        if (std::bit_cast<uint32_t>(back) != std::bit_cast<uint32_t>(floats[i]) && ++wrong <= 5)
            ADD_FAILURE() << "saved " << floats[i] << " came back as " << back;
    }
    EXPECT_EQ(wrong, 0);
}

TEST(PreferenceStore, FileIsPlainJsonThatNamesEachType) {
    TempDir dir;
    {
        PreferenceStore store(dir.Path());
        store.SetInt("Money", 500);
        store.SetFloat("Sensitivity", 0.1f);
        store.SetString("Callsign", "Hornet");
    }
    auto doc = nlohmann::json::parse(ReadFile(dir.File("preferences.json")));
    auto expected = nlohmann::json::parse(R"({"version":1,"values":{
        "Money":{"type":"int","value":500},
        "Sensitivity":{"type":"float","value":0.1},
        "Callsign":{"type":"string","value":"Hornet"}}})");
    // Parsed numbers are compared as doubles, so the text must read back as 0.1. A float widened
    // to double would be written as 0.10000000149011612 and fail.
    EXPECT_EQ(doc, expected) << "a player opening the save file would not read it as written";
    // Looks at the raw text because parsing hides padding: 0.10000000 would equal 0.1 in the
    // comparison above.
    EXPECT_EQ(ReadFile(dir.File("preferences.json")).find("0.1000000"), std::string::npos)
        << "0.1 should be written as 0.1, not as its long double expansion";
}

TEST(PreferenceStore, AbsentOrOtherTypedKeysReadAsTheReadersDefault) {
    TempDir dir;
    PreferenceStore store(dir.Path());
    store.SetInt("Money", 500);
    store.SetFloat("Sensitivity", 1.5f);
    store.SetString("Callsign", "Hornet");

    using Type = PreferenceStore::Type;
    // The type a key holds, or nullopt for a key that was never set. An empty optional equals no
    // Type, so the "Missing" row expects the default from every getter.
    struct Case {
        const char* key;
        std::optional<Type> holds;
    };
    const Case cases[] = {
        {"Missing", std::nullopt},
        {"Money", Type::Int},
        {"Sensitivity", Type::Float},
        {"Callsign", Type::String},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // Nothing is converted between types: "Money" gives 500 to GetInt, but 0.9 to GetFloat
        // with that default and "Pilot" to GetString. Each getter is tried with and without an
        // explicit default, and HasKey is true whatever type is held.
        EXPECT_EQ(store.GetInt(c.key), c.holds == Type::Int ? 500 : 0);
        EXPECT_EQ(store.GetInt(c.key, -3), c.holds == Type::Int ? 500 : -3);
        EXPECT_EQ(store.GetFloat(c.key), c.holds == Type::Float ? 1.5f : 0.0f);
        EXPECT_EQ(store.GetFloat(c.key, 0.9f), c.holds == Type::Float ? 1.5f : 0.9f);
        EXPECT_EQ(store.GetString(c.key), c.holds == Type::String ? "Hornet" : "");
        EXPECT_EQ(store.GetString(c.key, "Pilot"), c.holds == Type::String ? "Hornet" : "Pilot");
        EXPECT_EQ(store.HasKey(c.key), c.holds.has_value());
    }
}

TEST(PreferenceStore, StoredZeroIsPresentAndNotTheSameAsAbsent) {
    TempDir dir;
    {
        PreferenceStore store(dir.Path());
        store.SetInt("FirstTimeOpening", 0);
    }
    PreferenceStore reopened(dir.Path());
    EXPECT_TRUE(reopened.HasKey("FirstTimeOpening")) << "the first-start sequence would run again";
    // The default of 9 tells a stored 0 from a fallback.
    EXPECT_EQ(reopened.GetInt("FirstTimeOpening", 9), 0);
}

TEST(PreferenceStore, WritingAnotherTypeReplacesTheType) {
    TempDir dir;
    {
        PreferenceStore store(dir.Path());
        store.SetInt("Sensitivity", 2);
        store.SetFloat("Sensitivity", 0.5f);
    }
    PreferenceStore reopened(dir.Path());
    EXPECT_EQ(reopened.TypeOf("Sensitivity"), PreferenceStore::Type::Float);
    EXPECT_EQ(reopened.GetFloat("Sensitivity"), 0.5f);
    // The old int 2 must be gone, not kept beside the float, so the int reader gets its default.
    EXPECT_EQ(reopened.GetInt("Sensitivity", -1), -1);
}

TEST(PreferenceStore, DeletedKeysStayDeletedAfterARestart) {
    TempDir dir;
    {
        PreferenceStore store(dir.Path());
        store.SetString("Email", "pilot@example.com");
        store.SetString("Password", "x");
        store.SetInt("Money", 500);
        // Puts the keys on disk first, so the second flush has to remove them from an existing
        // file rather than just never write them.
        store.Flush();
        store.DeleteKey("Email");
        store.DeleteKey("Password");
        // Deleting a key that does not exist must be harmless and must not spoil the flush that
        // follows.
        store.DeleteKey("NeverWritten");
        ASSERT_TRUE(store.Flush());
    }
    {
        PreferenceStore reopened(dir.Path());
        EXPECT_FALSE(reopened.HasKey("Email")) << "a deleted account would still log in automatically";
        EXPECT_FALSE(reopened.HasKey("Password"));
        EXPECT_EQ(reopened.GetInt("Money"), 500);
        // No flush follows, so closing the store has to save the emptied state.
        reopened.DeleteAll();
        EXPECT_TRUE(reopened.Keys().empty());
    }
    PreferenceStore cleared(dir.Path());
    EXPECT_TRUE(cleared.Keys().empty()) << "settings came back after everything was deleted";
}

TEST(PreferenceStore, UnflushedWritesAreSavedWhenTheStoreCloses) {
    TempDir dir;
    {
        PreferenceStore store(dir.Path());
        EXPECT_FALSE(store.IsDirty());
        store.SetFloat("Music", 0.25f);
        EXPECT_TRUE(store.IsDirty());
        // Clears the dirty state, so the next SetInt alone must mark the store for saving when it
        // closes.
        EXPECT_TRUE(store.FlushIfDirty());
        EXPECT_FALSE(store.IsDirty());
        store.SetInt("Graphics", 2);  // no flush: the app's exit must save it
    }
    PreferenceStore reopened(dir.Path());
    EXPECT_EQ(reopened.GetFloat("Music"), 0.25f);
    EXPECT_EQ(reopened.GetInt("Graphics"), 2) << "a setting changed just before quitting was lost";
}

TEST(PreferenceStore, DamagedFileIsKeptAsideAndWhatCanBeReadIsRecovered) {
    // The raw bytes of the save file and what must be readable from them, written in the format of
    // Contents.
    struct Case {
        const char* name;
        std::string bytes;
        std::map<std::string, std::string> recovered;
    };
    // The entry order matters: the cases below cut or corrupt this text by position, with Callsign
    // first, Money in the middle and Sensitivity last.
    const std::string good = R"({"version":1,"values":{"Callsign":{"type":"string","value":"Hornet"},)"
                             R"("Money":{"type":"int","value":500},)"
                             R"("Sensitivity":{"type":"float","value":1.5}}})";
    const std::map<std::string, std::string> all = {
        {"Callsign", "string Hornet"},
        {"Money", "int 500"},
        {"Sensitivity", "float bits " + std::to_string(std::bit_cast<uint32_t>(1.5f))}};
    // The literal is split because E and F are hex digits and \x7f would otherwise swallow the E.
    // It is an array so that sizeof counts the embedded nul bytes; the - 1 drops only the closing
    // one.
    static const char kGarbage[] =
        "\x7f"
        "ELF\0\0\x01garbage{{";
    // Recovery goes entry by entry. Cutting at "1.5" loses only Sensitivity, while dropping the
    // last two braces leaves its entry closed and loses nothing. Broken syntax ends the reading,
    // so entries after "@@@" are gone, but a well-formed entry of a bad type is skipped and later
    // ones still count. Values must fit their type: 4294967296 is 2^32, too big for int32_t, 1e300
    // exceeds the largest float, and 1.5 is no int. A missing version counts as damage even though
    // its entries are kept.
    const Case cases[] = {
        {"cut off inside the last entry",
         good.substr(0, good.find("1.5")),
         {{"Callsign", "string Hornet"}, {"Money", "int 500"}}},
        {"cut off after the last entry", good.substr(0, good.size() - 2), all},
        {"empty", "", {}},
        {"garbage", std::string(kGarbage, sizeof kGarbage - 1), {}},
        {"garbage part-way",
         good.substr(0, good.find("\"Money\"")) + "@@@" + good.substr(good.find("\"Money\"")),
         {{"Callsign", "string Hornet"}}},
        {"a list instead of an object", "[1,2,3]", {}},
        {"values that are not an object", R"({"version":1,"values":"Money=500"})", {}},
        {"no version", R"({"values":{"Money":{"type":"int","value":500}}})", {{"Money", "int 500"}}},
        {"values of the wrong types",
         R"({"version":1,"values":{"Money":{"type":"int","value":"500"},"Music":{"type":"float","value":true},)"
         R"("Callsign":{"type":"string","value":7},"Kills":{"type":"int","value":1.5},)"
         R"("Deaths":{"type":"int","value":4294967296},"Sounds":{"type":"float","value":1e300}}})",
         {}},
        {"one bad entry among good ones",
         R"({"version":1,"values":{"Callsign":{"type":"string","value":"Hornet"},"Graphics":{"type":"bool",)"
         R"("value":true},"Money":{"type":"int","value":500},"Odd":[1],"Plain":3,)"
         R"("Sensitivity":{"type":"float","value":1.5},"Untyped":{"value":1}}})",
         all},
        {"text that is not UTF-8",
         "{\"version\":1,\"values\":{\"Money\":{\"type\":\"int\",\"value\":500},"
         "\"Callsign\":{\"type\":\"string\",\"value\":\"\xff\xfe\"}}}",
         {{"Money", "int 500"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new directory for each case, so the count of kept copies below belongs to this case
        // alone.
        TempDir dir;
        const std::string file = dir.File("preferences.json");
        WriteFile(file, c.bytes);
        {
            // The capture has to exist before the store, because the damage is reported while the
            // store opens.
            LogCapture log;
            PreferenceStore store(dir.Path());
            EXPECT_TRUE(log.Contains(LogLevel::Error, "damaged")) << "a damaged save went unreported";
            EXPECT_EQ(Contents(store), c.recovered) << "progress that was still readable was lost";
        }
        auto kept = dir.Matching("preferences.json.bad-");
        // Stops here unless there is exactly one copy, which also guards the kept[0] below.
        ASSERT_EQ(kept.size(), 1u) << "the damaged save file was not kept beside the new one";
        EXPECT_EQ(ReadFile(dir.File(kept[0])), c.bytes) << "the kept copy of the damaged file was altered";

        // Opening again must log nothing at all, which shows that the first store replaced the
        // damaged file with a valid one holding the recovered values.
        LogCapture log;
        PreferenceStore restarted(dir.Path());
        EXPECT_TRUE(log.Entries().empty()) << "the recovered save was not written back cleanly";
        EXPECT_EQ(Contents(restarted), c.recovered);
    }
}

TEST(PreferenceStore, EachDamagedFileIsKeptUnderItsOwnName) {
    TempDir dir;
    const std::string file = dir.File("preferences.json");
    WriteFile(file, "first damage");
    { PreferenceStore store(dir.Path()); }
    // Overwrites whatever the first store left. The two opens follow each other closely, so a name
    // built only from a coarse clock could repeat.
    WriteFile(file, "second damage");
    { PreferenceStore store(dir.Path()); }
    auto kept = dir.Matching("preferences.json.bad-");
    ASSERT_EQ(kept.size(), 2u) << "one damaged file overwrote the copy of another";
    // A multiset, because the order in which the copies are listed does not matter.
    std::multiset<std::string> contents = {ReadFile(dir.File(kept[0])), ReadFile(dir.File(kept[1]))};
    EXPECT_EQ(contents, (std::multiset<std::string>{"first damage", "second damage"}));
}

TEST(PreferenceStore, LeftoverFromAnInterruptedSaveIsIgnored) {
    TempDir dir;
    {
        PreferenceStore store(dir.Path());
        store.SetInt("Money", 500);
    }
    // Half-written JSON for the same key: reading it in place of the real file would lose the 500.
    // Opening the store must also remove it.
    WriteFile(dir.File("preferences.json.tmp"), R"({"version":1,"values":{"Money":{"type":"int","va)");
    LogCapture log;
    PreferenceStore store(dir.Path());
    EXPECT_EQ(store.GetInt("Money"), 500);
    EXPECT_FALSE(log.Contains(LogLevel::Error, "")) << log.Entries().size();
    EXPECT_TRUE(dir.Matching("preferences.json.tmp").empty());
    EXPECT_TRUE(dir.Matching("preferences.json.bad-").empty());
}

TEST(PreferenceStore, UnwritableDirectoryKeepsValuesInMemory) {
    TempDir dir;
    // A path below a plain file can never be created, whoever runs the test.
    WriteFile(dir.File("not-a-directory"), "x");
    const std::string blocked = dir.File("not-a-directory") + "/strikefeed";
    LogCapture log;
    // Opening on an impossible path must not throw; the store has to go on working from memory.
    PreferenceStore store(blocked);
    store.SetInt("Money", 750);
    EXPECT_FALSE(store.Flush()) << "a save that could not be written was reported as done";
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Could not save preferences"));
    EXPECT_EQ(store.GetInt("Money"), 750) << "the balance vanished when the save failed";
    // A failed flush leaves the store dirty, so a later one can try again.
    EXPECT_TRUE(store.IsDirty());
}

TEST(PreferenceStore, DirectoryRemovedWhileRunningIsCreatedAgainOnFlush) {
    TempDir dir;
    // A subdirectory, so that it can be removed while the temporary directory around it stays.
    const std::string data = dir.File("data");
    PreferenceStore store(data);
    std::filesystem::remove_all(data);
    store.SetInt("Money", 10);
    // Flush has to create the directory again itself, not rely on it still being there from when
    // the store opened.
    ASSERT_TRUE(store.Flush());
    PreferenceStore reopened(data);
    EXPECT_EQ(reopened.GetInt("Money"), 10);
}

TEST(DefaultDataDir, FollowsXdgDataHomeThenHome) {
    TempDir dir;
    const char* oldXdg = getenv("XDG_DATA_HOME");
    const char* oldHome = getenv("HOME");
    // Remembers whether each variable was set at all, since an unset one and an empty one must be
    // restored differently. The values are copied into strings because setenv may invalidate the
    // pointers from getenv.
    const bool hadXdg = oldXdg != nullptr, hadHome = oldHome != nullptr;
    const std::string savedXdg = hadXdg ? oldXdg : "", savedHome = hadHome ? oldHome : "";

    setenv("XDG_DATA_HOME", dir.File("xdg").c_str(), 1);
    EXPECT_EQ(engine::DefaultDataDir(), dir.File("xdg") + "/strikefeed");
    // The function must create the directory, not just name it.
    EXPECT_TRUE(std::filesystem::is_directory(dir.File("xdg") + "/strikefeed"));

    setenv("HOME", dir.File("home").c_str(), 1);
    // A relative XDG_DATA_HOME must be passed over in favour of HOME, with the same result as when
    // it is unset.
    setenv("XDG_DATA_HOME", "relative/ignored", 1);
    EXPECT_EQ(engine::DefaultDataDir(), dir.File("home") + "/.local/share/strikefeed");
    unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(engine::DefaultDataDir(), dir.File("home") + "/.local/share/strikefeed");
    EXPECT_TRUE(std::filesystem::is_directory(dir.File("home") + "/.local/share/strikefeed"));

    // Puts the environment back for later tests in this process. The checks above are EXPECT, not
    // ASSERT, so a failed one does not skip this.
    hadXdg ? setenv("XDG_DATA_HOME", savedXdg.c_str(), 1) : unsetenv("XDG_DATA_HOME");
    hadHome ? setenv("HOME", savedHome.c_str(), 1) : unsetenv("HOME");
}
