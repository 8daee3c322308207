/*
 * Checks a k-d tree of map records: its build by median split, x at the root and y one level down,
 * and its range searches, first on small trees worked out by hand and then against a scan of many
 * nodes. Fixture makes one sign and one node per position and hands the nodes to a tree, while the
 * signs stay behind in the fixture. A fixture must therefore outlive each search of its tree. The
 * search helper turns results into ids in the order found, so tests can check the walk order as
 * well as the set.
 */
#include "index/kd_tree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace egomap {

namespace {

// Signs at the given positions; the sign id is its index, so results read as indices.
struct Fixture {
    // The signs get their final size before any node takes an address into them; growing the
    // vector later could move them and leave the nodes' signal pointers dangling.
    explicit Fixture(const std::vector<Point>& positions) {
        signs.resize(positions.size());
        for (std::size_t i = 0; i < positions.size(); ++i) signs[i].sign_id = static_cast<int>(i);
        for (std::size_t i = 0; i < positions.size(); ++i) {
            auto node = std::make_unique<KDNode>(KDNode{positions[i]});
            node->signal = &signs[i];
            owned.push_back(std::move(node));
        }
    }
    // Builds with the plain interface; the returned tree owns the nodes.
    KDTreePtr build(std::vector<KDNode*>& list) {
        // The list gets plain pointers while the unique_ptrs still own the nodes, so nothing leaks
        // if the build throws.
        for (auto& node : owned) list.push_back(node.get());
        KDNode* root = buildKDTree(list, 0);
        // Ownership passes to the returned tree here; without the release each node would be
        // deleted twice. It leaves null entries in owned, so build works once per fixture.
        for (auto& node : owned) node.release();
        return KDTreePtr(root);
    }
    // Nodes point into this vector, so it must not be resized after construction.
    std::vector<SignalInfo> signs;
    std::vector<std::unique_ptr<KDNode>> owned;
};

// A missing node reads as -1, which no sign has, so an absent child fails a comparison instead of
// being dereferenced.
int id(const KDNode* node) { return node == nullptr ? -1 : node->signal->sign_id; }

// r2 is the squared radius. The search starts at depth 0, as the build does; a different start
// would compare against the wrong axis. The ids are left unsorted because some tests check the
// order.
std::vector<int> search(const KDNode* root, const Point& target, double r2) {
    std::vector<const SignalInfo*> found;
    rangeSearchSignal(root, target, r2, 0, found);
    std::vector<int> ids;
    for (const SignalInfo* s : found) ids.push_back(s->sign_id);
    return ids;
}

Point pt(double x, double y) { return Point(x, y, 0.0); }

// An empty list gives a null root, and search and delete must both accept one. The huge squared
// radius shows that the empty result comes from the missing root, not from distance.
TEST(KDTreeBuild, EmptyListAndNoRoot) {
    std::vector<KDNode*> none;
    EXPECT_EQ(buildKDTree(none, 0), nullptr);
    std::vector<const SignalInfo*> out;
    rangeSearchSignal(nullptr, pt(0, 0), 1e300, 0, out);
    EXPECT_TRUE(out.empty());
    deleteKDTree(nullptr);
    EXPECT_EQ(buildOwnedKDTree({}), nullptr);
}

TEST(KDTreeBuild, MedianSplitShapes) {
    {
        Fixture f({pt(1, 0)});
        std::vector<KDNode*> list;
        KDTreePtr root = f.build(list);
        EXPECT_EQ(id(root.get()), 0);
        EXPECT_EQ(root->left, nullptr);
        EXPECT_EQ(root->right, nullptr);
    }
    {
        Fixture f({pt(1, 0), pt(2, 0)});
        // Sorted by x the middle index is 2 / 2 = 1, so sign 1 is the root and a node with two
        // entries below its parent never has only a right child.
        std::vector<KDNode*> list;
        KDTreePtr root = f.build(list);
        EXPECT_EQ(id(root.get()), 1);  // the upper middle
        EXPECT_EQ(id(root->left), 0);
        EXPECT_EQ(root->right, nullptr);
    }
    {
        Fixture f({pt(3, 0), pt(1, 0), pt(2, 0)});
        std::vector<KDNode*> list;
        KDTreePtr root = f.build(list);
        EXPECT_EQ(id(root.get()), 2);
        EXPECT_EQ(id(root->left), 1);
        EXPECT_EQ(id(root->right), 0);
        // The caller's list comes back sorted by x.
        EXPECT_EQ(id(list[0]), 1);
        EXPECT_EQ(id(list[1]), 2);
        EXPECT_EQ(id(list[2]), 0);
    }
    {
        // The children split on y: left half (1, 5), (2, 0); right half (4, 9), (5, 2).
        Fixture f({pt(1, 5), pt(2, 0), pt(3, 1), pt(4, 9), pt(5, 2)});
        // By x the middle of five is (3, 1), sign 2. The left half sorted by y is (2, 0), (1, 5);
        // index 1 picks (1, 5), sign 0, with sign 1 to its left. The right half is (5, 2), (4, 9),
        // so sign 3 is on top and sign 4 to its left. A split on x would give signs 1 and 4 as the
        // children.
        std::vector<KDNode*> list;
        KDTreePtr root = f.build(list);
        EXPECT_EQ(id(root.get()), 2);
        EXPECT_EQ(id(root->left), 0);
        EXPECT_EQ(id(root->left->left), 1);
        EXPECT_EQ(id(root->right), 3);
        EXPECT_EQ(id(root->right->left), 4);
    }
}

TEST(KDTreeSearch, WalkOrderAndInclusiveBounds) {
    struct Case {
        std::string name;
        std::vector<Point> nodes;
        Point target;
        double r2;
        std::vector<int> found;
    };
    // This row builds a tree with sign 1 at the root, sign 0 on the left and sign 2 on the right.
    const std::vector<Point> row = {pt(0, 0), pt(1, 0), pt(2, 0)};
    // In the second case the root is 0.8 away, 0.64 squared, which is over 0.5. The same 0.64 is
    // the squared distance to the splitting line, so the right side is skipped, while sign 0 at
    // 0.04 is found. In the third case signs 0 and 2 both lie at exactly 1.0, so they also show
    // that the bound is inclusive.
    const std::vector<Case> cases = {
        {"root, then the target's side, then the other", row, pt(0.9, 0), 4.0, {1, 0, 2}},
        {"root out of range, far side pruned", row, pt(0.2, 0), 0.5, {0}},
        {"on the splitting line: right first; at the radius", row, pt(1, 0), 1.0, {1, 2, 0}},
        {"nothing in range", row, pt(10, 10), 1.0, {}},
    };
    for (const auto& c : cases) {
        Fixture f(c.nodes);
        std::vector<KDNode*> list;
        KDTreePtr root = f.build(list);
        EXPECT_EQ(search(root.get(), c.target, c.r2), c.found) << c.name;
    }
}

TEST(KDTreeSearch, FarSideAtExactlyTheRadiusIsSearched) {
    // Two nodes at one position: one is the root, the other its left child. From the target
    // the left side lies exactly at the radius (diff² equal to r2) and is still searched.
    Fixture f({pt(1, 0), pt(1, 0)});
    std::vector<KDNode*> list;
    KDTreePtr root = f.build(list);
    ASSERT_NE(root->left, nullptr);
    // The expected ids are read from the tree, so the test does not depend on which of two equal
    // nodes the build puts on top.
    const std::vector<int> expected = {id(root.get()), id(root->left)};
    // 1.5 - 1 = 0.5 and its square 0.25 are exact in binary, so the equality is not blurred by
    // rounding.
    EXPECT_EQ(search(root.get(), pt(1.5, 0), 0.25), expected);
}

TEST(KDTreeSearch, AppendsBehindWhatTheListHolds) {
    Fixture f({pt(0, 0)});
    // Only the nodes move into the tree; the signs stay in f, which keeps the address compared
    // below valid.
    KDTreePtr root = buildOwnedKDTree(std::move(f.owned));
    std::vector<const SignalInfo*> out = {nullptr};
    // A radius of 0 still finds a node at the target itself, since 0 <= 0.
    rangeSearchSignal(root.get(), pt(0, 0), 0.0, 0, out);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0], nullptr);
    EXPECT_EQ(out[1], &f.signs[0]);
}

