"""The rows a world keeps, as the lab's CSV and as a frame, and the settings it runs by."""

import math
import sys

import numpy
import pytest

import genota
from conftest import EXAMPLES, run_lab

GARDEN = EXAMPLES / "garden.gnt"


def lab_csv(tmp_path, *options):
    run_lab("run", GARDEN, *options, "--out", tmp_path)
    return tmp_path / "garden.csv"


# a run that ends between two rows ends with the row of its last turn
@pytest.mark.parametrize("turns, every", [(130, 50), (100, 50), (40, 1), (0, 7)])
def test_the_csv_is_the_labs_file(tmp_path, turns, every):
    expected = lab_csv(tmp_path, "--turns", turns, "--every", every)
    world = genota.World(GARDEN, every=every)
    world.step(turns)
    assert world.csv() == expected.read_bytes()
    # keeping on after a row of now was shown leaves it out, as the lab's longer run does
    world.step(every)
    longer = lab_csv(tmp_path / "longer", "--turns", turns + every, "--every", every)
    assert world.csv() == longer.read_bytes()


def test_a_loaded_state_keeps_its_rows_going(tmp_path):
    run_lab("run", GARDEN, "--turns", 130, "--every", 50, "--checkpoint-every", 100, "--out", tmp_path)
    world = genota.load_state(tmp_path / "garden-g100.state", every=50)
    world.step(30)
    assert world.csv() == (tmp_path / "garden.csv").read_bytes()


def test_rows_are_a_frame_of_the_labs_file(tmp_path):
    pandas = pytest.importorskip("pandas", reason="pandas (python3-pandas) is not installed")
    expected = lab_csv(tmp_path, "--turns", 130, "--every", 50)
    world = genota.World(GARDEN, every=50)
    world.step(130)
    frame = world.rows()
    pandas.testing.assert_frame_equal(frame, pandas.read_csv(expected))
    assert list(frame.columns) == expected.read_text().splitlines()[0].split(",")


def test_without_pandas_rows_are_the_dicts_of_row(monkeypatch):
    world = genota.World(GARDEN, every=50)
    rows_at = [world.row()]
    for turns in (50, 50, 50, 20):
        world.step(turns)
        rows_at.append(world.row())
    monkeypatch.setitem(sys.modules, "pandas", None)
    assert world.rows() == rows_at


def test_an_extinct_world_has_empty_means(monkeypatch, tmp_path):
    starving = tmp_path / "starving.gnt"
    run_lab("write-settings", starving, "noofbugs=2", "initialenergy=1", "probact=0", "ininumber=0")
    world = genota.World(starving, every=1)
    world.step(100)
    assert world.population == 0
    last = world.csv().splitlines()[-1].split(b",")
    assert last[1] == b"0" and last[2:9] == [b""] * 7
    rows = world.rows()
    if not isinstance(rows, list):
        assert rows["population"].iloc[-1] == 0 and rows[["gene0", "size"]].iloc[-1].isna().all()
    monkeypatch.setitem(sys.modules, "pandas", None)
    last = world.rows()[-1]
    assert last["population"] == 0 and math.isnan(last["gene0"]) and math.isnan(last["size"])


def test_a_world_that_keeps_no_rows_says_so(monkeypatch):
    world = genota.World(GARDEN)
    cases = [world.csv, world.rows, genota.load_state(world.save_state()).rows]
    for call in cases:
        with pytest.raises(ValueError, match="keeps no rows: make it with every=K"):
            call()
    monkeypatch.setitem(sys.modules, "pandas", None)
    with pytest.raises(ValueError, match="keeps no rows"):
        world.rows()


def settings_file_values(path):
    return {key: int(value) for key, value in (line.split(": ") for line in path.read_text().splitlines())}


def test_settings_are_the_21_values_a_settings_file_holds(tmp_path):
    written = tmp_path / "written.gnt"
    run_lab("write-settings", written, "garden=1", "noofbugs=300", "seed=9")
    expected = settings_file_values(written)
    assert len(expected) == 21
    for form, seed in [(written, None), (written.read_bytes(), None), ({"garden": 1, "noofbugs": 300}, 9)]:
        settings = genota.World(form, seed=seed).settings
        assert settings == expected and list(settings) == list(expected), form

    # a branch's changes are among them, a state keeps them, and a world made
    # of them is the same run
    world = genota.World(written)
    world.set("bactenergy", 60)
    assert world.settings == {**expected, "bactenergy": 60}
    assert genota.load_state(world.save_state()).settings == world.settings
    again = genota.World(genota.World(written).settings)
    reference = genota.World(written)
    again.step(60)
    reference.step(60)
    assert again.csv_row() == reference.csv_row() and numpy.array_equal(again.page, reference.page)
