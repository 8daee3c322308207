// The fast conversions against the standard library calls they stand for, over many
// generated cells: the same decision, and bit for bit the same value.
#include "egomap/map/number_parsing.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace egomap {

namespace {

// Cells from a list of edge cases and from random generators go through each fast parser and its
// counterpart in reference, and the test compares the results. Doubles are compared by their
// bytes, since == would take 0.0 and -0.0 for equal and a NaN for different from itself. The
// random cells draw on one engine in sequence, so an added or removed draw changes the cells after
// it.
bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Cells that sit on the edges: ranges, rounding, subnormals, words, hexadecimal.
const char* const kEdgeCells[] = {
    "",
    " ",
    "-",
    "+",
    ".",
    "-.",
    "+.",
    "e5",
    ".e5",
    "1e",
    "1e+",
    "1e-",
    "1.e5",
    ".5",
    "5.",
    "-0",
    "+0",
    "0.0",
    "00012",
    "1,5",
    " \t\n\v\f\r7",
    "2147483647",
    "2147483648",
    "-2147483648",
    "-2147483649",
    "99999999999999999999",
    "000000000000000000000000001",
    "1.7976931348623157e308",
    "1.7976931348623159e308",
    "-1.797693134862316e308",
    "2.2250738585072014e-308",
    "2.2250738585072011e-308",
    "2.2250738585072012e-308",
    "-2.2250738585072012e-308",
    "2.22507385850720138e-308",
    "4.9406564584124654e-324",
    "2.4703282292062327e-324",
    "2.4703282292062328e-324",
    "1e-400",
    "0e-400",
    "0e99999",
    "1e99999",
    "-1e99999",
    "0x1p3",
    "0X1P-3",
    "-0x10",
    "0x",
    "0xg",
    "inf",
    "-INF",
    "infinity",
    "nan",
    "-nan",
    "nan(123)",
    "+inf",
    "1.5\r",
    "\"1\"",
    "1 2",
    "12abc",
    "+-1",
    "-+1",
    "0.1e+0000000000000000000000001",
    "123456789012345678901234567890.123456789012345678901234567890e-10",
    "3.14159265358979323846264338327950288419716939937510582097494459230781640628620899e0",
};

// Random mixes of the pieces numbers are made of, and of what may surround them.
std::string randomCell(std::mt19937& rng) {
    // The NUL byte needs the count-and-character constructor, because the literal "\0" would be
    // taken as an empty string.
    static const std::vector<std::string> pieces = {
        " ",          "\t",
        "-",          "+",
        ".",          "e",
        "E",          "e-",
        "e+",         "x",
        "0x",         "a",
        "f",          "p",
        "inf",        "nan",
        ",",          "\r",
        "[",          "_",
        "0",          "00",
        "1",          "9",
        "5",          "308",
        "309",        "324",
        "400",        "99999",
        "2147483647", "2147483648",
        "\v",         "\f",
        "\n",         "\xA0",
        "\xC2\xA0",   std::string(1, '\0'),
    };
    std::uniform_int_distribution<int> count(1, 7), pick(0, static_cast<int>(pieces.size()) - 1);
    std::uniform_int_distribution<int> digitRun(1, 24), digit(0, 9), coin(0, 3);
    std::string cell;
    for (int i = count(rng); i > 0; --i) {
        // One turn in four adds a run of up to 24 digits instead of a piece, enough to overflow an
        // int and to exceed the 17 significant digits that identify a double.
        if (coin(rng) == 0) {
            for (int d = digitRun(rng); d > 0; --d) cell += static_cast<char>('0' + digit(rng));
        } else {
            cell += pieces[pick(rng)];
        }
    }
    return cell;
}

std::vector<std::string> cells() {
    std::vector<std::string> all(std::begin(kEdgeCells), std::end(kEdgeCells));
    // The fixed seed repeats the same cells on every run with the same standard library, so a
    // reported mismatch can be reproduced.
    std::mt19937 rng(20261222);
    for (int i = 0; i < 150000; ++i) all.push_back(randomCell(rng));
    // Well-formed decimals with long mantissas and exponents near the ends of the range.
    std::uniform_int_distribution<int> exponent(-340, 320), digits(1, 30), digit(0, 9);
    // The exponents reach past both ends of double, about 1.8e308 and 4.9e-324, which brings in
    // overflow, subnormals and underflow to zero.
    for (int i = 0; i < 30000; ++i) {
        std::string cell = (i % 2 ? "-" : "") + std::to_string(digit(rng)) + ".";
        for (int d = digits(rng); d > 0; --d) cell += static_cast<char>('0' + digit(rng));
        all.push_back(cell + "e" + std::to_string(exponent(rng)));
    }
    // Map-like numbers: up to twenty digits with the point anywhere, small exponents,
    // around the edge of the exact fast case (2^53, 10^22).
    std::uniform_int_distribution<int> length(1, 20), smallExponent(-30, 30), form(0, 3);
    for (int i = 0; i < 60000; ++i) {
        std::string number;
        for (int d = length(rng); d > 0; --d) number += static_cast<char>('0' + digit(rng));
        // The upper bound is inclusive and equals the length, so the point can also land before
        // the first digit or after the last, as in .42 or 42.
        std::uniform_int_distribution<std::size_t> point(0, number.size());
        number.insert(point(rng), ".");
        // One number in four gets an exponent; the second draw picks the letter, e three times in
        // four.
        if (form(rng) == 0) number += (form(rng) ? "e" : "E") + std::to_string(smallExponent(rng));
        // Every fifth cell gets a second number, which gives readCoordinatePair a full pair and
        // the single-number parsers trailing text.
        all.push_back((i % 3 == 0 ? "-" : "") + number + (i % 5 == 0 ? ", 1.25" : ""));
    }
    // 9007199254740993 is 2^53 + 1, halfway between two doubles, and rounds to the even one,
    // 9007199254740992. 1e22 is the largest power of ten a double holds exactly; 1e23 has to be
    // rounded.
    for (const char* edge : {"9007199254740992", "9007199254740993", "9007199254740993e-22", "9007199254740991e22",
                             "9007199254740993e22", "1e22", "1e23", "1e-22", "1e-23", "123456789012345678",
                             "1234567890123456789", "0.000000000000000000000000000001"}) {
        all.push_back(edge);
    }
    return all;
}

}  // namespace

