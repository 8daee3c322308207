// The query selections over a whole generated table, as every frame runs them today:
// the cost that a spatial index in front of the same selections saves.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "egomap/query/rules.h"
#include "egomap/query/selections.h"
#include "query/sign_selection.h"

namespace egomap {

namespace {

// Polylines of a few points scattered over a square of side metres.
std::vector<std::vector<Point>> polylines(int count, double side) {
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> start(0.0, side), step(-3.0, 3.0);
    std::vector<std::vector<Point>> lines(count);
    for (auto& line : lines) {
        double x = start(rng), y = start(rng);
        for (int p = 0; p < 8; ++p, x += 2.0 + step(rng), y += step(rng)) line.emplace_back(x, y, 0.0);
    }
    return lines;
}

void BM_SelectLane(benchmark::State& state) {
    std::vector<LaneInfo> lanes;
    for (auto& line : polylines(static_cast<int>(state.range(0)), 2000.0)) {
        lanes.emplace_back();
        lanes.back().lane_coords = std::move(line);
    }
    const auto all = allRecords(lanes);
    const Point ego(1000.0, 1000.0, 0.3);
    for (auto _ : state) benchmark::DoNotOptimize(selectLane(all, ego));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SelectLane)->Arg(1000)->Arg(20000);

void BM_SelectInters(benchmark::State& state) {
    std::vector<InterInfo> inters;
    for (auto& line : polylines(static_cast<int>(state.range(0)), 2000.0)) {
        inters.emplace_back();
        inters.back().inter_coords = std::move(line);
    }
    const auto all = allRecords(inters);
    const Point ego(1000.0, 1000.0, 0.0);
    for (auto _ : state) benchmark::DoNotOptimize(selectIntersections(all, ego, 1.0));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SelectInters)->Arg(1000)->Arg(20000);

std::vector<SignalInfo> signs(int count) {
    std::vector<SignalInfo> out;
    for (auto& line : polylines(count, 2000.0)) {
        out.emplace_back();
        out.back().sign_coords = {line[0], line[1]};
    }
    return out;
}

// Building the sign index is per table; today every frame pays it.
void BM_BuildSignIndex(benchmark::State& state) {
    const auto table = signs(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        SignIndex index(table);
        benchmark::DoNotOptimize(index.tree.get());
    }
}
BENCHMARK(BM_BuildSignIndex)->Arg(200)->Arg(5000);

void BM_SelectSigns(benchmark::State& state) {
    const auto table = signs(static_cast<int>(state.range(0)));
    const SignIndex index(table);
    const Point ego(1000.0, 1000.0, 0.0);
    for (auto _ : state) benchmark::DoNotOptimize(selectSigns(index, ego, kSignRadius));
}
BENCHMARK(BM_SelectSigns)->Arg(200)->Arg(5000);

}  // namespace

}  // namespace egomap
