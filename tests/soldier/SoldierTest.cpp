// One soldier and its firearms in "Multiplayer 1" with no room joined: the owner's own rules (health
// bands, medkits, crouch, jump, the death screens and respawn) and the firing loop.
#include <gtest/gtest.h>

#include <cmath>

#include "Scripts/multiplayer/AARocket.h"
#include "Scripts/multiplayer/DroneUniversalMP.h"
#include "Scripts/multiplayer/Drone_MP.h"
#include "Scripts/multiplayer/GameManager.h"
#include "Scripts/multiplayer/MANPADSLockOn.h"
#include "Scripts/multiplayer/SoldierMP.h"
#include "Scripts/multiplayer/StatsScript.h"
#include "Scripts/multiplayer/Weapon.h"
#include "Scripts/shared/Vocabulary.h"
#include "app/Modules.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/SoundSource.h"
#include "engine/core/Log.h"
#include "engine/input/InputSystem.h"
#include "engine/input/KeyNames.h"
#include "engine/physics/BoxShape.h"
#include "engine/physics/CharacterMover.h"
#include "engine/physics/RigidBody.h"
#include "engine/prefs/PreferenceSystem.h"
#include "engine/render/AnimationState.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/TextLabel.h"
#include "tests/support/GameRuntime.h"

namespace {

using namespace engine;

// Runs the real game headless and judges it from outside: the fixture builds a runtime, loads the
// scene, and spawns a soldier who is left to settle before a test touches him. The tests then call
// his methods directly or inject input events, step whole frames, and read public fields of the
// soldier, his weapon, his screens or a target drone. Nothing moves on by itself between those
// frames, so an effect that needs an update shows up only after RunFrames, RunFramesUntil or Play.
// Spawn has to come first in a test, since it sets the shared soldier pointer, and a second call
// starts over with a freshly loaded scene.
class SoldierTest : public ::testing::Test {
protected:
    // The members are already built when this body runs. Vocabulary, systems and component types
    // are all set up here, ahead of the first scene load in Spawn.
    SoldierTest() {
        log::SetEchoLevel(LogLevel::Error);
        game::DefineGameVocabulary();
        game_test::InstallSystems(rt, data.Path());
        app::RegisterAllComponents(rt.Types());
    }
    // Takes the firearm's index: 0 is the rifle, 1 the M870, 2 the Saiga-12, 3 the SA-7. Tests
    // that loop over cases call this once per case, so damage, ammunition or a crouch from one
    // case doesn't carry into the next; pointers taken from the earlier scene must be fetched
    // again afterwards.
    void Spawn(int firearm) {
        ASSERT_TRUE(rt.LoadSceneNow("Multiplayer 1"));
        rt.RunFrames(2);
        game::GameManager* m = game::FindGameManager(rt.GetScene());
        ASSERT_NE(m, nullptr);
        m->SelectHuman();
        // The loadout panel's choice: the manager's index and the stored one.
        m->counter = firearm;
        Preferences(rt)->SetInt("SmallArm", firearm);
        m->SpawnHuman();
        rt.RunFrames(2);
        soldier = rt.GetScene().FindComponent<game::SoldierMP>();
        ASSERT_NE(soldier, nullptr);
        ASSERT_TRUE(soldier->weapon);
        // Stand still on the ground before each rule is tried.
        Vec3 last = soldier->Object().Position();
        // The position is compared with the one seen at the previous check, not with the spawn
        // point, so he may drop any distance first. Being grounded is not enough by itself:
        // crouch, jump and aim checks all measure from a position that must have stopped changing.
        ASSERT_TRUE(game_test::RunFramesUntil(rt, [&] {
            const Vec3 now = soldier->Object().Position();
            const bool still = soldier->isGrounded && glm::length(now - last) < 1e-5f;
            last = now;
            return still;
        }));
    }
    // Runs `seconds` of game time.
    void Play(double seconds) {
        // The end is in game time, and whole frames are run until it is reached, so the real span
        // can exceed the request by part of a frame.
        const double end = rt.time.time + seconds;
        while (rt.time.time < end)
            rt.RunFrames(1);
    }
    // Looks the object up at each call, because Spawn loads the scene again and a kept pointer
    // would belong to the old one.
    std::string WoundedState() {
        return rt.GetScene()
            .FindByName("Soldier Wounded PP", true)
            ->Get<render::AnimationState>()
            ->CurrentState();
    }
    // A hovering drone of the match in front of the soldier's eyes, `metres` away.
    game::Drone_MP* DroneAhead(float metres) {
        SceneObject* camera = soldier->playerCamera.Get();
        SceneObject* drone = rt.GetScene().Spawn("MP-Drone", Vec3(0), Quat(1, 0, 0, 0));
        auto* root = drone->Get<game::DroneUniversalMP>();
        root->SetupUMPDrone(0, 0);
        // The drone model is read from currentDrone after the setup call and one frame; the body
        // to be placed belongs to that model, not to the spawned root.
        rt.RunFrames(1);
        game::Drone_MP* model = root->currentDrone.Get();
        auto* body = model->Object().Get<RigidBody>();
        // A kinematic body is not moved by gravity or collisions, so the drone stays at the exact
        // distance the test asked for.
        body->isKinematic = true;
        body->Refresh();
        model->Object().SetPosition(camera->Position() + camera->Forward() * metres);
        // Plenty of health keeps the drone alive through a full shotgun blast, and the round
        // number lets a test read the damage as 1000 minus what is left.
        model->Health = 1000;
        rt.RunFrames(1);
        return model;
    }

