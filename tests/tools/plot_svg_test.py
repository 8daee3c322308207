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
        '10,100,"[11]",1,1,"[[20,-8],[20,-6]]"',  # not in EgoMap.csv
    ],
    "hd_trafficlight.csv": [
        "trafficlight_id,trafficlight_ref_link,trafficlight_ref_lane,trafficlight_type,trafficlight_head,trafficlight_coords",
        '21,100,"[11]",1,"[0]","[[45,-4]]"',
        '22,100,"[12]",1,"[0]","[[45,7]]"',
        '23,100,"[12]",1,"[0]","[[20,10]]"',  # not in EgoMap.csv
    ],
    "hd_sign.csv": ["sign_id,sign_type,sign_type1,sign_ref_link,sign_coords", '31,2,3,100,"[[30,-3]]"',
                    '32,2,3,100,"[[10,-3]]"'],
    # No arrow table: the picture notes it and draws the rest.
}
# The arrow of lane 11, its footprint given from its far end: the glyph points the way the lane runs.
ARROWS = ["arrow_id,arrow_ref_lane,arrow_direction,arrow_coords", '41,11,"[1]","[[12,0.5],[8,0.5],[8,-0.5],[12,-0.5]]"']

EGO_HEADER = ("simTime,simFrame,playerId,posX,posY,posH,lane_id,lane_type,lane_width,lane_turn,road_id,road_fc,"
              "road_type,road_speed_max,road_speed_min,interid,crossid,stopline_id,stopline_type,stopline_ref_link,"
              "stopline_ref_lane,stopline_x1,stopline_y1,stopline_x2,stopline_y2,trafficlight_id,traffic_light_type,"
              "trafficlight_ref_link,traffic_head,traffic_light_x,traffic_light_y,sign_id,sign_type1,sign_ref_link,"
              "sign_x,sign_y")


def ego_row(frame, x, y, lane, light, stopline=-1, sign=-1):
    light_cells = "-1,-1,-1,-1,-1.000000,-1.000000" if light < 0 else f"{light},1,100,0,45.000000,-4.000000"
    stop_cells = "-1,-1,-1,-1,-1.000000,-1.000000,-1.000000,-1.000000" if stopline < 0 else \
        f"{stopline},1,100,11,35.000000,-1.750000,35.000000,5.250000"
    sign_cells = "-1,-1,-1,-1.000000,-1.000000" if sign < 0 else f"{sign},3,100,30.000000,-3.000000"
    return (f"{frame / 10:.6f},{frame:.6f},1,{x:.6f},{y:.6f},0.000000,{lane},1,3.500000,0,100,1,1,60,0,10000,20000,"
            f"{stop_cells},{light_cells},{sign_cells}")


# Frames 0 to 2 on lane 11, 3 and 4 on lane 12, 5 back on 11; frame 2 sees two lights (two rows);
# frame 5 sees stop line 9 and sign 31.
EGO = [EGO_HEADER, ego_row(0, 5, 0, 11, -1), ego_row(1, 10, 0, 11, 21), ego_row(2, 15, 0.5, 11, 21),
       ego_row(2, 15, 0.5, 11, 22), ego_row(3, 20, 3.5, 12, -1), ego_row(4, 25, 3.5, 12, -1),
       ego_row(5, 30, 0.2, 11, -1, stopline=9, sign=31)]

OBJSTATE_HEADER = "simTime,simFrame,playerId,posX,posY,posH,speedX,speedY,speedH"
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


def shapes(g):
    return [e for e in g if e.tag != "{%s}title" % NS["s"]]


def size_of(shape):
    """The radius of a circle, half the height of a diamond, the stroke width of a line."""
    if shape.get("r"):
        return float(shape.get("r"))
    if shape.tag.endswith("polyline"):
        return float(shape.get("stroke-width"))
    ys = [float(p.split(",")[1]) for p in shape.get("points").split()]
    return (max(ys) - min(ys)) / 2


