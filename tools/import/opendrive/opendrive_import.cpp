#include "opendrive/opendrive_import.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <future>
#include <unordered_map>
#include <unordered_set>

#include "egomap/driver/thread_count.h"
#include "opendrive/feature_records.h"
#include "opendrive/junction_records.h"
#include "opendrive/lane_topology.h"
#include "opendrive/network_file.h"
#include "opendrive/odr_codes.h"
#include "opendrive/road_records.h"

namespace egomap::import {

namespace {

odr::LaneFilter laneFilterOf(const ImportOptions& options) {
    odr::LaneFilter filter;
    filter.all = options.all_lane_types;
    filter.types = options.lane_types.empty() && !options.all_lane_types ? odr::defaultLaneTypes() : options.lane_types;
    for (std::string& t : filter.types)
        std::transform(t.begin(), t.end(), t.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return filter;
}

// The lane records, or their vertices, the importer gathers before it hands them over: the
// writer formats a batch in one go, so a batch of huge lanes must stay small.
constexpr std::size_t kBatchLanes = 8192;
constexpr std::size_t kBatchVertices = std::size_t{1} << 18;
// The roads each thread samples ahead at a time.
constexpr std::size_t kRoadsPerThread = 64;
// The threads taken unless the caller says: beyond them the writing in file order sets the
// pace, and more threads only take memory (each its own heap).
constexpr unsigned kMostDefaultThreads = 8;

// The vertices a block of roads sampled ahead may hold: far more than a block of real roads
// needs, while a file of huge roads cannot fill memory ahead of their turn (a road that does
// not fit is sampled in its turn instead).
constexpr std::size_t kAheadVertices = std::size_t{1} << 20;
constexpr std::size_t kLeastAheadPerRoad = std::size_t{1} << 16;

// A road sampled ahead of its turn, with the messages it gave.
struct AheadRoad {
    std::optional<odr::SampledRoad> sampled;
    ImportReport report;
};

// What is left of a block's vertices, shared by the threads that sample it.
class AheadBudget {
public:
    explicit AheadBudget(std::size_t vertices) : left_(vertices) {}
    // Up to `most` vertices, taken from what is left.
    std::size_t take(std::size_t most) {
        std::size_t left = left_.load();
        while (!left_.compare_exchange_weak(left, left - std::min(left, most))) {
        }
        return std::min(left, most);
    }
    void giveBack(std::size_t vertices) { left_ += vertices; }

private:
    std::atomic<std::size_t> left_;
};

// Samples roads [begin, end) ahead, side by side on `threads` threads.
std::vector<AheadRoad> sampleAhead(const std::vector<odr::Road>& roads, std::size_t begin, std::size_t end,
                                   const odr::LaneFilter& filter, const SamplingLimits& limits, unsigned threads) {
    std::vector<AheadRoad> ahead(end - begin);
    std::atomic<std::size_t> next{begin};
    AheadBudget budget(kAheadVertices);
    const std::size_t per_road = std::max(kAheadVertices / (2 * std::size_t{threads}), kLeastAheadPerRoad);
    auto work = [&] {
        for (std::size_t i; (i = next++) < end;) {
            const std::size_t granted = budget.take(per_road);
            std::size_t left = granted;
            AheadRoad& a = ahead[i - begin];
            if (auto sampled = odr::sampleRoad(roads[i], filter, limits, left, a.report))
                a.sampled.emplace(std::move(*sampled));  // (a reference line cannot be assigned)
            budget.giveBack(a.sampled ? left : granted);
        }
    };
    std::vector<std::future<void>> workers;
    for (unsigned t = 1; t < threads; ++t) workers.push_back(std::async(std::launch::async, work));
    work();
    for (std::future<void>& w : workers) w.get();
    return ahead;
}

// The roads whose lines the junctions draw on besides their own members (the roads inside a
// junction): connecting roads and the roads a boundary runs along.
std::unordered_set<std::string> roadsForJunctions(const std::vector<odr::Junction>& junctions) {
    std::unordered_set<std::string> names;
    for (const odr::Junction& j : junctions) {
        if (j.type == "direct") continue;
        for (const odr::Connection& c : j.connections) names.insert(c.connecting_road);
        for (const odr::BoundarySegment& b : j.boundary) names.insert(b.road);
    }
    return names;
}

// The vertices of the batch's lanes and links from the given ones on.
std::size_t verticesSince(const ImportedMap& batch, std::size_t lanes_from, std::size_t links_from) {
    std::size_t n = 0;
    for (std::size_t i = lanes_from; i < batch.lanes.size(); ++i) n += batch.lanes[i].record.lane_coords.size();
    for (std::size_t i = links_from; i < batch.links.size(); ++i) n += batch.links[i].record.link_coords.size();
    return n;
}

// What is left of a road once its records are made and no junction needs its lines: its id
// and junction, so the network shrinks as the import goes on.
void release(odr::Road& road) {
    std::vector<odr::TypeRecord>().swap(road.types);
    std::vector<odr::Geometry>().swap(road.plan_view);
    std::vector<odr::Cubic>().swap(road.lane_offset);
    std::vector<odr::LaneSection>().swap(road.sections);
    std::vector<odr::Signal>().swap(road.signals);
    std::vector<odr::Object>().swap(road.objects);
}

}  // namespace

void importOpenDrive(const std::string& path, const ImportOptions& options, ImportReport& report, RecordSink& sink) {
    ImportReport reading;  // its lines count only once the whole file has been read
    odr::Network network = odr::readNetworkFile(path, reading);
    report.absorb(reading);
    odr::inheritSpeeds(network.roads);
    const std::unordered_set<std::string> for_junctions = roadsForJunctions(network.junctions);

    const odr::LaneFilter filter = laneFilterOf(options);
    ImportedMap batch;
    std::size_t batch_vertices = 0;
    const std::size_t budget = options.vertex_budget != 0 ? options.vertex_budget : vertexBudgetOfFile(path);
    odr::RoadImporter roads{filter, options.sampling, budget, {}, {}};
    odr::FeatureIds ids;
    odr::FeatureRecords feature_records(filter, ids);
    ImportReport features;  // their messages come after all the roads'
    // The roads the junctions need whole, by id; every road's link ids.
    std::vector<odr::ImportedRoad> imported;
    std::unordered_map<std::string, std::size_t> by_id;
    std::unordered_map<std::string, odr::RoadLinks> links;
    odr::LaneTopology topology;  // for the lane graph
    // Roads are sampled ahead, a block at a time on all threads, while the block before is
    // given its ids and written in file order.
    const unsigned threads =
        std::max(1u, options.threads != 0 ? options.threads : std::min(processorsAvailable(), kMostDefaultThreads));
    const std::size_t block = kRoadsPerThread * threads;
    const std::size_t count = network.roads.size();
    auto launch = [&](std::size_t begin) {
        return std::async(std::launch::async, sampleAhead, std::cref(network.roads), begin,
                          std::min(count, begin + block), std::cref(filter), std::cref(options.sampling), threads);
    };
    std::future<std::vector<AheadRoad>> next = launch(0);
    for (std::size_t begin = 0; begin < count; begin += block) {
        std::vector<AheadRoad> ahead = next.get();
        if (begin + block < count) next = launch(begin + block);
        for (std::size_t i = 0; i < ahead.size(); ++i) {
            odr::Road& road = network.roads[begin + i];
            const std::size_t lanes_before = batch.lanes.size(), links_before = batch.links.size();
            std::optional<odr::ImportedRoad> r =
                roads.add(road, std::move(ahead[i].sampled), ahead[i].report, batch, report);
            batch_vertices += verticesSince(batch, lanes_before, links_before);
            if (r) {
                feature_records.addRoad(*r, batch, features);
                links.emplace(road.id, odr::RoadLinks(*r));
                topology.addRoad(*r);
            }
            if (batch.lanes.size() >= kBatchLanes || batch_vertices >= kBatchVertices) {
                sink.take(batch);
                batch_vertices = 0;
            }
            if (r && (road.inJunction() || for_junctions.count(road.id))) {
                by_id.emplace(road.id, imported.size());
                imported.push_back(std::move(*r));
            } else {
                r.reset();
                release(road);
            }
        }
    }
    feature_records.finish(network.controller_of, imported, batch, features);
    report.absorb(features);
    odr::addJunctions(network.junctions, imported, by_id, links, options.sampling, roads.vertices_left, ids, batch,
                      report);
    batch.lane_graph = topology.relations();
    sink.take(batch);
}

ImportedMap importOpenDrive(const std::string& path, const ImportOptions& options, ImportReport& report) {
    KeptRecords kept;
    importOpenDrive(path, options, report, kept);
    return std::move(kept.map);
}

}  // namespace egomap::import
