/*
 * Checks the axis comparison and median build of the lane tree, and two searches, for the closest
 * lane and the closest road, which take a plain list of nodes rather than a tree. Nodes owns each
 * node and offers the raw list, to which tests add null entries that the searches must pass over.
 * Ids count from 1, so the 0 of a default result means that nothing qualified.
 */
#include "index/kdl_tree.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace egomap {

namespace {

Point pt(double x, double y) { return Point(x, y, 0.0); }

// Nodes owned by the test; the scans get the plain list, with optional null entries.
struct Nodes {
    // The raw pointer stays valid as owned grows, because only the unique_ptrs move, not the
    // nodes.
    KDLNode* add(const Point& at, int laneId, std::vector<Point> laneCoords, int linkId = 0, int lanenum = 0) {
        auto node = std::make_unique<KDLNode>(KDLNode{at, {}, {}});
        node->lane.lane_id = laneId;
        node->lane.lane_coords = std::move(laneCoords);
        node->road.link_id = linkId;
        node->road.link_lanenum = lanenum;
        list.push_back(node.get());
        owned.push_back(std::move(node));
        return list.back();
    }
    // These free the nodes, so a tree built over them must not be deleted as well.
    std::vector<std::unique_ptr<KDLNode>> owned;
    std::vector<KDLNode*> list;
};

// The points are ordered oppositely on the two axes, a first by x (1 < 2) and b first by y (3 <
// 5), so using the wrong axis flips the answer.
TEST(CompareByAxis, XForZeroYForAnyOther) {
    KDLNode a{pt(1, 5), {}, {}};
    KDLNode b{pt(2, 3), {}, {}};
    EXPECT_TRUE(compareByAxis(&a, &b, 0));
    EXPECT_FALSE(compareByAxis(&b, &a, 0));
    for (int axis : {1, 2, -1}) {
        EXPECT_TRUE(compareByAxis(&b, &a, axis)) << axis;
        EXPECT_FALSE(compareByAxis(&a, &b, axis)) << axis;
    }
    // A node is not less than itself; sorting needs this strict order.
    EXPECT_FALSE(compareByAxis(&a, &a, 0));
}

TEST(BuildKDLTree, MedianSplitShapes) {
    std::vector<KDLNode*> none;
    EXPECT_EQ(buildKDLTree(none, 0), nullptr);
    Nodes n;
    n.add(pt(3, 0), 3, {});
    n.add(pt(1, 0), 1, {});
    n.add(pt(2, 0), 2, {});
    // The build works on a copy, so n.list keeps its insertion order whatever the build does to
    // its argument.
    std::vector<KDLNode*> list = n.list;
    KDLNode* root = buildKDLTree(list, 0);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->lane.lane_id, 2);
    EXPECT_EQ(root->left->lane.lane_id, 1);
    EXPECT_EQ(root->right->lane.lane_id, 3);
}

