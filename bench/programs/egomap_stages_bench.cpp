// The stages of the parallel run, each on its own:
//   egomap_stages_bench [work folder] [preset] [an earlier egomap binary]
//
// On a synthetic city, in this process: opening and reading the recording (through the
// reader library row by row, as the last release's run read it, and cut into lines as the
// run reads it now), splitting and parsing the lines, looking the ego frames up, formatting
// the frame lines and rows, the allocation of the batches, writing the two streams (frame
// lines flushed at every ego frame, and once a batch), checking the tables at every ego
// frame, and writing the two files. Each stage runs alone, over 1, 4, 8 and 15 threads where
// the run spreads it over its pool, on one thread where the run gives it a thread of its
// own; "then" and "now" place the stages as the last release's run did and as it does now.
// Then whole runs of egomap at those thread counts (and of an earlier egomap binary, when
// given as a third argument) against the single-thread I/O floor, measured in the same run.
// The thread that needs the most time caps the run: it is named.
#include <sched.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "egomap/cache/fast_lookup.h"
#include "input/objstate_input.h"
#include "output/ego_annotation.h"
#include "output/lane_export.h"
#include "run/frame_batch.h"
#include "support/whole_run.h"

using namespace egomap;

namespace {

// Where the parallel run does each stage: on the run's own thread before and after the
// frames, on a thread of its own, or spread over its pool.
enum class Home { outside, tables, reader, pool, writer, fileWriter, none };
const char* homeName(Home h) {
    switch (h) {
        case Home::outside:
            return "run's, outside the frames";
        case Home::tables:
            return "tables reader";
        case Home::reader:
            return "reader";
        case Home::pool:
            return "pool";
        case Home::writer:
            return "writer";
        case Home::fileWriter:
            return "file writer";
        case Home::none:
            return "not done";
    }
    return "";
}

struct Stage {
    const char* name;
    Home then, now;  // in the last release's run; now
    std::function<void(unsigned threads)> run;
    std::vector<double> seconds;    // per thread count
    std::function<void()> prepare;  // before each measurement, not measured
};

// What the stages give a run with the stages' homes `home`: each thread does its stages one
// after the other; the tables reader overlaps the opening; the busiest thread of the frames
// comes after both.
double criticalPath(const std::vector<Stage>& stages, Home Stage::*home, std::size_t at, Home* busiest) {
    double on[7] = {};
    for (const Stage& s : stages) on[static_cast<int>(s.*home)] += s.seconds[at];
    double loop = 0;
    for (Home h : {Home::reader, Home::pool, Home::writer, Home::fileWriter}) {
        if (on[static_cast<int>(h)] > loop) loop = on[static_cast<int>(h)], *busiest = h;
    }
    return std::max(on[static_cast<int>(Home::outside)], on[static_cast<int>(Home::tables)]) + loop;
}

double secondsOf(const std::function<void()>& f) {
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Runs work(first, end) over [0, count) split into `threads` contiguous parts, one thread each.
void spread(unsigned threads, std::size_t count, const std::function<void(std::size_t, std::size_t)>& work) {
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < threads; ++t) {
        pool.emplace_back([&, t] { work(count * t / threads, count * (t + 1) / threads); });
    }
    for (std::thread& t : pool) t.join();
}

// How many processors the machine gives now: the speed-up of a loop of pure arithmetic over
// `threads` threads, for reading the other figures on a shared machine.
double computeSpeedUp(unsigned threads) {
    auto loop = [](unsigned n) {
        return secondsOf([n] {
            spread(n, 60000000, [](std::size_t first, std::size_t end) {
                volatile double x = 0;
                for (std::size_t k = first; k < end; ++k) x = x + std::sqrt(static_cast<double>(k));
            });
        });
    };
    return loop(1) / loop(threads);
}

int processors() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) != 0) return 1;
    return std::max(1, CPU_COUNT(&set));
}

// What the run formats for one ego frame, on its own strings.
void formatFrame(const ObjStateRow& row, const FrameLookups& found, std::string& egoRows, std::string& laneRows,
                 int& lastLane) {
    if (found.links.empty() || found.lanes.empty()) return;
    const LaneInfo& lane = found.lanes.front();
    if (lane.lane_id != lastLane) appendLaneBoundaries(laneRows, row, lane);
    lastLane = lane.lane_id;
    appendEgoMapRows(egoRows, row, found);
}

}  // namespace

