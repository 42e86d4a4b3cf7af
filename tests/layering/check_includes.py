#!/usr/bin/env python3
"""Fails when a source file includes a header of a layer above its own.

The layers, lowest first; a file may include its own folder and the folders
its layer names. The file layer of src/platform is core, its console and
front ends are not, so they are told apart by file.
"""
import pathlib
import re
import sys

CORE_FILES = ["platform/text_file", "platform/printable_text"]
ALLOWED = {
    "platform-files": [],
    "screen": ["platform-files"],
    "config": ["screen", "platform-files"],
    "world": ["config", "screen", "platform-files"],
    "state": ["world", "config", "screen", "platform-files"],
    "platform": ["state", "world", "config", "screen", "platform-files"],
    "driver": ["platform", "state", "world", "config", "screen", "platform-files"],
    "lab": ["state", "world", "config", "screen", "platform-files"],
    "web": ["state", "world", "config", "screen", "platform-files"],
    "python": ["lab", "state", "world", "config", "screen", "platform-files"],
}


def layer_of(path):
    """The layer of a path below src/, e.g. "world/run.h"."""
    if any(path.startswith(name) for name in CORE_FILES):
        return "platform-files"
    return path.split("/", 1)[0]


def main(src):
    faults = []
    include = re.compile(r'^\s*#\s*include\s+"([a-z_]+/[^"]+)"', re.M)
    for file in sorted(src.rglob("*")):
        if file.suffix not in (".h", ".cpp"):
            continue
        own = layer_of(file.relative_to(src).as_posix())
        if own not in ALLOWED:
            continue
        for target in include.findall(file.read_text(encoding="utf-8")):
            if not (src / target).exists():
                continue  # a header of the folder's own, included by a path of its own
            theirs = layer_of(target)
            if theirs != own and theirs not in ALLOWED[own]:
                faults.append(f"{file.relative_to(src)} includes {target}: {own} may not include {theirs}")
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(pathlib.Path(sys.argv[1])))
