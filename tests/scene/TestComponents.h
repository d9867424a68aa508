// Small components for the scene tests: they write each hook they receive into a shared journal.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/scene/Runtime.h"

namespace scenetest {

// A static local of an inline function is one object for the whole program, so the test sources
// that include this header share one journal. It is never cleared by itself; fixtures must do
// that.
inline std::vector<std::string>& Journal() {
    static std::vector<std::string> j;
    return j;
}

// Each hook reads label as it runs, so changing the label affects later entries only.
class Recorder : public engine::Component {
public:
    std::string label = "r";
    void OnCreated() override { Journal().push_back(label + ":created"); }
    void OnEnabled() override { Journal().push_back(label + ":enabled"); }
    void OnFirstFrame() override { Journal().push_back(label + ":first"); }
    void OnPhysicsStep() override { Journal().push_back(label + ":step"); }
    void OnFrame() override { Journal().push_back(label + ":frame"); }
    void OnAfterFrame() override { Journal().push_back(label + ":after"); }
    void OnDisabled() override { Journal().push_back(label + ":disabled"); }
    void OnDestroyed() override { Journal().push_back(label + ":destroyed"); }
    static void Describe(engine::Describer<Recorder>& d) { d.Field("label", &Recorder::label); }
};

// Not a component, but described the same way, so that it can serve as the element type of
// Linker::rows.
struct Row {
    std::string name;
    float yield = 1;
    static void Describe(engine::Describer<Row>& d) {
        d.Field("name", &Row::name).Field("yield", &Row::yield);
    }
};

// Gathers varied field kinds in one component: handles to an object and to a component, lists of
// handles, structs and bools, and a vector. The counters calls and lastFloat are left out of
// Describe; they only show that Ping and SetValue were reached.
class Linker : public engine::Component {
public:
    engine::Handle<engine::SceneObject> target;
    engine::Handle<Recorder> recorder;
    std::vector<engine::Handle<engine::SceneObject>> list;
    std::vector<Row> rows;
    std::vector<bool> locks;
    engine::Vec4 color{1, 1, 1, 1};
    int calls = 0;
    float lastFloat = 0;
    void Ping() { ++calls; }
    void SetValue(float v) { lastFloat = v; }
    static void Describe(engine::Describer<Linker>& d) {
        d.Field("target", &Linker::target)
            .Field("recorder", &Linker::recorder)
            .Field("list", &Linker::list)
            .Field("rows", &Linker::rows)
            .Field("locks", &Linker::locks)
            .Field("color", &Linker::color);
        d.Method("Ping", &Linker::Ping).Method("SetValue", &Linker::SetValue);
    }
};

// Keeps itself across scene changes; a second copy destroys itself when it is created.
class Survivor : public engine::Component {
public:
    int id = 0;
    void OnCreated() override {
        // The search also returns this component, hence the test against this. Copies already
        // being destroyed don't count, so a new one may take their place.
        for (Survivor* s : GetScene().FindComponents<Survivor>(true))
            if (s != this && !s->IsDestroying()) {
                GetScene().Destroy(&Object());
                // Destroy is deferred and this object still exists here, so returning keeps it
                // from being marked to survive.
                return;
            }
        GetScene().KeepAcrossScenes(&Object());
    }
    static void Describe(engine::Describer<Survivor>& d) { d.Field("id", &Survivor::id); }
};

// Fills the registry of one Runtime, so each new Runtime needs its own call.
inline void RegisterAll(engine::TypeRegistry& types) {
    types.Register<Recorder>("Recorder");
    types.Register<Linker>("Linker");
    types.Register<Survivor>("Survivor");
}

}  // namespace scenetest
