#!/usr/bin/env python3
"""egomap-check as a program: exit statuses, and --json holding the same findings as the text."""
import json
import os
import shutil
import subprocess
import sys
import tempfile

CHECK, EXAMPLES = sys.argv[1], sys.argv[2]

BROKEN = {
    "hd_lane.csv": (
        "lane_id,lane_length,lane_type,lane_width,lane_turn,lane_ref_link,lane_speed_max,lane_speed_min,lane_coords\n"
        '101,100,1,3.5,0,10,60,20,"[[0, 0.5], [100, 0.5]]"\n'
        '4294967296,100,1,3.5,0,10,60,20,"[[0, 4], [100, 4]]"\n'
        '102,100,1,"3.5\n'
        '103,100,1,3.5,0,99,60,20,"[[0, 8], [100, 8]]"\n'
    ),
    "hd_link.csv": (
        "link_id,link_fc,link_type,link_speed_max,link_speed_min,link_direction,link_lanenum,link_coords\r\n"
        '10,2,1,60,20,1,2,"[[0, 0], [100, 0]]"\r\n'
    ),
}
OBJSTATE = "simTime,simFrame,playerId,posX,posY,posH,speedX,speedY,speedH\n0,1,1,10,0.5,0,0,0,0\n"


def run(*args):
    return subprocess.run([CHECK, *args], capture_output=True, text=True)


def text_of(finding):
    where = finding["file"] or "egomap-check"
    if finding["line"]:
        where += ":%d" % finding["line"]
    lines = ["%s: %s: %s [%s]" % (where, finding["severity"], finding["message"], finding["code"])]
    if finding["reader_message"] is not None:
        lines += ["    " + part for part in finding["reader_message"].split("\n")]
    return lines


def main():
    tmp = tempfile.mkdtemp()
    try:
        broken = os.path.join(tmp, "broken")
        os.mkdir(broken)
        for name, text in BROKEN.items():
            with open(os.path.join(broken, name), "w", newline="") as f:
                f.write(text)
        data = os.path.join(tmp, "data")
        os.mkdir(data)
        with open(os.path.join(data, "ObjState.csv"), "w") as f:
            f.write(OBJSTATE)
        example_map, example_data = os.path.join(EXAMPLES, "map"), os.path.join(EXAMPLES, "data")
        warnings_only = os.path.join(tmp, "warnings")
        shutil.copytree(example_map, warnings_only)
        os.remove(os.path.join(warnings_only, "hd_arrow.csv"))

        # Exit statuses: 0 nothing, 1 warnings only, 3 errors, 2 usage or unreadable folders.
        cases = [
            ((example_map, example_data, "0", "0"), 0),
            ((warnings_only,), 1),
            ((broken, data, "0", "0"), 3),
            ((example_map, example_data, "1,5", "0"), 1),
            ((), 2),
            ((example_map, example_data, "0"), 2),
            ((example_map, "--frobnicate"), 2),
            (("--", example_map, example_data, "0", "0"), 0),
            ((os.path.join(tmp, "no-such-map"),), 2),
            ((example_map, os.path.join(tmp, "no-such-data")), 2),
            (("--help",), 0),
            (("--version",), 0),
        ]
        for args, status in cases:
            r = run(*args)
            assert r.returncode == status, (args, r.returncode, r.stdout, r.stderr)
        not_a_folder = run(example_map, os.path.join(example_map, "hd_lane.csv"))
        assert not_a_folder.stderr.endswith("is not a folder that can be read: Not a directory\n"), not_a_folder.stderr
        clean = run(example_map, example_data, "0", "0").stdout
        assert "verdict: nothing found" in clean and ": warning:" not in clean and ": error:" not in clean, clean

        # --json: one document, the same findings in the same order as the text, the same status.
        for args in [(broken, data, "0", "0"), (warnings_only,), (example_map, example_data, "30", "-12")]:
            text = run(*args)
            assert run(*args).stdout == text.stdout, args  # the same input, the same report
            doc_run = run(*args, "--json")
            assert doc_run.returncode == text.returncode, args
            doc = json.loads(doc_run.stdout)
            assert doc["status"] == text.returncode, args
            want = [line for f in doc["findings"] for line in text_of(f)]
            got = text.stdout.split("\n\n")[0].split("\n") if doc["findings"] else []
            assert got == want, (args, got, want)
            assert set(doc) == {"map_dir", "data_dir", "x_offset", "y_offset", "findings", "tables", "lane_graph",
                                "recording", "errors", "warnings", "status", "verdict"}, doc.keys()
            for f in doc["findings"]:
                assert set(f) == {"file", "line", "severity", "code", "message", "reader_message"}, f
        doc = json.loads(run(broken, data, "0", "0", "--json").stdout)
        codes = [f["code"] for f in doc["findings"]]
        # The link table is lost to its line ends, so no frame can be annotated.
        assert codes == ["crlf-line-ends", "id-beyond-32-bits", "row-too-short"] + ["table-missing"] * 6 + [
            "no-ego-frame-matched"], codes
        # The severity words, as the text and the JSON write them.
        severities = [f["severity"] for f in doc["findings"]]
        assert severities == ["error"] * 3 + ["warning"] * 6 + ["error"], severities
        text = run(broken, data, "0", "0").stdout
        assert "%s:1: error: " % os.path.join(broken, "hd_link.csv") in text, text
        assert "%s: warning: " % os.path.join(broken, "hd_arrow.csv") in text, text
        assert (doc["errors"], doc["warnings"]) == (4, 6), (doc["errors"], doc["warnings"])
        assert "4 errors, 6 warnings: fix the errors before a long run" in text, text
        lanes = [t for t in doc["tables"] if t["file"] == "hd_lane.csv"][0]
        assert (lanes["rows"], lanes["records"], lanes["lost"]) == (4, 2, 2), lanes
        assert doc["recording"]["ego_rows"] == 1, doc["recording"]
        shifted = json.loads(run(example_map, example_data, "30", "-12", "--json").stdout)
        suggested = shifted["recording"]["suggested_offsets"]
        assert abs(suggested["x"]) < 0.5 and abs(suggested["y"]) < 0.5, suggested
        # The example is a grid of equal blocks: a shift by a block fits as well, and is listed.
        assert suggested["ambiguous"] and len(suggested["as_good"]) >= 1, suggested
        assert all(f["share_on_lanes"] >= suggested["share_on_lanes"] - 0.01 for f in suggested["as_good"]), suggested
    finally:
        shutil.rmtree(tmp)
    print("ok")


if __name__ == "__main__":
    main()
