#!/usr/bin/python3
"""Two futures of one evolved gene pool: the Garden of Eden kept, and taken away.

Runs examples/garden.gnt for 20,000 generations, copies the world, switches the
garden off in the copy, runs both on for as long again and plots the gene means
of both futures to a PNG (with matplotlib, when it is installed; without it the
last means are printed only).

    PYTHONPATH=build/python python3 examples/garden_branch.py --out garden-branch.png
"""

import argparse
from pathlib import Path

import genota

GENES = [f"gene{gene}" for gene in range(6)]


def run_on(world, generations, every, rows):
    """Steps the world for the given turns, keeping a row every `every` turns."""
    end = world.generation + generations
    while world.generation < end:
        if world.step(min(every, end - world.generation)) == 0:
            break  # every bug has died
        rows.append(world.row())
    return rows


def plot(history, futures, out):
    try:
        import matplotlib
    except ImportError:
        print("matplotlib is not installed: no picture")
        return
    matplotlib.use("Agg")
    from matplotlib import pyplot

    figure, axes = pyplot.subplots(2, 3, figsize=(12, 6), sharex=True, sharey=True)
    for gene, axis in zip(GENES, axes.flat):
        for label, rows, colour in [("evolving", history, "black"), *futures]:
            axis.plot([row["generation"] for row in rows], [row[gene] for row in rows], color=colour,
                      linewidth=1, label=label)
        axis.set_title(gene)
    axes.flat[0].legend()
    figure.supxlabel("generation")
    figure.supylabel("mean gene value")
    evolved = history[-1]["generation"]
    figure.suptitle(f"examples/garden.gnt: the pool after {evolved} generations, with and without the garden")
    figure.tight_layout()
    figure.savefig(out, dpi=80)
    print(f"wrote {out}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--generations", type=int, default=20000, help="generations before the branch")
    parser.add_argument("--future", type=int, default=20000, help="generations of each future")
    parser.add_argument("--every", type=int, default=100, help="a row every that many generations")
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--out", default="garden-branch.png", help="the PNG to write")
    options = parser.parse_args()

    world = genota.World(Path(__file__).with_name("garden.gnt"), seed=options.seed)
    history = run_on(world, options.generations, options.every, [world.row()])
    print(f"after {world.generation} generations: {world.population} bugs")

    bare = world.copy()
    bare.set("garden", 0)
    futures = [
        ("garden kept", run_on(world, options.future, options.every, [world.row()]), "tab:green"),
        ("garden off", run_on(bare, options.future, options.every, [bare.row()]), "tab:orange"),
    ]
    for label, rows, _ in futures:
        living = [row for row in rows if row["population"] > 0]
        means = " ".join(f"{living[-1][gene]:6.2f}" for gene in GENES)
        end = "died out" if rows[-1]["population"] == 0 else f"{rows[-1]['population']} bugs"
        print(f"{label:>12}: {end} at generation {rows[-1]['generation']}; last gene means {means}")
    plot(history, futures, options.out)


if __name__ == "__main__":
    main()
