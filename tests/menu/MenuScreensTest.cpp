// The shipped menu's screens as a player meets them: modal windows that keep the menu behind them out of
// reach, the debrief's rows, and the notice that progress cannot be saved.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/Modules.h"

#include "Scripts/menu/MenuManager.h"
#include "Scripts/modes/DataCarrier.h"
#include "Scripts/shared/Vocabulary.h"
#include "engine/core/Log.h"
#include "engine/input/InputSystem.h"
#include "engine/prefs/PreferenceSystem.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Module.h"
#include "engine/ui/RowStack.h"
#include "tests/prefs/TempDir.h"

namespace menutest {
namespace {

using namespace engine;
using game::DataCarrier;

class MenuScreensTest : public ::testing::Test {
protected:
    MenuScreensTest() {
        log::SetEchoLevel(LogLevel::Error);
        game::DefineGameVocabulary();
    }

    // Starts the game on `dataDir` straight into the menu. `results` fills the carrier before the menu's
    // first frame, as a mission that just ended would have left it.
    void Start(const std::string& dataDir, const std::function<void(DataCarrier&)>& results = {}) {
        rt.reset();
        rt = std::make_unique<Runtime>(
            RuntimeOptions{.headless = true, .contentDir = STRIKEFEED_TEST_CONTENT_DIR, .dataDir = dataDir});
        rt->AddSystem(std::make_unique<PreferenceSystem>(dataDir));
        ui::InstallUi(*rt);
        app::RegisterAllComponents(rt->Types());
        std::vector<ContentError> errors;
        ASSERT_TRUE(rt->LoadSceneNow("Menu", &errors)) << (errors.empty() ? "" : errors.front().Text());
        if (results) results(*DataCarrier::GetInstance());
        rt->RunFrames(2);
        ASSERT_NE(game::MenuManager::Instance(), nullptr);
    }

    SceneObject* Find(const std::string& path) { return rt->GetScene().Find(path); }
    bool Shown(const std::string& path) {
        SceneObject* o = Find(path);
        EXPECT_NE(o, nullptr) << path;
        return o && o->ActiveInHierarchy();
    }
    ui::UiSystem& Ui() { return *ui::UiSystem::Of(*rt); }
    ui::Widget& WidgetOf(const std::string& path) {
        SceneObject* o = Find(path);
        EXPECT_NE(o, nullptr) << path;
        return *o->Get<ui::Widget>();
    }
    // A finger down and up at a point on the screen, as a player taps.
    void TapAt(Vec2 at) {
        input::InputEvent e;
        e.kind = input::InputEventKind::Tap;
        e.position = at;
        input::InputSystem::Of(*rt)->Inject(e);
        rt->RunFrames(2);
    }
    void Tap(const std::string& path) {
        auto centre = Ui().WidgetCentre(path);
        ASSERT_TRUE(centre.has_value()) << path << " is not on screen";
        TapAt(*centre);
    }

