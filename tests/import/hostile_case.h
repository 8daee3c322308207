// The table of hostile inputs both importers are tried on: each case is refused (status 2,
// one line naming the file, an existing map left byte for byte) or imported into a map that
// is well formed.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <sstream>
#include <string>

#include "import/map_check.h"
#include "import_command.h"
#include "support/test_support.h"

namespace egomap::test {

enum class Outcome { refused, imported };

constexpr std::size_t kAnyCount = ~std::size_t{0};

struct HostileCase {
    std::string name;
    std::string bytes;
    Outcome outcome;
    std::string message;            // a piece of standard error that must be there
    std::size_t lanes = kAnyCount;  // the lanes expected, unless kAnyCount
    std::string idRow = "";         // a row egomap_ids.csv must hold, when given
};

// The text as UTF-16 little endian with its byte-order mark (ASCII text only).
inline std::string utf16le(const std::string& ascii) {
    std::string out = "\xFF\xFE";
    for (char c : ascii) {
        out += c;
        out += '\0';
    }
    return out;
}

inline void PrintTo(const HostileCase& c, std::ostream* out) { *out << c.name; }

struct HostileImport {
    std::string messages;  // the importer's standard error
    std::string ids;       // egomap_ids.csv of an imported map, empty for a refused input
};

// Imports the case's bytes from a file of the given name over an existing map with --force
// and checks what every case must show.
inline HostileImport importHostileCase(const HostileCase& c, const std::string& inputName) {
    TempDir dir;
    const std::string input = dir.write(inputName, c.bytes);
    // An existing map, which a refused input must leave as it was even with --force.
    const std::string oldLink = "link_id,link_fc\n1,2\n";
    dir.write("map/hd_link.csv", oldLink);

    std::ostringstream err;
    const int status = egomap::import::runImportCommand({input, dir.file("map"), "--force"}, err);
    HostileImport result{err.str(), ""};
    const std::string& text = result.messages;
    EXPECT_NE(text.find(c.message), std::string::npos) << text;
    EXPECT_FALSE(hasTemporaryFiles(dir.file("map")));
    if (c.outcome == Outcome::refused) {
        EXPECT_EQ(status, 2);
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
        EXPECT_NE(text.find(input), std::string::npos) << text;
        EXPECT_EQ(readFile(dir.file("map/hd_link.csv")), oldLink);
        EXPECT_FALSE(fileExists(dir.file("map/hd_lane.csv")));
        return result;
    }
    EXPECT_EQ(status, 0) << text;
    const MapCheck check = checkImportedMap(dir.file("map"));
    EXPECT_EQ(check.problem, "");
    if (c.lanes != kAnyCount) {
        const std::string lanes = readFile(dir.file("map/hd_lane.csv"));
        EXPECT_EQ(static_cast<std::size_t>(std::count(lanes.begin(), lanes.end(), '\n')), c.lanes + 1) << lanes;
    }
    result.ids = readFile(dir.file("map/egomap_ids.csv"));
    EXPECT_EQ(result.ids.find("root:"), std::string::npos);  // nothing read from outside the file
    if (!c.idRow.empty()) {
        EXPECT_NE(result.ids.find(c.idRow), std::string::npos) << result.ids;
    }
    return result;
}

}  // namespace egomap::test
