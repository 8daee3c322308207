/*
 * Packs a comma-separated table column by column, as runs of equal cells, and writes the result as
 * JSON. encodeTable reads the file twice through eachRow: the first pass settles which columns can
 * be held as whole numbers, the second builds the runs. The file must therefore stay the same
 * between the passes. A column goes numeric only if its cells share one count of decimals, so that
 * the original text can be rebuilt from the numbers.
 */
#include "table_columns.h"

#include <algorithm>
#include <fstream>

#include "json_text.h"
#include "run_outputs.h"

namespace egomap {

namespace {

constexpr int kMaxDigits = 15;  // whole numbers the viewer's doubles hold exactly

// The decimals of a plain decimal number ("-12.500"), or -1 for any other text. Negative zero
// and leading zeros are text: written back as numbers they would change.
int decimalsOf(const std::string& cell) {
    // "-12.500" gives 3 and "12" gives 0, while an empty cell, "007", "5." and "1e3" give -1.
    std::size_t i = !cell.empty() && cell[0] == '-' ? 1 : 0;
    const std::size_t intStart = i;
    while (i < cell.size() && cell[i] >= '0' && cell[i] <= '9') ++i;
    const std::size_t intDigits = i - intStart;
    if (intDigits == 0 || (intDigits > 1 && cell[intStart] == '0')) return -1;
    int decimals = 0;
    if (i < cell.size() && cell[i] == '.') {
        ++i;
        while (i < cell.size() && cell[i] >= '0' && cell[i] <= '9') ++i, ++decimals;
        if (decimals == 0) return -1;
    }
    if (i != cell.size() || static_cast<int>(intDigits) + decimals > kMaxDigits) return -1;
    if (intStart == 1 && cell.find_first_not_of("-0.") == std::string::npos) return -1;  // negative zero
    return decimals;
}

// The cell's digits as one whole number (the point dropped); the cell has the column's form.
std::int64_t scaled(const std::string& cell) {
    // "-12.500" becomes -12500. decimalsOf has limited the cell to 15 digits, so the value fits 64
    // bits.
    std::int64_t value = 0;
    for (char c : cell)
        if (c >= '0' && c <= '9') value = value * 10 + (c - '0');
    return cell[0] == '-' ? -value : value;
}

// The zeros at the end of the cell's digits; a value of zero has any number of them.
int trailingZeros(const std::string& cell) {
    int zeros = 0;
    bool nonZero = false;
    for (auto c = cell.rbegin(); c != cell.rend(); ++c) {
        if (*c == '.' || *c == '-') continue;
        if (*c != '0') {
            nonZero = true;
            break;
        }
        ++zeros;
    }
    // "12.500" gives 2. Zero gives kMaxDigits, so it does not lower the column's minimum.
    return nonZero ? zeros : kMaxDigits;
}

// Calls onRow for each line after the header, with the cells cut or padded with empty text to the
// header's width. Returns false if the file cannot be opened or has no first line.
template <class RowFn>
bool eachRow(const std::string& path, std::vector<std::string>& header, RowFn onRow) {
    std::ifstream file(path);
    std::string line;
    if (!file || !std::getline(file, line)) return false;
    header = splitCells(line);
    std::vector<std::string> cells;
    while (std::getline(file, line)) {
        cells = splitCells(line);
        cells.resize(header.size());
        onRow(cells);
    }
    return true;
}

}  // namespace

EncodedTable encodeTable(const std::string& path) {
    EncodedTable table;
    std::vector<std::string> header;
    // Marks a column without a cell so far, distinct from -1, which means text.
    constexpr int kUnset = -2;
    std::vector<int> decimals, zeros;
    if (!eachRow(path, header, [&](const std::vector<std::string>& cells) {
            if (decimals.empty()) decimals.assign(cells.size(), kUnset), zeros.assign(cells.size(), kMaxDigits);
            for (std::size_t c = 0; c < cells.size(); ++c) {
                if (decimals[c] == -1) continue;
                const int d = decimalsOf(cells[c]);
                // The first cell sets the count; a later cell that differs turns the column to
                // text for good.
                decimals[c] = decimals[c] == kUnset || decimals[c] == d ? d : -1;
                zeros[c] = std::min(zeros[c], trailingZeros(cells[c]));
            }
        })) {
        return table;
    }
    table.readable = true;
    table.columns.resize(header.size());
    for (std::size_t c = 0; c < header.size(); ++c) {
        table.columns[c].name = header[c];
        // A table with a header but no rows leaves decimals empty, and its columns count as text
        // without runs.
        table.columns[c].decimals = c < decimals.size() ? decimals[c] : -1;
        // A column of zeros only keeps its numbers as they are.
        table.columns[c].zeros = c < zeros.size() && zeros[c] < kMaxDigits ? zeros[c] : 0;
    }
    // The power of ten each numeric column is divided by, dropping the zeros its cells share.
    std::vector<std::int64_t> unit(header.size(), 1);
    for (std::size_t c = 0; c < header.size(); ++c)
        for (int z = 0; z < table.columns[c].zeros; ++z) unit[c] *= 10;
    std::vector<std::int64_t> last(header.size(), 0);
    eachRow(path, header, [&](const std::vector<std::string>& cells) {
        for (std::size_t c = 0; c < cells.size(); ++c) {
            EncodedColumn& column = table.columns[c];
            if (column.decimals < 0) {
                if (table.rows > 0 && column.texts.back() == cells[c]) {
                    ++column.runs.back();
                } else {
                    column.texts.push_back(cells[c]);
                    column.runs.push_back(1);
                }
                continue;
            }
            // Cells 10.50, 10.50 and 11.00 share one trailing zero, so unit is 10 and the values
            // are 105, 105 and 110. The column stores 105, 2, 5, 1: the first value, its run
            // length, then the difference to the next value and its run length.
            const std::int64_t value = scaled(cells[c]) / unit[c];
            if (table.rows > 0 && value == last[c]) {
                ++column.numbers.back();
            } else {
                column.numbers.push_back(table.rows == 0 ? value : value - last[c]);
                column.numbers.push_back(1);
                last[c] = value;
            }
        }
        // Raised after the columns are done, since zero rows is how they recognise the first row.
        ++table.rows;
    });
    return table;
}

void writeEncodedTable(std::ostream& out, const EncodedTable& table) {
    out << "{\"rows\":" << table.rows << ",\"columns\":[";
    for (std::size_t c = 0; c < table.columns.size(); ++c) {
        const EncodedColumn& column = table.columns[c];
        out << (c ? "," : "") << "{\"name\":";
        json::string(out, column.name);
        // Both kinds of column write runs as a flat list in which an entry and its repeat count
        // alternate; decimals tells the reader whether entries are differences or texts.
        out << ",\"decimals\":" << column.decimals << ",\"zeros\":" << column.zeros << ",\"runs\":[";
        if (column.decimals >= 0) {
            for (std::size_t i = 0; i < column.numbers.size(); ++i) out << (i ? "," : "") << column.numbers[i];
        } else {
            for (std::size_t i = 0; i < column.texts.size(); ++i) {
                out << (i ? "," : "");
                json::string(out, column.texts[i]);
                out << ',' << column.runs[i];
            }
        }
        out << "]}";
    }
    out << "]}";
}

}  // namespace egomap
