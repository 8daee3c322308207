// Hostile input and failing outputs, run through the built binary: whatever the files hold,
// the run ends with a clear message and a status that tells the truth, inputs stay as they
// were, and memory does not grow with the length of the recording.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/small_map.h"
#include "egomap/driver/run.h"
#include "support/test_support.h"

namespace egomap {

namespace fs = std::filesystem;
using test::fileExists;
using test::readFile;
using test::runEgomap;
using test::TempDir;

namespace {

const std::string kHeader = "simTime,simFrame,playerId,posX,posY,posH,speedX,speedY,speedH";

// A map folder with the small map and a data folder with the given recording.
struct Folders {
    TempDir dir;
    explicit Folders(const std::string& objState, bool withMap = true) {
        dir.write("map/.keep", "");
        if (withMap)
            for (const auto& [name, text] : kSmallMap) dir.write("map/" + name, text);
        dir.write("data/ObjState.csv", objState);
    }
    std::string map() const { return dir.file("map"); }
    std::string data() const { return dir.file("data"); }
    std::string file(const std::string& name) const { return dir.file("data/" + name); }
};

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

std::vector<std::string> cells(const std::string& line) {
    std::vector<std::string> out;
    std::istringstream in(line);
    for (std::string cell; std::getline(in, cell, ',');) out.push_back(cell);
    if (!line.empty() && line.back() == ',') out.push_back("");
    return out;
}

// Every line of an output has the writer's fixed number of cells.
void expectColumns(const std::string& path, size_t count) {
    for (const std::string& line : lines(readFile(path)))
        EXPECT_EQ(cells(line).size(), count) << path << ": " << line.substr(0, 200);
}

bool runningAsRoot() { return ::geteuid() == 0; }

}  // namespace

// Outputs that cannot be created or written stop the run with a message naming the file and
// a failure status, never 0.
TEST(Faults, OutputsThatCannotBeWritten) {
    const std::string ego = "0.1,1,1,10,0.5,0,0,0,0\n";
    struct {
        const char* name;
        std::string message;  // @ stands for the data folder
        bool needsNonRoot;
        void (*prepare)(const Folders&);
    } cases[] = {
        {"read-only data folder", "Unable to open file: @/EgoMap.csv\n", true,
         [](const Folders& r) { ::chmod(r.data().c_str(), 0555); }},
        {"LaneMap.csv on a full device", "Unable to write file: @/LaneMap.csv\n", false,
         [](const Folders& r) { ASSERT_EQ(::symlink("/dev/full", r.file("LaneMap.csv").c_str()), 0); }},
    };
    for (const auto& k : cases) {
        if (k.needsNonRoot && runningAsRoot()) {
            std::cout << "[ SKIPPED  ] " << k.name << ": permissions do not bind root\n";
            continue;
        }
        Folders r(kHeader + "\n" + ego);
        k.prepare(r);
        auto result = runEgomap({r.map(), r.data(), "0", "0"});
        std::string message = k.message;
        message.replace(message.find('@'), 1, r.data());
        EXPECT_EQ(result.status, 2) << k.name;
        EXPECT_NE(result.err.find(message), std::string::npos) << k.name << ": " << result.err;
    }
}

// A file that fills up while a long run writes it stops the run on one thread and on several,
// where another thread than the run's own writes the files.
TEST(Faults, AFileThatFillsUpPartWayStopsTheRunOnAnyThreads) {
    std::string rows = kHeader + "\n";
    for (int i = 0; i < 20000; ++i) rows += "0." + std::to_string(i) + "," + std::to_string(i) + ",1,10,0.5,0,0,0,0\n";
    for (const char* threads : {"1", "3"}) {
        Folders r(rows);
        ASSERT_EQ(::symlink("/dev/full", r.file("EgoMap.csv").c_str()), 0);
        test::RunSettings settings;
        settings.environment = {{"EGOMAP_THREADS", threads}};
        auto result = runEgomap({r.map(), r.data(), "0", "0"}, settings);
        EXPECT_EQ(result.status, 2) << threads << " threads";
        EXPECT_NE(result.err.find("Unable to write file: " + r.data() + "/EgoMap.csv\n"), std::string::npos)
            << threads << " threads: " << result.err.substr(0, 300);
    }
}

// Frame lines that cannot be written fail the run as a lost output file does; a closed
// standard stream never lets frame lines or messages into an output table.
TEST(Faults, StandardStreamsThatCannotBeWritten) {
    const std::string rows = kHeader + "\n0.1,1,1,10,0.5,0,0,0,0\n0.2,2,2,10,0.5,0,0,0,0\n";
    auto runRedirected = [](const Folders& r, const std::string& redirect) {
        const std::string script = "exec \"$0\" \"$@\" " + redirect;
        return test::runProgram({"/bin/sh", "-c", script, EGOMAP_BINARY, r.map(), r.data(), "0", "0"});
    };
    {
        Folders r(rows);
        auto result = runRedirected(r, ">/dev/full");
        EXPECT_EQ(result.status, 2);
        EXPECT_NE(result.err.find("Unable to write standard output\n"), std::string::npos) << result.err;
    }
    for (const char* redirect : {">&-", "2>&-", ">&- 2>&-"}) {
        Folders r(rows);
        auto result = runRedirected(r, redirect);
        EXPECT_EQ(result.status, 0) << redirect;
        for (const char* name : {"EgoMap.csv", "LaneMap.csv"}) {
            EXPECT_EQ(readFile(r.file(name)).rfind("simTime,simFrame,playerId,", 0), 0u) << redirect << " " << name;
        }
    }
}

// Bytes a recording should not hold: the run either reads them as an ignored column or stops
// with the reader's message; it never crashes.
TEST(Faults, HostileBytesInTheRecording) {
    const std::string million(1000000, ',');
    struct {
        const char* name;
        std::string content;
        int status;
        std::string err;   // expected on standard error (@ is the ObjState.csv path), or empty
        const char* posX;  // the posX cells of the EgoMap rows, when given
    } cases[] = {
        {"NUL in a number", kHeader + "\n0,1,1,1" + std::string(1, '\0') + "0,0,0,0,0,0\n", 2,
         "Too few columns in line 2 in file \"@\".\n", nullptr},
        {"NUL and invalid UTF-8 in an ignored column",
         kHeader + ",note\n0,1,2,1,2,3,0,0,0,\xff\xfe" + std::string(1, '\0') + "\xc3\n", 0, "", nullptr},
        {"invalid UTF-8 as a number", kHeader + "\n0,1,1,\xff\xfe,0,0,0,0,0\n", 2,
         "The integer \"\xff\xfe\" contains an invalid digit in column \"posX\" in file \"@\" in line \"2\".\n",
         nullptr},
        {"lone quote as a number", kHeader + "\n0,1,1,\",0,0,0,0,0\n", 2,
         "The integer \"\"\" contains an invalid digit in column \"posX\" in file \"@\" in line \"2\".\n", nullptr},
        {"lone quote in an ignored column", kHeader + ",\"\n0,1,2,1,2,3,0,0,0,\"\n", 0, "", nullptr},
        {"a million commas in a row", kHeader + "\n0,1,2,1,2,3,0,0,0" + million + "\n", 2,
         "Too many columns in line 2 in file \"@\".\n", nullptr},
        {"a million empty columns", kHeader + million + "\n0,1,2,1,2,3,0,0,0" + million + "\n", 0, "", nullptr},
        // The reader library's decimal reader negates the exponent; the smallest int has no
        // negation, and its loop would never end.
        {"an exponent of the smallest int", kHeader + "\n0,1,1,1e-2147483648,0.5,0,0,0,0\n", 0, "", "0.000000"},
        {"an exponent below the smallest int, then letters", kHeader + "\n0,1,1,-7e-99999999999x,0.5,0,0,0,0\n", 0, "",
         "0.000000"},
        {"an exponent of the smallest int, then a letter", kHeader + "\n0,1,1,1e-2147483648x,0.5,0,0,0,0\n", 2,
         "The integer \"1e-2147483648x\" contains an invalid digit in column \"posX\" in file \"@\" in line \"2\".\n",
         nullptr},
        {"an exponent one above the smallest int", kHeader + "\n0,1,1,.5e-2147483647,0.5,0,0,0,0\n", 0, "", "0.000000"},
    };
    for (const auto& k : cases) {
        Folders r(k.content);
        auto result = runEgomap({r.map(), r.data(), "0", "0"});
        std::string err = k.err;
        if (!err.empty()) err.replace(err.find('@'), 1, r.file("ObjState.csv"));
        EXPECT_EQ(result.status, k.status) << k.name;
        EXPECT_EQ(result.err, err) << k.name;
        EXPECT_EQ(result.out, k.status == 0 ? "simFrame1\n" : "") << k.name;
        if (k.posX) {
            const auto egoLines = lines(readFile(r.file("EgoMap.csv")));
            ASSERT_GT(egoLines.size(), 1u) << k.name;
            for (size_t i = 1; i < egoLines.size(); ++i) EXPECT_EQ(cells(egoLines[i])[3], k.posX) << k.name;
        }
    }
}

namespace {

// The lane, road and crosswalk ids of every EgoMap row, as "lane/road/cross" joined by commas.
std::string lanesRoadsCrosswalks(const std::string& egoMap) {
    std::string ids;
    const auto rows = lines(egoMap);
    for (size_t i = 1; i < rows.size(); ++i) {
        const auto c = cells(rows[i]);
        if (c.size() > 16) ids += (ids.empty() ? "" : ",") + c[6] + "/" + c[10] + "/" + c[16];
    }
    return ids;
}

// The run on the reference path, in this process: every table read again in every frame.
test::RunResult runReference(const Folders& f) {
    std::string program = "egomap", map = f.map(), data = f.data(), x = "0", y = "0";
    char* argv[] = {program.data(), map.data(), data.data(), x.data(), y.data(), nullptr};
    test::RunResult r;
    test::CaptureStream out(std::cout), err(std::cerr);
    r.status = runEgomap(5, argv, MapLookup::reference);
    r.out = out.text();
    r.err = err.text();
    return r;
}

std::string pointList(size_t count, double (*x)(size_t), double (*y)(size_t)) {
    std::string s = "\"[";
    char buf[64];
    for (size_t i = 0; i < count; ++i) {
        const int n = std::snprintf(buf, sizeof buf, "%s[%.15g, %.15g]", i ? ", " : "", x(i), y(i));
        s.append(buf, static_cast<size_t>(n));
    }
    return s + "]\"";
}

}  // namespace

// Map tables with bytes and sizes no map should have: each table yields what its readable
// rows give, with the readers' messages, the run ends with status 0, and the built binary
// writes the bytes of the reference path.
TEST(Faults, HostileMapTables) {
    const std::string laneHeader =
        "lane_id,lane_length,lane_type,lane_width,lane_turn,lane_ref_link,lane_speed_max,lane_speed_min,lane_coords\n";
    const std::string laneRest = ",100.0,1,3.5,0,10,60,20,\"[[0, 0.5], [50, 0.5], [100, 0.5]]\"";
    const std::string noLanes = "没有读取到车道信息。\n";
    const std::string million(1000000, ',');
    // One traffic light, its lane list padded with a million empty elements.
    const std::string light =
        "trafficlight_id,trafficlight_ref_link,trafficlight_ref_lane,trafficlight_type,trafficlight_head,"
        "trafficlight_coords\n3,10,\"[101" +
        million + "]\",4,\"[1,2]\",\"[[80, 6], [81, 6], [81, 7], [80, 7]]\"\n";
    std::string invalidRefs;
    for (int i = 1; i < 1000000; ++i) invalidRefs += "Invalid ref value: \n";  // the empty elements
    // Link 10 drawn with a million vertices: a line longer than 2^24 - 1 characters.
    const std::string link =
        "link_id,link_fc,link_type,link_speed_max,link_speed_min,link_direction,link_lanenum,link_coords\n"
        "10,2,1,60.5,20,1,2," +
        pointList(
            1000000, [](size_t i) { return static_cast<double>(i) * 1.0000000000001e-4; },
            [](size_t i) { return static_cast<double>(i % 2) * 1e-9; }) +
        "\n";
    ASSERT_GT(link.size(), size_t{1} << 24);
    // A crosswalk ringing the ego with a million vertices.
    const std::string crosswalk =
        "cross_id,cross_coords\n8," +
        pointList(
            1000000, [](size_t i) { return 10 + 0.9 * std::cos(static_cast<double>(i) * 6.283185307e-6); },
            [](size_t i) { return 0.5 + 0.9 * std::sin(static_cast<double>(i) * 6.283185307e-6); }) +
        "\n";
    const std::string laneLine = "101,100.0,1,3.5,\xff\xfe,10,60,20,\"[[0, 0.5]]\"";
    struct {
        const char* name;
        const char* table;
        std::string content;
        std::string err;
        const char* ids;  // lane/road/crosswalk of every EgoMap row
    } cases[] = {
        {"NUL inside an id", "hd_lane.csv", laneHeader + "1" + std::string(1, '\0') + "01" + laneRest + "\n", "",
         "1/10/20000,1/10/20000"},
        {"NUL in a header name", "hd_lane.csv",
         "lane_id" + std::string(1, '\0') + laneHeader.substr(7) + "101" + laneRest + "\n",
         "车道信息csv文件中未找到列名为 lane_id 的列。\n" + noLanes, ""},
        {"invalid UTF-8 in a number", "hd_lane.csv", laneHeader + laneLine + "\n",
         "解析错误，跳过行: " + laneLine + "\n错误信息: stoi\n" + noLanes, ""},
        {"lone quote", "hd_lane.csv", laneHeader + "101,\"" + laneRest.substr(1) + "\n",
         "字段数量不足，跳过行: 101,\"" + laneRest.substr(1) + "\n" + noLanes, ""},
        {"a million commas outside quotes", "hd_lane.csv", laneHeader + "101" + laneRest + million + "\n", "",
         "101/10/20000,101/10/20000"},
        {"a million commas in a reference list", "hd_trafficlight.csv", light, invalidRefs, "101/10/20000"},
        {"a link of a million points", "hd_link.csv", link, "", "101/10/20000,101/10/20000"},
        {"a crosswalk of a million points", "hd_crosswalks.csv", crosswalk, "", "101/10/8,101/10/8"},
    };
    for (const auto& k : cases) {
        Folders f(kHeader + "\n0.1,1,1,10,0.5,0,0,0,0\n");
        f.dir.write(std::string("map/") + k.table, k.content);
        const auto reference = runReference(f);
        const std::string referenceEgoMap = readFile(f.file("EgoMap.csv"));
        const std::string referenceLaneMap = readFile(f.file("LaneMap.csv"));
        const auto result = runEgomap({f.map(), f.data(), "0", "0"});
        EXPECT_EQ(result.status, 0) << k.name;
        EXPECT_EQ(result.out, "simFrame1\n") << k.name;
        EXPECT_TRUE(result.err == k.err) << k.name << ": " << result.err.substr(0, 300);
        EXPECT_EQ(lanesRoadsCrosswalks(readFile(f.file("EgoMap.csv"))), k.ids) << k.name;
        EXPECT_EQ(reference.status, result.status) << k.name;
        EXPECT_TRUE(reference.out == result.out && reference.err == result.err) << k.name;
        EXPECT_EQ(referenceEgoMap, readFile(f.file("EgoMap.csv"))) << k.name;
        EXPECT_EQ(referenceLaneMap, readFile(f.file("LaneMap.csv"))) << k.name;
    }
}

// A map folder that does not exist: every ego frame reports every table it cannot open and
// gives no row; the run goes on to the end.
TEST(Faults, MissingMapFolder) {
    Folders f(kHeader + "\n0.1,1,1,10,0.5,0,0,0,0\n0.2,2,2,10,0.5,0,0,0,0\n0.3,3,1,10,0.5,0,0,0,0\n", false);
    const std::string map = f.dir.file("no-such-map");
    const auto result = runEgomap({map, f.data(), "0", "0"});
    std::string frame;
    const std::pair<const char*, const char*> tables[] = {
        {"道路", "hd_link.csv"},           {"车道", "hd_lane.csv"},       {"路口", "hd_intersections.csv"},
        {"人行横道", "hd_crosswalks.csv"}, {"停止线", "hd_stopline.csv"}, {"交通信号灯", "hd_trafficlight.csv"},
        {"交通标牌", "hd_sign.csv"}};
    const char* const none[] = {"没有读取到道路信息。",      "没有读取到车道信息。",       "没有读取到路口信息。",
                                "没有读取到人行横道信息。",  "没有读取到车道停止线信息。", "没有读取到交通信号灯信息。",
                                "没有读取到交通标识牌信息。"};
    for (size_t i = 0; i < 7; ++i)
        frame += std::string("无法打开") + tables[i].first + "信息csv文件: " + map + "/" + tables[i].second + "\n" +
                 none[i] + "\n";
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, "simFrame1\nsimFrame2\nsimFrame3\n");
    EXPECT_EQ(result.err, frame + frame);
    EXPECT_EQ(lines(readFile(f.file("EgoMap.csv"))).size(), 1u);
    EXPECT_EQ(lines(readFile(f.file("LaneMap.csv"))).size(), 1u);
}

