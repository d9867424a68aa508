// Navigation meshes shipped with the content: the packed file form, and the navigation system reading a
// scene's shipped mesh when its stamp fits the scene and passing over one that is stale or damaged.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/nav/Module.h"
#include "engine/nav/NavFile.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavSystem.h"
#include "engine/scene/Runtime.h"
#include "tests/nav/NavTestGeometry.h"
#include "tests/nav/NavTestSystem.h"

namespace {

namespace fs = std::filesystem;
using engine::LogLevel;
using engine::NavBakeSettings;
using engine::NavMesh;
using engine::NavSourceKey;
using engine::Vec3;
using navtest::Triangles;

// A floor with a wall across its middle: the wall's foot at the origin is not walkable.
Triangles Walled() {
    Triangles t;
    t.Floor(-10, -10, 10, 10).Box({-10, 0, -0.5f}, {5, 3, 0.5f});
    return t;
}

Triangles Bare() {
    Triangles t;
    t.Floor(-10, -10, 10, 10);
    return t;
}

std::string SavedOf(const Triangles& level, uint64_t key, const NavBakeSettings& settings = {}) {
    NavMesh mesh;
    EXPECT_TRUE(mesh.Bake(level.vertices, level.indices, settings)) << mesh.LastError();
    return mesh.Save(key);
}

TEST(NavFile, PacksSmallerAndUnpacksToTheSameBytesAndReadsAPlainSavedForm) {
    Triangles level = Walled();
    const std::string saved = SavedOf(level, 7);
    const std::string packed = engine::PackNavFile(saved);
    EXPECT_LT(packed.size(), saved.size() / 2) << "the packed file is hardly smaller than the mesh";
    std::string back, error;
    ASSERT_TRUE(engine::UnpackNavFile(packed, back, error)) << error;
    EXPECT_EQ(back, saved);
    ASSERT_TRUE(engine::UnpackNavFile(saved, back, error)) << "a mesh kept before files were packed";
    EXPECT_EQ(back, saved);
}

TEST(NavBake, AnyNumberOfThreadsBakesTheSameMeshAndACalledOffBakeKeepsTheMeshInUse) {
    // Many tiles, walls across several of them.
    Triangles level;
    level.Floor(-40, -40, 40, 40).Box({-40, 0, -0.5f}, {25, 3, 0.5f}).Box({-5, 0, 10}, {5, 2, 30});
    NavMesh one;
    ASSERT_TRUE(one.Bake(level.vertices, level.indices, {}, nullptr, 1)) << one.LastError();
    ASSERT_GT(one.TileCount(), 20);
    const std::string bytes = one.Save(1);
    for (int threads : {2, 3, 8}) {
        NavMesh many;
        engine::NavBakeProgress progress;
        ASSERT_TRUE(many.Bake(level.vertices, level.indices, {}, &progress, threads)) << many.LastError();
        EXPECT_EQ(many.Save(1), bytes) << threads << " threads baked another mesh";
        EXPECT_EQ(progress.tilesDone.load(), progress.tilesTotal.load());
        EXPECT_EQ(progress.Fraction(), 1.0f);
    }
    engine::NavBakeProgress calledOff;
    calledOff.cancel = true;
    EXPECT_FALSE(one.Bake(Bare().vertices, Bare().indices, {}, &calledOff, 4));
    EXPECT_EQ(one.LastError(), "the navigation bake was called off");
    EXPECT_EQ(one.Save(1), bytes) << "a called-off bake replaced the mesh in use";
}

// A scene "Yard 1" read from scenes/yard-1.json of a content folder of its own, with one soldier so it
// gets its mesh as it loads, baked from `level` in the runtime's navigation system.
class NavShipped : public ::testing::Test {
protected:
    void SetUp() override {
        char dir[] = "/tmp/strikefeed-nav-shipped-XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        root = dir;
        fs::create_directories(root + "/content/scenes");
        engine::RuntimeOptions o;
        o.contentDir = root + "/content";
        o.dataDir = root + "/data";
        runtime = std::make_unique<engine::Runtime>(o);
        engine::RegisterNavComponents(runtime->Types());
        nav = navtest::AddLevelNav(*runtime, level);
        runtime->Content().AddScene("Yard 1", engine::Json::parse(R"({"scene": "Yard 1", "objects": [
            {"name": "Soldier", "components": [{"type": "NavAgent"}]}]})"),
                                    "scenes/yard-1.json");
    }
    void TearDown() override {
        runtime.reset();
        fs::remove_all(root);
    }
    std::string ShippedFile() const { return root + "/content/scenes/yard-1.navmesh"; }
    std::string CacheFile() const { return root + "/data/cache/navigation/yard-1.navmesh"; }
    void Ship(const std::string& fileBytes) const {
        std::ofstream(ShippedFile(), std::ios::binary | std::ios::trunc) << fileBytes;
    }
    uint64_t KeyOf(const Triangles& t) const {
        return NavSourceKey(t.vertices, t.indices, nav->Settings().bake);
    }
    bool Walkable(Vec3 p) const { return nav->Mesh().ClosestPoint(p, {0.2f, 0.5f, 0.2f}).has_value(); }

    std::string root;
    Triangles level;
    std::unique_ptr<engine::Runtime> runtime;
    engine::NavSystem* nav = nullptr;
};

