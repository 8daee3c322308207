#include "egomap/index/box_index.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <utility>

// Boost 1.74 still includes a header of its own that it marks as deprecated.
#define BOOST_ALLOW_DEPRECATED_HEADERS
#include <boost/geometry/geometries/box.hpp>
#include <boost/geometry/geometries/point.hpp>
#include <boost/geometry/index/rtree.hpp>
#include <boost/iterator/function_output_iterator.hpp>

namespace egomap {

namespace bg = boost::geometry;
namespace bgi = boost::geometry::index;

namespace {

using BPoint = bg::model::point<double, 2, bg::cs::cartesian>;
using BBox = bg::model::box<BPoint>;
using Entry = std::pair<BBox, std::size_t>;

// Records whose coordinates go beyond this magnitude (metres) are not indexed: map frames
// stay far below it, and beyond it the rounding margins would stop being small.
constexpr double kLargestIndexed = 1e9;
// Records with a segment longer than this are not indexed: the rounding of the circle test
// grows with the square of the segment length.
constexpr double kLongestIndexed = 1e5;

// The rounding margins. The rules compute distances, projections, ray crossings and circle
// discriminants in double precision from the coordinates; each result is off by a small
// multiple of the unit roundoff (1.1e-16) times the magnitudes involved:
// - differences of large coordinates: relative to the coordinates themselves;
constexpr double kPerCoordinate = 1e-9;
// - the projection foot and the circle roots: relative to the length S of the segment
//   together with the reach (the root of a nearly zero discriminant is off by about
//   sqrt(20 roundoff) S, about 5e-8 S);
constexpr double kPerLength = 1e-6;
// - the circle discriminant: the line may pass about 10 roundoff S² / reach farther out;
constexpr double kPerSquareLength = 1e-12;
// - and a floor for everything near the origin.
constexpr double kFloor = 1e-9;
// Each margin is thousands of times the bound it stands for.

struct Extent {
    bool usable = true;  // every coordinate finite and not beyond kLargestIndexed
    double minX = 0, maxX = 0, minY = 0, maxY = 0;
    double magnitude = 0;  // largest absolute coordinate
    double longestSegment = 0;
};

Extent extentOf(const std::vector<Point>& points, bool closed) {
    Extent e;
    e.minX = e.maxX = points.front().x;
    e.minY = e.maxY = points.front().y;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const Point& p = points[i];
        if (!(std::fabs(p.x) <= kLargestIndexed && std::fabs(p.y) <= kLargestIndexed)) {
            e.usable = false;
            return e;
        }
        e.minX = std::min(e.minX, p.x), e.maxX = std::max(e.maxX, p.x);
        e.minY = std::min(e.minY, p.y), e.maxY = std::max(e.maxY, p.y);
        e.magnitude = std::max({e.magnitude, std::fabs(p.x), std::fabs(p.y)});
        const bool hasNext = i + 1 < points.size() || (closed && points.size() > 1);
        if (hasNext) {
            const Point& q = points[(i + 1) % points.size()];
            e.longestSegment = std::max(e.longestSegment, std::hypot(q.x - p.x, q.y - p.y));
        }
    }
    if (e.longestSegment > kLongestIndexed) e.usable = false;
    return e;
}

}  // namespace

struct BoxIndex::Tree {
    explicit Tree(std::vector<Entry>& entries) : rtree(entries.begin(), entries.end()) {}  // packed bulk load
    bgi::rtree<Entry, bgi::rstar<16>> rtree;
};

BoxIndex::BoxIndex(const std::vector<const std::vector<Point>*>& pointLists, bool closed)
    : recordCount_(pointLists.size()) {
    std::vector<Entry> entries;
    entries.reserve(pointLists.size());
    for (std::size_t i = 0; i < pointLists.size(); ++i) {
        const std::vector<Point>& points = *pointLists[i];
        if (points.empty()) continue;  // no rule ever takes a record without points
        const Extent e = extentOf(points, closed);
        if (!e.usable) {
            everywhere_.push_back(i);
            continue;
        }
        const double margin = kPerCoordinate * e.magnitude + kFloor;
        entries.emplace_back(BBox(BPoint(e.minX - margin, e.minY - margin), BPoint(e.maxX + margin, e.maxY + margin)),
                             i);
        longestSegment_ = std::max(longestSegment_, e.longestSegment);
    }
    tree_ = std::make_unique<Tree>(entries);
}

BoxIndex::~BoxIndex() = default;
BoxIndex::BoxIndex(BoxIndex&&) noexcept = default;
BoxIndex& BoxIndex::operator=(BoxIndex&&) noexcept = default;

void BoxIndex::candidates(const Point& position, double reach, std::vector<std::size_t>& out) const {
    out.clear();
    const bool plain = std::fabs(position.x) <= kLargestIndexed && std::fabs(position.y) <= kLargestIndexed &&
                       reach > 0 && reach <= kLongestIndexed;
    if (!plain) {  // the whole table, as the full scan sees it
        out.resize(recordCount_);
        for (std::size_t i = 0; i < recordCount_; ++i) out[i] = i;
        return;
    }
    const double span = longestSegment_ + 2 * reach + 1;
    const double window = reach + kPerCoordinate * (std::fabs(position.x) + std::fabs(position.y) + reach) +
                          kPerLength * span + kPerSquareLength * span * span / reach + kFloor;
    const BBox query(BPoint(position.x - window, position.y - window),
                     BPoint(position.x + window, position.y + window));
    tree_->rtree.query(bgi::intersects(query),
                       boost::make_function_output_iterator([&out](const Entry& e) { out.push_back(e.second); }));
    out.insert(out.end(), everywhere_.begin(), everywhere_.end());
    std::sort(out.begin(), out.end());
}

}  // namespace egomap
