/*
 * Runs seven map queries in turn for one ego position, so their messages reach the sink in that
 * order; link and lane take no radius because they pick one best match, not everything in reach.
 */
#include "egomap/query/frame_lookup.h"

#include "egomap/query/queries.h"
#include "egomap/query/rules.h"

namespace egomap {

FrameLookups lookUpFrame(const MapPaths& map, const Point& ego, MessageSink& sink) {
    FrameLookups found;
    found.links = getLink(map.link, ego, sink);
    found.lanes = getLane(map.lane, ego, sink);
    found.inters = getInters(map.inters, ego, kIntersectionRadius, sink);
    found.crosswalks = getCrosswalks(map.crosswalks, ego, kCrosswalkRadius, sink);
    found.stoplines = getStopline(map.stopline, ego, kStoplineRadius, sink);
    found.trafficlights = getForwardTrafficlight(map.trafficlight, ego, kTrafficlightRadius, sink);
    found.signs = getSignals(map.sign, ego, kSignRadius, sink);
    return found;
}

}  // namespace egomap
