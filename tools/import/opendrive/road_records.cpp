#include "opendrive/road_records.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <unordered_map>

#include "opendrive/odr_codes.h"

namespace egomap::import::odr {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kWidthProbes = 64;   // pieces of a section for its mean and least width
constexpr double kNoWidth = 1e-9;  // metres: a lane this narrow everywhere is no lane

std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

int roundedKmh(double kmh) { return kmh < 0 ? 0 : static_cast<int>(std::lround(std::min(kmh, 1e6))); }

// The heading change along a line, left positive, adding the turn at every vertex.
double headingChange(const std::vector<Point>& points) {
    double total = 0, last = 0;
    bool have = false;
    for (std::size_t i = 1; i < points.size(); ++i) {
        const double dx = points[i].x - points[i - 1].x, dy = points[i].y - points[i - 1].y;
        if (dx == 0 && dy == 0) continue;
        const double h = std::atan2(dy, dx);
        if (have) {
            double d = h - last;
            while (d > kPi) d -= 2 * kPi;
            while (d <= -kPi) d += 2 * kPi;
            total += d;
        }
        last = h;
        have = true;
    }
    return total;
}

struct WidthStats {
    double mean = 0, least = 0, most = 0;
};

WidthStats widthOver(const Road& road, const LaneSection& section, const LaneSlot& slot) {
    WidthStats w;
    double sum = 0;
    for (int i = 0; i <= kWidthProbes; ++i) {
        const double s = section.s + (section.end - section.s) * i / kWidthProbes;
        const double width = laneWidthAt(road, section, slot, s);
        sum += (i == 0 || i == kWidthProbes) ? width / 2 : width;
        w.least = i == 0 ? width : std::min(w.least, width);
        w.most = i == 0 ? width : std::max(w.most, width);
    }
    w.mean = sum / kWidthProbes;
    return w;
}

// The reference line's point and direction at each s asked for, kept for the road's other
// lanes: the lanes of a section are sampled at mostly the same s, and a point on a spiral
// costs a Fresnel integral. Keyed by the bits of s, so a hit is exactly what a new
// evaluation would give. The points kept are bounded (a road of a million vertices would keep
// hundreds of megabytes): past the bound the cache starts afresh, which changes no point.
class LineFrames {
public:
    explicit LineFrames(const ReferenceLine& line) : line_(line) {}
    Vec2 pointAt(double s, double t) {
        std::uint64_t key = 0;
        std::memcpy(&key, &s, sizeof key);
        if (frames_.size() >= kMostFrames) frames_.clear();
        auto [it, added] = frames_.try_emplace(key);
        Frame& f = it->second;
        if (added) {
            const Pose p = line_.at(s);
            f = {p.x, p.y, std::sin(p.hdg), std::cos(p.hdg)};
        }
        return {f.x - t * f.sin_hdg, f.y + t * f.cos_hdg};
    }

private:
    struct Frame {
        double x = 0, y = 0, sin_hdg = 0, cos_hdg = 1;
    };
    static constexpr std::size_t kMostFrames = std::size_t{1} << 16;
    const ReferenceLine& line_;
    std::unordered_map<std::uint64_t, Frame> frames_;
};

std::string sourceOfLane(const Road& road, std::size_t section, int lane) {
    return road.id + "/" + std::to_string(section) + "/" + std::to_string(lane);
}

}  // namespace

bool LaneFilter::takes(const std::string& type) const {
    return all || std::find(types.begin(), types.end(), lower(type)) != types.end();
}

double roadSpeedAt(const Road& road, double s) {
    double kmh = -1;
    for (const TypeRecord& t : road.types)
        if (t.s <= s || &t == &road.types.front()) kmh = t.kmh;
    return kmh;
}

double drivenSpeedAt(const Road& road, double s, bool along) {
    const double own = roadSpeedAt(road, s);
    if (own >= 0) return own;
    return along ? road.inherited_kmh_along : road.inherited_kmh_against;
}

void inheritSpeeds(std::vector<Road>& roads) {
    std::unordered_map<std::string, std::size_t> by_id;
    for (std::size_t i = 0; i < roads.size(); ++i) by_id.emplace(roads[i].id, i);
    // The speed of traffic leaving a road at one end: a road's own record at that end, or what
    // it took over itself.
    auto leaving = [&](const RoadLink& link) {
        if (!link.is_road) return -1.0;
        const auto it = by_id.find(link.id);
        if (it == by_id.end()) return -1.0;
        const Road& from = roads[it->second];
        // Traffic that leaves at the end ran along s, at the start against s.
        return drivenSpeedAt(from, link.at_end ? from.length : 0, link.at_end);
    };
    // Each pass carries speeds one road further along a chain of roads without records.
    for (int pass = 0; pass < 16; ++pass) {
        bool changed = false;
        for (Road& road : roads) {
            if (road.types.empty() || roadSpeedAt(road, 0) < 0 || roadSpeedAt(road, road.length) < 0) {
                const double along = leaving(road.predecessor), against = leaving(road.successor);
                if (along != road.inherited_kmh_along || against != road.inherited_kmh_against) changed = true;
                road.inherited_kmh_along = along;
                road.inherited_kmh_against = against;
            }
        }
        if (!changed) break;
    }
}

