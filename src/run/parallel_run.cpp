#include "run/parallel_run.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "output/ego_annotation.h"
#include "output/lane_export.h"
#include "run/frame_batch.h"

namespace egomap {

namespace {

// Rows per batch: few at first, so that the first lines come out at once and few frames are
// looked up before the tables are first read (the writer looks those up again), then more.
constexpr std::size_t kFirstBatchRows = 16;
constexpr std::size_t kBatchRows = 512;
// Batches read ahead, being formatted or waiting for their turn, per thread.
constexpr std::size_t kBatchesPerThread = 4;

// A piece of a batch's rows, or of the rows written for it, that goes to one of the files.
struct FilePiece {
    bool laneMap = false;  // else EgoMap.csv
    const std::string* text = nullptr;
    std::size_t begin = 0, end = 0;
};

// What the writer decided a batch writes to the two files, in order, for the file writer.
struct FileWrites {
    std::vector<FilePiece> pieces;
    std::string egoMapRows, laneMapRows;  // of frames looked up again by the writer

    void add(bool laneMap, const std::string& text, std::size_t begin, std::size_t end) {
        if (begin == end) return;
        if (!pieces.empty() && pieces.back().text == &text && pieces.back().end == begin) {
            pieces.back().end = end;
            return;
        }
        pieces.push_back({laneMap, &text, begin, end});
    }
    void clear() {
        pieces.clear();
        egoMapRows.clear();
        laneMapRows.clear();
    }
};

// The batches between the reader and the writer, the threads that read and format them, and
// the thread that writes the two files. A batch goes from the reader to the pool (or the
// writer) to be parsed, looked up and formatted, then to the writer, which writes the two
// streams in order and decides what goes to the files, then to the file writer.
class BatchPipeline {
public:
    BatchPipeline(ObjStateLineReader& reader, const RunRequest& request, const std::ostream& out, EgoMapWriter& egoMap,
                  LaneMapWriter& laneMap, unsigned threads);
    ~BatchPipeline();
    BatchPipeline(const BatchPipeline&) = delete;
    BatchPipeline& operator=(const BatchPipeline&) = delete;

    struct Turn {
        const FrameBatch* batch = nullptr;
        FileWrites* files = nullptr;
        explicit operator bool() const { return batch != nullptr; }
    };
    // The next batch in input order, formatted (on this thread, with `own`, when no thread
    // has taken it yet), with its file writes to fill; no batch after the last one.
    Turn next(BatchFormatter& own);
    // Done with the batch next() returned: its file writes go to the file writer.
    void written();
    // Waits until the file writer has written every batch passed on.
    void finishFiles();
    // Throws what a file write threw, if one did.
    void throwFileError();
    // Batches taken from now on are looked up in these tables.
    void publish(const MapGeneration& map);

private:
    enum class State { queued, taken, formatted };
    struct Slot {
        FrameBatch batch;
        FileWrites files;
        State state = State::queued;
        bool failed = false;  // formatting threw: the writer formats the batch again
    };

    void readAhead(ObjStateLineReader& reader, double xOffset, double yOffset);
    void formatAhead(BatchFormatter& formatter);
    void writeFiles(EgoMapWriter& egoMap, LaneMapWriter& laneMap);
    Slot* firstQueued();  // with mutex_ held
    // A slot written out before, emptied, or a new one: the batches' buffers are used again
    // rather than allocated and freed on different threads for every batch.
    std::unique_ptr<Slot> reusedSlot();
    void stop();

