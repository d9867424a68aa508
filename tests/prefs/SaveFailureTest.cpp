// A data directory that cannot be written (full, read-only, out of inodes): the game plays on, keeps what
// it has, says once why it cannot save, and never gives up a save it could still recover from.
#include <gtest/gtest.h>

#include <bit>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "engine/core/Log.h"
#include "engine/prefs/PreferenceStore.h"
#include "tests/prefs/FaultyDisk.h"
#include "tests/prefs/TempDir.h"

using engine::LogCapture;
using engine::LogLevel;
using engine::PreferenceStore;
using prefs_test::DiskFault;
using prefs_test::FaultyDisk;
using prefs_test::ReadFile;
using prefs_test::TempDir;
using prefs_test::WriteFile;

namespace {

// The comparison adds 1 for a match and 0 otherwise. The tests need the exact number, because
// Contains alone cannot tell one message from ten equal ones.
int Count(const LogCapture& log, LogLevel level) {
    int n = 0;
    for (const auto& e : log.Entries())
        n += e.level == level;
    return n;
}

// Reads the file itself instead of asking a store, so the saved balance can be compared with the
// one in memory. Parsing runs with exceptions off: a missing file reads as empty text, is
// discarded by the parser and gives nullopt, as does cut-off JSON or an object without Money.
std::optional<int> StoredMoney(const TempDir& dir) {
    auto doc = nlohmann::json::parse(ReadFile(dir.File("preferences.json")), nullptr, false);
    if (doc.is_discarded() || !doc["values"].contains("Money")) return std::nullopt;
    return doc["values"]["Money"]["value"].get<int>();
}

// Pairs a fault to inject with the exact sentence expected both from SaveProblem and inside the
// logged error.
struct FaultCase {
    DiskFault fault;
    const char* problem;
};

// Each row runs through the whole fail, heal and fail-again scenario with its own directory and
// disk, so no state carries over between faults.
const FaultCase kFaults[] = {
    {prefs_test::kFullDisk, "the disk is full"},
    {prefs_test::kNoInodes, "the disk has no room for more files"},
    {prefs_test::kQuotaUsed, "the disk quota is used up"},
    {prefs_test::kReadOnlyDisk, "the disk is read-only"},
    {prefs_test::kReadOnlyFolder, "the save folder is read-only"},
};

}  // namespace

// Walks one store through a good save, a failing spell, a recovery and a second failure. Three
// things are compared throughout: the value in memory, the value in the file and the number of
// errors logged.
TEST(SaveFailure, TheProblemIsToldOnceWithItsReasonAndClearsWhenSavingWorksAgain) {
    for (const FaultCase& c : kFaults) {
        SCOPED_TRACE(c.fault.name);
        TempDir dir;
        FaultyDisk disk;
        {
            // The inner block ends this store's life before the directory is opened again below.
            // No Flush follows the last heal, so destroying the store has to write the pending
            // 700.
            PreferenceStore store(dir.Path(), disk);
            store.SetInt("Money", 500);
            // Puts 500 on disk as the last good save, which the failed flushes must leave
            // untouched.
            ASSERT_TRUE(store.Flush());
            EXPECT_EQ(store.SaveProblem(), std::nullopt);

            disk.Fail(c.fault);
            LogCapture log;
            // Ten different values are tried, 501 to 510. Afterwards memory must hold 510 and the
            // file still 500, with one error logged for the ten failures.
            for (int i = 1; i <= 10; ++i) {
                store.SetInt("Money", 500 + i);
                EXPECT_FALSE(store.Flush()) << "a save that could not be written was reported as done";
            }
            EXPECT_EQ(store.SaveProblem(), c.problem);
            EXPECT_EQ(Count(log, LogLevel::Error), 1) << "every failed save was logged again";
            EXPECT_TRUE(log.Contains(LogLevel::Error, c.problem)) << "the log does not say why";
            EXPECT_EQ(store.GetInt("Money"), 510) << "the balance vanished when the save failed";
            EXPECT_TRUE(store.IsDirty());
            EXPECT_EQ(StoredMoney(dir), 500) << "a failed save damaged the last good one";
            EXPECT_TRUE(dir.Matching("preferences.json.tmp").empty());

            disk.Heal();
            // Emptying the capture here makes the later count of 1 stand for the second failure
            // alone; the first spell's error would otherwise raise it to 2.
            log.Clear();
            EXPECT_TRUE(store.Flush());
            EXPECT_EQ(store.SaveProblem(), std::nullopt)
                << "the menu would still say progress cannot be saved";
            EXPECT_EQ(StoredMoney(dir), 510);
            EXPECT_TRUE(log.Contains(LogLevel::Info, "saved to " + store.FilePath() + " again"));

            // Failing again after a recovery is news again.
            disk.Fail(c.fault);
            store.SetInt("Money", 700);
            EXPECT_FALSE(store.Flush());
            EXPECT_EQ(Count(log, LogLevel::Error), 1);
            EXPECT_EQ(store.SaveProblem(), c.problem);
            disk.Heal();
        }
        // Opened without the faulty disk, so the value comes from what really reached the
        // directory.
        PreferenceStore reopened(dir.Path());
        EXPECT_EQ(reopened.GetInt("Money"), 700) << "the change made while the disk was full was lost";
    }
}

