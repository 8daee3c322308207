// The tables a run writes (EgoMap.csv, LaneMap.csv) as DataFrames, taken as the run writes
// them: each line is parsed into one array per column as it arrives, so that a table never
// exists whole as text beside its frame.
#pragma once

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <set>
#include <streambuf>
#include <string>
#include <vector>

namespace egomap_python {

// The integer columns of the two tables; the others hold numbers.
const std::set<std::string>& egoMapIntegerColumns();
const std::set<std::string>& laneMapIntegerColumns();

// A stream buffer the run writes one table to (or the table's file is read back into). The
// first line names the columns; integer columns become int64 arrays, the others float64, with
// the values pandas.read_csv reads from the file (correctly rounded, as its "round_trip").
class TableColumns : public std::streambuf {
public:
    explicit TableColumns(const std::set<std::string>& integerColumns) : integerColumns_(&integerColumns) {}

    // Takes more of the table's text.
    void take(const char* text, std::size_t size);

    // What could not be read back, if anything (empty: nothing).
    const std::string& problem() const { return problem_; }

    // The table as a DataFrame, the columns in the order of the first line, then the rows of
    // `rest` (tables of the same columns, in order, emptied as they are copied); needs the lock.
    pybind11::object frame(std::vector<TableColumns>& rest);

    // A table of the same columns, without rows: for the rows read elsewhere.
    TableColumns sameColumns() const;
    TableColumns(TableColumns&&) = default;

protected:
    std::streamsize xsputn(const char* text, std::streamsize size) override;
    int_type overflow(int_type c) override;

private:
    // A column's values, 8 bytes each (int64, or the bits of a double), in one buffer that
    // grows without copying; the frame takes the buffer as it is.
    struct Column {
        std::string name;
        bool integer = false;
        std::uint64_t* values = nullptr;
        std::size_t size = 0;
        std::size_t capacity = 0;
        Column() = default;
        Column(Column&& other) noexcept;
        Column& operator=(Column&&) = delete;
        Column(const Column&) = delete;
        Column& operator=(const Column&) = delete;
        ~Column();
        void push(std::uint64_t bits);
        // The values as an array that owns them, followed by those of the same column of
        // each of `rest`; every column is left empty.
        pybind11::array release(std::vector<TableColumns>& rest, std::size_t index);
    };

    void line(const char* begin, const char* end);
    void header(const char* begin, const char* end);

    const std::set<std::string>* integerColumns_;
    std::vector<Column> columns_;
    bool named_ = false;
    std::string partial_;  // the start of a line whose end has not come yet
    std::string problem_;
    std::size_t lines_ = 0;
};

}  // namespace egomap_python
