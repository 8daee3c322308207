// The fast path of the frame lookups against the reference (every query reading its table):
// the same records, bit for bit, and the same bytes on standard error, on generated maps
// (hostile ones included) and on tables that change between frames.
#include "egomap/cache/fast_lookup.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/test_support.h"
#include "synthetic_city.h"

namespace egomap {

using test::CaptureStream;
using test::readFile;
using test::TempDir;

namespace {

// Every field of every record, doubles in hexadecimal so that any bit shows.
std::string hex(double v) {
    // The longest "%a" text of a double is 24 characters, such as -0x1.fffffffffffffp+1023, so
    // nothing is cut off. The sign of zero shows as well: -0.0 gives -0x0p+0 and 0.0 gives 0x0p+0,
    // though the two compare equal as numbers.
    char s[64];
    std::snprintf(s, sizeof s, "%a", v);
    return s;
}
// The brackets and separators keep an empty list visible as [] and stop two lists of different
// lengths from running together into the same text.
std::string text(const std::vector<Point>& points) {
    std::string s = "[";
    for (const Point& p : points) s += hex(p.x) + " " + hex(p.y) + " " + hex(p.heading) + ";";
    return s + "]";
}
std::string text(const std::vector<int>& ids) {
    std::string s = "[";
    for (int i : ids) s += std::to_string(i) + ";";
    return s + "]";
}
// Writes one line per record in the order the lookup returned them, so a difference in order, in
// number or in a single field makes the texts unequal. A placeholder record is written like any
// other.
std::string describe(const FrameLookups& f) {
    std::ostringstream s;
    for (const auto& r : f.links)
        s << "link " << r.link_id << ' ' << r.link_fc << ' ' << r.link_type << ' ' << r.link_speed_max << ' '
          << r.link_speed_min << ' ' << r.link_direction << ' ' << r.link_lanenum << text(r.link_coords) << '\n';
    for (const auto& r : f.lanes)
        s << "lane " << r.lane_id << ' ' << hex(r.lane_length) << ' ' << r.lane_type << ' ' << hex(r.lane_width) << ' '
          << r.lane_turn << ' ' << r.lane_ref_link << ' ' << r.lane_speed_max << ' ' << r.lane_speed_min
          << text(r.lane_coords) << '\n';
    for (const auto& r : f.inters)
        s << "inter " << r.inter_id << text(r.inter_ref_link) << r.inter_type << ' ' << r.inter_in_shape
          << text(r.inter_coords) << '\n';
    for (const auto& r : f.crosswalks) s << "cross " << r.cross_id << text(r.cross_coords) << '\n';
    for (const auto& r : f.stoplines)
        s << "stop " << r.stopline_id << ' ' << r.stopline_ref_link << text(r.stopline_ref_lane) << r.stopline_color
          << ' ' << r.stopline_type << text(r.stopline_coords) << '\n';
    for (const auto& r : f.trafficlights)
        s << "light " << r.trafficlight_id << ' ' << r.trafficlight_ref_link << text(r.trafficlight_ref_lane)
          << r.trafficlight_type << text(r.trafficlight_head) << text(r.trafficlight_coords) << '\n';
    for (const auto& r : f.signs)
        s << "sign " << r.sign_id << ' ' << r.sign_type << ' ' << r.sign_type1 << ' ' << r.sign_ref_link
          << text(r.sign_coords) << '\n';
    return s.str();
}

// What one lookup gave: its records as text and what it wrote to standard error meanwhile.
struct Looked {
    std::string found;
    std::string err;
};

// Keeps nothing between calls, so it answers from the files as they stand at that moment. The
// capture has to exist before the lookup starts, or the messages would go to the real stream.
Looked reference(const MapPaths& map, const Point& p) {
    CaptureStream err(std::cerr);
    const std::string found = describe(lookUpFrame(map, p));
    return {found, err.text()};
}

// The lookup is passed by reference because the tables it kept from earlier calls are what is
// under test; a new one for each call would have nothing to reuse.
Looked fast(FastMapLookup& lookup, const Point& p) {
    CaptureStream err(std::cerr);
    const std::string found = describe(lookup.lookUp(p));
    return {found, err.text()};
}

// The ego positions of a generated recording, moved into the map frame.
std::vector<Point> egoPositions(const std::string& objState, double dx, double dy) {
    // The first line is the header and is skipped. A row "0.0,1,1,10,0.5,0,0,0,0" has 1 in its
    // third field, so with dx = 350000 and dy = 0 it becomes the position (350010, 0.5) with
    // heading 0. Rows of other players are dropped.
    std::vector<Point> out;
    std::istringstream in(readFile(objState));
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line)) {
        double v[9];
        const char* c = line.c_str();
        for (double& x : v) {
            char* end = nullptr;
            x = std::strtod(c, &end);
            // Steps over the separator but not over the terminating null, so a row with fewer than
            // nine fields fills the rest with zeros instead of reading past its end.
            c = *end ? end + 1 : end;
        }
        if (v[2] == 1) out.emplace_back(v[3] + dx, v[4] + dy, v[5]);
    }
    return out;
}

