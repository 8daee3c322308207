"""A Map pickles as its folder: unpickled, it is the map this process read of the folder, read
once per process and again only when the tables' files change."""
import pickle
import warnings

import numpy as np
import pandas.testing as pdt

import egomap


def test_an_unpickled_map_answers_like_the_map_and_is_read_once(example):
    m = egomap.Map(example / "map")
    data = pickle.dumps(m)
    assert len(data) < 500  # the folder, not the tables
    copy = pickle.loads(data)
    assert copy is not m and copy.map_dir == m.map_dir and copy.messages == m.messages
    x, y, h = np.linspace(-120, 120, 500), np.linspace(-20, 20, 500), np.linspace(-3, 3, 500)
    pdt.assert_frame_equal(copy.lookup_many(x, y, h), m.lookup_many(x, y, h))
    assert pickle.loads(data) is copy and pickle.loads(pickle.dumps(copy)) is copy

    # A changed table is read again; the map read before keeps its tables.
    lanes = example / "map" / "hd_lane.csv"
    lanes.write_text(lanes.read_text().replace("3.5", "3.25"))
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        again = pickle.loads(data)
    assert again is not copy
    assert again.lookup(-95, -5.25, 0).lane.lane_width == 3.25 != copy.lookup(-95, -5.25, 0).lane.lane_width
