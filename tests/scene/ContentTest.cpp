/*
 * Loads scenes and templates from JSON into headless Runtimes and checks both the objects that
 * result and the errors that bad content yields. The first group of tests registers sound content
 * in memory through a fixture, then spawns, clones, loads and dumps it. The later groups mostly
 * write files to a temporary folder, point a Runtime at it and compare each error's file, JSON
 * pointer and wording with what is expected. Files have to be on disk before the load that reads
 * them, and the folder has to outlive the Runtime. In the failed loads a good scene is loaded
 * first, so the tests can also show that it stays in place.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "TestComponents.h"
#include "engine/scene/JsonText.h"
#include "engine/scene/SceneDump.h"

using namespace engine;
using scenetest::Linker;
using scenetest::Recorder;
using scenetest::Survivor;

namespace {

Json J(const char* text) {
    return Json::parse(text);
}

// Content shared by the tests that need no files. GoogleTest builds a new fixture for each test,
// so every test starts with its own Runtime and freshly registered templates and scenes.
class ContentFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // The journal is reached through a free function and does not belong to the fixture.
        // Entries left by an earlier test would upset the exact counts of creation hooks below.
        scenetest::Journal().clear();
        scenetest::RegisterAll(rt.Types());
        auto& c = rt.Content();
        // Three reference forms appear in this content: "." is the object that holds the
        // component, a plain name such as "Camera" is looked up from that object, and a leading
        // slash starts at the top of the scene.
        c.AddTemplate("Drone", J(R"({"template": "Drone", "object": {
            "name": "Drone", "components": [{"type": "Linker", "target": {"ref": "Camera"},
                                            "recorder": {"ref": "Camera"}, "list": [{"ref": "."}, {"ref": "Camera"}]}],
            "children": [{"name": "Camera", "position": [0, 1, 0], "components": [{"type": "Recorder", "label": "cam"}]}]}})"));
        // States only what differs from Drone. The Linker entry adds rows and locks but no target,
        // Camera changes its height from 1 to 2, and Warhead is new, so the merge has to give one
        // Linker and two children.
        c.AddTemplate("Armed Drone", J(R"({"template": "Armed Drone", "base": "Drone", "object": {
            "name": "Armed Drone",
            "components": [{"type": "Linker", "rows": [{"name": "TBG7V", "yield": 3}], "locks": [true, false]}],
            "children": [{"name": "Camera", "position": [0, 2, 0]}, {"name": "Warhead"}]}})"));
        // The order of the objects matters to the dump test, which reads Player at index 1 and
        // Hidden at index 2. Player stacks three layers: Drone, then Armed Drone, then this
        // scene's own target.
        c.AddScene("Range", J(R"({"scene": "Range", "objects": [
            {"name": "Game Manager", "components": [{"type": "Recorder", "label": "gm"}]},
            {"template": "Armed Drone", "name": "Player", "position": [0, 10, 0],
             "components": [{"type": "Linker", "target": {"ref": "/Game Manager"}}]},
            {"name": "Hidden", "active": false, "components": [{"type": "Recorder", "label": "hidden"}]}]})"));
        // Carrier with id 2 is here to collide with the Carrier of id 1 that the survivor test
        // brings along from the scene before.
        c.AddScene("Next", J(R"({"scene": "Next", "objects": [{"name": "Floor"},
            {"name": "Carrier", "components": [{"type": "Survivor", "id": 2}]}]})"));
    }
    Runtime rt{RuntimeOptions{.headless = true, .headlessFrameTime = 0.02f}};
};

}  // namespace

// Two copies are needed: with one, a reference resolved once and then shared by all copies would
// look right. The second copy stands at x = 5, so its camera's position also shows which copy it
// belongs to.
TEST_F(ContentFixture, TemplateReferencesPointIntoEachCopy) {
    SceneObject* a = rt.GetScene().Spawn("Drone", {0, 0, 0}, Identity());
    SceneObject* b = rt.GetScene().Spawn("Drone", {5, 0, 0}, Identity());
    ASSERT_TRUE(a && b);
    Linker* la = a->Get<Linker>();
    Linker* lb = b->Get<Linker>();
    EXPECT_EQ(la->target.Get(), a->Find("Camera"));
    EXPECT_EQ(lb->target.Get(), b->Find("Camera"))
        << "the second copy still points at the first copy's camera";
    EXPECT_EQ(lb->recorder.Get(), b->Find("Camera")->Get<Recorder>());
    // The size is asserted before indexing, so a short list ends the test instead of reading past
    // its end.
    ASSERT_EQ(lb->list.size(), 2u);
    EXPECT_EQ(lb->list[0].Get(), b);
    EXPECT_NEAR(b->Find("Camera")->Position().x, 5, 1e-5f);
}

TEST_F(ContentFixture, BaseTemplatesMergeByRule) {
    SceneObject* d = rt.GetScene().Spawn("Armed Drone", {0, 0, 0}, Identity());
    ASSERT_TRUE(d);
    EXPECT_EQ(d->Name(), "Armed Drone");
    // Components merge by type. Appending the derived entry would leave two Linkers, one with the
    // references and one with the rows.
    EXPECT_EQ(d->GetAll<Linker>().size(), 1u)
        << "the derived Linker must merge into the base one, not add a second";
    Linker* l = d->Get<Linker>();
    EXPECT_EQ(l->target.Get(), d->Find("Camera"))
        << "fields the derived template leaves alone come from the base";
    ASSERT_EQ(l->rows.size(), 1u);
    EXPECT_EQ(l->rows[0].name, "TBG7V");
    EXPECT_EQ(l->rows[0].yield, 3);
    EXPECT_EQ(l->locks, (std::vector<bool>{true, false}));
    EXPECT_EQ(d->Find("Camera")->LocalPosition().y, 2) << "children merge by name";
    // Camera and Warhead. If the derived Camera were added beside the base one instead of merged
    // by name, the count would be 3.
    EXPECT_EQ(d->ChildCount(), 2u);
}

TEST_F(ContentFixture, CloneRemapsInsideReferencesAndKeepsOutsideOnes) {
    SceneObject* outside = rt.GetScene().CreateObject("Outside");
    SceneObject* d = rt.GetScene().Spawn("Drone", {0, 0, 0}, Identity());
    // The template fills list with two entries, the object itself and its Camera, so the outside
    // object lands at index 2, where the clone is checked below.
    d->Get<Linker>()->list.push_back(outside->Self());
    // A reference to something within the cloned tree has to move to the matching object in the
    // copy, while one that leaves the tree keeps its target. Both kinds sit in the same list here,
    // so the choice has to be made entry by entry.
    SceneObject* copy = rt.GetScene().Clone(*d, {1, 0, 0}, Identity());
    ASSERT_TRUE(copy);
    Linker* l = copy->Get<Linker>();
    EXPECT_EQ(l->target.Get(), copy->Find("Camera"));
    EXPECT_EQ(l->list[0].Get(), copy);
    EXPECT_EQ(l->list[2].Get(), outside);
}

TEST_F(ContentFixture, SceneLoadsWithInstancesOverridesAndHiddenObjects) {
    ASSERT_TRUE(rt.LoadSceneNow("Range"));
    Scene& s = rt.GetScene();
    EXPECT_EQ(s.Name(), "Range");
    SceneObject* player = s.Find("/Player");
    ASSERT_TRUE(player);
    EXPECT_EQ(player->Position().y, 10);
    EXPECT_EQ(player->Get<Linker>()->target.Get(), s.Find("/Game Manager"))
        << "scene override of a reference";
    // The scene's Linker entry sets only target, so the row from Armed Drone has to survive this
    // second merge.
    EXPECT_EQ(player->Get<Linker>()->rows.size(), 1u);
    auto& j = scenetest::Journal();
    // Hidden is loaded with "active": false, so its Recorder may exist but must not have written
    // its creation entry. The count for gm shows that the journal does record active objects.
    EXPECT_EQ(std::count(j.begin(), j.end(), "hidden:created"), 0) << "a hidden object ran its creation hook";
    EXPECT_EQ(std::count(j.begin(), j.end(), "gm:created"), 1);
}

TEST_F(ContentFixture, BackgroundLoadReportsProgressAndSwitchesAtFrameEnd) {
    ASSERT_TRUE(rt.LoadSceneNow("Range"));
    auto op = rt.LoadSceneInBackground("Next");
    // Starts below any valid progress, so that a first reading of 0 passes the comparison in the
    // loop.
    float last = -1;
    // Files are read on a worker thread, so the load takes wall time rather than a number of frames.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The deadline keeps a load that never completes from hanging the run: the loop ends and the
    // assertion on done fails instead.
    while (!op->done && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // Checked before the frame runs, not after it. The frame that sets done also switches the
        // scene, and the loop then ends, so this line is never reached with "Next" already in
        // place.
        EXPECT_EQ(rt.GetScene().Name(), "Range") << "the scene switched before the load completed";
        rt.RunFrames(1);
        EXPECT_GE(op->progress, last);
        last = op->progress;
    }
    ASSERT_TRUE(op->done);
    EXPECT_FALSE(op->failed);
    EXPECT_EQ(op->progress, 1.0f);
    EXPECT_EQ(rt.GetScene().Name(), "Next");
    EXPECT_EQ(rt.GetScene().Find("/Player"), nullptr);
}

TEST_F(ContentFixture, SurvivorIsASingleInstanceAcrossScenes) {
    SceneObject* first = rt.GetScene().CreateObject("Carrier");
    // Id 1 marks the instance that travels. Without different ids, one remaining Survivor would
    // not show which of the two had been kept.
    first->Add<Survivor>()->id = 1;
    ASSERT_TRUE(rt.LoadSceneNow("Next"));  // holds a second Carrier with id 2
    rt.RunFrames(1);
    auto all = rt.GetScene().FindComponents<Survivor>(true);
    ASSERT_EQ(all.size(), 1u) << "a second copy of the carrier survived";
    EXPECT_EQ(all[0]->id, 1) << "the copy that came along must win over the scene's own";
    // Range has no Carrier of its own, so the one found here can only be the instance carried
    // through both loads.
    ASSERT_TRUE(rt.LoadSceneNow("Range"));
    EXPECT_EQ(rt.GetScene().FindComponents<Survivor>(true).size(), 1u);
}

TEST_F(ContentFixture, DumpHoldsTransformsAndReflectedFields) {
    ASSERT_TRUE(rt.LoadSceneNow("Range"));
    // The dump shows the merged state, not the scene file's text: Player has the target set by the
    // scene and the row set by its template in one component. References are written as paths from
    // the top of the scene.
    Json d = DumpScene(rt.GetScene());
    EXPECT_EQ(d["scene"], "Range");
    const Json& player = d["objects"][1];
    EXPECT_EQ(player["name"], "Player");
    EXPECT_EQ(player["position"][1], 10.0);
    EXPECT_EQ(player["components"][0]["type"], "Linker");
    EXPECT_EQ(player["components"][0]["fields"]["target"]["ref"], "/Game Manager");
    EXPECT_EQ(player["components"][0]["fields"]["rows"][0]["name"], "TBG7V");
    EXPECT_EQ(d["objects"][2]["active"], false);
}

// ---- loader errors ----

namespace {
// One broken scene and the error it has to produce. The Runtime is built in the test body rather
// than in a fixture because the files must exist first.
struct BadContent {
    // Also becomes the test's name through Name(), so it must stay unique after its punctuation
    // and spaces turn into underscores.
    const char* what;
    const char* scene;          // the scene file's text
    const char* expectPointer;  // JSON pointer the error must name
    const char* expectText;     // part of the sentence
};

class LoaderErrors : public ::testing::TestWithParam<BadContent> {};

// Pointers count array entries from 0 and end at the faulty value or key: a misspelt key in the
// first row of the first component gives /objects/0/components/0/rows/0/yeld. A missing key is
// named where it belongs, as with /objects. Text that breaks off right after the opening bracket
// of objects is placed at /objects/0, where the next entry would start. The number cases differ in
// kind: 1e400 does not fit a double, while -1e39 does but exceeds the float range of about 3.4e38.
const BadContent kBad[] = {
    {"unknown component", R"({"scene":"S","objects":[{"name":"A","components":[{"type":"Nope"}]}]})",
     "/objects/0/components/0/type", "unknown component type \"Nope\""},
    {"unknown field",
     R"({"scene":"S","objects":[{"name":"A","components":[{"type":"Recorder","lable":"x"}]}]})",
     "/objects/0/components/0/lable", "no field \"lable\""},
    {"wrong field type",
     R"({"scene":"S","objects":[{"name":"A","components":[{"type":"Recorder","label":5}]}]})",
     "/objects/0/components/0/label", "expected a text"},
    {"bad reference",
     R"({"scene":"S","objects":[{"name":"A","components":[{"type":"Linker","target":{"ref":"/Nobody"}}]}]})",
     "/objects/0/components/0/target", "names no object"},
    {"reference without the component",
     R"({"scene":"S","objects":[{"name":"A","components":[{"type":"Linker","recorder":{"ref":"/A"}}]}]})",
     "/objects/0/components/0/recorder", "has no component"},
    {"unknown template", R"({"scene":"S","objects":[{"template":"Ghost"}]})", "/objects/0/template",
     "no template named \"Ghost\""},
    {"unknown layer", R"({"scene":"S","objects":[{"name":"A","layer":"Nowhere"}]})", "/objects/0/layer",
     "unknown layer"},
    {"bad vector", R"({"scene":"S","objects":[{"name":"A","position":[1,2]}]})", "/objects/0/position",
     "array of 3 numbers"},
    {"bad row",
     R"({"scene":"S","objects":[{"name":"A","components":[{"type":"Linker","rows":[{"name":"x","yeld":2}]}]}]})",
     "/objects/0/components/0/rows/0/yeld", "no field \"yeld\""},
    {"override into a template",
     R"({"scene":"S","objects":[{"template":"Drone","components":[{"type":"Linker","target":7}]}]})",
     "/objects/0/components/0/target", "expected a reference"},
    {"bad object holding references",
     R"({"scene":"S","objects":[{"name":"A","components":[{"type":"Linker","target":{"ref":"/B"},"list":[{"ref":"/B"}]},{"type":"Recorder","label":false}]},{"name":"B"}]})",
     "/objects/0/components/1/label", "expected a text"},
    {"not JSON", R"({"scene":"S","objects":[)", "/objects/0", "not valid JSON"},
    {"number beyond a double", R"({"scene":"S","objects":[{"name":"A","position":[0,1e400,0]}]})",
     "/objects/0/position/1", "a number is out of range (1e400)"},
    {"number beyond a float", R"({"scene":"S","objects":[{"name":"A","position":[0,-1e39,0]}]})",
     "/objects/0/position/1", "out of range"},
    {"number beyond a double in a field",
     R"({"scene":"S","objects":[{"name":"A","components":[{"type":"Recorder","label":"x","n":1e999}]}]})",
     "/objects/0/components/0/n", "a number is out of range"},
    {"reserved id key", R"({"scene":"S","objects":[{"name":"A","$id":"x"}]})", "/objects/0/$id",
     "reserved for the loader"},
    {"reserved source key", R"({"scene":"S","objects":[{"template":"Drone","$fsrc":5}]})", "/objects/0/$fsrc",
     "reserved for the loader"},
    {"reserved key in a component",
     R"({"scene":"S","objects":[{"name":"A","components":[{"type":"Recorder","$src":[1]}]}]})",
     "/objects/0/components/0/$src", "reserved for the loader"},
    {"component that is a number",
     R"({"scene":"S","objects":[{"name":"A","components":[{"type":"Recorder"},3]}]})",
     "/objects/0/components/1", "a component is a JSON object, found an integer"},
    {"child that is a text", R"({"scene":"S","objects":[{"name":"A","children":[{"name":"B"},"C"]}]})",
     "/objects/0/children/1", "an object is a JSON object, found a text"},
    {"template named by a number", R"({"scene":"S","objects":[{"name":"A","children":[{"template":3}]}]})",
     "/objects/0/children/0/template", "names a template, found"},
    {"no objects", R"({"scene":"S"})", "/objects", "needs an \"objects\" array"},
};

std::string Name(const ::testing::TestParamInfo<BadContent>& info) {
    std::string n = info.param.what;
    // GoogleTest takes only letters, digits and underscores in parameter names, so "not JSON"
    // becomes "not_JSON". The cast is needed because isalnum is undefined for negative char
    // values.
    for (char& c : n)
        if (!isalnum(static_cast<unsigned char>(c))) c = '_';
    return n;
}
}  // namespace

TEST_P(LoaderErrors, NameTheFileAndPointerAndKeepThePreviousScene) {
    const BadContent& bad = GetParam();
    namespace fs = std::filesystem;
    // The process id keeps test processes that run at the same time out of each other's folders.
    fs::path dir = fs::temp_directory_path() / ("strikefeed-content-" + std::to_string(::getpid()));
    fs::create_directories(dir / "scenes");
    fs::create_directories(dir / "templates");
    // The stream is a temporary, so it is flushed and closed at the end of the statement, before
    // the Runtime reads the file.
    std::ofstream(dir / "scenes" / "s.json") << bad.scene;
    std::ofstream(dir / "scenes" / "good.json") << R"({"scene":"Good","objects":[{"name":"Keep"}]})";
    // Needed by the rows that use the Drone template. Without it they would fail with an unknown
    // template instead of the fault they are about.
    std::ofstream(dir / "templates" / "drone.json")
        << R"({"template":"Drone","object":{"name":"Drone","components":[{"type":"Linker"}]}})";
    {
        // The Runtime lives in an inner block so that it is destroyed before its content folder is
        // removed.
        Runtime rt(RuntimeOptions{.headless = true, .contentDir = dir.string()});
        scenetest::RegisterAll(rt.Types());
        ASSERT_TRUE(rt.LoadSceneNow("Good"));
        LogCapture quiet;
        std::vector<ContentError> errors;
        // A file that breaks off after its name is still known by that name.
        std::string sceneName = std::string(bad.scene).find("\"S\"") != std::string::npos ? "S" : "s";
        EXPECT_FALSE(rt.LoadSceneNow(sceneName, &errors)) << bad.what;
        // Has to hold before errors[0] is used in the failure message further down.
        ASSERT_FALSE(errors.empty());
        bool found = false;
        // File, pointer and text must all match within the same error. Further errors beside it
        // are accepted, since one fault may lead to others.
        for (auto& e : errors)
            found |= e.file == "scenes/s.json" && e.pointer == bad.expectPointer &&
                     e.message.find(bad.expectText) != std::string::npos;
        EXPECT_TRUE(found) << bad.what << ": got " << errors[0].Text();
        EXPECT_EQ(rt.GetScene().Name(), "Good") << "a bad scene replaced the running one";
        EXPECT_NE(rt.GetScene().Find("/Keep"), nullptr);
        // The checker goes through the whole folder without loading a scene into play, and has to
        // notice the same fault.
        auto all = rt.Content().CheckAll();
        EXPECT_FALSE(all.empty()) << "the content checker missed: " << bad.what;
    }
    fs::remove_all(dir);
}

// Makes one separately named test from each row of kBad, so a new kind of bad file needs only a
// new row.
INSTANTIATE_TEST_SUITE_P(BadFiles, LoaderErrors, ::testing::ValuesIn(kBad), Name);

// A extends B and B extends A, so following the bases would never end. Spawn has to notice the
// loop, log it and return null, and neither it nor the spawn of an unknown name may leave objects
// in the scene.
TEST(TemplateErrors, BaseCyclesAndBrokenTemplatesFailCleanly) {
    Runtime rt;
    scenetest::RegisterAll(rt.Types());
    rt.Content().AddTemplate("A", J(R"({"template":"A","base":"B","object":{"name":"A"}})"),
                             "templates/a.json");
    rt.Content().AddTemplate("B", J(R"({"template":"B","base":"A","object":{"name":"B"}})"),
                             "templates/b.json");
    LogCapture cap;
    EXPECT_EQ(rt.GetScene().Spawn("A", {}, Identity()), nullptr);
    EXPECT_TRUE(cap.Contains(LogLevel::Error, "extends itself"));
    EXPECT_EQ(rt.GetScene().Spawn("Missing", {}, Identity()), nullptr);
    EXPECT_EQ(rt.GetScene().ObjectCount(), 0u) << "a failed spawn left half an object behind";
}

// ---- faults that used to abort the game, and faults hidden behind others ----

namespace {

// A content folder on disk, so files are read the way the game reads them.
class ContentDir {
public:
    // Removes what an interrupted run may have left under the same name before creating the two
    // subfolders that Write() relies on.
    explicit ContentDir(const std::string& name)
        : dir_(std::filesystem::temp_directory_path() /
               ("strikefeed-" + name + "-" + std::to_string(::getpid()))) {
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_ / "scenes");
        std::filesystem::create_directories(dir_ / "templates");
    }
    // The object owns its folder, so it is handed on by reference: a copy's destructor would
    // delete the files while the original is still in use. Declare it before any Runtime that
    // reads from it, so that the Runtime goes first.
    ~ContentDir() { std::filesystem::remove_all(dir_); }
    void Write(const std::string& file, const std::string& text) { std::ofstream(dir_ / file) << text; }
    std::string Dir() const { return dir_.string(); }

private:
    std::filesystem::path dir_;
};

// The errors of a failed load of `scene` from `content`, which also holds a good scene that stays.
std::vector<ContentError> FailedLoad(ContentDir& content, const std::string& scene) {
    // Written before the Runtime is built, as are the caller's own files, so everything is in the
    // folder when content is first read.
    content.Write("scenes/good.json", R"({"scene":"Good","objects":[{"name":"Keep"}]})");
    Runtime rt(RuntimeOptions{.headless = true, .contentDir = content.Dir()});
    scenetest::RegisterAll(rt.Types());
    // EXPECT is used throughout because GoogleTest's ASSERT macros return without a value and
    // cannot be used in a function that returns one. The list may therefore come back empty, and
    // callers check its size before indexing.
    EXPECT_TRUE(rt.LoadSceneNow("Good"));
    LogCapture quiet;
    std::vector<ContentError> errors;
    EXPECT_FALSE(rt.LoadSceneNow(scene, &errors));
    EXPECT_EQ(rt.GetScene().Name(), "Good") << "a bad scene replaced the running one";
    EXPECT_NE(rt.GetScene().Find("/Keep"), nullptr);
    return errors;
}

std::string AllText(const std::vector<ContentError>& errors) {
    std::string out;
    for (auto& e : errors)
        out += e.Text() + "\n";
    return out;
}

}  // namespace

// The scene file is sound in each case; the fault lies in the template it overrides. The error has
// to name templates/t.json and the place there, although it is the scene that was asked for.
TEST(ContentFaults, BadTemplateValuesUnderASceneOverrideAreReported) {
    struct Case {
        const char* what;
        const char* templ;
        const char* instance;  // the scene's override of the template
        const char* pointer;   // in templates/t.json
        const char* text;
    };
    // Merging matches components by type and children by name, so each override makes the loader
    // look through the template's entries, including one whose type or name is no text. In the
    // first case the search for Linker has to get past a type of 5 and still report it.
    const Case cases[] = {
        {"component type is a number",
         R"({"template":"T","object":{"name":"T","components":[{"type":5},{"type":"Linker"}]}})",
         R"({"template":"T","components":[{"type":"Linker","locks":[true]}]})", "/object/components/0/type",
         "needs a \"type\""},
        {"component type is an object",
         R"({"template":"T","object":{"name":"T","components":[{"type":{"a":1}}]}})",
         R"({"template":"T","components":[{"type":"Linker"}]})", "/object/components/0/type",
         "needs a \"type\""},
        {"component is a number",
         R"({"template":"T","object":{"name":"T","components":[7,{"type":"Linker"}]}})",
         R"({"template":"T","components":[{"type":"Linker","locks":[true]}]})", "/object/components/0",
         "a component is a JSON object"},
        {"child name is a number", R"({"template":"T","object":{"name":"T","children":[{"name":7}]}})",
         R"({"template":"T","children":[{"name":"Camera","position":[0,1,0]}]})", "/object/children/0/name",
         "a name is a text"},
    };
    for (const Case& c : cases) {
        // Built anew in each round. The previous round's folder is gone by then, so no case sees
        // another's files.
        ContentDir content("override");
        content.Write("templates/t.json", c.templ);
        content.Write("scenes/s.json", std::string(R"({"scene":"S","objects":[)") + c.instance + "]}");
        auto errors = FailedLoad(content, "S");
        bool found = false;
        for (auto& e : errors)
            found |= e.file == "templates/t.json" && e.pointer == c.pointer &&
                     e.message.find(c.text) != std::string::npos;
        EXPECT_TRUE(found) << c.what << ": got\n" << AllText(errors);
    }
}

TEST(ContentFaults, DeepNestingIsRefusedWithItsPlace) {
    // Arrays and objects are tried separately, as either can nest without limit.
    for (const char* open : {"[", "{\"a\":"}) {
        ContentDir content("deep");
        std::string deep;
        // The 100000 levels are never closed, so the text is also incomplete. The single error
        // expected below must be the one about depth, which means that reading stops at the limit
        // and not at the end of the text.
        for (int i = 0; i < 100000; ++i)
            deep += open;
        content.Write("scenes/s.json", R"({"scene":"S","objects":[{"name":"A","position":)" + deep);
        auto errors = FailedLoad(content, "S");
        ASSERT_EQ(errors.size(), 1u) << AllText(errors);
        EXPECT_EQ(errors[0].file, "scenes/s.json");
        // A search from the end that may only match at index 0 is a test for a prefix. The rest of
        // the pointer is left open because it depends on which opener was repeated.
        EXPECT_EQ(errors[0].pointer.rfind("/objects/0/position/", 0), 0u) << errors[0].Text();
        EXPECT_NE(errors[0].message.find("nests deeper than " + std::to_string(kMaxJsonDepth)),
                  std::string::npos)
            << errors[0].Text();
    }
}

TEST(ContentFaults, ABrokenTemplateIsNamedOnceNotForEveryInstance) {
    // Three faults met at different points: broken syntax, a reserved key and a number beyond a
    // double. In the first the name comes before the break, so the template can still be known as
    // Crate.
    const char* brokenTemplates[] = {
        R"({"template":"Crate","object":{"name":"Crate",)",                   // cut off after its name
        R"({"template":"Crate","object":{"name":"Crate","$id":1}})",          // a reserved key
        R"({"template":"Crate","object":{"name":"Crate","scale":[1e500]}})",  // out of range
    };
    for (const char* templ : brokenTemplates) {
        ContentDir content("broken-template");
        content.Write("templates/crate.json", templ);
        std::string objects;
        // Thirty instances that differ only in x. The comma goes before every entry except the
        // first, which keeps the array valid JSON.
        for (int i = 0; i < 30; ++i)
            objects += std::string(i ? "," : "") + R"({"template":"Crate","position":[)" + std::to_string(i) +
                       ",0,0]}";
        content.Write("scenes/yard.json", R"({"scene":"Yard","objects":[)" + objects + "]}");
        auto errors = FailedLoad(content, "Yard");
        // One error for the template, not one for each of the 30 instances, and none that calls
        // Crate unknown.
        ASSERT_EQ(errors.size(), 1u) << templ << ":\n" << AllText(errors);
        EXPECT_EQ(errors[0].file, "templates/crate.json") << errors[0].Text();

        // A fresh Runtime on the same folder, so the checker's answer owes nothing to the failed
        // load. It has to give the same single error, word for word.
        Runtime rt(RuntimeOptions{.headless = true, .contentDir = content.Dir()});
        scenetest::RegisterAll(rt.Types());
        auto all = rt.Content().CheckAll();
        ASSERT_EQ(all.size(), 1u) << templ << ":\n" << AllText(all);
        EXPECT_EQ(all[0].Text(), errors[0].Text());
    }
}

TEST(ContentFaults, TheCheckerListsEveryFaultOfAFile) {
    ContentDir content("every-fault");
    content.Write("templates/drone.json", R"({"template":"Drone","object":{"name":"Drone","tag":7}})");
    // The faults are chosen to hide one another. Object 1 refers to /C, which has a bad position
    // of its own but still counts as existing, so the error is about the missing component. Object
    // 3 uses the faulty Drone and gets no error of its own, because the template's is listed
    // already.
    content.Write("scenes/s.json", R"({"scene":"S","objects":[
        {"name":"A","components":[{"type":"Recorder","lable":"x"},{"type":"Linker","target":{"ref":"/Nobody"}}]},
        {"name":"B","components":[{"type":"Linker","recorder":{"ref":"/C"},"target":{"ref":"/Ghost"}}]},
        {"template":"Missing"},
        {"template":"Drone"},
        {"name":"C","position":[1,2]}]})");
    Runtime rt(RuntimeOptions{.headless = true, .contentDir = content.Dir()});
    scenetest::RegisterAll(rt.Types());
    std::vector<std::string> texts;
    for (auto& e : rt.Content().CheckAll())
        texts.push_back(e.Text());
    // The order in which the checker reports is not part of the test. Sorting makes the comparison
    // depend on content alone, so the expected list has to be kept in sorted order too.
    std::sort(texts.begin(), texts.end());
    std::vector<std::string> expected = {
        "scenes/s.json at /objects/0/components/0/lable: Recorder has no field \"lable\"",
        "scenes/s.json at /objects/0/components/1/target: the reference \"/Nobody\" names no object",
        "scenes/s.json at /objects/1/components/0/recorder: the object \"/C\" has no component of the type "
        "this field needs",
        "scenes/s.json at /objects/1/components/0/target: the reference \"/Ghost\" names no object",
        "scenes/s.json at /objects/2/template: no template named \"Missing\"",
        "scenes/s.json at /objects/4/position: expected an array of 3 numbers, found an array",
        "templates/drone.json at /object/tag: a tag is a text, found an integer",
    };
    // Comparing the whole lists catches surplus errors as well as missing ones.
    EXPECT_EQ(texts, expected);
}

TEST(ContentFaults, TemplatesThatMultiplyAreStoppedWithAnError) {
    // Each level holds ten of the next: a million objects from six small files.
    ContentDir content("multiply");
    // L0 to L4 each hold ten instances of the next level, and the level < 5 test leaves L5 without
    // children. One L0 thus expands to 1 + 10 + 100 + 1000 + 10000 + 100000 = 111111 objects, just
    // above the limit of 100000. With one level fewer it would be 11111 and the scene would load.
    for (int level = 0; level < 6; ++level) {
        std::string kids;
        for (int i = 0; level < 5 && i < 10; ++i)
            kids += std::string(i ? "," : "") + R"({"template":"L)" + std::to_string(level + 1) +
                    R"(","name":"k)" + std::to_string(i) + "\"}";
        content.Write("templates/l" + std::to_string(level) + ".json",
                      R"({"template":"L)" + std::to_string(level) + R"(","object":{"name":"L","children":[)" +
                          kids + "]}}");
    }
    content.Write("scenes/s.json", R"({"scene":"S","objects":[{"template":"L0"}]})");
    auto errors = FailedLoad(content, "S");
    // Expansion has to stop at the first breach of the limit. Carrying on would report it again
    // for the branches that remain.
    ASSERT_EQ(errors.size(), 1u) << AllText(errors);
    EXPECT_NE(errors[0].message.find("expand to more than 100000 objects"), std::string::npos)
        << errors[0].Text();
}
