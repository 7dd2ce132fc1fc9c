#!/usr/bin/env python3
"""Fails when an include runs against the flow of the layers:
base -> storage -> catalog -> values -> rows -> export, presentation -> ui, cli.
(The build holds the same flow: each library's include folder links only
the layers it may see.)
A layer may include itself and the layers before it; export and
presentation do not include each other; ui and cli do not include each
other. The window's own run state (ui/RunContext.h) is included only in
ui/: the engine, the command line, the tests, benchmarks and fuzz targets
are handed what a call needs as arguments. Prints every offending include
as file:line."""
import pathlib
import re
import sys

RANK = {"base": 0, "storage": 1, "catalog": 2, "values": 3, "rows": 4, "export": 5, "presentation": 5, "ui": 6, "cli": 6}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([a-z]+)/')
RUN_STATE = re.compile(r'^\s*#\s*include\s+"[^"]*RunContext\.h"')
WINDOW_ONLY_FOLDERS = ("base", "storage", "catalog", "values", "rows", "export", "presentation", "cli", "tests", "tools",
                       "bench", "fuzz")


def main() -> int:
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parent.parent)
    problems = []
    for layer in RANK:
        for path in sorted((root / layer).rglob("*")):
            if path.suffix not in (".h", ".cpp") or "tests" in path.relative_to(root).parts[1:]:
                continue
            for number, line in enumerate(path.read_text(errors="replace").splitlines(), 1):
                match = INCLUDE.match(line)
                if not match or match.group(1) not in RANK:
                    continue
                target = match.group(1)
                if target == layer:
                    continue
                if RANK[target] > RANK[layer] or (RANK[target] == RANK[layer]):
                    problems.append(f"{path.relative_to(root)}:{number}: {layer} includes {target}")
    for folder in WINDOW_ONLY_FOLDERS:
        for path in sorted((root / folder).rglob("*")):
            if path.suffix not in (".h", ".cpp") or not path.is_file():
                continue
            for number, line in enumerate(path.read_text(errors="replace").splitlines(), 1):
                if RUN_STATE.match(line):
                    problems.append(f"{path.relative_to(root)}:{number}: includes the window's run state")
    for problem in problems:
        print(problem)
    if problems:
        print(f"{len(problems)} include(s) against the layer flow")
        return 1
    print("layers held")
    return 0


if __name__ == "__main__":
    sys.exit(main())
