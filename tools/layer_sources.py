#!/usr/bin/env python3
"""Prints the sources of one engine layer as a CMake list (a helper for
keeping the explicit source lists of the layer CMakeLists.txt files)."""
import pathlib, sys
layer = sys.argv[1]
root = pathlib.Path(__file__).resolve().parent.parent / layer
for path in sorted(root.rglob("*.cpp")):
    print("  " + str(path.relative_to(root)))
