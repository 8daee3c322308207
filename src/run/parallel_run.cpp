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

// The batches between the reader and the writer, and the threads that read and format them.
class BatchPipeline {
public:
    BatchPipeline(ObjStateReader& reader, const RunRequest& request, const std::ostream& out, unsigned threads);
    ~BatchPipeline();
    BatchPipeline(const BatchPipeline&) = delete;
    BatchPipeline& operator=(const BatchPipeline&) = delete;

    // The next batch in input order, formatted (on this thread, with `own`, when no thread
    // has taken it yet); nullptr after the last one.
    const FrameBatch* next(BatchFormatter& own);
    // Done with the batch next() returned.
    void release();
    // Batches taken from now on are looked up in these tables.
    void publish(const MapGeneration& map);

private:
    enum class State { queued, taken, formatted };
    struct Slot {
        FrameBatch batch;
        State state = State::queued;
        bool failed = false;  // formatting threw: the writer formats the batch again
    };

    void readAhead(ObjStateReader& reader, double xOffset, double yOffset);
    void formatAhead(BatchFormatter& formatter);
    Slot* firstQueued();  // with mutex_ held
    void stop();

    std::mutex mutex_;
    std::condition_variable spaceFreed_;       // the reader waits for it
    std::condition_variable batchQueued_;      // the pool waits for it
    std::condition_variable batchReady_;       // the writer waits for it
    std::deque<std::unique_ptr<Slot>> slots_;  // in input order
    const std::size_t capacity_;
    bool inputEnded_ = false;
    bool stopping_ = false;
    MapGeneration map_;
    std::vector<std::unique_ptr<BatchFormatter>> formatters_;
    std::vector<std::thread> threads_;
};

BatchPipeline::BatchPipeline(ObjStateReader& reader, const RunRequest& request, const std::ostream& out,
                             unsigned threads)
    : capacity_(kBatchesPerThread * threads) {
    threads_.emplace_back([this, &reader, &request] { readAhead(reader, request.xOffset, request.yOffset); });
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
    for (std::thread& t : threads_) t.join();
    threads_.clear();
}

void BatchPipeline::readAhead(ObjStateReader& reader, double xOffset, double yOffset) {
    std::size_t rows = kFirstBatchRows;
    for (bool ended = false; !ended;) {
        auto slot = std::make_unique<Slot>();
        FrameBatch& batch = slot->batch;
        try {
            batch.rows.reserve(rows);
            ObjStateRow row;
            while (batch.rows.size() < rows && readObjStateRow(reader, row)) {
                if (row.playerId == 1) {
                    row.posX += xOffset;
                    row.posY += yOffset;
                }
                batch.rows.push_back(row);
            }
            batch.endOfInput = batch.rows.size() < rows;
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

const FrameBatch* BatchPipeline::next(BatchFormatter& own) {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        if (!slots_.empty()) {
            Slot& slot = *slots_.front();
            if (slot.state == State::queued || (slot.state == State::formatted && slot.failed)) {
                slot.state = State::taken;
                const MapGeneration map = map_;
                lock.unlock();
                own.format(slot.batch, map);  // what throws here stops the run
                return &slot.batch;
            }
            if (slot.state == State::formatted) return &slot.batch;
        } else if (inputEnded_) {
            return nullptr;
        }
        batchReady_.wait(lock);
    }
}

void BatchPipeline::release() {
    std::unique_ptr<Slot> done;
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        done = std::move(slots_.front());
        slots_.pop_front();
    }
    spaceFreed_.notify_one();
}

void BatchPipeline::publish(const MapGeneration& map) {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        map_ = map;
    }
    batchQueued_.notify_all();
}

// Writes batches in input order, every line, message and row where the sequential loop
// writes it.
class InOrderWriter {
public:
    InOrderWriter(FastMapLookup& fast, RunContext& context, EgoMapWriter& egoMap, LaneMapWriter& laneMap,
                  BatchPipeline& pipeline)
        : fast_(fast), context_(context), egoMap_(egoMap), laneMap_(laneMap), pipeline_(pipeline) {}

    void write(const FrameBatch& batch);

