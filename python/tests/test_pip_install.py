"""pip install . from a copy of the source tree, offline with the system's setuptools: into a
fresh virtual environment (with the system's site packages, for numpy and pandas) and into the
user site; the package then imports from another folder with the project's version, and pip
knows it."""
import os
import pathlib
import re
import shutil
import subprocess
import sys

import pytest

from conftest import SOURCE_DIR


def have(module):
    return subprocess.run([sys.executable, "-c", f"import {module}"], capture_output=True, check=False).returncode == 0


pytestmark = pytest.mark.skipif(not (have("pip") and have("venv") and have("ensurepip") and have("setuptools")),
                                reason="pip install needs pip, venv, ensurepip and setuptools "
                                       "(python3-pip, python3-venv, python3-setuptools)")

OFFLINE = ["--no-build-isolation", "--no-index", "--disable-pip-version-check", "--no-cache-dir"]


def project_version():
    return re.search(r"project\(egomap VERSION ([0-9.]+)", (SOURCE_DIR / "CMakeLists.txt").read_text()).group(1)


def run(command, env, cwd):
    done = subprocess.run(command, env=env, cwd=cwd, capture_output=True, text=True, timeout=900, check=False)
    assert done.returncode == 0, done.stdout[-3000:] + done.stderr[-3000:]
    return done.stdout


@pytest.fixture(scope="module")
def source_copy(tmp_path_factory):
    """The source tree without its build folders: pip builds in the tree it is given."""
    copy = tmp_path_factory.mktemp("source") / "egomap"
    shutil.copytree(SOURCE_DIR, copy, ignore=shutil.ignore_patterns("build*", ".git", "__pycache__", "*.egg-info"))
    return copy


@pytest.fixture
def clean_env(tmp_path):
    """The environment without the build tree's module on the path, with a home of its own."""
    env = {k: v for k, v in os.environ.items() if not k.startswith(("PYTHON", "PIP_"))}
    env["HOME"] = str(tmp_path / "home")
    env["PIP_NO_INPUT"] = "1"
    return env


def imported_from_elsewhere(python, env, elsewhere):
    elsewhere.mkdir(exist_ok=True)
    out = run([python, "-c", "import egomap, importlib.metadata as m; "
                             "print(egomap.__file__); print(egomap.__version__); print(m.version('egomap'))"],
              env, elsewhere)
    return out.split()


def test_pip_install_into_a_fresh_virtual_environment(source_copy, clean_env, tmp_path):
    venv = tmp_path / "venv"
    run([sys.executable, "-m", "venv", "--system-site-packages", str(venv)], clean_env, tmp_path)
    python = str(venv / "bin" / "python")
    run([python, "-m", "pip", "install", *OFFLINE, str(source_copy)], clean_env, tmp_path)
    where, version, metadata = imported_from_elsewhere(python, clean_env, tmp_path / "elsewhere")
    assert pathlib.Path(where).is_relative_to(venv) and version == metadata == project_version()
    shown = run([python, "-m", "pip", "show", "egomap"], clean_env, tmp_path)
    assert "Name: egomap" in shown and f"Version: {project_version()}" in shown


def test_pip_install_into_the_user_site(source_copy, clean_env, tmp_path):
    clean_env["PYTHONUSERBASE"] = str(tmp_path / "userbase")
    # Debian marks its python as managed by apt; the user site is the user's own.
    managed = ["--break-system-packages"] if list(pathlib.Path(sys.prefix).glob("lib/python3*/EXTERNALLY-MANAGED")) \
        else []
    run([sys.executable, "-m", "pip", "install", "--user", *managed, *OFFLINE, str(source_copy)], clean_env, tmp_path)
    where, version, _ = imported_from_elsewhere(sys.executable, clean_env, tmp_path / "elsewhere")
    assert pathlib.Path(where).is_relative_to(tmp_path / "userbase") and version == project_version()
