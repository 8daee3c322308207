// The choices the command line gives an importer.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "curve_sampling.h"

namespace egomap::import {

struct GeoOrigin {
    double lat = 0;
    double lon = 0;
};

struct ImportOptions {
    SamplingLimits sampling;              // --tolerance, --max-step
    std::vector<std::string> lane_types;  // --lane-types; empty: the format's default
    bool all_lane_types = false;          // --lane-types all
    bool force = false;                   // --force
    std::optional<GeoOrigin> origin;      // --origin LAT,LON (for formats in latitude and longitude)
    unsigned threads = 0;                 // to sample on (EGOMAP_THREADS); 0: the processors, at most 8
    std::size_t vertex_budget = 0;        // of the whole import; 0: vertexBudget() of the file's size
};

}  // namespace egomap::import
