"""save_state and load_state: the lab's state files, both ways."""

import subprocess
import zlib

import numpy
import pytest

import genota
from conftest import BENCH_SETTINGS, EXAMPLES, LAB, png_indexes, run_lab, stepped_rows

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


def generation_of(state_path):
    return int(state_path.stem.rsplit("-g", 1)[1])


@pytest.mark.parametrize("settings", STATE_FILES, ids=lambda path: path.stem)
def test_a_state_is_the_labs_both_ways(checkpoints, settings, tmp_path):
    stem = settings.stem
    checkpoint = checkpoints / f"{stem}-g{CHECKPOINT}.state"
    last = max(checkpoints.glob(f"{stem}-g*.state"), key=generation_of)
    # keeping the CSV's rows, a world saves the lab's checkpoint to the byte
    world = genota.World(str(settings), every=1)
    world.step(CHECKPOINT)
    assert world.save_state() == checkpoint.read_bytes()
    loaded = genota.load_state(checkpoint, every=1)
    loaded.step(CHECKPOINT)
    assert loaded.save_state() == last.read_bytes()

    # without rows, a loaded state is the same world all the same
    bare = genota.load_state(checkpoint)
    assert bare.csv_row() == world.csv_row() and numpy.array_equal(bare.page, world.page)
    assert stepped_rows(bare, 2 * CHECKPOINT) == csv_rows(checkpoints / f"{stem}.csv")[CHECKPOINT:]

    # the lab goes on from a state saved here as from its own
    saved = tmp_path / "saved.state"
    saved.write_bytes(world.save_state())
    run_lab("resume", saved, "--turns", CHECKPOINT, "--out", tmp_path / "resumed")
    assert csv_rows(tmp_path / f"resumed/{stem}.csv") == csv_rows(checkpoints / f"{stem}.csv")[CHECKPOINT:]
    assert png_indexes(tmp_path / f"resumed/{stem}-final.png") == png_indexes(checkpoints / f"{stem}-final.png")


def test_rows_kept_every_k_turns_are_the_labs(tmp_path):
    # the run ends between two rows: its last state holds the row of its end
    run_lab("run", EXAMPLES / "garden.gnt", "--turns", 130, "--every", 50, "--checkpoint-every", 100, "--out", tmp_path)
    world = genota.World(str(EXAMPLES / "garden.gnt"), every=50)
    world.step(100)
    assert world.save_state() == (tmp_path / "garden-g100.state").read_bytes()
    world.step(30)
    assert world.save_state() == (tmp_path / "garden-g130.state").read_bytes()
    going_on = genota.load_state(tmp_path / "garden-g100.state", every=50).copy()
    going_on.step(30)
    assert going_on.save_state() == (tmp_path / "garden-g130.state").read_bytes()


def test_a_branch_is_the_labs_branch(checkpoints, tmp_path):
    state = checkpoints / f"garden-g{CHECKPOINT}.state"
    run_lab("resume", state, "--turns", 200, "--set", "garden=0", "--set", "bactenergy=60", "--out", tmp_path)
    branch = genota.load_state(state)
    branch.set("garden", 0)
    branch.set("bactenergy", 60)
    assert stepped_rows(branch, CHECKPOINT + 200) == csv_rows(tmp_path / "garden.csv")
    assert b"\nchanges: garden=0 bactenergy=60\n" in branch.save_state()
    assert b"\nchanges: garden=0 bactenergy=60\n" in genota.load_state(branch.save_state()).save_state()


def test_a_branch_saved_here_charts_in_the_lab_with_its_past_and_change(tmp_path):
    world = genota.World(str(EXAMPLES / "garden.gnt"), every=10)
    world.step(CHECKPOINT)
    branch = world.copy()
    branch.set("garden", 0)
    saved = tmp_path / "branch.state"
    saved.write_bytes(branch.save_state())
    run_lab("resume", saved, "--turns", 50, "--every", 10, "--plot", "--history", "--out", tmp_path / "out")
    chart = (tmp_path / "out/garden.svg").read_text()
    # the rows before the branch as the world kept them, and the branch where it was saved
    assert chart.count("<polyline data-history=") == 8
    history = chart.split('<polyline data-history="population"', 1)[1].split('points="', 1)[1].split('"', 1)[0]
    assert len(history.split()) == CHECKPOINT // 10 + 1
    assert f'<g data-mark="{CHECKPOINT}">' in chart
    assert "garden.gnt garden=0, seed" in chart  # the title names the change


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


def with_checksum(state):
    return state[:-4] + zlib.crc32(state[:-4]).to_bytes(4, "little")


@pytest.mark.parametrize("line", [b"run: /../victim/important", b"run: ..", b"run: \x1b]0;title\x07\x1b[2J",
                                  b"file: \x1b[2J.gnt", b"changes: garden"])
def test_a_state_whose_texts_cannot_name_a_run_is_refused_as_the_lab_refuses_it(checkpoints, tmp_path, line):
    good = (checkpoints / f"default-g{CHECKPOINT}.state").read_bytes()
    key = line.split(b":")[0]
    start = good.index(b"\n" + key + b":") + 1
    hostile = with_checksum(good[:start] + line + good[good.index(b"\n", start):])
    path = tmp_path / "hostile.state"
    path.write_bytes(hostile)
    refused = subprocess.run([LAB, "resume", path, "--turns", "1", "--out", tmp_path / "out"], capture_output=True,
                             text=True)
    assert refused.returncode == 2
    message = refused.stderr.removeprefix("genota-lab: ").rstrip("\n")
    with pytest.raises(ValueError) as from_path:
        genota.load_state(path)
    assert str(from_path.value) == message
    with pytest.raises(ValueError) as from_bytes:
        genota.load_state(hostile)
    assert str(from_bytes.value) == message.removeprefix(f"{path}: ")
    assert not (tmp_path / "out").exists()
