// A small file system of its own (tmpfs) for the tests of full disks and read-only folders:
// mounted under a temporary folder, unmounted with it. Only root may mount: elsewhere
// mounted() is false and skipReason() says why, for GTEST_SKIP.
#pragma once

#include <string>

#include "support/test_support.h"

namespace egomap::test {

class SmallFs {
public:
    explicit SmallFs(std::size_t bytes);
    ~SmallFs();
    SmallFs(const SmallFs&) = delete;
    SmallFs& operator=(const SmallFs&) = delete;

    bool mounted() const { return mounted_; }
    const std::string& skipReason() const { return skip_reason_; }
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }
    // Fills the file system up to its last byte (a file "filler").
    void fill() const;
    // Remounts it read-only, its files as they are.
    void makeReadOnly() const;

private:
    TempDir dir_;
    std::string path_;
    bool mounted_ = false;
    std::string skip_reason_;
    std::string options_;
};

}  // namespace egomap::test