    prefs_test::TempDir data;
    std::unique_ptr<Runtime> rt;
};

// Results of a won mission with kills of the given types (DataCarrier field names), one each.
std::function<void(DataCarrier&)> Results(std::vector<int DataCarrier::*> kills) {
    return [kills](DataCarrier& c) {
        c.hasStats = true;
        c.isMission = true;
        c.missionStatus = "SUCCESS";
        for (int DataCarrier::*k : kills)
            c.*k = 1;
        c.MoneyEarned = 100 * static_cast<int>(kills.size());
    };
}

const std::vector<std::string> kRowOrder = {"mtlb",   "mtlb6mb",  "btr80",  "btr82", "bmp2",  "t72",
                                            "tutel",  "infantry", "sniper", "tigr",  "murom", "command",
                                            "humvee", "vab",      "m113",   "abrams"};

TEST_F(MenuScreensTest, DebriefRowsFollowEachOtherWithoutGapsAndFitTheWindow) {
    using DC = DataCarrier;
    struct Case {
        const char* what;
        std::vector<int DC::*> kills;
        std::vector<std::string> rows;  // the rows shown, in order
    };
    const Case cases[] = {
        {"no MT-LB 6MB between MT-LB and BTR-80, no sniper after the infantry",
         {&DC::mtlb, &DC::btr80, &DC::infantry, &DC::tigr},
         {"mtlb", "btr80", "infantry", "tigr"}},
        {"every type",
         {&DC::mtlb, &DC::mtlb6mb, &DC::btr80, &DC::btr82, &DC::bmp2, &DC::t72, &DC::tutel, &DC::infantry,
          &DC::sniper, &DC::tigr, &DC::murom, &DC::command, &DC::humvee, &DC::vab, &DC::m113, &DC::abrams},
         kRowOrder},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        prefs_test::TempDir fresh;
        Start(fresh.Path(), Results(c.kills));
        Tap("/Menu Canvas/Apology/OK");
        ASSERT_TRUE(Shown("/Menu Canvas/Debrief"));
        Ui().Layout();
        const std::string rows = "/Menu Canvas/Debrief/Rows/";
        for (const std::string& name : kRowOrder) {
            bool wanted = std::find(c.rows.begin(), c.rows.end(), name) != c.rows.end();
            EXPECT_EQ(Shown(rows + name + " Row"), wanted) << name;
        }
        const auto* stack = Find("/Menu Canvas/Debrief/Rows")->Get<ui::RowStack>();
        ASSERT_NE(stack, nullptr);
        const Vec4 window = WidgetOf("/Menu Canvas/Debrief").ScreenRect();
        const Vec4 total = WidgetOf("/Menu Canvas/Debrief/Total").ScreenRect();
        const Vec4 first = WidgetOf(rows + c.rows.front() + " Row").ScreenRect();
        const float scale = WidgetOf(rows + c.rows.front() + " Row").PixelScale();
        const size_t perColumn = static_cast<size_t>(stack->rowsPerColumn);
        for (size_t i = 0; i < c.rows.size(); ++i) {
            const std::string& name = c.rows[i];
            const Vec4 r = WidgetOf(rows + name + " Row").ScreenRect();
            // Rects are x, y (bottom), width, height in pixels, y up.
            EXPECT_GE(r.x, window.x) << name << " sticks out of the debrief";
            EXPECT_LE(r.x + r.z, window.x + window.z) << name << " sticks out of the debrief";
            EXPECT_GT(r.y, total.y + total.w) << name << " runs into the total";
            if (i % perColumn == 0) {
                EXPECT_NEAR(r.y + r.w, first.y + first.w, 0.01f)
                    << name << " does not start its column at the top";
                continue;
            }
            const Vec4 above = WidgetOf(rows + c.rows[i - 1] + " Row").ScreenRect();
            EXPECT_NEAR(r.x, above.x, 0.01f) << name << " left its column";
            EXPECT_NEAR(above.y - (r.y + r.w), stack->spacing * scale, 0.01f)
                << "the gap between " << c.rows[i - 1] << " and " << name << " is not the rows' spacing";
        }
    }
}

TEST_F(MenuScreensTest, AModalWindowKeepsTheMenuBehindItOutOfReach) {
    using Check = std::function<bool()>;
    struct Case {
        const char* what;
        bool debrief;        // the menu opens on a debrief (else SETTINGS opens the settings window)
        std::string window;  // the modal window
        std::string behind;  // a menu button outside it
        Check pressed;       // whether that button did its job
        std::string close;   // the window's own button that closes it
    };
    const Case cases[] = {
        {"settings", false, "/Settings Panel/Panel/Window", "/Menu Canvas/Main Menu/Missions Button",
         [this] { return Shown("/Menu Canvas/Missions"); }, "/Settings Panel/Panel/Window/Close"},
        {"debrief", true, "/Menu Canvas/Debrief", "/Menu Canvas/Drone Type/Next",
         [] { return game::MenuManager::Instance()->droneTypeIndex != 0; }, "/Menu Canvas/Debrief/Collect"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        prefs_test::TempDir fresh;
        Start(fresh.Path(), c.debrief ? Results({&DataCarrier::t72}) : nullptr);
        Tap("/Menu Canvas/Apology/OK");
        if (!c.debrief) Tap("/Menu Canvas/Main Menu/Settings Button");
        ASSERT_TRUE(Shown(c.window));
        const Vec2 button = *Ui().WidgetCentre(c.behind);
        ASSERT_FALSE(WidgetOf(c.window).ContainsScreenPoint(button))
            << "the button behind must lie outside the window for this test";
        TapAt(button);
        EXPECT_FALSE(c.pressed()) << "a tap on the backdrop pressed " << c.behind;
        Tap(c.close);
        EXPECT_FALSE(Shown(c.window)) << "the window's own button did not close it";
        TapAt(button);
        EXPECT_TRUE(c.pressed()) << "with the window closed, " << c.behind << " does not work";
    }
    rt.reset();
}

// A data directory the game cannot create, even as root: its parent is a regular file.
std::string UnwritableDir(const prefs_test::TempDir& data) {
    const std::string file = data.File("plain-file");
    std::ofstream(file) << "not a folder";
    return file + "/data";
}

TEST_F(MenuScreensTest, TheSaveNoticeTellsOnceARunWhyProgressIsLost) {
    LogCapture log;
    Start(UnwritableDir(data), Results({&DataCarrier::t72}));
    PreferenceStore& store = *Preferences(*rt);
    ASSERT_TRUE(store.SaveProblem().has_value()) << "the first start's saves did not fail";
    ASSERT_TRUE(Shown("/Menu Canvas/Save Problem"));
    EXPECT_EQ(Find("/Menu Canvas/Save Problem/Text")->Get<ui::TextLabel>()->text,
              "Progress cannot be saved: " + *store.SaveProblem() + ".");
    // The notice is the window in front: the first-start note and the debrief behind it wait.
    TapAt(*Ui().WidgetCentre("/Menu Canvas/Apology/Languages/Spanish"));
    EXPECT_FALSE(Shown("/Menu Canvas/Apology/Text Spanish")) << "a tap went through the notice";
    Tap("/Menu Canvas/Save Problem/OK");
    EXPECT_FALSE(Shown("/Menu Canvas/Save Problem"));

    // Further failed saves, and a return to the menu, do not tell it again.
    Tap("/Menu Canvas/Apology/OK");
    Tap("/Menu Canvas/Debrief/Collect");
    ASSERT_TRUE(store.SaveProblem().has_value());
    rt->RunFrames(2);
    EXPECT_FALSE(Shown("/Menu Canvas/Save Problem")) << "the notice came back after it was dismissed";
    ASSERT_TRUE(rt->LoadSceneNow("Menu"));
    rt->RunFrames(2);
    EXPECT_FALSE(Shown("/Menu Canvas/Save Problem")) << "the notice came back on the next visit to the menu";
}

TEST_F(MenuScreensTest, TheSaveNoticeWaitsForASaveThatFails) {
    LogCapture log;
    Start(data.Path(), Results({&DataCarrier::t72}));
    Tap("/Menu Canvas/Apology/OK");
    EXPECT_FALSE(Shown("/Menu Canvas/Save Problem")) << "the notice showed with every save working";

    // The data folder goes away mid-run and a file takes its place; collecting the pay saves and fails.
    std::filesystem::remove_all(data.Path());
    std::ofstream(data.Path()) << "not a folder";
    rt->RunFrames(2);
    EXPECT_FALSE(Shown("/Menu Canvas/Save Problem")) << "the notice showed before any save failed";
    Tap("/Menu Canvas/Debrief/Collect");
    EXPECT_TRUE(Shown("/Menu Canvas/Save Problem")) << "a save that failed in the menu went untold";
    rt.reset();
}

}  // namespace
}  // namespace menutest
