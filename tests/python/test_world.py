"""genota.World: one world stepped from Python is the lab's world."""

import os
import signal
import threading
import warnings

import numpy
import pytest

import genota
from conftest import BENCH_SETTINGS, EXAMPLES, png_indexes, png_palette, run_lab, stepped_rows

EXACTNESS_FILES = [EXAMPLES / "default.gnt", EXAMPLES / "garden.gnt", *sorted(BENCH_SETTINGS.glob("*.gnt"))]
EXACTNESS_TURNS = 300


@pytest.fixture(scope="module")
def lab_runs(tmp_path_factory):
    """Every exactness file run once by the lab, in one sweep."""
    out = tmp_path_factory.mktemp("lab")
    run_lab("run", *EXACTNESS_FILES, "--turns", EXACTNESS_TURNS, "--out", out)
    return out


@pytest.mark.parametrize("settings", EXACTNESS_FILES, ids=lambda path: path.stem)
def test_rows_and_page_are_the_labs(lab_runs, settings):
    world = genota.World(settings)
    rows = stepped_rows(world, EXACTNESS_TURNS)
    lab_rows = (lab_runs / f"{settings.stem}.csv").read_text().splitlines()[1:]
    assert rows == lab_rows
    page = png_indexes(lab_runs / f"{settings.stem}-final.png")
    assert [bytes(line) for line in world.page] == page


def test_palette_is_the_pictures(lab_runs):
    assert genota.PALETTE.shape == (16, 3) and genota.PALETTE.dtype == numpy.uint8
    assert [tuple(colour) for colour in genota.PALETTE] == png_palette(lab_runs / "default-final.png")
    picture = genota.PALETTE[genota.World(EXAMPLES / "default.gnt").page]
    assert picture.shape == (350, 640, 3)


def test_every_form_of_settings_gives_the_same_world(tmp_path):
    garden = EXAMPLES / "garden.gnt"
    reference = stepped_rows(genota.World(garden, seed=9), 200)
    written = tmp_path / "written.gnt"
    run_lab("write-settings", written, "garden=1", "seed=9")
    forms = [(str(garden), 9), (garden.read_bytes(), 9), ({"garden": 1, "seed": 9}, None), (written, None)]
    for form, seed in forms:
        assert stepped_rows(genota.World(form, seed=seed), 200) == reference, form


def test_the_seed_replaces_the_files_as_the_labs_does(tmp_path):
    run_lab("run", EXAMPLES / "default.gnt", "--seed", "4", "--turns", "50", "--out", tmp_path)
    lab_rows = (tmp_path / "default.csv").read_text().splitlines()[1:]
    assert stepped_rows(genota.World(EXAMPLES / "default.gnt", seed=4), 50) == lab_rows


def test_errors(tmp_path):
    unknown = tmp_path / "unknown.gnt"
    unknown.write_bytes(b"noofbugs: 20\r\nbugcount: 3\r\n")
    cases = [
        ((unknown,), {}, ValueError, f'{unknown}: unknown key "bugcount"'),
        ((tmp_path / "missing.gnt",), {}, FileNotFoundError, "cannot open settings file"),
        ((b"noofbugs: 20\r\nbugcount: 3\r\n",), {}, ValueError, 'unknown key "bugcount"'),
        ((b"bug\x1bcount: 3\r\n",), {}, ValueError, 'unknown key "bug\\x1bcount"'),
        (({"bugcount": 3},), {}, ValueError, 'unknown key "bugcount"'),
        (({"noofbugs": 40000},), {}, ValueError, "noofbugs wants a whole number from -32768 to 32767, not 40000"),
        (({"noofbugs": "20"},), {}, ValueError, "noofbugs wants a whole number"),
        (({"garden": True},), {}, ValueError, "garden wants a whole number"),
        (({},), {"seed": 32768}, ValueError, "seed wants a number from 0 to 32767"),
        (({},), {"seed": -1}, ValueError, "seed wants a number from 0 to 32767"),
        (({},), {"seed": "5"}, ValueError, "seed wants a number from 0 to 32767, not '5'"),
        ((42,), {}, TypeError, "settings wants a path"),
    ]
    for arguments, options, error, text in cases:
        with pytest.raises(error) as raised:
            genota.World(*arguments, **options)
        assert text in str(raised.value)
    world = genota.World({})
    with pytest.raises(ValueError, match="at least 0"):
        world.step(-1)
    with pytest.raises(ValueError, match="run keys"):
        world.key("h")


