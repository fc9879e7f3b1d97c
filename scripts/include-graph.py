#!/usr/bin/env python3
"""Folder include graph of one component and the circles in it.

usage: include-graph.py COMPONENT [PREFIX]
COMPONENT is a top folder (gui, engine, tecore). A file belongs to the folder
under COMPONENT/ or COMPONENT/include/PREFIX/ that holds it; an include
"PREFIX/area/x.h" or "area/x.h" (a private header) is an edge to `area`.
Tests, benchmarks and test benches are leaves and left out."""
import os, re, sys, collections

LEAVES = {"tests", "bench", "testing", "resources", "include"}
root = sys.argv[1]
prefix = sys.argv[2] if len(sys.argv) > 2 else ""
include = re.compile(r'^\s*#\s*include\s+"([^"]+)"')

bases = [root] + ([os.path.join(root, "include", prefix)] if prefix else [])
folders = set()
for base in bases:
    if os.path.isdir(base):
        folders |= {d for d in os.listdir(base) if os.path.isdir(os.path.join(base, d)) and d not in LEAVES}

edges = collections.defaultdict(lambda: collections.defaultdict(set))
for base in bases:
    for area in folders:
        for dirpath, _, files in os.walk(os.path.join(base, area)):
            for name in files:
                if not name.endswith((".h", ".hpp", ".cpp")):
                    continue
                path = os.path.join(dirpath, name)
                for line in open(path, errors="replace"):
                    m = include.match(line)
                    if not m:
                        continue
                    target = m.group(1)
                    if prefix and target.startswith(prefix + "/"):
                        target = target[len(prefix) + 1:]
                    top = target.split("/")[0]
                    if top in folders and top != area:
                        edges[area][top].add(os.path.relpath(path, root))

for area in sorted(folders):
    print(f"{area} -> {', '.join(sorted(edges[area])) or '-'}")

index, low, stack, on, circles = {}, {}, [], set(), []
def visit(v, counter=[0]):
    index[v] = low[v] = counter[0]; counter[0] += 1
    stack.append(v); on.add(v)
    for w in edges[v]:
        if w not in index:
            visit(w); low[v] = min(low[v], low[w])
        elif w in on:
            low[v] = min(low[v], index[w])
    if low[v] == index[v]:
        circle = []
        while True:
            w = stack.pop(); on.discard(w); circle.append(w)
            if w == v:
                break
        if len(circle) > 1:
            circles.append(sorted(circle))
for v in sorted(folders):
    if v not in index:
        visit(v)
for circle in circles:
    print("circle:", " ".join(circle))
    for a in circle:
        for b in circle:
            if b in edges[a]:
                print(f"  {a} -> {b}: {' '.join(sorted(edges[a][b]))}")
if not circles:
    print("no circle")
sys.exit(1 if circles else 0)