// Positions no recording of the generator holds: not numbers, infinite, huge.
std::vector<Point> oddPositions(double x, double y) {
    // The arguments should be an ordinary place on the map: most entries spoil one value and keep
    // the others, so the odd value alone decides the outcome. The two largest magnitudes are still
    // finite, but their squares overflow to infinity.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    return {Point(nan, y, 0), Point(x, nan, 0), Point(inf, y, 0), Point(x, -inf, 1), Point(1e300, 1e300, 0),
            Point(-1.7976931348623157e308, y, 0), Point(x, y, nan), Point(x, y, inf), Point(1e12, y, 0)};
}

void expectSameLookups(const MapPaths& map, const std::vector<Point>& positions, const std::string& what) {
    // One lookup serves the whole list, so whatever a position leaves behind in it is met by the
    // next one.
    FastMapLookup lookup(map);
    for (std::size_t i = 0; i < positions.size(); ++i) {
        const Looked want = reference(map, positions[i]);
        const Looked got = fast(lookup, positions[i]);
        // A failed assertion leaves only this function, at the first differing position; the
        // caller goes on with its next map.
        ASSERT_EQ(got.found, want.found) << what << ", position " << i;
        ASSERT_EQ(got.err, want.err) << what << ", position " << i;
    }
}

TEST(FastLookup, GeneratedMapsGiveTheReferenceLookups) {
    struct Case {
        const char* preset;
        bool hostile;
        double originX;
        int maps;
    };
    // Plain cities, hostile ones (broken tables, bad rows, exact boundaries, huge values),
    // and a city far from the origin, where rounding is coarsest.
    const Case cases[] = {{"tiny", false, 350000.0, 3}, {"small", false, 350000.0, 1},
                          {"tiny", true, 350000.0, 300}, {"tiny", true, 123456789.0, 60}};
    // The seed runs on across the cases and is never reset: 1 to 3 for the first, 4 for the
    // second, 5 to 304 for the third and 305 to 364 for the last. With the preset name in the
    // failure message it identifies the map.
    std::uint64_t seed = 1;
    for (const Case& c : cases) {
        for (int m = 0; m < c.maps; ++m, ++seed) {
            TempDir dir;
            ::mkdir(dir.file("map").c_str(), 0777);
            ::mkdir(dir.file("data").c_str(), 0777);
            synth::CityConfig config;
            ASSERT_TRUE(synth::presetConfig(c.preset, config));
            config.seed = seed;
            config.hostile = c.hostile;
            config.originX = c.originX;
            // The reference reads the tables again at every position, so the row count largely
            // sets the cost of a map; the 360 hostile maps get fewer rows each.
            config.egoRows = c.hostile ? 40 : 300;
            config.otherPlayers = 0;
            synth::writeCity(dir.file("map"), dir.file("data"), config);
            std::vector<Point> positions = egoPositions(dir.file("data/ObjState.csv"), config.originX, config.originY);
            for (const Point& p : oddPositions(config.originX + 20, config.originY)) positions.push_back(p);
            expectSameLookups(mapPathsIn(dir.file("map")), positions,
                              std::string(c.preset) + (c.hostile ? " hostile" : "") + " seed " + std::to_string(seed));
        }
    }
}

// A file written now has times within the current clock tick; tables are only kept once
// their times lie clearly in the past.
void letTimesSettle() { std::this_thread::sleep_for(std::chrono::milliseconds(80)); }

