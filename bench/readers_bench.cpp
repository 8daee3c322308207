// Reading a large generated lane table, and the number reading inside it.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "egomap/map/number_parsing.h"
#include "egomap/map/table_readers.h"

namespace egomap {

namespace {

// The generated table, removed when the program ends.
struct GeneratedFile {
    std::string path;
    ~GeneratedFile() {
        std::error_code ec;
        if (!path.empty()) std::filesystem::remove(path, ec);
    }
} generated;

// A lane table of about megabytes MB shaped like real ones: a point every few metres,
// six decimals, blanks after the commas of the list.
const std::string& laneTable(std::size_t megabytes) {
    std::string& path = generated.path;
    if (!path.empty()) return path;
    path = (std::filesystem::temp_directory_path() / ("egomap-bench-lanes-" + std::to_string(::getpid()) + ".csv"))
               .string();
    std::ofstream out(path, std::ios::binary);
    out << "lane_id,lane_length,lane_type,lane_width,lane_turn,lane_ref_link,lane_speed_max,lane_speed_min,"
           "lane_coords\n";
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> start(-20000.0, 20000.0), step(-3.0, 3.0);
    std::uniform_int_distribution<int> points(5, 60);
    char number[64];
    std::size_t written = 0;
    for (int id = 1; written < megabytes * 1000000; ++id) {
        std::string row = std::to_string(id) + ",24.852,1,3.5,0," + std::to_string(id / 3) + ",60,0,\"[";
        double x = start(rng), y = start(rng);
        for (int p = points(rng); p > 0; --p) {
            std::snprintf(number, sizeof number, "[%.6f, %.6f]%s", x, y, p > 1 ? ", " : "");
            row += number;
            x += step(rng);
            y += step(rng);
        }
        row += "]\"\n";
        out << row;
        written += row.size();
    }
    return path;
}

void BM_ReadLanes50MB(benchmark::State& state) {
    const std::string& path = laneTable(50);
    const auto bytes = static_cast<std::int64_t>(std::filesystem::file_size(path));
    for (auto _ : state) {
        auto lanes = readLanesFromCSV(path);
        benchmark::DoNotOptimize(lanes.data());
    }
    state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(BM_ReadLanes50MB)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// One point's numbers, fast form against the stream it stands for.
void BM_CoordinatePair(benchmark::State& state) {
    const bool fast = state.range(0) == 1;
    const std::string text = "425732.339123, -3375391.524987";
    for (auto _ : state) {
        CoordinatePair p = fast ? readCoordinatePair(text) : reference::readCoordinatePair(text);
        benchmark::DoNotOptimize(p);
    }
}
BENCHMARK(BM_CoordinatePair)->Arg(1)->Arg(0);

void BM_Decimal(benchmark::State& state) {
    const bool fast = state.range(0) == 1;
    const std::string text = "3.491";
    for (auto _ : state) {
        double v = 0;
        benchmark::DoNotOptimize(fast ? parseDecimal(text, v) : reference::parseDecimal(text, v));
        benchmark::DoNotOptimize(v);
    }
}
BENCHMARK(BM_Decimal)->Arg(1)->Arg(0);

}  // namespace

}  // namespace egomap