TEST(NumberParsing, FastFormsMatchTheStandardConversions) {
    int mismatches = 0;
    for (const std::string& cell : cells()) {
        // Both outputs start at 7 so that failed parses are compared too: if only one form writes
        // its output, the values differ unless it happens to write 7.
        int fastInt = 7, slowInt = 7;
        const NumberStatus fastIntStatus = parseInteger(cell, fastInt);
        const NumberStatus slowIntStatus = reference::parseInteger(cell, slowInt);
        const bool intSame = fastIntStatus == slowIntStatus && fastInt == slowInt;

        double fastDouble = 7, slowDouble = 7;
        const NumberStatus fastDoubleStatus = parseDecimal(cell, fastDouble);
        const NumberStatus slowDoubleStatus = reference::parseDecimal(cell, slowDouble);
        const bool doubleSame = fastDoubleStatus == slowDoubleStatus && sameBits(fastDouble, slowDouble);

        const CoordinatePair fastPair = readCoordinatePair(cell);
        const CoordinatePair slowPair = reference::readCoordinatePair(cell);
        const bool pairSame = sameBits(fastPair.x, slowPair.x) && sameBits(fastPair.y, slowPair.y);

        // The counter goes up only for a cell that differs, and the first 20 are printed. Later
        // ones are still counted for the check after the loop, without flooding the output.
        if (!(intSame && doubleSame && pairSame) && ++mismatches <= 20) {
            ADD_FAILURE() << "cell \"" << cell << "\": integer " << intSame << ", decimal " << doubleSame << " ("
                          << fastDouble << " vs " << slowDouble << "), pair " << pairSame << " (" << fastPair.x << ","
                          << fastPair.y << " vs " << slowPair.x << "," << slowPair.y << ")";
        }
    }
    EXPECT_EQ(mismatches, 0);
}

}  // namespace egomap
