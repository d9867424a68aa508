// A disk that fails the way a full, read-only or inode-starved one does, on top of the real file system
// of a test's temporary directory. Reading always works; each kind of change fails with its errno while
// that errno is set (0: it works).
#pragma once

#include <fcntl.h>
#include <sys/statvfs.h>

#include <algorithm>
#include <cerrno>
#include <string>

#include "engine/prefs/FileSystem.h"

namespace prefs_test {

struct DiskFault {
    const char* name;
    int newFileError = 0;  // creating a file that does not exist yet
    int writeError = 0;    // writing data into a file
    int linkError = 0;     // giving a file a second name
    int renameError = 0;
    int removeError = 0;
    bool inodesLeft = true;  // what statvfs reports
};

// What real disks do, as far as the store can tell.
inline const DiskFault kFullDisk{"the disk is full", 0, ENOSPC, ENOSPC, 0, 0, true};
inline const DiskFault kNoInodes{"no inodes are left", ENOSPC, 0, 0, 0, 0, false};
inline const DiskFault kQuotaUsed{"the quota is used up", 0, EDQUOT, EDQUOT, 0, 0, true};
inline const DiskFault kReadOnlyDisk{
    "the disk is mounted read-only", EROFS, EROFS, EROFS, EROFS, EROFS, true};
inline const DiskFault kReadOnlyFolder{"the folder is read-only", EACCES, 0, EACCES, EACCES, EACCES, true};

class FaultyDisk : public engine::FileSystem {
public:
    void Fail(const DiskFault& fault) { fault_ = fault; }
    void Heal() { fault_ = DiskFault{"healthy"}; }
    // Some disks (FAT memory cards) have no hard links at all, healthy or not.
    bool hardLinks = true;

    int Open(const std::string& path, int flags, mode_t mode) override {
        if ((flags & O_CREAT) && fault_.newFileError && Exists(path) != 0) return Fails(fault_.newFileError);
        return FileSystem::Open(path, flags, mode);
    }
    ssize_t Write(int fd, const void* data, size_t size) override {
        if (fault_.writeError) return Fails(fault_.writeError);
        return FileSystem::Write(fd, data, size);
    }
    int Link(const std::string& existing, const std::string& newName) override {
        if (!hardLinks) return Fails(EPERM);
        if (fault_.linkError) return Fails(fault_.linkError);
        return FileSystem::Link(existing, newName);
    }
    int Rename(const std::string& from, const std::string& to) override {
        if (fault_.renameError) return Fails(fault_.renameError);
        return FileSystem::Rename(from, to);
    }
    int Unlink(const std::string& path) override {
        if (fault_.removeError) return Fails(fault_.removeError);
        return FileSystem::Unlink(path);
    }
    int StatFs(const std::string& path, struct statvfs& out) override {
        if (FileSystem::StatFs(path, out) != 0) return -1;
        out.f_files = std::max<fsfilcnt_t>(out.f_files, 1000);
        if (!fault_.inodesLeft) out.f_ffree = out.f_favail = 0;
        return 0;
    }

private:
    static int Fails(int error) {
        errno = error;
        return -1;
    }
    DiskFault fault_{"healthy"};
};

}  // namespace prefs_test
