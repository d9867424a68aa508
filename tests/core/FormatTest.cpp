/*
 * Pins the exact text of the number formatters, the repeatability and bounds of Random, and
 * LogCapture's view of messages that are not echoed.
 */
#include <gtest/gtest.h>

#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"

using namespace engine;

TEST(Format, TwoDigitFields) {
    // Two is a minimum width for the digits; the sign comes on top and longer numbers are not cut.
    const std::pair<int, const char*> cases[] = {{0, "00"}, {5, "05"}, {59, "59"}, {123, "123"}, {-5, "-05"}};
    for (auto [v, text] : cases)
        EXPECT_EQ(FormatTwoDigits(v), text);
}

TEST(Format, OneDecimalRoundsHalvesAwayFromZeroOnTheStoredValue) {
    // 2.25 is stored exactly, so it is a true tie and goes up to 2.3. A result that rounds to zero
    // loses its minus sign.
    const std::pair<float, const char*> cases[] = {
        {0.0f, "0.0"},    {5.0f, "5.0"},   {2.25f, "2.3"},
        {-2.25f, "-2.3"}, {0.05f, "0.1"},  // 0.05f is 0.0500000007
        {0.35f, "0.3"},                    // 0.35f is 0.3499999940
        {9.96f, "10.0"},  {-0.04f, "0.0"}, {123.456f, "123.5"},
    };
    for (auto [v, text] : cases)
        EXPECT_EQ(FormatFixed(v, 1), text) << v;
    EXPECT_EQ(FormatFixed(2.5f, 0), "3");
    EXPECT_EQ(FormatFixed(3.14159f, 2), "3.14");
}

TEST(Format, DefaultFloatTextIsShortestRoundTrip) {
    const std::pair<float, const char*> cases[] = {
        {0.1f, "0.1"}, {100.0f, "100"},  {-0.5f, "-0.5"},  {2.983333f, "2.983333"},
        {0.0f, "0"},   {1e15f, "1E+15"}, {1e-6f, "1E-06"}, {-0.01f, "-0.01"},
    };
    for (auto [v, text] : cases)
        EXPECT_EQ(FormatFloat(v), text);
}

TEST(RandomSource, SameSeedSameSequenceAndRangesHold) {
    Random a(42), b(42);
    for (int i = 0; i < 100; ++i) {
        float x = a.Range(-2.0f, 3.0f);
        EXPECT_EQ(x, b.Range(-2.0f, 3.0f));
        EXPECT_GE(x, -2.0f);
        EXPECT_LE(x, 3.0f);
        int n = a.RangeInt(0, 4);
        // The value is dropped, but the draw keeps b in step with a for the next round.
        b.RangeInt(0, 4);
        EXPECT_GE(n, 0);
        EXPECT_LT(n, 4) << "the upper end of an integer range is excluded";
    }
    // An empty range returns its lower bound.
    EXPECT_EQ(a.RangeInt(5, 5), 5);
}

TEST(LogCaptureTest, SeesEveryLevel) {
    LogCapture cap;
    log::SetEchoLevel(LogLevel::Error);
    log::Info("hello");
    log::Warning("careful");
    // The echo level outlives this test, so it is set again for those that follow.
    log::SetEchoLevel(LogLevel::Info);
    EXPECT_TRUE(cap.Contains(LogLevel::Info, "hello"));
    EXPECT_TRUE(cap.Contains(LogLevel::Warning, "care"));
    EXPECT_FALSE(cap.Contains(LogLevel::Error, "hello"));
}