TEST(KDTreeSearch, EachMemberAppendsItsOwnReference) {
    InterInfo inter;
    CrosswalkInfo crosswalk;
    ArrowInfo arrow;
    SignalInfo signal;
    TrafficlightInfo light;
    // One node carries all five kinds of record, so a search that read the wrong member would not
    // go unnoticed.
    auto node = std::make_unique<KDNode>(KDNode{pt(1, 1)});
    node->inter = &inter;
    node->crosswalk = &crosswalk;
    node->arrow = &arrow;
    node->signal = &signal;
    node->trafficlight = &light;
    std::vector<std::unique_ptr<KDNode>> nodes;
    nodes.push_back(std::move(node));
    KDTreePtr root = buildOwnedKDTree(std::move(nodes));
    // The node at (1, 1) has squared distance 1 + 1 = 2.0 from here, exactly the limit passed to
    // each search.
    const Point target = pt(0, 0);
    std::vector<const InterInfo*> inters;
    std::vector<const CrosswalkInfo*> crosswalks;
    std::vector<const ArrowInfo*> arrows;
    std::vector<const SignalInfo*> signals;
    std::vector<const TrafficlightInfo*> lights;
    rangeSearchInter(root.get(), target, 2.0, 0, inters);
    rangeSearchCrosswalk(root.get(), target, 2.0, 0, crosswalks);
    rangeSearchArrow(root.get(), target, 2.0, 0, arrows);
    rangeSearchSignal(root.get(), target, 2.0, 0, signals);
    rangeSearchTrafficlight(root.get(), target, 2.0, 0, lights);
    EXPECT_EQ(inters, std::vector<const InterInfo*>{&inter});
    EXPECT_EQ(crosswalks, std::vector<const CrosswalkInfo*>{&crosswalk});
    EXPECT_EQ(arrows, std::vector<const ArrowInfo*>{&arrow});
    EXPECT_EQ(signals, std::vector<const SignalInfo*>{&signal});
    EXPECT_EQ(lights, std::vector<const TrafficlightInfo*>{&light});
}

