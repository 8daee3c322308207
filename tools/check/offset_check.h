// The offset check: what share of the ego rows the run's lane query matches after the
// offsets (a lane within its 10 m search distance), and, when that share is low, the
// consistent shift that brings the drive onto the lanes, as suggested offsets.
#pragma once

#include <cstddef>
#include <vector>

#include "egomap/map/records.h"
#include "recording.h"

namespace check {

inline constexpr double kGoodShare = 0.9;  // below it the offsets are reported as wrong
// How near a lane centre line running its way a row counts as driving on it, in metres; a
// drive whose rows are much more often that near a lane after some shift is shifted.
inline constexpr double kOnCentre = 2.0;

// A shift of the drive (offsets) and the share of ego rows it puts within 10 m of a lane.
struct ShiftFit {
    double x = 0, y = 0;
    double share = 0;
};

// How near the best share another shift must come to fit as well, and how many are listed.
inline constexpr double kAsGoodShare = 0.01;
inline constexpr std::size_t kMostListed = 5;

struct OffsetCheck {
    double xOffset = 0, yOffset = 0;
    std::size_t egoRows = 0;
    std::size_t matched = 0;                // ego rows for which the lane query returns a lane of the map
    double share = 0;                       // matched / egoRows (0 without ego rows)
    double centred = 0;                     // share of (sampled) ego rows within kOnCentre of a lane running their way
    bool suggested = false;                 // some offsets fit the drive to the lanes clearly better
    double suggestedX = 0, suggestedY = 0;  // those offsets
    double suggestedShare = 0;              // the share of matched ego rows they give
    double suggestedCentred = 0;            // and the share of rows on lane centres
    bool alongUncertain = false;            // the drive runs one way: the shift along it is open
    // Set when other shifts than the suggestion fit about as well (a map of equal blocks fits
    // a drive at every block): the shifts whose share is within kAsGoodShare of the
    // suggestion's, or above it, at most kMostListed: the suggestion first, then the others
    // nearest to the offsets given.
    std::vector<ShiftFit> asGood;
    bool ambiguous() const { return asGood.size() > 1; }
    // The boxes of the map's lanes and of the ego rows after the offsets do not meet.
    bool disjoint = false;
    double mapBox[4] = {0, 0, 0, 0};  // min x, min y, max x, max y
    double egoBox[4] = {0, 0, 0, 0};
};

OffsetCheck checkOffsets(const std::vector<egomap::LaneInfo>& lanes, const std::vector<EgoRow>& ego, double xOffset,
                         double yOffset);

}  // namespace check
