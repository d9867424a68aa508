/*
 * Checks how ParseCommandLine turns a list of arguments into options, without starting the game.
 * Each test passes it a list and an err string: a good list gives a result that tests true and
 * holds the options, a bad one gives an empty result and leaves a reason in err. Two good lists, a
 * table of refusals and a few accepted times are tried in turn.
 */
#include <gtest/gtest.h>

#include "app/CommandLine.h"

using app::ParseCommandLine;

TEST(CommandLine, ReadsEveryOption) {
    std::string err;
    auto cl = ParseCommandLine(
        {"--scene", "Training Range", "--headless", "--seconds",    "2.5",   "--dump",
         "d.json",  "--dump-at",      "1",          "--seed",       "7",     "--data-dir",
         "/tmp/x",  "--input",        "in.json",    "--screenshot", "s.png", "--screenshot-at",
         "0.5",     "--gles"},
        err);
    ASSERT_TRUE(cl) << err;
    EXPECT_EQ(cl->scene, "Training Range");
    EXPECT_TRUE(cl->headless);
    // 2.5 and the other fractions used here have exact binary forms, so plain equality is enough.
    EXPECT_EQ(*cl->seconds, 2.5);
    EXPECT_EQ(cl->dumpFile, "d.json");
    EXPECT_EQ(cl->dumpAt, 1);
    EXPECT_EQ(cl->seed, 7u);
    EXPECT_EQ(cl->dataDir, "/tmp/x");
    EXPECT_EQ(cl->inputFile, "in.json");
    EXPECT_EQ(cl->screenshotAt, 0.5);
    EXPECT_TRUE(cl->gles);
    // Tells a typed --dump-at from a default: the replay list below has --dump alone and must
    // leave this false.
    EXPECT_TRUE(cl->dumpAtGiven);

    auto replay = ParseCommandLine({"--replay", "flight.json", "--headless", "--dump", "d.json"}, err);
    ASSERT_TRUE(replay) << err;
    EXPECT_EQ(replay->replayFile, "flight.json");
    EXPECT_FALSE(replay->dumpAtGiven);
}

TEST(CommandLine, RejectsBadArgumentsWithAReason) {
    const std::pair<std::vector<std::string>, const char*> cases[] = {
        {{"--frames"}, "needs a value"},
        {{"--frames", "ten"}, "whole number"},
        {{"--frames", "-3"}, "whole number"},
        {{"--seconds", "x"}, "needs a number"},
        // Times a run would never reach: each of these used to run forever.
        {{"--seconds", "nan"}, "needs a number of seconds"},
        {{"--seconds", "-nan"}, "needs a number of seconds"},
        {{"--seconds", "inf"}, "needs a number of seconds"},
        {{"--seconds", "1e309"}, "needs a number of seconds"},
        {{"--seconds", "1e12"}, "needs a number of seconds"},
        {{"--seconds", "-1"}, "needs a number of seconds"},
        {{"--dump-at", "nan"}, "needs a number of seconds"},
        {{"--screenshot-at", "inf"}, "needs a number of seconds"},
        {{"--scene", ""}, "no scene named \"\""},
        {{"--bogus"}, "unknown option"},
        {{"--frames", "3", "--seconds", "1"}, "cannot be used together"},
        {{"--replay"}, "needs a value"},
        // A recording brings its own scene and input.
        {{"--replay", "f.json", "--scene", "Sample"}, "cannot be used with --scene or --input"},
        {{"--replay", "f.json", "--input", "in.json"}, "cannot be used with --scene or --input"},
    };
    for (auto& [args, reason] : cases) {
        // A new err for each case, so a reason left by the one before cannot satisfy the search.
        std::string err;
        EXPECT_FALSE(ParseCommandLine(args, err)) << args[0];
        EXPECT_NE(err.find(reason), std::string::npos) << err;
    }
}

TEST(CommandLine, AcceptsTheWholeRangeOfTimes) {
    // 31536000 must pass while 1e12 in the table above must not, so the upper limit lies between
    // them. Zero is allowed, -1 is not.
    for (const char* v : {"0", "1e-3", "31536000"}) {
        std::string err;
        auto cl = ParseCommandLine({"--seconds", v}, err);
        ASSERT_TRUE(cl) << v << ": " << err;
        EXPECT_EQ(*cl->seconds, std::strtod(v, nullptr));
    }
}
