/*
 * Gathers batches into one map in memory by moving records onto the end of the matching table, so
 * order across batches is kept.
 */
#include "imported_map.h"

#include <iterator>

namespace egomap::import {

namespace {

template <class Record>
void moveAll(std::vector<Record>& from, std::vector<Record>& to) {
    to.insert(to.end(), std::make_move_iterator(from.begin()), std::make_move_iterator(from.end()));
    // Moving leaves hollow records behind; without this the batch would not return empty.
    from.clear();
}

}  // namespace

void KeptRecords::take(ImportedMap& batch) {
    moveAll(batch.links, map.links);
    moveAll(batch.lanes, map.lanes);
    moveAll(batch.inters, map.inters);
    moveAll(batch.crosswalks, map.crosswalks);
    moveAll(batch.stoplines, map.stoplines);
    moveAll(batch.trafficlights, map.trafficlights);
    moveAll(batch.signs, map.signs);
    moveAll(batch.arrows, map.arrows);
    moveAll(batch.lane_graph, map.lane_graph);
}

}  // namespace egomap::import