std::size_t sectionAt(const Road& road, double s) {
    std::size_t at = 0;
    for (std::size_t i = 0; i < road.sections.size(); ++i)
        if (road.sections[i].s <= s) at = i;
    return at;
}

std::vector<Point> toPoints(const std::vector<CurveSample>& samples) {
    std::vector<Point> points;
    points.reserve(samples.size());
    for (const CurveSample& c : samples) points.emplace_back(c.at.x, c.at.y, 0.0);
    return points;
}

double polylineLength(const std::vector<Point>& points) {
    double length = 0;
    for (std::size_t i = 1; i < points.size(); ++i)
        length += std::hypot(points[i].x - points[i - 1].x, points[i].y - points[i - 1].y);
    return length;
}

std::optional<SampledRoad> sampleRoad(const Road& road, const LaneFilter& filter, const SamplingLimits& limits,
                                      std::size_t& vertices_left, ImportReport& report) {
    SampledRoad sampled(road);
    const ReferenceLine& line = sampled.road.line;
    // Every line of the road draws on what is left of the budget; a curve that would need more
    // (or more than one curve may have) leaves the road out.
    SamplingLimits budget = limits;
    std::size_t left = vertices_left;
    auto sample = [&](const PlaneCurve& curve, double s0, double s1, std::vector<double> breaks) {
        budget.max_vertices = std::min(limits.max_vertices, left);
        auto samples = sampleCurvePieces(curve, s0, s1, std::move(breaks), budget);
        // A curve that ran out of budget spent it all: sampling more would be work in vain.
        left = samples ? left - samples->size() : (left < limits.max_vertices ? 0 : left);
        if (left == 0) vertices_left = 0;
        if (samples) {
            sampled.vertices += samples->size();
            ++sampled.lines;
        }
        return samples;
    };
    auto tooMany = [&] {
        return left < limits.max_vertices ? "; the import's budget of vertices for a file of this size is spent" : "";
    };
    const auto reference = sample(
        [&line](double s) {
            const Pose p = line.at(s);
            return Vec2{p.x, p.y};
        },
        0, road.length, line.breaks());
    if (!reference) {
        report.skipped("road", road.id,
                       std::string("its reference line cannot be sampled within the limits") + tooMany());
        return std::nullopt;
    }

    LineFrames frames(line);
    // The slots of each section's imported lanes driven along s ([0][si]) and against ([1][si]).
    std::vector<std::vector<LaneSlot>> sides[2];
    sides[0].resize(road.sections.size());
    sides[1].resize(road.sections.size());
    for (std::size_t si = 0; si < road.sections.size(); ++si) {
        const LaneSection& section = road.sections[si];
        for (const LaneSlot& slot : lanesOf(section)) {
            const Lane& lane = slot.lane();
            if (!filter.takes(lane.type)) continue;
            if (!(section.end > section.s)) continue;  // a section of no length holds nothing
            const std::string source = sourceOfLane(road, si, lane.id);
            const WidthStats width = widthOver(road, section, slot);
            if (width.least < -kNoWidth) {
                report.skipped("lane", source, "its width is negative");
                continue;
            }
            if (width.most <= kNoWidth) continue;
            auto centre = [&](double s) {
                const LaneBorders b = bordersAt(road, section, slot, s);
                return frames.pointAt(s, (b.inner + b.outer) / 2);
            };
            auto samples = sample(centre, section.s, section.end, sectionBreaks(road, section, line));
            if (!samples) {
                report.skipped("road", road.id, "lane " + source + " cannot be sampled within the limits" + tooMany());
                return std::nullopt;
            }
            const bool forward = runsAlongS(road, lane);
            sides[forward ? 0 : 1][si].push_back(slot);
            if (!forward) std::reverse(samples->begin(), samples->end());

            LaneInfo info;
            info.lane_coords = toPoints(*samples);
            info.lane_length = polylineLength(info.lane_coords);
            info.lane_type = laneTypeCode(lane.type);
            info.lane_width = width.mean;
            info.lane_turn = road.inJunction() ? turnCode(headingChange(info.lane_coords)) : 0;
            const double lane_kmh = lane.speeds.empty() ? -1 : lane.speeds.front().kmh;
            info.lane_speed_max = roundedKmh(lane_kmh >= 0 ? lane_kmh : drivenSpeedAt(road, section.s, forward));
            info.lane_speed_min = 0;
            sampled.lanes.push_back({{std::move(info), source}, si, lane.id, forward});
        }
    }

    RoadInfo base;
    base.link_fc = road.types.empty() ? 0 : roadClassCode(road.types.front().type);
    base.link_type = road.inJunction() ? 1 : 0;
    base.link_speed_min = 0;
    for (const bool forward : {true, false}) {
        const auto& side = sides[forward ? 0 : 1];
        std::vector<CurveSample> points;
        std::size_t most_lanes = 0;
        for (std::size_t si = 0; si < road.sections.size(); ++si) {
            if (side[si].empty()) continue;
            most_lanes = std::max(most_lanes, side[si].size());
            const LaneSection& section = road.sections[si];
            // Midway across the side's lanes: between the innermost and the outermost border.
            auto middle = [&](double s) {
                double lo = HUGE_VAL, hi = -HUGE_VAL;
                for (const LaneSlot& slot : side[si]) {
                    const LaneBorders b = bordersAt(road, section, slot, s);
                    lo = std::min({lo, b.inner, b.outer});
                    hi = std::max({hi, b.inner, b.outer});
                }
                return frames.pointAt(s, (lo + hi) / 2);
            };
            auto samples = sample(middle, section.s, section.end, sectionBreaks(road, section, line));
            if (!samples) {
                report.skipped("road", road.id,
                               "its links cannot be sampled within the limits" + std::string(tooMany()));
                return std::nullopt;
            }
            const bool joins = !points.empty() && samples->front().at.x == points.back().at.x &&
                               samples->front().at.y == points.back().at.y;
            points.insert(points.end(), samples->begin() + (joins ? 1 : 0), samples->end());
        }
        if (points.size() < 2) continue;
        if (!forward) std::reverse(points.begin(), points.end());
        RoadInfo link = base;
        link.link_speed_max = roundedKmh(drivenSpeedAt(road, forward ? 0 : road.length, forward));
        link.link_direction = forward ? 1 : 2;
        link.link_lanenum = static_cast<int>(most_lanes);
        link.link_coords = toPoints(points);
        sampled.links.push_back({{std::move(link), road.id + (forward ? "/+" : "/-")}, forward});
    }
    if (sampled.links.empty()) {  // no lane to drive: the reference line stands for the road
        RoadInfo link = base;
        link.link_speed_max = roundedKmh(drivenSpeedAt(road, 0, true));
        link.link_direction = 0;
        link.link_lanenum = 0;
        link.link_coords = toPoints(*reference);
        sampled.links.push_back({{std::move(link), road.id}, true});
    }
    vertices_left = left;
    return sampled;
}

