// The column tables of the documentation are those of the code: every table of EgoMap.csv
// or LaneMap.csv columns in docs/output-columns.md (and in the README while it shows them)
// lists the code's columns, in order, with their kinds; the man page's tables list them too.
#include "egomap/driver/output_columns.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace egomap {
namespace {

struct DocumentedColumn {
    std::string number, name, type;
    bool operator==(const DocumentedColumn& o) const { return number == o.number && name == o.name && type == o.type; }
};

std::ostream& operator<<(std::ostream& out, const DocumentedColumn& c) {
    return out << c.number << " " << c.name << " " << c.type;
}

std::string trimmed(const std::string& text) {
    const auto begin = text.find_first_not_of(' ');
    if (begin == std::string::npos) return "";
    return text.substr(begin, text.find_last_not_of(' ') - begin + 1);
}

// The cells of a table line "| a | b | c |".
std::vector<std::string> cells(const std::string& line) {
    std::vector<std::string> out;
    std::stringstream in(line.substr(1));
    std::string cell;
    while (std::getline(in, cell, '|')) out.push_back(trimmed(cell));
    return out;
}

// The first three cells of every row of each table that follows a heading naming the file,
// one list per table.
std::vector<std::vector<DocumentedColumn>> documentedTables(const std::string& path, const std::string& file) {
    std::ifstream in(path);
    std::vector<std::vector<DocumentedColumn>> tables;
    std::string line;
    bool underHeading = false, inTable = false;
    while (std::getline(in, line)) {
        if (line.rfind('#', 0) == 0) {
            underHeading = line.size() > file.size() && line.substr(line.find(' ') + 1) == file;
            continue;
        }
        if (!underHeading || line.rfind('|', 0) != 0) {
            if (inTable) underHeading = false;
            inTable = false;
            continue;
        }
        if (!inTable) {
            tables.emplace_back();
            inTable = true;
            std::getline(in, line);  // the separator under the header
            continue;
        }
        const std::vector<std::string> c = cells(line);
        if (c.size() >= 3) tables.back().push_back({c[0], c[1], c[2]});
    }
    return tables;
}

template <typename Columns>
std::vector<DocumentedColumn> codeTable(const Columns& columns) {
    std::vector<DocumentedColumn> out;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        out.push_back(
            {std::to_string(i + 1), columns[i].name, columns[i].kind == ColumnKind::integer ? "integer" : "number"});
    }
    return out;
}

TEST(OutputColumns, DocumentedTablesAreTheCodes) {
    const std::string source = EGOMAP_SOURCE_DIR;
    const std::vector<DocumentedColumn> ego = codeTable(kEgoMapColumns), lane = codeTable(kLaneMapColumns);
    for (const std::string& document : {source + "/docs/output-columns.md", source + "/README.md"}) {
        const auto egoTables = documentedTables(document, "EgoMap.csv");
        const auto laneTables = documentedTables(document, "LaneMap.csv");
        if (document.find("/docs/") != std::string::npos) {
            EXPECT_EQ(egoTables.size(), 1u) << document;
            EXPECT_EQ(laneTables.size(), 1u) << document;
        }
        for (const auto& table : egoTables) EXPECT_EQ(table, ego) << document << ": EgoMap.csv";
        for (const auto& table : laneTables) EXPECT_EQ(table, lane) << document << ": LaneMap.csv";
    }
}

// The man page's table of a file: its heading "(<n> columns)", and the column names of its
// rows in order (a row may name several, as the LaneMap.csv table does), after the header row.
struct ManTable {
    std::string count;
    std::vector<std::string> names;
};

ManTable manTable(const std::string& path, const std::string& file) {
    std::ifstream in(path);
    ManTable table;
    std::string line;
    while (std::getline(in, line) && line.rfind(".SS " + file + " (", 0) != 0) {
    }
    if (!in) return table;
    table.count = line.substr(line.find('(') + 1, line.find(' ', line.find('(')) - line.find('(') - 1);
    while (std::getline(in, line) && line != "_") {
    }
    while (std::getline(in, line) && line != ".TE") {
        std::vector<std::string> c;
        std::stringstream row(line);
        for (std::string cell; std::getline(row, cell, '\t');) c.push_back(cell);
        std::stringstream names(c.size() == 2 ? c[0] : c.size() > 1 ? c[1] : "");
        for (std::string name; names >> name;) table.names.push_back(name);
    }
    return table;
}

template <typename Columns>
std::vector<std::string> codeNames(const Columns& columns) {
    std::vector<std::string> names;
    for (const auto& c : columns) names.emplace_back(c.name);
    return names;
}

TEST(OutputColumns, ManPageTablesAreTheCodes) {
    const std::string page = std::string(EGOMAP_SOURCE_DIR) + "/man/egomap.1";
    const ManTable ego = manTable(page, "EgoMap.csv"), lane = manTable(page, "LaneMap.csv");
    EXPECT_EQ(ego.count, std::to_string(kEgoMapColumns.size()));
    EXPECT_EQ(ego.names, codeNames(kEgoMapColumns));
    EXPECT_EQ(lane.count, std::to_string(kLaneMapColumns.size()));
    EXPECT_EQ(lane.names, codeNames(kLaneMapColumns));
}

// A table that names a column twice would give two header cells the same name.
TEST(OutputColumns, NamesAreUniqueAndEveryColumnHasItsValue) {
    auto check = [](const auto& columns) {
        for (std::size_t i = 0; i < columns.size(); ++i) {
            const auto& c = columns[i];
            EXPECT_EQ(c.integer != nullptr, c.kind == ColumnKind::integer) << c.name;
            EXPECT_EQ(c.decimal != nullptr, c.kind == ColumnKind::decimal) << c.name;
            for (std::size_t j = 0; j < i; ++j) EXPECT_STRNE(columns[j].name, c.name);
        }
    };
    check(kEgoMapColumns);
    check(kLaneMapColumns);
}

}  // namespace
}  // namespace egomap
