// Map tables that change while a run goes on: deleted, emptied, cut off, rewritten in place,
// replaced or made unreadable between two ego frames, and put back before a third. The run
// goes on with the readers' and queries' messages, and the built binary (fast path) writes
// the same bytes as the reference path, which reads every table again in every frame, at
// any number of threads: each frame sees the tables as they are when its turn comes.
//
// A run is held between two frames through its standard output: a pipe of one page, which
// the frame lines of a block of other players' rows overfill, keeps the run inside that
// block until the test, having changed the map, reads on.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "egomap/driver/run.h"
#include "e2e/small_map.h"
#include "support/test_support.h"

namespace egomap {

using test::readFile;
using test::TempDir;

namespace {

const std::string kHeader = test::kObjStateHeader;

// Ego frames 1, 2 and 3 at the same place on lane 101, each pair parted by a block of
// `blockRows` rows of player 2, whose frame lines are "simFrame1000" and on.
std::string recording(int blockRows) {
    std::string rows = kHeader;
    int other = 1000;
    for (int ego = 1; ego <= 3; ++ego) {
        rows += "0." + std::to_string(ego) + "," + std::to_string(ego) + ",1,10,0.5,0,0,0,0\n";
        if (ego < 3)
            for (int i = 0; i < blockRows; ++i) rows += "0.9," + std::to_string(other++) + ",2,0,0,0,0,0,0\n";
    }
    return rows;
}

struct Outcome {
    int status = -1;
    std::string out, err, egoMap, laneMap;
};

// Starts a run on dir's map and data with its standard output on a small pipe, and calls
// change(0) while it is held after ego frame 1 and change(1) while held after frame 2. The
// built binary runs with EGOMAP_THREADS set to `threads` (left as it is for 0).
template <class Change>
Outcome runWithChanges(const TempDir& dir, bool fastBinary, Change change, int threads = 0) {
    int fds[2];
    if (::pipe(fds) != 0) return {};
    const int capacity = ::fcntl(fds[1], F_SETPIPE_SZ, 4096);
    const int blockRows = (capacity > 0 ? capacity : 65536) / 10 + 100;
    dir.write("data/ObjState.csv", recording(blockRows));
    // Tables are kept by the fast path once their times lie clearly in the past.
    std::this_thread::sleep_for(std::chrono::milliseconds(120));

    const std::string map = dir.file("map"), data = dir.file("data");
    std::cout.flush();
    std::cerr.flush();
    const pid_t pid = fork();
    if (pid == 0) {
        ::dup2(fds[1], 1);
        ::close(fds[0]);
        ::close(fds[1]);
        const int err = ::open(dir.file("stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(err, 2);
        std::vector<std::string> args{EGOMAP_BINARY, map, data, "0", "0"};
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        if (fastBinary) {
            if (threads > 0) ::setenv("EGOMAP_THREADS", std::to_string(threads).c_str(), 1);
            ::execv(argv[0], argv.data());
            _exit(127);
        }
        const int status = runEgomap(5, argv.data(), MapLookup::reference);
        std::cout.flush();
        _exit(status);
    }
    ::close(fds[1]);

    Outcome o;
    auto readThrough = [&](const std::string& line) {
        char c;
        while (o.out.size() < line.size() || o.out.compare(o.out.size() - line.size(), line.size(), line) != 0) {
            if (::read(fds[0], &c, 1) != 1) return;
            o.out += c;
        }
    };
    // Once a line after the frame's own is in the pipe, the frame's lookups are done, and the
    // block, longer than the pipe holds, keeps the run from the next ego frame.
    auto waitForBlock = [&] {
        for (int waited = 0; waited < 20000; ++waited) {
            int queued = 0;
            if (::ioctl(fds[0], FIONREAD, &queued) == 0 && queued > 0) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    };
    for (int pause = 0; pause < 2; ++pause) {
        readThrough("simFrame" + std::to_string(pause + 1) + "\n");
        EXPECT_TRUE(waitForBlock()) << "the run did not go on after ego frame " << pause + 1;
        change(pause);
    }
    char buf[4096];
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) o.out.append(buf, static_cast<size_t>(n));
    ::close(fds[0]);
    int wstatus = 0;
    ::waitpid(pid, &wstatus, 0);
    o.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
    o.err = readFile(dir.file("stderr"));
    o.egoMap = readFile(dir.file("data/EgoMap.csv"));
    o.laneMap = readFile(dir.file("data/LaneMap.csv"));
    return o;
}

void replaceAll(std::string& text, const std::string& from, const std::string& to) {
    for (size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
        text.replace(at, from.size(), to);
}

// The lane_id and road_id cells of the EgoMap rows of one frame ("2.000000"), as
// "lane/road" joined by commas.
std::string lanesAndRoadsOfFrame(const std::string& egoMap, const std::string& frame) {
    std::string ids;
    size_t start = egoMap.find('\n') + 1;
    while (start < egoMap.size()) {
        const size_t end = egoMap.find('\n', start);
        std::vector<std::string> cells;
        size_t from = start;
        for (size_t comma; (comma = egoMap.find(',', from)) < end; from = comma + 1)
            cells.push_back(egoMap.substr(from, comma - from));
        if (cells.size() > 10 && cells[1] == frame) ids += (ids.empty() ? "" : ",") + cells[6] + "/" + cells[10];
        start = end + 1;
    }
    return ids;
}

// Makes TempDir create its folders under base (unless empty) while it lives.
class TemporaryFolderIn {
public:
    explicit TemporaryFolderIn(const std::string& base) {
        const char* old = std::getenv("TMPDIR");
        had_ = old != nullptr;
        if (had_) old_ = old;
        if (!base.empty()) ::setenv("TMPDIR", base.c_str(), 1);
    }
    ~TemporaryFolderIn() {
        if (had_)
            ::setenv("TMPDIR", old_.c_str(), 1);
        else
            ::unsetenv("TMPDIR");
    }

private:
    bool had_ = false;
    std::string old_;
};

void writeFile(const std::string& path, const std::string& text) {
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
}

}  // namespace

TEST(MapChanges, TablesChangedBetweenFramesAreReadAsTheyAreNow) {
    const std::string lanes = kSmallMap.at("hd_lane.csv");
    const std::string links = kSmallMap.at("hd_link.csv");
    struct Case {
        const char* name;
        void (*change)(const std::string& map);
        const char* err;             // written in frame 2, with @ for the map folder
        const char* frame2;          // lane and road ids of the frame 2 rows
        bool needsNonRoot;
    };
    const Case cases[] = {
        {"lane table deleted", [](const std::string& m) { std::remove((m + "/hd_lane.csv").c_str()); },
         "无法打开车道信息csv文件: @/hd_lane.csv\n没有读取到车道信息。\n", "", false},
        {"lane table emptied", [](const std::string& m) { ::truncate((m + "/hd_lane.csv").c_str(), 0); },
         "车道信息csv文件为空或无法读取表头。\n没有读取到车道信息。\n", "", false},
        {"lane table cut inside its first row",
         [](const std::string& m) {
             const std::string t = kSmallMap.at("hd_lane.csv");
             ::truncate((m + "/hd_lane.csv").c_str(), static_cast<off_t>(t.find('\n') + 12));
         },
         "字段数量不足，跳过行: 101,100.0,1\n没有读取到车道信息。\n", "", false},
        {"lane table rewritten in place, same size and modification time",
         [](const std::string& m) {
             const std::string path = m + "/hd_lane.csv";
             struct stat before;
             ::stat(path.c_str(), &before);
             std::string t = kSmallMap.at("hd_lane.csv");
             t.replace(t.find("\n101,") + 1, 3, "109");
             writeFile(path, t);
             const struct timespec times[2] = {before.st_atim, before.st_mtim};
             ::utimensat(AT_FDCWD, path.c_str(), times, 0);
         },
         "", "109/10,109/10", false},
        {"link table replaced by a rename",
         [](const std::string& m) {
             std::string t = kSmallMap.at("hd_link.csv");
             t.replace(t.find("\n10,") + 1, 2, "12");
             writeFile(m + "/new_link.csv", t);
             std::rename((m + "/new_link.csv").c_str(), (m + "/hd_link.csv").c_str());
         },
         "", "101/12,101/12", false},
        {"lane table replaced by a folder",
         [](const std::string& m) {
             std::remove((m + "/hd_lane.csv").c_str());
             ::mkdir((m + "/hd_lane.csv").c_str(), 0755);
         },
         "车道信息csv文件为空或无法读取表头。\n没有读取到车道信息。\n", "", false},
        {"lane table made unreadable", [](const std::string& m) { ::chmod((m + "/hd_lane.csv").c_str(), 0); },
         "无法打开车道信息csv文件: @/hd_lane.csv\n没有读取到车道信息。\n", "", true},
    };
    // The fast path trusts the kernel's change reports on local file systems and looks at
    // every file elsewhere, and also where the path to the map holds a symbolic link. So the
    // runs go in the temporary folder, in /dev/shm (a tmpfs, local wherever the temporary
    // folder lies) and behind a link to the temporary folder.
    const TempDir linkFolder;
    const std::string linked = linkFolder.file("linked");
    ASSERT_EQ(::symlink(std::filesystem::temp_directory_path().c_str(), linked.c_str()), 0);
    std::vector<std::string> bases{"", linked};
    if (std::filesystem::is_directory("/dev/shm")) bases.push_back("/dev/shm");
    for (const std::string& base : bases) {
        const TemporaryFolderIn scoped(base);
        for (const Case& k : cases) {
            if (k.needsNonRoot && ::geteuid() == 0) {
                std::cout << "[ SKIPPED  ] " << k.name << ": permissions do not bind root\n";
                continue;
            }
            // The reference path, then the built binary: with its default thread count, and in
            // the temporary folder also sequentially and on small pools.
            std::vector<int> runs{-1, 0};
            if (base.empty()) runs.insert(runs.end(), {1, 2, 3});
            std::vector<Outcome> outcomes;
            for (int threads : runs) {
                const bool fast = threads >= 0;
                TempDir dir;
                for (const auto& [name, text] : kSmallMap) dir.write("map/" + name, text);
                const std::string map = dir.file("map");
                Outcome o = runWithChanges(
                    dir, fast,
                    [&](int pause) {
                        if (pause == 0) {
                            k.change(map);
                            return;
                        }
                        // Back as it was before frame 3.
                        ::chmod((map + "/hd_lane.csv").c_str(), 0644);
                        ::rmdir((map + "/hd_lane.csv").c_str());
                        writeFile(map + "/hd_lane.csv", lanes);
                        writeFile(map + "/hd_link.csv", links);
                    },
                    threads);
                replaceAll(o.err, map, "@");
                replaceAll(o.egoMap, map, "@");
                const std::string where = std::string(k.name) + ", " +
                                          (!fast          ? "reference path"
                                           : threads == 0 ? "fast path"
                                                          : "fast path on " + std::to_string(threads) + " threads") +
                                          " in " + (base.empty() ? "the temporary folder" : base);
                EXPECT_EQ(o.status, 0) << where << ": " << o.err;
                EXPECT_EQ(o.err, k.err) << where;
                EXPECT_EQ(lanesAndRoadsOfFrame(o.egoMap, "2.000000"), k.frame2) << where;
                for (const char* frame : {"1.000000", "3.000000"})
                    EXPECT_EQ(lanesAndRoadsOfFrame(o.egoMap, frame), "101/10,101/10") << where << ", frame " << frame;
                if (!outcomes.empty()) {
                    EXPECT_EQ(o.out, outcomes[0].out) << where;
                    EXPECT_EQ(o.egoMap, outcomes[0].egoMap) << where;
                    EXPECT_EQ(o.laneMap, outcomes[0].laneMap) << where;
                }
                outcomes.push_back(std::move(o));
            }
        }
    }
}

}  // namespace egomap
