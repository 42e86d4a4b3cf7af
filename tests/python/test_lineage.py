"""Lineage in Python: the lab's three files, the bugs' ids, and states that carry the tree."""

import pickle
import sys

import numpy
import pytest

import genota
from conftest import BENCH_SETTINGS, EXAMPLES, run_lab

GARDEN = EXAMPLES / "garden.gnt"
TURNS, EVERY = 2000, 100
FILES = {"phylogeny": "phylogeny_csv", "lineage": "lineage_csv", "genes": "gene_counts_csv"}


def lab_files(tmp_path, settings, mode, turns=TURNS):
    out = tmp_path / f"lab-{mode}"
    run_lab("run", settings, "--turns", turns, "--every", EVERY, "--lineage", mode, "--out", out)
    return {name: (out / f"{settings.stem}-{name}.csv").read_bytes() for name in FILES}


# the garden, and a crowded world of the benchmarks
@pytest.mark.parametrize("settings,turns", [(GARDEN, TURNS), (BENCH_SETTINGS / "bugs15998-size3.gnt", 200)],
                         ids=["garden", "crowded"])
@pytest.mark.parametrize("mode", ["extant", "all"])
def test_the_files_are_the_labs(tmp_path, settings, turns, mode):
    expected = lab_files(tmp_path, settings, mode, turns)
    world = genota.World(str(settings), every=EVERY, lineage=True if mode == "extant" else mode)
    world.step(turns)
    assert world.phylogeny_csv(extant=mode == "extant") == expected["phylogeny"]
    assert world.lineage_csv() == expected["lineage"]
    assert world.gene_counts_csv() == expected["genes"]
    if mode == "all":
        # the whole tree pruned is the tree of the living
        assert world.phylogeny_csv() == lab_files(tmp_path, settings, "extant", turns)["phylogeny"]


def test_the_bugs_ids_are_the_living_of_the_tree(monkeypatch):
    world = genota.World(str(GARDEN), every=EVERY, lineage=True)
    assert list(world.bugs.id) == list(range(1, 17)) and not world.bugs.ancestor.any()
    world.step(TURNS)
    bugs = world.bugs
    assert bugs.id.dtype == numpy.int64 and len(bugs.id) == len(bugs) == world.population
    with pytest.raises(ValueError):
        bugs.id[0] = 5
    monkeypatch.setitem(sys.modules, "pandas", None)
    tree = {row["id"]: row for row in world.phylogeny()}
    for organism, ancestor, genes, size in zip(bugs.id, bugs.ancestor, bugs.genes, bugs.size):
        row = tree[organism]
        assert row["ancestor_list"] == (f"[{ancestor}]" if ancestor else "[NONE]")
        assert numpy.isnan(row["destruction_time"])
        assert [row[f"gene{k}"] for k in range(6)] + [row["size"]] == list(genes) + [size]
    assert len(tree) == len(world.phylogeny_csv().splitlines()) - 1
    last = world.lineage()[-1]
    assert last["generation"] == TURNS and isinstance(last["lineages"], int)
    counts = [row for row in world.gene_counts() if row["generation"] == TURNS and row["trait"] == "size"]
    assert sum(row["count"] for row in counts) == world.population


def test_frames_are_the_files_read_by_pandas(tmp_path):
    pandas = pytest.importorskip("pandas", reason="pandas (python3-pandas) is not installed")
    world = genota.World(str(GARDEN), every=EVERY, lineage="all")
    world.step(TURNS)
    for frame, method in [(world.phylogeny(extant=False), "phylogeny_csv"), (world.lineage(), "lineage_csv"),
                          (world.gene_counts(), "gene_counts_csv")]:
        path = tmp_path / f"{method}.csv"
        path.write_bytes(getattr(world, method)() if method != "phylogeny_csv" else world.phylogeny_csv(False))
        pandas.testing.assert_frame_equal(frame, pandas.read_csv(path))


def test_saved_copied_and_pickled_worlds_keep_the_tree(tmp_path):
    world = genota.World(str(GARDEN), every=EVERY, lineage=True)
    world.step(1050)
    state = world.save_state()
    assert state.startswith(b"GENOTA-STATE 2\n")
    path = tmp_path / "garden.state"
    path.write_bytes(state)
    others = [genota.load_state(state, every=EVERY), genota.load_state(path, every=EVERY), world.copy(),
              pickle.loads(pickle.dumps(world))]
    world.step(TURNS - 1050)
    # a loaded state's rows go on with the row of now it was saved with, as its CSV's do; a copy's and a
    # pickle's do not
    def without_1050(csv):
        return b"".join(line for line in csv.splitlines(keepends=True) if not line.startswith(b"1050,"))

    for index, other in enumerate(others):
        other.step(TURNS - 1050)
        assert other.phylogeny_csv() == world.phylogeny_csv()
        loaded = index < 2
        for method in ("lineage_csv", "gene_counts_csv", "csv"):
            ours = getattr(other, method)()
            assert (without_1050(ours) if loaded else ours) == getattr(world, method)(), (index, method)
            assert (b"\n1050," in ours) == loaded

    # the lab goes on from the state with the same tree
    run_lab("resume", path, "--turns", TURNS - 1050, "--every", EVERY, "--lineage", "extant", "--out",
            tmp_path / "resumed")
    assert (tmp_path / "resumed/garden-phylogeny.csv").read_bytes() == world.phylogeny_csv()


def test_a_world_without_lineage_says_so():
    world = genota.World(str(GARDEN), every=EVERY)
    assert world.bugs.id is None and world.bugs.ancestor is None
    assert world.save_state().startswith(b"GENOTA-STATE 1\n")
    for call in (world.phylogeny, world.lineage, world.gene_counts, world.phylogeny_csv):
        with pytest.raises(ValueError, match="tracks no lineage"):
            call()
    extant = genota.World(str(GARDEN), lineage=True)
    with pytest.raises(ValueError, match="keeps only the living"):
        extant.phylogeny(extant=False)
    with pytest.raises(ValueError, match="keeps no rows"):
        extant.lineage()
    for wrong in ("some", 1, 2.5):
        with pytest.raises(ValueError, match="lineage wants"):
            genota.World(str(GARDEN), lineage=wrong)


def test_a_state_without_a_tree_starts_one_as_the_lab_does(tmp_path):
    plain = genota.World(str(GARDEN), every=EVERY)
    plain.step(1000)
    path = tmp_path / "garden.state"
    path.write_bytes(plain.save_state())
    assert genota.load_state(path).bugs.id is None
    world = genota.load_state(path, every=EVERY, lineage=True)
    founders = world.phylogeny_csv().splitlines()[1:]
    assert len(founders) == plain.population
    assert {tuple(line.split(b",")[1:3]) for line in founders} == {(b"[NONE]", b"1000")}
    world.step(TURNS - 1000)
    done = run_lab("resume", path, "--turns", TURNS - 1000, "--every", EVERY, "--lineage", "extant", "--out",
                   tmp_path / "resumed")
    assert "bugs become founders at generation 1000" in done.stderr
    for name, method in FILES.items():
        assert (tmp_path / f"resumed/garden-{name}.csv").read_bytes() == getattr(world, method)(), name

    # a state's own tree goes on, in its own mode only
    tracked = world.save_state()
    assert genota.load_state(tracked).phylogeny_csv() == world.phylogeny_csv()
    with pytest.raises(ValueError, match="keeps only the living and their ancestors"):
        genota.load_state(tracked, lineage="all")
