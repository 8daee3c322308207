// A synthetic city: a grid of intersections joined by two-way roads, with every table a run
// reads and a recording of the ego driving through it among other players. Deterministic
// from the seed: the same configuration always writes the same bytes.
#pragma once

#include <cstdint>
#include <string>

namespace egomap::synth {

struct CityConfig {
    std::uint64_t seed = 1;
    int gridSize = 3;                   // intersections per side
    int lanesPerLink = 2;
    int verticesPerLane = 10;
    int crosswalksPerIntersection = 2;  // at most 4
    int signsPerLink = 2;
    double blockLength = 200.0;         // metres between neighbouring intersections
    int egoRows = 100;
    int otherPlayers = 4;               // each writes one row per ego row
    // Where the city lies in the map frame; the recording is in simulation coordinates, so
    // a run takes these as its offsets.
    double originX = 350000.0;
    double originY = 3450000.0;
    // Hostile maps for the differential tests: malformed and duplicated rows, broken
    // tables, zero-length segments, huge coordinates, ego positions at exact boundaries.
    bool hostile = false;
};

// Presets from tiny to city. "city" has 20,160 lanes of 16 vertices, 5,040 links, 1,296
// intersections, 2,592 crosswalks, 5,040 stop lines and traffic lights, 10,080 signs, and
// 100,000 ego rows among 400,000 rows of four other players; "medium" is about a tenth of
// its map with the same recording. Returns false for an unknown name.
bool presetConfig(const std::string& name, CityConfig& config);

struct CityFiles {
    std::uint64_t tableBytes = 0;  // total size of the seven tables written
    int lanes = 0;
    int links = 0;
};

// Writes the eight map tables into mapDir and ObjState.csv into dataDir (both must exist).
CityFiles writeCity(const std::string& mapDir, const std::string& dataDir, const CityConfig& cfg);

}  // namespace egomap::synth
