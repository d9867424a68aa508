/*
 * Checks how a mission screen turns the stored locks into lock signs, buttons and a picked
 * mission, and how the scroller switches between two rows. Two of the screen tests store a lock
 * list before opening the menu; the picked mission is read back from the carrier. Missions count
 * from 0 here, in the object names as in missionIndex. The scroller test opens no menu and builds
 * its own objects.
 */
#include <gtest/gtest.h>

#include "MenuFixture.h"
#include "Scripts/menu/MissionScreen.h"
#include "Scripts/menu/MissionScroller.h"

namespace menutest {
namespace {

class MissionScreenTest : public MenuTest {
protected:
    void ShowScreen() {
        Manager().OpenMissionScreen(Find("/Canvas/Mission Screen Two"));
        rt->RunFrames(1);
    }
    ui::Button* ButtonOf(int i) {
        return Find("/Canvas/Mission Screen Two/Button " + std::to_string(i))->Get<ui::Button>();
    }
};

TEST_F(MissionScreenTest, LockedMissionsShowTheirLockAndIgnoreTaps) {
    Store().SetInt("FirstTimeOpening", 0);  // not a first start: the stored list below stays
    // One character per mission, with "1" for locked: "0011" leaves missions 0 and 1 open and
    // locks 2 and 3.
    Store().SetString("KamikazeMissionsTwo", "0011");
    OpenMenu();
    ShowScreen();
    for (int i = 0; i < 4; ++i) {
        const bool locked = i >= 2;
        EXPECT_EQ(Shown("/Canvas/Mission Screen Two/Lock " + std::to_string(i)), locked) << "mission " << i;
        EXPECT_EQ(ButtonOf(i)->interactable, !locked) << "mission " << i;
    }
    ButtonOf(3)->Click();
    EXPECT_EQ(Carrier().missionIndex, 0) << "a locked mission could be picked";
    ButtonOf(1)->Click();
    EXPECT_EQ(Carrier().missionIndex, 1);
    EXPECT_TRUE(Shown("/Canvas/Mission Screen Two/Highlight 1"));
    EXPECT_TRUE(Shown("/Canvas/Mission Screen Two/Brief 1"));
    EXPECT_FALSE(Shown("/Canvas/Mission Screen Two/Highlight 0"));
}

TEST_F(MissionScreenTest, ShowingTheScreenAgainPicksTheFirstMission) {
    Store().SetInt("FirstTimeOpening", 0);
    // Every mission is open so that 3 can be picked. The test needs a pick other than 0, or a
    // reset would look the same as a pick that was kept.
    Store().SetString("KamikazeMissionsTwo", "0000");
    OpenMenu();
    ShowScreen();
    ButtonOf(3)->Click();
    ASSERT_EQ(Carrier().missionIndex, 3);
    Manager().CloseScreen(Find("/Canvas/Mission Screen Two"));
    rt->RunFrames(1);
    ShowScreen();
    EXPECT_EQ(Carrier().missionIndex, 0) << "a return to the screen kept the mission picked before";
    EXPECT_TRUE(Shown("/Canvas/Mission Screen Two/Highlight 0"));
    EXPECT_FALSE(Shown("/Canvas/Mission Screen Two/Highlight 3"));
}

TEST_F(MissionScreenTest, AMissionWonInTheFieldIsPlayableOnTheNextVisit) {
    OpenMenu();
    ShowScreen();
    EXPECT_TRUE(Shown("/Canvas/Mission Screen Two/Lock 1"));
    // One win opens the next mission and not the whole list: Lock 1 goes away below while Lock 2
    // stays.
    ReturnFromMission("SUCCESS", 1, 0, 10);
    OpenMenu();
    ShowScreen();
    EXPECT_FALSE(Shown("/Canvas/Mission Screen Two/Lock 1")) << "the won mission did not unlock the next one";
    EXPECT_TRUE(ButtonOf(1)->interactable);
    EXPECT_TRUE(Shown("/Canvas/Mission Screen Two/Lock 2"));
}

TEST_F(MissionScreenTest, ScrollerPagesBetweenTwoRows) {
    SceneObject* o = rt->GetScene().CreateObject("Scroller");
    auto* s = o->Add<game::MissionScroller>();
    SceneObject* first = rt->GetScene().CreateObject("First Row");
    SceneObject* second = rt->GetScene().CreateObject("Second Row");
    // Set by hand to match the scroller's starting index of 0, with the first row shown and the
    // second hidden.
    second->SetActive(false);
    s->firstRowKamikaze = {first->Self()};
    s->secondRowKamikaze = {second->Self()};
    s->MoveUp();
    EXPECT_TRUE(first->ActiveSelf()) << "moving up on the first row changed the page";
    EXPECT_EQ(s->indexKamikaze, 0);
    // With two rows, the first move takes the index from 0 to 1 and the second has to leave it
    // there.
    s->MoveDown();
    s->MoveDown();
    EXPECT_FALSE(first->ActiveSelf());
    EXPECT_TRUE(second->ActiveSelf());
    EXPECT_EQ(s->indexKamikaze, 1);
    s->MoveUp();
    EXPECT_TRUE(first->ActiveSelf());
    EXPECT_FALSE(second->ActiveSelf());
}

}  // namespace
}  // namespace menutest
