// egomap-check on a lane whose centre line turns back on itself (the centre of an outline
// drawn with one bound the wrong way round): a warning at its line; a curved lane gives none.
#include <gtest/gtest.h>

#include <string>

#include "check.h"
#include "check/check_fixtures.h"
#include "support/test_support.h"

namespace {

TEST(Check, LaneWhoseCentreFoldsBackIsNamed) {
    check_test::Tables tables = check_test::kCleanMap;
    tables["hd_lane.csv"] =
        "lane_id,lane_length,lane_type,lane_width,lane_turn,lane_ref_link,lane_speed_max,lane_speed_min,lane_coords\n"
        "101,100.0,1,3.5,0,10,60,20,\"[[0, 0.5], [50, 0.5], [100, 0.5]]\"\n"
        "102,100.0,2,3.5,1,11,60,0,\"[[0, 3.5], [60, 3.5], [20, 4], [100, 4.5]]\"\n"
        "103,100.0,2,3.5,1,11,60,0,\"[[0, 4], [50, 4], [60, 14]]\"\n";
    egomap::test::TempDir dir;
    check::CheckRequest request;
    request.mapDir = check_test::writeMap(dir, "map", tables);
    request.xOffsetText = request.yOffsetText = "0";
    const check::CheckReport report = check::runCheck(request);
    int folds = 0;
    for (const check::Finding& f : report.findings) {
        if (f.code != "lane-folds-back") continue;
        ++folds;
        EXPECT_EQ(f.line, 3u);
        EXPECT_EQ(f.text,
                  "the centre line turns back on itself at vertex 1: are the lane's bounds drawn the same way?");
    }
    EXPECT_EQ(folds, 1);
}

}  // namespace
