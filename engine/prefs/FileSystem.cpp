/*
 * Forwards file operations to the operating system, leaving results and errno as the call set
 * them. Nothing is retried, so short writes and EINTR reach the caller. CreateDirectories is the
 * exception in form: it uses std::filesystem and translates the error code into -1 and errno.
 */
#include "engine/prefs/FileSystem.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

namespace engine {

FileSystem& FileSystem::Real() {
    // Constructed once, on the first call, even if several threads arrive together.
    static FileSystem real;
    return real;
}

int FileSystem::Open(const std::string& path, int flags, mode_t mode) {
    return open(path.c_str(), flags, mode);
}

ssize_t FileSystem::Read(int fd, void* buffer, size_t size) {
    return read(fd, buffer, size);
}

ssize_t FileSystem::Write(int fd, const void* data, size_t size) {
    return write(fd, data, size);
}

int FileSystem::Sync(int fd) {
    return fsync(fd);
}

int FileSystem::Close(int fd) {
    return close(fd);
}

int FileSystem::Rename(const std::string& from, const std::string& to) {
    return rename(from.c_str(), to.c_str());
}

int FileSystem::Link(const std::string& existing, const std::string& newName) {
    return link(existing.c_str(), newName.c_str());
}

int FileSystem::Unlink(const std::string& path) {
    return unlink(path.c_str());
}

int FileSystem::CreateDirectories(const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (fs::is_directory(path, ec)) return 0;
    fs::create_directories(path, ec);
    // Success is reported only if the path really is a directory afterwards.
    if (!ec && !fs::is_directory(path, ec)) ec = std::make_error_code(std::errc::not_a_directory);
    if (!ec) return 0;
    errno = ec.value();
    return -1;
}

int FileSystem::Exists(const std::string& path) {
    struct stat st;
    // lstat does not follow links, so a symbolic link with a missing target still counts as
    // existing.
    return lstat(path.c_str(), &st);
}

int FileSystem::StatFs(const std::string& path, struct statvfs& out) {
    return statvfs(path.c_str(), &out);
}

}  // namespace engine
