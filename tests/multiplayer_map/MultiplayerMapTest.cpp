// The match map "Multiplayer 1" as shipped: the spawn points the match places players at, houses a
// soldier can walk into and hide in, and the one control it holds until a match runs there.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "Scripts/shared/Vocabulary.h"
#include "app/Modules.h"
#include "engine/core/Log.h"
#include "engine/physics/BoxShape.h"
#include "engine/physics/CharacterMover.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Shape.h"
#include "engine/physics/TerrainShape.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Button.h"
#include "tests/support/GameRuntime.h"

namespace {

using namespace engine;

constexpr const char* kScene = "Multiplayer 1";
constexpr float kStepOffset = 0.3f;  // the highest ledge a soldier walks onto without jumping
constexpr float kWalkSpeed = 2;      // m/s

Vec3 Flat(Vec3 v) {
    v.y = 0;
    float n = glm::length(v);
    return n > 1e-6f ? v / n : Vec3(0);
}

class MultiplayerMapTest : public ::testing::Test {
protected:
    MultiplayerMapTest() {
        log::SetEchoLevel(LogLevel::Error);
        game::DefineGameVocabulary();
        world = &InstallPhysics(rt);  // before the other systems, in the game's frame order
        ui::InstallUi(rt);
        InstallRender(rt);
        InstallAudio(rt);
        app::RegisterAllComponents(rt.Types());
        std::vector<ContentError> errors;
        loaded = rt.LoadSceneNow(kScene, &errors);
        if (!errors.empty()) firstError = errors.front().Text();
        rt.RunFrames(2);
        world->SyncNow();
    }

    SceneObject* Find(const std::string& path) { return rt.GetScene().Find(path); }

    // The top of a house's floor slab, in world height.
    float FloorTop(SceneObject* house) {
        SceneObject* floor = house->Find("Floor");
        auto* box = floor ? floor->Get<BoxShape>() : nullptr;
        if (!box) return NAN;
        return floor->LocalToWorld(box->center + Vec3(0, box->size.y / 2, 0)).y;
    }

    // Walks a man-sized capsule from `from` (its feet) straight towards `to` at walking pace with a
    // downward push, as the soldier moves, for at most `seconds`; returns where its feet end up.
    Vec3 Walk(Vec3 from, Vec3 to, float seconds = 4) {
        SceneObject* o = rt.GetScene().CreateObject("Walker");
        o->SetPosition(from);
        auto* mover = o->Add<CharacterMover>();
        mover->height = 1.8f;
        mover->radius = 0.4f;
        mover->center = {0, 0.9f, 0};
        mover->stepOffset = kStepOffset;
        world->SyncNow();
        const float dt = 1.0f / 60;
        for (float t = 0; t < seconds; t += dt) {
            Vec3 ahead = to - o->Position();
            ahead.y = 0;
            const float left = glm::length(ahead);
            if (left < 0.02f) break;
            mover->Move(ahead / left * std::min(kWalkSpeed * dt, left) + Vec3(0, -2 * dt, 0));
        }
        const Vec3 end = o->Position();
        rt.GetScene().Destroy(o);
        rt.RunFrames(1);
        return end;
    }

    // The highest ledge on the straight way from `from` to `to` (feet positions): the ground is sampled
    // every 5 cm by a ray from a metre above the last height found.
    float HighestLedge(Vec3 from, Vec3 to) {
        float highest = 0, last = from.y;
        const int samples =
            static_cast<int>(glm::distance(Vec3(from.x, 0, from.z), Vec3(to.x, 0, to.z)) / 0.05f);
        for (int i = 1; i <= samples; ++i) {
            Vec3 p = glm::mix(from, to, static_cast<float>(i) / static_cast<float>(samples));
            auto hit = world->Raycast({p.x, last + 1, p.z}, {0, -1, 0}, 3);
            if (!hit) return INFINITY;
            highest = std::max(highest, hit->point.y - last);
            last = hit->point.y;
        }
        return highest;
    }

    std::vector<SceneObject*> Houses() {
        std::vector<SceneObject*> out;
        if (SceneObject* root = Find("/Village/Buildings"))
            for (auto& c : root->Children())
                out.push_back(c.get());
        return out;
    }

