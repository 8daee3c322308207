#!/usr/bin/env python3
"""Writes the bundled example: a small city map (examples/map/*.csv) and a drive on it
(examples/data/ObjState.csv).

The map is a grid of two-way roads, three running east-west and three north-south, that
cross at nine signalised intersections. Every road has two lanes per direction, 3.5 m
wide, traffic keeping to the right. Each direction of each road stretch between two
nodes is a link of its own; inside an intersection, connector lanes join the approach
lanes to the exit lanes (straight on from both lanes, left from the inner lane, right
from the outer lane). Each approach to an intersection has a stop line, lane arrows,
a traffic light on the far side and a crosswalk; signs stand at the road side.

The drive: the ego vehicle (player 1) sets off eastwards in the outer lane, crosses one
intersection, moves to the inner lane, turns left at the next intersection, moves back
to the outer lane and turns right at the intersection after that. Player 2 drives westwards on the same road and
player 3 northwards on another.

Usage: tools/make_example.py [output folder, default: examples]
Standard library only; the output depends on nothing but this file.
"""

import argparse
import csv
import math
import os

LANE_WIDTH = 3.5
HALF_JUNCTION = 10.0  # an intersection is the square of this half size around the crossing
CROSSWALK_DEPTH = 4.0  # the crosswalk band lies just outside the intersection square
VERTEX_SPACING = 10.0  # lane and link lines get a vertex every this many metres

ROADS_X = [0.0, 200.0, 400.0]  # north-south roads
ROADS_Y = [0.0, 150.0, 300.0]  # east-west roads
ROAD_START, ROAD_END_X, ROAD_END_Y = -100.0, 500.0, 400.0

# Codes of the map tables.
LANE_DRIVING, LANE_JUNCTION = 1, 2
TURN_STRAIGHT, TURN_LEFT, TURN_RIGHT = 1, 2, 3
ARROW_STRAIGHT, ARROW_LEFT, ARROW_RIGHT = 1, 2, 3


def num(v):
    """A coordinate or length as short, exact-looking text: 3 decimals at most."""
    text = ("%.3f" % v).rstrip("0").rstrip(".")
    return "0" if text in ("-0", "") else text


def coords(points):
    return "[" + ", ".join("[%s, %s]" % (num(x), num(y)) for x, y in points) + "]"


def refs(ids):
    return "[" + ", ".join(str(i) for i in ids) + "]"


def densify(a, b, spacing=VERTEX_SPACING):
    length = math.hypot(b[0] - a[0], b[1] - a[1])
    n = max(1, int(math.ceil(length / spacing - 1e-9)))
    return [(a[0] + (b[0] - a[0]) * i / n, a[1] + (b[1] - a[1]) * i / n) for i in range(n + 1)]


def polyline_length(points):
    return sum(math.hypot(q[0] - p[0], q[1] - p[1]) for p, q in zip(points, points[1:]))


# Unit vectors of the four directions of travel, in quarter turns from east.
DIRECTIONS = [(1, 0), (0, 1), (-1, 0), (0, -1)]


class Frame:
    """A direction of travel from an origin: s along it, t to its left, turned into map x, y."""

    def __init__(self, origin, quarter):
        self.ox, self.oy = origin
        self.ux, self.uy = DIRECTIONS[quarter]

    def at(self, s, t):
        return (self.ox + s * self.ux - t * self.uy, self.oy + s * self.uy + t * self.ux)


INNER, OUTER = -LANE_WIDTH / 2, -LANE_WIDTH * 1.5  # lane centres, right of the road centre
LINK_OFFSET = -LANE_WIDTH  # a link runs between its two lanes


