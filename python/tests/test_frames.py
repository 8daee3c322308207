"""lookup_many for pandas users: answers aligned with the input's index, invalid poses raised or
marked, pandas' missing values on request, nullable and numpy scalar arguments, the codes."""
import numpy as np
import pandas as pd
import pandas.testing as pdt
import pytest

import egomap


@pytest.fixture
def ego_poses(example):
    return egomap.read_objstate(example / "data").query("playerId == 1")


@pytest.fixture
def city(example):
    return egomap.Map(example / "map")


def one_by_one(m, poses):
    """The lane of every pose, looked up alone."""
    return [m.lookup(x, y, h).lane.lane_id for x, y, h in poses[["posX", "posY", "posH"]].to_numpy()]


@pytest.mark.parametrize("order", ["filtered", "shuffled"])
def test_the_readmes_notebook_lines_pair_every_lane_with_its_pose(example, order):
    # The README's lines as written, on the example's ego rows (a filtered frame: its index
    # has gaps) and on the same rows shuffled.
    d = example / "data"
    m = egomap.Map(example / "map")
    poses = egomap.read_objstate(d).query("playerId == 1")
    if order == "shuffled":
        poses = poses.sample(frac=1, random_state=3)
    assert not poses.index.equals(pd.RangeIndex(len(poses)))
    with_lanes = poses.assign(lane=m.lookup_many(poses.posX, poses.posY, poses.posH).lane_id)
    assert with_lanes.lane.tolist() == one_by_one(m, poses)
    around = m.lookup_many(poses.posX, poses.posY, poses.posH)
    both = pd.concat([poses, around], axis=1)
    assert len(both) == len(poses) and both.index.equals(poses.index)
    # A DataFrame of poses gives the same frame.
    pdt.assert_frame_equal(m.lookup_many(poses), around)


def test_indexes_that_disagree_raise(city, ego_poses):
    shifted = ego_poses.posY.reset_index(drop=True)
    with pytest.raises(ValueError, match="different indexes"):
        city.lookup_many(ego_poses.posX, shifted, ego_poses.posH)
    # Arrays are paired by position, beside a Series too; bare arrays get a range.
    found = city.lookup_many(ego_poses.posX, ego_poses.posY.to_numpy(), list(ego_poses.posH))
    assert found.index.equals(ego_poses.index)
    assert city.lookup_many(ego_poses.posX.to_numpy(), ego_poses.posY.to_numpy(),
                            ego_poses.posH.to_numpy()).index.equals(pd.RangeIndex(len(ego_poses)))
    with pytest.raises(ValueError, match="no column posH"):
        city.lookup_many(ego_poses[["posX", "posY"]])


@pytest.mark.parametrize("bad", [
    ("posX", np.nan), ("posY", np.inf), ("posH", -np.inf),
])
def test_invalid_poses_raise_or_are_marked(city, ego_poses, bad):
    column, value = bad
    poses = ego_poses.iloc[:10].copy()
    poses.loc[poses.index[4], column] = value
    poses.loc[poses.index[7], "posX"] = np.nan
    with pytest.raises(ValueError, match=rf"position 4 \(index {poses.index[4]}\) is not finite"):
        city.lookup_many(poses)
    marked = city.lookup_many(poses, invalid="mark")
    assert marked.valid.tolist() == [i not in (4, 7) for i in range(10)]
    far = city.lookup_many([1e9], [1e9], [0]).iloc[0].drop(["posX", "posY", "posH"])
    for i in (4, 7):  # the not-found values of a pose off the map
        assert marked.iloc[i][far.index].tolist() == far.tolist()
    good = city.lookup_many(poses[marked.valid])
    pdt.assert_frame_equal(marked[marked.valid].drop(columns="valid"), good)


def test_missing_na_gives_nullable_columns_where_nothing_was_found(city, ego_poses):
    poses = pd.concat([ego_poses, pd.DataFrame({"posX": [1e6], "posY": [-1e6], "posH": [0.5]}, index=[-1])])
    run = city.lookup_many(poses)
    na = city.lookup_many(poses, missing="na")
    assert na.lane_id.dtype == "Int64" and na.lane_width.dtype == np.float64
    assert na.trafficlight_count.dtype == np.int64
    cases = [("lane_id", ["lane_type", "lane_turn"], (50000,)), ("road_id", ["road_fc", "road_speed_max"], (40000,)),
             ("interid", [], (10000,)), ("crossid", [], (20000,)), ("stopline_id", ["stopline_x1"], (-1,)),
             ("trafficlight_id", ["traffic_head", "traffic_light_y"], (-1,)), ("sign_id", ["sign_type1"], (-1,))]
    for key, others, not_found in cases:
        absent = run[key].isin(not_found)
        assert absent.any() and not absent.all(), key
        for column in [key] + others:
            assert na[column].isna().equals(absent), column
            assert (na[column][~absent].astype(run[column].dtype) == run[column][~absent]).all(), column
    assert na.loc[-1, ["lane_id", "road_id", "interid", "crossid", "sign_id"]].isna().all()


def test_nullable_arrays_numpy_scalars_and_codes(city, ego_poses):
    expected = city.lookup_many(ego_poses, threads=2)
    rounded = ego_poses.assign(posX=ego_poses.posX.round().astype("Int64"))
    for threads in (np.int64(2), np.uint8(2)):
        pdt.assert_frame_equal(city.lookup_many(rounded, threads=threads),
                               city.lookup_many(rounded.assign(posX=rounded.posX.astype(float)), threads=2))
    with pytest.raises(ValueError, match="position 0"):  # a missing value is no pose
        city.lookup_many(rounded.assign(posX=pd.array([pd.NA] * len(rounded), dtype="Int64")))
    with pytest.raises(TypeError):
        city.lookup_many(ego_poses, threads=np.float64(2))
    # Every code of the example has its meaning.
    for column in ("lane_type", "lane_turn", "road_fc", "road_type", "traffic_light_type"):
        found = expected[column][expected[column] != -1]  # -1: no light
        assert found.map(egomap.codes[column]).notna().all(), column
    assert egomap.codes["link_fc"] is egomap.codes["road_fc"]