// A regular file stands where a parent directory is needed, so creating the folder below it fails
// without any injected fault.
TEST(SaveFailure, AFolderThatCannotBeCreatedIsTheProblem) {
    TempDir dir;
    WriteFile(dir.File("not-a-directory"), "x");
    // The capture starts before the store is built, so a message from the constructor counts too.
    // One construction and two flushes must add up to a single error.
    LogCapture log;
    PreferenceStore store(dir.File("not-a-directory") + "/strikefeed");
    store.SetInt("Money", 750);
    EXPECT_FALSE(store.Flush());
    EXPECT_FALSE(store.Flush());
    EXPECT_EQ(store.SaveProblem(), "the save folder cannot be created");
    EXPECT_EQ(Count(log, LogLevel::Error), 1) << "the constructor and every flush each logged the same thing";
}

// A damaged save is found at start, what it still holds is recovered, and the disk is too full (or
// otherwise unwritable) for the repaired file. The damaged file must stay where it is, so the next start
// recovers the same progress instead of starting from scratch with the first-start balance.
TEST(SaveFailure, ADamagedSaveStaysInPlaceUntilAWholeNewFileReplacesIt) {
    const std::string good = R"({"version":1,"values":{"Callsign":{"type":"string","value":"Hornet"},)"
                             R"("Money":{"type":"int","value":4200},)"
                             R"("Sensitivity":{"type":"float","value":1.5}}})";
    // The cut falls just before 1.5, so Callsign and Money are complete while Sensitivity has no
    // value and the closing braces are gone. Recovery can therefore be checked on the two whole
    // entries.
    const std::string damaged = good.substr(0, good.find("1.5"));
    struct Case {
        DiskFault fault;
        bool hardLinks;
        const char* problem;
    };
    // Full and inode-less disks run with and without hard links, since keeping the damaged file
    // must not depend on links being available.
    const Case cases[] = {
        {prefs_test::kFullDisk, true, "the disk is full"},
        {prefs_test::kFullDisk, false, "the disk is full"},
        {{"the disk is full but links still work", 0, ENOSPC, 0, 0, 0, true}, true, "the disk is full"},
        {prefs_test::kNoInodes, true, "the disk has no room for more files"},
        {prefs_test::kNoInodes, false, "the disk has no room for more files"},
        {prefs_test::kReadOnlyFolder, true, "the save folder is read-only"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.fault.name) + (c.hardLinks ? "" : ", a disk without hard links"));
        TempDir dir;
        const std::string file = dir.File("preferences.json");
        WriteFile(file, damaged);
        FaultyDisk disk;
        disk.hardLinks = c.hardLinks;
        disk.Fail(c.fault);
        // The second start proves that the first one left the file recoverable; a single start
        // would pass even if the damaged save had been given up on the way.
        for (int start = 1; start <= 2; ++start) {
            SCOPED_TRACE("start " + std::to_string(start) + " on the unwritable disk");
            PreferenceStore store(dir.Path(), disk);
            // The fallback of -1 cannot be mistaken for a recovered balance or a first-start one.
            EXPECT_EQ(store.GetInt("Money", -1), 4200) << "the recovered balance was lost";
            EXPECT_EQ(store.GetString("Callsign"), "Hornet");
            // Nothing was set or flushed here, so the problem must come from the constructor's own
            // attempt to write the repaired file.
            EXPECT_EQ(store.SaveProblem(), c.problem);
        }
        EXPECT_EQ(ReadFile(file), damaged) << "the damaged save was given up before a new one was written";

        disk.Heal();
        {
            // Opening and closing the store on the healed disk has to be enough to finish the
            // repair; no value is changed.
            PreferenceStore store(dir.Path(), disk);
            EXPECT_EQ(store.GetInt("Money", -1), 4200);
            EXPECT_EQ(store.SaveProblem(), std::nullopt);
        }
        auto kept = dir.Matching("preferences.json.bad-");
        // Exactly one copy is allowed, so the two failed starts must not have left extra ones. It
        // is an ASSERT because kept[0] is read next.
        ASSERT_EQ(kept.size(), 1u) << "the damaged save file was not kept beside the new one";
        EXPECT_EQ(ReadFile(dir.File(kept[0])), damaged) << "the kept copy of the damaged file was altered";
        EXPECT_TRUE(dir.Matching("preferences.json.tmp").empty());

        // A file that still needed recovery would be reported while loading, so an empty log shows
        // that the rewritten save parses as a whole.
        LogCapture log;
        PreferenceStore repaired(dir.Path());
        EXPECT_TRUE(log.Entries().empty()) << "the recovered save was not written back cleanly";
        EXPECT_EQ(repaired.GetInt("Money", -1), 4200);
        EXPECT_EQ(repaired.GetString("Callsign"), "Hornet");
    }
}
