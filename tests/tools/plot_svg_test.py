#!/usr/bin/env python3
"""egomap-plot on a small hand-made map and run output: the SVG parses and shows what it should."""
import os
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

PLOT = sys.argv[1]
NS = {"s": "http://www.w3.org/2000/svg"}

MAP = {
    "hd_lane.csv": [
        "lane_id,lane_length,lane_type,lane_width,lane_turn,lane_ref_link,lane_speed_max,lane_speed_min,lane_coords",
        '11,40,1,3.5,0,100,60,0,"[[0,0],[20,0],[40,0]]"',
        '12,40,1,3.5,0,100,60,0,"[[0,3.5],[20,3.5],[40,3.5]]"',
        '13,40,1,3.5,0,101,60,0,"[[5000,5000],[5040,5000]]"',  # far from the path
    ],
    "hd_link.csv": [
        "link_id,link_fc,link_type,link_speed_max,link_speed_min,link_direction,link_lanenum,link_coords",
        '100,1,1,60,0,1,2,"[[0,1.75],[40,1.75]]"',
    ],
    "hd_intersections.csv": [
        "inter_id,inter_type,inter_in_shape,inter_ref_link,inter_coords",
        '7,1,0,"[100]","[[40,-5],[50,-5],[50,8],[40,8]]"',
    ],
    "hd_crosswalks.csv": ["cross_id,cross_coords", '8,"[[36,-2],[39,-2],[39,5],[36,5]]"'],
    "hd_stopline.csv": [
        "stopline_id,stopline_ref_link,stopline_ref_lane,stopline_color,stopline_type,stopline_coords",
        '9,100,"[11]",1,1,"[[35,-1.75],[35,5.25]]"',
    ],
    "hd_trafficlight.csv": [
        "trafficlight_id,trafficlight_ref_link,trafficlight_ref_lane,trafficlight_type,trafficlight_head,trafficlight_coords",
        '21,100,"[11]",1,"[0]","[[45,-4]]"',
        '22,100,"[12]",1,"[0]","[[45,7]]"',
    ],
    "hd_sign.csv": ["sign_id,sign_type,sign_type1,sign_ref_link,sign_coords", '31,2,3,100,"[[30,-3]]"'],
    # No arrow table: the picture notes it and draws the rest.
}

EGO_HEADER = ("simTime,simFrame,playerId,posX,posY,posH,lane_id,lane_type,lane_width,lane_turn,road_id,road_fc,"
              "road_type,road_speed_max,road_speed_min,interid,crossid,stopline_id,stopline_type,stopline_ref_link,"
              "stopline_ref_lane,stopline_x1,stopline_y1,stopline_x2,stopline_y2,trafficlight_id,traffic_light_type,"
              "trafficlight_ref_link,traffic_head,traffic_light_x,traffic_light_y,sign_id,sign_type1,sign_ref_link,"
              "sign_x,sign_y")


def ego_row(frame, x, y, lane, light):
    light_cells = "-1,-1,-1,-1,-1.000000,-1.000000" if light < 0 else f"{light},1,100,0,45.000000,-4.000000"
    return (f"{frame / 10:.6f},{frame:.6f},1,{x:.6f},{y:.6f},0.000000,{lane},1,3.500000,0,100,1,1,60,0,10000,20000,"
            f"-1,-1,-1,-1,-1.000000,-1.000000,-1.000000,-1.000000,{light_cells},-1,-1,-1,-1.000000,-1.000000")


# Frames 0 to 2 on lane 11, 3 and 4 on lane 12, 5 back on 11; frame 2 sees two lights (two rows).
EGO = [EGO_HEADER, ego_row(0, 5, 0, 11, -1), ego_row(1, 10, 0, 11, 21), ego_row(2, 15, 0.5, 11, 21),
       ego_row(2, 15, 0.5, 11, 22), ego_row(3, 20, 3.5, 12, -1), ego_row(4, 25, 3.5, 12, -1),
       ego_row(5, 30, 0.2, 11, -1)]

LANE_HEADER = ("simTime,simFrame,playerId,posX,posY,posH,lane_id,lane_width,lane_type,centerLine_x,centerLine_y,"
               "lane_left_x,lane_left_y,lane_right_x,lane_right_y")
