"""The type stub matches the module: stubtest (Debian's python3-mypy) finds no difference
between egomap/__init__.pyi and the package as built."""
import os
import pathlib
import subprocess
import sys

import pytest

import egomap

HERE = pathlib.Path(__file__).resolve().parent


def test_stubtest_finds_the_stub_equal_to_the_module(tmp_path):
    pytest.importorskip("mypy.stubtest", reason="stubtest comes with mypy (python3-mypy)")
    package_parent = str(pathlib.Path(egomap.__file__).parents[1])
    env = dict(os.environ, MYPYPATH=package_parent, PYTHONPATH=package_parent)
    done = subprocess.run([sys.executable, "-m", "mypy.stubtest", "--mypy-config-file", str(HERE / "stubtest.ini"),
                           "--allowlist", str(HERE / "stubtest-allowlist.txt"), "egomap"],
                          env=env, cwd=tmp_path, capture_output=True, text=True, timeout=300, check=False)
    assert done.returncode == 0, done.stdout + done.stderr


def test_mypy_refuses_what_the_module_refuses(tmp_path):
    pytest.importorskip("mypy.api", reason="mypy (python3-mypy) is missing")
    from mypy import api

    (tmp_path / "use.py").write_text(
        "import egomap\n"
        "lane = egomap.Map('m').lookup(0, 0, 0).lane\n"
        "assert lane is not None\n"
        "lane.lane_id = 3\n"                        # read-only
        "egomap.Link(1, 2)\n"                       # no constructor
        "egomap.Map('m').lookup_many([0], [0], [0], missing='nan')\n")  # no such choice
    package_parent = str(pathlib.Path(egomap.__file__).parents[1])
    os.environ["MYPYPATH"] = package_parent
    try:
        out, _, status = api.run(["--config-file", str(HERE / "stubtest.ini"), "--no-incremental",
                                  "--cache-dir", str(tmp_path / "cache"), str(tmp_path / "use.py")])
    finally:
        del os.environ["MYPYPATH"]
    assert status == 1
    lines = [line for line in out.splitlines() if ": error:" in line]
    assert sorted({int(line.split(":")[1]) for line in lines}) == [4, 5, 6], out