int main(int argc, char** argv) {
    const std::string work = argc > 1 ? argv[1] : "bench-city";
    const std::string preset = argc > 2 ? argv[2] : "city";
    const bench::City city = bench::prepareCity(work, preset);
    const std::string recording = city.data + "/ObjState.csv";
    std::vector<unsigned> counts;
    for (unsigned t : {1U, 4U, 8U, 15U})
        if (t <= static_cast<unsigned>(processors())) counts.push_back(t);

    // Whole runs against the I/O floor, interleaved, best of three; an earlier binary too.
    // First, while this process is small: a child's peak memory counts its parent's at the
    // start.
    const std::string out = work + "/stdout.txt", err = work + "/stderr.txt";
    bench::runChild(bench::egomapArguments(city), out, err, {{"EGOMAP_THREADS", "1"}});
    const long long tableRows = bench::countLines(city.data + "/EgoMap.csv") - 1;
    const std::vector<std::string> floorArgs{EGOMAP_FLOOR_BINARY, city.data, std::to_string(tableRows)};
    std::vector<std::string> binaries{EGOMAP_BINARY};
    if (argc > 3) binaries.emplace_back(argv[3]);
    double floor = 1e300;
    std::vector<std::vector<double>> whole(binaries.size(), std::vector<double>(counts.size(), 1e300));
    std::vector<std::vector<long>> peak(binaries.size(), std::vector<long>(counts.size(), 0));
    for (int round = 0; round < 3; ++round) {
        floor = std::min(floor, bench::runChild(floorArgs, out, err).seconds);
        for (std::size_t b = 0; b < binaries.size(); ++b) {
            for (std::size_t i = 0; i < counts.size(); ++i) {
                std::vector<std::string> args = bench::egomapArguments(city);
                args[0] = binaries[b];
                const bench::Child c = bench::runChild(args, out, err, {{"EGOMAP_THREADS", std::to_string(counts[i])}});
                whole[b][i] = std::min(whole[b][i], c.seconds);
                peak[b][i] = std::max(peak[b][i], c.peakKiB);
            }
        }
    }

    // The inputs of the stages, prepared once: the lines, the rows, the tables, the bytes.
    ObjStateLines lines;
    ObjStateColumns columns;
    {
        ObjStateLineReader reader(recording);
        columns = reader.columns();
        while (reader.readLines(lines, 512) == 512) {
        }
    }
    std::vector<ObjStateRow> rows(lines.lines.size());
    std::vector<std::size_t> egoRows;  // of rows
    {
        ObjStateLines split = lines;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            parseObjStateLine(split, i, columns, rows[i]);
            if (rows[i].playerId != 1) continue;
            rows[i].posX += city.offsetX;
            rows[i].posY += city.offsetY;
            egoRows.push_back(i);
        }
    }
    FastMapLookup fast(mapPathsIn(city.map));
    const std::shared_ptr<const LoadedMap> map = fast.current();

    // The bytes the run writes: the frame lines up to each ego frame's, and the two tables.
    std::vector<std::string> linesUpTo;
    std::string egoMapText, laneMapText;
    {
        std::ostringstream lines;
        LookupScratch scratch;
        DiscardingSink none;
        int lastLane = -1;
        for (const ObjStateRow& row : rows) {
            lines << "simFrame" << row.simFrame << '\n';
            if (row.playerId != 1) continue;
            linesUpTo.push_back(lines.str());
            lines.str("");
            const FrameLookups found = lookUpLoaded(*map, Point(row.posX, row.posY, row.posH), scratch, none);
            formatFrame(row, found, egoMapText, laneMapText, lastLane);
        }
        linesUpTo.push_back(lines.str());
    }

    const std::string streamFile = work + "/stages-stdout.txt", egoFile = work + "/stages-EgoMap.csv",
                      laneFile = work + "/stages-LaneMap.csv";

    // What the pool does with the ego frames [first, end) in batches of ~100 frames: look
    // up; with `format`, also the frame lines of their rows and the table rows; with `fresh`,
    // in new buffers for every batch, as the run allocates them.
    auto pool = [&](std::size_t first, std::size_t end, bool format, bool fresh) {
        LookupScratch scratch;
        DiscardingSink none;
        std::string egoText, laneText, lineText;
        int lastLane = -1;
        constexpr std::size_t kBatchFrames = 100;
        for (std::size_t b = first; b < end; b += kBatchFrames) {
            if (fresh) egoText = laneText = lineText = std::string();
            egoText.clear(), laneText.clear(), lineText.clear();
            for (std::size_t k = b; k < std::min(end, b + kBatchFrames); ++k) {
                const ObjStateRow& row = rows[egoRows[k]];
                const FrameLookups found = lookUpLoaded(*map, Point(row.posX, row.posY, row.posH), scratch, none);
                if (!format) continue;
                // The frame lines of the rows from this ego row to the next one.
                for (std::size_t r = egoRows[k]; r < (k + 1 < egoRows.size() ? egoRows[k + 1] : rows.size()); ++r)
                    appendFrameLine(lineText, rows[r].simFrame);
                formatFrame(row, found, egoText, laneText, lastLane);
            }
        }
    };
    const std::size_t egoCount = egoRows.size();
    const std::size_t piece = std::max<std::size_t>(1, egoMapText.size() / std::max<std::size_t>(1, egoCount));

    std::vector<Stage> stages{
        {"open the recording through the reader library (it reads 32 MB at once)",
         Home::outside,
         Home::none,
         [&](unsigned) {
             ObjStateReader reader(recording);
             readObjStateHeader(reader);
         },
         {},
         {}},
        {"open the recording (the library reads the header alone)",
         Home::none,
         Home::outside,
         [&](unsigned) { ObjStateLineReader reader(recording); },
         {},
         {}},
        {"open the two files (emptying the last run's)",
         Home::outside,
         Home::outside,
         [&](unsigned) {
             LineWriter ego(egoFile), lanes(laneFile);
             ego.close();
             lanes.close();
         },
         {},
         [&] {
             LineWriter ego(egoFile), lanes(laneFile);
             ego.write(egoMapText);
             lanes.write(laneMapText);
             ego.close();
             lanes.close();
         }},
        {"read the tables one after the other",
         Home::tables,
         Home::none,
         [&](unsigned) { loadMap(mapPathsIn(city.map)); },
         {},
         {}},
        {"read the tables at once, a large one's rows on the run's threads",
         Home::none,
         Home::tables,
         [&](unsigned threads) { FastMapLookup(mapPathsIn(city.map)).currentReadOnThreads(threads); },
         {},
         {}},
        {"read the recording through the library, row by row (lines split into fields)",
         Home::reader,
         Home::none,
         [&](unsigned) {
             ObjStateReader reader(recording);
             readObjStateHeader(reader);
             char* f[9] = {};
             std::string copied;
             while (reader.read_row(f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7], f[8])) copied.assign(f[0], 8);
         },
         {},
         {}},
        {"cut the recording into lines",
         Home::none,
         Home::reader,
         [&](unsigned) {
             ObjStateLineReader reader(recording);
             ObjStateLines read;  // batch by batch, its memory used again as the run does
             for (bool more = true; more;) {
                 read.text.clear();
                 read.lines.clear();
                 more = reader.readLines(read, 512) == 512;
             }
         },
         {},
         {}},
        {"split the lines and parse the fields",
         Home::pool,
         Home::pool,
         [&](unsigned threads) {
             spread(threads, rows.size(), [&](std::size_t first, std::size_t end) {
                 ObjStateLines mine;  // lines split in place: a copy of this part
                 const std::size_t from = lines.lines[first].start;
                 const std::size_t to = end < lines.lines.size() ? lines.lines[end].start : lines.text.size();
                 mine.text.assign(lines.text, from, to - from);
                 for (std::size_t i = first; i < end; ++i)
                     mine.lines.push_back({lines.lines[i].start - from, lines.lines[i].number});
                 ObjStateRow row;
                 for (std::size_t i = 0; i < mine.lines.size(); ++i) parseObjStateLine(mine, i, columns, row);
             });
         },
         {},
         {}},
        {"look the frames up",
         Home::pool,
         Home::pool,
         [&](unsigned threads) {
             spread(threads, egoCount, [&](std::size_t first, std::size_t end) { pool(first, end, false, false); });
         },
         {},
         {}},
        {"format frame lines and rows",
         Home::pool,
         Home::pool,
         [&](unsigned threads) {
             spread(threads, egoCount, [&](std::size_t first, std::size_t end) { pool(first, end, true, false); });
         },
         {},
         {}},
        {"allocate the batches' buffers anew",
         Home::pool,
         Home::pool,
         [&](unsigned threads) {
             spread(threads, egoCount, [&](std::size_t first, std::size_t end) { pool(first, end, true, true); });
         },
         {},
         {}},
        {"write the streams, flushed at every ego frame",
         Home::writer,
         Home::none,
         [&](unsigned) {
             std::ofstream out(streamFile, std::ios::binary);
             for (const std::string& text : linesUpTo) {
                 out.write(text.data(), static_cast<std::streamsize>(text.size()));
                 out.flush();
             }
         },
         {},
         {}},
        {"write the streams, flushed once a batch of rows",
         Home::none,
         Home::writer,
         [&](unsigned) {
             std::ofstream out(streamFile, std::ios::binary);
             constexpr long kBatchRows = 512;  // the run's batches, but for the first few
             long rowsUnflushed = 0;
             for (const std::string& text : linesUpTo) {
                 out.write(text.data(), static_cast<std::streamsize>(text.size()));
                 rowsUnflushed += std::count(text.begin(), text.end(), '\n');
                 if (rowsUnflushed >= kBatchRows) {
                     out.flush();
                     rowsUnflushed = 0;
                 }
             }
             out.flush();
         },
         {},
         {}},
        {"check the tables at every ego frame",
         Home::writer,
         Home::writer,
         [&](unsigned) {
             for (std::size_t k = 0; k < egoCount; ++k) fast.current();
         },
         {},
         {}},
        {"write the two files",
         Home::fileWriter,
         Home::fileWriter,
         [&](unsigned) {
             LineWriter ego(egoFile), lanes(laneFile);
             for (std::size_t at = 0; at < egoMapText.size(); at += piece)
                 ego.write(egoMapText.data() + at, std::min(piece, egoMapText.size() - at));
             lanes.write(laneMapText);
             ego.close();
             lanes.close();
         },
         {},
         {}},
    };
    const std::size_t kLookups = 8, kFormatted = 9, kFresh = 10;  // measured one upon the other

    // Best of three, each stage at every thread count where the run spreads it.
    for (Stage& s : stages) {
        for (unsigned t : counts) {
            const unsigned threads = t;  // a stage that runs on one thread takes no notice
            double best = 1e300;
            for (int round = 0; round < 3; ++round) {
                if (s.prepare) s.prepare();
                best = std::min(best, secondsOf([&] { s.run(threads); }));
            }
            s.seconds.push_back(best);
        }
    }
    // The pool stages measured cumulatively: lookups, + formatting, + fresh buffers.
    for (std::size_t i = 0; i < counts.size(); ++i) {
        const double lookups = stages[kLookups].seconds[i], formatted = stages[kFormatted].seconds[i],
                     fresh = stages[kFresh].seconds[i];
        stages[kFormatted].seconds[i] = std::max(0.0, formatted - lookups);
        stages[kFresh].seconds[i] = std::max(0.0, fresh - formatted);
    }

    std::printf("%s city: %zu rows, %zu ego frames, %.1f MB of EgoMap.csv; I/O floor %.3f s\n", preset.c_str(),
                rows.size(), egoCount, static_cast<double>(egoMapText.size()) / 1e6, floor);
    std::printf("the machine now: pure arithmetic on");
    for (unsigned t : counts)
        std::printf(" %u threads %.1f x%s", t, computeSpeedUp(t), t == counts.back() ? "\n" : ",");
    std::printf("| Stage (seconds) | Thread then | Thread now |");
    for (unsigned t : counts) std::printf(" %u |", t);
    std::printf("\n|---|---|---|");
    for (std::size_t i = 0; i < counts.size(); ++i) std::printf("---|");
    std::printf("\n");
    for (const Stage& s : stages) {
        std::printf("| %s | %s | %s |", s.name, homeName(s.then), homeName(s.now));
        for (double v : s.seconds) std::printf(" %.3f |", v);
        std::printf("\n");
    }
    const std::size_t last = counts.size() - 1;
    for (Home Stage::*home : {&Stage::then, &Stage::now}) {
        Home busiest = Home::pool;
        criticalPath(stages, home, last, &busiest);
        std::printf("| **%s: the threads' stages one after the other** | capped at %u by the %s | |",
                    home == &Stage::then ? "then" : "now", counts[last], homeName(busiest));
        for (std::size_t i = 0; i < counts.size(); ++i) std::printf(" %.3f |", criticalPath(stages, home, i, &busiest));
        std::printf("\n");
    }
    for (std::size_t b = 0; b < binaries.size(); ++b) {
        std::printf("| **whole run / I/O floor%s** | | |", b == 0 ? "" : " (the earlier binary)");
        for (std::size_t i = 0; i < counts.size(); ++i) std::printf(" %.2f |", whole[b][i] / floor);
        std::printf("\n| **peak memory / one thread's%s** | | |", b == 0 ? "" : " (the earlier binary)");
        for (std::size_t i = 0; i < counts.size(); ++i)
            std::printf(" %.2f |", static_cast<double>(peak[b][i]) / static_cast<double>(peak[b][0]));
        std::printf("\n");
    }
    for (const std::string& name : {streamFile, egoFile, laneFile}) std::remove(name.c_str());
    return 0;
}
