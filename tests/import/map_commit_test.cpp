// egomap-import replaces a map folder whole or not at all: killed or failing at each step of
// its commit it leaves the old map or the new one, says which, and the next import clears
// what was left; the folder's other files are kept; two imports at once never both succeed.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <thread>

#include "import/map_check.h"
#include "support/test_support.h"

namespace egomap::test {
namespace {

namespace fs = std::filesystem;

const std::string kCrossing = EGOMAP_SOURCE_DIR "/examples/opendrive/crossing.xodr";

RunResult runImport(std::vector<std::string> args, const std::string& hook = "") {
    args.insert(args.begin(), EGOMAP_IMPORT_BINARY);
    RunSettings settings;
    if (!hook.empty()) settings.environment = {{"EGOMAP_IMPORT_COMMIT_HOOK", hook}};
    return runProgram(args, settings);
}

using Files = std::map<std::string, std::string>;  // relative path, content

// Every file under the folder, with its content.
Files filesOf(const std::string& folder) {
    Files files;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
        if (it->is_regular_file()) files[fs::relative(it->path(), folder).string()] = readFile(it->path().string());
    return files;
}

// The old map (default sampling) and the new one (--max-step 1) of the crossing.
struct TwoMaps {
    TempDir dir;
    Files old_map, new_map;
    TwoMaps() {
        EXPECT_EQ(runImport({kCrossing, dir.file("old")}).status, 0);
        EXPECT_EQ(runImport({kCrossing, dir.file("new"), "--max-step", "1"}).status, 0);
        old_map = filesOf(dir.file("old"));
        new_map = filesOf(dir.file("new"));
        EXPECT_EQ(old_map.size(), 10u);  // the eight tables, the lane graph and the id map
        EXPECT_NE(old_map, new_map);
    }
};

const std::vector<std::string> kNewMap = {"--max-step", "1", "--force"};

std::vector<std::string> importArgs(const std::string& map, std::vector<std::string> options) {
    options.insert(options.begin(), {kCrossing, map});
    return options;
}

TEST(MapCommit, KilledAtEachStepLeavesTheOldMapOrTheNewAndTheNextImportClearsUp) {
    const TwoMaps maps;
    const std::string map = maps.dir.file("maps/city");
    ASSERT_EQ(runImport({kCrossing, map}).status, 0);
    for (int step = 1; step <= 7; ++step) {
        SCOPED_TRACE("killed before step " + std::to_string(step));
        const RunResult killed = runImport(importArgs(map, kNewMap), "kill " + std::to_string(step));
        EXPECT_EQ(killed.status, -1) << killed.err;
        EXPECT_EQ(filesOf(map), step <= 4 ? maps.old_map : maps.new_map);  // 4 is the swap
        EXPECT_EQ(checkImportedMap(map).problem, "");
        EXPECT_TRUE(hasTemporaryFiles(map));
        const RunResult check = runProgram({EGOMAP_CHECK_BINARY, map});
        EXPECT_EQ(check.out.find("import-leftover") != std::string::npos, step <= 6) << check.out;

        const RunResult next = runImport({kCrossing, map, "--force"});
        EXPECT_EQ(next.status, 0) << next.err;
        if (step <= 6) {  // then the new map's folder, or after the swap the old one, is left over
            EXPECT_NE(next.err.find("egomap-import: removed " + maps.dir.file("maps/.city.egomap-import-")),
                      std::string::npos)
                << next.err;
        }
        EXPECT_EQ(filesOf(map), maps.old_map);
        EXPECT_FALSE(hasTemporaryFiles(map));
    }
}

struct FailCase {
    int step;
    bool replaced;        // the folder holds the new map afterwards
    std::string message;  // what failed
};

TEST(MapCommit, AFailureAtEachStepSaysWhatTheFolderHolds) {
    const TwoMaps maps;
    const std::string map = maps.dir.file("city");
    const std::vector<FailCase> cases = {
        {1, false, "cannot flush " + maps.dir.file(".city.egomap-import-")},
        {2, false, "egomap_ids.csv: Input/output error"},
        {3, false, "cannot flush the folder " + maps.dir.file(".city.egomap-import-")},
        {4, false, "cannot swap " + maps.dir.file(".city.egomap-import-")},
        {6, true, "cannot remove the old map in " + maps.dir.file(".city.egomap-import-")},
        {7, true, "cannot flush the folder " + maps.dir.path() + ": Input/output error"},
    };
    for (const FailCase& c : cases) {
        SCOPED_TRACE("failing step " + std::to_string(c.step));
        fs::remove_all(map);
        ASSERT_EQ(runImport({kCrossing, map}).status, 0);
        const RunResult failed = runImport(importArgs(map, kNewMap), "fail " + std::to_string(c.step));
        EXPECT_EQ(failed.status, 2);
        EXPECT_NE(failed.err.find(c.message), std::string::npos) << failed.err;
        const std::string state = c.replaced ? "the new map is in " + map : "; nothing written, " + map + " as it was";
        EXPECT_NE(failed.err.find(state), std::string::npos) << failed.err;
        EXPECT_EQ(failed.err.find("written to"), std::string::npos) << failed.err;
        EXPECT_EQ(filesOf(map), c.replaced ? maps.new_map : maps.old_map);
        EXPECT_EQ(hasTemporaryFiles(map), c.step == 6);  // the old map stays beside, named
        const RunResult next = runImport({kCrossing, map, "--force"});
        EXPECT_EQ(next.status, 0) << next.err;
        EXPECT_FALSE(hasTemporaryFiles(map));
    }
}

TEST(MapCommit, FilesBesideTheTablesAreKeptAndAFolderAtATablesNameIsRefused) {
    const TwoMaps maps;
    const std::string map = maps.dir.file("city");
    ASSERT_EQ(runImport({kCrossing, map}).status, 0);
    maps.dir.write("city/notes.txt", "my notes\n");
    maps.dir.write("city/recordings/ObjState.csv", "rows\n");
    Files with_notes = maps.new_map;
    with_notes["notes.txt"] = "my notes\n";
    with_notes["recordings/ObjState.csv"] = "rows\n";

    const RunResult forced = runImport(importArgs(map, kNewMap));
    EXPECT_EQ(forced.status, 0) << forced.err;
    EXPECT_EQ(filesOf(map), with_notes);
    EXPECT_FALSE(hasTemporaryFiles(map));

    // Moving them across fails: the new map is in place, they wait in the old folder, and the
    // next import brings them back.
    const RunResult failed = runImport(importArgs(map, {"--force"}), "fail 5");
    EXPECT_EQ(failed.status, 2);
    EXPECT_NE(failed.err.find("cannot move notes.txt (Input/output error) and others into the new map folder"),
              std::string::npos)
        << failed.err;
    EXPECT_NE(failed.err.find("the old map folder stays as " + maps.dir.file(".city.egomap-import-")),
              std::string::npos)
        << failed.err;
    EXPECT_EQ(filesOf(map), maps.old_map);
    const RunResult next = runImport(importArgs(map, kNewMap));
    EXPECT_EQ(next.status, 0) << next.err;
    EXPECT_EQ(filesOf(map), with_notes);
    EXPECT_FALSE(hasTemporaryFiles(map));

    // A link to the map folder: the folder it leads to is replaced, the link stays.
    fs::create_directory_symlink(map, maps.dir.file("link"));
    const RunResult through_link = runImport({kCrossing, maps.dir.file("link"), "--force"});
    EXPECT_EQ(through_link.status, 0) << through_link.err;
    EXPECT_TRUE(fs::is_symlink(maps.dir.file("link")));
    EXPECT_EQ(filesOf(map).at("hd_lane.csv"), maps.old_map.at("hd_lane.csv"));

    fs::remove(map + "/hd_link.csv");
    fs::create_directory(map + "/hd_link.csv");
    const RunResult refused = runImport(importArgs(map, kNewMap));
    EXPECT_EQ(refused.status, 2);
    EXPECT_NE(refused.err.find("cannot replace " + map + "/hd_link.csv: it is not a file; nothing written"),
              std::string::npos)
        << refused.err;
    EXPECT_TRUE(fs::is_directory(map + "/hd_link.csv"));
    EXPECT_FALSE(hasTemporaryFiles(map));
}

TEST(MapCommit, LeftoversOfARunningProcessStayAndThoseOfEndedOnesGo) {
    TempDir dir;
    const pid_t ended = fork();
    if (ended == 0) _exit(0);
    ::waitpid(ended, nullptr, 0);
    const std::string running = std::to_string(::getpid());
    dir.write(".city.egomap-import-" + running + "/hd_lane.csv", "lane_id\n");
    dir.write(".city.egomap-import-" + std::to_string(ended) + "/hd_lane.csv", "lane_id\n");
    dir.write("city/hd_lane.csv.tmp" + std::to_string(ended), "half a table");
    dir.write("city/notes.txt", "kept\n");

    const RunResult r = runImport({kCrossing, dir.file("city")});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find(dir.file(".city.egomap-import-" + running) + ": left over by an interrupted import (process " +
                         running + "), which still runs: left as it is"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("removed " + dir.file(".city.egomap-import-" + std::to_string(ended))), std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("removed " + dir.file("city/hd_lane.csv.tmp" + std::to_string(ended))), std::string::npos)
        << r.err;
    EXPECT_TRUE(fileExists(dir.file(".city.egomap-import-" + running)));
    EXPECT_EQ(readFile(dir.file("city/notes.txt")), "kept\n");
    EXPECT_EQ(checkImportedMap(dir.file("city")).problem, "");
}

// Two imports of different maps into one new folder at once, without --force: one writes its
// map, whole; the other is refused, by the lock or by the map the first has written.
TEST(MapCommit, OfTwoImportsAtOnceExactlyOneSucceeds) {
    const TwoMaps maps;
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const std::string map = maps.dir.file("race" + std::to_string(round));
        RunResult a, b;
        std::thread first([&] { a = runImport({kCrossing, map}); });
        std::thread second([&] { b = runImport({kCrossing, map, "--max-step", "1"}); });
        first.join();
        second.join();
        ASSERT_EQ((a.status == 0) + (b.status == 0), 1) << a.err << b.err;
        const RunResult& loser = a.status == 0 ? b : a;
        EXPECT_EQ(loser.status, 2);
        const bool locked_out = loser.err.find("another import is writing " + map) != std::string::npos;
        const bool found_map = loser.err.find("already holds") != std::string::npos;
        EXPECT_TRUE(locked_out || found_map) << loser.err;
        EXPECT_EQ(filesOf(map), a.status == 0 ? maps.old_map : maps.new_map);
        EXPECT_FALSE(hasTemporaryFiles(map));
    }
}

}  // namespace
}  // namespace egomap::test
