#include "run_binding.h"

#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "errors.h"
#include "map_binding.h"
#include "records.h"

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
// export's warnings) is kept, line by line.
class NonFrameLines : public std::streambuf {
public:
    NonFrameLines() { setp(buffer_, buffer_ + sizeof buffer_); }

    // The lines kept, the last one even without its line end.
    std::vector<std::string> lines() {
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
        return 0;
    }

private:
    void keep(const std::string& line) {
        if (line.rfind("simFrame", 0) != 0) kept_.push_back(line);
    }
    // Moves the written text out of the buffer and sorts out the whole lines in it.
    void take() {
        pending_.append(pbase(), pptr());
        setp(buffer_, buffer_ + sizeof buffer_);
        std::size_t start = 0;
        for (std::size_t end; (end = pending_.find('\n', start)) != std::string::npos; start = end + 1) {
            keep(pending_.substr(start, end - start));
        }
        pending_.erase(0, start);
    }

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

bool fileExists(const std::string& path) {
    std::error_code error;
    return std::filesystem::exists(path, error);
}

py::tuple annotate(const py::object& mapOrDir, const py::object& dataDirArg, double xOffset, double yOffset,
                   bool write) {
    const std::shared_ptr<MapHandle> map = mapArgument(mapOrDir);
    RunRequest request;
    request.mapDir = map->dir;
    request.dataDir = pathText(dataDirArg);
    request.xOffset = xOffset;
    request.yOffset = yOffset;
    requireFolder(request.dataDir, "data folder");

    NonFrameLines outBuffer;
    std::ostream out(&outBuffer);
    StopMessage said;
    std::ostringstream egoMap, laneMap;
    RunContext context{out, said};
    if (!write) {
        context.egoMap = &egoMap;
        context.laneMap = &laneMap;
    }
    int status = 0;
    {
        py::gil_scoped_release release;
        status = runRecording(request, context, *map->map);
    }
    if (status != 0) {
        const std::string input = request.dataDir + "/ObjState.csv";
        if (!fileExists(input)) throw MissingPath(said.text, input);
        throw InputError(said.text);
    }
    warnLines(outBuffer.lines(), "the lane export of " + request.dataDir + " says:");

    const py::object readCsv = py::module_::import("pandas").attr("read_csv");
    if (write) {
        return py::make_tuple(readCsv(request.dataDir + "/EgoMap.csv"), readCsv(request.dataDir + "/LaneMap.csv"));
    }
    const py::object bytesIO = py::module_::import("io").attr("BytesIO");
    return py::make_tuple(readCsv(bytesIO(py::bytes(egoMap.str()))), readCsv(bytesIO(py::bytes(laneMap.str()))));
}

py::object readObjState(const py::object& pathArg) {
    std::string path = pathText(pathArg);
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) path += "/ObjState.csv";
    std::vector<ObjStateRow> rows;
    {
        py::gil_scoped_release release;
        readingObjState(path, [&] {
            ObjStateFile reader(path);
            reader.readHeader();
            ObjStateRow row;
            while (reader.readRow(row)) rows.push_back(row);
        });
    }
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
          py::arg("y_offset") = 0.0, py::arg("write") = true,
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