// Offsets and positions at the edge of the double range give infinite or not-a-number
// positions; the run goes through every frame and writes them as they are.
TEST(Faults, OffsetsAtTheEdgeOfTheDoubleRange) {
    struct {
        const char* offset;
        const char* posX;
        const char* written;  // the posX cell of every EgoMap row
    } cases[] = {
        {"nan", "10", "nan"},
        {"inf", "10", "inf"},
        {"1e308", "1.7e308", "inf"},
        {"-1e308", "-1.7e308", "-inf"},
    };
    for (const auto& k : cases) {
        std::string rows = kHeader + "\n";
        for (int frame = 1; frame <= 3; ++frame)
            rows += "0." + std::to_string(frame) + "," + std::to_string(frame) + ",1," + k.posX + ",0.5,0,0,0,0\n";
        Folders r(rows);
        auto result = runEgomap({r.map(), r.data(), k.offset, "0"});
        EXPECT_EQ(result.status, 0) << k.offset << " " << k.posX << ": " << result.err;
        EXPECT_EQ(result.out, "simFrame1\nsimFrame2\nsimFrame3\n") << k.offset;
        expectColumns(r.file("EgoMap.csv"), 36);
        expectColumns(r.file("LaneMap.csv"), 15);
        const auto egoLines = lines(readFile(r.file("EgoMap.csv")));
        EXPECT_GE(egoLines.size(), 4u) << k.offset << ": a row for every frame";
        for (size_t i = 1; i < egoLines.size(); ++i) EXPECT_EQ(cells(egoLines[i])[3], k.written) << k.offset;
    }
}

