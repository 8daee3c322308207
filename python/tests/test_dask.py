"""The Dask recipe of docs/python.md (python/examples/dask_annotate.py) on copies of the example with
a local cluster of two worker processes: every recording annotated as the command does it,
and each worker reads the map once."""
import filecmp
import shutil
import subprocess
import sys

from conftest import EXAMPLES, SOURCE_DIR, run_command

RECORDINGS = 6


def test_dask_recipe_annotates_every_recording(example, tmp_path):
    status, _, _ = run_command(example / "map", example / "data")
    assert status == 0
    folders = []
    for i in range(RECORDINGS):
        folder = tmp_path / f"run-{i:04d}"
        folder.mkdir()
        shutil.copy(EXAMPLES / "data" / "ObjState.csv", folder)
        folders.append(str(folder))
    script = SOURCE_DIR / "python" / "examples" / "dask_annotate.py"
    done = subprocess.run([sys.executable, str(script), "--workers", "2", str(example / "map"), *folders],
                          capture_output=True, text=True, timeout=120, check=False)
    assert done.returncode == 0, done.stderr
    lines = done.stdout.splitlines()
    assert [line.split(":")[0] for line in lines] == folders
    for folder in folders:
        for name in ("EgoMap.csv", "LaneMap.csv"):
            assert filecmp.cmp(f"{folder}/{name}", example / "data" / name, shallow=False)
    workers = {line.split(" on ")[1].split(",")[0] for line in lines}
    assert 1 <= len(workers) <= 2
    assert sum(line.endswith(", which read the map") for line in lines) == len(workers)
