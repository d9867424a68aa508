// A game killed at any moment (task killer, power button, crash) must find every value it had flushed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>

#include "engine/core/Log.h"
#include "engine/prefs/PreferenceStore.h"
#include "tests/prefs/TempDir.h"

using engine::LogCapture;
using engine::LogLevel;
using engine::PreferenceStore;
using prefs_test::TempDir;

namespace {

// The child: continues the counter from what the store holds, flushing every step and reporting each
// flushed value through the pipe only after Flush has returned.
[[noreturn]] void FlushForever(const std::string& dir, int reportFd) {
    engine::log::SetEchoLevel(engine::LogLevel::Error);
    PreferenceStore store(dir);
    int32_t v = store.GetInt("Counter");
    for (int step = 0; step < 200000; ++step) {
        ++v;
        store.SetInt("Counter", v);
        store.SetFloat("CounterHalf", static_cast<float>(v) * 0.5f);
        store.SetString("CounterText", std::to_string(v));
        if (!store.Flush()) _exit(2);
        if (write(reportFd, &v, sizeof v) != sizeof v) _exit(3);
    }
    _exit(0);
}

// Reads whole reports from the pipe for up to `ms` milliseconds (or to end of file when ms < 0).
void ReadReports(int fd, int ms, int32_t& last, std::string& partial) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms < 0 ? 0 : ms);
    for (;;) {
        int wait = -1;
        if (ms >= 0) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) return;
            wait = static_cast<int>(left.count());
        }
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, wait) <= 0) return;
        char buf[256];
        ssize_t n = read(fd, buf, sizeof buf);
        if (n <= 0) return;
        partial.append(buf, static_cast<size_t>(n));
        while (partial.size() >= sizeof last) {
            std::memcpy(&last, partial.data(), sizeof last);
            partial.erase(0, sizeof last);
        }
    }
}

}  // namespace

TEST(PreferenceStoreCrashSafety, KilledMidFlushKeepsTheLastFlushedValues) {
    TempDir dir;
    std::mt19937 rng(20240611);
    std::uniform_int_distribution<int> delayMs(0, 40);
    // What the last check read back; each child continues counting from there.
    int32_t stored = 0;
    int killsAfterProgress = 0;

    for (int kill = 0; kill < 40; ++kill) {
        SCOPED_TRACE("kill " + std::to_string(kill));
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(fds[0]);
            FlushForever(dir.Path(), fds[1]);
        }
        close(fds[1]);

        int32_t lastReported = stored;
        std::string partial;
        ReadReports(fds[0], delayMs(rng), lastReported, partial);
        ::kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the flushing child stopped on its own (status " << status << ")";
        ReadReports(fds[0], -1, lastReported, partial);  // reports still in the pipe
        close(fds[0]);
        if (lastReported > stored) ++killsAfterProgress;

        LogCapture log;
        PreferenceStore store(dir.Path());
        EXPECT_FALSE(log.Contains(LogLevel::Error, "")) << "the save was damaged by the kill";
        if (!store.HasKey("Counter")) {
            EXPECT_EQ(lastReported, 0) << "a value the game had flushed was lost by the kill";
            continue;
        }
        const int32_t counter = store.GetInt("Counter", -1);
        EXPECT_GE(counter, lastReported) << "a value the game had flushed was lost by the kill";
        // The child may have been killed between a flush and its report, never more than one step ahead.
        EXPECT_LE(counter, lastReported + 1);
        EXPECT_EQ(store.GetFloat("CounterHalf", -1.0f), static_cast<float>(counter) * 0.5f)
            << "the save mixes values from two different flushes";
        EXPECT_EQ(store.GetString("CounterText", "absent"), std::to_string(counter))
            << "the save mixes values from two different flushes";
        if (::testing::Test::HasFailure()) break;
        stored = counter;
    }
    EXPECT_TRUE(dir.Matching("preferences.json.bad-").empty());
    EXPECT_GT(killsAfterProgress, 5) << "too few kills landed after a flush for the test to mean anything";
}
