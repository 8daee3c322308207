// The lookups of one ego frame from the map tables, read afresh by every query.
#include "driver/ego_annotation.h"
#include "query/queries.h"

FrameLookups lookUpFrame(const MapPaths& map, const Point& ego) {
    FrameLookups found;
    found.links = getLink(map.link, ego);
    found.lanes = getLane(map.lane, ego);
    found.inters = getInters(map.inters, ego, 1.0);
    found.crosswalks = getCrosswalks(map.crosswalks, ego, 1.0);
    found.stoplines = getStopline(map.stopline, ego, 5.0);
    found.trafficlights = getForwardTrafficlight(map.trafficlight, ego, 90.0);
    found.signs = getSignals(map.sign, ego, 5.0);
    return found;
}
