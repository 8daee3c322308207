"""annotate against the egomap command on the bundled example: the same files, and the same
frames as the files read back with pandas."""
import filecmp

import pandas as pd
import pandas.testing as pdt
import pytest

import egomap
from conftest import run_command


@pytest.fixture
def command_run(example, tmp_path_factory):
    """The command's EgoMap.csv and LaneMap.csv on the example, in a folder of their own."""
    reference = tmp_path_factory.mktemp("reference")
    (reference / "ObjState.csv").write_bytes((example / "data" / "ObjState.csv").read_bytes())
    status, _, stderr = run_command(example / "map", reference, "0", "0")
    assert status == 0 and stderr == ""
    return reference


@pytest.mark.parametrize("map_given_as, threads", [("folder", None), ("Map", 1), ("Map", 4)])
def test_annotate_writes_what_the_command_writes(example, command_run, map_given_as, threads):
    map_arg = example / "map" if map_given_as == "folder" else egomap.Map(example / "map")
    ego, lanes = egomap.annotate(map_arg, example / "data", 0.0, 0.0, threads=threads)
    for name, frame in (("EgoMap.csv", ego), ("LaneMap.csv", lanes)):
        assert filecmp.cmp(example / "data" / name, command_run / name, shallow=False), name
        pdt.assert_frame_equal(frame, pd.read_csv(command_run / name), check_exact=True)
    assert len(ego) > 100 and len(lanes) > 10


def test_annotate_without_writing_leaves_the_folder_alone(example, command_run):
    before = sorted(p.name for p in (example / "data").iterdir())
    ego, lanes = egomap.annotate(str(example / "map"), str(example / "data"), write=False)
    assert sorted(p.name for p in (example / "data").iterdir()) == before == ["ObjState.csv"]
    pdt.assert_frame_equal(ego, pd.read_csv(command_run / "EgoMap.csv"), check_exact=True)
    pdt.assert_frame_equal(lanes, pd.read_csv(command_run / "LaneMap.csv"), check_exact=True)


def test_offsets_shift_the_ego_as_the_command_does(example, tmp_path):
    # The example moved by (1000, -500): annotating with the offsets undoes it.
    data = example / "data"
    objstate = egomap.read_objstate(data)
    moved = objstate.assign(posX=objstate.posX - 1000, posY=objstate.posY + 500)
    moved_dir = tmp_path / "moved"
    moved_dir.mkdir()
    moved.to_csv(moved_dir / "ObjState.csv", index=False, float_format="%.6f")
    status, _, _ = run_command(example / "map", moved_dir, "1000", "-500.0")
    assert status == 0
    ego, lanes = egomap.annotate(example / "map", moved_dir, x_offset=1000, y_offset=-500.0, write=False)
    pdt.assert_frame_equal(ego, pd.read_csv(moved_dir / "EgoMap.csv"), check_exact=True)
    pdt.assert_frame_equal(lanes, pd.read_csv(moved_dir / "LaneMap.csv"), check_exact=True)


def test_the_lane_exports_warning_comes_as_a_map_warning(example, command_run):
    lanes = example / "map" / "hd_lane.csv"
    lanes.write_text(lanes.read_text().replace('"[[-100, -5.25], ', '"[[-100, -5.25], [-100, -5.25], ', 1))
    status, stdout, _ = run_command(example / "map", command_run)
    assert status == 0 and "Warning: Zero length segment between points" in stdout
    with pytest.warns(egomap.MapWarning, match="Zero length segment between points"):
        ego, lanes_written = egomap.annotate(example / "map", example / "data", write=False)
    pdt.assert_frame_equal(lanes_written, pd.read_csv(command_run / "LaneMap.csv"), check_exact=True)
