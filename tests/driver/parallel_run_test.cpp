// The parallel run in one process (so that ThreadSanitizer sees every thread of it): at two
// and three threads it writes what the sequential run writes, to its stream, its sink and its
// files, also when two such runs go on at once, when a table changes during the run and when
// a bad row stops it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <functional>
#include <locale>
#include <sstream>
#include <stdexcept>
#include <streambuf>
#include <string>
#include <thread>
#include <vector>

#include "e2e/small_map.h"
#include "egomap/driver/run.h"
#include "support/test_support.h"
#include "synthetic_city.h"

namespace egomap {

using test::readFile;
using test::TempDir;

namespace {

struct Outcome {
    int status = -1;
    std::string out, messages, egoMap, laneMap;
};

// Keeps what a run writes to its stream; once the frame line `marker` has been flushed, calls
// change() once. Every thread count flushes an ego frame's line before the frame looks at the
// tables, so the change comes between the two.
class ChangingStreamBuffer : public std::streambuf {
public:
    std::string text;
    std::string marker;
    std::function<void()> change;

protected:
    int_type overflow(int_type c) override {
        if (!traits_type::eq_int_type(c, traits_type::eof())) text.push_back(traits_type::to_char_type(c));
        return traits_type::not_eof(c);
    }
    std::streamsize xsputn(const char* s, std::streamsize n) override {
        text.append(s, static_cast<std::size_t>(n));
        return n;
    }
    int sync() override {
        if (change && text.find(marker, searched_) != std::string::npos) {
            change();
            change = nullptr;
        }
        searched_ = text.size() > marker.size() ? text.size() - marker.size() : 0;
        return 0;
    }

private:
    std::size_t searched_ = 0;
};

// Formats numbers as the classic locale does, but throws on the threads it is told to: a
// frame's formatting that fails part way.
class ThrowingNumbers : public std::num_put<char> {
public:
    enum class Where { nowhere, helperThreads, everywhere };
    explicit ThrowingNumbers(Where where) : where_(where), own_(std::this_thread::get_id()) {}

protected:
    iter_type do_put(iter_type out, std::ios_base& str, char fill, double v) const override {
        check();
        return std::num_put<char>::do_put(out, str, fill, v);
    }
    iter_type do_put(iter_type out, std::ios_base& str, char fill, long v) const override {
        check();
        return std::num_put<char>::do_put(out, str, fill, v);
    }

private:
    void check() const {
        const bool helper = std::this_thread::get_id() != own_;
        if (where_ == Where::everywhere || (where_ == Where::helperThreads && helper))
            throw std::runtime_error("formatting failed");
    }
    Where where_;
    std::thread::id own_;
};

Outcome runIn(const std::string& map, const std::string& data, double xOffset, double yOffset, unsigned threads,
              ChangingStreamBuffer buffer = {}, ThrowingNumbers::Where throwing = ThrowingNumbers::Where::nowhere) {
    std::ostream out(&buffer);
    if (throwing != ThrowingNumbers::Where::nowhere)
        out.imbue(std::locale(out.getloc(), new ThrowingNumbers(throwing)));
    MessageLog log;
    RunContext context{out, log};
    RunRequest request;
    request.mapDir = map;
    request.dataDir = data;
    request.xOffset = xOffset;
    request.yOffset = yOffset;
    request.threads = threads;
    Outcome o;
    o.status = runRecording(request, context);
    o.out = buffer.text;
    for (const Message& m : log.messages) o.messages += m.text + "\n";
    o.egoMap = readFile(data + "/EgoMap.csv");
    o.laneMap = readFile(data + "/LaneMap.csv");
    return o;
}

Outcome runIn(const std::string& map, const std::string& data, const synth::CityConfig& city, unsigned threads) {
    return runIn(map, data, city.originX, city.originY, threads);
}

void expectSame(const Outcome& got, const Outcome& want, const std::string& where) {
    EXPECT_EQ(got.status, want.status) << where;
    EXPECT_TRUE(got.out == want.out) << where << ": frame lines and warnings differ";
    EXPECT_TRUE(got.messages == want.messages) << where << ": messages differ";
    EXPECT_TRUE(got.egoMap == want.egoMap) << where << ": EgoMap.csv differs";
    EXPECT_TRUE(got.laneMap == want.laneMap) << where << ": LaneMap.csv differs";
}

}  // namespace

TEST(ParallelRun, TwoRunsAtOnceEachWriteTheSequentialBytes) {
    TempDir dir;
    synth::CityConfig city;
    synth::presetConfig("tiny", city);
    city.seed = 51;
    city.egoRows = 1500;
    city.hostile = true;  // broken rows: messages on every frame; zero-length segments: warnings
    for (const char* sub : {"map", "one", "a", "b"}) ::mkdir(dir.file(sub).c_str(), 0777);
    synth::writeCity(dir.file("map"), dir.file("one"), city);
    for (const char* sub : {"a", "b"})
        dir.write(std::string(sub) + "/ObjState.csv", readFile(dir.file("one/ObjState.csv")));

    const Outcome want = runIn(dir.file("map"), dir.file("one"), city, 1);
    ASSERT_EQ(want.status, 0) << want.messages;
    ASSERT_NE(want.messages, "");
    Outcome a, b;
    std::thread first([&] { a = runIn(dir.file("map"), dir.file("a"), city, 3); });
    std::thread second([&] { b = runIn(dir.file("map"), dir.file("b"), city, 2); });
    first.join();
    second.join();
    expectSame(a, want, "3 threads");
    expectSame(b, want, "2 threads");
}

// A lane table rewritten half way (lane 101 narrower, lane 102 gone) makes the batches
// looked up ahead stale; a bad row half way stops the run after the rows before it, with its
// own message.
TEST(ParallelRun, ATableChangedOrABadRowHalfWayGivesTheSequentialBytes) {
    std::string narrower = kSmallMap.at("hd_lane.csv");
    narrower.replace(narrower.find("1,3.5,0,10"), 10, "1,2.5,0,10");
    narrower.erase(narrower.find("102,"));
    std::string badRow = smallMapRecording(4000);
    badRow.insert(badRow.rfind('\n', badRow.find(",1500,1,")) + 1, "15,1500,1,x,0,0,0,0,0\n");
    // The pool parses the rows, the reader splits the lines: a number that does not parse
    // still stops the run before a line with a field too many that the reader saw first.
    std::string badThenLong = smallMapRecording(4000);
    badThenLong.insert(badThenLong.rfind('\n', badThenLong.find(",1500,1,")) + 1,
                       "15,1500,1,x,0,0,0,0,0\n15,1500,1,0,0,0,0,0,0,0\n");
    struct Case {
        const char* name;
        std::string recording;
        std::string lanesAfterFrame1200;  // empty: no change
        int status;
        ThrowingNumbers::Where throwing = ThrowingNumbers::Where::nowhere;
    };
    // Formatting that throws on a helper thread is done again on the run's own thread; where
    // it throws there too, the run stops (the sequential run loses its standard output).
    const Case cases[] = {
        {"lane table changed after frame 1200", smallMapRecording(4000), narrower, 0},
        {"bad row before frame 1500", badRow, "", 2},
        {"formatting throws on helper threads", smallMapRecording(4000), "", 0, ThrowingNumbers::Where::helperThreads},
        {"formatting throws on every thread", smallMapRecording(4000), "", 2, ThrowingNumbers::Where::everywhere},
        {"bad number, then a line too long, before frame 1500", badThenLong, "", 2},
    };
    for (const Case& k : cases) {
        Outcome want;
        for (unsigned threads : {1u, 2u, 3u}) {
            TempDir dir;
            for (const auto& [name, text] : kSmallMap) dir.write("map/" + name, text);
            dir.write("data/ObjState.csv", k.recording);
            // Tables are kept, and frames looked up ahead, once their times lie in the past.
            std::this_thread::sleep_for(std::chrono::milliseconds(120));
            ChangingStreamBuffer buffer;
            if (!k.lanesAfterFrame1200.empty()) {
                buffer.marker = "simFrame1200\n";
                buffer.change = [&] { dir.write("map/hd_lane.csv", k.lanesAfterFrame1200); };
            }
            Outcome got = runIn(dir.file("map"), dir.file("data"), 0, 0, threads, std::move(buffer), k.throwing);
            const std::string where = std::string(k.name) + ", " + std::to_string(threads) + " threads";
            // The reader's message names the file.
            for (std::size_t at; (at = got.messages.find(dir.file(""))) != std::string::npos;)
                got.messages.replace(at, dir.file("").size(), "@/");
            EXPECT_EQ(got.status, k.status) << where << ": " << got.messages.substr(0, 300);
            if (k.throwing == ThrowingNumbers::Where::everywhere) continue;  // stopped: the status says it
            if (threads == 1) {
                want = std::move(got);
                if (!k.lanesAfterFrame1200.empty()) {
                    EXPECT_NE(want.laneMap.find(",101,2.500000,"), std::string::npos)
                        << where << ": the change was seen";
                } else if (k.status != 0) {
                    EXPECT_EQ(want.out.substr(want.out.size() - 13), "simFrame1499\n") << where;
                    EXPECT_NE(want.messages.find("\"x\""), std::string::npos) << where << ": " << want.messages;
                }
            } else {
                expectSame(got, want, where);
            }
        }
    }
}

}  // namespace egomap