ImportedRoad RoadImporter::giveIds(SampledRoad&& sampled, ImportedMap& map) {
    const Road& road = *sampled.road.road;
    ImportedRoad imported = std::move(sampled.road);
    for (SampledRoad::Link& l : sampled.links) {
        l.link.record.link_id = link_ids.assign();
        (l.along ? imported.link_along : imported.link_against) = l.link.record.link_id;
        map.links.push_back(std::move(l.link));
    }
    imported.lane_ids.resize(road.sections.size());
    for (SampledRoad::Lane& p : sampled.lanes) {
        p.lane.record.lane_id = lane_ids.assign();
        p.lane.record.lane_ref_link = imported.linkOf(p.along);
        imported.lane_ids[p.section].add(p.odr_id, p.lane.record.lane_id);
        map.lanes.push_back(std::move(p.lane));
    }
    return imported;
}

std::optional<ImportedRoad> RoadImporter::add(const Road& road, ImportedMap& map, ImportReport& report) {
    std::optional<SampledRoad> sampled = sampleRoad(road, filter, limits, vertices_left, report);
    if (!sampled) return std::nullopt;
    return giveIds(std::move(*sampled), map);
}

std::optional<ImportedRoad> RoadImporter::add(const Road& road, std::optional<SampledRoad>&& ahead,
                                              const ImportReport& ahead_report, ImportedMap& map,
                                              ImportReport& report) {
    // Each line of T vertices is sampled alike under any budget of at least T + 1 vertices
    // left; the road as a whole then needs its vertices and one more per line.
    if (!ahead || ahead->vertices + ahead->lines > vertices_left) return add(road, map, report);
    report.absorb(ahead_report);
    vertices_left -= ahead->vertices;
    return giveIds(std::move(*ahead), map);
}

}  // namespace egomap::import::odr