class Map:
    def __init__(self):
        self.links, self.lanes, self.inters, self.crosswalks = [], [], [], []
        self.stoplines, self.lights, self.signs, self.arrows = [], [], [], []
        self.next_connector_id = 90001
        self.approaches = {}  # (node, heading in quarter turns) -> (link id, inner lane, outer lane)
        self.exits = {}  # the same for the links leaving a node

    def add_link(self, points, fc, speed):
        link_id = 1001 + len(self.links)
        self.links.append([link_id, fc, 1, "%.1f" % speed, "0.0", 1, 2, coords(points)])
        return link_id

    def add_lane(self, lane_id, points, lane_type, turn, link_id, speed):
        self.lanes.append([lane_id, num(polyline_length(points)), lane_type, num(LANE_WIDTH), turn, link_id,
                           speed, 0, coords(points)])

    def add_road_stretch(self, a, b, quarter, a_is_junction, b_is_junction, fc, speed):
        """One direction of travel from node a to node b."""
        f = Frame(a, quarter)
        length = math.hypot(b[0] - a[0], b[1] - a[1])
        s0 = HALF_JUNCTION if a_is_junction else 0.0
        s1 = length - (HALF_JUNCTION if b_is_junction else 0.0)
        link_id = self.add_link(densify(f.at(s0, LINK_OFFSET), f.at(s1, LINK_OFFSET)), fc, speed)
        inner, outer = link_id * 10 + 1, link_id * 10 + 2
        for lane_id, t in ((inner, INNER), (outer, OUTER)):
            self.add_lane(lane_id, densify(f.at(s0, t), f.at(s1, t)), LANE_DRIVING, TURN_STRAIGHT, link_id,
                          int(speed))
        # A speed limit sign at the road side after the start.
        self.signs.append([501 + len(self.signs), 2, int(speed), link_id, coords([f.at(s0 + 15, -7.5)])])
        if b_is_junction:
            self.approaches[(b, quarter)] = (link_id, inner, outer)
            self.add_approach_features(f, s1, length, link_id, inner, outer)
        if a_is_junction:
            self.exits[(a, quarter)] = (link_id, inner, outer)

    def add_approach_features(self, f, s_end, s_centre, link_id, inner, outer):
        # Warning sign "intersection ahead", stop line before the crosswalk, arrows, light.
        self.signs.append([501 + len(self.signs), 1, 11, link_id, coords([f.at(s_end - 40, -7.5)])])
        s_stop = s_end - CROSSWALK_DEPTH - 1.0
        self.stoplines.append([301 + len(self.stoplines), link_id, refs([inner, outer]), 1, 1,
                               coords([f.at(s_stop, 0.0), f.at(s_stop, -2 * LANE_WIDTH)])])
        for lane_id, t, directions in ((inner, INNER, [ARROW_STRAIGHT, ARROW_LEFT]),
                                       (outer, OUTER, [ARROW_STRAIGHT, ARROW_RIGHT])):
            s = s_stop - 8
            outline = [f.at(s - 2, t - 0.5), f.at(s + 2, t - 0.5), f.at(s + 2, t + 0.5), f.at(s - 2, t + 0.5)]
            self.arrows.append([601 + len(self.arrows), lane_id, refs(directions), coords(outline)])
        light = [f.at(s_centre + HALF_JUNCTION + 2, -2 * LANE_WIDTH - 2),
                 f.at(s_centre + HALF_JUNCTION + 2, -2 * LANE_WIDTH - 1)]
        self.lights.append([401 + len(self.lights), link_id, refs([inner, outer]), 1, refs([1, 2, 3]),
                            coords(light)])

    def add_junction(self, centre):
        inter_id = 101 + len(self.inters)
        h = HALF_JUNCTION
        cx, cy = centre
        refs_in = sorted({v[0] for k, v in self.approaches.items() if k[0] == centre} |
                         {v[0] for k, v in self.exits.items() if k[0] == centre})
        self.inters.append([inter_id, 1, 4, refs(refs_in),
                            coords([(cx - h, cy - h), (cx + h, cy - h), (cx + h, cy + h), (cx - h, cy + h)])])
        for quarter in range(4):
            # Local frame of the approach heading this way, origin at the crossing.
            f = Frame(centre, quarter)
            band = [f.at(-h - CROSSWALK_DEPTH, 2 * LANE_WIDTH), f.at(-h, 2 * LANE_WIDTH),
                    f.at(-h, -2 * LANE_WIDTH), f.at(-h - CROSSWALK_DEPTH, -2 * LANE_WIDTH)]
            self.crosswalks.append([201 + len(self.crosswalks), coords(band)])
            link_id = self.approaches[(centre, quarter)][0]
            # Straight on from both lanes, left from the inner lane, right from the outer one,
            # each ending on the same lane of the exit road.
            connectors = [
                (TURN_STRAIGHT, [f.at(-h, INNER), f.at(0, INNER), f.at(h, INNER)]),
                (TURN_STRAIGHT, [f.at(-h, OUTER), f.at(0, OUTER), f.at(h, OUTER)]),
                (TURN_LEFT, turn_arc(f, INNER, left=True)),
                (TURN_RIGHT, turn_arc(f, OUTER, left=False)),
            ]
            for turn, points in connectors:
                self.add_lane(self.next_connector_id, points, LANE_JUNCTION, turn, link_id, 30)
                self.next_connector_id += 1


