// Consecutive rows of ObjState.csv as the parallel run passes them on: read in order, then
// looked up and formatted on any thread, then written in order by the run's own thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

#include "egomap/cache/fast_lookup.h"
#include "input/objstate_input.h"
#include "output/frame.h"

namespace egomap {

// The tables lookups run on, and their generation: it grows whenever the run finds a table
// read again, and 0 means that no table was read yet.
struct MapGeneration {
    std::shared_ptr<const LoadedMap> map;
    std::uint64_t number = 0;
    bool keepsMessages = false;  // its tables send messages at every frame
};

// What one ego frame writes, as formatted ahead of its turn.
struct EgoFrameText {
    bool written = false;  // false: no link or no lane; the frame leaves no trace
    int laneId = 0;
    // The lane's rows below are due only when laneId differs from the lane exported last
    // (the first written frame of a batch, which cannot know it); later frames were decided
    // in the batch: exported says whether their lane differs from the frame before.
    bool exportIfNew = false;
    bool exported = false;
    int zeroLengthWarnings = 0;  // of the export
    std::size_t laneMapEnd = 0;  // end of the export's rows in FrameBatch::laneMapRows
    std::size_t egoMapEnd = 0;   // end of the frame's rows in FrameBatch::egoMapRows
};

struct FrameBatch {
    // As read: the lines of the rows, how to split them (and the file's name for the
    // messages), the offsets of the ego.
    ObjStateLines lines;
    const ObjStateColumns* columns = nullptr;
    double xOffset = 0, yOffset = 0;
    bool endOfInput = false;       // nothing follows these rows
    std::exception_ptr readError;  // what stopped the reading after these rows, if anything

    // As parsed, by the formatter: the rows up to the first that does not split or parse
    // (whose error becomes readError), ego rows with posX and posY shifted.
    std::vector<ObjStateRow> rows;
    bool parsed = false;

    // As formatted: the frame line of every row, and the text of every ego frame in order,
    // looked up in the tables of `generation` (none when it is 0).
    std::uint64_t generation = 0;
    std::string frameLines;
    std::vector<std::size_t> frameLineEnds;
    std::vector<EgoFrameText> egoFrames;
    std::string egoMapRows;
    std::string laneMapRows;

    // Empty again, keeping the memory of its buffers for the next rows.
    void clear();
};

// Appends the frame line of a simFrame as a stream in its default number format and the
// classic locale writes it: "simFrame", the value as printf's "%.6g", a line end.
void appendFrameLine(std::string& text, double simFrame);

// Whether `out` writes numbers in that format.
bool writesDefaultNumbers(const std::ostream& out);

// Looks up and formats batches; each thread has its own.
class BatchFormatter {
public:
    // The frame lines take the number format (flags, precision, locale) of `out`.
    explicit BatchFormatter(const std::ostream& out);
    BatchFormatter(const BatchFormatter&) = delete;
    BatchFormatter& operator=(const BatchFormatter&) = delete;

    // Parses the batch's lines when not done yet, then fills the formatted part of the batch
    // from its rows; ego frames are looked up in map.map unless no table was read yet.
    void format(FrameBatch& batch, const MapGeneration& map);

private:
    // Appends what the stream formats to a text.
    class Appender : public std::streambuf {
    public:
        std::string* text = nullptr;

    protected:
        int_type overflow(int_type c) override;
        std::streamsize xsputn(const char* s, std::streamsize n) override;
    };

    Appender appender_;
    std::ostream lines_;
    bool defaultNumbers_ = false;  // lines_ writes numbers as printf's "%.6g"
    LookupScratch scratch_;
};

// A sink that drops every message: lookups ahead of their turn send none, the run's own
// thread sends each frame's kept messages when the frame is written.
class DiscardingSink final : public MessageSink {
public:
    void write(const Message&) override {}
    void writeAll(const std::vector<Message>&) override {}
};

}  // namespace egomap