    std::mutex mutex_;
    std::condition_variable spaceFreed_;        // the reader waits for it
    std::condition_variable batchQueued_;       // the pool waits for it
    std::condition_variable batchReady_;        // the writer waits for it
    std::condition_variable batchWritten_;      // the file writer waits for it
    std::condition_variable filesWritten_;      // finishFiles waits for it
    std::deque<std::unique_ptr<Slot>> slots_;   // in input order
    std::vector<std::unique_ptr<Slot>> spare_;  // written out, for the reader to fill again
    std::size_t writtenSlots_ = 0;              // at the front: done by the writer, for the file writer
    std::exception_ptr filesError_;
    const std::size_t capacity_;
    bool inputEnded_ = false;
    bool stopping_ = false;
    MapGeneration map_;
    std::vector<std::unique_ptr<BatchFormatter>> formatters_;
    std::vector<std::thread> threads_;
};

BatchPipeline::BatchPipeline(ObjStateLineReader& reader, const RunRequest& request, const std::ostream& out,
                             EgoMapWriter& egoMap, LaneMapWriter& laneMap, unsigned threads)
    : capacity_(kBatchesPerThread * threads) {
    threads_.emplace_back([this, &reader, &request] { readAhead(reader, request.xOffset, request.yOffset); });
    try {
        threads_.emplace_back([this, &egoMap, &laneMap] { writeFiles(egoMap, laneMap); });
    } catch (...) {
        stop();  // the reader, which no destructor joins
        throw;
    }
    // The run's own thread formats too, so that the pool may have fewer threads than asked
    // for when the system gives no more.
    for (unsigned i = 1; i < threads; ++i) {
        formatters_.push_back(std::make_unique<BatchFormatter>(out));
        try {
            threads_.emplace_back([this, formatter = formatters_.back().get()] { formatAhead(*formatter); });
        } catch (const std::system_error&) {
            break;
        }
    }
}

BatchPipeline::~BatchPipeline() { stop(); }

void BatchPipeline::stop() {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    spaceFreed_.notify_all();
    batchQueued_.notify_all();
    batchReady_.notify_all();
    batchWritten_.notify_all();
    filesWritten_.notify_all();
    for (std::thread& t : threads_) t.join();
    threads_.clear();
}

void BatchPipeline::readAhead(ObjStateLineReader& reader, double xOffset, double yOffset) {
    std::size_t rows = kFirstBatchRows;
    for (bool ended = false; !ended;) {
        std::unique_ptr<Slot> slot = reusedSlot();
        FrameBatch& batch = slot->batch;
        batch.columns = &reader.columns();
        batch.xOffset = xOffset;
        batch.yOffset = yOffset;
        try {
            batch.lines.lines.reserve(rows);
            batch.endOfInput = reader.readLines(batch.lines, rows) < rows;
        } catch (...) {
            // Thrown again by the writer after the rows before it.
            batch.readError = std::current_exception();
            batch.endOfInput = true;
        }
        ended = batch.endOfInput;
        rows = std::min(2 * rows, kBatchRows);
        std::unique_lock<std::mutex> lock(mutex_);
        spaceFreed_.wait(lock, [&] { return stopping_ || slots_.size() < capacity_; });
        if (stopping_) return;
        slots_.push_back(std::move(slot));
        inputEnded_ = ended;
        lock.unlock();
        batchQueued_.notify_one();
        batchReady_.notify_one();
    }
}

std::unique_ptr<BatchPipeline::Slot> BatchPipeline::reusedSlot() {
    std::unique_ptr<Slot> slot;
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (spare_.empty()) return std::make_unique<Slot>();
        slot = std::move(spare_.back());
        spare_.pop_back();
    }
    slot->batch.clear();
    slot->files.clear();
    slot->state = State::queued;
    slot->failed = false;
    return slot;
}

BatchPipeline::Slot* BatchPipeline::firstQueued() {
    for (const auto& slot : slots_)
        if (slot->state == State::queued) return slot.get();
    return nullptr;
}

void BatchPipeline::formatAhead(BatchFormatter& formatter) {
    for (;;) {
        Slot* slot = nullptr;
        MapGeneration map;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            // Batches wait for the first tables: frames looked up without them would be
            // looked up again.
            batchQueued_.wait(lock,
                              [&] { return stopping_ || (map_.number > 0 && (slot = firstQueued()) != nullptr); });
            if (stopping_) return;
            slot->state = State::taken;
            map = map_;
        }
        bool failed = false;
        try {
            formatter.format(slot->batch, map);
        } catch (...) {
            failed = true;
        }
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            slot->failed = failed;
            slot->state = State::formatted;
        }
        batchReady_.notify_one();
    }
}

BatchPipeline::Turn BatchPipeline::next(BatchFormatter& own) {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        if (slots_.size() > writtenSlots_) {
            Slot& slot = *slots_[writtenSlots_];
            if (slot.state == State::queued || (slot.state == State::formatted && slot.failed)) {
                slot.state = State::taken;
                const MapGeneration map = map_;
                lock.unlock();
                own.format(slot.batch, map);  // what throws here stops the run
                return {&slot.batch, &slot.files};
            }
            if (slot.state == State::formatted) return {&slot.batch, &slot.files};
        } else if (inputEnded_) {
            return {};
        }
        batchReady_.wait(lock);
    }
}