TEST_F(NavShipped, MeshWithTheScenesStampIsUsedAndOneForOtherGeometryIsPassedOverForABake) {
    level = Walled();
    EXPECT_EQ(nav->ShippedPath(), "");  // nothing is loaded yet: "Untitled" comes from no file
    // Shipped: a bare floor's mesh stamped with the walled level's key. Reading it back, not baking,
    // is what leaves the wall's foot walkable.
    Ship(engine::PackNavFile(SavedOf(Bare(), KeyOf(level), nav->Settings().bake)));
    {
        engine::LogCapture log;
        ASSERT_TRUE(runtime->LoadSceneNow("Yard 1"));
        EXPECT_EQ(nav->ShippedPath(), ShippedFile());
        EXPECT_TRUE(Walkable({0, 0, 0})) << "the shipped mesh was not used";
        EXPECT_EQ(nav->SourceKey(), KeyOf(level));
        EXPECT_EQ(nav->ShippedMeshProblem(), "");
        EXPECT_FALSE(fs::exists(CacheFile())) << "a shipped mesh that fits was baked and kept again";
        EXPECT_FALSE(log.Contains("baking"));
    }
    // The scene's geometry changes (the wall moves): the shipped stamp no longer fits, so the mesh is
    // baked from the geometry and kept in the data folder; the content check hears of it too.
    level = Bare();
    level.Box({-2, 0, -2}, {2, 3, 2});
    {
        engine::LogCapture log;
        ASSERT_TRUE(runtime->LoadSceneNow("Yard 1"));
        EXPECT_TRUE(log.Contains(LogLevel::Warning, "the navigation mesh shipped in " + ShippedFile() +
                                                        " is not used (the saved navigation mesh was baked "
                                                        "from other geometry or settings)"));
        EXPECT_FALSE(Walkable({0, 0, 0})) << "a shipped mesh for other geometry was trusted";
        EXPECT_TRUE(Walkable({6, 0, 6}));
        EXPECT_EQ(nav->SourceKey(), KeyOf(level));
        EXPECT_TRUE(fs::exists(CacheFile()));
        EXPECT_EQ(nav->ShippedMeshProblem(),
                  "the saved navigation mesh was baked from other geometry or settings");
    }
    // Next time the kept bake serves; the stale shipped file is still named.
    engine::LogCapture log;
    ASSERT_TRUE(runtime->LoadSceneNow("Yard 1"));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "shipped in"));
    EXPECT_FALSE(log.Contains("baking"));
    EXPECT_FALSE(Walkable({0, 0, 0}));
}

TEST_F(NavShipped, DamagedOrCutShortFileIsRefusedWithItsReasonAndTheSceneStillLoadsWithABake) {
    level = Walled();
    const std::string saved = SavedOf(Bare(), KeyOf(level), nav->Settings().bake);
    const std::string packed = engine::PackNavFile(saved);
    std::string flipped = packed;
    flipped[packed.size() / 2] ^= 0x5a;
    std::string hugeSize = packed;
    hugeSize[15] = 0x7f;  // the top byte of the unpacked size
    struct Case {
        const char* name;
        std::string bytes;
        const char* reason;
    };
    const Case cases[] = {
        {"packed, cut in half", packed.substr(0, packed.size() / 2), "(the file is cut short)"},
        {"packed, cut inside its header", packed.substr(0, 12), "(the file is cut short)"},
        {"packed, a byte changed", flipped, "(the file is damaged)"},
        {"packed, an impossible size", hugeSize, "(the file is damaged (it claims an impossible size))"},
        {"plain, cut in half", saved.substr(0, saved.size() / 2), "(the saved navigation mesh is damaged)"},
        {"empty", "", "(the saved navigation mesh is not one)"},
        {"not a mesh", "{\"scene\": \"Yard 1\"}", "(the saved navigation mesh is not one)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ship(c.bytes);
        fs::remove_all(root + "/data");
        engine::LogCapture log;
        ASSERT_TRUE(runtime->LoadSceneNow("Yard 1"));
        EXPECT_EQ(runtime->GetScene().Name(), "Yard 1");
        EXPECT_TRUE(log.Contains(LogLevel::Warning, "the navigation mesh shipped in " + ShippedFile() +
                                                        " is not used " + c.reason))
            << (log.Entries().empty() ? "" : log.Entries().front().text);
        ASSERT_TRUE(nav->Mesh().IsBaked()) << "the scene was left without a mesh";
        EXPECT_FALSE(Walkable({0, 0, 0})) << "a damaged shipped mesh was taken in part";
        EXPECT_TRUE(Walkable({6, 0, 6}));
        EXPECT_NE(nav->ShippedMeshProblem(), "");
    }
}

}  // namespace
