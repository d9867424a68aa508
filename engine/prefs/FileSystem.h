// The file-system calls the preference store makes, in one place. The game uses the real calls
// (FileSystem::Real()); a test hands the store a stand-in that fails the way a full, read-only or
// inode-starved disk does, which no test can arrange for real without root.
//
// Every call behaves like the POSIX call it is named after: on failure it returns -1 and sets errno.
#pragma once

#include <sys/statvfs.h>
#include <sys/types.h>

#include <cstddef>
#include <string>

namespace engine {

class FileSystem {
public:
    virtual ~FileSystem() = default;

    // The process's real file system.
    static FileSystem& Real();

    virtual int Open(const std::string& path, int flags, mode_t mode = 0);
    virtual ssize_t Read(int fd, void* buffer, size_t size);
    virtual ssize_t Write(int fd, const void* data, size_t size);
    virtual int Sync(int fd);
    virtual int Close(int fd);
    virtual int Rename(const std::string& from, const std::string& to);
    // A second name for an existing file (link(2)).
    virtual int Link(const std::string& existing, const std::string& newName);
    virtual int Unlink(const std::string& path);
    // Creates the directory and any missing parents (0 when it already exists as a directory).
    virtual int CreateDirectories(const std::string& path);
    // 0 when something (of any kind) exists at `path`; -1 with errno ENOENT when nothing does.
    virtual int Exists(const std::string& path);
    virtual int StatFs(const std::string& path, struct statvfs& out);
};

}  // namespace engine