namespace {

struct FileState {
    std::string bytes;
    long long mtimeNs;
    bool operator==(const FileState& o) const { return bytes == o.bytes && mtimeNs == o.mtimeNs; }
};

std::map<std::string, FileState> snapshot(const std::string& root) {
    std::map<std::string, FileState> files;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        struct stat st;
        if (::lstat(entry.path().c_str(), &st) != 0) continue;
        // A folder's time changes with the files created in it; its files are compared instead.
        if (S_ISDIR(st.st_mode)) continue;
        files[fs::relative(entry.path(), root).string()] = {
            S_ISREG(st.st_mode) ? readFile(entry.path().string()) : std::string("<not a file>"),
            st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec};
    }
    return files;
}

}  // namespace

// A run reads its inputs and writes EgoMap.csv and LaneMap.csv, and nothing else: every
// other file keeps its bytes and its modification time, also when the map and the data are
// one folder and when the run stops halfway.
TEST(Faults, InputsStayUntouchedAndOutputsAreTheOnlyFilesWritten) {
    const std::string rows = kHeader + "\n0.1,1,1,10,0.5,0,0,0,0\n0.2,2,2,30,3,0,0,0,0\n0.3,3,1,60,3.5,0,0,0,0\n";
    struct {
        const char* name;
        std::string objState;
        bool oneFolder;
    } cases[] = {
        {"separate folders", rows, false},
        {"map and data in one folder", rows, true},
        {"run stopped by a bad row", rows + "0.4,4,1,x,0,0,0,0,0\n", false},
    };
    for (const auto& k : cases) {
        Folders r(k.objState);
        std::string data = r.data();
        if (k.oneFolder) {
            for (const auto& [name, text] : kSmallMap) r.dir.write("data/" + name, text);
        }
        const auto before = snapshot(r.dir.path());
        auto result = runEgomap({k.oneFolder ? data : r.map(), data, "0", "0"});
        EXPECT_NE(result.status, 1) << k.name;
        const auto after = snapshot(r.dir.path());
        for (const auto& [path, state] : before) {
            auto it = after.find(path);
            ASSERT_NE(it, after.end()) << k.name << ": " << path << " is gone";
            EXPECT_TRUE(it->second == state) << k.name << ": " << path << " changed";
        }
        std::vector<std::string> added;
        for (const auto& [path, state] : after)
            if (!before.count(path)) added.push_back(path);
        EXPECT_EQ(added, (std::vector<std::string>{"data/EgoMap.csv", "data/LaneMap.csv"})) << k.name;
    }
}

