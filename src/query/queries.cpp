// The queries as the driver calls them: read the table, report an empty one, select.
#include "egomap/query/queries.h"

#include "egomap/map/table_readers.h"
#include "egomap/query/selections.h"
#include "query/placeholders.h"
#include "query/sign_selection.h"

namespace egomap {

namespace {

// Sent as a note, since the query carries on and returns an empty list.
void reportEmptyTable(const char* message, MessageSink& sink) {
    sink.write({message_code::kNoRecords, Severity::note, message, {}, 0});
}

// Reads with the reader; an empty table gives its line and an empty list, else the
// selection over all records.
template <typename Record, typename Select>
std::vector<Record> readAndSelect(const std::vector<Record>& records, const char* emptyMessage, MessageSink& sink,
                                  Select select) {
    // Emptiness is judged on the table, before any selection. An empty result together with this
    // message therefore means that no records were read, while a table whose records all miss the
    // position goes on to the selection, which answers with a placeholder.
    if (records.empty()) {
        reportEmptyTable(emptyMessage, sink);
        return {};
    }
    // The selection works on pointers to the records and returns copies. The copies matter because
    // the table is a temporary of the calling query and is gone once that query returns.
    return select(allRecords(records));
}

}  // namespace

std::vector<InterInfo> getInters(const std::string& path, const Point& position, double radius, MessageSink& sink) {
    return readAndSelect(readIntersectionsFromCSV(path, sink), kNoIntersectionsRead, sink,
                         [&](const auto& all) { return selectIntersections(all, position, radius); });
}

std::vector<CrosswalkInfo> getCrosswalks(const std::string& path, const Point& position, double radius,
                                         MessageSink& sink) {
    return readAndSelect(readCrosswalksFromCSV(path, sink), kNoCrosswalksRead, sink,
                         [&](const auto& all) { return selectCrosswalks(all, position, radius); });
}

std::vector<ArrowInfo> getArrow(const std::string& path, const Point& position, double radius, MessageSink& sink) {
    return readAndSelect(readArrowsFromCSV(path, sink), kNoArrowsRead, sink,
                         [&](const auto& all) { return selectArrows(all, position, radius); });
}

std::vector<StoplineInfo> getStopline(const std::string& path, const Point& position, double radius,
                                      MessageSink& sink) {
    return readAndSelect(readStopLinesFromCSV(path, sink), kNoStoplinesRead, sink,
                         [&](const auto& all) { return selectStoplines(all, position, radius); });
}

// The result is ordered nearest first, so the rows written for a frame follow the distance of the
// lights.
std::vector<TrafficlightInfo> getForwardTrafficlight(const std::string& path, const Point& position, double radius,
                                                     MessageSink& sink) {
    return readAndSelect(readTrafficlightsFromCSV(path, sink), kNoTrafficlightsRead, sink,
                         [&](const auto& all) { return selectTrafficlights(all, position, radius); });
}

// Takes no radius: the selection applies its own distance limit and also uses position.heading, so
// the heading must be set. The list holds one record, matched or placeholder, unless the table was
// empty.
std::vector<RoadInfo> getLink(const std::string& path, const Point& position, MessageSink& sink) {
    return readAndSelect(readRoadsFromCSV(path, sink), kNoLinksRead, sink,
                         [&](const auto& all) { return selectLink(all, position); });
}

std::vector<LaneInfo> getLane(const std::string& path, const Point& position, MessageSink& sink) {
    return readAndSelect(readLanesFromCSV(path, sink), kNoLanesRead, sink,
                         [&](const auto& all) { return selectLane(all, position); });
}

// Does not go through readAndSelect because the sign selection searches an index instead of a list
// of candidates. It has three outcomes without a sign ahead: an empty table gives the message and
// an empty list, no sign within the radius gives the placeholder, and signs that are all behind
// give an empty list without a message.
std::vector<SignalInfo> getSignals(const std::string& path, const Point& position, double radius, MessageSink& sink) {
    const std::vector<SignalInfo> signs = readSignalsFromCSV(path, sink);
    if (signs.empty()) {
        reportEmptyTable(kNoSignsRead, sink);
        return {};
    }
    // Built anew on each call, after the empty check. The signs are declared before the index and
    // so outlive it.
    const SignIndex index(signs);
    return selectSigns(index, position, radius);
}

}  // namespace egomap
