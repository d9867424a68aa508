#include "engine/nav/NavFile.h"

#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/Files.h"

namespace engine {
namespace {

// "SFNAVZ" and a format byte pair, then the saved form's size (64 bits) and its zlib stream.
constexpr char kMagic[8] = {'S', 'F', 'N', 'A', 'V', 'Z', '0', '1'};
constexpr size_t kHeader = sizeof kMagic + 8;
// A saved mesh of this game's scenes is a few megabytes; a size far past that is damage, not a mesh.
constexpr uint64_t kMaxSaved = uint64_t{1} << 30;

}  // namespace

std::string PackNavFile(std::string_view saved) {
    uLongf bound = compressBound(static_cast<uLong>(saved.size()));
    std::string out(kHeader + bound, '\0');
    std::memcpy(out.data(), kMagic, sizeof kMagic);
    const uint64_t size = saved.size();
    std::memcpy(out.data() + sizeof kMagic, &size, sizeof size);
    if (compress2(reinterpret_cast<Bytef*>(out.data() + kHeader), &bound,
                  reinterpret_cast<const Bytef*>(saved.data()), static_cast<uLong>(saved.size()),
                  Z_BEST_COMPRESSION) != Z_OK)
        return std::string(saved);  // unpacked bytes read back just as well
    out.resize(kHeader + bound);
    return out;
}

bool UnpackNavFile(std::string_view file, std::string& saved, std::string& error) {
    if (file.size() < sizeof kMagic || std::memcmp(file.data(), kMagic, sizeof kMagic) != 0) {
        saved.assign(file);  // the saved form as it is; NavMesh::Load judges it
        return true;
    }
    if (file.size() < kHeader) {
        error = "is cut short";
        return false;
    }
    uint64_t size = 0;
    std::memcpy(&size, file.data() + sizeof kMagic, sizeof size);
    if (size > kMaxSaved) {
        error = "is damaged (it claims an impossible size)";
        return false;
    }
    saved.assign(static_cast<size_t>(size), '\0');
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK) {
        saved.clear();
        error = "could not be unpacked (out of memory?)";
        return false;
    }
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(file.data() + kHeader));
    zs.avail_in = static_cast<uInt>(file.size() - kHeader);
    zs.next_out = reinterpret_cast<Bytef*>(saved.data());
    zs.avail_out = static_cast<uInt>(size);
    const int rc = inflate(&zs, Z_FINISH);
    const bool inputUsedUp = zs.avail_in == 0, roomLeft = zs.avail_out > 0;
    const uLong produced = zs.total_out;
    inflateEnd(&zs);
    if (rc == Z_STREAM_END && inputUsedUp && produced == size) return true;
    saved.clear();
    // The stream stopped for want of input with room still to fill: the file ends early.
    error = rc == Z_BUF_ERROR && inputUsedUp && roomLeft ? "is cut short" : "is damaged";
    return false;
}

bool ReadNavFile(const std::string& path, std::string& saved, std::string& error, bool* missing) {
    std::error_code ec;
    const bool there = std::filesystem::exists(path, ec);
    if (missing) *missing = !there;
    if (!there) {
        error = "is not there";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    if (in) bytes << in.rdbuf();
    if (!in || in.bad()) {
        error = "cannot be read";
        return false;
    }
    return UnpackNavFile(bytes.str(), saved, error);
}

bool WriteNavFile(const std::string& path, std::string_view saved, std::string& error) {
    return ReplaceFile(path, PackNavFile(saved), error);
}

}  // namespace engine
