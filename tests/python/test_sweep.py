"""genota.sweep: the lab's sweep as a data frame."""

import os
import shutil
import signal
import tempfile
import threading

import pytest

import genota
from conftest import BENCH_SETTINGS, EXAMPLES, run_lab

pandas = pytest.importorskip("pandas", reason="pandas (python3-pandas) is not installed")


def lab_table(tmp_path, files, *options):
    run_lab("run", *files, *options, "--out", tmp_path / "lab")
    return pandas.read_csv(tmp_path / "lab/table.csv")


def test_the_frame_is_the_labs_table(tmp_path):
    files = [EXAMPLES / "default.gnt", EXAMPLES / "garden.gnt"]
    frame = genota.sweep(files, range(3, 7), 1500, every=50, jobs=3)
    expected = lab_table(tmp_path, files, "--seeds", "3-6", "--turns", "1500", "--every", "50")
    pandas.testing.assert_frame_equal(frame, expected)
    assert list(frame.columns) == [
        "file", "seed", "generation", "population",
        "gene0", "gene1", "gene2", "gene3", "gene4", "gene5", "size", "bacteria",
    ]


@pytest.mark.parametrize(
    "seeds, options",
    [(None, []), (7, ["--seed", "7"]), ([8, 9], ["--seeds", "8-9"])],
    ids=["own seed", "one seed", "a list"],
)
def test_seeds_as_the_lab_takes_them(tmp_path, seeds, options):
    # one path alone is a list of one, not a string of letters
    frame = genota.sweep(str(EXAMPLES / "default.gnt"), seeds, 300, every=100)
    expected = lab_table(tmp_path, [EXAMPLES / "default.gnt"], "--turns", "300", "--every", "100", *options)
    pandas.testing.assert_frame_equal(frame, expected)


def runs_of(frame, name, seed):
    run = frame[(frame["file"] == name) & (frame["seed"] == seed)]
    return run.drop(columns=["file", "seed"]).reset_index(drop=True)


def test_settings_in_every_form_that_world_takes():
    garden = EXAMPLES / "garden.gnt"
    forms = [(garden, str(garden)), (garden.read_bytes(), "python-1"), ({"garden": 1, "noofbugs": 40}, "python-2")]
    frame = genota.sweep([form for form, _ in forms], range(2, 4), 300, every=100, jobs=2)
    assert list(frame["file"].unique()) == [name for _, name in forms]
    for form, name in forms:
        for seed in (2, 3):
            world = genota.World(form, seed=seed, every=100)
            world.step(300)
            pandas.testing.assert_frame_equal(runs_of(frame, name, seed), world.rows(), obj=f"{name} seed {seed}")

    # one dict alone is one run, named as a World of it names its run
    alone = genota.sweep({"garden": 1}, None, 200, every=50)
    world = genota.World({"garden": 1}, every=50)
    world.step(200)
    assert set(alone["file"]) == {"python"}
    pandas.testing.assert_frame_equal(runs_of(alone, "python", world.settings["seed"]), world.rows())


def test_an_extinct_run_has_empty_means(tmp_path):
    # two bugs that starve at once: the last row has no bug to average
    settings = tmp_path / "starving.gnt"
    run_lab("write-settings", settings, "noofbugs=2", "initialenergy=1", "probact=0", "ininumber=0")
    frame = genota.sweep([settings], None, 100, every=1)
    assert frame["population"].iloc[-1] == 0
    assert frame[["gene0", "size"]].iloc[-1].isna().all()


def test_a_file_that_is_taken_warns_once_and_runs_as_ever(tmp_path, capfd):
    many = tmp_path / "many.gnt"
    many.write_bytes(b"noofbugs: many\r\n")
    with pytest.warns(UserWarning) as caught:
        frame = genota.sweep([many], [1, 2], 10)
    assert [str(warning.message) for warning in caught] == [f'{many}: noofbugs: "many" is not a number, read as 0']
    assert capfd.readouterr().err == ""
    assert (frame["population"] == 0).all()


