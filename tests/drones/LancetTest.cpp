// The loitering munitions: steering by taps, no roll, the flight along the nose, what sets them off and
// what they report, the launch, and the target box on the HUD.
#include <cmath>

#include "Scripts/drones/Lancet.h"
#include "Scripts/drones/LancetUIBoxMovement.h"
#include "engine/audio/SoundSource.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Widget.h"
#include "tests/drones/StrikeRange.h"

namespace drone_test {
namespace {

// Flies the munitions with injected touches, frame by frame, and checks their attitude, speed,
// sound, strike reports and HUD box. Munition supplies the spawning and the touches on top of the
// strike range; TargetBox adds a munition that is left unlaunched, to watch its box alone. An
// injected touch is followed by at least one frame before its effect is read, and steering needs
// Launch first. Tests that measure one motion set the speeds of the others to zero, so that a
// single cause is left. Screen positions are in pixels with y growing upward.
constexpr Vec2 kScreen(1920, 1080);  // the headless screen

float Signed(float degrees) {
    return degrees > 180 ? degrees - 360 : degrees;
}

class Munition : public StrikeRange {
protected:
    // Returns null when the template is missing or has no Lancet on its root. The munition has
    // already settled but is not launched, so a test can still change its fields before the
    // flight.
    game::Lancet* Spawn(const char* name = "Lancet", Vec3 at = Vec3(0, 20, 0),
                        Quat rotation = Quat(1, 0, 0, 0)) {
        SceneObject* o = scene().Spawn(name, at, rotation);
        EXPECT_TRUE(o) << name << " did not spawn";
        game::Lancet* m = o ? o->Get<game::Lancet>() : nullptr;
        Settle();
        return m;
    }
    // Down and up share the default id, which makes them one finger; a test that needs two fingers
    // has to pass different ids.
    void Touch(input::InputEventKind kind, Vec2 at, long long id = 1) {
        input::InputEvent e;
        e.kind = kind;
        e.id = id;
        e.position = at;
        input::InputSystem::Of(runtime)->Inject(e);
    }
    // A finger that lands at `at` and lifts on the next frame.
    void Tap(Vec2 at) {
        Touch(input::InputEventKind::TouchDown, at);
        Settle();
        Touch(input::InputEventKind::TouchUp, at);
        Settle();
    }
    game::LancetUIBoxMovement* Box(game::Lancet* m) {
        return m->Object().FindInChildren<game::LancetUIBoxMovement>();
    }
};

// The turn grows linearly from the centre to 30 degrees at the edge of each axis. A touch at x =
// 480 lies 480 of 960 pixels left of centre, so it yaws by -15; y = 270 lies half way down, so it
// pitches by +15, nose down.
TEST_F(Munition, ATapTurnsTheTargetAttitudeByItsDistanceFromTheCentre) {
    struct Case {
        const char* where;
        Vec2 at;
        float pitch, yaw;  // degrees from the attitude at the tap; negative pitch is nose up
    };
    for (const Case& c :
         {Case{"the centre", kScreen / 2.0f, 0, 0},
          Case{"the top edge", Vec2(kScreen.x / 2, kScreen.y), -30, 0},
          Case{"the right edge", Vec2(kScreen.x, kScreen.y / 2), 0, 30},
          Case{"a quarter left, a quarter down", Vec2(kScreen.x / 4, kScreen.y / 4), 15, -15}}) {
        // The 40 degree heading makes sure that the turn is added to the current attitude and not
        // to the world's axes.
        game::Lancet* m = Spawn("Lancet", Vec3(0, 20, 0), QuatFromEuler(Vec3(0, 40, 0)));
        m->Launch();
        m->turnSpeed = 0;  // hold the attitude so the target can be read against it
        const Quat before = m->Object().Rotation();
        Touch(input::InputEventKind::TouchDown, c.at);
        Settle();
        // Taking the old attitude out leaves only the turn that the tap asked for, in the
        // munition's own frame.
        const Vec3 turn = EulerFromQuat(glm::inverse(before) * m->targetRotation);
        EXPECT_NEAR(Signed(turn.x), c.pitch, 0.01f) << "a tap at " << c.where;
        EXPECT_NEAR(Signed(turn.y), c.yaw, 0.01f) << "a tap at " << c.where;
        Touch(input::InputEventKind::TouchUp, c.at);
        // Each case gets a munition of its own; one left over would react to the next touch too.
        scene().Destroy(&m->Object());
        Settle();
    }
}

TEST_F(Munition, OnlyTheFrameAFingerLandsSteersButTheBoxStaysUnderIt) {
    game::Lancet* m = Spawn();
    m->Launch();
    game::LancetUIBoxMovement* box = Box(m);
    ASSERT_TRUE(box && box->uiObject);
    // Jitter would blur the comparison with the finger's position below.
    box->shakeAmount = 0;
    const Vec2 finger(kScreen.x * 0.9f, kScreen.y / 2);
    Touch(input::InputEventKind::TouchDown, finger);
    Settle();
    // The target is taken once the landing has been handled. If the held finger counted as a new
    // tap on later frames, the target would keep moving away from this one.
    const Quat target = m->targetRotation;
    for (int frame = 0; frame < 30; ++frame)
        runtime.Frame(0.02f);
    EXPECT_LT(AngleBetween(target, m->targetRotation), 0.01f) << "a held finger kept turning the munition";
    // The widget's position is not in pixels, so the finger is converted into the same coordinates
    // first.
    const Vec2 under = box->uiObject->ScreenToPosition(finger);
    // The box is put back under the finger every frame, then drifts one frame's worth toward the centre.
    EXPECT_LT(glm::distance(box->uiObject->position, under), glm::length(under - box->centerPosition) * 0.11f)
        << "the target box left the finger";
    Touch(input::InputEventKind::TouchUp, finger);
}

TEST_F(Munition, NeverRollsWhateverTheTaps) {
    game::Lancet* m = Spawn("Switchblade");
    m->Launch();
    const Vec2 taps[] = {{1900, 1070}, {30, 40}, {1900, 30}, {960, 1079}, {10, 540}, {1700, 900}};
    float worstRoll = 0;
    for (Vec2 at : taps)
        for (int frame = 0; frame < 20; ++frame) {
            if (frame == 0) Touch(input::InputEventKind::TouchDown, at);
            if (frame == 1) Touch(input::InputEventKind::TouchUp, at);
            runtime.Frame(0.02f);
            // Roll is sampled on every frame, because a turn could bank the munition half way and
            // level it again by the end.
            worstRoll = std::max(worstRoll, std::fabs(Signed(m->Object().EulerAngles().z)));
        }
    EXPECT_LT(worstRoll, 0.01f) << "the munition rolled";
}

TEST_F(Munition, FliesFasterAndFasterAlongItsNose) {
    // Height for four seconds of flight, one of the touches turning the nose downward.
    game::Lancet* m = Spawn("Lancet", Vec3(0, 80, 0));
    m->Launch();
    // Launch sets the speed at once, before any frame has run.
    EXPECT_NEAR(glm::length(m->rb->Velocity()), m->launchForce, 1e-3f);
    EXPECT_FALSE(m->launchButton->ActiveSelf()) << "the launch button should go at launch";
    float last = 0;
    for (int second = 0; second < 4; ++second) {
        // This touch asks for about 23 degrees of yaw and 13 nose down, so the flight is also
        // checked while the nose is swinging.
        if (second == 1) Touch(input::InputEventKind::TouchDown, Vec2(1700, 300));
        if (second == 2) Touch(input::InputEventKind::TouchUp, Vec2(1700, 300));
        for (int frame = 0; frame < 50; ++frame) {
            runtime.Frame(0.02f);
            const Vec3 v = m->rb->Velocity();
            // A dot product of 0.995 allows the velocity to trail the nose by not quite 6 degrees.
            ASSERT_GT(glm::dot(glm::normalize(v), m->Object().Forward()), 0.995f)
                << "the flight left the nose";
        }
        const float speed = glm::length(m->rb->Velocity());
        // Half of the nominal gain per second is enough to pass, which leaves room for the turn.
        // In the first second the comparison is with zero.
        EXPECT_GT(speed, last + 0.5f * m->acceleration) << "the munition stopped speeding up";
        last = speed;
    }
}

TEST_F(Munition, HangsWithoutGravityUntilLaunched) {
    game::Lancet* m = Spawn("Lancet", Vec3(0, 20, 0));
    // After a launch this tap would turn the munition by about 29 degrees, so an attitude that
    // stays put shows the tap was ignored.
    Tap(Vec2(1900, 1000));
    Fly(1);
    EXPECT_NEAR(m->Object().Position().y, 20, 1e-3f) << "an unlaunched munition fell";
    EXPECT_LT(AngleBetween(m->Object().Rotation(), Quat(1, 0, 0, 0)), 0.01f)
        << "an unlaunched munition steered";
}

TEST_F(Munition, TheFlightSoundFadesInOverItsDuration) {
    game::Lancet* m = Spawn();
    audio::SoundSource* loop = m->loopAudioSource.Get();
    ASSERT_TRUE(loop);
    EXPECT_EQ(loop->volume, 0);
    EXPECT_TRUE(loop->loop);
    m->fadeInDuration = 0.4f;
    m->Launch();
    runtime.Frame(0.1f);
    runtime.Frame(0.1f);
    // Two frames of 0.1 s are half of the 0.4 s fade.
    EXPECT_NEAR(loop->volume, 0.5f, 0.01f);
    for (int frame = 0; frame < 4; ++frame)
        runtime.Frame(0.1f);
    // By now 0.6 s have passed, more than the fade lasts; the volume must stop at exactly 1 and
    // not run past it.
    EXPECT_EQ(loop->volume, 1);
}

TEST_F(Munition, TheCameraSliderPitchesTheCamera) {
    game::Lancet* m = Spawn();
    // No frame runs before the check: the slider's change has to reach the camera straight away.
    m->pitchSlider->SetValue(35);
    EXPECT_NEAR(m->camera->LocalEulerAngles().x, 35, 1e-3f);
}

TEST_F(Munition, AnyContactSetsItOffAndAVehiclePartAlwaysReportsPenetration) {
    struct Case {
        const char* what;
        Vec3 at;
        Vec3 euler;         // the munition's heading
        float healthAfter;  // the T-72's, from 300: more than one plain hit takes
    };
    // The rack is met from the side with the penetration ray cut to nothing: only the report's own flag
    // can ignite the ammunition.
    for (const Case& c : {Case{"the ammunition rack", Vec3(14, 1, 0), Vec3(0, 90, 0), 0},
                          Case{"a map boundary", Vec3(-30, 5, 0), Vec3(0, 270, 0), 300},
                          Case{"an armour plate", Vec3(20, 1, -9), Vec3(0, 0, 0), 300},
                          Case{"the ground", Vec3(0, 5, 0), Vec3(90, 0, 0), 300}}) {
        // A new tank per case, so damage from one strike cannot carry over into the next.
        game::Vehicle* vehicle = MakeVehicle();
        vehicle->Health = 300;
        game::Lancet* m = Spawn("Lancet", c.at, QuatFromEuler(c.euler));
        m->penetrationDistance = 0;
        m->penetration = false;  // the report must not depend on the flag
        m->launchForce = 8;
        // The handle turns false once the object is destroyed, whereas a raw pointer would be left
        // dangling.
        Handle<SceneObject> munition = m->Object().Self();
        m->Launch();
        Fly(1.5);
        EXPECT_FALSE(munition) << c.what << " should set the munition off";
        EXPECT_EQ(vehicle->Health, c.healthAfter) << c.what;
        EXPECT_TRUE(ObservationDroneShown()) << c.what << ": the view should pass to the observation drone";
        if (c.healthAfter < 300) {
            EXPECT_EQ(marker->Parent(), &vehicle->Object()) << "the marker should ride with the tank";
        }
        // The observation drone is hidden again, or the next case would find it shown whether or
        // not its own strike did that.
        roster->bayraktar->SetActive(false);
        scene().Destroy(&vehicle->Object());
        Settle();
    }
}

class TargetBox : public Munition {
protected:
    // The set-up sits here rather than in a constructor because ASSERT_TRUE returns from the
    // function, which a constructor does not allow.
    void SetUp() override {
        munition = Spawn();
        box = Box(munition);
        ASSERT_TRUE(box && box->uiObject);
    }
    Vec2 At() const { return box->uiObject->position; }
    game::Lancet* munition = nullptr;
    game::LancetUIBoxMovement* box = nullptr;
};

TEST_F(TargetBox, StaysInsideItsClampArea) {
    box->shakeAmount = 0;
    // Without drift the box stays exactly where the clamp put it, so the positions can be compared
    // for equality.
    box->lerpSpeed = 0;
    for (Vec2 corner : {Vec2(1, 1), Vec2(1919, 1079), Vec2(1919, 1), Vec2(1, 1079)}) {
        Touch(input::InputEventKind::TouchDown, corner);
        Settle();
        const Vec2 want =
            glm::clamp(box->uiObject->ScreenToPosition(corner), box->minClampPosition, box->maxClampPosition);
        EXPECT_EQ(At(), want) << "a touch at " << corner.x << ", " << corner.y;
        // Holds for the left corners as well only because the area reaches equally far to both
        // sides of zero.
        EXPECT_TRUE(std::fabs(At().x) == box->maxClampPosition.x) << "the corner lies outside the area";
        Touch(input::InputEventKind::TouchUp, corner);
        Settle();
    }
}

TEST_F(TargetBox, DriftsBackToTheCentreAtItsLerpSpeed) {
    box->shakeAmount = 0;
    Touch(input::InputEventKind::TouchDown, Vec2(1500, 800));
    runtime.Frame(0.02f);
    Touch(input::InputEventKind::TouchUp, Vec2(1500, 800));
    runtime.Frame(0.02f);
    // Measured after the finger has lifted; while it is down, the box is put back under it every
    // frame.
    Vec2 offset = At() - box->centerPosition;
    for (int frame = 0; frame < 10; ++frame) {
        runtime.Frame(0.02f);
        const Vec2 next = At() - box->centerPosition;
        // Each frame closes (lerpSpeed x frame time) of what is left: 5 x 0.02 = a tenth.
        EXPECT_NEAR(next.x, offset.x * 0.9f, 1e-3f);
        EXPECT_NEAR(next.y, offset.y * 0.9f, 1e-3f);
        offset = next;
    }
    // Where it comes to rest is the middle of the screen.
    for (int frame = 0; frame < 120; ++frame)
        runtime.Frame(0.02f);
    // After 130 frames at nine tenths each, about a millionth of the offset is left, so a larger
    // distance means that the centre itself is off.
    EXPECT_LT(glm::distance(box->uiObject->ScreenCentre(), kScreen / 2.0f), 1.0f)
        << "the box settles away from the screen centre";
}

TEST_F(TargetBox, JittersEveryFrameButOnePerCycle) {
    box->lerpSpeed = 0;
    // The frames run while spawning have already advanced the timer; from zero, the still frame
    // falls on a known place in the count.
    box->shakeTimer = 0;
    // 0.025 s frames: 5 timer units a second make 0.125 a frame, so eight frames jitter and the ninth
    // holds still while the cycle restarts.
    std::vector<bool> moved;
    for (int frame = 0; frame < 27; ++frame) {
        const Vec2 before = At();
        runtime.Frame(0.025f);
        moved.push_back(At() != before);
        const Vec2 step = At() - before;
        // The limit applies to each axis separately, so a diagonal step may be longer than
        // shakeAmount.
        EXPECT_LE(std::max(std::fabs(step.x), std::fabs(step.y)), box->shakeAmount);
    }
    for (int frame = 0; frame < 27; ++frame)
        EXPECT_EQ(moved[frame], frame % 9 != 8) << "frame " << frame;
}

}  // namespace
}  // namespace drone_test
