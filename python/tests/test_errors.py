"""Bad arguments and bad input raise the documented exceptions, with the command's messages."""
import numpy as np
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


def test_a_recording_without_ego_rows(example, tmp_path):
    data = write_objstate(tmp_path / "others", [(0, 0, 2, -95, -5.25, 0)])
    ego, lanes = egomap.annotate(example / "map", data)
    assert len(ego) == len(lanes) == 0 and list(ego.columns)[:3] == ["simTime", "simFrame", "playerId"]