def test_errors(tmp_path):
    unknown = tmp_path / "unknown.gnt"
    unknown.write_bytes(b"noofbugs: 20\r\nbugcount: 3\r\n")
    twin = tmp_path / "twin"
    twin.mkdir()
    shutil.copy(EXAMPLES / "default.gnt", twin / "default.gnt")
    default = EXAMPLES / "default.gnt"
    named_python = twin / "python.gnt"
    shutil.copy(default, named_python)
    cases = [
        ([unknown], None, 10, {}, ValueError, 'unknown key "bugcount"'),
        ([tmp_path / "missing.gnt"], None, 10, {}, FileNotFoundError, "cannot open settings file"),
        ([default, twin / "default.gnt"], None, 10, {}, ValueError, "share the name default"),
        ([default], [1, 3], 10, {}, ValueError, "consecutive"),
        ([default], [-1, 0], 10, {}, ValueError, "consecutive"),
        ([default], None, -1, {}, ValueError, "turns"),
        ([default], None, 10, {"every": 0}, ValueError, "every"),
        ([default], None, 10, {"jobs": 0}, ValueError, "jobs"),
        ([], None, 10, {}, ValueError, "no settings files"),
        ([42], None, 10, {}, TypeError, "files wants settings file paths"),
        ([{"bugcount": 3}], None, 10, {}, ValueError, 'unknown key "bugcount"'),
        ([b"bugcount: 3\r\n"], None, 10, {}, ValueError, 'unknown key "bugcount"'),
        ([{"noofbugs": 40000}], None, 10, {}, ValueError, "noofbugs wants a whole number"),
        ([named_python, {}], None, 10, {}, ValueError, "share the name python"),
    ]
    for files, seeds, turns, options, error, text in cases:
        with pytest.raises(error, match=text):
            genota.sweep(files, seeds, turns, **options)


def test_a_grid_is_the_labs_table_and_points_are_its_points_csv(tmp_path):
    files = [EXAMPLES / "default.gnt", EXAMPLES / "garden.gnt"]
    frame = genota.sweep(files, vary={"bactenergy": [5, 40], "noofbugs": [6]}, seeds=range(1, 4), turns=600, every=50)
    lab = tmp_path / "lab"
    run_lab("run", *files, "--vary", "bactenergy=5,40", "--vary", "noofbugs=6", "--seeds", "1-3", "--turns", "600",
            "--every", "50", "--out", lab)
    pandas.testing.assert_frame_equal(frame, pandas.read_csv(lab / "table.csv"))
    assert list(frame.columns[:4]) == ["file", "bactenergy", "noofbugs", "seed"]

    points = genota.points(frame)
    expected = pandas.read_csv(lab / "points.csv")
    pandas.testing.assert_frame_equal(points, expected)
    assert list(points["bactenergy"]) == [5, 40, 5, 40]
    # a point where some seeds died out sums up the others
    assert (points["extinct"] > 0).any()
    # the frame read back from table.csv gives the same numbers
    pandas.testing.assert_frame_equal(genota.points(pandas.read_csv(lab / "table.csv")), expected)


def test_grid_errors_are_the_labs():
    default = EXAMPLES / "default.gnt"
    cases = [
        ({"seed": [1, 2]}, ValueError, "seed is varied by"),
        ({"gardn": [0]}, ValueError, "not a settings key"),
        ({"garden": []}, ValueError, "gives no value"),
        ({"garden": [1, 1]}, ValueError, "the value 1 twice"),
        ({"probact": [50, 101]}, ValueError, "probact=101 is out of the key's range, 1 to 100"),
        ({"garden": ["yes"]}, ValueError, "whole numbers"),
        ([("garden", [0])], TypeError, "vary wants a dict"),
    ]
    for vary, error, text in cases:
        with pytest.raises(error, match=text):
            genota.sweep(default, None, 10, vary=vary)
    assert len(genota.sweep(default, None, 10, vary={"probact": [101]}, force_range=True)) == 11
    with pytest.raises(ValueError, match="no file and seed"):
        genota.points(pandas.DataFrame({"a": [1]}))


def test_ctrl_c_stops_a_sweep_and_leaves_no_files(tmp_path, monkeypatch):
    monkeypatch.setattr(tempfile, "tempdir", str(tmp_path))
    previous = signal.signal(signal.SIGINT, signal.default_int_handler)
    # a sweep of minutes, interrupted as soon as it runs
    interrupt = threading.Timer(0.3, os.kill, (os.getpid(), signal.SIGINT))
    try:
        interrupt.start()
        with pytest.raises(KeyboardInterrupt):
            genota.sweep([BENCH_SETTINGS / "bugs15998-size1.gnt"], range(1, 3), 200000, jobs=2)
    finally:
        interrupt.cancel()
        signal.signal(signal.SIGINT, previous)
    assert list(tmp_path.iterdir()) == []


def test_a_sweep_makes_no_folder_and_writes_no_file(tmp_path, monkeypatch):
    def refused(*args, **kwargs):
        raise AssertionError("the sweep made a temporary folder or file")

    for name in ("mkdtemp", "mkstemp", "TemporaryDirectory", "NamedTemporaryFile"):
        monkeypatch.setattr(tempfile, name, refused)
    monkeypatch.setattr(tempfile, "tempdir", str(tmp_path))
    monkeypatch.chdir(tmp_path)
    frame = genota.sweep([EXAMPLES / "garden.gnt", b"noofbugs: 30\r\n", {"garden": 1}], [1, 2], 50, every=25, jobs=2)
    assert list(frame["file"].unique()) == [str(EXAMPLES / "garden.gnt"), "python-1", "python-2"]
    assert len(frame) == 3 * 2 * 3
    assert list(tmp_path.iterdir()) == []
