"""The module as users meet it: help texts, the type stub, and the installed copy."""
import os
import pathlib
import site
import subprocess
import sys
import threading
import time

import numpy as np
import pytest

import egomap


def test_help_and_stub_name_every_public_name():
    stub = pathlib.Path(egomap.__file__).with_name("__init__.pyi").read_text()
    public = egomap.__all__
    for name in public:
        assert getattr(egomap, name).__doc__, name
        assert f"def {name}(" in stub or f"class {name}" in stub or f"\n{name}: " in stub, name
    assert {"Map", "Lookup", "annotate", "read_objstate", "Error", "MapWarning"} <= set(public)
    assert "lookup_many" in egomap.Map.__doc__ or egomap.Map.lookup_many.__doc__


def test_cmake_install_puts_the_module_on_the_prefix_python_path(tmp_path):
    build = os.environ["EGOMAP_BUILD_DIR"]
    subprocess.run(["cmake", "--install", build, "--prefix", str(tmp_path)], check=True, capture_output=True)
    installed = list(tmp_path.glob("lib/python3*/*-packages/egomap/_egomap*.so"))
    assert len(installed) == 1
    package = installed[0].parent
    assert {"__init__.py", "__init__.pyi", "py.typed"} <= {p.name for p in package.iterdir()}
    # The folder under the prefix is one this python searches under its own prefixes.
    under_prefix = "/" + str(package.parent.relative_to(tmp_path))
    assert any(folder.endswith(under_prefix) for folder in site.getsitepackages())
    env = dict(os.environ, PYTHONPATH=str(package.parent))
    done = subprocess.run([sys.executable, "-c", "import egomap; print(egomap.__file__, egomap.__version__)"],
                          env=env, cwd=tmp_path, capture_output=True, text=True, check=True)
    assert done.stdout.split() == [str(package / "__init__.py"), egomap.__version__]


def steps_of_another_thread_during(call, tries=50):
    """How far a second Python thread gets while call() runs (again, up to `tries` times, until
    it moved: a busy machine may not wake it during a short call), with no forced switches of
    the interpreter lock: it moves only while the lock is let go."""
    steps, stop = 0, False

    def other():
        nonlocal steps
        while not stop:
            steps += 1
            time.sleep(0.0001)  # lets the lock go, long enough for the caller to take it

    interval = sys.getswitchinterval()
    sys.setswitchinterval(100)
    thread = threading.Thread(target=other)
    thread.start()
    try:
        time.sleep(0.01)
        before = steps
        for _ in range(tries):
            call()
            if steps > before:
                break
        return steps - before
    finally:
        stop = True
        thread.join()
        sys.setswitchinterval(interval)


@pytest.mark.parametrize("work", ["Map", "lookup_many", "annotate", "read_objstate"])
def test_the_cpp_work_runs_without_the_interpreter_lock(example, work):
    m = egomap.Map(example / "map")
    x = np.resize([-95.0, 10.0, 120.0], 5_000)
    calls = {
        "Map": lambda: egomap.Map(example / "map"),
        "lookup_many": lambda: m.lookup_many(x, x / 2, x / 100, threads=1),
        "annotate": lambda: egomap.annotate(m, example / "data", write=False),
        "read_objstate": lambda: egomap.read_objstate(example / "data"),
    }
    assert steps_of_another_thread_during(lambda: sum(i * i for i in range(20_000))) == 0
    assert steps_of_another_thread_during(calls[work]) > 0