// Against a scan of every node: the same set, each node once.
TEST(KDTreeSearch, FindsExactlyTheNodesWithinTheRadius) {
    // The fixed seed makes a failing run repeatable.
    std::mt19937 random(7);
    std::uniform_int_distribution<int> grid(0, 40);  // a coarse grid: many equal coordinates
    std::vector<Point> positions;
    for (int i = 0; i < 300; ++i) positions.push_back(pt(grid(random) * 0.5, grid(random) * 0.5));
    Fixture f(positions);
    std::vector<KDNode*> list;
    KDTreePtr root = f.build(list);
    for (int k = 0; k < 200; ++k) {
        // Even k puts the target on the grid, often on a splitting line; odd k shifts it a quarter
        // off the grid's columns. All values are multiples of 0.25, so distances are exact and the
        // tree and the scan cannot differ by rounding.
        const Point target = pt(grid(random) * 0.5 + 0.25 * (k % 2), grid(random) * 0.5);
        const double r2 = (k % 7) * 0.75;
        std::vector<int> found = search(root.get(), target, r2);
        std::vector<int> expected;
        for (std::size_t i = 0; i < positions.size(); ++i) {
            const double dx = positions[i].x - target.x;
            const double dy = positions[i].y - target.y;
            if (dx * dx + dy * dy <= r2) expected.push_back(static_cast<int>(i));
        }
        // The walk order differs from the index order of the scan. Sorting keeps duplicates, so a
        // node reported twice still fails.
        std::sort(found.begin(), found.end());
        EXPECT_EQ(found, expected) << "target " << target.x << "," << target.y << " r2 " << r2;
    }
}

}  // namespace

}  // namespace egomap
