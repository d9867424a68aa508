// Navigation mesh files on disk: a mesh's saved form (NavMesh::Save) deflated with zlib behind a short
// header, so a shipped or kept mesh takes a fraction of its size in memory. A file holding the saved
// form as it is (an older kept mesh) is read too.
#pragma once

#include <string>
#include <string_view>

namespace engine {

// The file's bytes for a saved mesh.
std::string PackNavFile(std::string_view saved);
// The saved mesh a file holds. False, with `error` a phrase to follow "the file", when it is cut short or
// its compressed data is damaged.
bool UnpackNavFile(std::string_view file, std::string& saved, std::string& error);

// Reads a file and unpacks it. False with `error` when it cannot be read or unpacked; `missing` tells a
// file that is not there from one that is bad.
bool ReadNavFile(const std::string& path, std::string& saved, std::string& error, bool* missing = nullptr);
// Packs `saved` and writes it through a temporary file, so a crash mid-write never leaves half a mesh
// under the real name. Makes the folder when it is missing.
bool WriteNavFile(const std::string& path, std::string_view saved, std::string& error);

}  // namespace engine
