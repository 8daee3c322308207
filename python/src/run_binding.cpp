#include "run_binding.h"

#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "errors.h"
#include "interrupts.h"
#include "lookup_many.h"
#include "map_binding.h"
#include "records.h"
#include "table_frames.h"

namespace egomap_python {

namespace py = pybind11;

namespace {

// The input reader's errors: a missing file is FileNotFoundError, the rest egomap.Error,
// each with the reader's message.
template <typename Body>
void readingObjState(const std::string& path, Body body) {
    try {
        body();
    } catch (const ObjStateError& e) {
        if (e.openError() == ENOENT) throw MissingPath(e.what(), path);
        throw InputError(e.what());
    }
}

// The run's output stream without its frame lines: what else the run writes there (the lane
// export's warnings) is kept, line by line. The run flushes it after every frame line: there
// it throws Interrupted once a signal came (through a stream that rethrows, see runStream).
class NonFrameLines : public std::streambuf {
public:
    explicit NonFrameLines(InterruptCheck& check) : check_(check) { setp(buffer_, buffer_ + sizeof buffer_); }

    // The lines kept, the last one even without its line end.
    std::vector<std::string> lines() {
        // Takes in what is still in the buffer first. pending_ is cleared after use, so a second
        // call does not keep the last line twice.
        take();
        if (!pending_.empty()) keep(pending_);
        pending_.clear();
        return kept_;
    }

protected:
    int overflow(int c) override {
        take();
        if (!traits_type::eq_int_type(c, traits_type::eof())) sputc(traits_type::to_char_type(c));
        return traits_type::not_eof(c);
    }
    int sync() override {
        take();
        if (check_.interrupted()) throw Interrupted{};
        return 0;
    }

private:
    void keep(const std::string& line) {
        // rfind with position 0 can match only at the start, so this is a prefix test: "simFrame
        // 12" is dropped, "bad simFrame 12" is kept.
        if (line.rfind("simFrame", 0) != 0) kept_.push_back(line);
    }
    // Moves the written text out of the buffer and sorts out the whole lines in it.
    void take() {
        pending_.append(pbase(), pptr());
        // Resets the write position, so it must follow the append that reads up to it.
        setp(buffer_, buffer_ + sizeof buffer_);
        std::size_t start = 0;
        // With "ab\ncd\nef" pending, "ab" and "cd" are passed to keep, start ends at 6, and the
        // erase below leaves "ef".
        for (std::size_t end; (end = pending_.find('\n', start)) != std::string::npos; start = end + 1) {
            keep(pending_.substr(start, end - start));
        }
        pending_.erase(0, start);
    }

    InterruptCheck& check_;
    char buffer_[4096];
    std::string pending_;
    std::vector<std::string> kept_;
};

// Keeps the run's own error line, which says what stopped it; the map's messages were
// reported once, when it was read.
struct StopMessage : MessageSink {
    void write(const Message& message) override {
        if (message.code == message_code::kRunStopped) text = message.text;
    }
    void writeAll(const std::vector<Message>&) override {}
    std::string text;
};

// A table the run wrote, read back into its columns on up to `threads` threads: the header
// into `table`, then one stretch of whole lines per thread into tables of the same columns
// (`rest`, in file order). Interrupted once a signal came; every thread has stopped then.
class ReadBack {
public:
    ReadBack(const std::string& path, TableColumns& table, std::vector<TableColumns>& rest)
        : path_(path), table_(table), rest_(rest) {}

