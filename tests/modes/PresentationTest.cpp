// The two presentation pieces: the camera fly-by around its viewpoints and the opening message's
// language chooser.
#include <string>
#include <vector>

#include "ModesFixture.h"
#include "Scripts/modes/CameraLerpController.h"
#include "Scripts/modes/OpeningMessage.h"

namespace modestest {
namespace {

using game::CameraLerpController;
using game::OpeningMessage;

// Each test must add its viewpoints and set targetPoint itself. The constructor leaves both unset
// and only places the camera 10 up at the origin with the target 30 ahead along z.
class FlyByTest : public ModesTest {
protected:
    FlyByTest() {
        camera = scene().CreateObject("Fly-by Camera");
        camera->SetPosition({0, 10, 0});
        flyBy = camera->Add<CameraLerpController>();
        target = scene().CreateObject("Hangar Centre");
        target->SetPosition({0, 0, 30});
    }
    // The name takes the list size before the push, so the first is "Viewpoint 0". Call order
    // becomes list order, which is what currentPositionIndex is compared with.
    SceneObject* Viewpoint(Vec3 at) {
        SceneObject* v = scene().CreateObject("Viewpoint " + std::to_string(flyBy->cameraPositions.size()));
        v->SetPosition(at);
        flyBy->cameraPositions.push_back(v->Self());
        return v;
    }
    // The frame lasts exactly one fixed step, so the tests can count steps: five calls must give
    // five warnings, and one call moves the camera by at most moveSpeed * fixedDeltaTime.
    void Step() { rt.Frame(rt.time.fixedDeltaTime); }
    // Degrees between where the camera looks and the direction of the target.
    float AimError() const { return Angle(camera->Forward(), target->Position() - camera->Position()); }

