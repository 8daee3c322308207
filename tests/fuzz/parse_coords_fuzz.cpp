// parseCoords on arbitrary text, against the rule written out plainly: unwrap once, cut at
// every ']' skipping one character after it, read x and y after a piece's first '[' from a
// string stream with the commas made blanks.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "egomap/map/list_parsers.h"

using namespace egomap;

namespace {

std::vector<Point> plainRule(std::string text) {
    if (text.size() >= 2 && text.front() == '[' && text.back() == ']') text = text.substr(1, text.size() - 2);
    std::vector<Point> points;
    size_t pos = 0;
    while (pos < text.size()) {
        const size_t close = text.find(']', pos);
        const std::string piece = text.substr(pos, close == std::string::npos ? std::string::npos : close - pos);
        pos = close == std::string::npos ? text.size() : close + 2;
        const size_t open = piece.find('[');
        if (open == std::string::npos) continue;
        std::string rest = piece.substr(open + 1);
        for (char& c : rest)
            if (c == ',') c = ' ';
        std::istringstream in(rest);
        double x = 0, y = 0;
        in >> x >> y;
        points.emplace_back(x, y, 0.0);
    }
    return points;
}

bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::vector<Point> got = parseCoords(text);
    const std::vector<Point> want = plainRule(text);
    bool same = got.size() == want.size();
    for (size_t i = 0; same && i < got.size(); ++i)
        same = sameBits(got[i].x, want[i].x) && sameBits(got[i].y, want[i].y) && got[i].heading == 0.0;
    if (!same) {
        std::fprintf(stderr, "parseCoords differs from the plain rule: %zu/%zu points\n", got.size(), want.size());
        for (size_t i = 0; i < got.size() && i < want.size(); ++i)
            std::fprintf(stderr, "  %.17g %.17g / %.17g %.17g\n", got[i].x, got[i].y, want[i].x, want[i].y);
        std::abort();
    }
    return 0;
}
