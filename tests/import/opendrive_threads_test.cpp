// Roads sampled ahead on several threads make the map and the messages of one thread, also
// where the import's vertex budget runs out part way (a road that no longer fits, or that is
// too large to sample ahead, is sampled again in its turn).
#include <gtest/gtest.h>

#include <sstream>

#include "import/xodr_fixtures.h"
#include "map_writer.h"
#include "opendrive/opendrive_import.h"
#include "support/test_support.h"
#include "table_layout.h"

namespace egomap::test {
namespace {

using namespace egomap::import;

struct Imported {
    std::string files;     // every table and egomap_ids.csv, one after the other
    std::string messages;  // the report, summary included
};

Imported importOn(unsigned threads, const std::string& xodr) {
    TempDir dir;
    const std::string input = dir.write("input.xodr", xodr);
    std::ostringstream messages;
    ImportReport report(messages);
    ImportOptions options;
    options.threads = threads;
    options.vertex_budget = 200000;
    MapWriter writer(dir.file("map"));
    importOpenDrive(input, options, report, writer);
    writer.commit();
    report.writeSummary();
    Imported result{"", messages.str()};
    for (Table t : allTables()) result.files += readFile(dir.file(std::string("map/") + layoutOf(t).file));
    result.files += readFile(dir.file(std::string("map/") + kIdMapFile));
    return result;
}

// `count` roads of `length` metres side by side, of three shapes, one lane each side (the
// second right lane of every seventh road has a negative width and is left out), a light on
// every fifth.
std::string roads(int count, double length) {
    const char* shapes[] = {"<line/>", "<arc curvature=\"0.004\"/>", "<spiral curvStart=\"0\" curvEnd=\"0.008\"/>"};
    std::string body;
    for (int i = 0; i < count; ++i) {
        const std::string geometry = "<geometry s=\"0\" x=\"0\" y=\"" + std::to_string(i * 40) +
                                     "\" hdg=\"0\" length=\"" + std::to_string(length) + "\">" + shapes[i % 3] +
                                     "</geometry>";
        const std::string right = xodrLane(-1, 3.5) + (i % 7 == 0 ? xodrLane(-2, -1) : "");
        const std::string light = i % 5 == 0 ? "<signals><signal id=\"" + std::to_string(i) +
                                                   "\" s=\"1\" t=\"-3\" dynamic=\"yes\" type=\"1000001\"/></signals>"
                                             : "";
        body += xodrRoad(std::to_string(i), length, geometry, xodrSection(xodrLane(1, 3.5), right), light);
    }
    return xodrDocument(body);
}

TEST(OpenDriveThreads, RoadsSampledAheadMakeTheMapOfOneThread) {
    const struct {
        const char* name;
        std::string xodr;
    } cases[] = {
        {"many short roads", roads(300, 120)},
        // 6,000 vertices a road: sampled ahead, until the budget left is smaller than a road
        {"budget spent by roads sampled ahead", roads(40, 1e4)},
        // 72,000 vertices a road: more than a road may take ahead on 8 threads
        {"budget spent by roads too large to sample ahead", roads(4, 1.2e5)},
    };
    for (const auto& c : cases) {
        const Imported one = importOn(1, c.xodr);
        for (unsigned threads : {3u, 8u}) {
            const Imported many = importOn(threads, c.xodr);
            EXPECT_EQ(many.files, one.files) << c.name << ", " << threads << " threads";
            EXPECT_EQ(many.messages, one.messages) << c.name << ", " << threads << " threads";
        }
        if (std::string(c.name).rfind("budget", 0) == 0) {
            EXPECT_NE(one.messages.find("budget of vertices for a file of this size is spent"), std::string::npos)
                << one.messages;
        }
    }
}

}  // namespace
}  // namespace egomap::test
