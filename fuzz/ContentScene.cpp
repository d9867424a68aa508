// The bytes as a scene file in the shipped content: indexed, expanded, built and checked as
// --check-content does. Every fault must come back as errors naming the file; nothing may throw.
#include "engine/scene/Content.h"
#include "engine/scene/Runtime.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    engine::Runtime& rt = fuzz::SharedRuntime(false);
    engine::ContentLibrary library(rt.Content().Dir(), rt.Types());
    library.ShareEntriesOf(fuzz::ShippedContent());
    const std::string file = "scenes/fuzz.json";
    std::string name = library.AddFileText(engine::ContentKind::Scene, file, fuzz::Text(data, size));

    auto errors = library.CheckScene(name);
    for (auto& e : errors)
        if (e.file.empty() || e.message.empty()) fuzz::Broken("an error that names no file: " + e.Text());
    return 0;
}
