#include "opendrive/opendrive_import.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <unordered_map>

#include "opendrive/feature_records.h"
#include "opendrive/junction_records.h"
#include "opendrive/odr_codes.h"
#include "opendrive/odr_parse.h"
#include "opendrive/road_records.h"
#include "xml_input.h"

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

// The lanes the filter takes, an upper bound of the lane records.
std::size_t lanesTaken(const odr::Network& network, const odr::LaneFilter& filter) {
    std::size_t n = 0;
    for (const odr::Road& road : network.roads)
        for (const odr::LaneSection& section : road.sections)
            for (const auto* side : {&section.left, &section.right})
                for (const odr::Lane& lane : *side) n += filter.takes(lane.type) ? 1 : 0;
    return n;
}

}  // namespace

ImportedMap importOpenDrive(const std::string& path, const ImportOptions& options, ImportReport& report) {
    // The document goes as soon as the network is read out of it: it never stands in memory
    // beside the tables.
    const odr::Network network = [&] {
        pugi::xml_document document;
        loadXmlFile(path, "OpenDRIVE", "OpenDRIVE", document);
        return odr::readNetwork(document.document_element(), report);
    }();

    const odr::LaneFilter filter = laneFilterOf(options);
    ImportedMap map;
    std::error_code ec;
    const std::uintmax_t bytes = std::filesystem::file_size(path, ec);
    odr::RoadImporter roads{filter, options.sampling, vertexBudget(ec ? 0 : bytes), {}, {}};
    std::vector<odr::ImportedRoad> imported;
    std::unordered_map<std::string, std::size_t> by_id;
    imported.reserve(network.roads.size());
    // The records' vectors hold their final size from the start: growing them by doubling
    // would stand two copies in memory at the largest step.
    map.links.reserve(network.roads.size());
    map.lanes.reserve(lanesTaken(network, filter));
    for (const odr::Road& road : network.roads) {
        std::optional<odr::ImportedRoad> r = roads.add(road, map, report);
        if (!r) continue;
        by_id.emplace(road.id, imported.size());
        imported.push_back(std::move(*r));
    }
    odr::FeatureIds ids;
    for (const odr::ImportedRoad& road : imported) {
        odr::addSignals(road, filter, ids, map, report);
        odr::addObjects(road, filter, ids, map, report);
    }
    odr::addJunctions(network.junctions, imported, by_id, options.sampling, roads.vertices_left, ids, map, report);
    return map;
}

}  // namespace egomap::import
