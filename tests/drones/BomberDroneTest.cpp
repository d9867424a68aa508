// The bomber drone and its munitions: which model each hook drops and the empty-hook warning, the camera
// tilt limits, steering nose-down, the RGD-5's fuse on the ground and in a hatch, the RKG-3 in a hatch
// and on a hull, grenade on grenade, and a grenade dropped outside a dropper mission.
#include <cmath>

#include "Scripts/drones/BomberArmamentIndividual.h"
#include "Scripts/drones/ShrapnelFXScript.h"
#include "engine/render/Camera.h"
#include "engine/ui/Slider.h"
#include "tests/drones/BomberFixture.h"

namespace drone_test {
namespace {

class Bomber : public BomberRange {
protected:
    // Holds the rotation stick (yaw, tilt) until changed.
    void HoldRotationStick(game::DropperDrone* d, Vec2 value) {
        input::InputEvent e;
        e.kind = input::InputEventKind::ScriptedJoystick;
        e.text = d->rotation_joystick->Object().Path();
        e.value = value;
        input::InputSystem::Of(runtime)->Inject(e);
        Settle();
    }
    // Drops from `slot` and returns the munition that left its hook, or null.
    game::GrenadeScript* DropFrom(game::DropperDrone* d, int slot) {
        const size_t before = Released().size();
        d->SelectSlot(slot);
        d->DropGrenade();
        const auto now = Released();
        return now.size() > before ? now.back() : nullptr;
    }
};

TEST_F(Bomber, EachHookDropsItsOwnMunitionOnceThenWarns) {
    game::DropperDrone* d = SpawnBomber(Vec3(0, 30, 0));
    ASSERT_TRUE(d);
    for (int slot = 0; slot < 4; ++slot) {
        SCOPED_TRACE(std::string("hook ") + std::to_string(slot + 1));
        // Only the loadout's munition shows on the hook and in its picture.
        for (int m = 0; m < 4; ++m) {
            EXPECT_EQ(d->DropSlot(slot)[m]->ActiveSelf(), m == slot) << kMunitions[m];
            EXPECT_EQ(d->NadePictures(slot)[m]->ActiveSelf(), m == slot) << kMunitions[m];
        }
        game::GrenadeScript* g = DropFrom(d, slot);
        ASSERT_TRUE(g);
        EXPECT_EQ(g->Object().Name(), kMunitions[slot]);
        const bool flags[] = {g->isVog25, g->isRGD5, g->isRKG3, g->is60mm};
        EXPECT_TRUE(flags[slot]);
        EXPECT_EQ(g->Object().Parent(), nullptr) << "a released munition leaves the drone";
        EXPECT_FALSE(g->rb->isKinematic);
        for (int m = 0; m < 4; ++m)
            EXPECT_FALSE(d->NadePictures(slot)[m]->ActiveSelf()) << "the hook's picture goes out";
        for (int h = 0; h < 4; ++h)
            EXPECT_EQ(d->selectionPic[h]->ActiveSelf(), h == slot);

        LogCapture log;
        EXPECT_EQ(DropFrom(d, slot), nullptr) << "the hook is empty";
        EXPECT_TRUE(log.Contains(LogLevel::Warning, "No active grenades available to drop."));
    }
}

TEST_F(Bomber, ASlotOutsideTheFourLeavesTheSelectionAndNoHighlight) {
    game::DropperDrone* d = SpawnBomber(Vec3(0, 30, 0));
    d->SelectSlot(2);
    d->SelectSlot(7);
    for (const auto& pic : d->selectionPic)
        EXPECT_FALSE(pic->ActiveSelf());
    EXPECT_EQ(d->selectedSlot, 7);
    game::GrenadeScript* g = DropFrom(d, 7);
    ASSERT_TRUE(g) << "the drop still comes from the hook selected last";
    EXPECT_TRUE(g->isRKG3);
}

TEST_F(Bomber, CameraTiltStopsAt35And89Degrees) {
    struct Case {
        float start, change, expected;
    };
    game::DropperDrone* d = SpawnBomber(Vec3(0, 30, 0));
    EXPECT_NEAR(d->CameraPitch, 60, 1e-3f) << "the set-up reads the camera's own tilt";
    for (Case c : {Case{60, -30, 35}, Case{60, 40, 89}, Case{60, 5, 65}, Case{35, -0.5f, 35}}) {
        d->CameraPitch = c.start;
        d->CameraPitchChanged(c.change);
        EXPECT_FLOAT_EQ(d->CameraPitch, c.expected) << c.start << " + " << c.change;
        float x = d->Camera->LocalEulerAngles().x;
        EXPECT_NEAR(x, c.expected, 1e-2f);
    }
    // Held full up, the stick raises the view one degree per step until the limit.
    d->CameraPitch = 40;
    HoldRotationStick(d, Vec2(0, 1));
    for (int i = 0; i < 3; ++i)
        StepOnce();
    EXPECT_NEAR(d->CameraPitch, 37, 1e-3f);
    for (int i = 0; i < 10; ++i)
        StepOnce();
    EXPECT_FLOAT_EQ(d->CameraPitch, 35);
}

TEST_F(Bomber, ZoomSliderNarrowsTheViewAsItRises) {
    game::DropperDrone* d = SpawnBomber(Vec3(0, 30, 0));
    ui::Slider* slider = d->cameraZoomSlider.Get();
    auto* cam = d->Camera->Get<render::Camera>();
    EXPECT_FLOAT_EQ(slider->value, 20);
    EXPECT_FLOAT_EQ(cam->fieldOfView, slider->maxValue + slider->minValue - 20);
    slider->SetValue(60);
    EXPECT_FLOAT_EQ(d->CameraZoom, 60);
    EXPECT_FLOAT_EQ(cam->fieldOfView, slider->maxValue + slider->minValue - 60);
}

TEST_F(Bomber, FinnedMunitionsTurnNoseDownAndTheRgd5Tumbles) {
    game::DropperDrone* d = SpawnBomber(Vec3(0, 120, 0));
    // Released nose-level: the fins pull the nose toward the ground while they fall.
    game::GrenadeScript* rkg = DropFrom(d, 2);
    game::GrenadeScript* rgd = DropFrom(d, 1);
    ASSERT_TRUE(rkg && rgd);
    Fly(2.5);
    EXPECT_GT(glm::dot(rkg->Object().Forward(), Vec3(0, -1, 0)), 0.9f);
    EXPECT_FALSE(rgd->isExploded);
}

TEST_F(Bomber, Rgd5OnTheGroundGoesOff4Point2SecondsAfterRelease) {
    MakeMission(/*nadesLeft=*/4, /*left=*/1);
    game::DropperDrone* d = SpawnBomber(Vec3(0, 4, 0));
    Settle();
    game::GrenadeScript* g = DropFrom(d, 1);
    ASSERT_TRUE(g);
    Handle<game::GrenadeScript> grenade = HandleTo(g);
    Fly(4.1);
    ASSERT_TRUE(grenade) << "it bounced on the ground and its fuse runs on";
    EXPECT_FALSE(grenade->isExploded);
    EXPECT_EQ(mission->nadesLeft, 4);
    Fly(0.2);
    EXPECT_FALSE(grenade) << "gone 4.2 s after release";
    EXPECT_EQ(mission->nadesLeft, 3);
    EXPECT_EQ(ExplosionsNamed("Explosion RGD-5"), 1);
}

TEST_F(Bomber, Rgd5InAHatchHandsItsFuseToTheVehicle) {
    MakeMission(4, 1);
    game::BombedVehicle* target = MakeTarget(Vec3(0, 0, 0), 60);
    game::DropperDrone* d = SpawnBomber(Vec3(0, 4, 0));
    game::GrenadeScript* g = DropFrom(d, 1);
    ASSERT_TRUE(g);
    Handle<game::GrenadeScript> grenade = HandleTo(g);
    Fly(1.0);
    EXPECT_FALSE(grenade) << "it lies inside the vehicle";
    EXPECT_FALSE(target->IsDead());
    Fly(2.8);  // 3.8 s after release
    EXPECT_FALSE(target->IsDead());
    Fly(0.9);  // 4.7 s: the handed-over fuse has run out
    EXPECT_TRUE(target->IsDead());
    EXPECT_EQ(mission->killed, 1);
    EXPECT_EQ(mission->nadesLeft, 4) << "a grenade lost in a hatch is not an explosion";
    EXPECT_EQ(ExplosionsNamed("Explosion RGD-5"), 0);
}

TEST_F(Bomber, Rkg3InAHatchKillsWithoutAnExplosionAndOnAHullDamages) {
    game::DropperMissionScript* m = MakeMission(4, 2);
    // The hatch under the drone, and one whose hatch lies 2.5 m aside, so the grenade meets the hull.
    game::BombedVehicle* hatched = MakeTarget(Vec3(0, 0, 0), 60);
    game::DropperDrone* overHatch = SpawnBomber(Vec3(0, 5, 0));
    ASSERT_TRUE(DropFrom(overHatch, 2));
    Fly(1.5);
    EXPECT_TRUE(hatched->IsDead());
    EXPECT_EQ(hatched->Health, 60) << "a kill through the hatch is not a hit";
    EXPECT_EQ(m->killed, 1);
    EXPECT_EQ(m->left, 1);
    EXPECT_EQ(m->nadesLeft, 4) << "no explosion, so no grenade spent";
    EXPECT_EQ(ExplosionsNamed("Explosion RKG-3"), 0);
    EXPECT_EQ(carrier->bmp2, 1);
    EXPECT_EQ(carrier->MoneyEarned, 700);

    game::BombedVehicle* hulled = MakeTarget(Vec3(30, 0, 0), 60, 700, Vec3(0, 0, 2.5f));
    game::DropperDrone* overHull = SpawnBomber(Vec3(30, 5, 0));
    game::GrenadeScript* g = DropFrom(overHull, 2);
    ASSERT_TRUE(g);
    const int damage = g->vehicleDamage;
    ASSERT_GT(damage, 0);
    Fly(1.5);
    EXPECT_FALSE(hulled->IsDead());
    EXPECT_EQ(hulled->Health, 60 - damage);
    EXPECT_EQ(m->damaged, 1);
    EXPECT_EQ(m->nadesLeft, 3);
    EXPECT_EQ(ExplosionsNamed("Explosion RKG-3"), 1);
    EXPECT_EQ(Lines(m->killfeed.Get()), std::vector<std::string>{"VEHICLE DAMAGED"});
}

TEST_F(Bomber, MunitionsSpentInHatchesStillEndTheMission) {
    // A munition in a hatch kills without exploding, so it never counts the grenades down: with all four
    // hooks spent that way and a target left, the mission must still end, once the last fuse has burnt.
    game::DropperMissionScript* m = MakeMission(4, 2);
    game::BombedVehicle* hatched = MakeTarget(Vec3(0, 0, 0), 60);
    MakeTarget(Vec3(40, 0, 0), 60);  // out of reach: it survives
    game::DropperDrone* d = SpawnBomber(Vec3(0, 5, 0));
    for (int slot = 0; slot < 4; ++slot) {
        ASSERT_TRUE(DropFrom(d, slot)) << "hook " << slot + 1;
        Fly(1.2);
    }
    EXPECT_TRUE(hatched->IsDead());
    EXPECT_EQ(m->left, 1);
    EXPECT_FALSE(m->endScreen->ActiveSelf()) << "the RGD-5's fuse in the hatch is still burning";
    Fly(4.5);
    EXPECT_TRUE(m->endScreen->ActiveSelf()) << "every munition is spent but the mission never ended";
    EXPECT_EQ(m->nadesLeft, 0);
    m->MainMenu();
    EXPECT_EQ(carrier->missionStatus, "FAILURE");
}

TEST_F(Bomber, AGrenadeTouchingAnotherGrenadeDoesNotReact) {
    game::DropperMissionScript* m = MakeMission(4, 1);
    SceneObject* other = scene().CreateObject("Dud");
    other->SetTag("Grenade");
    other->SetPosition(Vec3(0, 3, 0));
    other->Add<BoxShape>()->size = Vec3(4, 0.2f, 4);
    game::DropperDrone* d = SpawnBomber(Vec3(0, 6, 0));
    game::GrenadeScript* g = DropFrom(d, 0);
    ASSERT_TRUE(g);
    Handle<game::GrenadeScript> grenade = HandleTo(g);
    Fly(2);
    ASSERT_TRUE(grenade) << "it lies on the other grenade";
    EXPECT_FALSE(grenade->isExploded);
    EXPECT_NEAR(grenade->Object().Position().y, 3.1f + 0.035f, 0.05f);
    EXPECT_EQ(m->nadesLeft, 4);
}

TEST_F(Bomber, OutsideADropperMissionAGrenadeOnlyShowsItsBlast) {
    game::DropperDrone* d = SpawnBomber(Vec3(0, 4, 0));
    game::BombedVehicle* target = MakeTarget(Vec3(0, 0, 0), 60);
    ASSERT_TRUE(DropFrom(d, 3));
    Fly(1.5);
    EXPECT_TRUE(Released().empty());
    EXPECT_EQ(ExplosionsNamed("Explosion 60mm"), 1);
    EXPECT_FALSE(target->IsDead());
    EXPECT_EQ(target->Health, 60);
}

TEST_F(Bomber, FragmentsRaiseDustWhereTheyStrikeAndItClearsAfterFiveSeconds) {
    struct Case {
        float height;
        bool anyDust;
    };
    // Half the rays point at the ground a metre below; from 50 m none reach it.
    for (Case c : {Case{1, true}, Case{50, false}}) {
        SCOPED_TRACE("blast at " + std::to_string(c.height) + " m");
        SceneObject* fx = scene().CreateObject("Blast");
        fx->SetPosition(Vec3(0, c.height, 0));
        auto* shrapnel = fx->Add<game::ShrapnelFXScript>();
        shrapnel->dustEffect = "Dust Puff";
        shrapnel->numberOfRaycasts = 40;
        Settle();
        const int dust = ExplosionsNamed("Dust Puff");
        EXPECT_EQ(dust > 0, c.anyDust);
        EXPECT_LE(dust, 40);
        for (const auto& root : scene().Roots())
            if (root->Name() == "Dust Puff") {
                EXPECT_NEAR(root->Position().y, 0, 1e-3f) << "dust sits where the fragment struck";
            }
        Fly(4.9);
        EXPECT_EQ(ExplosionsNamed("Dust Puff"), dust);
        Fly(0.2);
        EXPECT_EQ(ExplosionsNamed("Dust Puff"), 0);
        scene().Destroy(fx);
    }
}

// The briefing screen's picker for one hook, wired to a mission whose drone is a bomber.
class Picker : public BomberRange {
protected:
    game::BomberArmamentIndividual* MakePicker(game::DropperDrone* drone, int spot) {
        mission->drone = drone->Object().Self();
        SceneObject* o = scene().CreateObject("Picker");
        auto* p = o->Add<game::BomberArmamentIndividual>();
        p->dropperMissionScript = HandleTo(mission);
        p->spotIndex = spot;
        p->name = HandleTo(scene().CreateObject("Name", o)->Add<ui::TextLabel>());
        Handle<SceneObject>* images[] = {&p->image_VOG25, &p->image_RGD5, &p->image_RKG3, &p->image_SixtyMM};
        for (int i = 0; i < 4; ++i) {
            *images[i] = scene().CreateObject(kMunitions[i], o)->Self();
            p->allImages.push_back(*images[i]);
        }
        return p;
    }
};

TEST_F(Picker, ScrollSkipsLockedMunitionsAndWritesTheHooksLoadout) {
    struct Case {
        std::vector<bool> locked;
        int from;
        bool up;
        int expected;
        const char* name;  // the label after the scroll; empty when nothing happened
    };
    const Case cases[] = {
        {{false, true, false, false}, 0, true, 2, "RKG-3"},
        {{false, true, true, true}, 0, true, 0, "VOG-25"},  // nothing unlocked above: stays
        {{false, false, false, false}, 3, true, 3, ""},     // already at the top: nothing at all
        {{false, true, true, false}, 3, false, 0, "VOG-25"},
        {{false, false, false, false}, 0, false, 0, ""},  // already at the bottom
    };
    MakeMission(4, 1);
    game::DropperDrone* d = SpawnBomber(Vec3(0, 30, 0), {0, 0, 0, 0});
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.up ? "up" : "down") + " from " + std::to_string(c.from));
        game::BomberArmamentIndividual* p = MakePicker(d, 2);
        mission->warheadUnlocked = c.locked;
        d->nadeIndex = {0, 0, 0, 0};
        p->warheadIndex = c.from;
        c.up ? p->ScrollUp() : p->ScrollDown();
        EXPECT_EQ(p->warheadIndex, c.expected);
        EXPECT_EQ(p->name->text, c.name);
        if (*c.name) {
            EXPECT_EQ(d->nadeIndex, (std::vector<int>{0, 0, c.expected, 0}));
            for (int i = 0; i < 4; ++i)
                EXPECT_EQ(p->allImages[i]->ActiveSelf(), i == c.expected);
        }
        scene().Destroy(&p->Object());
    }
}

}  // namespace
}  // namespace drone_test