namespace {

struct Measured {
    int status = -1;
    long maxRssKb = 0;
};

// Runs egomap with standard output and error thrown away and returns its peak resident set.
// A child's peak counts the memory of the process it was forked from, so egomap is started
// by a small shell that leaves it behind; this process, made its subreaper, then collects it
// and its own peak. The sanitizers' quarantine of freed memory is kept small so that it does
// not pass for growth.
Measured runMeasured(const std::vector<std::string>& args) {
    std::vector<std::string> all{"/bin/sh", "-c", "\"$0\" \"$@\" >/dev/null 2>&1 & echo $!", EGOMAP_BINARY};
    all.insert(all.end(), args.begin(), args.end());
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) return {};
    ::prctl(PR_SET_CHILD_SUBREAPER, 1);
    pid_t shell = fork();
    if (shell == 0) {
        ::dup2(pipeFds[1], 1);
        ::close(pipeFds[0]);
        const char* asan = std::getenv("ASAN_OPTIONS");
        // AddressSanitizer keeps freed memory aside, also on every thread of its own: without
        // that, the peak grows with what a run holds, not with the memory it frees.
        std::string options = std::string(asan ? asan : "") + ":quarantine_size_mb=0:thread_local_quarantine_size_kb=0";
        ::setenv("ASAN_OPTIONS", options.c_str(), 1);
        // The rows looked up ahead grow with the thread count; on two threads they are fewer
        // than the small recording's, so that both runs hold a full look-ahead on any machine.
        ::setenv("EGOMAP_THREADS", "2", 1);
        std::vector<char*> argv;
        for (const std::string& a : all) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        _exit(127);
    }
    ::close(pipeFds[1]);
    std::string pidText;
    char buf[64];
    for (ssize_t n; (n = ::read(pipeFds[0], buf, sizeof buf)) > 0;) pidText.append(buf, static_cast<size_t>(n));
    ::close(pipeFds[0]);
    ::waitpid(shell, nullptr, 0);
    Measured m;
    const pid_t run = static_cast<pid_t>(std::atol(pidText.c_str()));
    int wstatus = 0;
    struct rusage usage {};
    if (run > 0 && ::wait4(run, &wstatus, 0, &usage) == run) {
        m.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
        m.maxRssKb = usage.ru_maxrss;
    }
    ::prctl(PR_SET_CHILD_SUBREAPER, 0);
    return m;
}

