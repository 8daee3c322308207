// The messages of kept tables: recorded once when a table is read and sent again to the
// run's sink on every frame, in query order, file and line included, as the reference path
// sends them by reading every table again; a loaded map gives the same from any caller.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/small_map.h"
#include "egomap/cache/fast_lookup.h"
#include "egomap/query/frame_lookup.h"
#include "support/test_support.h"

namespace egomap {

using test::TempDir;

namespace {

std::string describe(const std::vector<Message>& messages) {
    std::string text;
    for (const Message& m : messages) text += m.file + ":" + std::to_string(m.line) + ": " + m.text + "\n";
    return text;
}

}  // namespace

TEST(KeptMessages, EveryFrameGetsTheMessagesOfTheReferencePath) {
    TempDir dir;
    for (const auto& table : kSmallMap) dir.write(table.first, table.second);
    dir.write("hd_lane.csv", kSmallMap.at("hd_lane.csv") + "bad,row\n");
    dir.write("hd_stopline.csv", kSmallMap.at("hd_stopline.csv") + "9,10,\"[x]\",1,2,\"[[0, 0]]\"\n");
    dir.write("hd_sign.csv", "");
    const MapPaths map = mapPathsIn(dir.path());
    const Point ego(10, 0.5, 0);

    MessageLog reference;
    lookUpFrame(map, ego, reference);
    ASSERT_EQ(reference.messages.size(), 4u) << describe(reference.messages);

    FastMapLookup fast(map);
    for (int frame = 0; frame < 3; ++frame) {
        MessageLog got;
        fast.lookUp(ego, got);
        EXPECT_EQ(describe(got.messages), describe(reference.messages)) << "frame " << frame;
    }

    // One loaded map, looked up by a caller with its own scratch and sink.
    const std::shared_ptr<const LoadedMap> loaded = loadMap(map);
    LookupScratch scratch;
    MessageLog got;
    lookUpLoaded(*loaded, ego, scratch, got);
    EXPECT_EQ(describe(got.messages), describe(reference.messages));
}

}  // namespace egomap
