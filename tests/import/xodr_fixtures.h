// Small OpenDRIVE documents for the importer's tests, written out in full so each test shows
// what it feeds the importer.
#pragma once

#include <string>

namespace egomap::test {

inline std::string xodrDocument(const std::string& body) {
    return "<?xml version=\"1.0\"?>\n<OpenDRIVE>\n<header revMajor=\"1\" revMinor=\"6\"/>\n" + body + "</OpenDRIVE>\n";
}

// A lane of the given id, type and width polynomial (a + b ds).
inline std::string xodrLane(int id, double a, double b = 0, const std::string& type = "driving") {
    return "<lane id=\"" + std::to_string(id) + "\" type=\"" + type + "\"><width sOffset=\"0\" a=\"" +
           std::to_string(a) + "\" b=\"" + std::to_string(b) + "\" c=\"0\" d=\"0\"/></lane>\n";
}

// One lane section: lanes left and right as given (already xodrLane text).
inline std::string xodrSection(const std::string& left, const std::string& right, double s = 0) {
    return "<laneSection s=\"" + std::to_string(s) + "\">" + (left.empty() ? "" : "<left>" + left + "</left>") +
           "<center><lane id=\"0\" type=\"none\"/></center>" + (right.empty() ? "" : "<right>" + right + "</right>") +
           "</laneSection>\n";
}

// A road: its attributes after id and length, its geometry elements, lanes (offset and
// sections) and anything more (signals, objects).
inline std::string xodrRoad(const std::string& id, double length, const std::string& geometry, const std::string& lanes,
                            const std::string& more = "", const std::string& attributes = "") {
    return "<road id=\"" + id + "\" length=\"" + std::to_string(length) + "\" junction=\"-1\" " + attributes +
           ">\n<planView>" + geometry + "</planView>\n<lanes>" + lanes + "</lanes>\n" + more + "</road>\n";
}

inline std::string xodrLine(double s, double x, double y, double hdg, double length) {
    return "<geometry s=\"" + std::to_string(s) + "\" x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) +
           "\" hdg=\"" + std::to_string(hdg) + "\" length=\"" + std::to_string(length) + "\"><line/></geometry>";
}

// The usual test road: 100 m along x, one 3.5 m driving lane each side.
inline std::string xodrStraightRoad(const std::string& id = "1", const std::string& more = "") {
    return xodrRoad(id, 100, xodrLine(0, 0, 0, 0, 100), xodrSection(xodrLane(1, 3.5), xodrLane(-1, 3.5)), more);
}

}  // namespace egomap::test
