/*
 * Turns one element below the root at a time into plain values of the network, leaving out what is
 * faulty. NetworkReader::add chooses by element name; a road then passes through its head, plan
 * view and lane sections, and after that its signals and objects. Faults in the first group gather
 * in one AttributeReader and cost the whole road, whereas a signal or object has a reader of its
 * own and is lost alone. The road's length has to be read first, since section ends and the range
 * checks of signals and objects use it. After a fault the values read are mere fillers, so in.ok()
 * is tested before they are relied on.
 */
#include "opendrive/odr_parse.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "opendrive/odr_attributes.h"

namespace egomap::import::odr {

namespace {

bool named(const pugi::xml_node& node, const char* name) { return std::strcmp(node.name(), name) == 0; }

// A whole number within a billion either way. (The range is checked before anything is
// converted: a double beyond the integers' range has no conversion.)
std::optional<int> strictInt(const char* text) {
    const std::optional<double> value = strictNumber(text);
    // Compared as doubles, so "2.0" passes as 2, while 2.5 and 3000000000 give nothing.
    if (!value || !(*value >= -1e9 && *value <= 1e9) || *value != std::trunc(*value)) return std::nullopt;
    return static_cast<int>(*value);
}

// A missing attribute reads as empty text and is a fault like any other non-number. The 0 returned
// then is a filler, not an id: callers have to look at in.ok().
int readInt(AttributeReader& in, const pugi::xml_node& node, const char* name) {
    const std::optional<int> value = strictInt(node.attribute(name).value());
    if (!value)
        in.fail(std::string("<") + node.name() + "> " + name + "=\"" + node.attribute(name).value() +
                "\" is not a whole number");
    return value.value_or(0);
}

Cubic readCubic(AttributeReader& in, const pugi::xml_node& node, const char* start_name) {
    Cubic c;
    c.start = in.required(node, start_name);
    c.a = in.required(node, "a");
    c.b = in.required(node, "b");
    c.c = in.required(node, "c");
    c.d = in.required(node, "d");
    return c;
}

// A speed in km/h from a max and unit attribute (no unit: metres per second); -1 when the
// max is not a number ("no limit", "undefined").
double speedKmh(const pugi::xml_node& node) {
    const std::optional<double> max = strictNumber(node.attribute("max").value());
    // A negative max counts as no limit too, which keeps -1 free to mean "none given".
    if (!max || *max < 0) return -1;
    const std::string unit = node.attribute("unit").value();
    if (unit == "km/h") return *max;
    if (unit == "mph") return *max * 1.609344;
    // Any other unit is taken as metres per second: 10 becomes 36 km/h, where 60 mph becomes
    // 96.56.
    return *max * 3.6;
}

// Ends in one of three ways: the geometry is appended to the plan view, it is left out with a
// report (length 0), or a fault is set in the reader, which costs the road.
void readGeometry(AttributeReader& in, const pugi::xml_node& node, Road& road, ImportReport& report) {
    Geometry g;
    g.s = in.required(node, "s");
    g.x = in.required(node, "x");
    g.y = in.required(node, "y");
    g.hdg = in.required(node, "hdg");
    g.length = in.required(node, "length");
    // The first child decides the kind, so the shape has to stand before any other child.
    const pugi::xml_node shape = node.first_child();
    // Counts the geometries kept so far, so after one is left out the numbers in messages fall
    // behind the positions in the file.
    const std::string index = std::to_string(road.plan_view.size());
    if (!shape)
        in.fail("geometry " + index + " has no shape");
    else if (named(shape, "line"))
        g.kind = GeometryKind::line;
    else if (named(shape, "arc")) {
        g.kind = GeometryKind::arc;
        g.curvature = in.required(shape, "curvature");
    } else if (named(shape, "spiral")) {
        g.kind = GeometryKind::spiral;
        g.curv_start = in.required(shape, "curvStart");
        g.curv_end = in.required(shape, "curvEnd");
    } else if (named(shape, "poly3")) {
        g.kind = GeometryKind::poly3;
        g.v.a = in.required(shape, "a");
        g.v.b = in.required(shape, "b");
        g.v.c = in.required(shape, "c");
        g.v.d = in.required(shape, "d");
    } else if (named(shape, "paramPoly3")) {
        g.kind = GeometryKind::paramPoly3;
        for (auto [cubic, axis] : {std::pair{&g.pu, 'U'}, std::pair{&g.pv, 'V'}}) {
            // Spells the attribute names aU, bU, cU, dU and then aV to dV, each ended by its 0.
            const char names[4][4] = {{'a', axis, 0}, {'b', axis, 0}, {'c', axis, 0}, {'d', axis, 0}};
            cubic->a = in.required(shape, names[0]);
            cubic->b = in.required(shape, names[1]);
            cubic->c = in.required(shape, names[2]);
            cubic->d = in.required(shape, names[3]);
        }
        const std::string range = shape.attribute("pRange").value();
        if (range == "arcLength")
            g.normalized = false;
        else if (range.empty() || range == "normalized")
            g.normalized = true;
        else
            in.fail("geometry " + index + " has pRange=\"" + range + "\"");
    } else {
        report.unsupported(std::string("geometry <") + shape.name() + ">", "road " + road.id);
        in.fail("geometry " + index + " is of the unknown kind <" + std::string(shape.name()) + ">");
    }
    // The checks below compare numbers, which mean nothing if one of them could not be read.
    if (!in.ok()) return;
    if (g.length < 0) return in.fail("geometry " + index + " has a negative length");
    if (!road.plan_view.empty()) {
        const Geometry& before = road.plan_view.back();
        // Equal starts pass; a smaller s costs the road, as the pieces are kept in order of s.
        if (g.s < before.s) return in.fail("geometry " + index + " starts before the one ahead of it (s out of order)");
        // One centimetre of overlap is put down to rounding. After a piece from 0 with length 50,
        // a start at 49.995 passes quietly and one at 49.9 is reported; both are kept.
        if (before.s + before.length > g.s + 0.01)
            report.flawed("road", road.id,
                          "geometry " + index + " overlaps the one ahead of it; each is taken from its own s");
    }
    // Tested after the order, so a piece of length 0 that is out of order still fails the road.
    if (g.length == 0) {
        report.flawed("road", road.id, "geometry " + index + " has length 0, left out");
        return;
    }
    road.plan_view.push_back(g);
}

Lane readLane(AttributeReader& in, const pugi::xml_node& node) {
    Lane lane;
    lane.id = readInt(in, node, "id");
    lane.type = node.attribute("type").value();
    lane.direction = node.attribute("direction").value();
    for (const pugi::xml_node& child : node.children()) {
        if (named(child, "width"))
            lane.widths.push_back(readCubic(in, child, "sOffset"));
        else if (named(child, "border"))
            lane.borders.push_back(readCubic(in, child, "sOffset"));
        else if (named(child, "speed"))
            lane.speeds.push_back({in.optional(child, "sOffset", 0), speedKmh(child)});
        else if (named(child, "link")) {  // a link that is no whole number links nowhere
            // Uses strictInt and not readInt, so that a bad link does not cost the road. Without a
            // link child the lookups run on null nodes, which pugixml answers with empty text, and
            // the result is 0.
            lane.predecessor = strictInt(child.child("predecessor").attribute("id").value()).value_or(0);
            lane.successor = strictInt(child.child("successor").attribute("id").value()).value_or(0);
        }
    }
    // Each cubic holds until the next one's start, so the records must rise; equal starts are let
    // through.
    auto ordered = [](const std::vector<Cubic>& pieces) {
        return std::is_sorted(pieces.begin(), pieces.end(),
                              [](const Cubic& a, const Cubic& b) { return a.start < b.start; });
    };
    if (!ordered(lane.widths) || !ordered(lane.borders))
        in.fail("lane " + std::to_string(lane.id) + " has width or border records out of order");
    return lane;
}

// Reads the lanes of one side, sign being +1 for left and -1 for right. A side the section lacks
// is a null node and adds no lanes. On a fault the list may be left half filled, so the caller has
// to test in.ok().
void readSide(AttributeReader& in, const pugi::xml_node& side, std::vector<Lane>& lanes, int sign,
              const std::string& road_id, ImportReport& report) {
    for (const pugi::xml_node& node : side.children("lane")) {
        Lane lane = readLane(in, node);
        if (!in.ok()) return;
        // Lane -2 under left has the wrong sign and is left out; so is lane 0, the centre, on
        // either side.
        if (lane.id == 0 || (lane.id > 0) != (sign > 0)) {
            report.flawed("road", road_id,
                          "lane " + std::to_string(lane.id) + " stands on the wrong side of the centre, left out");
            continue;
        }
        lanes.push_back(std::move(lane));
    }
    // The lanes have one sign by now, so the same |id| means the same id, and sorting brings
    // duplicates next to each other for the check below.
    std::sort(lanes.begin(), lanes.end(), [](const Lane& a, const Lane& b) { return std::abs(a.id) < std::abs(b.id); });
    for (std::size_t i = 1; i < lanes.size(); ++i)
        if (lanes[i].id == lanes[i - 1].id) in.fail("lane " + std::to_string(lanes[i].id) + " is given twice");
}

// A lane carried into a single-side section from the section before: its records re-based.
Lane carriedOver(Lane lane, double shift) {
    // The coefficients stay, because moving the start keeps the distance from it. With sections at
    // 100 and 140 the shift is 40 and a record at 30 moves to -10; at s 150 the distance is 20
    // before (50 - 30) and after (10 + 10). A negative start is therefore normal here.
    for (Cubic& c : lane.widths) c.start -= shift;
    for (Cubic& c : lane.borders) c.start -= shift;
    for (SpeedRecord& r : lane.speeds) r.s -= shift;
    return lane;
}

// Fills the lane offsets and sections. Sections must come in order of s, because each one's end
// and the lanes carried into a single-sided one are taken from its neighbours.
void readLanes(AttributeReader& in, const pugi::xml_node& lanes, Road& road, ImportReport& report) {
    for (const pugi::xml_node& offset : lanes.children("laneOffset"))
        road.lane_offset.push_back(readCubic(in, offset, "s"));
    for (const pugi::xml_node& node : lanes.children("laneSection")) {
        LaneSection section;
        section.s = in.required(node, "s");
        const std::string single = node.attribute("singleSide").value();
        const bool single_side = single == "true" || single == "1";
        const pugi::xml_node left = node.child("left"), right = node.child("right");
        readSide(in, left, section.left, +1, road.id, report);
        readSide(in, right, section.right, -1, road.id, report);
        if (!in.ok()) return;
        // Counted before lanes are carried over; that is enough, since carried lanes come from a
        // section already held to the same limit.
        if (std::max(section.left.size(), section.right.size()) > kMostLanesPerSide)
            return in.fail("lane section " + std::to_string(road.sections.size()) + " has more than " +
                           std::to_string(kMostLanesPerSide) + " lanes on a side");
        if (!road.sections.empty() && section.s < road.sections.back().s)
            return in.fail("lane section " + std::to_string(road.sections.size()) +
                           " starts before the one ahead of it");
        if (single_side && !road.sections.empty()) {
            // A reference into the vector: it has to be done with before the push_back below,
            // which may move the sections. The section before already holds what was carried into
            // it, so lanes pass through several single-sided sections in a row.
            const LaneSection& before = road.sections.back();
            const double shift = section.s - before.s;
            // Asks whether the element is there, not whether it holds lanes: an empty left element
            // means no lanes on that side, and nothing is carried over.
            if (!left)
                for (const Lane& l : before.left) section.left.push_back(carriedOver(l, shift));
            if (!right)
                for (const Lane& l : before.right) section.right.push_back(carriedOver(l, shift));
        }
        road.sections.push_back(std::move(section));
    }
    // A second pass, as a section's end is the next one's start: sections at 0 and 40 on a road of
    // length 100 end at 40 and 100.
    for (std::size_t i = 0; i < road.sections.size(); ++i)
        road.sections[i].end = i + 1 < road.sections.size() ? road.sections[i + 1].s : road.length;
}

// Faults go to the caller's reader, so a bad lane range costs the whole signal or object.
void readValidity(AttributeReader& in, const pugi::xml_node& node, std::vector<Validity>& out) {
    for (const pugi::xml_node& v : node.children("validity"))
        out.push_back({readInt(in, v, "fromLane"), readInt(in, v, "toLane")});
}

void readSignals(const pugi::xml_node& signals, Road& road, ImportReport& report) {
    for (const pugi::xml_node& node : signals.children("signal")) {
        // A new reader for each signal, so that one signal's fault does not reject those after it.
        AttributeReader in;
        Signal signal;
        signal.id = node.attribute("id").value();
        signal.name = node.attribute("name").value();
        signal.type = node.attribute("type").value();
        signal.subtype = node.attribute("subtype").value();
        signal.orientation = node.attribute("orientation").value();
        signal.dynamic = std::strcmp(node.attribute("dynamic").value(), "yes") == 0;
        signal.s = in.required(node, "s");
        signal.t = in.required(node, "t");
        readValidity(in, node, signal.validity);
        // Allows a centimetre of rounding at either end. The value is kept as read, so s may lie
        // just below 0 or just beyond the length.
        if (in.ok() && (signal.s < -0.01 || signal.s > road.length + 0.01))
            in.fail("s " + std::to_string(signal.s) + " lies beyond its road's length " + std::to_string(road.length));
        if (!in.ok()) {
            report.skipped("signal", road.id + "/" + signal.id, in.fault());
            continue;
        }
        road.signals.push_back(std::move(signal));
    }
    for (const pugi::xml_node& node : signals.children("signalReference")) {
        AttributeReader in;
        SignalReference reference;
        reference.id = node.attribute("id").value();
        reference.orientation = node.attribute("orientation").value();
        reference.s = in.optional(node, "s", 0);
        readValidity(in, node, reference.validity);
        if (!in.ok()) {
            report.skipped("signalReference", road.id + "/" + reference.id, in.fault());
            continue;
        }
        road.references.push_back(std::move(reference));
    }
}

// A road without the link passes a null node and gets an empty id. A link to a junction keeps its
// id with is_road false, and a contact point other than "end" counts as the start.
RoadLink readRoadLink(const pugi::xml_node& node) {
    RoadLink link;
    link.is_road = node && std::strcmp(node.attribute("elementType").value(), "road") == 0;
    link.id = node.attribute("elementId").value();
    link.at_end = std::strcmp(node.attribute("contactPoint").value(), "end") == 0;
    return link;
}

// Keeps the corners in file order. One flag serves the whole outline and the last corner sets it,
// so the corners of an outline have to be of one kind.
void readOutline(AttributeReader& in, const pugi::xml_node& outline, Object& object) {
    for (const pugi::xml_node& corner : outline.children()) {
        if (named(corner, "cornerLocal")) {
            object.outline_local = true;
            object.outline.push_back({in.required(corner, "u"), in.required(corner, "v")});
        } else if (named(corner, "cornerRoad")) {
            object.outline_local = false;
            object.outline.push_back({in.required(corner, "s"), in.required(corner, "t")});
        }
    }
}

void readObjects(const pugi::xml_node& objects, Road& road, ImportReport& report) {
    for (const pugi::xml_node& node : objects.children("object")) {
        AttributeReader in;
        Object object;
        object.id = node.attribute("id").value();
        object.name = node.attribute("name").value();
        object.type = node.attribute("type").value();
        object.subtype = node.attribute("subtype").value();
        object.orientation = node.attribute("orientation").value();
        object.s = in.required(node, "s");
        object.t = in.required(node, "t");
        object.hdg = in.optional(node, "hdg", 0);
        // Tells a size that is given from the zeros that stand in for missing attributes just
        // below.
        object.has_size = node.attribute("length") && node.attribute("width");
        object.length = in.optional(node, "length", 0);
        object.width = in.optional(node, "width", 0);
        pugi::xml_node outline = node.child("outline");
        // The outline may stand directly in the object or inside an outlines element; of several,
        // the first is taken.
        if (!outline) outline = node.child("outlines").child("outline");
        if (outline) readOutline(in, outline, object);
        readValidity(in, node, object.validity);
        if (in.ok() && (object.s < -0.01 || object.s > road.length + 0.01))
            in.fail("s " + std::to_string(object.s) + " lies beyond its road's length " + std::to_string(road.length));
        if (!in.ok()) {
            report.skipped("object", road.id + "/" + object.id, in.fault());
            continue;
        }
        road.objects.push_back(std::move(object));
    }
}

// The road, or nothing when it has a fault (reported).
std::optional<Road> readRoad(const pugi::xml_node& node, ImportReport& report) {
    AttributeReader in;
    Road road;
    road.id = node.attribute("id").value();
    road.name = node.attribute("name").value();
    road.junction = node.attribute("junction").value();
    road.left_hand_traffic = std::strcmp(node.attribute("rule").value(), "LHT") == 0;
    road.length = in.required(node, "length");
    if (in.ok() && road.length <= 0) in.fail("its length is not positive");
    // The message spells out the limit, so it has to be changed together with kLongestRoad.
    if (in.ok() && road.length > kLongestRoad) in.fail("it is longer than 10^6 m, too long to sample");
    road.predecessor = readRoadLink(node.child("link").child("predecessor"));
    road.successor = readRoadLink(node.child("link").child("successor"));
    for (const pugi::xml_node& type : node.children("type")) {
        TypeRecord record{in.optional(type, "s", 0), type.attribute("type").value(), -1};
        // The record is kept without a speed as well, since its road type counts on its own.
        if (const pugi::xml_node speed = type.child("speed")) record.kmh = speedKmh(speed);
        road.types.push_back(record);
    }
    for (const pugi::xml_node& geometry : node.child("planView").children("geometry")) {
        // Stops at the first fault: later pieces are checked against the one before, which may now
        // be missing.
        if (!in.ok()) break;
        readGeometry(in, geometry, road, report);
    }
    // Also reached when the file gives geometries but all have length 0 and were left out.
    if (in.ok() && road.plan_view.empty()) in.fail("its plan view has no geometry");
    if (in.ok()) readLanes(in, node.child("lanes"), road, report);
    if (in.ok() && road.sections.empty()) in.fail("it has no lane section");
    // Past this point the road is kept whatever its signals and objects hold. A road skipped here
    // returns before they are read, so they are not reported one by one.
    if (!in.ok()) {
        report.skipped("road", road.id, in.fault());
        return std::nullopt;
    }
    readSignals(node.child("signals"), road, report);
    readObjects(node.child("objects"), road, report);
    return road;
}

Junction readJunction(const pugi::xml_node& node, ImportReport& report) {
    Junction junction;
    junction.id = node.attribute("id").value();
    junction.type = node.attribute("type").value();
    for (const pugi::xml_node& c : node.children("connection")) {
        Connection connection{c.attribute("incomingRoad").value(), c.attribute("connectingRoad").value()};
        // One named road is enough to keep a connection.
        if (connection.incoming_road.empty() && connection.connecting_road.empty()) {
            report.flawed("junction", junction.id, "a connection names no road, left out");
            continue;
        }
        junction.connections.push_back(std::move(connection));
    }
    AttributeReader in;
    // The loop variable hides the junction's node inside the body, while the range expression
    // still means the junction.
    for (const pugi::xml_node& node : node.child("boundary").children("segment")) {
        BoundarySegment segment;
        segment.road = node.attribute("roadId").value();
        segment.joint = std::strcmp(node.attribute("type").value(), "joint") == 0;
        if (segment.joint) {
            // A joint without a contact point lies at the road's start.
            segment.at_start = std::strcmp(node.attribute("contactPoint").value(), "end") != 0;
            segment.lane_start = readInt(in, node, "jointLaneStart");
            segment.lane_end = readInt(in, node, "jointLaneEnd");
        } else {
            segment.lane = readInt(in, node, "boundaryLane");
            segment.s_start = in.required(node, "sStart");
            segment.s_end = in.required(node, "sEnd");
        }
        junction.boundary.push_back(std::move(segment));
    }
    if (!in.ok()) {
        report.flawed("junction", junction.id,
                      "its boundary is left out (" + in.fault() + "); its roads' hull is used");
        // One bad segment drops them all, as the rest would leave a gap in the outline. Empty is
        // the same state as a file that gives no boundary.
        junction.boundary.clear();
    }
    return junction;
}

}  // namespace

// Takes one closed child of the root. The caller drops the tree afterwards, so everything kept
// must be copied out of the node here.
void NetworkReader::add(const pugi::xml_node& node) {
    if (named(node, "road")) {
        const std::string id = node.attribute("id").value();
        // The id is taken before the road is read: if the first road 5 is skipped for a fault, a
        // second road 5 is still refused.
        if (!road_ids_.insert(id).second) {
            report_.skipped("road", id, "a road of the same id comes before it");
            return;
        }
        if (std::optional<Road> road = readRoad(node, report_)) network_.roads.push_back(std::move(*road));
    } else if (named(node, "junction")) {
        network_.junctions.push_back(readJunction(node, report_));
    } else if (named(node, "controller")) {
        // Turned round for lookup by signal: controller 3 with controls for signals 7 and 8 is
        // entered as 7 to 3 and 8 to 3.
        const std::string id = node.attribute("id").value();
        for (const pugi::xml_node& control : node.children("control"))
            network_.controller_of.emplace(control.attribute("signalId").value(), id);
    } else if (!named(node, "header") && !named(node, "userData") && !named(node, "include")) {
        // Elements of other names arrive without their children, so a new kind to be read needs a
        // branch here and its name in isRead of network_file.cpp.
        report_.unsupported(std::string("<") + node.name() + "> (no table for it)", "the file");
    }
}

}  // namespace egomap::import::odr
