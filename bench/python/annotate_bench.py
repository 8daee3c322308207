#!/usr/bin/env python3
"""annotate against the egomap command on a long recording of the synthetic city:

    PYTHONPATH=build/python python3 bench/python/annotate_bench.py [work folder] [make_city] [egomap] [frames]

Generates the city with build/make_city into the work folder (default bench-city/python) when
it is not there, and a recording of `frames` ego frames (default 1,000,000: the city's ego rows
over and over), then runs, each in a process of its own, best of three: the command (its frame
lines to /dev/null) and egomap.annotate(Map(map), data, write=True), both reading the map and
writing EgoMap.csv and LaneMap.csv, on one thread and on every processor. It prints the time
and the peak memory of each, annotate's against the command's, and the size of the frames
annotate returns (goals: 1.5 x the command's time, peak memory 1.5 x the frames)."""
import os
import subprocess
import sys
import time

import numpy as np

import egomap

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from lookup_many_bench import prepare  # noqa: E402  (the same city)

ANNOTATE = """
import sys, egomap
map_dir, data_dir, x, y, threads = sys.argv[1:]
ego, lanes = egomap.annotate(egomap.Map(map_dir), data_dir, float(x), float(y), threads=int(threads))
print(ego.memory_usage(deep=True).sum() + lanes.memory_usage(deep=True).sum())
"""
BASELINE = "import egomap, pandas, numpy"


def long_recording(work, data_dir, frames):
    """A data folder whose ObjState.csv holds `frames` ego rows: the city's, repeated."""
    folder = os.path.join(work, f"long-{frames}")
    if not os.path.exists(os.path.join(folder, "ObjState.csv")):
        os.makedirs(folder, exist_ok=True)
        rows = egomap.read_objstate(data_dir).query("playerId == 1")
        rows = rows.iloc[np.resize(np.arange(len(rows)), frames)].reset_index(drop=True)
        rows = rows.assign(simFrame=np.arange(frames), simTime=np.arange(frames) * 0.01)
        rows.to_csv(os.path.join(folder, "ObjState.csv"), index=False, float_format="%.6f")
    return folder


def peak_megabytes(pid):
    """The peak resident memory of a running process (VmHWM), or None once it is gone.
    (ru_maxrss of a child would count the memory of this process, which it was forked from.)"""
    try:
        with open(f"/proc/{pid}/status") as status:
            for line in status:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1]) / 1024
    except OSError:
        pass
    return None


def measured(command, env=None, output=False):
    """(seconds, peak resident megabytes, standard output if asked for: a line or two) of one
    process; the peak is read every 10 ms while it runs, and it only grows."""
    start = time.perf_counter()
    child = subprocess.Popen(command, env=env, stdout=subprocess.PIPE if output else subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL, text=True)
    peak = 0.0
    while child.poll() is None:
        now = peak_megabytes(child.pid)
        peak = max(peak, now or 0.0)
        time.sleep(0.01)
    took = time.perf_counter() - start
    out = child.stdout.read() if output else ""
    if child.returncode != 0:
        raise RuntimeError(f"{command[:3]} failed: {child.returncode}")
    return took, peak, out


def main():
    work = sys.argv[1] if len(sys.argv) > 1 else "bench-city/python"
    make_city = sys.argv[2] if len(sys.argv) > 2 else "build/make_city"
    command = sys.argv[3] if len(sys.argv) > 3 else "build/egomap"
    frames = int(sys.argv[4]) if len(sys.argv) > 4 else 1_000_000
    map_dir, data_dir, x_offset, y_offset = prepare(work, make_city)
    data = long_recording(work, data_dir, frames)
    cores = len(os.sched_getaffinity(0))
    _, python_mb, _ = measured([sys.executable, "-c", BASELINE], output=True)
    print(f"{frames:,} ego frames on {egomap.Map(map_dir)}; python with egomap, numpy and pandas: {python_mb:.0f} MB")
    for threads in sorted({1, cores}):
        env = dict(os.environ, EGOMAP_THREADS=str(threads))
        best_cmd = best_py = (float("inf"), 0.0)
        size = 0
        for _ in range(3):
            took, peak, _ = measured([command, map_dir, data, str(x_offset), str(y_offset)], env)
            best_cmd = min(best_cmd, (took, peak))
            took, peak, out = measured([sys.executable, "-c", ANNOTATE, map_dir, data, str(x_offset), str(y_offset),
                                        str(threads)], output=True)
            best_py = min(best_py, (took, peak))
            size = int(out) / 2**20
        print(f"{threads:2d} thread{'s' if threads > 1 else ' '}: command {best_cmd[0]:6.2f} s {best_cmd[1]:7.0f} MB; "
              f"annotate {best_py[0]:6.2f} s {best_py[1]:7.0f} MB = {best_py[0] / best_cmd[0]:.2f} x the time, "
              f"{best_py[1] / size:.2f} x the {size:.0f} MB of its frames")


if __name__ == "__main__":
    main()
