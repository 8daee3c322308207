#include "run/frame_batch.h"

#include <charconv>
#include <locale>

#include "output/ego_annotation.h"
#include "output/lane_export.h"

namespace egomap {

void appendFrameLine(std::string& text, double simFrame) {
    char number[32];  // "%.6g" takes 13 characters at most: -1.23457e+308
    const std::to_chars_result end =
        std::to_chars(number, number + sizeof number, simFrame, std::chars_format::general, 6);
    text += "simFrame";
    text.append(number, end.ptr);
    text += '\n';
}

bool writesDefaultNumbers(const std::ostream& out) {
    const std::ios::fmtflags shaping =
        std::ios::floatfield | std::ios::showpos | std::ios::showpoint | std::ios::uppercase;
    return (out.flags() & shaping) == 0 && out.precision() == 6 && out.getloc() == std::locale::classic();
}

BatchFormatter::BatchFormatter(const std::ostream& out)
    : lines_(&appender_), defaultNumbers_(writesDefaultNumbers(out)) {
    lines_.copyfmt(out);
    // What fails while formatting (a throwing locale, no memory) is thrown, never a batch with
    // lines missing: a helper's batch is then formatted again on the run's own thread, where it
    // stops the run if it fails again.
    lines_.exceptions(std::ios::badbit);
    lines_.tie(nullptr);
    lines_.width(0);
}

std::streambuf::int_type BatchFormatter::Appender::overflow(int_type c) {
    if (!traits_type::eq_int_type(c, traits_type::eof())) text->push_back(traits_type::to_char_type(c));
    return traits_type::not_eof(c);
}

std::streamsize BatchFormatter::Appender::xsputn(const char* s, std::streamsize n) {
    text->append(s, static_cast<std::size_t>(n));
    return n;
}

void FrameBatch::clear() {
    lines.text.clear();
    lines.lines.clear();
    endOfInput = false;
    readError = nullptr;
    rows.clear();
    parsed = false;
    generation = 0;
    frameLines.clear();
    frameLineEnds.clear();
    egoFrames.clear();
    egoMapRows.clear();
    laneMapRows.clear();
}

namespace {

// The rows of the batch from its lines, as the sequential loop reads them: a row that does
// not split or parse ends the batch, and its error is the first the batch holds.
void parseRows(FrameBatch& batch) {
    batch.rows.resize(batch.lines.lines.size());
    for (std::size_t i = 0; i < batch.rows.size(); ++i) {
        ObjStateRow& row = batch.rows[i];
        try {
            parseObjStateLine(batch.lines, i, *batch.columns, row);
        } catch (...) {
            batch.rows.resize(i);
            batch.readError = std::current_exception();
            batch.endOfInput = true;
            break;
        }
        if (row.playerId == 1) {
            row.posX += batch.xOffset;
            row.posY += batch.yOffset;
        }
    }
    batch.parsed = true;
}

}  // namespace

void BatchFormatter::format(FrameBatch& batch, const MapGeneration& map) {
    if (!batch.parsed) parseRows(batch);
    batch.generation = map.number;
    batch.frameLines.clear();
    batch.frameLineEnds.clear();
    batch.egoFrames.clear();
    batch.egoMapRows.clear();
    batch.laneMapRows.clear();
    appender_.text = &batch.frameLines;
    lines_.clear();  // after a batch that threw
    DiscardingSink noMessages;
    bool anyWritten = false;
    int previousLane = 0;
    for (const ObjStateRow& row : batch.rows) {
        // The stream's own formatting, unless to_chars gives the same text.
        if (defaultNumbers_)
            appendFrameLine(batch.frameLines, row.simFrame);
        else
            lines_ << "simFrame" << row.simFrame << '\n';
        batch.frameLineEnds.push_back(batch.frameLines.size());
        if (row.playerId != 1) continue;
        EgoFrameText frame;
        if (map.map) {
            const FrameLookups found =
                lookUpLoaded(*map.map, Point(row.posX, row.posY, row.posH), scratch_, noMessages);
            frame.written = !found.links.empty() && !found.lanes.empty();
            if (frame.written) {
                const LaneInfo& lane = found.lanes.front();
                frame.laneId = lane.lane_id;
                frame.exportIfNew = !anyWritten;
                frame.exported = !anyWritten || lane.lane_id != previousLane;
                if (frame.exported) frame.zeroLengthWarnings = appendLaneBoundaries(batch.laneMapRows, row, lane);
                appendEgoMapRows(batch.egoMapRows, row, found);
                anyWritten = true;
                previousLane = lane.lane_id;
            }
        }
        frame.laneMapEnd = batch.laneMapRows.size();
        frame.egoMapEnd = batch.egoMapRows.size();
        batch.egoFrames.push_back(frame);
    }
}

}  // namespace egomap