    void run(std::size_t threads, InterruptCheck& check) {
        std::ifstream file(path_, std::ios::binary | std::ios::ate);
        if (!file) throw InputError("Unable to read back " + path_);
        const auto size = static_cast<std::uint64_t>(file.tellg());
        file.seekg(0);
        std::string header;
        std::getline(file, header);
        table_.take(header.data(), header.size());
        table_.take("\n", 1);
        const std::uint64_t first = header.size() + 1;
        // Stretches of at least 16 MB: short tables are read on this thread alone.
        const std::uint64_t stretches =
            std::max<std::uint64_t>(1, std::min<std::uint64_t>(threads, (size - std::min(size, first)) >> 24));
        std::vector<std::uint64_t> starts;
        for (std::uint64_t i = 0; i <= stretches; ++i) {
            starts.push_back(lineStartFrom(file, first + (size - std::min(size, first)) * i / stretches, size, first));
        }
        for (std::uint64_t i = 0; i < stretches; ++i) rest_.push_back(table_.sameColumns());
        std::vector<std::thread> pool;
        for (std::uint64_t i = 0; i < stretches; ++i) {
            pool.emplace_back([&, i] { readStretch(starts[i], starts[i + 1], rest_[i]); });
        }
        while (done_.load() < stretches && !stop_.load()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (check.interrupted()) stop_ = true;
        }
        for (std::thread& t : pool) t.join();
        if (stop_) throw Interrupted{};
        if (failed_) throw InputError("Unable to read back " + path_);
    }

private:
    // The first line start at or after offset (size at the end).
    static std::uint64_t lineStartFrom(std::ifstream& file, std::uint64_t offset, std::uint64_t size,
                                       std::uint64_t first) {
        if (offset <= first) return first;
        if (offset >= size) return size;
        file.clear();
        file.seekg(static_cast<std::streamoff>(offset - 1));
        std::string rest;
        std::getline(file, rest);
        return std::min(size, offset + rest.size());
    }

    void readStretch(std::uint64_t begin, std::uint64_t end, TableColumns& part) {
        try {
            std::ifstream file(path_, std::ios::binary);
            file.seekg(static_cast<std::streamoff>(begin));
            std::vector<char> piece(std::size_t{1} << 20);
            for (std::uint64_t at = begin; at < end && !stop_.load();) {
                const auto want = static_cast<std::streamsize>(std::min<std::uint64_t>(piece.size(), end - at));
                file.read(piece.data(), want);
                if (file.gcount() != want) throw std::runtime_error("short read");
                part.take(piece.data(), static_cast<std::size_t>(want));
                at += static_cast<std::uint64_t>(want);
            }
        } catch (const std::exception&) {
            failed_ = true;
            stop_ = true;
        }
        ++done_;
    }