def turn_arc(f, t, left):
    """A quarter circle from lane offset t at the near edge of the junction to the same offset
    of the exit road, left or right."""
    h = HALF_JUNCTION
    if left:
        centre_local = (-h, h)
        radius = h - t
        angles = (-math.pi / 2, 0.0)
    else:
        centre_local = (-h, -h)
        radius = h + t
        angles = (math.pi / 2, 0.0)
    points = []
    for a in [angles[0] + (angles[1] - angles[0]) * i / 8 for i in range(9)]:
        s = centre_local[0] + radius * math.cos(a)
        tt = centre_local[1] + radius * math.sin(a)
        points.append(f.at(s, tt))
    return points


def build_map():
    m = Map()
    xs = [ROAD_START] + ROADS_X + [ROAD_END_X]
    ys = [ROAD_START] + ROADS_Y + [ROAD_END_Y]
    for y in ROADS_Y:  # east-west roads; the middle one is the main road
        fc, speed = (1, 60.0) if y == ROADS_Y[1] else (2, 50.0)
        for i in range(len(xs) - 1):
            a, b = (xs[i], y), (xs[i + 1], y)
            ja, jb = i > 0, i + 1 < len(xs) - 1
            m.add_road_stretch(a, b, 0, ja, jb, fc, speed)
            m.add_road_stretch(b, a, 2, jb, ja, fc, speed)
    for x in ROADS_X:  # north-south roads
        for i in range(len(ys) - 1):
            a, b = (x, ys[i]), (x, ys[i + 1])
            ja, jb = i > 0, i + 1 < len(ys) - 1
            m.add_road_stretch(a, b, 1, ja, jb, 2, 50.0)
            m.add_road_stretch(b, a, 3, jb, ja, 2, 50.0)
    for x in ROADS_X:
        for y in ROADS_Y:
            m.add_junction((x, y))
    return m


TABLES = [
    ("hd_link.csv", "links", ["link_id", "link_fc", "link_type", "link_speed_max", "link_speed_min",
                              "link_direction", "link_lanenum", "link_coords"]),
    ("hd_lane.csv", "lanes", ["lane_id", "lane_length", "lane_type", "lane_width", "lane_turn", "lane_ref_link",
                              "lane_speed_max", "lane_speed_min", "lane_coords"]),
    ("hd_intersections.csv", "inters", ["inter_id", "inter_type", "inter_in_shape", "inter_ref_link",
                                        "inter_coords"]),
    ("hd_crosswalks.csv", "crosswalks", ["cross_id", "cross_coords"]),
    ("hd_stopline.csv", "stoplines", ["stopline_id", "stopline_ref_link", "stopline_ref_lane", "stopline_color",
                                      "stopline_type", "stopline_coords"]),
    ("hd_trafficlight.csv", "lights", ["trafficlight_id", "trafficlight_ref_link", "trafficlight_ref_lane",
                                       "trafficlight_type", "trafficlight_head", "trafficlight_coords"]),
    ("hd_sign.csv", "signs", ["sign_id", "sign_type", "sign_type1", "sign_ref_link", "sign_coords"]),
    ("hd_arrow.csv", "arrows", ["arrow_id", "arrow_ref_lane", "arrow_direction", "arrow_coords"]),
]


def write_csv(path, header, rows):
    # List cells hold commas, so they are quoted; nothing else needs quotes.
    with open(path, "w", newline="") as out:
        writer = csv.writer(out, lineterminator="\n", quoting=csv.QUOTE_MINIMAL)
        writer.writerow(header)
        writer.writerows(rows)


# The drive ------------------------------------------------------------------------------

DT = 0.2  # seconds per frame
CRUISE, TURNING = 12.0, 6.0  # m/s


def blend(a, b, sideways_x, steps=20):
    """Moves from a to b: along one axis evenly, across the other with a cosine blend."""
    pts = []
    for i in range(steps + 1):
        along = i / steps
        w = (1 - math.cos(math.pi * along)) / 2
        if sideways_x:
            pts.append((a[0] + (b[0] - a[0]) * w, a[1] + (b[1] - a[1]) * along))
        else:
            pts.append((a[0] + (b[0] - a[0]) * along, a[1] + (b[1] - a[1]) * w))
    return pts


