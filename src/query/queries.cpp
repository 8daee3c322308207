// The queries as the driver calls them: read the table, report an empty one, select.
#include "query/queries.h"

#include <iostream>

#include "map/table_readers.h"
#include "query/placeholders.h"
#include "query/selections.h"

namespace {

void reportEmptyTable(const char* message) { std::cerr << message << std::endl; }

// Reads with the reader; an empty table gives its line and an empty list, else the
// selection over all records.
template <typename Record, typename Select>
std::vector<Record> readAndSelect(const std::vector<Record>& records, const char* emptyMessage, Select select) {
    if (records.empty()) {
        reportEmptyTable(emptyMessage);
        return {};
    }
    return select(allRecords(records));
}

}  // namespace

std::vector<InterInfo> getInters(const std::string& path, const Point& position, double radius) {
    return readAndSelect(readIntersectionsFromCSV(path), kNoIntersectionsRead,
                         [&](const auto& all) { return selectInters(all, position, radius); });
}

std::vector<CrosswalkInfo> getCrosswalks(const std::string& path, const Point& position, double radius) {
    return readAndSelect(readCrosswalksFromCSV(path), kNoCrosswalksRead,
                         [&](const auto& all) { return selectCrosswalks(all, position, radius); });
}

std::vector<ArrowInfo> getArrow(const std::string& path, const Point& position, double radius) {
    return readAndSelect(readArrowsFromCSV(path), kNoArrowsRead,
                         [&](const auto& all) { return selectArrows(all, position, radius); });
}

std::vector<StoplineInfo> getStopline(const std::string& path, const Point& position, double radius) {
    return readAndSelect(readStopLinesFromCSV(path), kNoStoplinesRead,
                         [&](const auto& all) { return selectStoplines(all, position, radius); });
}

std::vector<TrafficlightInfo> getForwardTrafficlight(const std::string& path, const Point& position,
                                                     double radius) {
    return readAndSelect(readTrafficlightsFromCSV(path), kNoTrafficlightsRead,
                         [&](const auto& all) { return selectTrafficlights(all, position, radius); });
}

std::vector<RoadInfo> getLink(const std::string& path, const Point& position) {
    return readAndSelect(readRoadsFromCSV(path), kNoLinksRead,
                         [&](const auto& all) { return selectLink(all, position); });
}

std::vector<LaneInfo> getLane(const std::string& path, const Point& position) {
    return readAndSelect(readLanesFromCSV(path), kNoLanesRead,
                         [&](const auto& all) { return selectLane(all, position); });
}

std::vector<SignalInfo> getSignals(const std::string& path, const Point& position, double radius) {
    const std::vector<SignalInfo> signs = readSignalsFromCSV(path);
    if (signs.empty()) {
        reportEmptyTable(kNoSignsRead);
        return {};
    }
    const SignIndex index(signs);
    return selectSigns(index, position, radius);
}