void BatchPipeline::written() {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        ++writtenSlots_;
    }
    batchWritten_.notify_one();
}

void BatchPipeline::writeFiles(EgoMapWriter& egoMap, LaneMapWriter& laneMap) {
    for (;;) {
        Slot* slot = nullptr;
        bool failed = false;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            batchWritten_.wait(lock, [&] { return stopping_ || writtenSlots_ > 0; });
            if (stopping_) return;
            slot = slots_.front().get();
            failed = filesError_ != nullptr;
        }
        try {
            for (const FilePiece& p : slot->files.pieces) {
                if (failed) break;
                (p.laneMap ? laneMap.write_rows(p.text->data() + p.begin, p.end - p.begin)
                           : egoMap.write_rows(p.text->data() + p.begin, p.end - p.begin));
            }
        } catch (...) {
            const std::lock_guard<std::mutex> lock(mutex_);
            filesError_ = std::current_exception();
        }
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            spare_.push_back(std::move(slots_.front()));
            slots_.pop_front();
            --writtenSlots_;
        }
        spaceFreed_.notify_one();
        filesWritten_.notify_all();
    }
}

void BatchPipeline::finishFiles() {
    std::unique_lock<std::mutex> lock(mutex_);
    filesWritten_.wait(lock, [&] { return stopping_ || writtenSlots_ == 0; });
}

void BatchPipeline::throwFileError() {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (filesError_) std::rethrow_exception(filesError_);
}

void BatchPipeline::publish(const MapGeneration& map) {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        map_ = map;
    }
    batchQueued_.notify_all();
}

// Writes batches in input order, every line and message where the sequential loop writes
// it, and decides which rows each batch gives the files, in the sequential loop's order.
class InOrderWriter {
public:
    InOrderWriter(FastMapLookup& fast, RunContext& context, BatchPipeline& pipeline)
        : fast_(fast), context_(context), pipeline_(pipeline) {}

    // Writes the batch's lines and messages, and decides what it writes to the files.
    void write(const FrameBatch& batch, FileWrites& files);
    // Writes and flushes the lines not written yet.
    void writeLines();
    // The same for the lines of the frames before what threw, which stays what stopped the
    // run: nothing when the stream is what threw.
    void writeLinesBeforeError() noexcept;

    // The tables brought up to date as the sequential loop does on every ego frame; a table
    // read again starts a new generation, which the batches taken from now on use.
    const MapGeneration& tablesNow();

private:
    void writeFormatted(const FrameBatch& batch, const EgoFrameText& frame, std::size_t laneMapStart,
                        std::size_t egoMapStart, FileWrites& files);
    void writeLookedUpNow(const ObjStateRow& row, const LoadedMap& map, FileWrites& files);

    FastMapLookup& fast_;
    RunContext& context_;
    BatchPipeline& pipeline_;
    LaneExportState laneExport_;
    std::string lines_;  // frame lines and warnings not yet written
    MapGeneration tables_;
    LookupScratch scratch_;
    DiscardingSink noMessages_;
};

void InOrderWriter::write(const FrameBatch& batch, FileWrites& files) {
    std::size_t lineStart = 0, ego = 0, laneMapStart = 0, egoMapStart = 0;
    for (std::size_t i = 0; i < batch.rows.size(); ++i) {
        lines_.append(batch.frameLines, lineStart, batch.frameLineEnds[i] - lineStart);
        lineStart = batch.frameLineEnds[i];
        if (batch.rows[i].playerId != 1) continue;
        const EgoFrameText& frame = batch.egoFrames[ego++];
        // The frame's turn: the lines before it and its own are out (or, flushed by batch,
        // before its messages), and it sees the tables as they are now.
        if (!context_.flushByBatch) writeLines();
        const MapGeneration& tables = tablesNow();
        if (tables.keepsMessages) {
            writeLines();
            sendKeptMessages(*tables.map, context_.messages);
        }
        if (batch.generation == tables.number)
            writeFormatted(batch, frame, laneMapStart, egoMapStart, files);
        else
            writeLookedUpNow(batch.rows[i], *tables.map, files);
        laneMapStart = frame.laneMapEnd;
        egoMapStart = frame.egoMapEnd;
    }
    writeLines();
}

