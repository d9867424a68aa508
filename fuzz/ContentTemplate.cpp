// The bytes as a template file beside the shipped ones: checked on its own, then used twice by a scene
// that overrides its values, as a scene file would.
#include "engine/scene/Content.h"
#include "engine/scene/Runtime.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    engine::Runtime& rt = fuzz::SharedRuntime(false);
    engine::ContentLibrary library(rt.Content().Dir(), rt.Types());
    library.ShareEntriesOf(fuzz::ShippedContent());
    std::string name =
        library.AddFileText(engine::ContentKind::Template, "templates/fuzz.json", fuzz::Text(data, size));
    for (auto& e : library.CheckTemplate(name))
        if (e.file.empty() || e.message.empty()) fuzz::Broken("an error that names no file: " + e.Text());

    // Overrides reach into the template's components (by type) and children (by name), so use the
    // template's own ones where it has them.
    engine::Json instance = {{"template", name}, {"position", {1, 2, 3}}};
    engine::Json expanded;
    std::vector<engine::ContentError> ignored;
    if (library.ExpandTemplate(name, expanded, ignored)) {
        engine::Json comps = engine::Json::array();
        if (auto c = expanded.find("components"); c != expanded.end() && c->is_array())
            for (auto& comp : *c)
                if (comp.is_object() && comp.contains("type"))
                    comps.push_back({{"type", comp["type"]}, {"enabled", false}});
        engine::Json kids = engine::Json::array();
        if (auto c = expanded.find("children"); c != expanded.end() && c->is_array())
            for (auto& kid : *c)
                if (kid.is_object() && kid.contains("name"))
                    kids.push_back({{"name", kid["name"]}, {"active", false}});
        instance["components"] = comps;
        instance["children"] = kids;
    }
    engine::Json scene = {{"scene", "Fuzz Yard"},
                          {"objects", {instance, {{"template", name}, {"name", "Second"}}}}};
    library.AddScene("Fuzz Yard", scene, "scenes/fuzz-yard.json");
    for (auto& e : library.CheckScene("Fuzz Yard"))
        if (e.file.empty() || e.message.empty()) fuzz::Broken("an error that names no file: " + e.Text());
    return 0;
}
