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


@pytest.mark.skipif(BUILD_DIR is None, reason="GENOTA_BUILD_DIR names no build folder")
@pytest.mark.parametrize("slash", ["", "/"], ids=["prefix", "prefix with a slash"])
def test_an_install_into_the_user_base_imports_from_the_user_site(tmp_path, slash):
    # a home of its own, and nothing else that moves the user site or the import path
    home = tmp_path / "home"
    home.mkdir()
    moved = {"PYTHONPATH", "PYTHONUSERBASE", "PYTHONNOUSERSITE", "PYTHONHOME"}
    env = {key: value for key, value in os.environ.items() if key not in moved}
    env["HOME"] = str(home)
    user_site = subprocess.run([sys.executable, "-m", "site", "--user-site"], env=env,
                               capture_output=True, text=True, check=True).stdout.strip()
    assert user_site.startswith(str(home / ".local") + "/")
    subprocess.run(["cmake", "--install", BUILD_DIR, "--prefix", f"{home}/.local{slash}", "--component", "python"],
                   env=env, check=True, capture_output=True)
    installed = sorted(path.relative_to(home).as_posix() for path in home.rglob("genota*"))
    assert [os.path.dirname(path) for path in installed] == [os.path.relpath(user_site, home)] * 2, installed
    done = subprocess.run([sys.executable, "-c", "import genota; print(genota.__file__)"], env=env, cwd=tmp_path,
                          capture_output=True, text=True, check=True)
    assert os.path.dirname(done.stdout.strip()) == user_site
