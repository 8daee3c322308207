// The shared part of egomap-import: numbers that read back exactly, the id map, Fresnel
// integrals and the adaptive sampler's limits.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "compact_ids.h"
#include "curve_sampling.h"
#include "egomap/map/table_readers.h"
#include "import/map_check.h"
#include "map_writer.h"
#include "opendrive/fresnel.h"
#include "support/capture_stream.h"
#include "support/test_support.h"

namespace egomap::test {
namespace {

using namespace egomap::import;

// One lane and one traffic light go out through writeMap and come back through the table readers,
// so writer and readers are held to the same format. Tables without records must still be written,
// header only.
TEST(MapWriter, EveryNumberReadsBackExactlyAndEmptyTablesKeepTheirHeader) {
    // Values that a short decimal form would change: 1.0 / 3 has no finite decimal, 4.9e-324 is
    // the smallest subnormal double, and nextafter(1.0, 2.0) is 1 + 2^-52, which 15 significant
    // digits would print as 1.
    const std::vector<double> awkward = {
        0.1, 1.0 / 3, -0.0, 1e-300, 4.9e-324, 1e20, -123456.789012345678, std::nextafter(1.0, 2.0)};
    ImportedMap map;
    LaneInfo lane;
    lane.lane_id = kFirstImportedId;
    lane.lane_length = 1.0 / 3;
    lane.lane_width = 0.1;
    // y is the negated x, so each value crosses the file with both signs.
    for (double v : awkward) lane.lane_coords.emplace_back(v, -v, 0.0);
    // Quotes and a comma in a source id force quoting in the id table: the field is wrapped in
    // quotes and each inner quote is doubled.
    map.lanes.push_back({lane, "road \"a\", 1/0/-1"});
    TrafficlightInfo light;
    light.trafficlight_id = 7 + kFirstImportedId;
    light.trafficlight_ref_lane = {1, 2, 3};
    light.trafficlight_head = {1};
    light.trafficlight_coords = {Point(1.5, 2.5, 0)};
    map.trafficlights.push_back({light, "x"});
    ASSERT_EQ(findInvalidRecord(map), "");

    TempDir dir;
    writeMap(map, dir.file("map"));
    EXPECT_EQ(checkImportedMap(dir.file("map")).problem, "");
    EXPECT_FALSE(hasTemporaryFiles(dir.file("map")));
    const std::vector<LaneInfo> lanes = readLanesFromCSV(dir.file("map/hd_lane.csv"));
    ASSERT_EQ(lanes.size(), 1u);
    ASSERT_EQ(lanes[0].lane_coords.size(), awkward.size());
    for (std::size_t i = 0; i < awkward.size(); ++i) {
        EXPECT_EQ(lanes[0].lane_coords[i].x, awkward[i]);
        // -0.0 == 0.0 holds, so the comparison above would pass with the sign lost; only the sign
        // bit tells the two apart.
        EXPECT_EQ(std::signbit(lanes[0].lane_coords[i].x), std::signbit(awkward[i]));
        EXPECT_EQ(lanes[0].lane_coords[i].y, -awkward[i]);
    }
    EXPECT_EQ(lanes[0].lane_length, 1.0 / 3);
    EXPECT_EQ(readTrafficlightsFromCSV(dir.file("map/hd_trafficlight.csv"))[0].trafficlight_ref_lane,
              (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(readFile(dir.file("map/hd_link.csv")),
              "link_id,link_fc,link_type,link_speed_max,link_speed_min,link_direction,link_lanenum,link_coords\n");
    // kFirstImportedId is 100001, so the light's 7 + kFirstImportedId comes out as 100008.
    EXPECT_EQ(readFile(dir.file("map/egomap_ids.csv")),
              "table,egomap_id,source_id\nlane,100001,\"road \"\"a\"\", 1/0/-1\"\ntrafficlight,100008,x\n");
}

// An importer hands its records over in batches as it makes them: the files are those of
// the whole map written at once, and a failure part way leaves the folder as it was.
TEST(MapWriter, BatchesWriteTheWholeMapsFilesAndAFailureLeavesTheFolderAsItWas) {
    auto laneAt = [](int id, double x) {
        LaneInfo lane;
        lane.lane_id = id;
        lane.lane_width = 3;
        lane.lane_coords = {Point(x, 0, 0), Point(x, 10, 0)};
        return Sourced<LaneInfo>{lane, "lane " + std::to_string(id)};
    };
    auto linkOf = [](int id) {
        RoadInfo link;
        link.link_id = id;
        link.link_coords = {Point(0, 0, 0), Point(0, 10, 0)};
        return Sourced<RoadInfo>{link, "road " + std::to_string(id)};
    };
    ImportedMap whole, first, second;
    // i = 0, 1, 2 go to the first batch and 3, 4 to the second, so ids 100001 to 100005 run on in
    // the same order as in the whole map.
    for (int i = 0; i < 5; ++i) {
        whole.lanes.push_back(laneAt(kFirstImportedId + i, i));
        (i < 3 ? first : second).lanes.push_back(laneAt(kFirstImportedId + i, i));
    }
    whole.links = {linkOf(kFirstImportedId), linkOf(kFirstImportedId + 1)};
    first.links = {linkOf(kFirstImportedId)};
    second.links = {linkOf(kFirstImportedId + 1)};

    TempDir dir;
    writeMap(whole, dir.file("whole"));
    {
        MapWriter writer(dir.file("batches"));
        writer.take(first);
        // take empties the batch it is given, which is why the cases further down hand over copies
        // of whole and of the faulty maps.
        EXPECT_TRUE(first.lanes.empty() && first.links.empty());
        writer.take(second);
        writer.commit();
        EXPECT_EQ((writer.counts()[0]), 2u);
        EXPECT_EQ((writer.counts()[1]), 5u);
    }
    for (const std::string& name : existingMapFiles(dir.file("whole")))
        EXPECT_EQ(readFile(dir.file("batches/" + name)), readFile(dir.file("whole/" + name))) << name;
    EXPECT_EQ(existingMapFiles(dir.file("batches")).size(), 9u);  // no lane graph was handed over

    // A batch with a fault, a repeated id found at the end, or no commit at all: the folder
    // holds what it held (an existing map, or nothing where the writer made the folder).
    const std::string before = readFile(dir.file("whole/hd_lane.csv"));
    ImportedMap broken;
    // Id 100010 is not used by whole, so the NaN coordinate is this lane's only fault.
    broken.lanes = {laneAt(kFirstImportedId + 9, std::nan(""))};
    ImportedMap repeated;
    // Valid by itself: 100001 clashes only with the first lane of whole, which the writer has
    // taken before it.
    repeated.lanes = {laneAt(kFirstImportedId, 0)};
    for (ImportedMap* fault : {&broken, &repeated}) {
        for (const std::string& folder : {dir.file("whole"), dir.file("new")}) {
            // The writer is scoped to the loop body, so its destructor has cleaned up before the
            // folders are looked at below.
            MapWriter writer(folder);
            ImportedMap good = whole;
            writer.take(good);
            ImportedMap bad = *fault;
            // take and commit share one expectation because the fault may surface in either: a
            // repeated id may be found only at the end.
            EXPECT_THROW(
                {
                    writer.take(bad);
                    writer.commit();
                },
                InvalidRecord);
        }
        EXPECT_EQ(readFile(dir.file("whole/hd_lane.csv")), before);
        EXPECT_FALSE(hasTemporaryFiles(dir.file("whole")));
        EXPECT_FALSE(fileExists(dir.file("new")));
    }
    {
        MapWriter abandoned(dir.file("new"));
        ImportedMap good = whole;
        abandoned.take(good);
    }
    EXPECT_FALSE(fileExists(dir.file("new")));
}

TEST(MapWriter, RefusesWhatNoTableMayHold) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // A two-point lane whose id, second x and width are the caller's, so each expectation below
    // spoils a single value: NaN, infinity, a NaN width, then id 0.
    auto laneWith = [](int id, double x, double width) {
        ImportedMap map;
        LaneInfo lane;
        lane.lane_id = id;
        lane.lane_width = width;
        lane.lane_coords = {Point(0, 0, 0), Point(x, 1, 0)};
        map.lanes.push_back({lane, "l"});
        return map;
    };
    EXPECT_NE(findInvalidRecord(laneWith(1, nan, 1)), "");
    EXPECT_NE(findInvalidRecord(laneWith(1, HUGE_VAL, 1)), "");
    EXPECT_NE(findInvalidRecord(laneWith(1, 1, nan)), "");
    EXPECT_NE(findInvalidRecord(laneWith(0, 1, 1)), "");
    // Id 5 held by two lanes. push_back may be given an element of its own vector: the standard
    // requires that to work even when the storage is reallocated.
    ImportedMap twice = laneWith(5, 1, 1);
    twice.lanes.push_back(twice.lanes[0]);
    EXPECT_NE(findInvalidRecord(twice), "");
}

TEST(CompactIds, AreDeterministicPositiveAndClearOfPlaceholders) {
    CompactIds ids;
    EXPECT_EQ(ids.assign(), kFirstImportedId);
    EXPECT_EQ(ids.assign(), kFirstImportedId + 1);
    EXPECT_GT(kFirstImportedId, 80010);  // above every placeholder id and its counted-up numbers
}

// Fresnel integrals against a fine numerical integration, on both sides of the switch
// between the power series and the asymptotic expansion.
TEST(Fresnel, MatchesTheIntegral) {
    // 0 makes every step zero and both sums 0; -2 makes h negative, so the sums come out negative
    // and check that the function is odd.
    for (double x : {0.0, 0.5, 1.0, 2.5, 3.4, 3.6, 5.0, 12.0, -2.0}) {
        const int steps = 400000;
        const double h = x / steps;
        double c = 0, s = 0;
        // Simpson's rule on each step: the ends weigh 1 and the middle 4, over 6. At x = 12 a step
        // is 3e-5 and the phase turns by about 0.001 rad in it, so the sum is accurate far beyond
        // the 1e-9 asked for.
        for (int i = 0; i < steps; ++i) {
            const double a = i * h, m = a + h / 2, b = a + h;
            auto f = [](double t, bool sine) { return sine ? std::sin(M_PI * t * t / 2) : std::cos(M_PI * t * t / 2); };
            c += h / 6 * (f(a, false) + 4 * f(m, false) + f(b, false));
            s += h / 6 * (f(a, true) + 4 * f(m, true) + f(b, true));
        }
        const egomap::import::odr::Fresnel r = egomap::import::odr::fresnel(x);
        EXPECT_NEAR(r.c, c, 1e-9) << x;
        EXPECT_NEAR(r.s, s, 1e-9) << x;
    }
}

// The circle has radius 10 and t is its arc length, so 0 to 20 * pi is exactly one turn.
TEST(CurveSampling, KeepsTheLimitsAndRefusesWhatItCannotSample) {
    SamplingLimits limits;
    const auto circle = [](double t) { return Vec2{10 * std::cos(t / 10), 10 * std::sin(t / 10)}; };
    const auto samples = sampleCurve(circle, 0, 20 * M_PI, limits);
    ASSERT_TRUE(samples);
    for (std::size_t i = 1; i < samples->size(); ++i) {
        const Vec2 a = (*samples)[i - 1].at, b = (*samples)[i].at;
        EXPECT_LE(std::hypot(b.x - a.x, b.y - a.y), limits.max_step);
        const Vec2 mid{(a.x + b.x) / 2, (a.y + b.y) / 2};  // the farthest point of a chord
        // The chord's middle lies inside the circle, so 10 minus its distance from the centre is
        // how far the chord strays from the arc.
        EXPECT_LE(10 - std::hypot(mid.x, mid.y), limits.tolerance);
    }
    // Compared exactly: the last sample must be the end itself, not a rounded sum of steps.
    EXPECT_EQ(samples->back().t, 20 * M_PI);

    // Good up to t = 3 and NaN after it, so the fault appears only part way along the range.
    const auto nan_curve = [](double t) { return Vec2{t > 3 ? std::nan("") : t, 0}; };
    EXPECT_FALSE(sampleCurve(nan_curve, 0, 10, limits));
    SamplingLimits few = limits;
    few.max_vertices = 10;
    // A straight line has no chord error, so it is the step limit alone that asks for more than 10
    // vertices over 1000 units.
    EXPECT_FALSE(sampleCurve([](double t) { return Vec2{t, 0}; }, 0, 1000, few));
    // The range runs backwards, from 5 to 1.
    EXPECT_FALSE(sampleCurve([](double t) { return Vec2{t, 0}; }, 5, 1, limits));
}

}  // namespace
}  // namespace egomap::test
