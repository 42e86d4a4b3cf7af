"""save_state and load_state: the lab's state files, both ways."""

import numpy
import pytest

import genota
from conftest import BENCH_SETTINGS, EXAMPLES, png_indexes, run_lab, stepped_rows

STATE_FILES = [EXAMPLES / "default.gnt", EXAMPLES / "garden.gnt", BENCH_SETTINGS / "bugs1000-size8.gnt",
               BENCH_SETTINGS / "sizechange-on.gnt", BENCH_SETTINGS / "bugs15998-size3.gnt"]
CHECKPOINT = 150


def csv_rows(path):
    return path.read_text().splitlines()[1:]


@pytest.fixture(scope="module")
def checkpoints(tmp_path_factory):
    """The lab's runs of every file, with a state at the checkpoint."""
    out = tmp_path_factory.mktemp("lab")
    run_lab("run", *STATE_FILES, "--turns", 2 * CHECKPOINT, "--checkpoint-every", CHECKPOINT, "--out", out)
    return out


@pytest.mark.parametrize("settings", STATE_FILES, ids=lambda path: path.stem)
def test_a_state_is_the_labs_both_ways(checkpoints, settings, tmp_path):
    world = genota.World(str(settings))
    world.step(CHECKPOINT)
    state = checkpoints / f"{settings.stem}-g{CHECKPOINT}.state"
    loaded = genota.load_state(state)
    # the lab's state holds its CSV rows as well, which a Python world leaves out
    assert loaded.save_state() == world.save_state()
    assert loaded.csv_row() == world.csv_row() and numpy.array_equal(loaded.page, world.page)
    assert stepped_rows(loaded, 2 * CHECKPOINT) == csv_rows(checkpoints / f"{settings.stem}.csv")[CHECKPOINT:]

    # the lab goes on from a state saved here as from its own
    saved = tmp_path / "saved.state"
    saved.write_bytes(world.save_state())
    run_lab("resume", saved, "--turns", CHECKPOINT, "--out", tmp_path / "resumed")
    assert csv_rows(tmp_path / f"resumed/{settings.stem}.csv") == csv_rows(checkpoints / f"{settings.stem}.csv")[CHECKPOINT:]
    assert png_indexes(tmp_path / f"resumed/{settings.stem}-final.png") == \
        png_indexes(checkpoints / f"{settings.stem}-final.png")


def test_a_branch_is_the_labs_branch(checkpoints, tmp_path):
    state = checkpoints / f"garden-g{CHECKPOINT}.state"
    run_lab("resume", state, "--turns", 200, "--set", "garden=0", "--set", "bactenergy=60", "--out", tmp_path)
    branch = genota.load_state(state)
    branch.set("garden", 0)
    branch.set("bactenergy", 60)
    assert stepped_rows(branch, CHECKPOINT + 200) == csv_rows(tmp_path / "garden.csv")
    assert b"\nchanges: garden=0 bactenergy=60\n" in branch.save_state()
    assert b"\nchanges: garden=0 bactenergy=60\n" in genota.load_state(branch.save_state()).save_state()


def test_a_world_of_bytes_or_a_dict_saves_as_a_python_run(tmp_path):
    world = genota.World({"garden": 1, "seed": 8})
    world.step(40)
    state = world.save_state()
    assert state.startswith(b"GENOTA-STATE 1\nrun: python\nfile:\n")
    again = genota.load_state(state)
    assert again.csv_row() == world.csv_row() and again.save_state() == state


def test_bad_states_are_refused(checkpoints, tmp_path):
    good = (checkpoints / f"default-g{CHECKPOINT}.state").read_bytes()
    flipped = bytearray(good)
    flipped[len(good) // 2] ^= 0x10
    cases = [
        (b"", ValueError),
        (b"GENOTA-STATE 1\n", ValueError),
        (good[:-1], ValueError),
        (bytes(flipped), ValueError),
        (good.replace(b"GENOTA-STATE 1", b"GENOTA-STATE 9", 1), ValueError),
        (tmp_path / "missing.state", FileNotFoundError),
        (42, TypeError),
    ]
    for state, error in cases:
        with pytest.raises(error):
            genota.load_state(state)
    broken = tmp_path / "broken.state"
    broken.write_bytes(good[:-1])
    with pytest.raises(ValueError, match=f"^{broken}: "):
        genota.load_state(broken)
