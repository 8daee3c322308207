"""The module as users meet it: help texts, the type stub, and the installed copy."""
import os
import pathlib
import subprocess
import sys

import egomap


def test_help_and_stub_name_every_public_name():
    stub = pathlib.Path(egomap.__file__).with_name("egomap.pyi").read_text()
    public = [name for name in dir(egomap) if not name.startswith("_")]
    for name in public:
        assert getattr(egomap, name).__doc__, name
        assert f"def {name}(" in stub or f"class {name}" in stub, name
    assert {"Map", "Lookup", "annotate", "read_objstate", "Error", "MapWarning"} <= set(public)
    assert "lookup_many" in egomap.Map.__doc__ or egomap.Map.lookup_many.__doc__


def test_cmake_install_puts_the_module_on_the_prefix_python_path(tmp_path):
    build = os.environ["EGOMAP_BUILD_DIR"]
    subprocess.run(["cmake", "--install", build, "--prefix", str(tmp_path)], check=True, capture_output=True)
    installed = list(tmp_path.glob("lib/python3*/*-packages/egomap*.so"))
    assert len(installed) == 1 and installed[0].with_name("egomap.pyi").is_file()
    env = dict(os.environ, PYTHONPATH=str(installed[0].parent))
    done = subprocess.run([sys.executable, "-c", "import egomap; print(egomap.__file__)"], env=env, cwd=tmp_path,
                          capture_output=True, text=True, check=True)
    assert done.stdout.strip() == str(installed[0])
