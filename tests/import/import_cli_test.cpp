// The egomap-import command: usage errors, unknown formats, existing tables, an unreadable
// input, and the summary of a good import.
#include <gtest/gtest.h>

#include "support/test_support.h"

namespace egomap::test {
namespace {

const std::string kCrossing = EGOMAP_SOURCE_DIR "/examples/opendrive/crossing.xodr";
const std::string kExampleMap = EGOMAP_SOURCE_DIR "/examples/map";  // a folder of map tables, to mend

// Runs the built program as a process of its own, with its path put in front as the first
// argument, so the tests see the real exit status and both output streams.
RunResult runImport(std::vector<std::string> args) {
    args.insert(args.begin(), EGOMAP_IMPORT_BINARY);
    return runProgram(args);
}

struct CliCase {
    std::string name;
    std::vector<std::string> args;  // "MAP" stands for a fresh map folder
    std::string message;
};

// GoogleTest finds this by argument-dependent lookup and prints a failing case by its name.
void PrintTo(const CliCase& c, std::ostream* out) { *out << c.name; }

class ImportCommandError : public ::testing::TestWithParam<CliCase> {};

TEST_P(ImportCommandError, IsAUsageErrorAndWritesNothing) {
    TempDir dir;
    std::vector<std::string> args = GetParam().args;
    // The table is built before any test has its temporary folder, so the placeholder is swapped
    // for a real path here. The loop takes references because it rewrites the arguments in place.
    for (std::string& a : args)
        if (a == "MAP") a = dir.file("map");
    const RunResult r = runImport(args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find(GetParam().message), std::string::npos) << r.err;
    // Not even the map folder may appear: a bad argument or input has to be noticed before
    // anything is created.
    EXPECT_FALSE(fileExists(dir.file("map")));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ImportCommandError,
    ::testing::Values(
        CliCase{"NoArguments", {}, "usage: egomap-import INPUT MAP_DIR"},
        CliCase{"OneArgument", {kCrossing}, "needs INPUT and MAP_DIR"},
        CliCase{"UnknownExtension", {"roads.json", "MAP"}, "unknown input format; the formats are: .xodr (OpenDRIVE)"},
        CliCase{"UnknownOption", {kCrossing, "MAP", "--fast"}, "unknown option --fast"},
        CliCase{"ToleranceNotANumber", {kCrossing, "MAP", "--tolerance", "abc"}, "--tolerance needs metres"},
        CliCase{"ToleranceTooFine", {kCrossing, "MAP", "--tolerance", "0"}, "--tolerance needs metres"},
        CliCase{"StepMissing", {kCrossing, "MAP", "--max-step"}, "--max-step needs a value"},
        CliCase{"StepNaN", {kCrossing, "MAP", "--max-step", "nan"}, "--max-step needs metres"},
        CliCase{"EmptyLaneType", {kCrossing, "MAP", "--lane-types", "driving,"}, "--lane-types needs"},
        CliCase{"EmptyLaneTypeBetween", {kCrossing, "MAP", "--lane-types", "driving,,sidewalk"}, "--lane-types needs"},
        CliCase{"EmptyAfterEquals", {kCrossing, "MAP", "--tolerance="}, "--tolerance needs metres"},
        CliCase{"ForceWithAValue", {kCrossing, "MAP", "--force=yes"}, "--force takes no value"},
        CliCase{"UnknownOptionWithAValue", {kCrossing, "MAP", "--fast=1"}, "unknown option --fast"},
        CliCase{"MendWithATolerance",
                {kExampleMap, "MAP", "--tolerance=0.1"},
                "--tolerance is for road network files; a folder of map tables is mended as it is"},
        CliCase{"MendAFolderWithoutTables",
                {EGOMAP_SOURCE_DIR "/examples/data", "MAP"},
                "examples/data holds none of the eight map tables"},
        CliCase{"MendIntoItself", {kExampleMap, kExampleMap + "/", "--force"}, "MAP_DIR_OUT is MAP_DIR_IN"},
        CliCase{"OriginOnePart", {kCrossing, "MAP", "--origin", "49"}, "--origin needs LAT,LON"},
        CliCase{"OriginThreeParts", {kCrossing, "MAP", "--origin", "49,8,0"}, "--origin needs LAT,LON"},
        CliCase{"OriginWithoutLatitude", {kCrossing, "MAP", "--origin", ",8"}, "--origin needs LAT,LON"},
        CliCase{"OriginNotDegrees", {kCrossing, "MAP", "--origin", "49;8"}, "--origin needs LAT,LON"},
        CliCase{"OriginLatitude", {kCrossing, "MAP", "--origin", "91,8"}, "--origin latitude 91 is outside -90 to 90"},
        CliCase{"OriginLongitude",
                {kCrossing, "MAP", "--origin=49,-180.5"},
                "--origin longitude -180.5 is outside -180 to 180"},
        CliCase{"MissingInput", {"/nonexistent/roads.xodr", "MAP"}, "/nonexistent/roads.xodr: cannot open the file"}),
    [](const auto& info) { return info.param.name; });

TEST(ImportCommand, HelpAndVersionAsTheOneArgument) {
    const RunResult help = runImport({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.err, "");
    // Searching backwards from position 0 can match only at the start, so this asks that the help
    // begins with the usage line.
    EXPECT_EQ(help.out.rfind("usage: egomap-import INPUT MAP_DIR", 0), 0u) << help.out;
    EXPECT_NE(help.out.find(".xodr (OpenDRIVE)"), std::string::npos) << help.out;
    const RunResult version = runImport({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, std::string("egomap-import ") + EGOMAP_VERSION + "\n");
}

// Lists of lane types choose the lanes; a good origin is taken (OpenDRIVE ignores it).
TEST(ImportCommand, TakesListsOfLaneTypesAndAnOrigin) {
    const struct {
        std::vector<std::string> options;
        std::string lanes;  // the summary's count
    } cases[] = {
        {{}, "hd_lane.csv 8,"},
        {{"--lane-types", "driving,sidewalk"}, "hd_lane.csv 10,"},
        {{"--lane-types", "Sidewalk"}, "hd_lane.csv 2,"},
        {{"--lane-types", "driving,all"}, "hd_lane.csv 10,"},
        {{"--origin", "-90,180"}, "hd_lane.csv 8,"},
    };
    for (const auto& c : cases) {
        TempDir dir;
        std::vector<std::string> args = {kCrossing, dir.file("map")};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const RunResult r = runImport(args);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.err.find(c.lanes), std::string::npos) << ::testing::PrintToString(c.options) << r.err;
    }
}

TEST(ImportCommand, ReplacesAMapOnlyWithForce) {
    TempDir dir;
    const RunResult first = runImport({kCrossing, dir.file("new/map")});  // folders created
    EXPECT_EQ(first.status, 0) << first.err;
    EXPECT_NE(first.err.find("hd_lane.csv 8"), std::string::npos) << first.err;
    const std::string lanes = readFile(dir.file("new/map/hd_lane.csv"));

    const RunResult again = runImport({kCrossing, dir.file("new/map"), "--max-step", "1"});
    EXPECT_EQ(again.status, 2);
    EXPECT_NE(again.err.find("already holds"), std::string::npos) << again.err;
    EXPECT_EQ(readFile(dir.file("new/map/hd_lane.csv")), lanes);

    const RunResult forced = runImport({kCrossing, dir.file("new/map"), "--max-step=1", "--force"});
    EXPECT_EQ(forced.status, 0) << forced.err;
    EXPECT_NE(readFile(dir.file("new/map/hd_lane.csv")), lanes);
}

}  // namespace
}  // namespace egomap::test