// Writes a recording of the given number of rows, every thousandth an ego frame on the map,
// each row padded by an ignored column of the given length.
void writeRecording(const std::string& path, long rows, size_t padding) {
    std::ofstream out(path, std::ios::binary);
    out << kHeader << ",pad\n";
    const std::string pad(padding, 'p');
    for (long i = 0; i < rows; ++i) {
        out << i * 0.01 << ',' << i << ',' << (i % 1000 == 0 ? 1 : 2) << ",10,0.5,0,0,0,0," << pad << '\n';
    }
}

}  // namespace

// A recording of a million rows is streamed: the peak memory of the run is about that of a
// run over ten thousand rows. Both files have the same size, so that the reader's buffer,
// which fills with the first megabytes of a file, weighs the same in both.
TEST(Faults, MillionRowRecordingRunsInFlatMemory) {
    Folders small(""), large("");
    writeRecording(large.file("ObjState.csv"), 1000000, 0);
    writeRecording(small.file("ObjState.csv"), 10000, fs::file_size(large.file("ObjState.csv")) / 10000 - 30);
    const Measured a = runMeasured({small.map(), small.data(), "0", "0"});
    const Measured b = runMeasured({large.map(), large.data(), "0", "0"});
    ASSERT_EQ(a.status, 0);
    ASSERT_EQ(b.status, 0);
    EXPECT_EQ(lines(readFile(large.file("LaneMap.csv"))).size(), lines(readFile(small.file("LaneMap.csv"))).size());
    const double ratio = static_cast<double>(b.maxRssKb) / static_cast<double>(a.maxRssKb);
    std::cout << "peak RSS: 10,000 rows " << a.maxRssKb << " kB, 1,000,000 rows " << b.maxRssKb << " kB (ratio "
              << ratio << ")\n";
    EXPECT_LT(ratio, 1.25);
}

}  // namespace egomap
