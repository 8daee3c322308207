// An output table (EgoMap.csv) in the compact form the HTML viewer embeds: column by column,
// each as runs of equal cells. A column whose every cell is a decimal number with the same
// count of digits after the point (integers have none) is kept as whole numbers scaled by
// that power of ten, each run given by its difference from the last, so the viewer writes
// every cell back exactly as the file has it (trailing zeros that every value of the column
// has are left out: whole-metre coordinates need no six zeros each); any other column keeps
// its text.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace egomap {

struct EncodedColumn {
    std::string name;
    int decimals = -1;                  // -1: text
    int zeros = 0;                      // numeric: trailing zeros every value has, left out of the numbers
    std::vector<std::int64_t> numbers;  // numeric: first value, run length, difference, run length, ...
    std::vector<std::string> texts;     // text: cell of each run
    std::vector<std::size_t> runs;      // text: length of each run
};

struct EncodedTable {
    bool readable = false;
    std::size_t rows = 0;
    std::vector<EncodedColumn> columns;
};

// Reads a table twice: once to settle each column's form, once to encode it. A row with fewer
// cells than the header gets empty ones; cells beyond the header are left out.
EncodedTable encodeTable(const std::string& path);

// {"rows": n, "columns": [{"name": ..., "decimals": d, "zeros": z, "runs": [...]}, ...]}
void writeEncodedTable(std::ostream& out, const EncodedTable& table);

}  // namespace egomap
