/*
 * Runs a caller's writer against a temporary file and renames the result onto the target, so a
 * reader of that path never meets a half-written file. The stream's buffer keeps the first errno,
 * which the function reads after flushing and turns into its message. The later steps, fsync and
 * rename, run only while no error is recorded.
 */
#include "whole_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <streambuf>

namespace egomap {

namespace {

// A stream buffer on a file descriptor that keeps the errno of its first failed write (a
// file stream keeps only that it failed).
class FileBuffer : public std::streambuf {
public:
    explicit FileBuffer(int fd) : fd_(fd) { setp(buffer_, buffer_ + sizeof buffer_); }
    int error() const { return error_; }

protected:
    int_type overflow(int_type c) override {
        if (!drain()) return traits_type::eof();
        if (!traits_type::eq_int_type(c, traits_type::eof())) {
            *pptr() = traits_type::to_char_type(c);
            pbump(1);
        }
        return traits_type::not_eof(c);
    }
    int sync() override { return drain() ? 0 : -1; }

private:
    // Loops because write may take only part of the range, and retries when a signal interrupts
    // it. After the first error the pending bytes are dropped and every later call fails.
    bool drain() {
        for (const char* next = pbase(); error_ == 0 && next < pptr();) {
            const ssize_t n = ::write(fd_, next, static_cast<std::size_t>(pptr() - next));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) error_ = n < 0 ? errno : ENOSPC;
            if (n > 0) next += n;
        }
        setp(buffer_, buffer_ + sizeof buffer_);
        return error_ == 0;
    }

    int fd_;
    int error_ = 0;
    char buffer_[1 << 16];
};

}  // namespace

std::string writeWholeFile(const std::string& path, const std::function<void(std::ostream&)>& write) {
    const std::string part = path + ".part" + std::to_string(::getpid());
    const int fd = ::open(part.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return "cannot write " + path + ": " + std::strerror(errno);
    int error = 0;
    {
        FileBuffer buffer(fd);
        std::ostream out(&buffer);
        write(out);
        // FileBuffer's destructor does not flush, so without this the last bytes, up to 64 KiB,
        // would be lost.
        out.flush();
        error = buffer.error() != 0 ? buffer.error() : (out ? 0 : EIO);
    }
    if (error == 0 && ::fsync(fd) != 0) error = errno;
    if (::close(fd) != 0 && error == 0) error = errno;
    if (error == 0 && std::rename(part.c_str(), path.c_str()) != 0) error = errno;
    if (error == 0) return "";
    std::remove(part.c_str());
    return "cannot write " + path + ": " + std::strerror(error);
}

}  // namespace egomap