LANES = [LANE_HEADER,
         "0.0,0.0,1,5.0,0.0,0.0,11,3.5,1,0.0,0.0,0.0,1.75,0.0,-1.75",
         "0.0,0.0,1,5.0,0.0,0.0,11,3.5,1,20.0,0.0,20.0,1.75,20.0,-1.75",
         "0.3,3.0,1,20.0,3.5,0.0,12,3.5,1,0.0,3.5,0.0,5.25,0.0,1.75",
         "0.3,3.0,1,20.0,3.5,0.0,12,3.5,1,20.0,3.5,20.0,5.25,20.0,1.75",
         "0.5,5.0,1,30.0,0.2,0.0,11,3.5,1,0.0,0.0,0.0,1.75,0.0,-1.75"]


def write(path, lines):
    with open(path, "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")


def run(*args):
    return subprocess.run([PLOT, *args], capture_output=True, text=True)


def classes(root, name):
    return [g for g in root.iter("{%s}g" % NS["s"]) if name in (g.get("class") or "").split()]


def group(root, ident):
    found = root.find(".//s:g[@id='%s']" % ident, NS)
    assert found is not None, "no group " + ident
    return found


def text_of(root):
    return " ".join(t.text or "" for t in root.iter() if t.tag in ("{%s}text" % NS["s"], "{%s}title" % NS["s"]))


def check(condition, message):
    if not condition:
        raise AssertionError(message)


def main():
    with tempfile.TemporaryDirectory() as tmp:
        map_dir, data_dir, empty_dir = (os.path.join(tmp, d) for d in ("map", "data", "empty"))
        for d in (map_dir, data_dir, empty_dir):
            os.mkdir(d)
        for name, lines in MAP.items():
            write(os.path.join(map_dir, name), lines)
        write(os.path.join(data_dir, "EgoMap.csv"), EGO)
        write(os.path.join(data_dir, "LaneMap.csv"), LANES)
        out = os.path.join(tmp, "run.svg")

        # A full picture: the map around the path, the path in three runs, two exports.
        r = run(map_dir, data_dir, out)
        check(r.returncode == 0, "status %d: %s" % (r.returncode, r.stderr))
        check("hd_arrow.csv" in r.stderr, "missing arrow table not noted: " + r.stderr)
        root = ET.parse(out).getroot()
        check(root.tag == "{%s}svg" % NS["s"], "root is " + root.tag)
        check(len(root.get("viewBox").split()) == 4, "viewBox")
        for ident in ("links", "lanes", "intersections", "crosswalks", "stoplines", "trafficlights", "signs",
                      "arrows", "lanemap", "ego-path", "legend", "scale-bar"):
            group(root, ident)
        expected = {"lane": 2, "link": 1, "intersection": 1, "crosswalk": 1, "stopline": 1, "trafficlight": 2,
                    "sign": 1, "arrow": 0, "ego-run": 3, "lane-export": 3, "ego-start": 1, "ego-end": 1}
        for name, count in expected.items():
            check(len(classes(root, name)) == count, "%s: %d, want %d" % (name, len(classes(root, name)), count))
        check(len(classes(root, "matched")) == 2, "matched features: lights 21 and 22")
        words = text_of(root)
        for phrase in ("6 ego frames", "3 lane exports", "ego on lane 11", "ego on lane 12", "traffic light 21"):
            check(phrase in words, "no text " + phrase)
        check("lane 13" not in words, "a lane far from the path is drawn")
        check(group(root, "scale-bar").find("s:text", NS).text.endswith(" m"), "scale bar label")
        for el in root.iter():
            check("nan" not in (el.get("points") or "") + (el.get("cx") or ""), "not-a-number coordinates")

        # Without run output the picture shows the whole map, the far lane included.
        r = run(map_dir, empty_dir, out)
        check(r.returncode == 0, "status without run output %d" % r.returncode)
        check("EgoMap.csv" in r.stderr and "LaneMap.csv" in r.stderr, "missing outputs not noted: " + r.stderr)
        root = ET.parse(out).getroot()
        check(len(classes(root, "lane")) == 3 and not classes(root, "ego-run"), "whole map without a path")

        # Command line and output errors.
        for args, status, message in (([map_dir, data_dir], 1, "Usage: "),
                                      ([map_dir, data_dir, out, "extra"], 1, "Usage: "),
                                      ([map_dir, data_dir, os.path.join(tmp, "no", "such.svg")], 2, "cannot write")):
            r = run(*args)
            check(r.returncode == status and message in r.stderr, "%s: status %d, %r" % (args, r.returncode, r.stderr))
    print("egomap-plot pictures are well-formed and complete")


if __name__ == "__main__":
    main()
