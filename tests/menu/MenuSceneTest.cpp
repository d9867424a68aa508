/*
 * Walks the game's shipped Menu scene from a fresh install through its main screens, headless and
 * on a temporary data folder. The fixture builds the runtime and the test loads the scene into it;
 * from then on each step finds objects by path, clicks their buttons and checks which objects are
 * active. The steps build on each other: a screen is opened from the one before, and the balance
 * read at the start is what the armory purchase is tried with. Renaming an object in the scene
 * content breaks the paths used here.
 */
#include <gtest/gtest.h>

#include "app/Modules.h"

#include "Scripts/menu/MenuComponents.h"
#include "Scripts/menu/MenuManager.h"
#include "Scripts/modes/DataCarrier.h"
#include "Scripts/modes/ModesComponents.h"
#include "Scripts/shared/Vocabulary.h"
#include "engine/audio/Module.h"
#include "engine/core/Log.h"
#include "engine/input/Module.h"
#include "engine/physics/Module.h"
#include "engine/prefs/PreferenceSystem.h"
#include "engine/render/Module.h"
#include "engine/scene/BasicComponents.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Module.h"
#include "engine/ui/TextLabel.h"
#include "tests/prefs/TempDir.h"

namespace menutest {
namespace {

using namespace engine;

// The shipped menu scene, loaded from the game's content with the components it uses.
class MenuSceneTest : public ::testing::Test {
protected:
    MenuSceneTest() {
        log::SetEchoLevel(LogLevel::Error);
        game::DefineGameVocabulary();
        rt.AddSystem(std::make_unique<PreferenceSystem>(data.Path()));
        ui::InstallUi(rt);
        // Every component the game registers: the shipped scene may use any of them.
        app::RegisterAllComponents(rt.Types());
    }

    SceneObject* Find(const std::string& path) { return rt.GetScene().Find(path); }
    // Presses the button component directly instead of sending a tap at a screen position, then
    // runs one frame so the caller can check the effects. ASSERT macros return from the function
    // they stand in, so this has to return void, and a missing path ends the click but not the
    // test that called it.
    void Click(const std::string& path) {
        SceneObject* o = Find(path);
        ASSERT_NE(o, nullptr) << path;
        ASSERT_NE(o->Get<ui::Button>(), nullptr) << path;
        o->Get<ui::Button>()->Click();
        rt.RunFrames(1);
    }

    // Declared before the runtime because its initializer calls data.Path(). Members are destroyed
    // in reverse order, so the runtime is gone before the folder object is.
    prefs_test::TempDir data;
    Runtime rt{
        RuntimeOptions{.headless = true, .contentDir = STRIKEFEED_TEST_CONTENT_DIR, .dataDir = data.Path()}};
};

TEST_F(MenuSceneTest, FreshInstallOpensOnTheHangarWithTheStartingBalance) {
    std::vector<ContentError> errors;
    ASSERT_TRUE(rt.LoadSceneNow("Menu", &errors)) << (errors.empty() ? "" : errors.front().Text());
    rt.RunFrames(2);
    auto* manager = game::MenuManager::Instance();
    ASSERT_NE(manager, nullptr);
    EXPECT_NE(Find("/Menu Drone Spot"), nullptr);
    EXPECT_NE(Find("/Menu Camera"), nullptr);
    EXPECT_NE(Find("/Settings Panel"), nullptr);
    EXPECT_TRUE(Find("/Menu Canvas/Apology")->ActiveSelf());
    EXPECT_EQ(Find("/Menu Canvas/Top Bar/Money")->Get<ui::TextLabel>()->text, "1000");
    EXPECT_FALSE(Find("/Menu Canvas/Debrief")->ActiveSelf());

    // The first-start note reads in five languages; a choice shows only that one.
    Click("/Menu Canvas/Apology/Languages/Spanish");
    // The text and its marker are both checked for each language, so a choice that shows Spanish
    // without hiding the previous one fails.
    for (const char* lang : {"English", "Russian", "Ukrainian", "Spanish", "French"}) {
        bool chosen = std::string(lang) == "Spanish";
        EXPECT_EQ(Find(std::string("/Menu Canvas/Apology/Text ") + lang)->ActiveSelf(), chosen) << lang;
        EXPECT_EQ(Find(std::string("/Menu Canvas/Apology/Languages/Selected ") + lang)->ActiveSelf(), chosen)
            << lang;
    }
    Click("/Menu Canvas/Apology/OK");
    Click("/Menu Canvas/Main Menu/Missions Button");
    EXPECT_TRUE(Find("/Menu Canvas/Missions")->ActiveSelf());
    EXPECT_FALSE(Find("/Menu Canvas/Main Menu")->ActiveSelf());
    Click("/Menu Canvas/Missions/Kamikaze Group/Field Card");
    rt.RunFrames(1);
    EXPECT_FALSE(Find("/Menu Canvas/Missions/Field Screen/Lock 1")->ActiveSelf());
    EXPECT_TRUE(Find("/Menu Canvas/Missions/Field Screen/Lock 2")->ActiveSelf());
    Click("/Menu Canvas/Missions/Kamikaze Group/Page Down");
    EXPECT_TRUE(Find("/Menu Canvas/Missions/Kamikaze Group/Line Card")->ActiveSelf());
    EXPECT_FALSE(Find("/Menu Canvas/Missions/Kamikaze Group/Field Card")->ActiveSelf());

    Click("/Menu Canvas/Missions/Back");
    Click("/Menu Canvas/Main Menu/Armory Button");
    Click("/Menu Canvas/Armory/Kamikaze Section/Right");
    EXPECT_TRUE(Find("/Menu Canvas/Armory/Kamikaze Section/Lock")->ActiveSelf());
    Click("/Menu Canvas/Armory/Kamikaze Section/Lock/Unlock");
    Click("/Menu Canvas/Armory/TBG7V Purchase/Buy");
    EXPECT_TRUE(Find("/Menu Canvas/Insufficient Funds")->ActiveSelf())
        << "a 1000 balance bought a 3000 warhead";

    // The bomber missions have their scene: PLAY leaves the menu for the dropper mission.
    Click("/Menu Canvas/Armory/Back");
    Click("/Menu Canvas/Main Menu/Missions Button");
    Click("/Menu Canvas/Missions/Bomber Tab");
    Click("/Menu Canvas/Missions/Bomber Group/Drop Field Card");
    // Click runs a single frame after the press, and the scene change has to be done by then: the
    // lookup below searches whichever scene is current.
    Click("/Menu Canvas/Missions/Drop Field Screen/Play");
    EXPECT_NE(Find("/Dropper Mission"), nullptr) << "PLAY did not start the dropper mission";
}

}  // namespace
}  // namespace menutest
