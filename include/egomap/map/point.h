// A position on the map: metres east and north, and a heading.
#pragma once

namespace egomap {

struct Point {
    Point(double x, double y, double heading) : x(x), y(y), heading(heading) {}
    double x;
    double y;
    double heading;  // radians; the ego carries posH, map vertices 0
};

}  // namespace egomap
