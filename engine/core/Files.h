// Files written whole: the bytes go to a "<path>.part" file that is then renamed over `path`, so a crash
// or a full disk never leaves half a file where a reader looks.
#pragma once

#include <string>
#include <string_view>

namespace engine {

// Makes the missing folders of `path`, writes `bytes` and replaces `path`; on failure says why in
// `error`, leaves any earlier file at `path` as it was and removes the part file.
bool ReplaceFile(const std::string& path, std::string_view bytes, std::string& error);

}  // namespace engine