def test_settings_that_are_taken_warn_with_the_labs_lines(tmp_path):
    garbage = tmp_path / "garbage.bin"
    garbage.write_bytes(b"\x89PNG\r\n\x1a\n\0\0\0\rIHDR")
    many = tmp_path / "many.gnt"
    many.write_bytes(b"noofbugs: many\r\nseed: 7\r\n")
    lab = tmp_path / "lab"
    cases = [
        (garbage, [f"{garbage} holds no settings; the defaults run"], {}),
        (b"", ["the bytes given hold no settings; the defaults run"], {}),
        (many, [f'{many}: noofbugs: "many" is not a number, read as 0'], {"noofbugs": 0, "seed": 7}),
        (b"noofbugs: 12 bugs\r\n", ['noofbugs: "12 bugs" is not a number, read as 12'], {"noofbugs": 12}),
        (b"\xef\xbb\xbfnoofbugs: 20\r\n", [], {"noofbugs": 20}),
    ]
    for settings, lines, runs_as in cases:
        with warnings.catch_warnings(record=True) as caught:
            warnings.simplefilter("always")
            world = genota.World(settings)
        assert [str(warning.message) for warning in caught] == lines, settings
        # said of the caller's line, as a warning of Python's own would be
        assert all(warning.category is UserWarning and warning.filename == __file__ for warning in caught)
        assert stepped_rows(world, 20) == stepped_rows(genota.World(runs_as), 20), settings
    # the lab prints the same lines for a file
    for settings, lines, _ in cases:
        if not isinstance(settings, bytes):
            done = run_lab("run", settings, "--turns", "1", "--out", lab, "--force")
            assert done.stderr.splitlines() == [f"genota-lab: {line}" for line in lines]
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        with pytest.raises(UserWarning, match="holds no settings"):
            genota.World(garbage)


def test_a_world_that_dies_out_stops_early():
    # two bugs without food and with nearly no energy starve within a few turns
    world = genota.World({"noofbugs": 2, "initialenergy": 1, "probact": 0, "ininumber": 0})
    turns = world.step(1000)
    assert 0 < turns < 1000 and world.generation == turns and world.population == 0
    assert world.step(5) == 0
    row = world.row()
    assert numpy.isnan(row["gene0"]) and numpy.isnan(row["size"]) and row["population"] == 0
    assert world.csv_row() == f"{turns},0,,,,,,,,{row['bacteria']}"


def test_row_holds_the_csv_numbers():
    world = genota.World(EXAMPLES / "garden.gnt")
    world.step(500)
    row = world.row()
    fields = world.csv_row().split(",")
    assert list(row) == ["generation", "population", "gene0", "gene1", "gene2", "gene3", "gene4", "gene5",
                         "size", "bacteria"]
    for value, text in zip(row.values(), fields):
        assert (str(value) == text) if isinstance(value, int) else (value == float(text))
    bugs = world.bugs
    assert row["gene2"] == round(bugs.genes[:, 2].mean(), 4)
    assert row["size"] == round(bugs.size.mean(), 4)


def test_views_are_read_only_and_follow_the_world():
    world = genota.World(EXAMPLES / "garden.gnt")
    page = world.page
    bugs = world.bugs
    assert page.dtype == numpy.uint8 and page.shape == (350, 640)
    assert bugs.genes.dtype == numpy.int16 and bugs.genes.shape == (world.population, 6)
    assert bugs.age.dtype == numpy.int32
    for column in (bugs.size, bugs.energy, bugs.x, bugs.y, bugs.heading):
        assert column.dtype == numpy.int16 and column.shape == (world.population,)
    for view in (page, bugs.genes, bugs.age, bugs.x):
        with pytest.raises(ValueError):
            view[0] = 1
    before = page.copy()
    world.step(10)
    assert not numpy.array_equal(page, before) and numpy.array_equal(page, world.page)
    # a view keeps its world alive
    assert isinstance(page.base, genota.World) and isinstance(bugs.age.base, genota.World)
    del world
    assert page.sum() > 0 and bugs.age.min() >= 0


