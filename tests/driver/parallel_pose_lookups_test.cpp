// Poses looked up on several threads of one loaded map give, pose by pose, what one thread
// gives, and each pose is handed over once. The CI runs this test under ThreadSanitizer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "egomap/driver/pose_lookups.h"

namespace egomap {

namespace {

// Every value of a pose's columns, exactly (17 significant digits tell doubles apart).
std::string text(const PoseColumns& c) {
    std::ostringstream s;
    s.precision(17);
    const FrameColumns& f = c.frame;
    s << f.lane.id << ' ' << f.lane.type << ' ' << f.lane.width << ' ' << f.lane.turn << ' ' << f.link.id << ' '
      << f.link.fc << ' ' << f.link.type << ' ' << f.link.speedMax << ' ' << f.link.speedMin << ' ' << f.interId << ' '
      << f.crossId << ' ' << f.stopline.id << ' ' << f.stopline.type << ' ' << f.stopline.refLink << ' '
      << f.stopline.refLane << ' ' << f.stopline.x1 << ' ' << f.stopline.y1 << ' ' << f.stopline.x2 << ' '
      << f.stopline.y2 << ' ' << c.lights << ' ' << c.nearest.id << ' ' << c.nearest.type << ' ' << c.nearest.refLink
      << ' ' << c.nearest.head << ' ' << c.nearest.x << ' ' << c.nearest.y << ' ' << f.sign.id << ' ' << f.sign.type1
      << ' ' << f.sign.refLink << ' ' << f.sign.x << ' ' << f.sign.y;
    return s.str();
}

struct Poses {
    std::vector<double> x, y, heading;
    PoseArrays arrays() const { return PoseArrays{x.data(), y.data(), heading.data(), x.size()}; }
};

// A grid over the bundled example's streets and beyond, every pose with its own heading.
Poses grid() {
    Poses p;
    for (double x = -130; x <= 330; x += 4) {
        for (double y = -40; y <= 180; y += 4) {
            p.x.push_back(x);
            p.y.push_back(y);
            p.heading.push_back(std::fmod(x * 0.37 + y * 0.11, 6.3) - 3.15);
        }
    }
    return p;
}

// The columns of every pose, looked up on the threads, as text.
std::vector<std::string> lookedUp(const LoadedMap& map, const Poses& poses, std::size_t threads,
                                  std::vector<PoseColumns>* columns = nullptr) {
    std::vector<std::string> rows(poses.x.size());
    std::vector<int> handedOver(poses.x.size(), 0);
    if (columns != nullptr) columns->resize(poses.x.size());
    lookUpPoses(map, poses.arrays(), threads, [&](std::size_t i, const PoseColumns& c) {
        rows[i] = text(c);
        ++handedOver[i];
        if (columns != nullptr) (*columns)[i] = c;
    });
    EXPECT_EQ(std::vector<int>(poses.x.size(), 1), handedOver) << threads << " threads";
    return rows;
}

}  // namespace

TEST(ParallelLookups, ThreadsGiveWhatOneThreadGivesPoseByPose) {
    const auto map = loadMap(mapPathsIn(EGOMAP_SOURCE_DIR "/examples/map"));
    const Poses poses = grid();
    std::vector<PoseColumns> columns;
    const std::vector<std::string> one = lookedUp(*map, poses, 1, &columns);
    for (std::size_t threads : {2, 7}) EXPECT_EQ(lookedUp(*map, poses, threads), one) << threads << " threads";

    // The grid meets lights, stop lines and signs, and places far from everything.
    auto count = [&](auto has) { return std::count_if(columns.begin(), columns.end(), has); };
    EXPECT_GT(count([](const PoseColumns& c) { return c.lights > 1; }), 0);
    EXPECT_GT(count([](const PoseColumns& c) { return c.frame.stopline.id != kMissingInt; }), 0);
    EXPECT_GT(count([](const PoseColumns& c) { return c.frame.sign.id != kMissingInt; }), 0);
    EXPECT_GT(count([](const PoseColumns& c) { return c.lights == 0 && c.nearest.id == kMissingInt; }), 0);
}

TEST(ParallelLookups, TheFirstFailureStopsEveryThreadAndIsRethrown) {
    const auto map = loadMap(mapPathsIn(EGOMAP_SOURCE_DIR "/examples/map"));
    const Poses poses = grid();
    EXPECT_THROW(lookUpPoses(*map, poses.arrays(), 4,
                             [&](std::size_t i, const PoseColumns&) {
                                 if (i == 1000) throw std::runtime_error("pose 1000");
                             }),
                 std::runtime_error);
}

}  // namespace egomap