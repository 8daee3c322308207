#include "run_binding.h"

#include <pybind11/numpy.h>
#include <pybind11/stl.h>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "errors.h"
#include "map_binding.h"
#include "records.h"

namespace egomap_python {

namespace py = pybind11;

namespace {

const std::vector<std::string> kEgoMapColumns = {
    "simTime", "simFrame", "playerId", "posX", "posY", "posH", "lane_id", "lane_type", "lane_width",
    "lane_turn", "road_id", "road_fc", "road_type", "road_speed_max", "road_speed_min", "interid",
    "crossid", "stopline_id", "stopline_type", "stopline_ref_link", "stopline_ref_lane",
    "stopline_x1", "stopline_y1", "stopline_x2", "stopline_y2", "trafficlight_id",
    "traffic_light_type", "trafficlight_ref_link", "traffic_head", "traffic_light_x",
    "traffic_light_y", "sign_id", "sign_type1", "sign_ref_link", "sign_x", "sign_y"};

const std::vector<std::string> kLaneMapColumns = {
    "simTime", "simFrame", "playerId", "posX", "posY", "posH", "lane_id", "lane_width",
    "lane_type", "centerLine_x", "centerLine_y", "lane_left_x", "lane_left_y", "lane_right_x",
    "lane_right_y"};

// The input reader's errors: a missing file is FileNotFoundError, the rest egomap.Error,
// each with the reader's message.
template <typename Body>
void readingObjState(const std::string& path, Body body) {
    try {
        body();
    } catch (const io::error::can_not_open_file& e) {
        if (e.errno_value == ENOENT) throw MissingPath(e.what(), path);
        throw InputError(e.what());
    } catch (const io::error::base& e) {
        throw InputError(e.what());
    }
}

template <class Writer>
Writer openWriter(const std::string& path, const std::vector<std::string>& names) {
    try {
        return Writer(path, names);
    } catch (const std::runtime_error& e) {
        throw InputError(std::string(e.what()) + ": " + path);
    }
}

// Collects what is written to a standard stream while it lives (the stream's buffer is swapped).
class StreamCapture {
public:
    explicit StreamCapture(std::ostream& stream) : stream_(stream), saved_(stream.rdbuf(text_.rdbuf())) {}
    ~StreamCapture() { stream_.rdbuf(saved_); }
    StreamCapture(const StreamCapture&) = delete;
    StreamCapture& operator=(const StreamCapture&) = delete;
    std::string text() const { return text_.str(); }

private:
    std::ostream& stream_;
    std::ostringstream text_;
    std::streambuf* saved_;
};

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The frame loop of a run over the loaded map, writing both outputs into outDir.
void runFrames(const MapHandle& map, const std::string& dataDir, double xOffset, double yOffset,
               const std::string& outDir) {
    const std::string input = dataDir + "/ObjState.csv";
    readingObjState(input, [&] {
        ObjStateReader reader(input);
        readObjStateHeader(reader);
        EgoMapWriter egoMap = openWriter<EgoMapWriter>(outDir + "/EgoMap.csv", kEgoMapColumns);
        LaneMapWriter laneMap = openWriter<LaneMapWriter>(outDir + "/LaneMap.csv", kLaneMapColumns);
        LaneExportState laneExport;
        LookupScratch scratch;
        ObjStateRow row;
        while (readObjStateRow(reader, row)) {
            if (row.playerId != 1) continue;
            row.posX += xOffset;
            row.posY += yOffset;
            writeEgoFrame(row, lookUpLoaded(*map.map, Point(row.posX, row.posY, row.posH), scratch), egoMap,
                          laneMap, laneExport);
        }
        try {
            laneMap.close();
            egoMap.close();
        } catch (const std::runtime_error& e) {
            throw InputError(e.what());
        }
    });
}

// A folder of our own for the outputs of a run that must leave the data folder untouched.
struct TemporaryFolder {
    TemporaryFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "egomap-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) throw InputError("Unable to make a temporary folder");
        path = pattern;
    }
    ~TemporaryFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;
    std::string path;
};

py::tuple annotate(const py::object& mapOrDir, const py::object& dataDirArg, double xOffset, double yOffset,
                   bool write) {
    const std::shared_ptr<MapHandle> map = mapArgument(mapOrDir);
    const std::string dataDir = pathText(dataDirArg);
    requireFolder(dataDir, "data folder");
    const py::object readCsv = py::module_::import("pandas").attr("read_csv");
    auto runInto = [&](const std::string& outDir) {
        std::string lanesSaid;
        {
            // The lane export's zero-length segment warning goes to standard output.
            StreamCapture out(std::cout);
            runFrames(*map, dataDir, xOffset, yOffset, outDir);
            lanesSaid = out.text();
        }
        warnLines(linesOf(lanesSaid), "the lane export of " + dataDir + " says:");
        return py::make_tuple(readCsv(outDir + "/EgoMap.csv"), readCsv(outDir + "/LaneMap.csv"));
    };
    if (write) return runInto(dataDir);
    const TemporaryFolder scratch;
    return runInto(scratch.path);
}

py::object readObjState(const py::object& pathArg) {
    std::string path = pathText(pathArg);
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) path += "/ObjState.csv";
    std::vector<ObjStateRow> rows;
    readingObjState(path, [&] {
        ObjStateReader reader(path);
        readObjStateHeader(reader);
        ObjStateRow row;
        while (readObjStateRow(reader, row)) rows.push_back(row);
    });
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
