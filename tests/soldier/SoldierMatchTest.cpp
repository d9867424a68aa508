// Soldiers in a match against a real strikefeed-rooms process on loopback: two game runtimes in one
// process (a drone pilot who hosts, a soldier who joins) and plain room clients for further players.
// Every wait is on an event with a deadline.
#include <gtest/gtest.h>

#include <algorithm>

#include "Scripts/multiplayer/DroneUniversalMP.h"
#include "Scripts/multiplayer/Drone_MP.h"
#include "Scripts/multiplayer/GameManager.h"
#include "Scripts/multiplayer/KillFeedElementMP.h"
#include "Scripts/multiplayer/LeaderboardManager.h"
#include "Scripts/multiplayer/ScoreboardItem.h"
#include "Scripts/multiplayer/SoldierMP.h"
#include "Scripts/multiplayer/StatsScript.h"
#include "Scripts/multiplayer/Weapon.h"
#include "Scripts/shared/Vocabulary.h"
#include "app/Modules.h"
#include "engine/core/Log.h"
#include "engine/input/InputSystem.h"
#include "engine/input/KeyNames.h"
#include "engine/net/RoomsSystem.h"
#include "engine/physics/BoxShape.h"
#include "engine/physics/CharacterMover.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/AnimationState.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/TextLabel.h"
#include "tests/rooms/RoomsFixture.h"
#include "tests/support/GameRuntime.h"

namespace {

using namespace engine;
using rooms_test::Player;
using Kind = net::RoomEvent::Kind;

constexpr const char* kRoom = "Dawn Patrol";

// One game client: its own data directory, runtime and room client.
struct Game {
    // The ticket callback keeps a reference to `signer`, so the signer has to outlive the game;
    // the address and the name are copied.
    Game(const std::string& name, const std::string& address, rooms_test::TicketSigner& signer)
        : data("soldier-" + name), rt(game_test::HeadlessOptions(data.Path())) {
        game_test::InstallSystems(rt, data.Path());
        // The first callback gives the test server's address whatever region is asked for. The
        // second signs a ticket for the user id "u-" plus the name.
        rt.AddSystem(std::make_unique<net::RoomsSystem>(
            rt, [address](const std::string&, std::string&) { return address; },
            [&signer, name](std::string&) { return signer.Ticket("u-" + name, name); }));
        app::RegisterAllComponents(rt.Types());
    }
    net::RoomClient& Client() { return *net::Rooms(rt); }
    // StartMatch waits until this is non-null on both clients, as the manager comes with the match
    // scene.
    game::GameManager* Manager() { return game::FindGameManager(rt.GetScene()); }
    // Finds this client's object for a view id, which is the same number on every client. Null
    // until the object has arrived, and again once it is gone, so the tests look it up afresh in
    // each wait.
    SceneObject* Copy(int viewId) {
        net::NetworkView* v = net::Network(rt)->FindView(static_cast<uint32_t>(viewId));
        return v ? &v->Object() : nullptr;
    }
    // Counts only the lines that are showing. They time out after a while, so the number can fall
    // again.
    int KillFeedLines() {
        int n = 0;
        for (auto* line : rt.GetScene().FindComponents<game::KillFeedElementMP>())
            if (line->Object().ActiveInHierarchy()) ++n;
        return n;
    }
    // Declared before the runtime, which is built on its path and is destroyed first.
    game_test::TempDataDir data;
    Runtime rt;
};

class SoldierMatchTest : public ::testing::Test {
protected:
    SoldierMatchTest() : server(signer, dir) {
        log::SetEchoLevel(LogLevel::Error);
        game::DefineGameVocabulary();
        // The names differ because they become the user ids in the tickets and the names in the
        // kill feed and on the scoreboard.
        pilot = std::make_unique<Game>("falcon", server.Address(), signer);
        soldier = std::make_unique<Game>("viper", server.Address(), signer);
    }

    template <class Done>
    bool Until(Done done, double seconds = 15) {
        // The limit is on the wall clock, while the loop itself drives everybody: each round runs
        // one frame of both games and hands the other players their messages. Nothing moves on
        // these clients unless someone is in this loop or in PlayFor. The condition is asked once
        // more after the deadline, and false means that it never came true.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return done();
            for (Game* g : {pilot.get(), soldier.get()})
                g->rt.RunFrames(1);
            for (Player* p : others)
                (*p)->DispatchEvents();
            // Leaves the rooms server and the network a moment between frames; without it the
            // games would burn through frames while a message is still on its way.
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return true;
    }