def check_matched(root):
    """Stop lines, lights and signs named in EgoMap.csv: above the ego path, larger, with a rim."""
    view = [g.get("id") for g in group(root, "map-view")]
    check(view.index("matched") > view.index("ego-path"), "matched features drawn under the ego path: %r" % view)
    matched = group(root, "matched").findall("s:g", NS)
    check(sorted(g.get("class") for g in matched) ==
          ["sign matched", "stopline matched", "trafficlight matched", "trafficlight matched"],
          "matched: %r" % [g.get("class") for g in matched])
    for g in matched:
        kind = g.get("class").split()[0]
        plain = [p for p in classes(root, kind) if "matched" not in p.get("class")]
        check(plain, "no unmatched " + kind)
        check(any(s.get("stroke") == "#000000" for s in shapes(g)), kind + " in EgoMap.csv has no black rim")
        check(max(map(size_of, shapes(g))) > max(map(size_of, shapes(plain[0]))), kind + " is not drawn larger")


def check_layout(root):
    """Title, legend and scale bar inside the picture; the scale bar below the map, not on it."""
    width, height = float(root.get("width")), float(root.get("height"))
    for ident, font in (("title", 16), ("subtitle", 12)):
        t = root.find(".//s:text[@id='%s']" % ident, NS)
        # 0.6 em is a wide letter of a sans-serif font.
        check(float(t.get("x")) + len(t.text) * font * 0.6 <= width, "%s cut off: %r in %g px" % (ident, t.text, width))
    box = group(root, "legend").find("s:rect", NS)
    check(float(box.get("x")) + float(box.get("width")) <= width and
          float(box.get("y")) + float(box.get("height")) <= height, "legend outside the picture")
    frame = root.find(".//s:rect[@id='map-frame']", NS)
    bottom = float(frame.get("y")) + float(frame.get("height"))
    bar = group(root, "scale-bar")
    ys = [float(p.split(",")[1]) for p in bar.find("s:polyline", NS).get("points").split()]
    check(min(ys) > bottom and float(bar.find("s:text", NS).get("y")) <= height, "the scale bar covers the map")
    label = bar.find("s:text", NS)
    check(float(label.get("x")) + len(label.text) * 12 * 0.6 <= width, "scale bar label cut off")


def run_on(tmp, name, lanes, frames):
    """A picture of a made-up run: lanes as (id, [(x, y), ...]); frames as (x, y, lane)."""
    map_dir, data_dir = os.path.join(tmp, name, "map"), os.path.join(tmp, name, "data")
    os.makedirs(map_dir)
    os.makedirs(data_dir)
    write(os.path.join(data_dir, "ObjState.csv"), [OBJSTATE_HEADER])
    write(os.path.join(map_dir, "hd_lane.csv"), [MAP["hd_lane.csv"][0]] + [
        '%d,100,1,3.5,0,100,60,0,"[%s]"' % (i, ",".join("[%g,%g]" % p for p in pts)) for i, pts in lanes])
    write(os.path.join(data_dir, "EgoMap.csv"), [EGO_HEADER] + [ego_row(k, x, y, lane, -1) for k, (x, y, lane) in
                                                                enumerate(frames)])
    out = os.path.join(tmp, name + ".svg")
    r = run(map_dir, data_dir, out)
    check(r.returncode == 0, "%s: status %d: %s" % (name, r.returncode, r.stderr))
    return ET.parse(out).getroot()


