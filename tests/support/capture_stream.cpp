/*
 * Redirects a stream into a string buffer by swapping its rdbuf until destruction.
 */
#include "support/capture_stream.h"

#include <ostream>
#include <sstream>

namespace egomap::test {

struct CaptureStream::Buffer {
    std::stringbuf buf;
};

CaptureStream::CaptureStream(std::ostream& stream) : stream_(stream), buffer_(new Buffer) {
    saved_ = stream_.rdbuf(&buffer_->buf);
}

CaptureStream::~CaptureStream() {
    // Restored before the delete, so the stream never keeps a freed buffer.
    stream_.rdbuf(saved_);
    delete buffer_;
}

std::string CaptureStream::text() const { return buffer_->buf.str(); }

}  // namespace egomap::test