TEST(FindClosestLane, NearestWithinFourMetres) {
    const Point p = pt(0, 0);
    {
        Nodes n;
        EXPECT_EQ(findClosestLane(p, n.list).lane_id, 0);
        // This is the next double above 4.0, so it pins the limit from outside, as the first case
        // below does from inside.
        n.add(pt(4.000000000000001, 0), 7, {pt(1, 1)});
        n.list.push_back(nullptr);
        const LaneInfo none = findClosestLane(p, n.list);
        EXPECT_EQ(none.lane_id, 0);
        EXPECT_EQ(none.lane_length, 0.0);
        EXPECT_EQ(none.lane_width, 0.0);
        EXPECT_TRUE(none.lane_coords.empty());
    }
    struct Case {
        std::string name;
        std::vector<std::pair<Point, std::vector<Point>>> nodes;  // position, lane points
        int laneId;                                                // 1-based node index
    };
    // Ties are between nodes 2 m away. In the third case the centroids are (5, 0) and (0, 2), at 5
    // m and 2 m, so the second lane wins. An empty centre line has no centroid to compare, so
    // whichever node came first stays.
    const std::vector<Case> cases = {
        {"exactly 4.0 m is considered", {{pt(4, 0), {pt(9, 9)}}}, 1},
        {"the nearer node wins", {{pt(3, 0), {pt(0, 0)}}, {pt(0, 2), {pt(9, 9)}}}, 2},
        {"tie: the nearer centroid, given second", {{pt(2, 0), {pt(5, 0)}}, {pt(0, 2), {pt(0, 1), pt(0, 3)}}}, 2},
        {"tie: the nearer centroid, given first", {{pt(0, 2), {pt(0, 1), pt(0, 3)}}, {pt(2, 0), {pt(5, 0)}}}, 1},
        {"tie with equal centroids: the first", {{pt(2, 0), {pt(0, 2)}}, {pt(0, 2), {pt(2, 0)}}}, 1},
        {"tie: an empty centre line never takes it", {{pt(2, 0), {pt(5, 0)}}, {pt(0, 2), {}}}, 1},
        {"tie: nor loses it", {{pt(2, 0), {}}, {pt(0, 2), {pt(0, 1)}}}, 1},
    };
    for (const auto& c : cases) {
        Nodes n;
        // A leading null checks that the scan does not take its first entry as a valid starting
        // best.
        n.list.push_back(nullptr);
        for (std::size_t i = 0; i < c.nodes.size(); ++i) {
            n.add(c.nodes[i].first, static_cast<int>(i + 1), c.nodes[i].second);
        }
        const LaneInfo lane = findClosestLane(p, n.list);
        EXPECT_EQ(lane.lane_id, c.laneId) << c.name;
        // laneId counts from 1, hence the - 1. The size shows that the lane's points come back
        // along with its id.
        EXPECT_EQ(lane.lane_coords.size(), c.nodes[c.laneId - 1].second.size()) << c.name;
    }
}

TEST(FindClosestRoad, NearestWithinItsLinksWidth) {
    const Point p = pt(0, 0);
    struct Case {
        std::string name;
        std::vector<std::pair<double, int>> nodes;  // distance along +x, lane count
        int linkId;                                 // 1-based node index, 0 for none
    };
    // The reach depends on each link's own lane count, so the nearest node may not qualify: in the
    // seventh case the one at 0.5 m has no lanes and reach 0, and of the others 1.0 m beats 2.0 m.
    // In the last case 3.0 m is too far for one lane, but 8.0 m is within reach of three.
    const std::vector<Case> cases = {
        {"two lanes reach 5.6 m (limit 5.6000000000000005)", {{5.6, 2}}, 1},
        {"one lane does not reach 3.0 m", {{3.0, 1}}, 0},
        {"one lane reaches 2.8 m", {{2.8, 1}}, 1},
        {"no lanes: only at distance 0", {{0.0, 0}, {0.1, 0}}, 1},
        {"negative lane count never", {{0.0, -1}}, 0},
        {"equal distances: the first", {{1.0, 1}, {1.0, 2}}, 1},
        {"the nearer qualifying node", {{2.0, 1}, {1.0, 1}, {0.5, 0}}, 2},
        {"a wide link far away beats nothing", {{3.0, 1}, {8.0, 3}}, 2},
    };
    for (const auto& c : cases) {
        Nodes n;
        n.list.push_back(nullptr);
        for (std::size_t i = 0; i < c.nodes.size(); ++i) {
            n.add(pt(c.nodes[i].first, 0), 0, {}, static_cast<int>(i + 1), c.nodes[i].second);
        }
        const RoadInfo road = findClosestRoad(p, n.list);
        EXPECT_EQ(road.link_id, c.linkId) << c.name;
        if (c.linkId == 0) {
            // The default link: every number 0.
            EXPECT_EQ(road.link_lanenum, 0) << c.name;
            EXPECT_EQ(road.link_speed_max, 0) << c.name;
            EXPECT_TRUE(road.link_coords.empty()) << c.name;
        }
    }
}

}  // namespace

}  // namespace egomap