def ego_path():
    """Pieces of the ego's route, each with the speed driven on it."""
    h = HALF_JUNCTION
    x1, y2 = ROADS_X[1], ROADS_Y[1]  # the left turn at (200, 0), the right turn at (200, 150)
    east = Frame((x1, 0.0), 0)
    north = Frame((x1, y2), 1)
    return [
        (densify((-95.0, OUTER), (30.0, OUTER), 1.0), CRUISE),
        (blend((30.0, OUTER), (80.0, INNER), sideways_x=False), CRUISE),
        (densify((80.0, INNER), (x1 - h, INNER), 1.0), CRUISE),
        (turn_arc(east, INNER, left=True), TURNING),
        (densify((x1 - INNER, h), (x1 - INNER, 60.0), 1.0), CRUISE),
        (blend((x1 - INNER, 60.0), (x1 - OUTER, 100.0), sideways_x=True), CRUISE),
        (densify((x1 - OUTER, 100.0), (x1 - OUTER, y2 - h), 1.0), CRUISE),
        (turn_arc(north, OUTER, left=False), TURNING),
        (densify((x1 + h, y2 + OUTER), (290.0, y2 + OUTER), 1.0), CRUISE),
    ]


def sample_route(pieces):
    """Positions, headings and speeds every DT seconds along the pieces."""
    points, speeds = [], []
    for pts, speed in pieces:
        for p in pts:
            if points and math.hypot(p[0] - points[-1][0], p[1] - points[-1][1]) < 1e-9:
                continue
            points.append(p)
            speeds.append(speed)
    lengths = [0.0]
    for p, q in zip(points, points[1:]):
        lengths.append(lengths[-1] + math.hypot(q[0] - p[0], q[1] - p[1]))
    samples = []
    s, i = 0.0, 0
    while True:
        while i + 1 < len(points) and lengths[i + 1] <= s:
            i += 1
        if i + 1 >= len(points):
            break
        w = (s - lengths[i]) / (lengths[i + 1] - lengths[i])
        p, q = points[i], points[i + 1]
        heading = math.atan2(q[1] - p[1], q[0] - p[0])
        speed = speeds[i + 1]
        samples.append((p[0] + (q[0] - p[0]) * w, p[1] + (q[1] - p[1]) * w, heading, speed))
        s += speed * DT
    return samples


def straight_drive(start, heading, speed, frames):
    return [(start[0] + math.cos(heading) * speed * DT * k, start[1] + math.sin(heading) * speed * DT * k,
             heading, speed) for k in range(frames)]


def build_drive():
    ego = sample_route(ego_path())
    frames = len(ego)
    others = {
        2: straight_drive((ROAD_END_X - 30.0, -INNER), math.pi, 11.0, frames),  # westbound, same road
        3: straight_drive((ROADS_X[0] - OUTER, ROAD_START + 5.0), math.pi / 2, 10.0, frames),  # northbound
    }
    rows = []
    previous_heading = {}
    for k in range(frames):
        for player, state in [(1, ego[k]), (2, others[2][k]), (3, others[3][k])]:
            x, y, heading, speed = state
            turn = heading - previous_heading.get(player, heading)
            turn = (turn + math.pi) % (2 * math.pi) - math.pi
            previous_heading[player] = heading
            rows.append(["%.2f" % (k * DT), k, player, "%.3f" % x, "%.3f" % y, "%.6f" % heading,
                         "%.3f" % (speed * math.cos(heading)), "%.3f" % (speed * math.sin(heading)),
                         "%.6f" % (turn / DT)])
    return rows


def main():
    parser = argparse.ArgumentParser(
        description="Writes the bundled example: a small city map (OUT/map/*.csv) and a drive on it "
                    "(OUT/data/ObjState.csv).")
    parser.add_argument("out", nargs="?", default=os.path.join(os.path.dirname(__file__), "..", "examples"),
                        help="output folder (default: the examples folder beside this script)")
    out = parser.parse_args().out
    os.makedirs(os.path.join(out, "map"), exist_ok=True)
    os.makedirs(os.path.join(out, "data"), exist_ok=True)
    m = build_map()
    for name, attr, header in TABLES:
        write_csv(os.path.join(out, "map", name), header, getattr(m, attr))
    write_csv(os.path.join(out, "data", "ObjState.csv"),
              ["simTime", "simFrame", "playerId", "posX", "posY", "posH", "speedX", "speedY", "speedH"],
              build_drive())


if __name__ == "__main__":
    main()
