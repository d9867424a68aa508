/*
 * Builds a JSON tree from live scene objects without changing them. The scene dump records the
 * name and clock, then hands each root to the object dump, which calls itself for the children, so
 * nesting in the output mirrors the hierarchy and keeps its order.
 */
#include "engine/scene/SceneDump.h"

#include "engine/scene/Runtime.h"
#include "engine/scene/TypeRegistry.h"

namespace engine {

Json DumpObject(const SceneObject& o) {
    SaveContext ctx;  // absolute paths for every reference
    Json j;
    j["name"] = o.Name();
    j["path"] = o.Path();
    j["tag"] = o.Tag();
    // A layer index without a registered name gives an empty string here.
    j["layer"] = layers::Name(o.Layer());
    j["active"] = o.ActiveSelf();
    j["activeInHierarchy"] = o.ActiveInHierarchy();
    Vec3 p = o.Position(), e = o.EulerAngles();
    j["position"] = {p.x, p.y, p.z};
    j["euler"] = {e.x, e.y, e.z};
    Json comps = Json::array();
    // Disabled components are written too, as are inactive children below; their flags tell them
    // apart.
    for (auto& c : o.Components()) {
        Json cj;
        cj["type"] = c->Type().name;
        cj["enabled"] = c->Enabled();
        cj["fields"] = c->Type().WriteFields(c.get(), ctx);
        comps.push_back(std::move(cj));
    }
    j["components"] = std::move(comps);
    Json kids = Json::array();
    for (auto& ch : o.Children())
        kids.push_back(DumpObject(*ch));
    j["children"] = std::move(kids);
    return j;
}

Json DumpScene(const Scene& scene) {
    Json j;
    j["scene"] = scene.Name();
    j["time"] = scene.GetRuntime().time.time;
    j["frame"] = scene.GetRuntime().time.frameCount;
    Json objs = Json::array();
    for (auto& r : scene.Roots())
        objs.push_back(DumpObject(*r));
    j["objects"] = std::move(objs);
    return j;
}

}  // namespace engine
