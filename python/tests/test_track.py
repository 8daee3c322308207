"""Map.track: the rows of EgoTrack.csv for poses given from Python, aligned with the input."""
import os
import pathlib
import subprocess
import warnings

import numpy as np
import pandas as pd
import pytest

import egomap

BUILD_DIR = pathlib.Path(os.environ.get("EGOMAP_BUILD_DIR", pathlib.Path(__file__).resolve().parents[2] / "build"))
COLUMNS = ["lane_id", "link_id", "s", "t", "heading_error", "lane_width", "lane_change", "against_direction",
           "stopline_id", "stopline_distance", "trafficlight_id", "trafficlight_distance", "intersection_id",
           "intersection_distance", "crosswalk_id", "crosswalk_distance"]
INTEGER_COLUMNS = {"lane_id", "link_id", "lane_change", "against_direction", "stopline_id", "trafficlight_id",
                   "intersection_id", "crosswalk_id"}


def ego_poses(data_dir):
    """The ego's rows of ObjState.csv, indexed as in the whole recording."""
    rows = egomap.read_objstate(data_dir)
    return rows[rows.playerId == 1]


def quiet_map(map_dir):
    """The Map with its lane graph made, its warning taken."""
    m = egomap.Map(map_dir)
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", egomap.MapWarning)
        m.track([0.0], [0.0], [0.0], [0.0])
    return m


@pytest.mark.parametrize("graph_table", [None, "lane_id,relation,other_lane_id\n"],
                         ids=["inferred", "completed"])
def test_track_gives_the_values_of_egotrack_csv(example, graph_table):
    if graph_table is not None:
        (example / "map" / "hd_lane_graph.csv").write_text(graph_table)
    done = subprocess.run([str(BUILD_DIR / "egomap-track"), str(example / "map"), str(example / "data"), "0", "0"],
                          capture_output=True, text=True, check=True)
    written = pd.read_csv(example / "data" / "EgoTrack.csv")
    poses = ego_poses(example / "data")
    m = egomap.Map(example / "map")
    with pytest.warns(egomap.MapWarning) as caught:
        tracked = m.track(poses)
    # What the command says of the lane graph, once.
    assert done.stderr.strip() in str(caught[0].message)
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        again = m.track(poses)
    pd.testing.assert_frame_equal(again, tracked)

    assert list(tracked.columns) == COLUMNS
    assert tracked.index.equals(poses.index)
    assert written.lane_change.abs().sum() > 0 and (written.stopline_id != -1).any()  # a drive worth comparing
    # EgoTrack.csv holds six decimals.
    pd.testing.assert_frame_equal(tracked.reset_index(drop=True).round(6), written[COLUMNS], check_dtype=False)
    assert {c for c in COLUMNS if tracked[c].dtype == np.int64} == INTEGER_COLUMNS
    assert all(tracked[c].dtype == np.float64 for c in COLUMNS if c not in INTEGER_COLUMNS)
    empty = m.track([], [], [], [])
    assert list(empty.columns) == COLUMNS and len(empty) == 0
    assert empty.dtypes.equals(tracked.dtypes)


def test_a_pose_off_every_lane_has_lane_minus_one_and_no_geometry(example):
    m = quiet_map(example / "map")
    far = m.track(pd.DataFrame({"posX": [1e6], "posY": [1e6], "posH": [0.0], "simTime": [0.0]}, index=["far"]))
    assert far.index.tolist() == ["far"]
    assert far.loc["far", ["lane_id", "link_id", "stopline_id", "crosswalk_id"]].tolist() == [-1, -1, -1, -1]
    assert far.loc["far", ["s", "t", "heading_error", "lane_width"]].isna().all()
    assert far.loc["far", "stopline_distance"] == -1


def test_rows_are_tracked_in_the_order_given_and_keep_their_index(example):
    m = quiet_map(example / "map")
    poses = ego_poses(example / "data")
    shuffled = poses.sample(frac=1.0, random_state=7)
    tracked = m.track(shuffled)
    assert tracked.index.equals(shuffled.index)
    # The same poses as arrays, in that order: the same rows, by position.
    by_position = m.track(*(shuffled[c].to_numpy() for c in ("posX", "posY", "posH", "simTime")))
    assert by_position.index.equals(pd.RangeIndex(len(shuffled)))
    pd.testing.assert_frame_equal(tracked.reset_index(drop=True), by_position)
    # A filtered drive given as Series.
    part = poses.iloc[::3]
    found = m.track(part.posX, part.posY, part.posH, part.simTime)
    assert found.index.equals(part.index)
    # Each row is its own pose's: where its lane is the one of the drive in order, so are s and t.
    in_order = m.track(poses)
    for frame in (tracked, found):
        same_lane = frame.lane_id == in_order.lane_id[frame.index]
        assert same_lane.mean() > 0.5
        for column in ("s", "t"):
            np.testing.assert_allclose(frame[column][same_lane], in_order[column][frame.index][same_lane])


@pytest.mark.parametrize("change, error, words", [
    (lambda p: p.assign(posX=p.posX.where(p.index != p.index[5])), ValueError, "position 5"),
    (lambda p: p.assign(simTime=p.simTime.where(p.index != p.index[2], np.inf)), ValueError, "position 2"),
    (lambda p: p.drop(columns="simTime"), ValueError, "simTime"),
], ids=["nan-x", "infinite-time", "no-time"])
def test_bad_poses_raise(example, change, error, words):
    m = quiet_map(example / "map")
    poses = ego_poses(example / "data")
    with pytest.raises(error, match=words):
        m.track(change(poses))


@pytest.mark.parametrize("call, error", [
    (lambda m: m.track([0.0, 1.0], [0.0], [0.0], [0.0]), ValueError),
    (lambda m: m.track([0.0], [0.0], [0.0]), TypeError),
    (lambda m: m.track(pd.Series([0.0], index=[1]), pd.Series([0.0], index=[2]), [0.0], [0.0]), ValueError),
    (lambda m: m.track([0.0], [0.0], [0.0], [0.0], position_noise=0), ValueError),
    (lambda m: m.track([0.0], [0.0], [0.0], [0.0], lag=float("nan")), ValueError),
], ids=["lengths", "no-time", "indexes", "zero-noise", "nan-lag"])
def test_bad_arguments_raise(example, call, error):
    with pytest.raises(error):
        call(quiet_map(example / "map"))


@pytest.mark.parametrize("option, flag, value", [
    ("position_noise", "--position-noise", 0.05),
    ("heading_noise", "--heading-noise", 1),
    ("lane_change_cost", "--lane-change-cost", 1000),
    ("lag", "--lag", 0.1),
])
def test_options_are_those_of_the_command(example, option, flag, value):
    subprocess.run([str(BUILD_DIR / "egomap-track"), str(example / "map"), str(example / "data"), "0", "0", flag,
                    str(value)], capture_output=True, text=True, check=True)
    written = pd.read_csv(example / "data" / "EgoTrack.csv")
    m = quiet_map(example / "map")
    poses = ego_poses(example / "data")
    tracked = m.track(poses, **{option: value})
    pd.testing.assert_frame_equal(tracked.reset_index(drop=True).round(6), written[COLUMNS], check_dtype=False)
    assert not tracked.equals(m.track(poses))  # the option made a difference
