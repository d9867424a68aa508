// A baked navigation mesh kept on disk: its saved form, the key that says which bake it belongs to, and
// the navigation system reading it back instead of baking.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/nav/NavAgent.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavSystem.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/SceneObject.h"
#include "tests/nav/NavTestGeometry.h"
#include "tests/nav/NavTestSystem.h"

namespace {

using engine::NavBakeSettings;
using engine::NavMesh;
using engine::NavSourceKey;
using engine::Vec3;
using navtest::Triangles;

// A floor with a wall across it, open at the +x end: a path from one side to the other goes round.
Triangles FloorWithWall() {
    Triangles t;
    t.Floor(-10, -10, 10, 10).Box({-10, 0, -0.5f}, {5, 3, 0.5f});
    return t;
}

// The path's corners must all be equal, not merely close: a kept mesh is the baked one byte for byte.
void ExpectSamePaths(const NavMesh& a, const NavMesh& b) {
    const Vec3 ends[][2] = {{{-6, 0, -6}, {-6, 0, 6}}, {{8, 0, -8}, {-8, 0, 8}}, {{0, 0, -3}, {0, 0, 3}}};
    for (const auto& e : ends) {
        const auto pa = a.FindPath(e[0], e[1]), pb = b.FindPath(e[0], e[1]);
        EXPECT_EQ(pa.status, pb.status);
        EXPECT_EQ(pa.corners, pb.corners);
    }
}

// The checksum the saved form carries after its magic, version and key (FNV-1a over the rest), so a test
// can damage a tile without the checksum noticing it first.
void Reseal(std::string& bytes) {
    uint64_t h = 1469598103934665603ull;
    for (size_t i = 28; i < bytes.size(); ++i) {
        h ^= static_cast<unsigned char>(bytes[i]);
        h *= 1099511628211ull;
    }
    std::memcpy(&bytes[20], &h, sizeof h);
}

TEST(NavMeshSaved, LoadsBackToTheSameMesh) {
    const Triangles level = FloorWithWall();
    NavMesh baked;
    ASSERT_TRUE(baked.Bake(level.vertices, level.indices, NavBakeSettings{})) << baked.LastError();
    const uint64_t key = NavSourceKey(level.vertices, level.indices, NavBakeSettings{});
    NavMesh loaded;
    ASSERT_TRUE(loaded.Load(baked.Save(key), key, NavBakeSettings{})) << loaded.LastError();
    EXPECT_EQ(loaded.TileCount(), baked.TileCount());
    EXPECT_EQ(loaded.PolygonCount(), baked.PolygonCount());
    ExpectSamePaths(baked, loaded);
    EXPECT_EQ(NavMesh().Save(key), "") << "an unbaked mesh has nothing to keep";
}

TEST(NavMeshSaved, DamagedStaleOrForeignBytesAreRefusedAndTheMeshInUseStays) {
    const Triangles level = FloorWithWall();
    const uint64_t key = NavSourceKey(level.vertices, level.indices, NavBakeSettings{});
    NavMesh source;
    ASSERT_TRUE(source.Bake(level.vertices, level.indices, NavBakeSettings{}));
    const std::string good = source.Save(key);
    // Offsets into the saved form: 28 bytes of stamp, the 28-byte Detour set-up, the tile and polygon
    // counts, then the first tile's byte count and its Detour header, whose polygon count is its seventh
    // 32-bit field.
    const size_t firstTile = 28 + 28 + 8 + 4, polyCountAt = 6 * 4;
    struct Case {
        const char* name;
        std::string bytes;
        uint64_t key;
        const char* error;
    };
    std::string flipped = good, cut = good.substr(0, good.size() / 2), badTile = good, longer = good + "x";
    flipped[good.size() / 2] ^= 0x40;
    const int hugePolygons = 1 << 20;
    std::memcpy(&badTile[firstTile + polyCountAt], &hugePolygons, sizeof hugePolygons);
    Reseal(badTile);
    Reseal(longer);
    const Case cases[] = {
        {"empty", "", key, "is not one"},
        {"another file", "{\"scene\": \"Training Range\"}", key, "is not one"},
        {"other geometry", good, key + 1, "other geometry or settings"},
        {"a flipped bit", flipped, key, "damaged"},
        {"cut short", cut, key, "damaged"},
        {"a tile's counts lie", badTile, key, "do not match its size"},
        {"bytes after the end", longer, key, "after its last tile"},
    };
    Triangles other;
    other.Floor(-4, -4, 4, 4);
    NavMesh mesh;
    ASSERT_TRUE(mesh.Bake(other.vertices, other.indices, NavBakeSettings{}));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(mesh.Load(c.bytes, c.key, NavBakeSettings{}));
        EXPECT_NE(mesh.LastError().find(c.error), std::string::npos) << mesh.LastError();
        EXPECT_TRUE(mesh.ClosestPoint({0, 0, 0}).has_value()) << "a refused file threw away the mesh in use";
        EXPECT_FALSE(mesh.ClosestPoint({8, 0, 8}, {0.5f, 0.5f, 0.5f}).has_value())
            << "a refused file was taken in part";
    }
}

