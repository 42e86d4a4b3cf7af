"""A World pickles through its state: it crosses to other processes and goes on exactly."""

import multiprocessing
import pickle
from concurrent.futures import ProcessPoolExecutor

import pytest

import genota
from conftest import EXAMPLES, run_lab

GARDEN = EXAMPLES / "garden.gnt"


def stepped(world, turns):
    world.step(turns)
    return world


def assert_same_rows(there, here):
    rows = here.rows()
    if isinstance(rows, list):
        assert there.rows() == rows
    else:
        assert there.rows().equals(rows)


def test_worlds_go_through_a_process_pool():
    # between two rows, so that the row of now crosses in the state but is not kept
    worlds = [stepped(genota.World(GARDEN, seed=seed, every=25), 30) for seed in (1, 2, 3)]
    with ProcessPoolExecutor(2, mp_context=multiprocessing.get_context("spawn")) as pool:
        done = list(pool.map(stepped, worlds, [170] * len(worlds)))
    for there, here in zip(done, worlds):
        here.step(170)
        assert there.generation == here.generation == 200
        assert_same_rows(there, here)
        assert there.csv() == here.csv() and there.save_state() == here.save_state()


@pytest.fixture
def lab_state(tmp_path):
    run_lab("run", GARDEN, "--turns", 130, "--every", 50, "--checkpoint-every", 130, "--out", tmp_path)
    return tmp_path / "garden-g130.state"


def worlds_to_pickle(lab_state):
    """Worlds of every kind, each with whether it keeps rows: with and without
    rows, on a row or between two, a branch, a lab's state, and one just
    seeded, whose bugs may stand past the field's far edges."""
    plain = genota.World({"garden": 1, "seed": 3})
    on_a_row = genota.World(GARDEN, every=20)
    between = genota.World(GARDEN, every=20)
    branch = genota.World(GARDEN, every=1)
    for world, turns in [(plain, 45), (on_a_row, 40), (between, 45), (branch, 10)]:
        world.step(turns)
    branch.set("garden", 0)
    branch.key("c")
    return [(genota.World({"noofbugs": 2000}, every=10), True), (plain, False), (on_a_row, True),
            (between, True), (branch, True),
            (genota.load_state(lab_state, every=50), True), (genota.load_state(lab_state), False)]


def test_a_pickled_world_goes_on_as_the_world(lab_state):
    for world, keeps_rows in worlds_to_pickle(lab_state):
        copy = pickle.loads(pickle.dumps(world))
        assert copy.settings == world.settings and repr(copy) == repr(world)
        for turns in (0, 35):
            copy.step(turns)
            world.step(turns)
            assert copy.save_state() == world.save_state(), repr(world)
            if keeps_rows:
                assert copy.csv() == world.csv(), repr(world)


def test_what_is_no_pickled_world_is_refused():
    state = genota.World(GARDEN).save_state()
    cases = [(), (state,), (state, None), (state, None, 1), ("x", None, False),
             (b"GENOTA-STATE 1\n", None, False), (state, 0, False)]
    for pickled in cases:
        world = genota.World.__new__(genota.World)
        with pytest.raises(ValueError):
            world.__setstate__(pickled)
