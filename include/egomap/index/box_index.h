// The spatial index of the fast path: per table, the records that may come within reach of
// a position. It only narrows the candidates; the query's own rule then decides on them, so
// the index must never leave out a record that the rule could take.
//
// Every record with points is indexed by the bounding box of its points. What floating-point
// rounding in the rule could add to "within reach" is covered by enlarging the boxes and the
// query window (see box_index.cpp). Records that the enlargement cannot cover safely (huge
// coordinates, very long segments) are candidates for every query, and a position or reach
// that is not a plain finite number makes every record a candidate: the rule then runs on
// the whole table, as the full scan does.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "egomap/map/point.h"

namespace egomap {

class BoxIndex {
public:
    // One point list per record, in file order. closed: the last point joins the first (a
    // polygon), which makes that closing edge a segment too.
    BoxIndex(const std::vector<const std::vector<Point>*>& pointLists, bool closed);
    ~BoxIndex();
    BoxIndex(BoxIndex&&) noexcept;
    BoxIndex& operator=(BoxIndex&&) noexcept;

    // Indices of the records that may have a point, edge or segment within reach of the
    // position, ascending (file order), in place of what out held.
    void candidates(const Point& position, double reach, std::vector<std::size_t>& out) const;

    std::size_t recordCount() const { return recordCount_; }

private:
    struct Tree;
    std::unique_ptr<Tree> tree_;
    std::vector<std::size_t> everywhere_;  // candidates for every query, ascending
    std::size_t recordCount_ = 0;
    double longestSegment_ = 0.0;  // over the indexed records
};

// The index of a table over one point-list field of its records.
template <typename Record>
BoxIndex indexRecords(const std::vector<Record>& records, std::vector<Point> Record::*points, bool closed) {
    std::vector<const std::vector<Point>*> lists;
    lists.reserve(records.size());
    for (const Record& r : records) lists.push_back(&(r.*points));
    return BoxIndex(lists, closed);
}

// The candidates as the selections take them: records in file order.
template <typename Record>
void candidateRecords(const BoxIndex& index, const std::vector<Record>& records, const Point& position, double reach,
                      std::vector<std::size_t>& scratch, std::vector<const Record*>& out) {
    index.candidates(position, reach, scratch);
    out.clear();
    for (std::size_t i : scratch) out.push_back(&records[i]);
}

}  // namespace egomap