    game_test::TempDataDir data{"mpmap"};
    Runtime rt{game_test::HeadlessOptions(data.Path())};
    PhysicsWorld* world = nullptr;
    bool loaded = false;
    std::string firstError;
};

TEST_F(MultiplayerMapTest, SoldiersSpawnOnTheGroundAndDronesInOpenAirAcrossTheVillage) {
    ASSERT_TRUE(loaded) << firstError;
    SceneObject* village = Find("/Village");
    SceneObject* human = Find("/Spawns/Human Spawn");
    ASSERT_TRUE(village && human);
    const Vec3 soldierSide = Flat(human->Position() - village->Position());

    // On the ground: straight below, within half a metre, lies the terrain.
    auto below = world->Raycast(human->Position() + Vec3(0, 30, 0), {0, -1, 0}, 60);
    ASSERT_TRUE(below.has_value()) << "nothing under the soldiers' spawn";
    EXPECT_NE(dynamic_cast<TerrainShape*>(below->shape), nullptr) << below->shape->Object().Path();
    const float drop = human->Position().y - below->point.y;
    EXPECT_GE(drop, 0) << "the soldiers' spawn is under the ground";
    EXPECT_LE(drop, 0.5f) << "the soldiers' spawn floats above the ground";
    EXPECT_FALSE(world->CheckSphere(human->Position() + Vec3(0, 1.2f, 0), 0.8f))
        << "something stands where a soldier appears";

    for (const char* name : {"Normal Spawn", "Bomber Spawn", "Lancet Spawn"}) {
        SCOPED_TRACE(name);
        SceneObject* spawn = Find(std::string("/Spawns/") + name);
        ASSERT_NE(spawn, nullptr);
        const Vec3 p = spawn->Position();
        EXPECT_FALSE(world->CheckSphere(p, 3)) << "a drone would appear inside or beside a collider";
        auto ground = world->Raycast(p, {0, -1, 0}, 500);
        ASSERT_TRUE(ground.has_value()) << "a drone spawn off the map";
        EXPECT_LT(glm::dot(Flat(p - village->Position()), soldierSide), 0)
            << "drones spawn on the soldiers' side of the village";
    }
    // Everybody starts looking at the village.
    for (const char* name : {"Normal Spawn", "Bomber Spawn", "Lancet Spawn", "Human Spawn"}) {
        SceneObject* spawn = Find(std::string("/Spawns/") + name);
        ASSERT_NE(spawn, nullptr) << name;
        const Vec3 toVillage = Flat(village->Position() - spawn->Position());
        EXPECT_GT(glm::dot(Flat(spawn->Forward()), toVillage), std::cos(glm::radians(20.0f))) << name;
    }
}

TEST_F(MultiplayerMapTest, ASoldierWalksInThroughEachFrontDoorAndUpEachStair) {
    ASSERT_TRUE(loaded) << firstError;
    const auto houses = Houses();
    ASSERT_GE(houses.size(), 6u);
    ASSERT_LE(houses.size(), 10u);
    for (SceneObject* house : houses) {
        SCOPED_TRACE(house->Name());
        SceneObject* door = house->Find("Door");
        ASSERT_NE(door, nullptr);
        const float floorTop = FloorTop(house);
        ASSERT_FALSE(std::isnan(floorTop)) << "no floor slab";
        const Vec3 inward = Flat(house->Position() - door->Position());

        // A man-sized capsule walks in from the street at walking pace, the way the soldier moves.
        Vec3 start = door->Position() - inward * 2.5f;
        auto street = world->Raycast(start + Vec3(0, 2, 0), {0, -1, 0}, 5);
        ASSERT_TRUE(street.has_value()) << "no ground in front of the door";
        start.y = street->point.y + 0.02f;
        const Vec3 goal = door->Position() + inward * 2.0f;
        EXPECT_LE(HighestLedge(start, goal), kStepOffset) << "the floor is a step too high to walk onto";
        const Vec3 end = Walk(start, goal);
        EXPECT_LT(glm::distance(Vec3(end.x, 0, end.z), Vec3(goal.x, 0, goal.z)), 0.1f)
            << "the walker was stopped on its way in";
        EXPECT_NEAR(end.y, floorTop, 0.05f) << "the walker does not stand on the floor";

        // Up the stair, where a house has an upper storey.
        SceneObject* foot = house->Find("Stair Foot");
        SceneObject* head = house->Find("Stair Head");
        ASSERT_EQ(foot == nullptr, head == nullptr) << "a stair needs both ends";
        if (foot) {
            EXPECT_LE(HighestLedge(foot->Position(), head->Position()), kStepOffset)
                << "a stair step is too high";
            const Vec3 top = Walk(foot->Position() + Vec3(0, 0.02f, 0), head->Position(), 6);
            EXPECT_LT(glm::distance(Vec3(top.x, 0, top.z), Vec3(head->Position().x, 0, head->Position().z)),
                      0.1f)
                << "the walker did not reach the head of the stair";
            EXPECT_NEAR(top.y, head->Position().y, 0.05f) << "the walker is not on the upper floor";
        }

        // Inside, the floor lies open at least 2 m each way from the middle of the house, at hip height.
        const Vec3 middle = house->Position() + Vec3(0, floorTop + 1.0f - house->Position().y, 0);
        for (Vec3 dir : {house->RightDir(), -house->RightDir(), house->Forward(), -house->Forward()}) {
            auto hit = world->Raycast(middle, Flat(dir), 2.0f);
            EXPECT_FALSE(hit.has_value())
                << "something stands " << (hit ? hit->distance : 0)
                << " m from the middle: " << (hit ? hit->shape->Object().Path() : "");
        }
    }
}

TEST_F(MultiplayerMapTest, HouseWallsBlockTheViewAndTheBlastFromOutside) {
    ASSERT_TRUE(loaded) << firstError;
    for (SceneObject* house : Houses()) {
        SCOPED_TRACE(house->Name());
        const float floorTop = FloorTop(house);
        ASSERT_FALSE(std::isnan(floorTop)) << "no floor slab";
        const float halfLength = house->Find("Floor")->Get<BoxShape>()->size.x / 2;
        // A crouching soldier in the middle, below the window sills; a blast 3 m outside each end wall.
        const Vec3 soldier = house->Position() + Vec3(0, floorTop + 0.6f - house->Position().y, 0);
        for (float side : {-1.0f, 1.0f}) {
            const Vec3 blast = soldier + Flat(house->RightDir()) * side * (halfLength + 3);
            auto hit = world->Linecast(blast, soldier);
            ASSERT_TRUE(hit.has_value()) << "nothing between the soldier and a blast outside";
            EXPECT_TRUE(hit->shape->Object().IsChildOf(house))
                << "the line was stopped by " << hit->shape->Object().Path() << ", not the house";
            EXPECT_EQ(hit->shape->Object().Name().rfind("Wall", 0), 0u) << hit->shape->Object().Path();
        }
    }
}

TEST_F(MultiplayerMapTest, TheOnlyControlIsLeaveWhichGoesBackToTheMenu) {
    ASSERT_TRUE(loaded) << firstError;
    // The settings panel's controls are there for the stored settings, hidden; LEAVE shows, and so do
    // the pause button and the match's side choice while nobody has picked a side.
    std::set<std::string> shown;
    ui::Button* leave = nullptr;
    for (ui::Button* b : rt.GetScene().FindComponents<ui::Button>()) {
        shown.insert(b->Object().Path());
        if (b->Object().Path() == "/Main Camera/Match HUD/Leave") leave = b;
    }
    EXPECT_EQ(shown,
              (std::set<std::string>{"/Main Camera/Match HUD/Leave", "/Match UI/Team Selection/Soldiers",
                                     "/Match UI/Team Selection/Drones", "/Pause Menu/Pause Button"}));
    ASSERT_NE(leave, nullptr);
    leave->Click();
    EXPECT_TRUE(game_test::WaitForScene(rt, "Menu", 20)) << "still in " << rt.GetScene().Name();
}

}  // namespace
