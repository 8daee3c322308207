// The recording as the parallel run reads it (its own cutting of lines, the reader library's
// header, splitting and parsing) against the library reading it row by row: the same rows and
// the same error, with its message, wherever the text is odd.
#include <gtest/gtest.h>

#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "input/objstate_input.h"
#include "support/test_support.h"

namespace egomap {

namespace {

struct Reading {
    std::vector<ObjStateRow> rows;
    std::string error;  // what stopped the reading, if anything
};

std::string errorText(const std::exception_ptr& e) {
    try {
        std::rethrow_exception(e);
    } catch (const std::exception& x) {
        return x.what();
    }
}

Reading rowByRow(const std::string& path) {
    Reading r;
    try {
        ObjStateReader reader(path);
        readObjStateHeader(reader);
        ObjStateRow row;
        while (readObjStateRow(reader, row)) r.rows.push_back(row);
    } catch (...) {
        r.error = errorText(std::current_exception());
    }
    return r;
}

// The lines read `perRead` at a time, each read's split and parsed before the next.
Reading lineByLine(const std::string& path, std::size_t perRead) {
    Reading r;
    try {
        ObjStateLineReader reader(path);
        for (;;) {
            // A line the reader refuses comes after the lines before it, as the run takes them.
            ObjStateLines lines;
            std::exception_ptr refused;
            try {
                reader.readLines(lines, perRead);
            } catch (...) {
                refused = std::current_exception();
            }
            for (std::size_t i = 0; i < lines.lines.size(); ++i) {
                ObjStateRow row;
                parseObjStateLine(lines, i, reader.columns(), row);
                r.rows.push_back(row);
            }
            if (refused) std::rethrow_exception(refused);
            if (lines.lines.size() < perRead) break;
        }
    } catch (...) {
        r.error = errorText(std::current_exception());
    }
    return r;
}

bool sameBits(const ObjStateRow& a, const ObjStateRow& b) {
    const double x[] = {a.simTime, a.simFrame, a.posX, a.posY, a.posH, a.speedX, a.speedY, a.speedH};
    const double y[] = {b.simTime, b.simFrame, b.posX, b.posY, b.posH, b.speedX, b.speedY, b.speedH};
    return a.playerId == b.playerId && std::memcmp(x, y, sizeof x) == 0;
}

const std::string kHeader = "simTime,simFrame,playerId,posX,posY,posH,speedX,speedY,speedH\n";

std::string rows(int count) {
    std::string text;
    for (int i = 0; i < count; ++i)
        text += std::to_string(i * 0.01) + "," + std::to_string(i) + ",1," + std::to_string(i * 0.37) +
                ",-5.25,0.5,1,2,3\n";
    return text;
}

}  // namespace

TEST(ObjStateLines, ReadTheRowsAndErrorsOfTheLibrary) {
    const std::size_t block = std::size_t{1} << 24;  // the library's longest line is one shorter
    // With the 18 bytes before it, a line of block - 1 bytes.
    const std::string longField(block - 19, '0');
    struct Case {
        const char* name;
        std::string text;
    };
    const std::vector<Case> cases{
        {"plain rows", kHeader + rows(5)},
        {"rows across several reads", kHeader + rows(60000)},
        {"a byte order mark and CRLF line ends", "\xEF\xBB\xBF" + kHeader.substr(0, kHeader.size() - 1) + "\r\n" +
                                                     "0.1,1,1,2,3,4,5,6,7\r\n0.2,2,1,2,3,4,5,6,7\r\r\n"},
        {"no line end after the last row", kHeader + "0.1,1,1,2,3,4,5,6,7\n0.2,2,1,2,3,4,5,6,7"},
        {"an empty line", kHeader + rows(3) + "\n" + rows(2)},
        {"columns reordered, extra and padded",
         "extra, posY ,simTime,simFrame,playerId,posX,posH,speedX,speedY,speedH\n"
         "a, 5 ,\t0.1,1,1,2,3,4,5,6\nb,-1,0.2,2,2,3,4,5,6,7\n"},
        {"a field too many", kHeader + rows(2) + "0.1,1,1,2,3,4,5,6,7,8\n" + rows(1)},
        {"a field too few", kHeader + rows(2) + "0.1,1,1,2,3,4,5,6\n"},
        {"a number that is not one", kHeader + rows(2) + "0.1,1,1,x,3,4,5,6,7\n"},
        {"a NUL byte inside a row", kHeader + "0.1,1,1,2,3" + std::string(1, '\0') + ",4,5,6,7\n" + rows(1)},
        {"the header alone", kHeader},
        {"the header without its line end", kHeader.substr(0, kHeader.size() - 1)},
        {"nothing at all", ""},
        {"a column missing from the header", "simTime,simFrame,playerId,posX,posY,posH,speedX,speedY\n" + rows(1)},
        {"the longest line the library reads", kHeader + rows(2) + "0.1,1,1,2,3,4,5,6," + longField + "\n" + rows(1)},
        {"a line one byte longer", kHeader + rows(2) + "0.1,1,1,2,3,4,5,6," + longField + "0\n"},
        {"a header longer than that", std::string(block + 10, 'a') + "\n" + rows(1)},
    };
    test::TempDir dir;
    for (const Case& k : cases) {
        const std::string path = dir.write(std::string(k.name) + "/ObjState.csv", k.text);
        const Reading want = rowByRow(path);
        for (std::size_t perRead : {1, 7, 512}) {
            const Reading got = lineByLine(path, perRead);
            const std::string what = std::string(k.name) + ", " + std::to_string(perRead) + " lines a read";
            EXPECT_EQ(got.error, want.error) << what;
            ASSERT_EQ(got.rows.size(), want.rows.size()) << what;
            for (std::size_t i = 0; i < want.rows.size(); ++i)
                EXPECT_TRUE(sameBits(got.rows[i], want.rows[i])) << what << ", row " << i;
        }
    }
    // A file that is not there, and a folder in place of the file.
    for (const std::string& path : {dir.file("none/ObjState.csv"), dir.path()}) {
        const Reading want = rowByRow(path), got = lineByLine(path, 512);
        EXPECT_FALSE(want.error.empty()) << path;
        EXPECT_EQ(got.error, want.error) << path;
    }
}

}  // namespace egomap