    // The tables brought up to date as the sequential loop does on every ego frame; a table
    // read again starts a new generation, which the batches taken from now on use.
    const MapGeneration& tablesNow();

private:
    void writeLines();
    void writeFormatted(const FrameBatch& batch, const EgoFrameText& frame, std::size_t laneMapStart,
                        std::size_t egoMapStart);
    void writeLookedUpNow(const ObjStateRow& row, const LoadedMap& map);

    FastMapLookup& fast_;
    RunContext& context_;
    EgoMapWriter& egoMap_;
    LaneMapWriter& laneMap_;
    BatchPipeline& pipeline_;
    LaneExportState laneExport_;
    std::string lines_;  // frame lines and warnings not yet written
    MapGeneration tables_;
    LookupScratch scratch_;
    DiscardingSink noMessages_;
};

void InOrderWriter::write(const FrameBatch& batch) {
    std::size_t lineStart = 0, ego = 0, laneMapStart = 0, egoMapStart = 0;
    for (std::size_t i = 0; i < batch.rows.size(); ++i) {
        lines_.append(batch.frameLines, lineStart, batch.frameLineEnds[i] - lineStart);
        lineStart = batch.frameLineEnds[i];
        if (batch.rows[i].playerId != 1) continue;
        const EgoFrameText& frame = batch.egoFrames[ego++];
        // The frame's turn: the lines before it and its own are out, and it sees the
        // tables as they are now.
        writeLines();
        const MapGeneration& tables = tablesNow();
        sendKeptMessages(*tables.map, context_.messages);
        if (batch.generation == tables.number)
            writeFormatted(batch, frame, laneMapStart, egoMapStart);
        else
            writeLookedUpNow(batch.rows[i], *tables.map);
        laneMapStart = frame.laneMapEnd;
        egoMapStart = frame.egoMapEnd;
    }
    writeLines();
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
        tables_ = MapGeneration{std::move(now), tables_.number + 1};
        pipeline_.publish(tables_);
    }
    return tables_;
}

void InOrderWriter::writeFormatted(const FrameBatch& batch, const EgoFrameText& frame, std::size_t laneMapStart,
                                   std::size_t egoMapStart) {
    if (!frame.written) return;
    const bool exportNow = frame.exportIfNew ? frame.laneId != laneExport_.lastExportedLaneId : frame.exported;
    laneExport_.lastExportedLaneId = frame.laneId;
    if (exportNow) {
        for (int i = 0; i < frame.zeroLengthWarnings; ++i) (lines_ += kZeroLengthWarning) += '\n';
        laneMap_.write_rows(batch.laneMapRows.data() + laneMapStart, frame.laneMapEnd - laneMapStart);
    }
    egoMap_.write_rows(batch.egoMapRows.data() + egoMapStart, frame.egoMapEnd - egoMapStart);
}

// A frame whose batch was looked up in tables that have changed since: the sequential loop's
// steps, on this thread.
void InOrderWriter::writeLookedUpNow(const ObjStateRow& row, const LoadedMap& map) {
    const FrameLookups found = lookUpLoaded(map, Point(row.posX, row.posY, row.posH), scratch_, noMessages_);
    writeEgoFrame(row, found, egoMap_, laneMap_, laneExport_, context_.out);
}

}  // namespace

void runFramesInParallel(ObjStateReader& reader, const RunRequest& request, FastMapLookup& fast, RunContext& context,
                         EgoMapWriter& egoMap, LaneMapWriter& laneMap, unsigned threads) {
    BatchFormatter own(context.out);
    BatchPipeline pipeline(reader, request, context.out, threads);
    InOrderWriter writer(fast, context, egoMap, laneMap, pipeline);
    // The tables are read while the first rows are read, not at the first ego frame; that
    // frame finds them as it would have read them, or reads them again.
    writer.tablesNow();
    while (const FrameBatch* batch = pipeline.next(own)) {
        writer.write(*batch);
        if (batch->readError) {
            const std::exception_ptr error = batch->readError;
            std::rethrow_exception(error);
        }
        pipeline.release();
    }
}

}  // namespace egomap
