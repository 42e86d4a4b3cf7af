"""GENOTA, an artificial-life world, as a library."""

import os
from typing import Iterable, Optional, Union

import numpy as np
import numpy.typing as npt

PathLike = Union[str, bytes, os.PathLike]

PALETTE: npt.NDArray[np.uint8]
"""The 16 colours as 8-bit RGB levels, shape (16, 3): PALETTE[world.page] is a picture."""
SCREEN_HEIGHT: int
SCREEN_WIDTH: int

def sweep(
    files: Union[PathLike, Iterable[PathLike]],
    seeds: Union[None, int, Iterable[int]],
    turns: int,
    every: int = 1,
    jobs: Optional[int] = None,
) -> "pandas.DataFrame":
    """Every settings file with every seed on the lab's worker pool, as the lab's table.csv."""
