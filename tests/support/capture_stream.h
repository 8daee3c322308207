// Captures what code writes to a standard stream (std::cerr or std::cout) while it lives.
#pragma once

#include <iosfwd>
#include <string>

namespace egomap::test {

// Captures what the calling code writes to std::cerr (or std::cout) while it lives.
class CaptureStream {
public:
    explicit CaptureStream(std::ostream& stream);
    ~CaptureStream();
    CaptureStream(const CaptureStream&) = delete;
    CaptureStream& operator=(const CaptureStream&) = delete;
    std::string text() const;

private:
    std::ostream& stream_;
    std::streambuf* saved_;
    struct Buffer;
    Buffer* buffer_;
};

}  // namespace egomap::test
