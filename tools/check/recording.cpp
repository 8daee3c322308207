/*
 * Reads ObjState.csv row by row through the run's input reader, keeps the position and heading of
 * player 1's rows and watches their order in time. An exception from the reader ends the reading
 * and becomes a finding, while the rows read before it stay in the result. Order problems are
 * counted during the reading and reported once per kind afterwards.
 */
#include "recording.h"

#include <exception>
#include <memory>

#include "egomap/driver/objstate.h"

namespace check {

using namespace egomap;  // the check is written in the run's terms

namespace {

// Ego frames that go back in time, or repeat the frame before them.
struct FrameOrder {
    // False until the first ego row is seen, so that row is not compared with the zeros below.
    bool any = false;
    double lastTime = 0, lastFrame = 0;
    std::size_t backwards = 0, repeated = 0, firstBackwards = 0, firstRepeated = 0;

    // Compares with the row just before, not with the latest time so far: times 1, 3, 2, 2.5 count
    // one step back. One row can count as both backwards and repeated.
    void see(const ObjStateRow& row, std::size_t line) {
        if (any && row.simTime < lastTime) {
            if (backwards++ == 0) firstBackwards = line;
        }
        if (any && row.simFrame == lastFrame) {
            if (repeated++ == 0) firstRepeated = line;
        }
        any = true;
        lastTime = row.simTime;
        lastFrame = row.simFrame;
    }
};

std::string count(std::size_t n, const char* word) { return std::to_string(n) + " " + word + (n == 1 ? "" : "s"); }

}  // namespace

Recording readRecording(const std::string& dataDir) {
    Recording rec;
    rec.path = dataDir + "/ObjState.csv";
    FrameOrder order;
    // Declared outside the try so that the handler can still ask it for the line. It stays null
    // when opening the file throws.
    std::unique_ptr<ObjStateFile> reader;
    try {
        reader = std::make_unique<ObjStateFile>(rec.path);
        reader->readHeader();
        ObjStateRow row;
        while (reader->readRow(row)) {
            ++rec.rows;
            // Rows of other players count in rec.rows but are neither kept nor checked for order.
            if (row.playerId != 1) continue;
            const std::size_t line = reader->line();
            rec.ego.push_back({row.posX, row.posY, row.posH});
            order.see(row, line);
        }
        // Reached only when no exception was thrown, so complete means that the reader came to the
        // end.
        rec.complete = true;
    } catch (const std::exception& e) {
        const std::size_t line = reader ? reader->line() : 0;
        const std::string message = reader ? "the run stops here: " + count(rec.rows, "row") + " read before it"
                                           : "the file cannot be opened: the run stops at once";
        rec.findings.emplace_back(rec.path, line, Severity::error, "objstate-error", message, e.what());
    }
    if (order.backwards > 0) {
        rec.findings.emplace_back(rec.path, order.firstBackwards, Severity::warning, "frames-out-of-order",
                                  count(order.backwards, "ego row") + " go back in simTime, the first here", "");
    }
    if (order.repeated > 0) {
        rec.findings.emplace_back(rec.path, order.firstRepeated, Severity::warning, "frame-repeated",
                                  count(order.repeated, "ego row") +
                                      " repeat the simFrame of the ego row before, "
                                      "the first here",
                                  "");
    }
    // Asked only of a complete recording; after a reader error the ego rows might have followed
    // later.
    if (rec.complete && rec.ego.empty()) {
        rec.findings.emplace_back(rec.path, 0, Severity::error, "no-ego-rows",
                                  "the recording has no row of player 1: the run annotates nothing", "");
    }
    return rec;
}

}  // namespace check
