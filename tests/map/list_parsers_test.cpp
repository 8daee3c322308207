// Id lists and point lists, cell by cell, with what they write to standard error.
#include <gtest/gtest.h>

#include <array>
#include <iostream>
#include <stdexcept>

#include "egomap/map/list_parsers.h"
#include "support/test_support.h"

namespace egomap {

using test::CaptureStream;

namespace {

// Arrays compare with == and print readably on failure. The heading is included to show that a
// point's third number does not end up in it.
std::vector<std::array<double, 3>> xyz(const std::vector<Point>& points) {
    std::vector<std::array<double, 3>> out;
    for (const Point& p : points) out.push_back({p.x, p.y, p.heading});
    return out;
}

}  // namespace

TEST(ParseRef, CellsGiveIdsAndReportUnreadableElements) {
    struct Case {
        const char* cell;
        std::vector<int> ids;
        const char* err;
    };
    // Elements follow std::stoi: leading blanks and a sign are accepted and trailing text is
    // ignored, so 1.7 gives 1 and 12abc gives 12. An empty element before a comma is reported, but
    // one after the last comma is not. A blank before the opening bracket makes the whole cell one
    // unreadable element.
    const Case cases[] = {
        {"", {}, ""},
        {"[]", {}, ""},
        {"[1,2,3]", {1, 2, 3}, ""},
        {"1,2,3", {1, 2, 3}, ""},
        {"[1, 2 ,3]", {1, 2, 3}, ""},
        {"[1,,2]", {1, 2}, "Invalid ref value: \n"},
        {"[1,a,2]", {1, 2}, "Invalid ref value: a\n"},
        {"[1,2,]", {1, 2}, ""},
        {"[,1]", {1}, "Invalid ref value: \n"},
        {"[1.7]", {1}, ""},
        {"[-4]", {-4}, ""},
        {"[+4, 12abc]", {4, 12}, ""},
        {"[[1,2]]", {2}, "Invalid ref value: [1\n"},
        {"[", {}, "Invalid ref value: [\n"},
        {" [1]", {}, "Invalid ref value:  [1]\n"},
        {"[1, x ,- 2]", {1}, "Invalid ref value:  x \nInvalid ref value: - 2\n"},
        {"[2147483647,-2147483648]", {2147483647, -2147483648}, ""},
    };
    for (const Case& c : cases) {
        // A new capture for each cell keeps one cell's messages out of the next comparison.
        CaptureStream err(std::cerr);
        EXPECT_EQ(parseRef(c.cell), c.ids) << c.cell;
        EXPECT_EQ(err.text(), c.err) << c.cell;
    }
}

// Unlike an unreadable element, an overflow is not skipped: the exception leaves parseRef, and ids
// already read are lost. 2147483648 and -2147483649 are each one step outside a 32-bit int.
TEST(ParseRef, AnIdBeyondTheIntRangeFailsTheWholeCell) {
    for (const char* cell : {"[99999999999]", "[1,2,99999999999]", "[99999999999,a]", "2147483648", "[-2147483649]"}) {
        CaptureStream err(std::cerr);
        try {
            parseRef(cell);
            ADD_FAILURE() << cell << " was accepted";
        } catch (const std::out_of_range& e) {
            // The text matters because the table readers put it into their own error message.
            EXPECT_STREQ(e.what(), "stoi") << cell;
        }
        // In the cell ending in a, the overflow comes first, so a is never reached and nothing is
        // reported.
        EXPECT_EQ(err.text(), "") << cell;
    }
}

TEST(ParseCoords, CellsGivePoints) {
    struct Case {
        const char* cell;
        std::vector<std::array<double, 3>> points;
    };
    // An unreadable number leaves zeros but the point still counts, so later points keep their
    // place in the list. A blank or carriage return after the closing bracket costs the first
    // point its values: (0, 0) and then (3, 4). Coordinates follow stream extraction, which stops
    // at trailing text, so 2x still gives 2.
    const Case cases[] = {
        {"", {}},
        {"[]", {}},
        {"[[1.5, 2.5], [3, 4]]", {{1.5, 2.5, 0}, {3, 4, 0}}},
        {"[[1.5,2.5],[3,4]]", {{1.5, 2.5, 0}, {3, 4, 0}}},
        {"[[1,2,9]]", {{1, 2, 0}}},
        {"[1,2]", {}},
        {"[[1,2][3,4]]", {{1, 2, 0}}},
        {"[1,2],[3,4]", {{3, 4, 0}}},
        {"[[1]]", {{1, 0, 0}}},
        {"[[a,b]]", {{0, 0, 0}}},
        {"[[]]", {{0, 0, 0}}},
        {"[[1e3,-2.5]]", {{1000, -2.5, 0}}},
        {"[[1,2],[3,4]] ", {{0, 0, 0}, {3, 4, 0}}},
        {"[[1,2],[3,4]]\r", {{0, 0, 0}, {3, 4, 0}}},
        {"1 2", {}},
        {"[  [ 1 , 2 ] , [+3,.5e1]]", {{1, 2, 0}, {3, 5, 0}}},
        {"[[a,2]]", {{0, 0, 0}}},         // once x fails, y is not read
        {"[[1e,2]]", {{0, 0, 0}}},        // "1e" is not a whole number to a stream
        {"[[1,2x],[0x10,3]]", {{1, 2, 0}, {0, 0, 0}}},
        {"[[1e999,2]]", {{1.7976931348623157e308, 0, 0}}},  // overflow leaves the largest double
        {"[[1,-1e999]]", {{1, -1.7976931348623157e308, 0}}},
        {"[[1e-400,5]]", {{0, 5, 0}}},  // underflow is not a failure for a stream
    };
    for (const Case& c : cases) EXPECT_EQ(xyz(parseCoords(c.cell)), c.points) << c.cell;
}

}  // namespace egomap
