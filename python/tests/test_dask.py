"""Dask: the recipe of docs/python.md (python/examples/dask_annotate.py) on copies of the example
with a local cluster of two worker processes, every recording annotated as the command does it
and each worker reading the map once; a Map scattered and in closures of map_partitions."""
import filecmp
import shutil
import subprocess
import sys

import pandas as pd
import pandas.testing as pdt
import pytest

import egomap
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
    workers = {line.split(" on ")[1] for line in lines}
    assert 1 <= len(workers) <= 2


@pytest.fixture(scope="module")
def client():
    """A local cluster of two worker processes of two threads each."""
    distributed = pytest.importorskip("distributed", reason="Dask's distributed (python3-distributed) is missing")
    cluster = distributed.LocalCluster(n_workers=2, threads_per_worker=2, processes=True, dashboard_address=None)
    with cluster, distributed.Client(cluster) as c:
        yield c


def worker_state():
    """What a task sees on its worker: the default thread count and the maps it read."""
    return egomap._default_threads(), len(egomap._unpickled_maps)


def test_a_map_goes_to_the_workers_by_scatter_and_in_closures(client, example):
    pytest.importorskip("dask.dataframe")
    import dask.dataframe as dd

    m = egomap.Map(example / "map")
    poses = egomap.read_objstate(example / "data").query("playerId == 1").sample(frac=1, random_state=5)
    expected = m.lookup_many(poses)

    scattered = client.scatter(m, broadcast=True)
    lanes = client.gather(client.map(lambda part, m: m.lookup_many(part).lane_id,
                                     [poses.iloc[:100], poses.iloc[100:]], m=scattered))
    pdt.assert_series_equal(pd.concat(lanes), expected.lane_id)

    frames = dd.from_pandas(poses, npartitions=4, sort=False)
    found = frames.map_partitions(lambda part: m.lookup_many(part), meta=m.lookup_many(poses.iloc[:0]))
    pdt.assert_frame_equal(found.compute(scheduler=client.get), expected)
    # Each worker read the map once, and looks up on its own two threads.
    assert set(client.run(worker_state).values()) == {(2, 1)}
    assert egomap._default_threads() is None  # outside a worker: every processor