TEST(NavMeshSaved, KeyChangesWithAnyVertexIndexOrSetting) {
    const Triangles level = FloorWithWall();
    const uint64_t key = NavSourceKey(level.vertices, level.indices, NavBakeSettings{});
    EXPECT_EQ(NavSourceKey(level.vertices, level.indices, NavBakeSettings{}), key);
    Triangles moved = level, reordered = level, more = level;
    moved.vertices[5].y += 1e-4f;
    std::swap(reordered.indices[0], reordered.indices[1]);
    more.Floor(20, 20, 21, 21);
    NavBakeSettings radius, tile;
    radius.agentRadius = 0.6f;
    tile.tileSize = 32;
    EXPECT_NE(NavSourceKey(moved.vertices, moved.indices, {}), key);
    EXPECT_NE(NavSourceKey(reordered.vertices, reordered.indices, {}), key);
    EXPECT_NE(NavSourceKey(more.vertices, more.indices, {}), key);
    EXPECT_NE(NavSourceKey(level.vertices, level.indices, radius), key);
    EXPECT_NE(NavSourceKey(level.vertices, level.indices, tile), key);
}

// A navigation system baking from `level`, in a runtime with a data folder of its own.
class NavSystemCache : public ::testing::Test {
protected:
    void SetUp() override {
        char dir[] = "/tmp/strikefeed-nav-cache-XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        dataDir = dir;
        engine::RuntimeOptions o;
        o.dataDir = dataDir;
        runtime = std::make_unique<engine::Runtime>(o);
        nav = navtest::AddLevelNav(*runtime, level);
    }
    void TearDown() override {
        runtime.reset();
        std::filesystem::remove_all(dataDir);
    }
    // A fresh scene "Yard 1" holding one soldier, so it is baked as it loads.
    void LoadWithSoldier() {
        runtime->ResetScene("Yard 1");
        runtime->GetScene().CreateObject("Soldier")->Add<engine::NavAgent>();
    }
    std::string CacheFile() const { return dataDir + "/cache/navigation/yard-1.navmesh"; }
    std::string Kept() const {
        std::ifstream in(CacheFile(), std::ios::binary);
        std::ostringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    void Keep(const std::string& bytes) const {
        std::filesystem::create_directories(std::filesystem::path(CacheFile()).parent_path());
        std::ofstream(CacheFile(), std::ios::binary | std::ios::trunc) << bytes;
    }
    bool Walkable(Vec3 p) const { return nav->Mesh().ClosestPoint(p, {0.2f, 0.5f, 0.2f}).has_value(); }

    std::string dataDir;
    Triangles level;
    std::unique_ptr<engine::Runtime> runtime;
    engine::NavSystem* nav = nullptr;
};

TEST_F(NavSystemCache, SceneWithoutAgentsIsBakedOnlyWhenTheFirstOneComesOn) {
    level = FloorWithWall();
    runtime->ResetScene("Yard 1");
    runtime->RunFrames(3);
    EXPECT_FALSE(nav->Mesh().IsBaked());
    EXPECT_FALSE(std::filesystem::exists(CacheFile()));
    engine::NavAgent* agent = runtime->GetScene().CreateObject("Soldier")->Add<engine::NavAgent>();
    ASSERT_TRUE(nav->Mesh().IsBaked()) << "a soldier spawned into the scene found no mesh";
    ASSERT_TRUE(agent->SetDestination({-6, 0, 6}));
    runtime->RunFrames(1);
    EXPECT_FALSE(agent->PathPending());
    EXPECT_TRUE(std::filesystem::exists(CacheFile()));
}

TEST_F(NavSystemCache, KeptMeshWithTheSceneKeyIsUsedAndAnotherIsReplacedByABake) {
    level = FloorWithWall();
    LoadWithSoldier();
    ASSERT_TRUE(nav->Mesh().IsBaked());
    const std::string first = Kept();
    ASSERT_FALSE(first.empty()) << "the bake was not kept in the data folder";
    NavMesh fresh;
    ASSERT_TRUE(fresh.Bake(level.vertices, level.indices, nav->Settings().bake));
    ExpectSamePaths(nav->Mesh(), fresh);

    // A kept mesh stamped with the scene's key is read back as it is: here one of a bare floor, which
    // shows it was not baked from the level again.
    Triangles bare;
    bare.Floor(-10, -10, 10, 10);
    NavMesh bareMesh;
    ASSERT_TRUE(bareMesh.Bake(bare.vertices, bare.indices, nav->Settings().bake));
    Keep(bareMesh.Save(NavSourceKey(level.vertices, level.indices, nav->Settings().bake)));
    LoadWithSoldier();
    EXPECT_TRUE(Walkable({0, 0, 0})) << "the kept mesh was not used";

    // The level changes (the wall goes): the kept mesh no longer fits, so it is baked and kept again.
    {
        engine::LogCapture log;
        level = bare;
        level.Box({-2, 0, -2}, {2, 3, 2});
        LoadWithSoldier();
        EXPECT_TRUE(log.Contains("other geometry or settings"));
        EXPECT_FALSE(Walkable({0, 0, 0})) << "a mesh kept for other geometry was trusted";
        EXPECT_NE(Kept(), first);
    }
    // Damaged on disk: logged, ignored, baked again and the damage replaced.
    const std::string good = Kept();
    std::string damaged = good;
    damaged[damaged.size() - 7] ^= 0x11;
    Keep(damaged);
    engine::LogCapture log;
    LoadWithSoldier();
    EXPECT_TRUE(log.Contains("is not used"));
    EXPECT_FALSE(Walkable({0, 0, 0}));
    EXPECT_TRUE(Walkable({6, 0, 6}));
    EXPECT_EQ(Kept(), good);
}

}  // namespace