void InOrderWriter::writeLinesBeforeError() noexcept {
    if (!context_.out.good()) return;
    try {
        writeLines();
    } catch (...) {
        // What stopped the run is thrown on.
    }
}

void InOrderWriter::writeLines() {
    if (lines_.empty()) return;
    context_.out.write(lines_.data(), static_cast<std::streamsize>(lines_.size()));
    context_.out.flush();
    lines_.clear();
}

const MapGeneration& InOrderWriter::tablesNow() {
    std::shared_ptr<const LoadedMap> now = fast_.current();
    if (now != tables_.map) {
        const bool keepsMessages = hasKeptMessages(*now);
        tables_ = MapGeneration{std::move(now), tables_.number + 1, keepsMessages};
        pipeline_.publish(tables_);
    }
    return tables_;
}

void InOrderWriter::writeFormatted(const FrameBatch& batch, const EgoFrameText& frame, std::size_t laneMapStart,
                                   std::size_t egoMapStart, FileWrites& files) {
    if (!frame.written) return;
    const bool exportNow = frame.exportIfNew ? frame.laneId != laneExport_.lastExportedLaneId : frame.exported;
    laneExport_.lastExportedLaneId = frame.laneId;
    if (exportNow) {
        for (int i = 0; i < frame.zeroLengthWarnings; ++i) (lines_ += kZeroLengthWarning) += '\n';
        files.add(true, batch.laneMapRows, laneMapStart, frame.laneMapEnd);
    }
    files.add(false, batch.egoMapRows, egoMapStart, frame.egoMapEnd);
}

// A frame whose batch was looked up in tables that have changed since: the sequential loop's
// steps, on this thread.
void InOrderWriter::writeLookedUpNow(const ObjStateRow& row, const LoadedMap& map, FileWrites& files) {
    const FrameLookups found = lookUpLoaded(map, Point(row.posX, row.posY, row.posH), scratch_, noMessages_);
    const std::size_t egoMapStart = files.egoMapRows.size(), laneMapStart = files.laneMapRows.size();
    const int warnings = appendEgoFrame(row, found, laneExport_, files.egoMapRows, files.laneMapRows);
    for (int i = 0; i < warnings; ++i) (lines_ += kZeroLengthWarning) += '\n';
    files.add(true, files.laneMapRows, laneMapStart, files.laneMapRows.size());
    files.add(false, files.egoMapRows, egoMapStart, files.egoMapRows.size());
}

}  // namespace

std::future<void> readTablesAhead(FastMapLookup& fast, unsigned threads) {
    try {
        return std::async(std::launch::async, [&fast, threads] { fast.currentReadOnThreads(threads); });
    } catch (const std::system_error&) {
        return {};
    }
}

void runFramesInParallel(ObjStateLineReader& reader, const RunRequest& request, FastMapLookup& fast,
                         RunContext& context, EgoMapWriter& egoMap, LaneMapWriter& laneMap, unsigned threads,
                         std::future<void>& tablesAhead) {
    BatchFormatter own(context.out);
    BatchPipeline pipeline(reader, request, context.out, egoMap, laneMap, threads);
    InOrderWriter writer(fast, context, pipeline);
    try {
        // The tables are read before the first ego frame (ahead, or here); that frame finds
        // them as it would have read them, or reads them again.
        if (tablesAhead.valid()) tablesAhead.get();
        writer.tablesNow();
        while (const BatchPipeline::Turn turn = pipeline.next(own)) {
            try {
                writer.write(*turn.batch, *turn.files);
            } catch (...) {
                writer.writeLinesBeforeError();
                pipeline.written();  // the rows of the frames written before what threw
                throw;
            }
            const std::exception_ptr readError = turn.batch->readError;
            pipeline.written();  // the file writer frees the batch once written
            if (readError) std::rethrow_exception(readError);
        }
    } catch (...) {
        // The files hold every row written before what stopped the run, as on one thread.
        pipeline.finishFiles();
        throw;
    }
    pipeline.finishFiles();
    pipeline.throwFileError();
}

}  // namespace egomap
