// The bytes as a scene the game opens and plays for a few frames, with every module running. A scene
// with errors must be refused and leave the running scene in place.
#include "engine/core/Random.h"
#include "engine/scene/Content.h"
#include "engine/scene/JsonText.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/Scene.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    engine::Runtime& rt = fuzz::SharedRuntime(true);
    engine::GlobalRandom().Seed(1);
    engine::Json doc;
    std::vector<engine::ContentError> errors;
    if (!engine::ParseJsonText(fuzz::Text(data, size), "scenes/fuzz.json", doc, errors)) return 0;
    // One name for every input, so the library holds one fuzzed scene at a time.
    const std::string name = "Fuzz Run";
    rt.Content().AddScene(name, std::move(doc), "scenes/fuzz.json");
    std::string before = rt.GetScene().Name();
    if (!rt.LoadSceneNow(name, &errors)) {
        if (errors.empty()) fuzz::Broken("a scene was refused without an error");
        for (auto& e : errors)
            if (e.file.empty() || e.message.empty()) fuzz::Broken("an error that names no file: " + e.Text());
        if (rt.GetScene().Name() != before) fuzz::Broken("a refused scene replaced the running one");
        return 0;
    }
    for (int i = 0; i < 5; ++i)
        rt.Frame(1.0f / 60);
    return 0;
}
