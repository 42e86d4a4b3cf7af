"""examples/garden_branch.py runs, branches and draws its picture."""

import importlib.util
import os
import subprocess
import sys

from conftest import EXAMPLES


def test_the_example_branches_and_plots(tmp_path):
    out = tmp_path / "branch.png"
    done = subprocess.run(
        [sys.executable, EXAMPLES / "garden_branch.py", "--generations", "600", "--future", "300", "--every", "50",
         "--out", out],
        capture_output=True, text=True, env=dict(os.environ, MPLCONFIGDIR=str(tmp_path)),
    )
    assert done.returncode == 0, done.stderr
    lines = done.stdout.splitlines()
    assert lines[0].startswith("after 600 generations: ")
    assert lines[1].strip().startswith("garden kept: ") and lines[2].strip().startswith("garden off: ")
    if importlib.util.find_spec("matplotlib") is None:
        assert lines[-1] == "matplotlib is not installed: no picture"
    else:
        assert out.read_bytes()[:8] == b"\x89PNG\r\n\x1a\n"
