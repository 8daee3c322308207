// The queries as the driver calls them: each reads its table from a file.
#include "egomap/query/queries.h"

#include <gtest/gtest.h>

#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace egomap {

using test::CaptureStream;
using test::TempDir;

namespace {

// The id field has a different name in each record type; passing it as a member pointer lets one
// helper serve them all.
template <typename Record>
std::vector<int> ids(const std::vector<Record>& records, int Record::*id) {
    std::vector<int> out;
    for (const Record& r : records) out.push_back(r.*id);
    return out;
}

// One entry per query, so that the same checks run over all eight. The row function builds a line
// to match the header, and run hides the record type by returning just the ids.
struct Query {
    std::string name;
    std::string header;
    std::function<std::string(int id, const std::string& coords)> row;
    std::function<std::vector<int>(const std::string& path)> run;  // ids of the result
    std::string emptyLine;
    // The id of the single record a query returns when its table has records but none is selected.
    int placeholder;
};

// Everything is asked from the origin with heading 0, that is, looking along +x, with a radius of
// 5. The lambdas copy ego, r and num, because they are called after this function has returned.
std::vector<Query> queries() {
    const Point ego(0, 0, 0);
    const double r = 5.0;
    auto num = [](int id) { return std::to_string(id); };
    // getLink and getLane are called without a radius. Each row function puts the coordinates in
    // quotes, since their commas would otherwise split the cell.
    return {
        {"getInters", "inter_id,inter_ref_link,inter_type,inter_in_shape,inter_coords",
         [=](int id, const std::string& c) { return num(id) + ",\"[1]\",2,3,\"" + c + "\""; },
         [=](const std::string& path) { return ids(getInters(path, ego, r), &InterInfo::inter_id); },
         "没有读取到路口信息。", 10000},
        {"getCrosswalks", "cross_id,cross_coords",
         [=](int id, const std::string& c) { return num(id) + ",\"" + c + "\""; },
         [=](const std::string& path) { return ids(getCrosswalks(path, ego, r), &CrosswalkInfo::cross_id); },
         "没有读取到人行横道信息。", 20000},
        {"getArrow", "arrow_id,arrow_ref_lane,arrow_direction,arrow_coords",
         [=](int id, const std::string& c) { return num(id) + ",1,\"[2]\",\"" + c + "\""; },
         [=](const std::string& path) { return ids(getArrow(path, ego, r), &ArrowInfo::arrow_id); },
         "没有读取到箭头信息。", 70000},
        {"getStopline",
         "stopline_id,stopline_ref_link,stopline_ref_lane,stopline_color,stopline_type,stopline_coords",
         [=](int id, const std::string& c) { return num(id) + ",1,\"[2]\",3,4,\"" + c + "\""; },
         [=](const std::string& path) { return ids(getStopline(path, ego, r), &StoplineInfo::stopline_id); },
         "没有读取到车道停止线信息。", 80000},
        {"getForwardTrafficlight",
         "trafficlight_id,trafficlight_ref_link,trafficlight_ref_lane,trafficlight_type,trafficlight_head,"
         "trafficlight_coords",
         [=](int id, const std::string& c) { return num(id) + ",1,\"[2]\",3,\"[4]\",\"" + c + "\""; },
         [=](const std::string& path) {
             return ids(getForwardTrafficlight(path, ego, r), &TrafficlightInfo::trafficlight_id);
         },
         "没有读取到交通信号灯信息。", 30000},
        {"getLink", "link_id,link_fc,link_type,link_speed_max,link_speed_min,link_direction,link_lanenum,link_coords",
         [=](int id, const std::string& c) { return num(id) + ",1,2,60,0,1,2,\"" + c + "\""; },
         [=](const std::string& path) { return ids(getLink(path, ego), &RoadInfo::link_id); },
         "没有读取到道路信息。", 40000},
        {"getLane",
         "lane_id,lane_length,lane_type,lane_width,lane_turn,lane_ref_link,lane_speed_max,lane_speed_min,lane_coords",
         [=](int id, const std::string& c) { return num(id) + ",10.5,1,3.5,0,7,60,0,\"" + c + "\""; },
         [=](const std::string& path) { return ids(getLane(path, ego), &LaneInfo::lane_id); },
         "没有读取到车道信息。", 50000},
        {"getSignals", "sign_id,sign_type,sign_type1,sign_ref_link,sign_coords",
         [=](int id, const std::string& c) { return num(id) + ",1,2,3,\"" + c + "\""; },
         [=](const std::string& path) { return ids(getSignals(path, ego, r), &SignalInfo::sign_id); },
         "没有读取到交通标识牌信息。", 60000},
    };
}

// More than 140 m from the ego, so every query rejects it, whether or not it takes a radius.
const std::string kFar = "[[100,100],[101,100]]";
// The points average to (2, 0.2), so the polyline also passes where a sign is placed at the mean
// of its points, about 2 m ahead.
const std::string kNear = "[[1,0.2],[3,0.2]]";  // within 5 m, ahead and along the heading

// A table without records is told apart from one where nothing matches: it gives an empty result
// and a message, not the placeholder.
TEST(Queries, EmptyTablesGiveTheirLineAndNoPlaceholder) {
    for (const Query& q : queries()) {
        TempDir dir;
        const std::string headerOnly = dir.write("header.csv", q.header + "\n");
        {
            CaptureStream err(std::cerr);
            EXPECT_EQ(q.run(headerOnly), std::vector<int>{}) << q.name;
            EXPECT_EQ(err.text(), q.emptyLine + "\n") << q.name;
        }
        {
            // The reader reports the missing file first, then the query adds its line.
            CaptureStream err(std::cerr);
            EXPECT_EQ(q.run(dir.file("missing.csv")), std::vector<int>{}) << q.name;
            const std::string text = err.text();
            const std::string tail = "\n" + q.emptyLine + "\n";
            // The text must be strictly longer than the tail, which proves that the reader wrote
            // something first. It also keeps the unsigned subtraction below from wrapping round.
            ASSERT_GT(text.size(), tail.size()) << q.name;
            EXPECT_EQ(text.substr(text.size() - tail.size()), tail) << q.name;
        }
    }
}

TEST(Queries, SelectAmongAllRecordsOfTheTable) {
    for (const Query& q : queries()) {
        TempDir dir;
        // The same far record is used in both files, so the only difference between them is the
        // near row.
        const std::string farOnly = dir.write("far.csv", q.header + "\n" + q.row(1, kFar) + "\n");
        const std::string both = dir.write("both.csv", q.header + "\n" + q.row(1, kFar) + "\n" + q.row(2, kNear) + "\n");
        CaptureStream err(std::cerr);
        // The table has a record, so the query writes no message; the placeholder's id alone says
        // that nothing was selected.
        EXPECT_EQ(q.run(farOnly), std::vector<int>{q.placeholder}) << q.name;
        // Once a real record is selected the placeholder must be gone, and the far record is not
        // returned beside it.
        EXPECT_EQ(q.run(both), std::vector<int>{2}) << q.name;
        EXPECT_EQ(err.text(), "") << q.name;
    }
}

TEST(Queries, TrafficlightsFromTheFileNearestFirst) {
    TempDir dir;
    const std::string header =
        "trafficlight_id,trafficlight_ref_link,trafficlight_ref_lane,trafficlight_type,trafficlight_head,"
        "trafficlight_coords\n";
    // The ids equal the distances from the origin: 40, 5 and 20 m in file order. The light at
    // (-20,0) lies behind an ego looking along +x and is still returned, so this query filters by
    // distance and not by direction.
    const std::string path = dir.write("hd_trafficlight.csv", header +
                                                                  "40,1,\"[2]\",3,\"[4]\",\"[[0,40]]\"\n"
                                                                  "5,1,\"[2]\",3,\"[4]\",\"[[3,4]]\"\n"
                                                                  "20,1,\"[2]\",3,\"[4]\",\"[[-20,0]]\"\n");
    EXPECT_EQ(ids(getForwardTrafficlight(path, Point(0, 0, 0), 90.0), &TrafficlightInfo::trafficlight_id),
              (std::vector<int>{5, 20, 40}));
}

}  // namespace

}  // namespace egomap
