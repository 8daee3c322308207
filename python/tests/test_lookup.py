"""Map, lookup and lookup_many: the run's values, the run's messages, and the same frame on
any number of threads."""
import warnings

import numpy as np
import pandas as pd
import pandas.testing as pdt
import pytest

import egomap
from conftest import run_command, write_objstate

LIGHT_COLUMNS = ["trafficlight_id", "traffic_light_type", "trafficlight_ref_link", "traffic_head",
                 "traffic_light_x", "traffic_light_y"]


def as_written(frame):
    """The values as the CSV writer writes them: integers in decimal, numbers as %f."""
    return frame.apply(lambda c: c.map("{:f}".format) if c.dtype.kind == "f" else c.map(str))


def test_lookup_many_gives_the_rows_of_egomap_csv(example):
    status, _, _ = run_command(example / "map", example / "data")
    assert status == 0
    written = pd.read_csv(example / "data" / "EgoMap.csv", dtype=str)
    ego = egomap.read_objstate(example / "data").query("playerId == 1")
    found = egomap.Map(example / "map").lookup_many(ego.posX.to_numpy(), ego.posY.to_numpy(), ego.posH.to_numpy())

    assert list(written.columns[25:31]) == LIGHT_COLUMNS
    assert list(found.columns) == list(written.columns[3:25]) + ["trafficlight_count"] + LIGHT_COLUMNS + \
        list(written.columns[31:])
    # A pose writes one row per light, or one row without a light.
    rows = found.loc[found.index.repeat(found.trafficlight_count.clip(lower=1))].reset_index(drop=True)
    shared = [c for c in found.columns if c not in LIGHT_COLUMNS and c != "trafficlight_count"]
    pdt.assert_frame_equal(as_written(rows[shared]), written[shared])
    first_rows = written.groupby((written.simFrame != written.simFrame.shift()).cumsum()).head(1)
    pdt.assert_frame_equal(as_written(found[LIGHT_COLUMNS]), first_rows[LIGHT_COLUMNS].reset_index(drop=True))
    assert (found.trafficlight_count > 1).any() and (found.stopline_id != -1).any() and (found.sign_id != -1).any()


def test_lookup_returns_the_records_the_row_is_made_of(example):
    m = egomap.Map(example / "map")
    ego = egomap.read_objstate(example / "data").query("playerId == 1")
    picked = [30, 200]
    rows = m.lookup_many(ego.posX, ego.posY, ego.posH).iloc[picked]
    for (_, pose), (x, y, h) in zip(rows.iterrows(), ego[["posX", "posY", "posH"]].to_numpy()[picked]):
        found = m.lookup(x, y, h)
        assert (found.lane.lane_id, found.lane.lane_width, found.link.link_id) == \
            (pose.lane_id, pose.lane_width, pose.road_id)
        assert len(found.trafficlights) == pose.trafficlight_count
        assert found.trafficlights[0].trafficlight_coords[0] == (pose.traffic_light_x, pose.traffic_light_y)
        assert found.lane._asdict() in m.tables["lane"].to_dict("records")


def test_far_from_the_map_nothing_is_found(example):
    m = egomap.Map(example / "map")
    found = m.lookup(1e6, -1e6, 0.5)
    assert (found.link, found.lane, found.intersection, found.crosswalk, found.stopline, found.sign) == (None,) * 6
    assert found.trafficlights == []
    row = m.lookup_many([1e6], [-1e6], [0.5]).iloc[0]
    # The run writes the lane, link, intersection and crosswalk placeholders as values.
    assert (row.lane_id, row.road_id, row.interid, row.crossid) == (50000, 40000, 10000, 20000)
    assert row.trafficlight_count == 0 and row.stopline_id == row.trafficlight_id == row.sign_id == -1


def test_threads_give_the_frame_of_one_thread(example):
    m = egomap.Map(example / "map")
    ego = egomap.read_objstate(example / "data").query("playerId == 1")
    rng = np.random.default_rng(7)
    n = 40 * len(ego)
    x = np.tile(ego.posX.to_numpy(), 40) + rng.normal(0, 3, n)
    y = np.tile(ego.posY.to_numpy(), 40) + rng.normal(0, 3, n)
    h = rng.uniform(-4, 4, n)
    one = m.lookup_many(x, y, h, threads=1)
    for threads in (3, 16, 2**70, None):  # more threads than blocks of poses start no more
        pdt.assert_frame_equal(m.lookup_many(x, y, h, threads=threads), one, check_exact=True)
    # Any numeric dtype, lists too; nothing in, nothing out.
    pdt.assert_frame_equal(m.lookup_many(list(x[:5]), y[:5].astype(np.float32).astype(float), h[:5]), one[:5])
    assert m.lookup_many(np.array([], int), [], []).shape == (0, one.shape[1])


def test_a_broken_map_reports_once_what_a_frame_of_the_run_prints(broken_map, tmp_path):
    # The command's standard error for a recording of one ego frame.
    status, _, stderr = run_command(broken_map, write_objstate(tmp_path / "one", [(0, 0, 1, -95, -5.25, 0)]))
    assert status == 0
    expected = stderr.splitlines()
    assert any(line.startswith("错误信息: ") for line in expected) and "没有读取到人行横道信息。" in expected

    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        m = egomap.Map(broken_map)
        m.lookup_many([-95, -90], [-5.25, -5.25], [0, 0])
        egomap.annotate(m, tmp_path / "one", write=False)
    assert m.messages == expected
    said = [w for w in caught if issubclass(w.category, egomap.MapWarning)]
    assert len(said) == 1 and str(said[0].message).splitlines()[1:] == expected
    # What the unusable tables give: no crosswalk record, so crossid -1 as the run writes it.
    assert m.lookup_many([-95], [-5.25], [0]).crossid[0] == -1
    assert m.lookup(-95, -5.25, 0).crosswalk is None


def test_without_lanes_the_run_writes_no_row_and_lookups_say_not_found(example):
    lanes = example / "map" / "hd_lane.csv"
    lanes.write_text(lanes.read_text().replace("lane_width", "width", 1))
    with pytest.warns(egomap.MapWarning):
        m = egomap.Map(example / "map")
    assert m.messages == ["车道信息csv文件中未找到列名为 lane_width 的列。", "没有读取到车道信息。"]
    ego, lanes_written = egomap.annotate(m, example / "data", write=False)
    assert len(ego) == 0 and len(lanes_written) == 0
    row = m.lookup_many([-95], [-5.25], [0]).iloc[0]
    assert (row.lane_id, row.lane_width, row.road_id) == (-1, -1.0, 1001)
    assert m.lookup(-95, -5.25, 0).lane is None and m.tables["lane"].empty


def test_tables_hold_the_records(example):
    m = egomap.Map(example / "map")
    lanes = m.tables["lane"]
    assert list(lanes.columns) == list(egomap.Lane._fields)
    first = lanes.iloc[0]
    assert first.lane_id == 10011 and first.lane_width == 3.5 and first.lane_coords[:2] == [(-100, -1.75), (-90, -1.75)]
    assert lanes.lane_id.dtype == np.int64
    assert sorted(m.tables) == ["arrow", "crosswalk", "intersection", "lane", "link", "sign", "stopline",
                                "trafficlight"]
    assert m.tables["trafficlight"].trafficlight_head.iloc[0] == [1, 2, 3]
