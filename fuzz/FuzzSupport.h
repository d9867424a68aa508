// Shared by the fuzz targets: the game's runtime set up once per process, and the shipped templates
// parsed once, so each input costs only its own work.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/Reflection.h"

namespace engine {
class Runtime;
class ContentLibrary;
}  // namespace engine

namespace fuzz {

// A headless runtime over the shipped content with every game component registered. `withModules`
// also installs the systems (physics, navigation, UI, audio) so scenes can run frames.
engine::Runtime& SharedRuntime(bool withModules);

// The shipped templates, read once; a fuzzed file joins a copy of this library that shares them.
const engine::ContentLibrary& ShippedContent();

inline std::string_view Text(const uint8_t* data, size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// Stops the run (a finding) when a rule the code promises is broken.
[[noreturn]] void Broken(const std::string& what);

}  // namespace fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
