"""GENOTA, an artificial-life world, as a library."""

import os
from typing import Dict, Iterable, List, Optional, Tuple, Union

import numpy as np
import numpy.typing as npt

PathLike = Union[str, "os.PathLike[str]"]
Settings = Union[PathLike, bytes, Dict[str, int]]

PALETTE: npt.NDArray[np.uint8]
"""The 16 colours as 8-bit RGB levels, shape (16, 3): PALETTE[world.page] is a picture."""
SCREEN_HEIGHT: int
SCREEN_WIDTH: int

class Bugs:
    """Read-only views of a world's live bugs, slot by slot."""

    genes: npt.NDArray[np.int16]  # n x 6
    size: npt.NDArray[np.int16]
    energy: npt.NDArray[np.int16]
    x: npt.NDArray[np.int16]
    y: npt.NDArray[np.int16]
    heading: npt.NDArray[np.int16]
    age: npt.NDArray[np.int32]
    id: Optional[npt.NDArray[np.int64]]  # with lineage; a copy
    ancestor: Optional[npt.NDArray[np.int64]]  # with lineage: 0 for a founder
    def __len__(self) -> int: ...

class World:
    """One GENOTA world: its bugs, its two pages and its generator."""

    def __init__(self, settings: Settings, seed: Optional[int] = None,
                 every: Optional[int] = None, lineage: Union[bool, str] = False) -> None:
        """A run started as genota-lab run starts one, from a settings file's path, its bytes or a dict over the defaults."""
    def step(self, n: int = 1) -> int:
        """Runs up to n turns, fewer when every bug has died, without the interpreter lock; returns the turns run."""
    @property
    def generation(self) -> int:
        """Turns completed since the run started."""
    @property
    def population(self) -> int:
        """Bugs alive now."""
    def row(self) -> Dict[str, float]:
        """The lab's CSV row now: generation, population, gene0..gene5, size, bacteria."""
    def csv_row(self) -> str:
        """The lab's CSV line now, without its line end."""
    def rows(self) -> Union["pandas.DataFrame", List[Dict[str, float]]]:
        """The rows kept with every=K as the lab's CSV would hold them now: a DataFrame, or dicts without pandas."""
    def csv(self) -> bytes:
        """The rows kept with every=K as the bytes of the lab's CSV file."""
    def phylogeny(self, extant: bool = True) -> Union["pandas.DataFrame", List[Dict[str, object]]]:
        """With lineage: the lab's <run>-phylogeny.csv now, of the living and their ancestors or (lineage="all") every organism."""
    def lineage(self) -> Union["pandas.DataFrame", List[Dict[str, float]]]:
        """With lineage and every=K: the lab's <run>-lineage.csv now, a row per CSV row."""
    def gene_counts(self) -> Union["pandas.DataFrame", List[Dict[str, object]]]:
        """With lineage and every=K: the lab's <run>-genes.csv now, the living with each value of each trait."""
    def phylogeny_csv(self, extant: bool = True) -> bytes:
        """phylogeny() as the bytes of the lab's file."""
    def lineage_csv(self) -> bytes:
        """lineage() as the bytes of the lab's file."""
    def gene_counts_csv(self) -> bytes:
        """gene_counts() as the bytes of the lab's file."""
    @property
    def settings(self) -> Dict[str, int]:
        """The 21 settings the world runs by, keyed by the settings file's keys."""
    @property
    def page(self) -> npt.NDArray[np.uint8]:
        """Page 0's colour indexes, a read-only 350 x 640 view."""
    @property
    def bugs(self) -> Bugs:
        """Read-only views of the live bugs."""
    def set(self, key: str, value: int) -> None:
        """Changes one setting from the next turn on, as a branch of genota-lab resume --set does."""
    def key(self, key: str) -> None:
        """Presses the run key "g", "c" or "t"."""
    def copy(self) -> "World":
        """An independent copy: a branch in memory."""
    def save_state(self) -> bytes:
        """The world in the lab's state format: genota-lab resume goes on from it."""
    def __copy__(self) -> "World": ...
    def __deepcopy__(self, memo: object) -> "World": ...
    def __getstate__(self) -> Tuple[bytes, Optional[int], bool]: ...
    def __setstate__(self, state: Tuple[bytes, Optional[int], bool]) -> None: ...

def load_state(state: Union[bytes, str, "os.PathLike[str]"], every: Optional[int] = None,
               lineage: Union[bool, str] = False) -> World:
    """A world from a state's bytes or a state file, as genota-lab and save_state write them."""

def sweep(
    files: Union[Settings, Iterable[Settings]],
    seeds: Union[None, int, Iterable[int]],
    turns: int,
    every: int = 1,
    jobs: Optional[int] = None,
    vary: Optional[Dict[str, Iterable[int]]] = None,
    force_range: bool = False,
) -> "pandas.DataFrame":
    """Every settings file (or bytes, or dict) with every seed on the lab's worker pool, as the lab's table.csv."""

def points(table: "pandas.DataFrame") -> "pandas.DataFrame":
    """The statistics of the lab's points.csv (means, deviations, 95 % intervals) from a frame of sweep's rows."""
