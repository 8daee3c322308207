"""Bad arguments and bad input raise the documented exceptions, with the command's messages."""
import numpy as np
import pandas as pd
import pytest

import egomap
from conftest import run_command, write_objstate

HEADER = "simTime,simFrame,playerId,posX,posY,posH,speedX,speedY,speedH\n"


@pytest.mark.parametrize("content", [
    HEADER + "0,0,x,1,2,3,0,0,0\n",            # a playerId that is no integer
    HEADER + "0,0,1,1,2\n",                     # too few columns
    "simTime,simFrame,playerId,posX,posY,speedX,speedY,speedH\n",  # no posH column
    "",                                         # no header
])
def test_a_bad_recording_raises_the_commands_message(example, content):
    (example / "data" / "ObjState.csv").write_text(content)
    status, _, stderr = run_command(example / "map", example / "data")
    assert status == 2
    with pytest.raises(egomap.Error) as raised:
        egomap.annotate(example / "map", example / "data", write=False)
    assert str(raised.value) == stderr.rstrip("\n")
    with pytest.raises(egomap.Error) as raised:
        egomap.read_objstate(example / "data" / "ObjState.csv")
    assert str(raised.value) == stderr.rstrip("\n")


def test_missing_folders_and_files(example, tmp_path):
    with pytest.raises(FileNotFoundError):
        egomap.Map(tmp_path / "nowhere")
    with pytest.raises(NotADirectoryError):
        egomap.Map(example / "map" / "hd_lane.csv")
    with pytest.raises(FileNotFoundError):
        egomap.annotate(example / "map", tmp_path / "nowhere")
    empty = tmp_path / "empty"
    empty.mkdir()
    status, _, stderr = run_command(example / "map", empty)
    assert status == 2
    for call in (lambda: egomap.annotate(example / "map", empty), lambda: egomap.read_objstate(empty)):
        with pytest.raises(FileNotFoundError) as raised:
            call()
        assert raised.value.strerror == stderr.rstrip("\n")
    assert list(empty.iterdir()) == []


def test_an_output_that_cannot_be_written(example):
    (example / "data" / "LaneMap.csv").mkdir()
    status, _, stderr = run_command(example / "map", example / "data")
    assert status == 2
    with pytest.raises(egomap.Error) as raised:
        egomap.annotate(example / "map", example / "data")
    assert str(raised.value) == stderr.rstrip("\n")


@pytest.mark.parametrize("x, y, heading, threads", [
    ([1, 2], [1], [0, 0], None),                 # lengths that differ
    (["a", "b"], [1, 2], [0, 0], None),          # not numbers
    ([1, 2], [1, 2], [True, False], None),       # booleans are not headings
    (np.zeros((2, 2)), [1, 2], [0, 0], None),    # not one-dimensional
    (3.0, [1], [0], None),                       # a scalar
    ([1], [1], [0], 0),                          # no thread
    ([1], [1], [0], -2**70),                     # far fewer
])
def test_bad_arrays_raise_value_error(example, x, y, heading, threads):
    m = egomap.Map(example / "map")
    with pytest.raises(ValueError):
        m.lookup_many(x, y, heading, threads=threads)


def test_a_recording_without_ego_rows_keeps_the_dtypes(example, tmp_path):
    data = write_objstate(tmp_path / "others", [(0, 0, 2, -95, -5.25, 0)])
    ego, lanes = egomap.annotate(example / "map", data)
    assert len(ego) == len(lanes) == 0 and list(ego.columns)[:3] == ["simTime", "simFrame", "playerId"]
    good_ego, good_lanes = egomap.annotate(example / "map", example / "data", write=False)
    for empty, good in ((ego, good_ego), (lanes, good_lanes)):
        assert empty.dtypes.equals(good.dtypes)
        assert pd.concat([good, empty]).dtypes.equals(good.dtypes)


TABLES = ("hd_link.csv, hd_lane.csv, hd_intersections.csv, hd_crosswalks.csv, hd_stopline.csv, "
          "hd_trafficlight.csv, hd_sign.csv, hd_arrow.csv")


@pytest.mark.parametrize("holds, said", [
    ([], ""),
    (["ObjState.csv"], "; it holds ObjState.csv: are the map folder and the data folder swapped?"),
])
def test_a_folder_without_map_tables_is_no_map(example, tmp_path, holds, said):
    folder = tmp_path / "not-a-map"
    folder.mkdir()
    for name in holds:
        (folder / name).write_bytes((example / "data" / name).read_bytes())
    expected = f"map folder {folder} holds none of the map tables (looked for {TABLES}){said}"
    for call in (lambda: egomap.Map(folder), lambda: egomap.annotate(folder, example / "data", write=False)):
        with pytest.raises(egomap.Error) as raised:
            call()
        assert str(raised.value) == expected
    # One table is a map (with the others missing, as the run takes it).
    (folder / "hd_sign.csv").write_bytes((example / "map" / "hd_sign.csv").read_bytes())
    with pytest.warns(egomap.MapWarning):
        egomap.Map(folder)


def test_a_path_with_a_nul_byte_is_a_value_error(example):
    bad = str(example / "map") + "\0x"
    for call in (lambda: egomap.Map(bad), lambda: egomap.annotate(example / "map", bad),
                 lambda: egomap.annotate(bad, example / "data"), lambda: egomap.read_objstate(bad)):
        with pytest.raises(ValueError, match="NUL byte"):
            call()
