// The fast cell conversions against the standard calls they stand for (std::stoi,
// std::stod, stream extraction): the same decision and bit for bit the same value.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "egomap/map/number_parsing.h"

using namespace egomap;

namespace {

// Compares the stored bytes because == would accept 0.0 for -0.0 and reject a NaN against an
// identical NaN.
bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

[[noreturn]] void differs(const char* what, std::string_view text) {
    // The view has no terminating zero, so the precision bounds the read; a zero byte inside the
    // text still ends the printed part early.
    std::fprintf(stderr, "%s differs from its reference on \"%.*s\"\n", what, static_cast<int>(text.size()),
                 text.data());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    int fastInt = 0, refInt = 0;
    const NumberStatus a = parseInteger(text, fastInt), b = reference::parseInteger(text, refInt);
    // The values count only when both statuses are ok; what a failed conversion leaves in its
    // output is not compared.
    if (a != b || (a == NumberStatus::ok && fastInt != refInt)) differs("parseInteger", text);

    double fastDouble = 0, refDouble = 0;
    const NumberStatus c = parseDecimal(text, fastDouble), d = reference::parseDecimal(text, refDouble);
    if (c != d || (c == NumberStatus::ok && !sameBits(fastDouble, refDouble))) differs("parseDecimal", text);

    const CoordinatePair p = readCoordinatePair(text), q = reference::readCoordinatePair(text);
    // No status comes back here, so both coordinates must match on every input, malformed text
    // included.
    if (!sameBits(p.x, q.x) || !sameBits(p.y, q.y)) differs("readCoordinatePair", text);
    return 0;
}