def check_many_lanes(tmp):
    """Twenty parallel lanes 3.5 m apart, the path crossing them all: every colour drawn is in the
    legend (the lanes beyond its list in "n more lanes" with their colours), and lanes within
    7 m of each other never share a colour."""
    lanes = [(200 + i, [(0, 3.5 * i), (200, 3.5 * i)]) for i in range(20)]
    root = run_on(tmp, "many", lanes, [(2 * k, 3.5 * (k // 3), 200 + k // 3) for k in range(60)])
    colour_of = {}
    for g in classes(root, "ego-run"):
        lane = int(g.find("s:title", NS).text.split()[3].rstrip(","))
        colour_of[lane] = g.find("s:polyline", NS).get("stroke")
    check(len(colour_of) == 20, "20 lanes on the path, %d drawn" % len(colour_of))
    legend = group(root, "legend")
    listed = {e.find("s:text", NS).text: e for e in legend.findall("s:g", NS)}
    shown = {int(t.split()[-1]) for t in listed if t.startswith("ego on lane ")}
    more = [e for t, e in listed.items() if t.startswith("ego on ") and t.endswith(" more lanes")]
    check(len(more) == 1, "no 'more lanes' entry: %r" % sorted(listed))
    hidden = set(colour_of) - shown
    check(more[0].find("s:text", NS).text == "ego on %d more lanes" % len(hidden), "count of more lanes")
    swatches = {s.get("stroke") for s in more[0].findall("s:polyline", NS)}
    check(swatches == {colour_of[lane] for lane in hidden}, "more-lanes swatches %r" % swatches)
    for lane in shown:
        swatch = listed["ego on lane %d" % lane].find("s:polyline", NS).get("stroke")
        check(swatch == colour_of[lane], "legend colour of lane %d" % lane)
    for a in range(200, 220):
        for b in (a + 1, a + 2):
            if b in colour_of:
                check(colour_of[a] != colour_of[b], "lanes %d and %d share %s" % (a, b, colour_of[a]))


def check_tall_map(tmp):
    """A map a thousand times taller than wide: the title, the legend and a readable scale bar
    still fit."""
    root = run_on(tmp, "tall", [(300, [(0, 0), (0, 4000)])], [(0, 10.0 * k, 300) for k in range(400)])
    check_layout(root)
    xs = [float(p.split(",")[0]) for p in group(root, "scale-bar").find("s:polyline", NS).get("points").split()]
    check(max(xs) - min(xs) >= 50, "scale bar of %g px on a tall map" % (max(xs) - min(xs)))


def main():
    with tempfile.TemporaryDirectory() as tmp:
        map_dir, data_dir, empty_dir = (os.path.join(tmp, d) for d in ("map", "data", "empty"))
        for d in (map_dir, data_dir, empty_dir):
            os.mkdir(d)
        for name, lines in MAP.items():
            write(os.path.join(map_dir, name), lines)
        for d in (data_dir, empty_dir):  # the recording the run read; only its outputs are drawn
            write(os.path.join(d, "ObjState.csv"), [OBJSTATE_HEADER])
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
        expected = {"lane": 2, "link": 1, "intersection": 1, "crosswalk": 1, "stopline": 2, "trafficlight": 3,
                    "sign": 2, "arrow": 0, "ego-run": 3, "lane-export": 3, "ego-start": 1, "ego-end": 1}
        for name, count in expected.items():
            check(len(classes(root, name)) == count, "%s: %d, want %d" % (name, len(classes(root, name)), count))
        check_matched(root)
        check_layout(root)
        words = text_of(root)
        for phrase in ("6 ego frames", "3 lane exports", "ego on lane 11", "ego on lane 12", "traffic light 21"):
            check(phrase in words, "no text " + phrase)
        check("lane 13" not in words, "a lane far from the path is drawn")
        check(group(root, "scale-bar").find("s:text", NS).text.endswith(" m"), "scale bar label")
        for el in root.iter():
            check("nan" not in (el.get("points") or "") + (el.get("cx") or ""), "not-a-number coordinates")

        # Arrows are drawn as arrows, pointing the way their lane runs (+x), whatever the order
        # of the footprint's points.
        write(os.path.join(map_dir, "hd_arrow.csv"), ARROWS)
        check(run(map_dir, data_dir, out).returncode == 0, "picture with an arrow")
        arrow = classes(ET.parse(out).getroot(), "arrow")
        check(len(arrow) == 1, "one arrow drawn")
        glyph = [tuple(map(float, p.split(","))) for p in arrow[0].find("s:polygon", NS).get("points").split()]
        check(len(glyph) == 7, "the arrow is a shaft and a head: %r" % glyph)
        tip = max(glyph, key=lambda p: p[0])
        check(glyph.index(tip) == 3 and all(p[0] < tip[0] for p in glyph if p != tip), "the head points along +x")
        os.remove(os.path.join(map_dir, "hd_arrow.csv"))

        check_many_lanes(tmp)
        check_tall_map(tmp)

        # Before the run (ObjState.csv alone) the picture shows the whole map, the far lane included.
        r = run(map_dir, empty_dir, out)
        check(r.returncode == 0, "status without run output %d" % r.returncode)
        check("EgoMap.csv" in r.stderr and "LaneMap.csv" in r.stderr, "missing outputs not noted: " + r.stderr)
        root = ET.parse(out).getroot()
        check(len(classes(root, "lane")) == 3 and not classes(root, "ego-run"), "whole map without a path")

        # Command line and output errors.
        taken = os.path.join(tmp, "taken")  # a folder where the output should go: nothing replaces it
        os.mkdir(taken)
        for args, status, message in (([map_dir, data_dir], 1, "Usage: "),
                                      ([map_dir, data_dir, out, "extra"], 1, "Usage: "),
                                      (["--html", map_dir, data_dir], 1, "Usage: "),
                                      (["--svg", map_dir, data_dir], 1, "Usage: "),
                                      ([map_dir, data_dir, os.path.join(tmp, "no", "such.svg")], 2, "cannot write"),
                                      (["--html", map_dir, data_dir, os.path.join(tmp, "no", "such.html")], 2,
                                       "cannot write"),
                                      ([map_dir, data_dir, taken], 2, "cannot write")):
            r = run(*args)
            check(r.returncode == status and message in r.stderr, "%s: status %d, %r" % (args, r.returncode, r.stderr))
        check(os.path.isdir(taken) and not [f for f in os.listdir(tmp) if ".part" in f],
              "a failed write left a part file behind")

        # Folders that cannot make a picture, the two swapped most often: refused, nothing written.
        nothing = os.path.join(tmp, "nothing")
        os.mkdir(nothing)
        swap = "are the map folder and a data folder swapped?"
        refused = os.path.join(tmp, "refused.svg")
        for args, message in (([data_dir, map_dir, refused], "map folder %s holds none of the map tables (looked for "
                                                              "hd_link.csv, " % data_dir),
                              ([data_dir, map_dir, refused], "; it holds ObjState.csv: " + swap),
                              (["--html", data_dir, map_dir, refused], "; it holds ObjState.csv: " + swap),
                              ([map_dir, nothing, refused], "egomap-plot: data folder %s holds no ObjState.csv\n"
                               % nothing),
                              ([map_dir, map_dir, refused], "holds no ObjState.csv; it holds hd_link.csv: " + swap),
                              ([map_dir, os.path.join(tmp, "no-data"), refused], "does not exist")):
            r = run(*args)
            check(r.returncode == 2 and message in r.stderr, "%s: status %d, %r" % (args, r.returncode, r.stderr))
            check(not os.path.exists(refused) and not [f for f in os.listdir(tmp) if ".part" in f],
                  "%s: a refused picture was written" % args)
        r = run("--help")
        check(r.returncode == 0 and "--html" in r.stdout, "--help: status %d, %r" % (r.returncode, r.stdout))
        full_and_read_only_disks(run, map_dir, data_dir, tmp)
    print("egomap-plot pictures are well-formed and complete")


def full_and_read_only_disks(run, map_dir, data_dir, tmp):
    """A small tmpfs, full and then read-only (as root; skipped with a message otherwise): both
    outputs fail with the file and the system's reason, and an earlier picture stays."""
    disk = os.path.join(tmp, "disk")
    os.mkdir(disk)
    if os.geteuid() != 0 or subprocess.run(["mount", "-t", "tmpfs", "-o", "size=64k", "tmpfs", disk],
                                           capture_output=True).returncode != 0:
        print("skipped the full and read-only disk cases: mounting a small tmpfs needs root")
        return
    try:
        earlier = os.path.join(disk, "earlier.svg")
        with open(earlier, "w") as f:
            f.write("<svg/>")
        filler = os.open(os.path.join(disk, "filler"), os.O_WRONLY | os.O_CREAT)
        try:
            for size in (4096, 1):
                while os.write(filler, b"x" * size) > 0:
                    pass
        except OSError:
            pass
        os.close(filler)
        for remount, reason in ((None, "No space left on device"), ("remount,ro", "Read-only file system")):
            if remount:
                subprocess.run(["mount", "-o", remount, disk], check=True)
            for html in ([], ["--html"]):
                r = run(*html, map_dir, data_dir, earlier)
                want = "egomap-plot: cannot write %s: %s" % (earlier, reason)
                check(r.returncode == 2 and want in r.stderr, "%s%s: status %d, %r" % (reason, html, r.returncode,
                                                                                      r.stderr))
                with open(earlier) as f:
                    check(f.read() == "<svg/>", "a failed write replaced the earlier picture")
                check(not [f for f in os.listdir(disk) if ".part" in f], "a failed write left a part file behind")
    finally:
        subprocess.run(["umount", "-l", disk])


if __name__ == "__main__":
    main()
