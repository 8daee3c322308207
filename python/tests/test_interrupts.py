"""Ctrl-C during a long call: a SIGINT 0.3 s into it ends it within 0.5 s with
KeyboardInterrupt, no thread of the call left running and no half-written file left behind."""
import os
import signal
import subprocess
import sys
import textwrap
import time

import pytest

from conftest import write_objstate

# A process that makes a long call, says "calling" just before it, and reports how it ended:
# the time it caught KeyboardInterrupt (the clock is the system's, shared with the test) and
# the threads of the process before the call and after it.
CHILD = textwrap.dedent("""
    import os, sys, time
    import numpy as np
    import egomap
    call, map_dir, data_dir = sys.argv[1:]
    m = egomap.Map(map_dir)
    m.track([0.0], [0.0], [0.0], [0.0])  # the lane graph made, and warned of, before the call
    x = np.resize([-95.0, 10.0, 120.0, -40.0], 1_000_000)
    calls = {"lookup_many": lambda: m.lookup_many(x, x / 20, x / 100, threads=2),
             "track": lambda: m.track(x, x / 20, x / 100, np.arange(len(x)) * 0.01),
             "annotate": lambda: egomap.annotate(m, data_dir, threads=2)}
    print("calling", len(os.listdir("/proc/self/task")), flush=True)
    try:
        calls[call]()
        print("finished", flush=True)
    except KeyboardInterrupt:
        caught = time.monotonic()
        print("interrupted", caught, len(os.listdir("/proc/self/task")), flush=True)
""")


@pytest.mark.parametrize("call", ["lookup_many", "track", "annotate"])
def test_sigint_ends_a_long_call_within_half_a_second(example, tmp_path, call):
    data = write_objstate(tmp_path / "long", [(i * 0.01, i, 1, (-95.0, -50.0, -20.0)[i % 3], -5.25, 0)
                                              for i in range(300_000)])
    child = subprocess.Popen([sys.executable, "-c", CHILD, call, str(example / "map"), str(data)],
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    try:
        calling = child.stdout.readline().split()
        assert calling[:1] == ["calling"], child.stderr.read()
        time.sleep(0.3)
        sent = time.monotonic()
        child.send_signal(signal.SIGINT)
        said = child.stdout.readline().split()
    finally:
        child.kill()
        child.wait()
    assert said and said[0] == "interrupted", said
    caught, threads = float(said[1]), int(said[2])
    assert caught - sent < 0.5
    assert threads == int(calling[1])
    # The run was stopped part-way: it leaves neither table.
    assert sorted(os.listdir(data)) == ["ObjState.csv"]
