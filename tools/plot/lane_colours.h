// The colours of the ego path, one per matched lane, shared by the SVG picture and the HTML
// viewer. Lanes that lie near each other along the run never share a colour while the
// palette has one to spare, so a lane change always shows as a change of colour.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "egomap/query/rules.h"
#include "run_outputs.h"

namespace egomap {

inline constexpr char kOffMapColour[] = "#000000";

// Well apart in hue or lightness from each other and from the map's own colours (grey lanes,
// blue links, red stop lines, green lights, orange signs).
inline const std::vector<std::string> kLanePalette = {"#1f77b4", "#e7298a", "#8c564b", "#17becf",
                                                      "#6a3d9a", "#bcbd22", "#00665e"};

class LaneColours {
public:
    // Colours every lane of the path and of the exports, in order of first appearance.
    LaneColours(const EgoPath& path, const std::vector<LaneExport>& exports);
    // The colour of a lane; black for the placeholder lane and for a lane not on the path.
    const std::string& of(int laneId) const;
    // The coloured lanes in order of first appearance (the placeholder lane left out).
    const std::vector<int>& order() const { return order_; }

private:
    std::map<int, std::size_t> index_;  // lane id to its palette entry
    std::vector<int> order_;
};

}  // namespace egomap