    const std::string& path_;
    TableColumns& table_;
    std::vector<TableColumns>& rest_;
    std::atomic<bool> stop_{false}, failed_{false};
    std::atomic<std::uint64_t> done_{0};
};

bool fileExists(const std::string& path) {
    std::error_code error;
    // The overload with an error code returns false on failure instead of throwing.
    return std::filesystem::exists(path, error);
}

py::tuple annotate(const py::object& mapOrDir, const py::object& dataDirArg, double xOffset, double yOffset, bool write,
                   const py::object& threadsArg) {
    const std::shared_ptr<MapHandle> map = mapArgument(mapOrDir);
    RunRequest request;
    request.threads = static_cast<unsigned>(std::min<std::size_t>(threadCount(threadsArg), kMostThreads));
    request.mapDir = map->dir;
    request.dataDir = pathText(dataDirArg);
    request.xOffset = xOffset;
    request.yOffset = yOffset;
    requireFolder(request.dataDir, "data folder");

    InterruptCheck check;
    NonFrameLines outBuffer(check);
    std::ostream out(&outBuffer);
    out.exceptions(std::ios::badbit);  // what the buffer throws reaches this function
    StopMessage said;                  // the run's stop line; the map's messages were reported when it was read
    TableColumns egoColumns(egoMapIntegerColumns()), laneColumns(laneMapIntegerColumns());
    std::ostream egoMap(&egoColumns), laneMap(&laneColumns);
    std::vector<TableColumns> egoRest, laneRest;  // the rows read back on other threads
    RunContext context{out, said};
    if (!write) {
        context.egoMap = &egoMap;
        context.laneMap = &laneMap;
    }
    int status = -1;
    bool interrupted = false;
    {
        py::gil_scoped_release release;
        try {
            status = runRecording(request, context, *map->shared);
            if (status == 0 && write) {
                ReadBack(request.dataDir + "/EgoMap.csv", egoColumns, egoRest).run(request.threads, check);
                ReadBack(request.dataDir + "/LaneMap.csv", laneColumns, laneRest).run(request.threads, check);
            }
        } catch (const Interrupted&) {
            interrupted = true;
        }
    }
    if (interrupted) {
        // Both files were opened before the first frame line: unless the run ended, they hold
        // part of it only.
        if (write && status != 0) {
            std::error_code ignored;
            std::filesystem::remove(request.dataDir + "/EgoMap.csv", ignored);
            std::filesystem::remove(request.dataDir + "/LaneMap.csv", ignored);
        }
        throw py::error_already_set();
    }
    if (status != 0) {
        const std::string input = request.dataDir + "/ObjState.csv";
        if (!fileExists(input)) throw MissingPath(said.text, input);
        throw InputError(said.text);
    }
    warnLines(outBuffer.lines(), "the lane export of " + request.dataDir + " says:");

    for (const TableColumns* table : {&egoColumns, &laneColumns}) {
        if (!table->problem().empty()) throw InputError(table->problem());
    }
    for (const std::vector<TableColumns>* rest : {&egoRest, &laneRest}) {
        for (const TableColumns& part : *rest) {
            if (!part.problem().empty()) throw InputError(part.problem());
        }
    }
    return py::make_tuple(egoColumns.frame(egoRest), laneColumns.frame(laneRest));
}

py::object readObjState(const py::object& pathArg) {
    std::string path = pathText(pathArg);
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) path += "/ObjState.csv";
    std::vector<ObjStateRow> rows;
    bool interrupted = false;
    {
        py::gil_scoped_release release;
        InterruptCheck check;
        readingObjState(path, [&] {
            ObjStateFile reader(path);
            reader.readHeader();
            ObjStateRow row;
            while (!(interrupted = check.interrupted()) && reader.readRow(row)) rows.push_back(row);
        });
    }
    if (interrupted) throw py::error_already_set();
    const auto n = static_cast<py::ssize_t>(rows.size());
    auto reals = [&](double ObjStateRow::*field) {
        py::array_t<double> a(n);
        double* out = a.mutable_data();
        for (std::size_t i = 0; i < rows.size(); ++i) out[i] = rows[i].*field;
        return a;
    };
    py::array_t<std::int64_t> players(n);
    for (std::size_t i = 0; i < rows.size(); ++i) players.mutable_data()[i] = rows[i].playerId;
    py::dict columns;
    columns["simTime"] = reals(&ObjStateRow::simTime);
    columns["simFrame"] = reals(&ObjStateRow::simFrame);
    columns["playerId"] = players;
    columns["posX"] = reals(&ObjStateRow::posX);
    columns["posY"] = reals(&ObjStateRow::posY);
    columns["posH"] = reals(&ObjStateRow::posH);
    columns["speedX"] = reals(&ObjStateRow::speedX);
    columns["speedY"] = reals(&ObjStateRow::speedY);
    columns["speedH"] = reals(&ObjStateRow::speedH);
    return dataFrame(columns);
}

}  // namespace

void bindRun(py::module_& m) {
    m.def("annotate", &annotate, py::arg("map"), py::arg("data_dir"), py::arg("x_offset") = 0.0,
          py::arg("y_offset") = 0.0, py::arg("write") = true, py::arg("threads") = py::none(),
          R"(Annotates one recording as the egomap command does: egomap MAP DATA_DIR X_OFFSET Y_OFFSET.

map is an egomap.Map, or a map folder to read (pass a Map to read the map once for many
recordings). Returns (ego, lanes): pandas DataFrames equal, value for value, to EgoMap.csv
and LaneMap.csv read back with pandas.read_csv. With write=True (the default) both files are
written into data_dir as the command writes them; with write=False the folder is left
untouched. The frame lines the command prints are not printed; the lane export's warnings
come as one egomap.MapWarning.

Raises FileNotFoundError when a folder or ObjState.csv is not there, and egomap.Error with
the command's message for a recording it cannot read or an output it cannot write.)");
    m.def("read_objstate", &readObjState, py::arg("path"),
          R"(Reads ObjState.csv (path is the file, or the data folder holding it) with the reader of the
egomap command: same columns (simTime, simFrame, playerId, posX, posY, posH, speedX, speedY,
speedH; others ignored), same numbers and same errors. Returns a pandas DataFrame.

Raises FileNotFoundError when the file is not there and egomap.Error with the reader's
message for a file it cannot read.)");
}

}  // namespace egomap_python
