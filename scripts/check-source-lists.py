#!/usr/bin/env python3
"""Every source file is named in the CMakeLists.txt of a folder above it.

The build lists its files by hand (no globbing), so a file nobody listed would silently not be
compiled, or a test silently not run. A test may be named by its program's name alone, as the
loops over test names build `name.cpp` from it."""
import pathlib
import re
import subprocess
import sys

root = pathlib.Path(__file__).resolve().parent.parent
listed_kinds = {".cpp", ".qml", ".sql", ".svg", ".png"}
checked_folders = ("src/", "server/src/", "server/sql/", "tests/", "bench/", "fuzz/")

tracked = subprocess.run(["git", "ls-files"], cwd=root, capture_output=True, text=True,
                         check=True).stdout.split()
words = {}


def names_in(folder):
    if folder not in words:
        cmake = root / folder / "CMakeLists.txt"
        words[folder] = set(re.findall(r"[\w./+-]+", cmake.read_text())) if cmake.exists() else None
    return words[folder]


unlisted = []
for file in tracked:
    path = pathlib.PurePosixPath(file)
    if path.suffix not in listed_kinds or not file.startswith(checked_folders):
        continue
    # What a test reads at run time (QFINDTESTDATA) is not built.
    if "data" in path.parts or (file.startswith("tests/") and path.suffix == ".qml"):
        continue
    found = False
    for ancestor in list(path.parents)[:-1]:
        names = names_in(str(ancestor))
        if names is None:
            continue
        relative = str(path.relative_to(ancestor))
        if relative in names or path.stem in names or path.name in names:
            found = True
            break
    if not found:
        unlisted.append(file)

for file in unlisted:
    print(f"{file}: named in no CMakeLists.txt above it", file=sys.stderr)
sys.exit(1 if unlisted else 0)
