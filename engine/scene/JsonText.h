// Reading JSON that players and modders write: content files, input timelines. Every fault in the text
// becomes one ContentError naming the file, the JSON pointer where reading stopped and a plain sentence;
// nothing is thrown.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/Reflection.h"

namespace engine {

// Nesting deeper than this is refused: no hand-written or generated file comes close, and deeper trees
// would exhaust the stack in the code that walks them.
constexpr int kMaxJsonDepth = 200;

// Parses `text`. On a fault adds one error and returns false; `out` then holds what was read before the
// fault (so a caller can still recover, say, the file's name key).
bool ParseJsonText(std::string_view text, const std::string& file, Json& out,
                   std::vector<ContentError>& errors);
// Reads and parses the file at `path`; errors name it as `file`.
bool ReadJsonFile(const std::string& path, const std::string& file, Json& out,
                  std::vector<ContentError>& errors);

}  // namespace engine
