/*
 * Collects a run's log in memory and writes it to the file in large pieces. The stream and
 * RecordingLogSink both end in xsputn, which appends to one string, so their order is kept. The
 * first failure is remembered and makes later writes and close() fail.
 */
#include "recording_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace {

constexpr std::size_t kHeldBytes = 1 << 16;

}  // namespace

RecordingLog::~RecordingLog() { close(); }

void RecordingLog::fail() {
    // Only the first errno is kept, as it names the cause.
    if (!failed_) error_ = errno;
    failed_ = true;
}

bool RecordingLog::open(const std::string& path) {
    fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd_ == -1) fail();
    held_.reserve(kHeldBytes);
    return fd_ != -1;
}

bool RecordingLog::drain() {
    std::size_t written = 0;
    while (!failed_ && written < held_.size()) {
        const ssize_t n = ::write(fd_, held_.data() + written, held_.size() - written);
        if (n > 0) {
            written += static_cast<std::size_t>(n);
        } else if (n == -1 && errno != EINTR) {
            fail();
        }
    }
    held_.clear();
    return !failed_;
}

bool RecordingLog::close() {
    // Makes a second close harmless, such as the destructor's after an explicit one.
    if (fd_ == -1) return !failed_;
    drain();
    if (::close(fd_) != 0) fail();
    fd_ = -1;
    return !failed_;
}

// No put area is ever set, so each single character arrives here.
RecordingLog::int_type RecordingLog::overflow(int_type c) {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    const char ch = traits_type::to_char_type(c);
    return xsputn(&ch, 1) == 1 ? c : traits_type::eof();
}

std::streamsize RecordingLog::xsputn(const char* text, std::streamsize size) {
    if (failed_ || fd_ == -1) return 0;
    held_.append(text, static_cast<std::size_t>(size));
    // The text may exceed the limit before it is drained; the limit only decides when to write.
    if (held_.size() >= kHeldBytes && !drain()) return 0;
    return size;
}

void RecordingLogSink::write(const egomap::Message& message) {
    log_.sputn(message.text.data(), static_cast<std::streamsize>(message.text.size()));
    log_.sputc('\n');
}
