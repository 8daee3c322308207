// An OpenDRIVE road network as the importer uses it: plain values read from the file, in the
// plane (elevation, superelevation and lane heights are not kept).
#pragma once

#include <string>
#include <vector>

namespace egomap::import::odr {

// a + b ds + c ds^2 + d ds^3, from `start` (an s of the road, or an offset in a lane section).
struct Cubic {
    double start = 0;
    double a = 0, b = 0, c = 0, d = 0;
};

// Cubics each valid from its start to the next one's start (the first also before it).
double evaluate(const std::vector<Cubic>& pieces, double s);
// The same, but at a start the piece before it: the value where a stretch ending at s ends.
double evaluateFromBelow(const std::vector<Cubic>& pieces, double s);

enum class GeometryKind { line, arc, spiral, poly3, paramPoly3 };

struct Geometry {
    double s = 0, x = 0, y = 0, hdg = 0, length = 0;
    GeometryKind kind = GeometryKind::line;
    double curvature = 0;                 // arc
    double curv_start = 0, curv_end = 0;  // spiral
    Cubic v;                              // poly3: v(u)
    Cubic pu, pv;                         // paramPoly3: u(p), v(p)
    bool normalized = true;               // paramPoly3 pRange: p in [0, 1], else [0, length]
};

struct SpeedRecord {
    double s = 0;     // road s (road type) or offset in the lane section (lane)
    double kmh = -1;  // the limit in km/h, or -1: none given
};

struct Lane {
    int id = 0;
    std::string type;
    std::vector<Cubic> widths;   // start: offset in the section
    std::vector<Cubic> borders;  // used when there is no width record
    std::vector<SpeedRecord> speeds;
    std::string direction;               // OpenDRIVE 1.8: "standard", "reversed", "both", or empty
    int predecessor = 0, successor = 0;  // the lanes it links to (0: none given)
};

struct LaneSection {
    double s = 0;
    double end = 0;           // the next section's s, or the road's length
    std::vector<Lane> left;   // ids 1, 2, ... in order of |id|
    std::vector<Lane> right;  // ids -1, -2, ... in order of |id|
};

struct Validity {
    int from_lane = 0, to_lane = 0;
};

struct Signal {
    std::string id, name, type, subtype, orientation;
    bool dynamic = false;
    double s = 0, t = 0;
    std::vector<Validity> validity;
};

// A <signalReference>: a signal that stands elsewhere controls this road's traffic.
struct SignalReference {
    std::string id, orientation;
    double s = 0;
    std::vector<Validity> validity;
};

struct Corner {
    double a = 0, b = 0;  // cornerRoad: s and t; cornerLocal: u and v
};

struct Object {
    std::string id, name, type, subtype, orientation;
    double s = 0, t = 0, hdg = 0, length = 0, width = 0;
    bool has_size = false;
    std::vector<Corner> outline;
    bool outline_local = true;  // cornerLocal (u, v) or cornerRoad (s, t)
    std::vector<Validity> validity;
};

struct TypeRecord {
    double s = 0;
    std::string type;
    double kmh = -1;
};

// A road's predecessor or successor: another road (or a junction) and which end of it meets
// this road.
struct RoadLink {
    bool is_road = false;  // elementType "road"
    std::string id;
    bool at_end = false;  // contactPoint "end"
};

struct Road {
    std::string id, name, junction;  // junction "-1" (or empty) outside junctions
    double length = 0;
    bool left_hand_traffic = false;
    std::vector<TypeRecord> types;
    std::vector<Geometry> plan_view;
    std::vector<Cubic> lane_offset;
    std::vector<LaneSection> sections;
    std::vector<Signal> signals;
    std::vector<SignalReference> references;
    std::vector<Object> objects;
    RoadLink predecessor, successor;
    // The speed taken over from the road it comes from, when it has no speed record of its
    // own: along s (from its predecessor) and against s (from its successor); -1 none.
    double inherited_kmh_along = -1, inherited_kmh_against = -1;
    bool inJunction() const { return !junction.empty() && junction != "-1"; }
};

struct Connection {
    std::string incoming_road, connecting_road;
};

// A piece of a junction's own boundary (OpenDRIVE 1.8): along a lane's outer border from
// s_start to s_end, or (a joint) across a road's end from one lane's outer border to another's.
struct BoundarySegment {
    bool joint = false;
    std::string road;
    int lane = 0;                      // lane segment: the lane whose outer border it follows
    double s_start = 0, s_end = 0;     // lane segment
    bool at_start = true;              // joint: contactPoint "start" (s 0) or "end" (the road's length)
    int lane_start = 0, lane_end = 0;  // joint
};

struct Junction {
    std::string id, type;  // type "direct" junctions get no intersection
    std::vector<Connection> connections;
    std::vector<BoundarySegment> boundary;  // empty when the file gives none
};

}  // namespace egomap::import::odr
