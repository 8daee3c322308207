// The frame line the parallel run writes without the stream: the text the stream writes for
// every double, and only for streams that write numbers so.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <locale>
#include <random>
#include <sstream>
#include <string>

#include "run/frame_batch.h"

namespace egomap {

namespace {

// The reference text: a new stream per call, so default flags and precision 6 apply and nothing
// set for one value reaches the next.
std::string streamed(double value) {
    std::ostringstream out;
    out << "simFrame" << value << '\n';
    return out.str();
}

std::string appended(double value) {
    std::string text;
    appendFrameLine(text, value);
    return text;
}

}  // namespace

TEST(FrameLine, IsTheStreamsTextForEveryDouble) {
    const double inf = std::numeric_limits<double>::infinity();
    for (double v : {0.0,
                     -0.0,
                     1.0,
                     120.0,
                     2.5e6,
                     999999.0,
                     999999.5,
                     1e-4,
                     1e-5,
                     0.000123456789,
                     123456.5,
                     1e21,
                     -3.75,
                     inf,
                     -inf,
                     std::numeric_limits<double>::quiet_NaN(),
                     -std::numeric_limits<double>::quiet_NaN(),
                     std::numeric_limits<double>::denorm_min(),
                     std::numeric_limits<double>::max(),
                     std::numeric_limits<double>::lowest()}) {
        // Comparing text, not numbers, lets NaN match itself and keeps -0.0 apart from 0.0.
        EXPECT_EQ(appended(v), streamed(v)) << v;
    }
    // Any bit pattern, and the frame numbers of recordings (whole numbers, tenths).
    std::mt19937_64 random(7);
    for (int i = 0; i < 200000; ++i) {
        const std::uint64_t bits = random();
        double v = 0;
        std::memcpy(&v, &bits, sizeof v);
        // Odd turns replace the raw bits with a multiple of a tenth: a remainder of 12345678 gives
        // 1234567.8 when i % 4 is 1, and 123456.8 when it is 3, since 1234567.8 is rounded to
        // 1234568 first. The default format turns to an exponent near a million, so both of its
        // forms are met.
        if (i % 2 == 1) v = std::round(static_cast<double>(bits % 100000000) / (i % 4 == 1 ? 1 : 10)) / 10;
        ASSERT_EQ(appended(v), streamed(v)) << v;
    }
}

// Each stream but the first departs from the defaults in one respect, which ties each refusal to
// one setting.
TEST(FrameLine, OnlyForStreamsInTheDefaultFormatAndTheClassicLocale) {
    std::ostringstream plain, showpos, precise, fixed, grouped;
    showpos << std::showpos;
    precise.precision(8);
    fixed << std::fixed;
    struct Comma : std::numpunct<char> {
        char do_decimal_point() const override { return ','; }
    };
    // The locale takes ownership of the facet and deletes it. Flags and precision keep their
    // defaults here; just the decimal point differs.
    grouped.imbue(std::locale(std::locale::classic(), new Comma));
    EXPECT_TRUE(writesDefaultNumbers(plain));
    EXPECT_FALSE(writesDefaultNumbers(showpos));
    EXPECT_FALSE(writesDefaultNumbers(precise));
    EXPECT_FALSE(writesDefaultNumbers(fixed));
    EXPECT_FALSE(writesDefaultNumbers(grouped));
}

}  // namespace egomap
