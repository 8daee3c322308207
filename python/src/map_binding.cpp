/*
 * Opens a map folder, keeps what was read in a MapHandle, and gives Python the lookups and tables
 * over it. openMap does the reading; lookups and the repr then work from the handle's loaded map,
 * while the DataFrames are built on the first request and kept in the handle. Reading and looking
 * up run without the interpreter lock, and results become Python objects only once it is held
 * again. The readers' messages are split into lines and issued as warnings at opening, so a lookup
 * discards those it gets.
 */
#include "map_binding.h"

#include <pybind11/stl.h>

#include "errors.h"
#include "lookup_many.h"
#include "records.h"
#include "track_binding.h"

namespace egomap_python {

namespace {

// Adds each line of a message as an entry of its own: a text of two lines gives two entries, and
// an empty message still gives one empty entry.
void appendLines(const std::vector<Message>& messages, std::vector<std::string>& lines) {
    for (const Message& message : messages) {
        std::size_t start = 0;
        for (;;) {  // a message may span lines (a row's parse error spans two)
            const std::size_t end = message.text.find('\n', start);
            // On the last line end is npos, so the length asked for is far larger than the text
            // left, and substr stops at the end of the text. The break comes after the push so
            // that this last line is kept.
            lines.push_back(message.text.substr(start, end - start));
            if (end == std::string::npos) break;
            start = end + 1;
        }
    }
}

// None where the run writes the feature's not-found values or its placeholder.
template <typename Record, typename Id>
py::object recordOrNone(const std::vector<Record>& records, Id Record::*id, bool (*isPlaceholder)(int)) {
    // The empty test must come first, since front() of an empty vector is undefined. Only the
    // first record counts; later ones in the list are ignored.
    if (records.empty() || isPlaceholder(records.front().*id)) return py::none();
    return toPython(records.front());
}

// What lookup() returns.
struct LookupResult {
    // These six are null handles, not None, until assigned, so lookupOne must set every one of
    // them before it returns. The list below starts as an empty Python list, which is what a pose
    // without lights shows.
    py::object link, lane, intersection, crosswalk, stopline, sign;
    py::list trafficlights;
};

// Each call has its own scratch and result, so that calls from several Python threads share only
// the loaded map, which is reached through a pointer to const.
LookupResult lookupOne(const MapHandle& handle, double x, double y, double heading) {
    LookupScratch scratch;
    DiscardedMessages reported;  // reported once, when the map was read
    FrameLookups found;
    {
        // The lock is given up for the search alone, which works on C++ data. The result is
        // declared outside this block because the conversions below create Python objects and need
        // it after the lock is back.
        py::gil_scoped_release release;
        found = lookUpLoaded(*handle.map, Point(x, y, heading), scratch, reported);
    }
    LookupResult r;
    r.link = recordOrNone(found.links, &RoadInfo::link_id, isLinkPlaceholder);
    r.lane = recordOrNone(found.lanes, &LaneInfo::lane_id, isLanePlaceholder);
    r.intersection = recordOrNone(found.inters, &InterInfo::inter_id, isIntersectionPlaceholder);
    r.crosswalk = recordOrNone(found.crosswalks, &CrosswalkInfo::cross_id, isCrosswalkPlaceholder);
    r.stopline = recordOrNone(found.stoplines, &StoplineInfo::stopline_id, isStoplinePlaceholder);
    r.sign = recordOrNone(found.signs, &SignalInfo::sign_id, isSignPlaceholder);
    // Unlike the other features, every light is kept, in the order the query gave. A placeholder
    // is dropped instead of becoming None, so no light at all gives an empty list.
    for (const TrafficlightInfo& t : found.trafficlights) {
        if (!isTrafficlightPlaceholder(t.trafficlight_id)) r.trafficlights.append(toPython(t));
    }
    return r;
}

py::dict tableFrames(MapHandle& handle) {
    // None marks the frames as not yet built. Later calls hand out the very same dict, so a change
    // a caller makes to it shows on the next access. The handle is taken non-const for this
    // assignment.
    if (handle.tables.is_none()) {
        const LoadedTables m = loadedTables(*handle.map);
        py::dict t;
        t["link"] = recordFrame(m.links.records);
        t["lane"] = recordFrame(m.lanes.records);
        t["intersection"] = recordFrame(m.inters.records);
        t["crosswalk"] = recordFrame(m.crosswalks.records);
        t["stopline"] = recordFrame(m.stoplines.records);
        t["trafficlight"] = recordFrame(m.trafficlights.records);
        t["sign"] = recordFrame(m.signs.records);
        // The arrows come from the handle itself, because openMap reads them apart from the loaded
        // map.
        t["arrow"] = recordFrame(handle.arrows);
        handle.tables = t;
    }
    return handle.tables;
}

std::string mapRepr(const MapHandle& handle) {
    const LoadedTables m = loadedTables(*handle.map);
    // The folder goes through Python's repr, so it is quoted and escaped as a Python string. The
    // message count leaves out the arrow table's lines.
    return "<egomap.Map " + py::repr(py::str(handle.dir)).cast<std::string>() + ": " +
           std::to_string(m.links.records.size()) + " links, " + std::to_string(m.lanes.records.size()) + " lanes, " +
           std::to_string(m.trafficlights.records.size()) + " traffic lights, " +
           std::to_string(handle.messages.size()) + " message lines>";
}

}  // namespace

std::shared_ptr<MapHandle> openMap(const std::string& dir) {
    requireFolder(dir, "map folder");
    // Made before the lock is released: the handle's tables member starts as a reference to
    // Python's None, and reference counts may change only under the lock.
    auto handle = std::make_shared<MapHandle>();
    handle->dir = dir;
    MessageLog arrowMessages;
    {
        // Other Python threads can run while the files are read. An exception thrown in this block
        // takes the lock again as the block unwinds, before pybind11 translates it.
        py::gil_scoped_release release;
        handle->shared = std::make_shared<SharedMapTables>();
        handle->map = FastMapLookup(mapPathsIn(dir), handle->shared.get()).current();
        handle->arrows = readArrowsFromCSV(dir + "/" + kArrowTable, arrowMessages);
    }
    const LoadedTables m = loadedTables(*handle->map);
    // The lines are gathered in the order in which forEach visits the tables. The arrow lines go
    // to a list of their own and so into a separate warning.
    m.forEach([&](const auto& table) { appendLines(table.messages, handle->messages); });
    appendLines(arrowMessages.messages, handle->arrowMessages);
    warnLines(handle->messages, "the map " + dir + " reports:");
    warnLines(handle->arrowMessages, "the arrow table of the map " + dir + " reports:");
    return handle;
}

// A Map is passed on as the same handle, without reading or warning again; anything else is taken
// as a path and read anew on each call.
std::shared_ptr<MapHandle> mapArgument(const py::object& mapOrDir) {
    if (py::isinstance<MapHandle>(mapOrDir)) return mapOrDir.cast<std::shared_ptr<MapHandle>>();
    return openMap(pathText(mapOrDir));
}

void bindMap(py::module_& m) {
    // No constructor is bound, so Python code gets a Lookup from Map.lookup and cannot make one
    // itself.
    py::class_<LookupResult>(m, "Lookup", R"(What the map holds around one pose, as a run of egomap finds it.

Each attribute is the record the run writes to EgoMap.csv, or None where the run writes
its not-found values or a placeholder (nothing within reach, or the table unusable).)")
        .def_readonly("link", &LookupResult::link, "The matched link (egomap.Link), or None.")
        .def_readonly("lane", &LookupResult::lane, "The matched lane (egomap.Lane), or None.")
        .def_readonly("intersection", &LookupResult::intersection,
                      "The first intersection within 1 m, in file order (egomap.Intersection), or None.")
        .def_readonly("crosswalk", &LookupResult::crosswalk,
                      "The first crosswalk within 1 m, in file order (egomap.Crosswalk), or None.")
        .def_readonly("stopline", &LookupResult::stopline,
                      "The first stop line within 5 m, in file order (egomap.StopLine), or None.")
        .def_readonly("trafficlights", &LookupResult::trafficlights,
                      "Every traffic light within 90 m, nearest first (a list of egomap.TrafficLight).")
        .def_readonly("sign", &LookupResult::sign, "The nearest sign ahead within 5 m (egomap.Sign), or None.")
        .def("__repr__", [](const LookupResult& r) {
            // Each part is the repr of a Python object, so a missing feature reads None and a
            // found one shows its record's fields.
            return "Lookup(link=" + py::repr(r.link).cast<std::string>() +
                   ", lane=" + py::repr(r.lane).cast<std::string>() +
                   ", intersection=" + py::repr(r.intersection).cast<std::string>() +
                   ", crosswalk=" + py::repr(r.crosswalk).cast<std::string>() +
                   ", stopline=" + py::repr(r.stopline).cast<std::string>() +
                   ", trafficlights=" + py::repr(r.trafficlights).cast<std::string>() +
                   ", sign=" + py::repr(r.sign).cast<std::string>() + ")";
        });

    // The shared_ptr holder has to match what openMap returns and what mapArgument casts to; a
    // handle taken that way stays alive even when Python drops its Map. The two message properties
    // return copies, so changing such a list in Python leaves the handle as it is.
    py::class_<MapHandle, std::shared_ptr<MapHandle>>(m, "Map", R"(A map folder, read once.

Map(map_dir) reads the tables of the folder (hd_link.csv, hd_lane.csv, ...) with the
readers of the egomap command and keeps them indexed as its fast path does, so that any
number of lookups, on any number of threads, ask the same loaded map.

What the readers report goes to Map.messages, and once to Python's warnings as one
egomap.MapWarning. Raises FileNotFoundError when map_dir is not there.)")
        .def(py::init([](const py::object& mapDir) { return openMap(pathText(mapDir)); }), py::arg("map_dir"))
        .def_property_readonly(
            "map_dir", [](const MapHandle& h) { return h.dir; }, "The folder read.")
        .def_property_readonly(
            "messages", [](const MapHandle& h) { return h.messages; },
            R"(The lines the egomap command prints on standard error for this map on an ego frame
(it prints them again on every one), in order: the readers' lines and the queries' lines
for tables without records. Empty for a clean map.)")
        .def_property_readonly(
            "arrow_messages", [](const MapHandle& h) { return h.arrowMessages; },
            "The lines of the arrow table's reader (hd_arrow.csv, which no run reads).")
        .def_property_readonly("tables", &tableFrames,
                               R"(The tables as read, a dict of pandas DataFrames: link, lane, intersection,
crosswalk, stopline, trafficlight, sign and arrow. One row per record in file order, one
column per record field; point lists are lists of (x, y) tuples, id lists lists of ints.)")
        .def(
            "lookup",
            [](const MapHandle& h, double x, double y, double heading) { return lookupOne(h, x, y, heading); },
            py::arg("x"), py::arg("y"), py::arg("heading"),
            R"(Looks up one pose (map coordinates in metres, heading in radians counter-clockwise
from +x) and returns an egomap.Lookup.)")
        .def("lookup_many", &lookupMany, py::arg("x"), py::arg("y"), py::arg("heading"),
             py::arg("threads") = py::none(),
             R"(Looks up many poses: x, y and heading are one-dimensional arrays of numbers of one length.

Returns a pandas DataFrame with one row per pose, in input order, and the columns of
EgoMap.csv from posX to sign_y (the input pose in posX, posY and posH), where the per-light
columns are those of the nearest light and trafficlight_count says how many lights lie
within 90 m. The values are those a run writes for the pose, not-found values included;
where a run writes no row (the link or lane table has no records) the lane or link columns
hold -1. The lookups run without the interpreter lock on `threads` threads (default: the
cores this process may use). Raises ValueError for arrays of other lengths or shapes, or
that do not hold numbers.)")
        .def("_track", &trackPoses, py::arg("x"), py::arg("y"), py::arg("heading"), py::arg("time"), py::arg("options"),
             R"(Tracks the poses in order on the lane graph as egomap-track does (the package's
Map.track checks and aligns them).)")
        .def("__repr__", &mapRepr);
}

}  // namespace egomap_python
