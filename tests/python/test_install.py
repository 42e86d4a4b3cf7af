"""cmake --install puts the module and its stubs where the interpreter imports them."""

import os
import subprocess
import sys

import pytest

BUILD_DIR = os.environ.get("GENOTA_BUILD_DIR")
DEBIAN_FOLDERS = ["lib/python3/dist-packages", f"lib/python{sys.version_info.major}.{sys.version_info.minor}/dist-packages"]


@pytest.mark.skipif(BUILD_DIR is None, reason="GENOTA_BUILD_DIR names no build folder")
def test_the_installed_module_imports(tmp_path):
    subprocess.run(["cmake", "--install", BUILD_DIR, "--prefix", tmp_path, "--component", "python"],
                   check=True, capture_output=True)
    installed = sorted(path.relative_to(tmp_path).as_posix() for path in tmp_path.rglob("genota*"))
    assert len(installed) == 2 and installed[1].endswith("/genota.pyi"), installed
    folder = installed[0].rsplit("/", 1)[0]
    assert folder in DEBIAN_FOLDERS and installed[1] == f"{folder}/genota.pyi"
    done = subprocess.run([sys.executable, "-c", "import genota; print(genota.__file__)"],
                          env=dict(os.environ, PYTHONPATH=str(tmp_path / folder)),
                          capture_output=True, text=True, check=True)
    assert done.stdout.startswith(str(tmp_path / folder))
