#include "offset_check.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "egomap/geometry/planar.h"
#include "egomap/geometry/polyline.h"
#include "egomap/index/box_index.h"
#include "egomap/query/rules.h"
#include "egomap/query/selections.h"

namespace check {

using namespace egomap;  // the check is written in the run's terms

namespace {

constexpr double kHalfTurn = 1.5707963267948966;
// How much larger a shift's share of rows on lane centres must be to count as a better fit.
constexpr double kClearlyMoreOnCentres = 0.3;

// A point on a lane centre line: how far, where, and the normal of its segment.
struct LanePoint {
    double distance = 0;
    Point foot{0, 0, 0};
    Point normal{0, 1, 0};
};

// The lanes with the run's index over them: the run's own rule for "matched", and the
// nearest lane centre line for the search.
class LaneMatcher {
public:
    explicit LaneMatcher(const std::vector<LaneInfo>& lanes)
        : lanes_(lanes), index_(indexRecords(lanes, &LaneInfo::lane_coords, false)) {}

    // What the run's lane query returns is a lane of the map, not its placeholder (which has
    // one vertex, while a lane with one vertex is never matched).
    bool matches(const Point& ego) {
        candidateRecords(index_, lanes_, ego, kMatchDistance, scratch_, candidates_);
        return selectLane(candidates_, ego).front().lane_coords.size() >= 2;
    }