    // Must stay declared before the runtime: members are built in order and the runtime takes this
    // path, and they are destroyed in reverse, so the directory outlives its user.
    game_test::TempDataDir data{"soldier-rules"};
    Runtime rt{game_test::HeadlessOptions(data.Path())};
    // Null until Spawn has found the soldier in the scene. The scene owns him; this is just a
    // borrowed pointer.
    game::SoldierMP* soldier = nullptr;
};

TEST_F(SoldierTest, HealthBandsWoundBelowEightyAndKillAtZero) {
    struct Case {
        float damage;
        bool wounded, dead;
    };
    // The cases sit on the edges of the bands: 20 damage leaves 80, still unhurt; 21 leaves 79,
    // wounded; 100 leaves 0, which is death and must not also start the wounded effect.
    for (Case c : {Case{20, false, false}, Case{21, true, false}, Case{100, false, true}}) {
        SCOPED_TRACE(c.damage);
        Spawn(0);
        soldier->ApplyDamage(c.damage, 7, "falcon");
        rt.RunFrames(1);
        EXPECT_FLOAT_EQ(soldier->health, 100 - c.damage);
        EXPECT_EQ(soldier->lastHitBy, 7);
        EXPECT_EQ(WoundedState() == "GetIntoWounded", c.wounded);
        EXPECT_EQ(soldier->isDead, c.dead);
        EXPECT_EQ(soldier->stats->deaths, c.dead ? 1 : 0);
        // Death switches the soldier's component off, and the death is counted exactly once.
        EXPECT_EQ(soldier->Enabled(), !c.dead);
    }
}

// Traces two medkits: one is spent at full health, the second lifts 50 back to 100 and the label
// follows to 0. The third call finds none, so health stays at 50 and the count doesn't drop below
// zero.
TEST_F(SoldierTest, AMedkitRestoresFullHealthAndNoneLeftDoesNothing) {
    Spawn(0);
    soldier->Healed();  // at full health it still uses one
    EXPECT_EQ(soldier->medkits, 1);
    soldier->ApplyDamage(50, 7, "falcon");
    soldier->Healed();
    EXPECT_FLOAT_EQ(soldier->health, 100);
    EXPECT_EQ(soldier->medkits, 0);
    EXPECT_EQ(soldier->medkitsText->text, "0");
    soldier->ApplyDamage(50, 7, "falcon");
    soldier->Healed();
    EXPECT_FLOAT_EQ(soldier->health, 50);
    EXPECT_EQ(soldier->medkits, 0);
}

TEST_F(SoldierTest, CrouchingIgnoresAPressDuringTheTransitionAndStaysDownUnderALowCeiling) {
    Spawn(0);
    auto* capsule = soldier->Object().Get<CharacterMover>();
    const float standing = capsule->height;
    soldier->Crouching();
    EXPECT_TRUE(soldier->crouchingPaused);
    // Were this press accepted, it would turn the soldier back up and the check for isCrouching
    // after the transition would fail.
    soldier->Crouching();  // ignored: the transition is running
    ASSERT_TRUE(game_test::RunFramesUntil(rt, [&] { return !soldier->crouchingPaused; }));
    EXPECT_TRUE(soldier->isCrouching);
    EXPECT_FLOAT_EQ(capsule->height, soldier->crouchHeight);
    EXPECT_EQ(soldier->cameraHolder->LocalPosition(), soldier->crouchCameraPosition);

    SceneObject* ceiling = rt.GetScene().CreateObject("Ceiling");
    // The slab is 0.2 thick and centred 0.3 above crouching height, so its underside is 0.2 above
    // that height: clear of the crouched capsule but in the way of a standing one.
    ceiling->SetPosition(soldier->Object().Position() + Vec3(0, soldier->crouchHeight + 0.3f, 0));
    auto* slab = ceiling->Add<BoxShape>();
    slab->size = Vec3(4, 0.2f, 4);
    slab->Refresh();
    rt.RunFrames(1);
    soldier->Crouching();
    // A refused press starts no transition at all, so the pause flag stays down and a later press
    // is accepted at once.
    EXPECT_FALSE(soldier->crouchingPaused) << "no room to stand up";
    EXPECT_TRUE(soldier->isCrouching);

    rt.GetScene().Destroy(ceiling);
    rt.RunFrames(1);
    // The same call now succeeds, which shows that the ceiling alone held him down and that the
    // refusal left nothing stuck.
    soldier->Crouching();
    ASSERT_TRUE(game_test::RunFramesUntil(rt, [&] { return !soldier->crouchingPaused; }));
    EXPECT_FALSE(soldier->isCrouching);
    EXPECT_FLOAT_EQ(capsule->height, standing);
}

// The compass shows the marks inside its window only (a mark whose middle half fits), 45 degrees apart at
// two units a degree in a window 360 units wide.
TEST_F(SoldierTest, TheCompassShowsOnlyTheMarksInsideItsWindow) {
    Spawn(0);
    struct Case {
        float yaw;
        std::vector<std::string> shown;
    };
    // At yaw 0 NE lies 45 degrees or 90 units right of centre and is shown, while E at 180 units
    // sits on the window's edge and is not. At 350, W is 80 degrees or 160 units to the left and
    // just fits, so four marks show.
    const Case cases[] = {
        {0, {"NW", "N", "NE"}},
        {90, {"NE", "E", "SE"}},
        {180, {"SE", "S", "SW"}},
        {350, {"W", "NW", "N", "NE"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.yaw);
        soldier->Object().SetEulerAngles(Vec3(0, c.yaw, 0));
        rt.RunFrames(1);
        std::vector<std::string> shown;
        // Marks are gathered in child order and compared as a list, so their left-to-right order
        // is checked along with their presence.
        for (const auto& mark : soldier->compassImage->Object().Children())
            if (mark->ActiveSelf()) shown.push_back(mark->Get<ui::TextLabel>()->text);
        EXPECT_EQ(shown, c.shown);
    }
}

TEST_F(SoldierTest, ASoldierWhoDiedCrouchingRespawnsStanding) {
    Spawn(0);
    auto* capsule = soldier->Object().Get<CharacterMover>();
    const float standing = capsule->height;
    // Crouching changes the capsule's height and centre and the eye position, so all three are
    // recorded while he still stands and compared after the respawn.
    const Vec3 centre = capsule->center, eye = soldier->cameraHolder->LocalPosition();
    soldier->Crouching();
    ASSERT_TRUE(game_test::RunFramesUntil(rt, [&] { return !soldier->crouchingPaused; }));
    ASSERT_TRUE(soldier->isCrouching);
    soldier->ApplyDamage(150, 7, "falcon");
    ASSERT_TRUE(soldier->isDead);
    // Called directly, which skips the countdown of the death screens. A single frame later he
    // must be upright already, with no stand-up transition running.
    soldier->Respawn();
    rt.RunFrames(1);
    EXPECT_FALSE(soldier->isCrouching);
    EXPECT_FALSE(soldier->crouchingPaused) << "he may crouch again at once";
    EXPECT_FLOAT_EQ(capsule->height, standing);
    EXPECT_EQ(capsule->center, centre);
    EXPECT_EQ(soldier->cameraHolder->LocalPosition(), eye);
}

TEST_F(SoldierTest, AJumpLeavesTheGroundOnceAndStandsACrouchingSoldierUp) {
    Spawn(0);
    soldier->Crouching();
    ASSERT_TRUE(game_test::RunFramesUntil(rt, [&] { return !soldier->crouchingPaused; }));
    soldier->Jumping();
    // The launch speed that reaches 1.5 m under gravity is the square root of 2 x 9.81 x 1.5,
    // about 5.42 m/s. It is read before any frame runs, since gravity would already have reduced
    // it.
    EXPECT_FLOAT_EQ(soldier->verticalVelocity, std::sqrt(1.5f * 2 * 9.81f));
    EXPECT_TRUE(soldier->crouchingPaused) << "standing up on the way";
    ASSERT_TRUE(game_test::RunFramesUntil(rt, [&] { return !soldier->isGrounded; }));
    const float rising = soldier->verticalVelocity;
    // An accepted second jump would set the speed back to 5.42. No frame passes between the two
    // readings, so any difference would come from this call.
    soldier->Jumping();  // in the air: nothing
    EXPECT_FLOAT_EQ(soldier->verticalVelocity, rising);
    ASSERT_TRUE(game_test::RunFramesUntil(rt, [&] { return !soldier->crouchingPaused; }));
    EXPECT_FALSE(soldier->isCrouching);
}

TEST_F(SoldierTest, TheDeathScreensCountDownAndTheRespawnButtonComesLast) {
    Spawn(0);
    soldier->ApplyDamage(150, 7, "falcon");
    ASSERT_TRUE(soldier->isDead);
    std::vector<std::string> transition, respawn;
    // Records a text when it differs from the last one noted, so many frames of the same label
    // give one entry and an empty label gives none.
    auto note = [](std::vector<std::string>& seen, const std::string& text) {
        if (!text.empty() && (seen.empty() || seen.back() != text)) seen.push_back(text);
    };
    // The two countdowns have 5 and 35 steps, 40 seconds together at a second each; the extra
    // second leaves time for the final label.
    const double end = rt.time.time + 41;
    while (rt.time.time < end) {
        rt.RunFrames(1);
        note(transition, soldier->transitionTimerText->text);
        note(respawn, soldier->respawnTimerText->text);
        // The full list is 35 countdown texts plus RESPAWN, 36 entries. While it is shorter the
        // button has to stay unusable, and this is checked on every frame of the wait.
        if (respawn.size() < 36) {
            EXPECT_FALSE(soldier->respawnButton->IsInteractable());
        }
    }
    std::vector<std::string> expectTransition, expectRespawn;
    for (int t = 5; t >= 1; --t)
        expectTransition.push_back("Next screen in " + std::to_string(t));
    for (int t = 35; t >= 1; --t)
        expectRespawn.push_back("Respawning in " + std::to_string(t));
    expectRespawn.push_back("RESPAWN");
    EXPECT_EQ(transition, expectTransition);
    EXPECT_EQ(respawn, expectRespawn);
    EXPECT_TRUE(soldier->respawnButton->IsInteractable());

    // Goes through the button rather than calling Respawn, so the link between the two is tested
    // as well.
    soldier->respawnButton->Click();
    rt.RunFrames(1);
    EXPECT_FALSE(soldier->isDead);
    EXPECT_FLOAT_EQ(soldier->health, 100);
    EXPECT_FALSE(soldier->respawnScreen->ActiveSelf());
    EXPECT_TRUE(soldier->playerCamera->ActiveInHierarchy());
}

TEST_F(SoldierTest, TheRifleFiresTenShotsASecondAndReloadsItselfWhenEmpty) {
    Spawn(0);
    game::Weapon& rifle = *soldier->weapon;
    // 600 rounds a minute is ten a second, one every 0.1 s; the count of ten below rests on this
    // rate.
    ASSERT_EQ(rifle.fireRate, 600);
    const int full = rifle.maxAmmo;
    rifle.Reload();  // a full magazine: nothing
    rt.RunFrames(1);
    EXPECT_NE(rifle.handsAnimator->CurrentState(), "Reload");

    const double start = rt.time.time;
    soldier->TriggerPressed();
    // The first shot falls at the start, the tenth 0.9 s later. The small tolerance stops rounding
    // in the summed time from adding a frame at 1.0 s, where an eleventh shot would be due.
    while (rt.time.time - start < 1.0 - 1e-6)
        rt.RunFrames(1);
    soldier->TriggerReleased();
    EXPECT_EQ(rifle.currentAmmo, full - 10);

    // One cartridge left makes the next shot the emptying one, so the automatic reload can be seen
    // in the same frame.
    rifle.currentAmmo = 1;
    soldier->TriggerPressed();
    rt.RunFrames(1);
    soldier->TriggerReleased();
    EXPECT_EQ(rifle.currentAmmo, 0);
    EXPECT_EQ(rifle.handsAnimator->CurrentState(), "Reload") << "empty: the reload starts by itself";
    Play(rifle.reloadEndTime + 0.1);
    EXPECT_EQ(rifle.currentAmmo, full);
}

// Every reload sounds its magazine out and in: the clack list starts again each time, not only the first.
TEST_F(SoldierTest, EveryReloadSoundsTheWholeMagazineChange) {
    Spawn(0);
    game::Weapon& rifle = *soldier->weapon;
    auto* sounds = rifle.Object().Get<game::WeaponSounds>();
    ASSERT_NE(sounds, nullptr);
    // The second pass is the one that matters: the first leaves index at the end of the list, so
    // without a reset the next reload would have no clip left to play.
    for (int reload = 1; reload <= 2; ++reload) {
        SCOPED_TRACE(reload);
        // Emptied by hand because Reload does nothing on a full magazine, which is what the first
        // pass leaves behind.
        rifle.currentAmmo = 0;
        rifle.Reload();
        rt.RunFrames(1);
        EXPECT_EQ(sounds->index, 0) << "the reload starts the list again";
        Play(rifle.reloadEndTime + 0.1);
        EXPECT_EQ(sounds->index, static_cast<int>(sounds->clack.size())) << "every clip of the list played";
    }
}

// The soldier's own footsteps follow the pace of the view: two to a round of walking (1 s), running
// (0.66 s) or crouching (1.3 s), each pace with its own pair of clips in turn, none standing still or in
// the air.
TEST_F(SoldierTest, FootstepsKeepThePaceOfWalkingRunningAndCrouching) {
    using K = input::InputEventKind;
    struct Case {
        const char* pace;
        std::vector<const char*> keys;
        bool crouch;
        bool game::SoldierMP::*turn;  // flips with every step of this pace
        int steps;                    // in 2 s
    };
    // Steps in 2 s at two per round: walking 2 / 1 x 2 = 4, running 2 / 0.66 x 2 = 6.06, so 6, and
    // crouching 2 / 1.3 x 2 = 3.08, so 3.
    const Case cases[] = {
        {"Walk", {"W"}, false, &game::SoldierMP::isWalkingSound, 4},
        {"Walk", {"D"}, false, &game::SoldierMP::isWalkingSound, 4},  // a sidestep is a step too
        {"Run", {"Left Shift", "W"}, false, &game::SoldierMP::isRunningSound, 6},
        {"Crouch Walk", {"W"}, true, &game::SoldierMP::isCrouchingSound, 3},
    };
    for (const Case& c : cases) {
        // The last key is part of the trace because both walking cases share the same pace name.
        SCOPED_TRACE(std::string(c.pace) + " " + c.keys.back());
        Spawn(0);
        auto* in = input::InputSystem::Of(rt);
        auto* pace = soldier->playerCamera->Get<render::AnimationState>();
        auto key = [&](const char* name, bool down) {
            input::InputEvent e;
            e.kind = down ? K::KeyDown : K::KeyUp;
            e.key = input::KeyFromName(name);
            in->Inject(e);
        };
        if (c.crouch) {
            soldier->Crouching();
            ASSERT_TRUE(game_test::RunFramesUntil(rt, [&] { return !soldier->crouchingPaused; }));
            ASSERT_TRUE(soldier->isCrouching);
        }
        Play(1.0);
        EXPECT_EQ(pace->CurrentState(), "Idle");
        EXPECT_FALSE(soldier->*c.turn) << "a soldier standing still makes no steps";

        for (const char* k : c.keys)
            key(k, true);
        ASSERT_TRUE(game_test::RunFramesUntil(rt, [&] { return pace->CurrentState() == c.pace; }));
        rt.RunFrames(1);
        int steps = 0;
        bool last = soldier->*c.turn;
        const double end = rt.time.time + 2.0;
        while (rt.time.time < end - 1e-6) {
            rt.RunFrames(1);
            // A step is counted as a change of the flag, whichever way it flips, so the value it
            // starts with doesn't matter.
            if (soldier->*c.turn != last) ++steps;
            last = soldier->*c.turn;
        }
        EXPECT_EQ(steps, c.steps);
        // The crouching case is left out because a jump also stands the soldier up. The movement
        // keys are still held here, so Idle has to come from leaving the ground.
        if (!c.crouch) {
            soldier->Jumping();
            ASSERT_TRUE(game_test::RunFramesUntil(rt, [&] { return !soldier->isGrounded; }));
            rt.RunFrames(1);
            EXPECT_EQ(pace->CurrentState(), "Idle") << "no footsteps in the air";
        }
        // One input system serves all the cases, so a key left down here would still be held when
        // the next case expects a soldier at rest.
        for (const char* k : c.keys)
            key(k, false);
        Play(0.5);
        EXPECT_EQ(pace->CurrentState(), "Idle");
    }
}

// Every sound the soldier's kit names is one the game has: a misspelt clip would just be silent.
TEST_F(SoldierTest, EverySoundTheSoldierNamesIsInTheClipLibrary) {
    Spawn(3);
    auto& clips = audio::AudioSystem::Of(rt)->Clips();
    std::vector<std::string> named = {soldier->crouchClip, soldier->jumpClip};
    for (auto* pair : {&soldier->walkingClip, &soldier->runningClip, &soldier->crouchingClip}) {
        EXPECT_EQ(pair->size(), 2u);
        named.insert(named.end(), pair->begin(), pair->end());
    }
    SceneObject& root = soldier->Object();
    for (auto* w : root.FindAllInChildren<game::Weapon>(true))
        named.push_back(w->gunshot);
    for (auto* ws : root.FindAllInChildren<game::WeaponSounds>(true)) {
        for (auto* list : {&ws->clack, &ws->tshk, &ws->aimClick})
            named.insert(named.end(), list->begin(), list->end());
        named.push_back(ws->bolt);
        named.push_back(ws->singleBullet);
    }
    // A source on the soldier may have no clip assigned and is skipped; the rocket's sources below
    // get no such allowance and must each name one.
    for (auto* source : root.FindAllInChildren<audio::SoundSource>(true))
        if (!source->clip.empty()) named.push_back(source->clip);
    // The rocket is spawned separately because it is not part of the soldier's hierarchy until or
    // unless a launch creates one.
    SceneObject* rocket = rt.GetScene().Spawn("SA-7 Rocket", Vec3(0, 50, 0), Quat(1, 0, 0, 0));
    for (auto* source : rocket->FindAllInChildren<audio::SoundSource>(true))
        named.push_back(source->clip);
    // Guards the loop below: if the searches found next to nothing, it would pass without having
    // checked much.
    EXPECT_GT(named.size(), 20u);
    for (const std::string& name : named)
        EXPECT_TRUE(clips.Find(name)) << "no clip \"" << name << "\"";
}

TEST_F(SoldierTest, EveryShotgunPelletThatHitsADroneDamagesItAndAReplayedShotNever) {
    Spawn(2);  // the Saiga-12: no pump between shots
    game::Weapon& shotgun = *soldier->weapon;
    ASSERT_TRUE(shotgun.isShotgun);
    game::Drone_MP* drone = DroneAhead(2);  // close enough for every pellet to hit
    // A narrow spread together with the short distance puts every pellet on the drone, so the
    // expected damage is exact: pellet count times damage per pellet.
    shotgun.spreadAngle = 0.5f;
    soldier->TriggerPressed();
    rt.RunFrames(1);
    soldier->TriggerReleased();
    EXPECT_FLOAT_EQ(drone->Health, 1000 - shotgun.pelletCount * shotgun.damage);

    const float before = drone->Health;
    shotgun.ShootingGlobal(game::Weapon::kShotgunShot);
    rt.RunFrames(1);
    EXPECT_FLOAT_EQ(drone->Health, before) << "a copy's replay leaves marks only";
}

TEST_F(SoldierTest, AShotIntoTheGroundLeavesAMarkAndHurtsNobody) {
    Spawn(0);
    SceneObject* camera = soldier->playerCamera.Get();
    // The point is 3 m ahead at the height of the soldier's own position, below the camera, so the
    // ray slopes down into the ground.
    camera->LookAt(soldier->Object().Position() + soldier->Object().Forward() * 3.0f);
    soldier->TriggerPressed();
    rt.RunFrames(1);
    soldier->TriggerReleased();
    EXPECT_NE(rt.GetScene().FindByName("Dust Puff"), nullptr) << "an impact mark where the ray struck";
    EXPECT_FLOAT_EQ(soldier->health, 100);
}

TEST_F(SoldierTest, TheNumberKeysChangeTheCarriedFirearmButNotToALockedOne) {
    Spawn(0);
    // The shop's locks: the AK-74 and the M870 free, the Saiga-12 and the SA-7 still locked.
    Preferences(rt)->SetInt("FirearmLockStatus", 0b1100);
    soldier->SwitchFirearm(1);
    ASSERT_TRUE(soldier->weapon);
    EXPECT_EQ(soldier->weapon->Name, "M870");
    EXPECT_EQ(soldier->smallArm, 1);
    EXPECT_EQ(Preferences(rt)->GetInt("SmallArm"), 1);
    int shown = 0;
    // Exactly one firearm may be active after a switch; the count would be 2 if the old one were
    // left showing.
    for (const auto& w : soldier->weapons)
        shown += w->ActiveSelf() ? 1 : 0;
    EXPECT_EQ(shown, 1);
    soldier->SwitchFirearm(3);
    EXPECT_EQ(soldier->weapon->Name, "M870") << "the SA-7 is locked";
    EXPECT_EQ(soldier->smallArm, 1);
}

// The id ties the down, move and up events of one finger together, so a test must keep it the same
// through a gesture.
input::InputEvent Touch(input::InputEventKind kind, long long id, Vec2 at) {
    input::InputEvent e;
    e.kind = kind;
    e.id = id;
    e.position = at;
    return e;
}

TEST_F(SoldierTest, OnAPhoneOnlyATouchOnTheRightHalfTurnsTheView) {
    Spawn(0);
    soldier->isMobile = true;
    auto* in = input::InputSystem::Of(rt);
    in->SetScreenSize(Vec2(1920, 1080));
    using K = input::InputEventKind;
    auto yaw = [&] { return soldier->Object().EulerAngles().y; };
    const float before = yaw();
    // The middle of a 1920 pixel wide screen is at 960, so 900 starts on the left. The move to
    // 1100 crosses over, which shows that the starting point decides and not where the finger is
    // now.
    in->Inject(Touch(K::TouchDown, 1, Vec2(900, 500)));  // left half: the joystick's
    rt.RunFrames(1);
    in->Inject(Touch(K::TouchMove, 1, Vec2(1100, 500)));
    rt.RunFrames(1);
    in->Inject(Touch(K::TouchUp, 1, Vec2(1100, 500)));
    rt.RunFrames(1);
    EXPECT_FLOAT_EQ(yaw(), before) << "a touch that starts on the left half never turns the view";

    in->Inject(Touch(K::TouchDown, 2, Vec2(1500, 500)));
    rt.RunFrames(1);
    in->Inject(Touch(K::TouchMove, 2, Vec2(1503, 500)));
    rt.RunFrames(1);
    // Three pixels at sensitivity 100 over one frame.
    EXPECT_NEAR(yaw(), before + 3 * soldier->mouseSensitivity * rt.time.deltaTime, 1e-3);
}

TEST_F(SoldierTest, OnDesktopTheLeftButtonFiresWhileTheCursorIsLocked) {
    Spawn(0);
    auto* in = input::InputSystem::Of(rt);
    ASSERT_TRUE(in->CursorLocked()) << "the soldier takes the mouse";
    game::Weapon& rifle = *soldier->weapon;
    const int full = rifle.currentAmmo;
    input::InputEvent down;
    down.kind = input::InputEventKind::MouseButtonDown;
    down.button = 0;
    in->Inject(down);
    rt.RunFrames(1);
    EXPECT_EQ(rifle.currentAmmo, full - 1);
    // Copied from the press so that both events name the same button.
    input::InputEvent up = down;
    up.kind = input::InputEventKind::MouseButtonUp;
    in->Inject(up);
    rt.RunFrames(1);
    EXPECT_FALSE(rifle.triggerPressed);
}

TEST_F(SoldierTest, TheLauncherFiresAtTheLockedDroneAndIsReadyAgainAfterItsReload) {
    Spawn(3);
    game::Weapon& launcher = *soldier->weapon;
    ASSERT_TRUE(launcher.isRocket);
    game::MANPADSLockOn* seeker = launcher.manpads.Get();
    ASSERT_NE(seeker, nullptr);
    // The soldier's camera already points at the drone, so the seeker can find it without any
    // aiming.
    game::Drone_MP* drone = DroneAhead(60);
    ASSERT_TRUE(game_test::RunFramesUntil(
        rt, [&] { return seeker->isLocked; }, 30));
    // The seeker hands its lock to the launcher, and the launcher passes the same object to the
    // rocket, as checked after the shot.
    EXPECT_EQ(launcher.target.Get(), &drone->Object());

    soldier->TriggerPressed();
    rt.RunFrames(1);
    soldier->TriggerReleased();
    auto* rocket = rt.GetScene().FindComponent<game::AARocket>();
    ASSERT_NE(rocket, nullptr) << "the SA-7 Rocket is out";
    EXPECT_EQ(rocket->target.Get(), &drone->Object());
    EXPECT_EQ(rocket->playerName, soldier->stats->playerName);
    // A launch blocks both firing and locking until the reload ends, and leaves currentAmmo alone,
    // so readiness has to be read from canShoot and not from the magazine.
    EXPECT_FALSE(launcher.canShoot);
    EXPECT_FALSE(seeker->canLock);
    EXPECT_EQ(launcher.currentAmmo, launcher.maxAmmo) << "a launch uses no cartridge";

    // DroneAhead set the health to exactly 1000, so any drop means the missile did damage. The
    // rocket pointer is not used from here on, as the rocket may be gone after the hit.
    ASSERT_TRUE(game_test::RunFramesUntil(
        rt, [&] { return drone->Health < 1000; }, 30))
        << "the missile hit";
    ASSERT_TRUE(game_test::RunFramesUntil(
        rt, [&] { return launcher.canShoot; }, 30));
    EXPECT_TRUE(seeker->canLock) << "the reload's end lets the seeker lock again";
}

}  // namespace
