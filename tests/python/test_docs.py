"""Docstrings and stubs cover the whole module, and say the same names."""

import ast
import inspect
import os
from pathlib import Path

import genota

STUBS = Path(genota.__file__).with_name("genota.pyi")


def public(names):
    return {name for name in names if not name.startswith("_")}


def stub_names():
    tree = ast.parse(STUBS.read_text())
    top, members = set(), {}
    for node in tree.body:
        if isinstance(node, (ast.FunctionDef, ast.ClassDef)):
            top.add(node.name)
        if isinstance(node, ast.ClassDef):
            members[node.name] = public(
                item.name if isinstance(item, ast.FunctionDef) else item.target.id
                for item in node.body if isinstance(item, (ast.FunctionDef, ast.AnnAssign)))
        if isinstance(node, ast.AnnAssign):
            top.add(node.target.id)
    return public(top) - {"PathLike"}, members


def test_the_stubs_name_what_the_module_has():
    top, members = stub_names()
    module_names = public(name for name in dir(genota) if not inspect.ismodule(getattr(genota, name)))
    assert top == module_names
    for name, stubbed in members.items():
        assert stubbed == public(dir(getattr(genota, name))), name


def test_everything_has_a_docstring():
    assert genota.__doc__.startswith("GENOTA")
    for name in public(dir(genota)):
        thing = getattr(genota, name)
        if callable(thing):
            assert thing.__doc__, name
        if inspect.isclass(thing):
            for member in public(dir(thing)):
                assert getattr(thing, member).__doc__, f"{name}.{member}"
