#include "opendrive/opendrive_import.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <unordered_map>

#include "opendrive/feature_records.h"
#include "opendrive/junction_records.h"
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

// The lane records the importer gathers before it hands them over.
constexpr std::size_t kBatchLanes = 8192;

}  // namespace

void importOpenDrive(const std::string& path, const ImportOptions& options, ImportReport& report, RecordSink& sink) {
    ImportReport reading;  // its lines count only once the whole file has been read
    const odr::Network network = odr::readNetworkFile(path, reading);
    report.absorb(reading);

    const odr::LaneFilter filter = laneFilterOf(options);
    ImportedMap batch;
    std::error_code ec;
    const std::uintmax_t bytes = std::filesystem::file_size(path, ec);
    odr::RoadImporter roads{filter, options.sampling, vertexBudget(ec ? 0 : bytes), {}, {}};
    std::vector<odr::ImportedRoad> imported;
    std::unordered_map<std::string, std::size_t> by_id;
    imported.reserve(network.roads.size());
    for (const odr::Road& road : network.roads) {
        std::optional<odr::ImportedRoad> r = roads.add(road, batch, report);
        if (batch.lanes.size() >= kBatchLanes) sink.take(batch);
        if (!r) continue;
        by_id.emplace(road.id, imported.size());
        imported.push_back(std::move(*r));
    }
    odr::FeatureIds ids;
    for (const odr::ImportedRoad& road : imported) {
        odr::addSignals(road, filter, ids, batch, report);
        odr::addObjects(road, filter, ids, batch, report);
    }
    odr::addJunctions(network.junctions, imported, by_id, options.sampling, roads.vertices_left, ids, batch, report);
    sink.take(batch);
}

ImportedMap importOpenDrive(const std::string& path, const ImportOptions& options, ImportReport& report) {
    KeptRecords kept;
    importOpenDrive(path, options, report, kept);
    return std::move(kept.map);
}

}  // namespace egomap::import
