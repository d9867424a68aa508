/*
 * Checks how lock lists are stored and read back, where true means locked. Firearm and warhead
 * lists are packed into one number with a bit per item, while mission lists are texts with a digit
 * per mission. The encoding tests call the static conversions alone, the fixture tests go through
 * the menu manager and compare its lists with the store, and the last test runs without a
 * preference system. In both forms the reader passes the count it wants, whatever length was
 * stored.
 */
#include <gtest/gtest.h>

#include "MenuFixture.h"

namespace menutest {
namespace {

using game::ProgressStore;
using Flags = std::vector<bool>;

// A locked item at index i adds 2 to the power of i: {true, false, true, false} gives 1 + 4 = 5,
// and {false, true, true, true} gives 2 + 4 + 8 = 14.
TEST(ProgressStoreEncoding, LockListsPackIntoBitsAndBack) {
    struct Case {
        Flags flags;
        int32_t mask;
    } cases[] = {
        {{true, false, true, false}, 5},
        {{false, false, false, false}, 0},
        {{false, true, true, true}, 14},
        {{true, true, true, true}, 15},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ProgressStore::PackLocks(c.flags), c.mask)
            << "a lock list was saved under the wrong number";
        // The number alone cannot tell two open items from four, since both pack to 0, so the size
        // has to be passed in.
        EXPECT_EQ(ProgressStore::UnpackLocks(c.mask, static_cast<int>(c.flags.size())), c.flags)
            << "the stored number " << c.mask << " reloaded as a different lock list";
    }
    // The loadout's launcher list has room for two rockets only.
    EXPECT_EQ(ProgressStore::UnpackLocks(5, 2), (Flags{true, false}));
    // All 32 flags locked uses the sign bit and still comes back whole.
    Flags all(32, true);
    EXPECT_EQ(ProgressStore::UnpackLocks(ProgressStore::PackLocks(all), 32), all);
}

TEST(ProgressStoreEncoding, MissionListsAreTextsOfDigits) {
    EXPECT_EQ(ProgressStore::ToFlagString({false, true, false, true, false}), "01010");
    EXPECT_EQ(ProgressStore::ToFlagString({false, true, true}), "011");
    EXPECT_EQ(ProgressStore::FromFlagString("011", 3), (Flags{false, true, true}));
    EXPECT_EQ(ProgressStore::FromFlagString("011", 2), (Flags{false, true}))
        << "characters past the list's length must be ignored";
    EXPECT_EQ(ProgressStore::FromFlagString("0x1", 3), (Flags{false, false, true}))
        << "only \"1\" may lock a mission";
    // A list that grew since it was stored: the new missions keep the lock the scene gives them.
    EXPECT_EQ(ProgressStore::FromFlagString("01", 4, {false, false, true, true}),
              (Flags{false, true, true, true}));
    // With no defaults given, a mission past the end of the text reads as open.
    EXPECT_EQ(ProgressStore::FromFlagString("01", 3), (Flags{false, true, false}));
}

class ProgressStoreTest : public MenuTest {};

TEST_F(ProgressStoreTest, UnlockingFirearmThreeClearsOneBitAndReloadsTheList) {
    OpenMenu();
    // Stored after the menu opened, so that opening it cannot replace the value. 14 is binary
    // 1110. Unlock numbers count from 1, so firearm 3 is index 2: its bit is worth 4, and clearing
    // it leaves 10.
    Store().SetInt("FirearmLockStatus", 14);
    Store().SetInt("KamikazeWarheadLockStatus", 6);
    Manager().UnlockFirearm(3);
    EXPECT_EQ(Store().GetInt("FirearmLockStatus"), 10);
    EXPECT_EQ(Manager().firearmLockStatus, (Flags{false, true, false, true}));
    EXPECT_EQ(Store().GetInt("KamikazeWarheadLockStatus"), 6) << "unlocking a firearm touched the warheads";

    Store().SetInt("BomberWarheadLockStatus", 14);
    // Held as a copy, so that a change to the manager's own list would show in the comparison
    // below.
    const Flags kamikazeBefore = Manager().kamikazeWarheadLockStatus;
    Manager().UnlockBomberWarhead(2);
    EXPECT_EQ(Store().GetInt("BomberWarheadLockStatus"), 12);
    EXPECT_EQ(Manager().bomberWarheadLockStatus, (Flags{false, false, true, true}));
    EXPECT_EQ(Manager().kamikazeWarheadLockStatus, kamikazeBefore);
    EXPECT_FALSE(Store().IsDirty()) << "an unlock by number must reach the disk at once";
}

TEST_F(ProgressStoreTest, AbsentKeysReadAsEverythingUnlocked) {
    OpenMenu();
    Store().DeleteKey("KamikazeMissionsTwo");
    Store().DeleteKey("LauncherWarheadLockStatus");
    EXPECT_EQ(Manager().LoadBoolArray("KamikazeMissionsTwo", 4), (Flags{false, false, false, false}));
    EXPECT_EQ(Manager().LoadLauncherWarheadLockStatus(), (Flags{false, false, false, false}));
    Manager().SaveBoolArray("KamikazeMissionsTwo", {false, true, true});
    EXPECT_EQ(Store().GetString("KamikazeMissionsTwo"), "011");
    EXPECT_EQ(Manager().LoadBoolArray("KamikazeMissionsTwo", 2), (Flags{false, true}));
}

TEST(ProgressStoreWithoutSystem, CarriesOnWithDefaults) {
    // No PreferenceSystem is added, so the writes below are dropped: Money reads as the default of
    // 7 passed in, not as the 5 that was set.
    Runtime rt{RuntimeOptions{.headless = true}};
    ProgressStore store = ProgressStore::Of(rt);
    EXPECT_FALSE(store.Available());
    store.SetInt("Money", 5);
    store.UnlockNumber("FirearmLockStatus", 2);
    EXPECT_FALSE(store.Has("Money"));
    EXPECT_EQ(store.GetInt("Money", 7), 7);
    EXPECT_EQ(store.LoadBoolArray("KamikazeMissionsOne", 2), (Flags{false, false}));
}

}  // namespace
}  // namespace menutest
