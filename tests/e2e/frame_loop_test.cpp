// The command line and the frame loop, run through the built binary.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support/test_support.h"

namespace egomap {

using test::kEgoMapHeader;
using test::kLaneMapHeader;
using test::kObjStateHeader;
using test::fileExists;
using test::readFile;
using test::runEgomap;
using test::TempDir;

namespace {


// Drives the built program with small recordings and checks its exit status, its two streams and
// the tables it writes. A Case lays out a map folder without tables and a data folder holding the
// recording; the test then starts the program on them and reads the outputs from that same data
// folder. The statuses expected are 0 for a finished run, 1 for a wrong command line and 2 for a
// run that failed. The recordings hold no row of player 1, the ego in the map tests, so the empty
// map folder brings no messages about tables.
struct Case {
    TempDir dir;
    explicit Case(const std::string& objState) {
        dir.write("map/.keep", "");
        dir.write("data/ObjState.csv", objState);
    }
    std::string map() const { return dir.file("map"); }
    std::string data() const { return dir.file("data"); }
    std::string out(const std::string& name) const { return dir.file("data/" + name); }
};

}  // namespace

TEST(CommandLine, TooFewArgumentsPrintUsageAndCreateNothing) {
    for (int count : {0, 1, 2, 3}) {
        Case c(kObjStateHeader);
        std::vector<std::string> args{c.map(), c.data(), "0", "0"};
        // Keeps the first words only: with a count of 3, just the second offset is left out.
        args.resize(count);
        auto r = runEgomap(args);
        EXPECT_EQ(r.status, 1) << count;
        EXPECT_EQ(r.err, std::string("Usage: ") + EGOMAP_BINARY +
                             " <mapCsv_path> <csv_data_path> <X_OFFSET> <Y_OFFSET>\n");
        EXPECT_EQ(r.out, "");
        EXPECT_FALSE(fileExists(c.out("EgoMap.csv")));
        EXPECT_FALSE(fileExists(c.out("LaneMap.csv")));
    }
}

// An option counts only when it is the single argument and matches to the letter, so a trailing
// space, capitals or a longer word give the usage line and status 1. Usage goes to standard error
// when the command line is wrong, but to standard output as the first line of the help.
TEST(CommandLine, HelpAndVersionOnlyAsTheOneArgument) {
    const std::string usage =
        std::string("Usage: ") + EGOMAP_BINARY + " <mapCsv_path> <csv_data_path> <X_OFFSET> <Y_OFFSET>\n";
    struct {
        std::vector<std::string> args;
        int status;
        const char* out;  // "help": the usage line first, then the help; "": nothing
    } cases[] = {
        {{"--help"}, 0, "help"},
        {{"--version"}, 0, "egomap " EGOMAP_VERSION "\n"},
        {{"--help", "extra"}, 1, ""},
        {{"--version", "--help"}, 1, ""},
        {{"--help", "a", "b"}, 1, ""},
        {{"--version", "--help", "x"}, 1, ""},
        {{"-h"}, 1, ""},
        {{"--HELP"}, 1, ""},
        {{"--help "}, 1, ""},
        {{"--versions"}, 1, ""},
        {{"help"}, 1, ""},
    };
    for (const auto& k : cases) {
        const std::string what = k.args.front() + " and " + std::to_string(k.args.size() - 1) + " more";
        auto r = runEgomap(k.args);
        EXPECT_EQ(r.status, k.status) << what;
        if (k.status == 1) {
            EXPECT_EQ(r.err, usage) << what;
            EXPECT_EQ(r.out, "") << what;
        } else if (std::string(k.out) == "help") {
            EXPECT_EQ(r.err, "") << what;
            EXPECT_EQ(r.out.rfind(usage, 0), 0u) << r.out;
            // Only key words are looked for, so the help can be reworded without touching this
            // test.
            for (const char* word : {"mapCsv_path", "csv_data_path", "X_OFFSET", "EgoMap.csv", "LaneMap.csv",
                                     "ObjState.csv", "--version", "man egomap", "README"}) {
                EXPECT_NE(r.out.find(word), std::string::npos) << word;
            }
        } else {
            EXPECT_EQ(r.err, "") << what;
            EXPECT_EQ(r.out, k.out) << what;
        }
    }
}

// With five words or more, --help is a map folder like any other: the run goes ahead.
TEST(CommandLine, HelpAmongFourArgumentsIsARun) {
    Case c(kObjStateHeader);
    auto r = runEgomap({"--help", c.data(), "0", "0"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(readFile(c.out("EgoMap.csv")), kEgoMapHeader);
    // The data folder does not exist here. The failure names ObjState.csv inside it, which shows
    // that --version was taken as the map folder and the second word as the data folder.
    r = runEgomap({"--version", c.dir.file("none"), "0", "0"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(c.dir.file("none/ObjState.csv")), std::string::npos) << r.err;
}

TEST(CommandLine, HelpAndVersionThatCannotBeWrittenFail) {
    for (const char* option : {"--help", "--version"}) {
        // The shell replaces itself with the program, so the status seen is the program's own.
        // Writes to /dev/full fail for lack of space, and the program can report that only if it
        // flushes and checks the stream before it exits.
        auto r = test::runProgram({"/bin/sh", "-c", "exec \"$0\" \"$1\" >/dev/full", EGOMAP_BINARY, option});
        EXPECT_EQ(r.status, 2) << option;
        EXPECT_EQ(r.err, "Unable to write standard output\n") << option;
    }
}

TEST(CommandLine, HeaderOnlyInputWritesHeadersOnly) {
    Case c(kObjStateHeader);
    // Words after the fourth argument are ignored. With no rows there are no frame lines either.
    auto r = runEgomap({c.map(), c.data(), "0", "0", "extra", "args"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(readFile(c.out("EgoMap.csv")), kEgoMapHeader);
    EXPECT_EQ(readFile(c.out("LaneMap.csv")), kLaneMapHeader);
}

// As with std::stod, leading blanks are skipped and reading stops at the first character that does
// not fit: "2.5m" is 2.5 and "0x10" is 16. Text without a number fails, and so do values outside
// the double range, whether too large (1e999) or too small (1e-400).
TEST(CommandLine, OffsetsAreReadLikeStod) {
    struct {
        const char* x;
        const char* y;
        int status;
    } cases[] = {{"2.5m", "0", 0},   {" -3", "1e3", 0}, {"0x10", "inf", 0}, {"abc", "0", 2},
                 {"0", "", 2},       {"1e999", "0", 2}, {"0", "1e-400", 2}};
    for (const auto& k : cases) {
        Case c(kObjStateHeader);
        auto r = runEgomap({c.map(), c.data(), k.x, k.y});
        EXPECT_EQ(r.status, k.status) << k.x << " " << k.y;
        if (k.status != 0) {
            EXPECT_NE(r.err.find("OFFSET"), std::string::npos) << r.err;
            // Offsets are read before the outputs are opened, so a bad one leaves no EgoMap.csv
            // behind.
            EXPECT_FALSE(fileExists(c.out("EgoMap.csv")));
        }
    }
}

// Each row prints its frame number, whatever the player, and the numbers need not rise. They
// appear in the default stream format with six significant digits, so 2500000 becomes 2.5e+06
// while 0.5 and 120 stay as written.
TEST(FrameLoop, EveryRowGetsItsFrameLine) {
    Case c(kObjStateHeader +
           "0.1,42,2,1,2,0,0,0,0\n"
           "0.2,0.5,3,1,2,0,0,0,0\n"
           "0.3,2500000,2,1,2,0,0,0,0\n"
           "0.4,120,7,1,2,0,0,0,0\n");
    auto r = runEgomap({c.map(), c.data(), "0", "0"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "simFrame42\nsimFrame0.5\nsimFrame2.5e+06\nsimFrame120\n");
    EXPECT_EQ(readFile(c.out("EgoMap.csv")), kEgoMapHeader);
}

// Columns are found by their header names, not by position, and an unknown column is skipped.
TEST(FrameLoop, ColumnsInAnyOrderWithExtrasGiveTheSameFrames) {
    Case plain(kObjStateHeader + "0.1,7,2,1,2,0,0,0,0\n0.2,8,2,1,2,0,0,0,0\n");
    Case shuffled(
        "extra,speedH,posH,posY,posX,playerId,simFrame,simTime,speedY,speedX\n"
        "x,0,0,2,1,2,7,0.1,0,0\n"
        "y,0,0,2,1,2,8,0.2,0,0\n");
    auto a = runEgomap({plain.map(), plain.data(), "0", "0"});
    auto b = runEgomap({shuffled.map(), shuffled.data(), "0", "0"});
    EXPECT_EQ(a.status, 0);
    EXPECT_EQ(b.status, 0);
    EXPECT_EQ(a.out, b.out);
    // Comparing with the literal text as well rules out two runs that are wrong in the same way.
    EXPECT_EQ(a.out, "simFrame7\nsimFrame8\n");
}

TEST(FrameLoop, ReaderErrorsGiveTheLibraryMessageAndStatus2) {
    const std::string h = kObjStateHeader;
    struct {
        const char* name;
        std::string content;  // nullptr-like "<none>" means no file
        std::string message;
        // Errors in the file or its header come before the outputs are opened, so no table exists.
        // Errors in a row come after, and leave a table holding just its header.
        bool outputsExist;
    } cases[] = {
        {"no file", "<none>", "Can not open file \"@\" because \"No such file or directory\".", false},
        {"empty", "", "Header missing in file \"@\".", false},
        {"missing column", "simTime,simFrame,playerId,posX,posY,posH,speedX,speedY\n",
         "Missing column \"speedH\" in header of file \"@\".", false},
        {"duplicated column", "simTime,simFrame,playerId,posX,posY,posH,speedX,speedY,speedH,posX\n",
         "Duplicated column \"posX\" in header of file \"@\".", false},
        {"too few", h + "0,1,2,3,4,5,6,7\n", "Too few columns in line 2 in file \"@\".", true},
        {"too many", h + "0,1,2,3,4,5,6,7,8,9\n", "Too many columns in line 2 in file \"@\".", true},
        {"bad double", h + "0,1,2,x,4,5,6,7,8\n",
         "The integer \"x\" contains an invalid digit in column \"posX\" in file \"@\" in line \"2\".", true},
        {"overflow", h + "0,1,99999999999,3,4,5,6,7,8\n",
         "The integer \"99999999999\" overflows in column \"playerId\" in file \"@\" in line \"2\".", true},
        {"underflow", h + "0,1,-99999999999,3,4,5,6,7,8\n",
         "The integer \"-99999999999\" underflows in column \"playerId\" in file \"@\" in line \"2\".", true},
        {"long line", h + std::string(1 << 24, '1') + "\n",
         "Line number 2 in file \"@\" exceeds the maximum length of 2^24-1.", true},
    };
    for (const auto& k : cases) {
        TempDir dir;
        dir.write("map/.keep", "");
        // Makes the data folder exist even in the case without a recording, so that only the file
        // is missing.
        dir.write("data/.keep", "");
        if (k.content != "<none>") dir.write("data/ObjState.csv", k.content);
        const std::string obj = dir.file("data/ObjState.csv");
        auto r = runEgomap({dir.file("map"), dir.file("data"), "0", "0"});
        std::string message = k.message;
        message.replace(message.find('@'), 1, obj);
        EXPECT_EQ(r.status, 2) << k.name;
        // The whole of standard error is compared, so an additional message would fail the case
        // too.
        EXPECT_EQ(r.err, message + "\n") << k.name;
        EXPECT_EQ(fileExists(dir.file("data/EgoMap.csv")), k.outputsExist) << k.name;
        if (k.outputsExist) {
            EXPECT_EQ(readFile(dir.file("data/EgoMap.csv")), kEgoMapHeader) << k.name;
        }
    }
}

TEST(FrameLoop, OutputThatCannotBeOpenedOrWrittenFails) {
    {
        Case c(kObjStateHeader);
        auto r = runEgomap({c.map(), c.dir.file("nowhere"), "0", "0"});
        EXPECT_EQ(r.status, 2);
    }
    {
        Case c(kObjStateHeader + "0.1,1,2,1,2,0,0,0,0\n");
        // The link can be opened like an ordinary file and fails only when data is written, which
        // gives "Unable to write" instead of "Unable to open".
        ASSERT_EQ(::symlink("/dev/full", c.out("EgoMap.csv").c_str()), 0);
        auto r = runEgomap({c.map(), c.data(), "0", "0"});
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err, "Unable to write file: " + c.out("EgoMap.csv") + "\n");
    }
    {
        Case c(kObjStateHeader);
        // A folder in the place of the table cannot be opened for writing, not even by root, so
        // this case needs no permission check.
        ASSERT_EQ(::mkdir(c.out("LaneMap.csv").c_str(), 0755), 0);
        auto r = runEgomap({c.map(), c.data(), "0", "0"});
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err, "Unable to open file: " + c.out("LaneMap.csv") + "\n");
        // EgoMap.csv is opened first and already has its header on disk when LaneMap.csv stops the
        // run.
        EXPECT_EQ(readFile(c.out("EgoMap.csv")), kEgoMapHeader);
    }
}

}  // namespace egomap
