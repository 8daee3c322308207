/*
 * Mounts a size-limited tmpfs on a subfolder of a temporary folder, recording either success,
 * which the destructor checks before unmounting, or a skip reason.
 */
#include "support/small_fs.h"

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace egomap::test {

SmallFs::SmallFs(std::size_t bytes) : path_(dir_.file("fs")), options_("size=" + std::to_string(bytes)) {
    ::mkdir(path_.c_str(), 0755);
    if (::geteuid() != 0) {
        skip_reason_ = "needs root to mount a small tmpfs";
        return;
    }
    if (::mount("tmpfs", path_.c_str(), "tmpfs", 0, options_.c_str()) != 0) {
        skip_reason_ = std::string("cannot mount a small tmpfs: ") + std::strerror(errno);
        return;
    }
    mounted_ = true;
}

void SmallFs::makeReadOnly() const {
    ::mount("tmpfs", path_.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, options_.c_str());
}

SmallFs::~SmallFs() {
    // Runs before dir_ is destroyed, so the folder is no longer a mount point when TempDir removes
    // it; MNT_DETACH works even with files still open.
    if (mounted_) ::umount2(path_.c_str(), MNT_DETACH);
}

void SmallFs::fill() const {
    const int fd = ::open(file("filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return;
    const std::string block(4096, 'x');
    while (::write(fd, block.data(), block.size()) > 0) {
    }
    // A refused 4096-byte block can still leave room for less, so single bytes follow until one
    // fails.
    while (::write(fd, block.data(), 1) > 0) {
    }
    ::close(fd);
}

}  // namespace egomap::test
