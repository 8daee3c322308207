// The point table reader: exact names, cells split at every comma, failures let through.
#include <gtest/gtest.h>

#include <array>
#include <iostream>
#include <stdexcept>

#include "egomap/map/point_reader.h"
#include "support/test_support.h"

namespace egomap {

using test::CaptureStream;
using test::TempDir;

namespace {

using Xyz = std::vector<std::array<double, 3>>;

// The points come back as plain arrays of x, y and heading, so the expectations compare whole
// lists of numbers and Point needs no equality operator.
Xyz readPoints(const std::string& text) {
    TempDir dir;
    const std::string path = dir.write("ObjState.csv", text);
    Xyz out;
    for (const Point& p : readPointsFromCSV(path)) out.push_back({p.x, p.y, p.heading});
    return out;
}

}  // namespace

TEST(PointReader, ReadsPosColumnsByExactName) {
    struct Case {
        const char* text;
        Xyz points;
    };
    // In the CRLF case the last header name is "posH" plus a carriage return, which is not posH,
    // so the heading stays 0. The row "0.1,7,8" has no fourth cell and leaves posH at 0 too. A
    // blank line between rows is a point of zeros.
    const Case cases[] = {
        {"", {}},
        {"posX,posY,posH\n", {}},
        {"posX,posY,posH\n1.5,2.5,0.3\n4,5,6\n", {{1.5, 2.5, 0.3}, {4, 5, 6}}},
        {"simTime,posX,posY,posH\n0.1,7,8\n", {{7, 8, 0}}},
        {"posX,posY,posH\n1,2,3\n\n4,5,6", {{1, 2, 3}, {0, 0, 0}, {4, 5, 6}}},
        {"posX, posY,posH\n1,2,3\n", {{1, 0, 3}}},
        {"posX,posY,posH\r\n1,2,3\r\n", {{1, 2, 0}}},
        {"a,b\n1,2\n", {{0, 0, 0}}},
        {"posH,posX,posY,posX\n1,2,3,4,5\n", {{4, 3, 1}}},  // a repeated name: the later cell wins
        {"posX,,posY\n1,x,3\n", {{1, 3, 0}}},               // cells under other names are never read
        {"posX,posY\n 1e2,-0x10,99\n", {{100, -16, 0}}},
    };
    for (const Case& c : cases) {
        CaptureStream err(std::cerr);
        EXPECT_EQ(readPoints(c.text), c.points) << c.text;
        EXPECT_EQ(err.text(), "") << c.text;
    }
    TempDir dir;
    // A file that cannot be opened gives an empty list, not an exception.
    EXPECT_TRUE(readPointsFromCSV(dir.file("missing.csv")).empty());
}

TEST(PointReader, AnUnreadableValueEndsTheCallWithTheDecimalFailure) {
    struct Case {
        const char* text;
        bool outOfRange;
    };
    // A quoted, empty or non-numeric cell has no conversion; 1e999 overflows and 1e-999
    // underflows, and both count as out of range. In the fourth case the good first row is lost
    // with the call.
    const Case cases[] = {
        {"posX,posY,posH\n\"1\",2,3\n", false},
        {"posX,posY,posH\n1,,3\n", false},
        {"posX,posY,posH\n1,2,abc\n", false},
        {"posX,posY,posH\n1,2,3\n1e999,2,3\n", true},
        {"posX,posY,posH\n1,1e-999,3\n", true},
    };
    for (const Case& c : cases) {
        try {
            readPoints(c.text);
            // Without this line a call that throws nothing would pass, since neither handler would
            // run.
            ADD_FAILURE() << c.text << " was accepted";
        } catch (const std::out_of_range& e) {
            EXPECT_TRUE(c.outOfRange) << c.text;
            EXPECT_STREQ(e.what(), "stod");
        } catch (const std::invalid_argument& e) {
            EXPECT_FALSE(c.outOfRange) << c.text;
            EXPECT_STREQ(e.what(), "stod");
        }
    }
}

}  // namespace egomap
