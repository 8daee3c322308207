"""Fixtures of the module's tests: the bundled example copied into a temporary folder, the
egomap command of this build, and maps broken on purpose.

CTest sets PYTHONPATH to the build's python folder and names the command and the source
tree in EGOMAP_BINARY and EGOMAP_SOURCE_DIR."""
import os
import pathlib
import shutil
import subprocess

import pytest

SOURCE_DIR = pathlib.Path(os.environ.get("EGOMAP_SOURCE_DIR", pathlib.Path(__file__).resolve().parents[2]))
EXAMPLES = SOURCE_DIR / "examples"
BINARY = os.environ.get("EGOMAP_BINARY", str(SOURCE_DIR / "build" / "egomap"))


def run_command(map_dir, data_dir, x_offset="0", y_offset="0"):
    """The egomap command on one recording: (exit status, standard output, standard error)."""
    done = subprocess.run([BINARY, str(map_dir), str(data_dir), str(x_offset), str(y_offset)],
                          capture_output=True, text=True, check=False)
    return done.returncode, done.stdout, done.stderr


@pytest.fixture
def example(tmp_path):
    """A copy of the bundled example: tmp_path/map and tmp_path/data (ObjState.csv only)."""
    shutil.copytree(EXAMPLES / "map", tmp_path / "map")
    (tmp_path / "data").mkdir()
    shutil.copy(EXAMPLES / "data" / "ObjState.csv", tmp_path / "data")
    return tmp_path


@pytest.fixture
def broken_map(example):
    """The example map with a stop line row whose id is no number, a sign table without its
    sign_type1 column and no crosswalk table at all."""
    stoplines = example / "map" / "hd_stopline.csv"
    lines = stoplines.read_text().splitlines(keepends=True)
    lines.insert(2, lines[1].replace("301,", "x301,", 1))
    stoplines.write_text("".join(lines))
    signs = example / "map" / "hd_sign.csv"
    signs.write_text(signs.read_text().replace("sign_type1", "sign_typeX", 1))
    (example / "map" / "hd_crosswalks.csv").unlink()
    return example / "map"


def write_objstate(folder, rows):
    """ObjState.csv in folder with the given (simTime, simFrame, playerId, posX, posY, posH) rows."""
    folder.mkdir(parents=True, exist_ok=True)
    text = "simTime,simFrame,playerId,posX,posY,posH,speedX,speedY,speedH\n"
    text += "".join(",".join(str(v) for v in row) + ",0,0,0\n" for row in rows)
    (folder / "ObjState.csv").write_text(text)
    return folder