    // The nearest point on a lane centre line running the way the ego heads (within 90°),
    // within reach, with the unit normal of its segment; false when there is none.
    bool nearest(const Point& p, double reach, LanePoint& found) {
        candidateRecords(index_, lanes_, p, reach, scratch_, candidates_);
        found.distance = reach;
        bool any = false;
        for (const LaneInfo* lane : candidates_) {
            const std::vector<Point>& line = lane->lane_coords;
            for (std::size_t i = 1; i < line.size(); ++i) {
                const double dx = line[i].x - line[i - 1].x, dy = line[i].y - line[i - 1].y;
                if (dx == 0 && dy == 0) continue;  // a repeated vertex: no direction, no normal
                const double d = distancePointToSegment(p, line[i - 1], line[i]);
                if (!(d < found.distance)) continue;
                if (!(std::fabs(normalizeAngle(std::atan2(dy, dx) - p.heading)) < kHalfTurn)) continue;
                double t = 0;
                found.distance = d;
                found.foot = projectPointOnSegment(p, line[i - 1], line[i], t);
                const double length = std::hypot(dx, dy);
                found.normal = Point(-dy / length, dx / length, 0);
                any = true;
            }
        }
        return any;
    }

private:
    const std::vector<LaneInfo>& lanes_;
    BoxIndex index_;
    std::vector<std::size_t> scratch_;
    std::vector<const LaneInfo*> candidates_;
};

Point shifted(const EgoRow& row, double x, double y) { return Point(row.posX + x, row.posY + y, row.posH); }

std::size_t matchedRows(LaneMatcher& matcher, const std::vector<EgoRow>& ego, double x, double y) {
    std::size_t matched = 0;
    for (const EgoRow& row : ego) matched += matcher.matches(shifted(row, x, y)) ? 1 : 0;
    return matched;
}

// Up to n rows spread evenly over the recording.
std::vector<EgoRow> spread(const std::vector<EgoRow>& ego, std::size_t n) {
    if (ego.size() <= n) return ego;
    std::vector<EgoRow> out;
    for (std::size_t i = 0; i < n; ++i) out.push_back(ego[i * ego.size() / n]);
    return out;
}

// Mean distance of the rows, shifted, to the nearest lane running their way, each at most cap.
double meanDistance(LaneMatcher& matcher, const std::vector<EgoRow>& rows, double x, double y, double cap) {
    double sum = 0;
    for (const EgoRow& row : rows) {
        LanePoint found;
        matcher.nearest(shifted(row, x, y), cap, found);
        sum += found.distance;
    }
    return sum / static_cast<double>(rows.size());
}

// Coarse to fine: at each spacing, the best shift of a grid around the best so far. Of
// shifts that fit equally well (a straight drive fits anywhere along its road) the one
// nearest the start wins.
void gridSearch(LaneMatcher& matcher, const std::vector<EgoRow>& rows, double startSpacing, double& x, double& y) {
    constexpr int kSteps = 6;
    constexpr double kPreferNear = 1e-3;  // metres of mean distance per metre from the start
    const double x0 = x, y0 = y;
    for (double g = startSpacing; g >= 0.5; g /= 2) {
        const double cap = std::max(2 * g, 3.0);
        auto cost = [&](double cx, double cy) {
            return meanDistance(matcher, rows, cx, cy, cap) + kPreferNear * std::hypot(cx - x0, cy - y0);
        };
        double bestX = x, bestY = y, best = cost(x, y);
        for (int i = -kSteps; i <= kSteps; ++i) {
            for (int j = -kSteps; j <= kSteps; ++j) {
                if (i == 0 && j == 0) continue;
                const double cx = x + i * g, cy = y + j * g;
                const double c = cost(cx, cy);
                if (c < best) {
                    best = c;
                    bestX = cx;
                    bestY = cy;
                }
            }
        }
        x = bestX;
        y = bestY;
    }
}

double centredShare(LaneMatcher& matcher, const std::vector<EgoRow>& rows, double x, double y) {
    std::size_t near = 0;
    for (const EgoRow& row : rows) {
        LanePoint found;
        near += matcher.nearest(shifted(row, x, y), kOnCentre, found) ? 1 : 0;
    }
    return static_cast<double>(near) / static_cast<double>(rows.size());
}

// The unit eigenvector of the symmetric matrix [a b; b c] for its eigenvalue lambda.
Point weakest(double a, double b, double c, double lambda) {
    Point v(b, lambda - a, 0);
    if (std::fabs(lambda - c) > std::fabs(lambda - a)) v = Point(lambda - c, b, 0);
    const double length = std::hypot(v.x, v.y);
    return length > 0 ? Point(v.x / length, v.y / length, 0) : Point(1, 0, 0);
}

// Point-to-line least squares: each row near a lane pulls the shift across its lane, along
// the line from it to its nearest lane point; rows farther than the gate do not count. The
// gate narrows as the fit improves, so that rows off every lane (a lane missing from the
// map, a lane change) stop pulling once the rows on lanes agree.
// Returns whether the rows pull across one direction only (a straight drive), which leaves
// the shift along it open; then along is the unit direction of that open shift.
bool refine(LaneMatcher& matcher, const std::vector<EgoRow>& rows, double& x, double& y, Point& along) {
    constexpr std::size_t kFewestRows = 10;
    bool oneDirection = false;
    for (const double gate : {3.0, 1.5, 0.75}) {
        for (int iteration = 0; iteration < 20; ++iteration) {
            double a = 1e-9, b = 0, c = 1e-9, rx = 0, ry = 0;  // normal matrix [a b; b c], right side r
            std::size_t used = 0;
            for (const EgoRow& row : rows) {
                const Point p = shifted(row, x, y);
                LanePoint found;
                if (!matcher.nearest(p, gate, found)) continue;
                ++used;
                // The row pulls across its lane's segment by its distance to the line; a row on
                // the line still holds the shift across it.
                const double nx = found.normal.x, ny = found.normal.y;
                const double across = (found.foot.x - p.x) * nx + (found.foot.y - p.y) * ny;
                a += nx * nx;
                b += nx * ny;
                c += ny * ny;
                rx += across * nx;
                ry += across * ny;
            }
            if (used < kFewestRows) return oneDirection;
            const double det = a * c - b * b;
            // The smaller eigenvalue of the normal matrix against the larger one.
            const double mean = (a + c) / 2, spread = std::sqrt((a - c) * (a - c) / 4 + b * b);
            oneDirection = mean - spread < 0.05 * (mean + spread);
            along = weakest(a, b, c, mean - spread);
            const double dx = (c * rx - b * ry) / det, dy = (a * ry - b * rx) / det;
            if (!std::isfinite(dx) || !std::isfinite(dy)) return oneDirection;
            x += dx;
            y += dy;
            if (std::hypot(dx, dy) < 1e-4) break;
        }
    }
    return oneDirection;
}

void boxOf(const std::vector<LaneInfo>& lanes, double box[4]) {
    bool any = false;
    for (const LaneInfo& lane : lanes) {
        for (const Point& p : lane.lane_coords) {
            if (!std::isfinite(p.x) || !std::isfinite(p.y)) continue;
            if (!any) {
                box[0] = box[2] = p.x;
                box[1] = box[3] = p.y;
                any = true;
            }
            box[0] = std::min(box[0], p.x);
            box[1] = std::min(box[1], p.y);
            box[2] = std::max(box[2], p.x);
            box[3] = std::max(box[3], p.y);
        }
    }
}

void boxOf(const std::vector<EgoRow>& ego, double x, double y, double box[4]) {
    box[0] = box[1] = std::numeric_limits<double>::infinity();
    box[2] = box[3] = -std::numeric_limits<double>::infinity();
    for (const EgoRow& row : ego) {
        box[0] = std::min(box[0], row.posX + x);
        box[1] = std::min(box[1], row.posY + y);
        box[2] = std::max(box[2], row.posX + x);
        box[3] = std::max(box[3], row.posY + y);
    }
}

double median(std::vector<double>& values) {
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

// The median of the finite first vertices of the lanes.
Point middleOf(const std::vector<LaneInfo>& lanes) {
    std::vector<double> xs, ys;
    for (const LaneInfo& lane : lanes) {
        if (lane.lane_coords.empty() || !std::isfinite(lane.lane_coords[0].x) ||
            !std::isfinite(lane.lane_coords[0].y)) {
            continue;
        }
        xs.push_back(lane.lane_coords[0].x);
        ys.push_back(lane.lane_coords[0].y);
    }
    if (xs.empty()) return Point(0, 0, 0);
    return Point(median(xs), median(ys), 0);
}

// The median of the ego positions as recorded.
Point middleOf(const std::vector<EgoRow>& ego) {
    std::vector<double> xs, ys;
    for (const EgoRow& row : ego) {
        xs.push_back(row.posX);
        ys.push_back(row.posY);
    }
    return Point(median(xs), median(ys), 0);
}

// The range of shifts of one coordinate that keep the drive (from lowest to highest, as
// recorded) within the map's (with the match distance as margin); the one value kept when the
// drive is wider than the map.
void shiftRange(double mapLow, double mapHigh, double egoLow, double egoHigh, double kept, double& from, double& to) {
    from = mapLow - kMatchDistance - egoLow;
    to = mapHigh + kMatchDistance - egoHigh;
    if (from > to) from = to = kept;
}

// How many of the rows, shifted, the lane query matches, stopping once more than allowedMisses
// are not.
std::size_t matchedUpTo(LaneMatcher& matcher, const std::vector<EgoRow>& rows, double x, double y,
                        std::size_t allowedMisses) {
    std::size_t matched = 0, missed = 0;
    for (const EgoRow& row : rows) {
        if (matcher.matches(shifted(row, x, y))) {
            ++matched;
        } else if (++missed > allowedMisses) {
            break;
        }
    }
    return matched;
}

// Every shift that keeps the drive on the map and fits it about as well as the best one
// found: a lattice of shifts finer than the match distance is screened with a few rows (a
// shift that fits has each of its lattice neighbours matching those rows too), the shifts
// that pass are searched and refined as the suggestion was, and those whose share comes
// within kAsGoodShare of the suggestion's (`best`) are kept: the suggestion first, the
// others nearest to the offsets given first.
std::vector<ShiftFit> asGoodShifts(LaneMatcher& matcher, const std::vector<EgoRow>& ego, const double mapBox[4],
                                   const ShiftFit& best, double xOffset, double yOffset) {
    constexpr double kFinest = 0.7 * kMatchDistance;  // a lattice point lies within 5 m of every shift
    constexpr double kMostPoints = 250000;            // 500 a side at most: a larger map gets a coarser lattice
    constexpr std::size_t kMostSeeds = 40;
    constexpr double kSeedsApart = 30.0;  // metres between the shifts searched from
    constexpr double kSameShift = 2.0;    // metres within which two shifts found are one
    double ego0[4];
    boxOf(ego, 0, 0, ego0);
    double fromX = 0, toX = 0, fromY = 0, toY = 0;
    shiftRange(mapBox[0], mapBox[2], ego0[0], ego0[2], best.x, fromX, toX);
    shiftRange(mapBox[1], mapBox[3], ego0[1], ego0[3], best.y, fromY, toY);
    const double wide = toX - fromX, high = toY - fromY;
    const double step = std::max({kFinest, std::sqrt(wide * high / kMostPoints), std::max(wide, high) / 500});

    const std::vector<EgoRow> screen = spread(ego, 20), few = spread(ego, 200), sample = spread(ego, 2000);
    const std::size_t screenMatched = matchedRows(matcher, screen, best.x, best.y);
    const std::size_t allowedMisses = screen.size() - screenMatched + 2;  // a lattice point is a little off
    struct Seed {
        double x, y;
        std::size_t matched;
    };
    std::vector<Seed> passed;
    for (double x = fromX; x <= toX + 1e-9; x += step) {
        for (double y = fromY; y <= toY + 1e-9; y += step) {
            const std::size_t matched = matchedUpTo(matcher, screen, x, y, allowedMisses);
            if (matched + allowedMisses >= screen.size()) passed.push_back({x, y, matched});
        }
    }
    std::stable_sort(passed.begin(), passed.end(), [](const Seed& a, const Seed& b) { return a.matched > b.matched; });
    std::vector<Seed> seeds;
    for (const Seed& s : passed) {
        if (seeds.size() == kMostSeeds) break;
        const bool near = std::any_of(seeds.begin(), seeds.end(),
                                      [&](const Seed& t) { return std::hypot(s.x - t.x, s.y - t.y) < kSeedsApart; });
        if (!near) seeds.push_back(s);
    }

    // Each seed's shift, found as the suggestion was; the few rows, then the sample, weed out
    // those that fit clearly worse before the whole drive is asked about the nearest ones.
    const auto shareOf = [&](const std::vector<EgoRow>& rows, double x, double y) {
        return static_cast<double>(matchedRows(matcher, rows, x, y)) / static_cast<double>(rows.size());
    };
    const double fewBest = shareOf(few, best.x, best.y), sampleBest = shareOf(sample, best.x, best.y);
    std::vector<ShiftFit> candidates = {best};
    for (const Seed& s : seeds) {
        double x = s.x, y = s.y;
        // A seed lies within 5 m of its fit: a fine grid and the few rows find it.
        gridSearch(matcher, few, 2.0, x, y);
        Point along(1, 0, 0);
        refine(matcher, few, x, y, along);
        const bool known = std::any_of(candidates.begin(), candidates.end(),
                                       [&](const ShiftFit& f) { return std::hypot(x - f.x, y - f.y) < kSameShift; });
        if (known || shareOf(few, x, y) < fewBest - 2 * kAsGoodShare) continue;
        const double sampled = shareOf(sample, x, y);
        if (sampled >= sampleBest - 2 * kAsGoodShare) candidates.push_back({x, y, sampled});
    }
    std::stable_sort(candidates.begin() + 1, candidates.end(), [&](const ShiftFit& a, const ShiftFit& b) {
        return std::hypot(a.x - xOffset, a.y - yOffset) < std::hypot(b.x - xOffset, b.y - yOffset);
    });
    // The suggestion first, then the others nearest to the offsets given.
    std::vector<ShiftFit> asGood = {best};
    for (std::size_t i = 1; i < candidates.size() && asGood.size() < kMostListed; ++i) {
        const double share = shareOf(ego, candidates[i].x, candidates[i].y);
        if (share >= best.share - kAsGoodShare) asGood.push_back({candidates[i].x, candidates[i].y, share});
    }
    return asGood;
}

bool boxesMeet(const double a[4], const double b[4], double margin) {
    return a[0] - margin <= b[2] && b[0] <= a[2] + margin && a[1] - margin <= b[3] && b[1] <= a[3] + margin;
}

}  // namespace

OffsetCheck checkOffsets(const std::vector<LaneInfo>& lanes, const std::vector<EgoRow>& ego, double xOffset,
                         double yOffset) {
    OffsetCheck result;
    result.xOffset = xOffset;
    result.yOffset = yOffset;
    result.egoRows = ego.size();
    // No lane is within 10 m of an infinite position (nor is one of its distances a number).
    if (ego.empty() || lanes.empty() || !std::isfinite(xOffset) || !std::isfinite(yOffset)) return result;
    LaneMatcher matcher(lanes);
    result.matched = matchedRows(matcher, ego, xOffset, yOffset);
    result.share = static_cast<double>(result.matched) / static_cast<double>(ego.size());
    boxOf(lanes, result.mapBox);
    boxOf(ego, xOffset, yOffset, result.egoBox);
    result.disjoint = !boxesMeet(result.mapBox, result.egoBox, kMatchDistance);

    // Start from the offsets given or, when the drive lies beside the map altogether, from
    // the offsets that put the middle of the drive on the middle of the map (medians: a
    // remote part of the map does not pull the middle off the bulk).
    double x = xOffset, y = yOffset;
    if (result.disjoint) {
        const Point mapMiddle = middleOf(lanes), egoMiddle = middleOf(ego);
        x = mapMiddle.x - egoMiddle.x;
        y = mapMiddle.y - egoMiddle.y;
    }
    const std::vector<EgoRow> sample = spread(ego, 2000);
    result.centred = centredShare(matcher, sample, xOffset, yOffset);
    // Matched and mostly on lane centres already: no shift can be a clearly better fit.
    if (result.share >= kGoodShare && result.centred + kClearlyMoreOnCentres > 1.0) return result;
    gridSearch(matcher, spread(ego, 200), 16.0, x, y);
    Point along(1, 0, 0);
    const bool oneDirection = refine(matcher, sample, x, y, along);
    double centred = centredShare(matcher, sample, x, y);
    // A straight drive fits equally well anywhere along its road: of those shifts take the
    // one nearest the offsets given that fits the sample as well, stepping from their foot on
    // the road towards the fit found.
    if (oneDirection) {
        const double s = (x - xOffset) * along.x + (y - yOffset) * along.y;
        const int steps = static_cast<int>(std::min(std::ceil(std::fabs(s)), 50.0));
        const std::vector<EgoRow> few = spread(ego, 200);
        const std::size_t fitMatched = matchedRows(matcher, few, x, y);
        for (int k = 0; k < steps; ++k) {
            const double back = s * (1.0 - static_cast<double>(k) / steps);
            const double nearX = x - back * along.x, nearY = y - back * along.y;
            const double nearCentred = centredShare(matcher, sample, nearX, nearY);
            if (nearCentred >= centred && matchedRows(matcher, few, nearX, nearY) >= fitMatched) {
                x = nearX;
                y = nearY;
                centred = nearCentred;
                break;
            }
        }
    }
    // A better fit: more rows matched, or (when the share looks good) far more rows on lane
    // centres, a clear step away from the offsets given.
    const bool moreOnCentres =
        centred >= result.centred + kClearlyMoreOnCentres && std::hypot(x - xOffset, y - yOffset) > 1.0;
    if (result.share >= kGoodShare && !moreOnCentres) return result;
    const std::size_t matched = matchedRows(matcher, ego, x, y);
    const double share = static_cast<double>(matched) / static_cast<double>(ego.size());
    // Beside the map the search starts from a guess (the middles): a place that fits part of
    // the drive is no evidence there.
    const bool convincing = !result.disjoint || share >= kGoodShare;
    if ((matched > result.matched || moreOnCentres) && convincing) {
        result.suggested = true;
        result.suggestedX = x;
        result.suggestedY = y;
        result.suggestedShare = share;
        result.suggestedCentred = centred;
        result.alongUncertain = oneDirection;
        // A drive along one road fits anywhere along it, which the suggestion says already.
        if (!oneDirection) {
            std::vector<ShiftFit> asGood = asGoodShifts(matcher, ego, result.mapBox, {x, y, share}, xOffset, yOffset);
            if (asGood.size() > 1) result.asGood = asGood;
        }
    }
    return result;
}

}  // namespace check
