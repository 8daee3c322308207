// What the frame loop hands to the annotation of one ego frame: the writers of both outputs,
// and the text of their rows, made from their column tables.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "egomap/driver/objstate.h"
#include "egomap/driver/output_columns.h"
#include "egomap/map/table_names.h"
#include "output/csv_writer.h"

namespace egomap {

using EgoMapWriter = CSVWriter<kEgoMapColumns.size()>;
using LaneMapWriter = CSVWriter<kLaneMapColumns.size()>;

// The names of a column table, in order: the header of its file.
template <typename Row, std::size_t N>
std::vector<std::string> columnNames(const std::array<OutputColumn<Row>, N>& columns) {
    std::vector<std::string> names;
    names.reserve(N);
    for (const OutputColumn<Row>& column : columns) names.emplace_back(column.name);
    return names;
}

namespace detail {

template <const auto& Columns, std::size_t I, typename Row>
void appendCell(std::string& text, const Row& row) {
    constexpr auto& column = Columns[I];
    if constexpr (I != 0) text += ',';
    if constexpr (column.kind == ColumnKind::integer) {
        appendValue(text, column.integer(row));
    } else {
        appendValue(text, column.decimal(row));
    }
}

template <const auto& Columns, typename Row, std::size_t... I>
void appendCells(std::string& text, const Row& row, std::index_sequence<I...>) {
    (appendCell<Columns, I>(text, row), ...);
}

}  // namespace detail

// Appends the line of one row of the column table Columns to text, each value as its kind
// is written, the columns unrolled at compile time.
template <const auto& Columns, typename Row>
void appendRow(std::string& text, const Row& row) {
    detail::appendCells<Columns>(text, row, std::make_index_sequence<Columns.size()>());
    text += '\n';
}

}  // namespace egomap