    SceneObject* camera = nullptr;
    SceneObject* target = nullptr;
    CameraLerpController* flyBy = nullptr;
};

TEST_F(FlyByTest, WithOneViewpointTheCameraSettlesOnItAndKeepsAimingAtTheTarget) {
    SceneObject* only = Viewpoint({4, 10, 0});
    flyBy->targetPoint = target->Self();
    // The farthest the camera may travel in one step. The 1e-4 added in the check below only
    // absorbs float rounding.
    const float maxStep = flyBy->moveSpeed * rt.time.fixedDeltaTime;
    Vec3 last = camera->Position();
    // The viewpoint is 4 units from the start, so 100 steps arrive only if each can cover at least
    // 0.04.
    for (int i = 0; i < 100; ++i) {
        Step();
        EXPECT_LE(glm::distance(camera->Position(), last), maxStep + 1e-4f) << "the camera jumped";
        last = camera->Position();
    }
    EXPECT_LT(glm::distance(camera->Position(), only->Position()), 1e-4f) << "the camera never arrived";
    // With one entry, 0 is the only valid index, so arriving must not push the index past the end.
    EXPECT_EQ(flyBy->currentPositionIndex, 0);
    EXPECT_LT(AimError(), 1.0f) << "the camera looks away from what it shows";

    target->SetPosition({-20, 0, 10});  // the camera follows a moved target without moving itself
    for (int i = 0; i < 100; ++i)
        Step();
    EXPECT_LT(glm::distance(camera->Position(), only->Position()), 1e-4f);
    // Seen from (4, 10, 0), moving the target swings its direction from (-4, -10, 30) to (-24,
    // -10, 10), about 56 degrees, so a camera that had stopped turning would fail here.
    EXPECT_LT(AimError(), 1.0f) << "the camera did not re-aim at the target";
}

TEST_F(FlyByTest, TheCameraVisitsTheViewpointsInOrderAndLoopsBackToTheFirst) {
    // The legs are short, three of 1 unit and a closing one of about 1.41, so four index changes
    // fit well within the step limit.
    Viewpoint({1, 10, 0});
    Viewpoint({1, 10, 1});
    Viewpoint({0, 10, 1});
    flyBy->targetPoint = target->Self();
    // Seeded with the starting index and extended only when the index changes, so many steps
    // toward one viewpoint count once. The limit of 200 steps turns a stalled camera into a failed
    // comparison, not an endless loop.
    std::vector<int> visited{flyBy->currentPositionIndex};
    for (int i = 0; i < 200 && visited.size() < 5; ++i) {
        Step();
        if (flyBy->currentPositionIndex != visited.back()) visited.push_back(flyBy->currentPositionIndex);
    }
    EXPECT_EQ(visited, (std::vector<int>{0, 1, 2, 0, 1}));
}

TEST_F(FlyByTest, TurningTowardTheTargetTakesItsTimeAtTheRotationSpeed) {
    // The viewpoint lies on the camera's own position, so nothing but rotation can change the aim
    // error.
    Viewpoint({0, 10, 0});
    flyBy->targetPoint = target->Self();
    // The target lies along (0, -10, 30), which has no x part, so looking along x is exactly
    // perpendicular to it.
    camera->SetRotation(LookRotation({1, 0, 0}));  // 90 degrees off
    flyBy->rotationSpeed = 3;
    Step();
    const float afterOne = AimError();
    // Of the 90 degrees, one step may close more than 1 but fewer than 10.
    EXPECT_GT(afterOne, 80.0f) << "the camera snapped instead of turning";
    EXPECT_LT(afterOne, 89.0f) << "the camera did not turn";
    flyBy->rotationSpeed = 1000;  // a fraction above 1 is clamped: it arrives, never overshoots
    Step();
    EXPECT_LT(AimError(), 0.1f);
}

TEST_F(FlyByTest, WithoutViewpointsOrTargetItWarnsEveryStepAndStaysPut) {
    // Each case leaves out one of the two things the controller needs, so both halves of its check
    // are exercised separately.
    struct Case {
        const char* name;
        bool viewpoint, target;
    };
    for (Case c : {Case{"no viewpoints", false, true}, Case{"no target", true, false}}) {
        SCOPED_TRACE(c.name);
        // Both cases share one controller, so the list, the target and the camera position are all
        // reset. A viewpoint left over from an earlier case would hide the missing one.
        flyBy->cameraPositions.clear();
        if (c.viewpoint) Viewpoint({5, 5, 5});
        flyBy->targetPoint = c.target ? target->Self() : Handle<SceneObject>();
        camera->SetPosition({0, 10, 0});
        // A new capture for each case starts the warning count from zero.
        LogCapture log;
        for (int i = 0; i < 5; ++i)
            Step();
        int warnings = 0;
        for (const auto& e : log.Entries())
            if (e.level == LogLevel::Warning && e.text == "Camera positions or target point not set.")
                ++warnings;
        EXPECT_EQ(warnings, 5);
        // The comparison is exact on purpose: even a tiny drift counts as movement.
        EXPECT_EQ(camera->Position(), Vec3(0, 10, 0)) << "the camera moved with nothing to fly to";
    }
}

// Builds a marker and a text panel for each of five languages and registers all ten in
// allElements, the list through which Shown() reads the result.
class OpeningMessageTest : public ModesTest {
protected:
    OpeningMessageTest() {
        SceneObject* root = scene().CreateObject("Opening Message");
        message = root->Add<OpeningMessage>();
        // The marker is pushed before its panel, which fixes the order in which Shown() reports a
        // pair.
        for (const char* lang : {"English", "Russian", "Ukrainian", "Spanish", "French"}) {
            SceneObject* marker = scene().CreateObject(std::string("Selection ") + lang, root);
            SceneObject* panel = scene().CreateObject(std::string("Text ") + lang, root);
            message->allElements.push_back(marker->Self());
            message->allElements.push_back(panel->Self());
        }
        // Looks a child up by the name given in the loop above. The result is dereferenced at
        // once, so the spelling must match exactly.
        auto at = [&](const std::string& path) { return root->Find(path)->Self(); };
        message->selection_English = at("Selection English");
        message->selection_Russian = at("Selection Russian");
        message->selection_Ukrainian = at("Selection Ukrainian");
        message->selection_Spanish = at("Selection Spanish");
        message->selection_French = at("Selection French");
        message->text_English = at("Text English");
        message->text_Russian = at("Text Russian");
        message->text_Ukrainian = at("Text Ukrainian");
        message->text_Spanish = at("Text Spanish");
        message->text_French = at("Text French");
    }
    // Collects the names of the active elements in allElements order, so a test can compare the
    // whole screen with one list and catch leftovers as well as missing pieces.
    std::vector<std::string> Shown() const {
        std::vector<std::string> out;
        for (const auto& e : message->allElements)
            if (e->ActiveSelf()) out.push_back(e->Name());
        return out;
    }
    OpeningMessage* message = nullptr;
};

TEST_F(OpeningMessageTest, ChoosingALanguageShowsOnlyItsMarkerAndPanel) {
    // Nothing has hidden the ten objects yet, so this first choice must also switch off the other
    // four languages.
    message->SelectTextLanguage("English");
    EXPECT_EQ(Shown(), (std::vector<std::string>{"Selection English", "Text English"}));
    message->SelectTextLanguage("Spanish");
    EXPECT_EQ(Shown(), (std::vector<std::string>{"Selection Spanish", "Text Spanish"}))
        << "the English message stayed on screen after choosing Spanish";
    message->SelectTextLanguage("Ukrainian");
    EXPECT_EQ(Shown(), (std::vector<std::string>{"Selection Ukrainian", "Text Ukrainian"}));
}

TEST_F(OpeningMessageTest, AnUnknownLanguageLeavesEverythingHidden) {
    // Choosing a known language first puts a pair on screen, so the first unknown text has
    // something to hide.
    message->SelectTextLanguage("French");
    // The lower-case "english" shows that names are matched with case: only "English" selects that
    // pair.
    for (const char* text : {"german", "english", ""}) {
        SCOPED_TRACE(text);
        message->SelectTextLanguage(text);
        EXPECT_TRUE(Shown().empty());
    }
}

}  // namespace
}  // namespace modestest
