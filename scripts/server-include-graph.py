#!/usr/bin/env python3
"""Draws the include graph between the folders of server/src and fails on a cycle.

Prints one line per folder-to-folder arrow with the number of #include lines behind it, then
every cycle (a folder that can reach itself again) and every include that runs back up the
layers below (app/, the composition root, on top: nothing but main.cpp includes it). Includes of
the shared core (src/core) are left out: the core includes nothing of the server. Exit status 1
when there is either, or a folder the layers do not place.

    scripts/server-include-graph.py [--dot]
"""
import pathlib
import re
import sys
from collections import defaultdict

root = pathlib.Path(__file__).resolve().parent.parent / "server" / "src"
folders = {p.name for p in root.iterdir() if p.is_dir()}
# Top to bottom; a folder includes only folders on lower lines (server/README.md, Code layout).
layers = [["app"], ["routes"], ["seed"], ["geocoding"], ["auth"], ["idempotency", "tiles"],
          ["domain"], ["http", "tls"], ["storage"], ["live"], ["base"]]
rank = {folder: level for level, line in enumerate(layers) for folder in line}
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
unplaced = sorted(folders - rank.keys())
for folder in unplaced:
    print(f"{folder}/ has no place in the layers")
upward = sorted((here, target) for here, target in edges
                if here in rank and target in rank and rank[target] <= rank[here])
for here, target in upward:
    print(f"upward: {here} -> {target}")
sys.exit(1 if cycles or unplaced or upward else 0)
