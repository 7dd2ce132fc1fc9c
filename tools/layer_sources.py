#!/usr/bin/env python3
"""Keeps the explicit source lists of the layer libraries: prints the
sources of LAYER as a CMake list, or with --write replaces the list in
LAYER/CMakeLists.txt (the lines between "add_library(pw_LAYER STATIC" and
the closing parenthesis)."""
import pathlib
import sys

root = pathlib.Path(__file__).resolve().parent.parent


def sources(layer):
    folder = root / layer
    return ["  " + str(path.relative_to(folder)) for path in sorted(folder.rglob("*.cpp"))
            if "tests" not in path.relative_to(folder).parts]


def main():
    write = "--write" in sys.argv
    for layer in [a for a in sys.argv[1:] if not a.startswith("--")]:
        listed = sources(layer)
        if not write:
            print("\n".join(listed))
            continue
        cmake = root / layer / "CMakeLists.txt"
        lines = cmake.read_text().splitlines()
        start = next(i for i, line in enumerate(lines) if line.startswith(f"add_library(pw_{layer} STATIC"))
        end = next(i for i in range(start, len(lines)) if lines[i].strip() == ")")
        cmake.write_text("\n".join(lines[:start + 1] + listed + lines[end:]) + "\n")


if __name__ == "__main__":
    main()