def test_a_copy_is_a_branch_of_its_own():
    world = genota.World(EXAMPLES / "garden.gnt")
    world.step(300)
    branch = world.copy()
    branch.step(300)
    assert world.generation == 300 and branch.generation == 600
    assert stepped_rows(world, 600)[-1] == branch.csv_row()
    assert numpy.array_equal(world.page, branch.page)


def test_run_keys_change_what_the_page_shows_only():
    plain = genota.World(EXAMPLES / "default.gnt")
    keyed = plain.copy()
    for key in "gct":
        keyed.key(key)
    plain.step(20)
    keyed.step(20)
    assert not numpy.array_equal(plain.page, keyed.page)
    assert plain.population == keyed.population
    assert numpy.array_equal(plain.bugs.genes, keyed.bugs.genes)


def test_worlds_in_threads_run_as_each_alone():
    files = [EXAMPLES / "garden.gnt", BENCH_SETTINGS / "bugs1000-size3.gnt", EXAMPLES / "default.gnt"]
    alone = [stepped_rows(genota.World(path), 400)[-1] for path in files]
    worlds = [genota.World(path) for path in files]
    threads = [threading.Thread(target=world.step, args=(400,)) for world in worlds]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    assert [world.csv_row() for world in worlds] == alone


def test_a_branch_at_the_start_is_the_run_of_the_changed_settings():
    # the two example files differ only in the garden, which seeding never reads
    for start, changed, value in [("garden.gnt", "default.gnt", 0), ("default.gnt", "garden.gnt", 1)]:
        branch = genota.World(EXAMPLES / start, seed=3)
        branch.set("garden", value)
        assert stepped_rows(branch, 400) == stepped_rows(genota.World(EXAMPLES / changed, seed=3), 400)


def test_a_branch_changes_only_its_own_future():
    world = genota.World(EXAMPLES / "garden.gnt")
    world.step(300)
    branch = world.copy()
    branch.set("garden", 0)
    same = world.copy()
    same.set("bactenergy", 40)  # the value it has: no change at all
    rows = stepped_rows(world, 600)
    assert stepped_rows(same, 600) == rows
    branch_rows = stepped_rows(branch, 600)
    assert branch_rows[0] == rows[0] and branch_rows != rows


def test_a_branch_refuses_what_it_cannot_change():
    world = genota.World({})
    for key in ["noofbugs", "range", "ininumber", "seed", "initialenergy", "startsize"]:
        with pytest.raises(ValueError, match=f"^{key}: the key is read only when a world is seeded"):
            world.set(key, 5)
    with pytest.raises(ValueError, match='unknown key "gardn"'):
        world.set("gardn", 1)
    with pytest.raises(ValueError, match="garden wants a whole number from -32768 to 32767"):
        world.set("garden", 1 << 20)


def test_ctrl_c_stops_a_step_between_two_turns():
    world = genota.World(EXAMPLES / "garden.gnt")
    reference = world.copy()
    previous = signal.signal(signal.SIGINT, signal.default_int_handler)
    interrupt = threading.Timer(0.2, os.kill, (os.getpid(), signal.SIGINT))
    try:
        interrupt.start()
        with pytest.raises(KeyboardInterrupt):
            world.step(10**9)  # hours of turns
    finally:
        interrupt.cancel()
        signal.signal(signal.SIGINT, previous)
    stopped_at = world.generation
    assert 0 < stopped_at < 10**9
    reference.step(stopped_at + 100)
    world.step(100)
    assert world.csv_row() == reference.csv_row()
