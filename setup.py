"""pip's build of the Python package egomap: the CMake build of the project makes the compiled
module egomap._egomap (the core library and the bindings only), setuptools packs it beside
python/egomap/. The version is the project's, from CMakeLists.txt.

EGOMAP_CMAKE_ARGS adds arguments to the CMake configuration (space separated); the build runs
on CMAKE_BUILD_PARALLEL_LEVEL jobs (default 4)."""
import os
import pathlib
import re
import shlex
import shutil
import subprocess
import sys

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

SOURCE = pathlib.Path(__file__).resolve().parent


def project_version():
    text = (SOURCE / "CMakeLists.txt").read_text(encoding="utf-8")
    found = re.search(r"project\(\s*egomap\s+VERSION\s+([0-9.]+)", text)
    if not found:
        raise RuntimeError("CMakeLists.txt names no project VERSION")
    return found.group(1)


class CMakeBuild(build_ext):
    """Builds the extension egomap._egomap with CMake instead of compiling its sources."""

    def build_extension(self, ext):
        build = pathlib.Path(self.build_temp).resolve() / "cmake"
        configure = ["cmake", "-S", str(SOURCE), "-B", str(build), "-DCMAKE_BUILD_TYPE=Release",
                     "-DEGOMAP_BUILD_TESTS=OFF", "-DEGOMAP_BUILD_PYTHON=ON", f"-DPython3_EXECUTABLE={sys.executable}"]
        configure += shlex.split(os.environ.get("EGOMAP_CMAKE_ARGS", ""))
        subprocess.run(configure, check=True)
        env = dict(os.environ)
        env.setdefault("CMAKE_BUILD_PARALLEL_LEVEL", "4")
        subprocess.run(["cmake", "--build", str(build), "--target", "egomap_python"], check=True, env=env)
        built = list((build / "python" / "egomap").glob("_egomap*.so"))
        if len(built) != 1:
            raise RuntimeError(f"the CMake build made no single egomap/_egomap*.so in {build / 'python'}")
        target = pathlib.Path(self.get_ext_fullpath(ext.name))
        target.parent.mkdir(parents=True, exist_ok=True)
        shutil.copyfile(built[0], target)


setup(
    version=project_version(),
    ext_modules=[Extension("egomap._egomap", sources=[])],
    cmdclass={"build_ext": CMakeBuild},
)