TEST(FastLookup, TablesThatChangeVanishOrAppearAreReadAgain) {
    TempDir dir;
    for (const char* sub : {"city", "city/map", "data", "spare"}) ::mkdir(dir.file(sub).c_str(), 0777);
    synth::CityConfig config;
    synth::presetConfig("tiny", config);
    synth::writeCity(dir.file("city/map"), dir.file("data"), config);
    const MapPaths map = mapPathsIn(dir.file("city/map"));
    // Near a lane, a sign, a stop line and lights of the first link.
    const Point p(config.originX + 150.0, config.originY - 4.0, 0.0);
    const std::string lanes = readFile(map.lane);
    const std::string signs = readFile(map.sign);
    // The same size as the lane table, the lane under the position renamed from 11 to 77.
    std::string sameSizeLanes = lanes;
    // Searching from the line break finds a row whose whole id is 11, not one such as 111; the +1
    // then leaves the break in place. Two digits replace two, so the file size cannot reveal the
    // change.
    sameSizeLanes.replace(sameSizeLanes.find("\n11,") + 1, 2, "77");

    // This one lookup lives through the whole test, so each step starts from the tables kept by
    // the steps before it. Their order matters.
    FastMapLookup lookup(map);
    // Compares both paths on the same state of the files. It expects rather than asserts, so a
    // failing step does not hide the later ones.
    auto step = [&](const std::string& what) {
        const Looked want = reference(map, p);
        const Looked got = fast(lookup, p);
        EXPECT_EQ(got.found, want.found) << what;
        EXPECT_EQ(got.err, want.err) << what;
    };
    // The temporary stream truncates the existing file and closes at the end of the statement, so
    // the content is in place before the next step reads it.
    auto write = [](const std::string& path, const std::string& content) { std::ofstream(path) << content; };

    // Without the wait the tables would be too fresh to keep, and the read count taken below would
    // grow on the next frame.
    letTimesSettle();
    step("first frame");
    const std::size_t reads = lookup.tableReads();
    step("unchanged");
    // A new entry changes the folder's own modification time but no table, so the count must stay
    // the same.
    write(dir.file("city/map/notes.txt"), "not a table");
    step("unchanged, beside a new file");
    EXPECT_EQ(lookup.tableReads(), reads) << "unchanged tables are kept";

    // Makes sure the rewrite changes the answer at this position; otherwise a stale lane table
    // would pass the next step unnoticed.
    const std::string before = reference(map, p).found;
    write(map.lane, sameSizeLanes);
    ASSERT_NE(reference(map, p).found, before) << "the position lies on lane 11";
    step("lane table rewritten, same size, at once");
    write(map.lane, lanes);
    step("and back");
    std::remove(map.sign.c_str());
    step("sign table vanished");
    step("sign table still missing");
    write(map.sign, signs);
    step("sign table appeared");
    write(map.sign, signs.substr(0, signs.find('\n') + 1));
    step("sign table down to its header");
    std::remove(map.stopline.c_str());
    ::mkdir(map.stopline.c_str(), 0777);
    step("a folder in place of the stop line table");
    ::rmdir(map.stopline.c_str());
    // The folder has to be gone first, since a stream cannot open a directory for writing.
    write(map.stopline, "stopline_id\n");
    step("stop line table missing columns");
    write(map.link, "link_id,link_coords\nabc\n");
    step("broken link table");
    letTimesSettle();
    step("settled");
    const std::size_t settled = lookup.tableReads();
    step("settled again");
    EXPECT_EQ(lookup.tableReads(), settled) << "settled tables are kept, broken ones included";

    // Changes that do not pass through the map folder's own entries.
    ASSERT_EQ(::link(map.lane.c_str(), dir.file("spare/lane.csv").c_str()), 0);
    // Adding a name updates the change time of the file itself, so it must settle again before it
    // can be kept for the next step.
    letTimesSettle();
    step("lane table linked elsewhere");
    // Both names lead to the same file, so the lane table changes while the map folder's entries
    // and times do not.
    write(dir.file("spare/lane.csv"), sameSizeLanes);
    step("lane table changed through its other name");
    // The old files keep their content and times under the new folder name; only the path now
    // leads elsewhere. The halved lane table makes the new folder differ from the old one.
    ASSERT_EQ(::rename(dir.file("city").c_str(), dir.file("old city").c_str()), 0);
    ::mkdir(dir.file("city").c_str(), 0777);
    ::mkdir(dir.file("city/map").c_str(), 0777);
    synth::writeCity(dir.file("city/map"), dir.file("spare"), config);
    write(map.lane, lanes.substr(0, lanes.size() / 2));
    // Once the new files have settled, being too fresh is no longer a reason to read them again,
    // so the lookup must notice that they are different files.
    letTimesSettle();
    step("the folder above the map moved away and another put in its place");
}

}  // namespace

}  // namespace egomap