    // Plays both games on for a stretch of game time with messages still flowing, to check that nothing
    // more happens. A wall-clock wait would play however much game time the machine manages, enough on an
    // idle one for the kill feed's lines to time out.
    // `realTime`: frames keep pace with the clock, as in play, for what the room streams at its own rate.
    void PlayFor(double gameSeconds, bool realTime = false) {
        // Read from the pilot, but both games are made with the same options, so one count of
        // frames serves both.
        const double frame = pilot->rt.Options().headlessFrameTime;
        // The added half rounds to the nearest whole frame. A quotient of 24.9999 gives 25 frames,
        // where the bare cast would drop one.
        const int frames = static_cast<int>(gameSeconds / frame + 0.5);
        auto next = std::chrono::steady_clock::now();
        for (int i = 0; i < frames; ++i) {
            for (Game* g : {pilot.get(), soldier.get()})
                g->rt.RunFrames(1);
            for (Player* p : others)
                (*p)->DispatchEvents();
            if (realTime) {
                // Moves on from the planned time and not from the present one, so a slow frame is
                // made up for by the next ones and the delay does not build up.
                next += std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                    std::chrono::duration<double>(frame));
                std::this_thread::sleep_until(next);
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
    }

    // The pilot makes the room and loads the match; the soldier joins and follows it there.
    void StartMatch() {
        // Both have to be connected before the pilot makes the room, and the room has to exist
        // before the soldier asks to join it, so each stage waits for the one before.
        for (Game* g : {pilot.get(), soldier.get()})
            g->Client().Connect("eu");
        ASSERT_TRUE(Until([&] {
            return pilot->Client().State() == net::ClientState::Connected &&
                   soldier->Client().State() == net::ClientState::Connected;
        }));
        pilot->Client().CreateRoom(kRoom, {});
        ASSERT_TRUE(Until([&] { return pilot->Client().InRoom(); }));
        // Only the pilot is told to load the scene. The soldier gets there through the room, which
        // the wait below proves.
        net::Network(pilot->rt)->LoadSceneForRoom("Multiplayer 1");
        soldier->Client().JoinRoom(kRoom);
        ASSERT_TRUE(Until([&] {
            return pilot->rt.GetScene().Name() == "Multiplayer 1" &&
                   soldier->rt.GetScene().Name() == "Multiplayer 1" && pilot->Manager() && soldier->Manager();
        }));
        // The condition is never true, so this just plays on for 0.2 s of clock time with messages
        // flowing. The false it returns is expected and left unchecked.
        Until([] { return false; }, 0.2);
    }

    // Adds a player who has a room client but no game runtime: he can send and record messages,
    // but has no scene. The reference stays good as more join, because `owned` holds pointers.
    Player& Other(const std::string& name) {
        auto p = std::make_unique<Player>(server.Address(), signer.Ticket("u-" + name, name));
        (*p)->Connect("eu");
        Player* raw = p.get();
        owned.push_back(std::move(p));
        // Has to come before the first wait: Until hands out messages only to the players in this
        // list, so without it the connection would not get its events.
        others.push_back(raw);
        EXPECT_TRUE(Until([&] { return (*raw)->State() == net::ClientState::Connected; })) << name;
        (*raw)->JoinRoom(kRoom);
        // EXPECT, because gtest's fatal checks need a function that returns nothing.
        EXPECT_TRUE(Until([&] { return (*raw)->InRoom(); })) << name;
        return *raw;
    }

    // The pilot's own drone of `type`, held still at `at` (its body made kinematic) on the pilot's client.
    SceneObject* HoveringDrone(const std::string& type, int armament, Vec3 at) {
        return HoveringDrone(*pilot, type, armament, at);
    }
    // Spawns through the manager in the order a player chooses: side, type, armament, spawn.
    // Returns the networked root, or null if nothing was spawned. It is the model inside the root
    // that gets moved, so its position is the one the tests compare.
    SceneObject* HoveringDrone(Game& g, const std::string& type, int armament, Vec3 at) {
        game::GameManager* m = g.Manager();
        m->SelectDrone();
        m->SetDroneType(type);
        m->SelectArmament(armament);
        m->SpawnDrone();
        g.rt.RunFrames(1);
        SceneObject* drone = m->currentDrone.Get();
        if (!drone) return nullptr;
        game::Drone_MP* model = drone->Get<game::DroneUniversalMP>()->currentDrone.Get();
        // Made kinematic before it is moved, so the drone does not drop or drift from the spot
        // where the test wants it.
        if (auto* body = model->Object().Get<RigidBody>()) {
            body->isKinematic = true;
            body->Refresh();
        }
        model->Object().SetPosition(at);
        return drone;
    }

    // `firearm` goes into the manager's counter and picks the weapon; 0 gives the rifle that the
    // first test names as the AK-74. Returns null if no soldier of this client's own turns up.
    game::SoldierMP* SpawnSoldier(int firearm) {
        game::GameManager* m = soldier->Manager();
        m->SelectHuman();
        m->counter = firearm;
        m->SpawnHuman();
        soldier->rt.RunFrames(2);
        // The scene can also hold the copies of other players' soldiers, so the one wanted is the
        // one this client owns.
        for (auto* s : soldier->rt.GetScene().FindComponents<game::SoldierMP>())
            if (s->IsMine()) return s;
        return nullptr;
    }

    // The soldier's own player in the field and the pilot's copy of him once it has arrived (null if not).
    std::pair<game::SoldierMP*, game::SoldierMP*> SoldierAndCopy(int firearm) {
        game::SoldierMP* me = SpawnSoldier(firearm);
        if (!me) return {nullptr, nullptr};
        const int view = me->PV->viewId;
        if (!Until([&] { return pilot->Copy(view) != nullptr; })) return {me, nullptr};
        return {me, pilot->Copy(view)->Get<game::SoldierMP>()};
    }

    // A key of the soldier's keyboard going down or up.
    void SoldierKey(const char* name, bool down) {
        input::InputEvent e;
        e.kind = down ? input::InputEventKind::KeyDown : input::InputEventKind::KeyUp;
        e.key = input::KeyFromName(name);
        input::InputSystem::Of(soldier->rt)->Inject(e);
    }

    // The order of these members matters. The server is built from the signer and the directory,
    // and the games need the server's address. Destruction runs backwards, so players and games go
    // while the server and the signer are still there.
    rooms_test::TicketSigner signer;
    std::string dir = rooms_test::TempDir("soldier");
    rooms_test::RoomsServer server;
    std::unique_ptr<Game> pilot, soldier;
    std::vector<std::unique_ptr<Player>> owned;
    // Plain pointers to the players in `owned`, for the loops that hand out messages.
    std::vector<Player*> others;
};

TEST_F(SoldierMatchTest, ASoldierShootsADroneDownForOneKillCreditAndOneKillFeedLineEverywhere) {
    StartMatch();
    game::SoldierMP* me = SpawnSoldier(0);
    ASSERT_NE(me, nullptr);
    ASSERT_TRUE(me->weapon) << "the rifle is carried";
    game::Weapon& rifle = *me->weapon;
    EXPECT_EQ(rifle.Name, "AK-74");
    // Without spread each ray goes where the camera looks, so hits do not depend on chance.
    rifle.spreadAngle = 0;
    rifle.damage = 60;  // two hits bring the drone's 100 down

    const int soldierView = me->PV->viewId;
    ASSERT_TRUE(Until([&] { return pilot->Copy(soldierView) != nullptr; })) << "the pilot sees the soldier";
    // Taken once, before the drone exists, so the place to hold it and the place to expect it are
    // worked out from the same point.
    const Vec3 eye = me->playerCamera->Position();
    SceneObject* drone = HoveringDrone("KAMIKAZE", 1, eye + Vec3(0, 4, 0) + me->Object().Forward() * 12.0f);
    ASSERT_NE(drone, nullptr);
    const int droneView = drone->Get<net::NetworkView>()->viewId;
    // The soldier aims at the drone as his own client has it, so the shooting waits until that
    // copy hangs within 5 cm of where the pilot holds it.
    ASSERT_TRUE(Until([&] {
        SceneObject* copy = soldier->Copy(droneView);
        auto* root = copy ? copy->Get<game::DroneUniversalMP>() : nullptr;
        return root && root->currentDrone &&
               glm::length(root->currentDrone->Object().Position() -
                           (eye + Vec3(0, 4, 0) + me->Object().Forward() * 12.0f)) < 0.05f;
    })) << "the soldier sees the drone where the pilot holds it";
    SceneObject& target = soldier->Copy(droneView)->Get<game::DroneUniversalMP>()->currentDrone->Object();

    // These are the stats on the client that owns the drone, where its death is counted.
    auto* pilotStats = drone->Get<game::StatsScript>();
    // The trigger stays pressed through the wait, so the rifle goes on firing until the drone is
    // down.
    me->TriggerPressed();
    ASSERT_TRUE(Until([&] {
        // The condition does work as well: it is called once in each round, so the camera is
        // turned back on the target before every frame.
        me->playerCamera->LookAt(target.Position());
        return pilotStats->deaths == 1;
    })) << "the drone went down on its pilot's client";
    me->TriggerReleased();

    // The credit has to be counted in two places: on the soldier's own client and on the pilot's
    // copy of him.
    ASSERT_TRUE(Until([&] {
        return me->stats->kills == 1 && pilot->Copy(soldierView)->Get<game::StatsScript>()->kills == 1;
    }));
    ASSERT_TRUE(Until([&] { return pilot->KillFeedLines() == 1 && soldier->KillFeedLines() == 1; }));
    PlayFor(0.5);  // later rays on the wreck must not count again
    EXPECT_EQ(me->stats->kills, 1);
    // One kill pays 250, so a kill counted twice would show here as 500.
    EXPECT_EQ(me->stats->money, 250);
    EXPECT_EQ(soldier->Manager()->playerKills, 1);
    EXPECT_EQ(soldier->Manager()->playerMoney, 250);
    EXPECT_EQ(pilot->Copy(soldierView)->Get<game::StatsScript>()->kills, 1);
    EXPECT_EQ(pilot->Manager()->playerDeaths, 1);
    for (Game* g : {pilot.get(), soldier.get()}) {
        EXPECT_EQ(g->KillFeedLines(), 1);
        for (auto* line : g->rt.GetScene().FindComponents<game::KillFeedElementMP>())
            if (line->Object().ActiveInHierarchy()) {
                // The first name is the one who shot and the second the one who was shot down, on
                // both clients alike.
                EXPECT_EQ(line->player1, "viper");
                EXPECT_EQ(line->player2, "falcon");
            }
    }
    EXPECT_LT(rifle.currentAmmo, rifle.maxAmmo) << "each shot costs a cartridge";
}

// Two pilots: falcon's kamikaze goes off a metre from viper's drone, which dies on viper's own client.
TEST_F(SoldierMatchTest, AKamikazeBlastKillsAnotherPilotsDroneForOneKillCreditAndOneKillFeedLineEverywhere) {
    StartMatch();
    // Twenty metres to the side of the spawn point, so the two drones do not meet anything that
    // stands or spawns there.
    const Vec3 at = pilot->Manager()->droneSpawn->Position() + Vec3(20, 0, 0);
    // Spawned on the soldier's client: in this test viper flies too, and his client owns the drone
    // that is to die.
    SceneObject* victim = HoveringDrone(*soldier, "KAMIKAZE", 0, at);
    ASSERT_NE(victim, nullptr);
    const int victimView = victim->Get<net::NetworkView>()->viewId;
    ASSERT_TRUE(Until([&] {
        SceneObject* copy = pilot->Copy(victimView);
        auto* root = copy ? copy->Get<game::DroneUniversalMP>() : nullptr;
        return root && root->currentDrone &&
               glm::length(root->currentDrone->Object().Position() - at) < 0.05f;
    })) << "falcon sees viper's drone where viper holds it";

    SceneObject* bomb = HoveringDrone("KAMIKAZE", 0, at + Vec3(1, 0, 0));
    ASSERT_NE(bomb, nullptr);
    const int bombView = bomb->Get<net::NetworkView>()->viewId;
    // The kill is read from this copy's stats further down, so the bomb must have reached viper's
    // client before it goes off.
    ASSERT_TRUE(Until([&] { return soldier->Copy(bombView) != nullptr; }));
    bomb->Get<game::DroneUniversalMP>()->Explode();

    auto* victimStats = victim->Get<game::StatsScript>();
    ASSERT_TRUE(Until([&] { return victimStats->deaths == 1; }))
        << "viper's drone went down on viper's client";
    auto* bombStats = bomb->Get<game::StatsScript>();
    // The copy is looked up and checked in each round before its stats are read, as a lookup can
    // come back null.
    ASSERT_TRUE(Until([&] {
        return bombStats->kills == 1 && soldier->Copy(bombView) &&
               soldier->Copy(bombView)->Get<game::StatsScript>()->kills == 1;
    })) << "falcon's kill on both clients";
    ASSERT_TRUE(Until([&] { return pilot->KillFeedLines() == 1 && soldier->KillFeedLines() == 1; }));
    PlayFor(0.5);
    EXPECT_EQ(bombStats->kills, 1) << "one blast, one kill";
    EXPECT_EQ(bombStats->money, 250);
    // Kill and death are booked with different managers: falcon's counts the kill, viper's the
    // death.
    EXPECT_EQ(pilot->Manager()->playerKills, 1);
    EXPECT_EQ(soldier->Manager()->playerDeaths, 1);
    EXPECT_EQ(victimStats->deaths, 1);
    for (Game* g : {pilot.get(), soldier.get()}) {
        EXPECT_EQ(g->KillFeedLines(), 1);
        for (auto* line : g->rt.GetScene().FindComponents<game::KillFeedElementMP>())
            if (line->Object().ActiveInHierarchy()) {
                // The other way round from the rifle test, as falcon is now the one who kills.
                EXPECT_EQ(line->player1, "falcon");
                EXPECT_EQ(line->player2, "viper");
            }
    }
}

// The others hear a soldier walk and run: his copy's body keeps the pace his stream shows, two steps to a
// round (1 s walking, 0.66 s running) and none standing still.
TEST_F(SoldierMatchTest, ASoldiersCopyKeepsThePaceOfHisStreamForTheOthersToHear) {
    StartMatch();
    // He moves on his own client, and everything heard or seen below is read from the pilot's
    // copy.
    const auto seen = SoldierAndCopy(0);
    game::SoldierMP* me = seen.first;
    game::SoldierMP* copy = seen.second;
    ASSERT_NE(me, nullptr);
    ASSERT_NE(copy, nullptr) << "the pilot sees the soldier";
    auto* pace = copy->bodyAnimator.Get();
    ASSERT_NE(pace, nullptr);
    PlayFor(1.0);
    EXPECT_EQ(pace->CurrentState(), "Idle") << "a soldier standing still makes no steps";
    EXPECT_FALSE(copy->isWalkingSound);

    struct Case {
        const char* pace;
        std::vector<const char*> keys;
        // The flag that flips with each step of this pace. It is given as a pointer to member, so
        // one loop can watch the walking or the running flag.
        bool game::SoldierMP::*turn;
        // Walking takes 1 s for two steps, so 4 in 2 s. Running takes 0.66 s, which makes about
        // three rounds and 6 steps.
        int steps;  // in 2 s
    };
    const Case cases[] = {
        {"Walk", {"W"}, &game::SoldierMP::isWalkingSound, 4},
        {"Run", {"Left Shift", "W"}, &game::SoldierMP::isRunningSound, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pace);
        for (const char* k : c.keys)
            SoldierKey(k, true);
        PlayFor(1.0, true);  // into the stride
        EXPECT_EQ(pace->CurrentState(), c.pace);
        int steps = 0;
        // Steps are counted as changes from this value, so it does not matter which way the flag
        // stands when the count begins.
        bool last = copy->*c.turn;
        const int frames = static_cast<int>(2.0 / pilot->rt.Options().headlessFrameTime + 0.5);
        for (int i = 0; i < frames; ++i) {
            // Goes one frame at a time, because a flag that flipped there and back within a longer
            // stretch would look unchanged and two steps would be lost. Frames keep to the clock,
            // since the pace comes from what the room streams.
            PlayFor(pilot->rt.Options().headlessFrameTime, true);
            if (copy->*c.turn != last) ++steps;
            last = copy->*c.turn;
        }
        EXPECT_EQ(steps, c.steps);
        // Both keys are let go before the next case, or the walk would carry on into it.
        for (const char* k : c.keys)
            SoldierKey(k, false);
        PlayFor(1.0, true);
        EXPECT_EQ(pace->CurrentState(), "Idle") << "he stopped";
    }
}

// The others see him go down and get up: his copy kneels and its capsule (what their shots hit) shrinks
// to the crouching height, and both stand again with him.
TEST_F(SoldierMatchTest, ASoldiersCopyCrouchesAndStandsWithHim) {
    StartMatch();
    const auto seen = SoldierAndCopy(0);
    game::SoldierMP* me = seen.first;
    game::SoldierMP* copy = seen.second;
    ASSERT_NE(me, nullptr);
    ASSERT_NE(copy, nullptr) << "the pilot sees the soldier";
    // The capsule belongs to the copy on the pilot's client, and the soldier's own is only used to
    // compare with.
    auto* capsule = copy->Object().Get<CharacterMover>();
    // Kept from before the crouch, so standing up can be checked against the height he really
    // started with.
    const float standing = capsule->height;
    ASSERT_EQ(standing, me->Object().Get<CharacterMover>()->height);

    me->Crouching();
    // Waits for the exact height, so a copy that stops part of the way down does not pass.
    ASSERT_TRUE(Until([&] { return capsule->height == copy->crouchHeight; }));
    EXPECT_EQ(capsule->center, copy->crouchCenter);
    EXPECT_EQ(copy->bodyAnimator->CurrentState(), "Crouched");
    // The copy having finished does not mean that the soldier has. The next call waits for his own
    // client to clear the pause.
    ASSERT_TRUE(Until([&] { return !me->crouchingPaused; }));

    // The same call as before: it takes him down when he stands and up when he crouches.
    me->Crouching();
    ASSERT_TRUE(Until([&] { return capsule->height == standing; }));
    EXPECT_EQ(capsule->center, me->Object().Get<CharacterMover>()->center);
    EXPECT_EQ(copy->bodyAnimator->CurrentState(), "Idle");
    EXPECT_FALSE(copy->isCrouching);
}

TEST_F(SoldierMatchTest, ADroneBlastWoundsASoldierInTheOpenAndSparesOneBehindAWall) {
    StartMatch();
    game::SoldierMP* me = SpawnSoldier(0);
    ASSERT_NE(me, nullptr);
    const int myView = me->PV->viewId;
    ASSERT_TRUE(Until([&] { return pilot->Copy(myView) != nullptr; }));
    // Let the soldier settle on the ground and the pilot's copy catch up.
    Vec3 settled = me->Object().Position();
    // Still means that he moved less than 0.1 mm since the round before. On the first round he is
    // compared with himself, so the ground check and the copy's distance have to hold as well.
    // `settled` ends up as the place that the rest of the test measures from.
    ASSERT_TRUE(Until([&] {
        const Vec3 now = me->Object().Position();
        const bool still = glm::length(now - settled) < 1e-4f && me->isGrounded &&
                           glm::length(pilot->Copy(myView)->Position() - now) < 0.02f;
        settled = now;
        return still;
    }));

    // A second soldier, 20 m to the side, with a wall between him and the blast.
    Player& mole = Other("mole");
    const uint32_t moleView = mole->NewViewId();
    const Vec3 molePosition = settled + Vec3(20, 0, 0);
    mole->CreateObject(moleView, "MP-Soldier", molePosition, Quat(1, 0, 0, 0));
    ASSERT_TRUE(Until([&] { return pilot->Copy(static_cast<int>(moleView)) != nullptr; }));
    // The wall stands in the pilot's scene alone, so the test relies on the pilot's client working
    // out whom the blast reaches.
    SceneObject* wall = pilot->rt.GetScene().CreateObject("Test Wall");
    // Halfway between the two soldiers, 12 m high and 12 m deep. It reaches from 2 m below to 10 m
    // above the settled height, so it cuts the line from the blast, about 8 m up, to the second
    // soldier.
    wall->SetPosition(settled + Vec3(10, 4, 0));
    auto* box = wall->Add<BoxShape>();
    box->size = Vec3(0.5f, 12, 12);
    box->Refresh();
    pilot->rt.RunFrames(1);

    // The drone hovers far above the scene. Where the blast takes place is given to
    // ExplodeOnPosition, so the drone's own position plays no part in the sums.
    SceneObject* drone = HoveringDrone("BOMBER", 0, settled + Vec3(0, 30, 0));
    ASSERT_NE(drone, nullptr);
    game::Drone_MP* bomber = drone->Get<game::DroneUniversalMP>()->currentDrone.Get();
    // The VOG-25's blast: damage and radius 40. Aimed 2 m over the soldier's copy, 6 m above that.
    const Vec3 aim = pilot->Copy(myView)->Position() + Vec3(0, 2, 0);
    const Vec3 blast = aim + Vec3(0, 6, 0);
    // 40 * (1 - 6/40) = 34, so he should be left with 66: alive, but under the 80 at which the
    // wounded effect starts.
    const float damage = 40 * (1 - 6.0f / 40);
    bomber->ExplodeOnPosition(blast, 0);

    ASSERT_TRUE(Until([&] { return me->health < 100; })) << "the blast reached the soldier in the open";
    EXPECT_FLOAT_EQ(me->health, 100 - damage);
    EXPECT_FALSE(me->isDead);
    EXPECT_EQ(me->lastHitBy, pilot->Client().LocalActor());
    auto* wounded =
        soldier->rt.GetScene().FindByName("Soldier Wounded PP", true)->Get<render::AnimationState>();
    EXPECT_EQ(wounded->CurrentState(), "GetIntoWounded") << "below 80 the owner sees the wounded effect";
    // The damage is applied on the soldier's own client and the copy's health follows by message,
    // so it needs a wait of its own.
    ASSERT_TRUE(Until([&] { return pilot->Copy(myView)->Get<game::SoldierMP>()->health < 100; }));
    EXPECT_FLOAT_EQ(pilot->Copy(myView)->Get<game::SoldierMP>()->health, 100 - damage) << "SyncHealth";

    // Leaves time for a hit on the second soldier to arrive, as its absence proves nothing right
    // after the blast.
    PlayFor(0.5);
    // With no scene on mole's side, a hit would show only as an ApplyDamage call for his view
    // among the messages he received.
    int moleHits = 0;
    for (auto& e : mole.Of(Kind::CallArrived))
        if (e.viewId == moleView && e.method == "ApplyDamage") ++moleHits;
    EXPECT_EQ(moleHits, 0) << "the wall covers the second soldier";
}

TEST_F(SoldierMatchTest, AFatalBlastKillsTheSoldierCreditsThePilotAndTheRespawnBringsHimBack) {
    StartMatch();
    game::SoldierMP* me = SpawnSoldier(0);
    ASSERT_NE(me, nullptr);
    const int myView = me->PV->viewId;
    ASSERT_TRUE(Until([&] { return pilot->Copy(myView) != nullptr; }));
    // The bomb is placed by the copy's position, so the copy has to be within 2 cm of the real
    // soldier first.
    ASSERT_TRUE(Until(
        [&] { return glm::length(pilot->Copy(myView)->Position() - me->Object().Position()) < 0.02f; }));
    // The OFG-7 kamikaze (soldier damage and radius 140) goes off right over the soldier's copy.
    SceneObject* drone = HoveringDrone("KAMIKAZE", 3, pilot->Copy(myView)->Position() + Vec3(0, 2, 0));
    ASSERT_NE(drone, nullptr);
    drone->Get<game::DroneUniversalMP>()->Explode();

    // Waits for both clients to know, since the checks that follow look at the death from either
    // side.
    ASSERT_TRUE(Until([&] { return me->isDead && pilot->Copy(myView)->Get<game::SoldierMP>()->isDead; }));
    EXPECT_EQ(me->stats->deaths, 1);
    EXPECT_EQ(soldier->Manager()->playerDeaths, 1);
    // All his colliders change layer, so a later blast does not find the body and count him again.
    for (const auto& c : me->colliders)
        EXPECT_EQ(c->Layer(), game::SoldierMP::kDeadLayer) << "out of reach of the soldier search";
    // The credit goes to the stats of the drone that exploded, which can still be read on the
    // pilot's client afterwards.
    ASSERT_TRUE(Until([&] { return drone->Get<game::StatsScript>()->kills == 1; })) << "the pilot's kill";
    EXPECT_EQ(drone->Get<game::StatsScript>()->money, 250);
    EXPECT_EQ(pilot->Manager()->playerMoney, 250);
    ASSERT_TRUE(Until([&] { return pilot->KillFeedLines() == 1 && soldier->KillFeedLines() == 1; }));
    EXPECT_FALSE(me->respawnButton->IsInteractable()) << "the countdown runs first";

    // Called directly and not through the button, so the test does not have to sit out the
    // countdown.
    me->InitiateRespawn();
    // Waits for the copy, the last to hear of it; his own state is then checked without a further
    // wait.
    ASSERT_TRUE(Until([&] { return !pilot->Copy(myView)->Get<game::SoldierMP>()->isDead; }));
    EXPECT_FALSE(me->isDead);
    EXPECT_FLOAT_EQ(me->health, 100);
    EXPECT_EQ(me->medkits, 2);
    // Back on the layer where he can be hit. Had one collider stayed behind, shots or blasts could
    // pass him by.
    for (const auto& c : me->colliders)
        EXPECT_EQ(c->Layer(), game::SoldierMP::kAliveLayer);
    EXPECT_TRUE(me->Enabled());
}

// The names down the soldiers' column of one client's scoreboard.
std::vector<std::string> SoldierColumn(Game& g) {
    std::vector<std::string> names;
    SceneObject* column = g.Manager()->soldierColumn.Get();
    // The children come in the order they are shown, so the names read from the top rank down.
    // Lines being destroyed are skipped, because they stay among the children until their
    // destruction is carried out.
    for (const auto& child : column->Children())
        if (auto* item = child->Get<game::ScoreboardItem>(); item && !child->IsDestroying())
            names.push_back(item->Name->text);
    return names;
}

TEST_F(SoldierMatchTest, TheScoreboardOrdersSoldiersByKillsOverDeathsOnEveryClientAndDropsOneWhoLeaves) {
    StartMatch();
    ASSERT_NE(SpawnSoldier(0), nullptr);  // viper: no kills, no deaths
    // ace: 3 kills, no deaths (ratio 3); bull: 5 kills, 2 deaths (2.5).
    Player& ace = Other("ace");
    Player& bull = Other("bull");
    struct Record {
        Player* p;
        int kills, deaths;
    };
    for (Record r : {Record{&ace, 3, 0}, Record{&bull, 5, 2}}) {
        Player& p = *r.p;
        // Ace and bull have no game to do this for them, so the test sends the calls that a real
        // client's soldier would.
        const uint32_t view = p->NewViewId();
        p->CreateObject(view, "MP-Soldier", Vec3(0, 0, 0), Quat(1, 0, 0, 0));
        p->SendCall(view, "SyncName", net::CallRecipients::OthersAndLateJoiners, {p->Nickname()});
        // The call carries no number and each one adds a single kill, so it is sent once per kill.
        for (int i = 0; i < r.kills; ++i)
            p->SendCall(view, "SyncKills", net::CallRecipients::EveryoneAndLateJoiners, {});
        // A death is health falling to zero. The respawn after it brings him back, so that the
        // next fall to zero counts as a new death; bull goes through this twice.
        for (int i = 0; i < r.deaths; ++i) {
            p->SendCall(view, "SyncHealth", net::CallRecipients::Everyone, {0.0f});
            p->SendCall(view, "Respawn", net::CallRecipients::EveryoneAndLateJoiners, {});
        }
    }
    // Bull has more kills than ace but the lower ratio, so an order by kills alone would put him
    // first and fail.
    const std::vector<std::string> ranked{"ace", "bull", "viper"};
    // Both columns have to match in the same round. The longer limit leaves room for all the calls
    // of two players to arrive.
    ASSERT_TRUE(
        Until([&] { return SoldierColumn(*pilot) == ranked && SoldierColumn(*soldier) == ranked; }, 20))
        << "pilot sees " << testing::PrintToString(SoldierColumn(*pilot)) << ", soldier sees "
        << testing::PrintToString(SoldierColumn(*soldier));

    // Only the room is told that he goes. The clients have to drop his line by themselves and keep
    // the others in order.
    ace->LeaveRoom();
    ASSERT_TRUE(Until([&] {
        return SoldierColumn(*pilot) == std::vector<std::string>{"bull", "viper"} &&
               SoldierColumn(*soldier) == std::vector<std::string>{"bull", "viper"};
    }));
}

}  // namespace
