#!/usr/bin/env python3
"""lookup_many against the egomap command's per-frame lookup, on the synthetic city:

    PYTHONPATH=build/python python3 bench/python/lookup_many_bench.py [work folder] [make_city]

Generates the city with build/make_city into the work folder (default bench-city/python)
when it is not there, takes every ego pose of its recording, and prints, all measured in
this one run (best of three, interleaved): poses per second of the command's per-frame
lookup (C++) and of lookup_many on 1, 2, 4, 8 threads and every core, the cost of one
thread against the C++ lookup, and the speed-up of the threads."""
import os
import re
import subprocess
import sys
import time

import numpy as np

import egomap


def prepare(work, make_city):
    map_dir, data_dir = os.path.join(work, "map"), os.path.join(work, "data")
    offsets_file = os.path.join(work, "offsets")
    if not os.path.exists(offsets_file):
        os.makedirs(work, exist_ok=True)
        said = subprocess.run([make_city, "city", map_dir, data_dir], check=True, capture_output=True,
                              text=True).stdout
        x_offset, y_offset = re.search(r"offsets (\S+) (\S+)", said).groups()
        with open(offsets_file, "w") as f:
            f.write(f"{x_offset} {y_offset}\n")
    with open(offsets_file) as f:
        x_offset, y_offset = (float(v) for v in f.read().split())
    return map_dir, data_dir, x_offset, y_offset


def best(runs, measure):
    return min(measure() for _ in range(runs))


def main():
    work = sys.argv[1] if len(sys.argv) > 1 else "bench-city/python"
    make_city = sys.argv[2] if len(sys.argv) > 2 else "build/make_city"
    map_dir, data_dir, x_offset, y_offset = prepare(work, make_city)
    ego = egomap.read_objstate(data_dir).query("playerId == 1")
    x = ego.posX.to_numpy() + x_offset
    y = ego.posY.to_numpy() + y_offset
    h = ego.posH.to_numpy()
    n = len(x)
    m = egomap.Map(map_dir)
    cores = len(os.sched_getaffinity(0))

    def timed(threads):
        start = time.perf_counter()
        m.lookup_many(x, y, h, threads=threads)
        return time.perf_counter() - start

    counts = sorted({t for t in (1, 2, 4, 8) if t < cores} | {cores})
    cxx = float("inf")
    took = {t: float("inf") for t in counts}
    for _ in range(3):
        cxx = min(cxx, egomap._time_frame_lookups(map_dir, x, y, h))
        for t in counts:
            took[t] = min(took[t], timed(t))
    print(f"{n} poses on {m}")
    print(f"C++ per-frame lookup:   {n / cxx:12,.0f} poses/s ({cxx / n * 1e6:.2f} us a pose)")
    for t in counts:
        print(f"lookup_many, {t:2d} thread{'s' if t > 1 else ' '}: {n / took[t]:12,.0f} poses/s "
              f"({took[t] / n * 1e6:.2f} us a pose), {took[1] / took[t]:5.2f} x one thread")
    print(f"one thread against C++: {took[1] / cxx:.2f} x the cost (goal: at most 1.3)")

if __name__ == "__main__":
    main()
