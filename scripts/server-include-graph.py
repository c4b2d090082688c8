#!/usr/bin/env python3
"""Draws the include graph between the folders of server/src and fails on a cycle.

Prints one line per folder-to-folder arrow with the number of #include lines behind it, then
every cycle (a folder that can reach itself again) and every include of app/, the composition
root, from another folder (main.cpp may). Includes of the shared core (src/core) are left out:
the core includes nothing of the server. Exit status 1 when either exists.

    scripts/server-include-graph.py [--dot]
"""
import pathlib
import re
import sys
from collections import defaultdict

root = pathlib.Path(__file__).resolve().parent.parent / "server" / "src"
folders = {p.name for p in root.iterdir() if p.is_dir()}
include = re.compile(r'^\s*#\s*include\s+"([^"/]+)/[^"]+"', re.M)

edges = defaultdict(int)
for source in sorted(root.rglob("*")):
    if source.suffix not in (".h", ".cpp") or source.parent == root:
        continue
    here = source.relative_to(root).parts[0]
    for target in include.findall(source.read_text(encoding="utf-8")):
        if target in folders and target != here:
            edges[(here, target)] += 1

graph = defaultdict(set)
for here, target in edges:
    graph[here].add(target)

# Tarjan's strongly connected components: a component of more than one folder is a cycle.
index, low, stack, on_stack, cycles = {}, {}, [], set(), []
def visit(node):
    index[node] = low[node] = len(index)
    stack.append(node)
    on_stack.add(node)
    for nxt in graph[node]:
        if nxt not in index:
            visit(nxt)
            low[node] = min(low[node], low[nxt])
        elif nxt in on_stack:
            low[node] = min(low[node], index[nxt])
    if low[node] == index[node]:
        component = []
        while True:
            member = stack.pop()
            on_stack.discard(member)
            component.append(member)
            if member == node:
                break
        if len(component) > 1:
            cycles.append(sorted(component))
for folder in sorted(folders):
    if folder not in index:
        visit(folder)

if "--dot" in sys.argv:
    print("digraph server {")
    for (here, target), count in sorted(edges.items()):
        print(f'  "{here}" -> "{target}" [label="{count}"];')
    print("}")
else:
    for (here, target), count in sorted(edges.items()):
        print(f"{here} -> {target} ({count})")
for component in cycles:
    print("cycle: " + " <-> ".join(component))
into_root = sorted(here for here, target in edges if target == "app")
for here in into_root:
    print(f"{here} includes app/, the composition root")
sys.exit(1 if cycles or into_root else 0)
