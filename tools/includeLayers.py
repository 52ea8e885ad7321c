#!/usr/bin/env python3
"""Lists the folder-level include pairs of each tree given and fails on a pair of folders that
include each other, or on a cycle of includes between files (a .h and its .cpp count as one unit).

Usage: tools/includeLayers.py [--root DIR] TREE [TREE ...]

Includes are rooted at the repository ("qvtnru/runtime/x.h"); only includes of files inside the
same tree count. Exit status 1 when a tree breaks either rule, 2 on a usage error.
"""
import argparse
import os
import re
import sys
from collections import defaultdict

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)
SOURCES = (".h", ".cpp")


def units_of(root, tree):
    """Each source file of the tree by its repository path, and its unit (the path without suffix)."""
    files = {}
    for folder, _, names in os.walk(os.path.join(root, tree)):
        for name in sorted(names):
            if name.endswith(SOURCES):
                path = os.path.relpath(os.path.join(folder, name), root).replace(os.sep, "/")
                files[path] = os.path.splitext(path)[0]
    return files


def folder_of(tree, unit):
    """The unit's folder inside the tree ("." for the tree's own files)."""
    inner = os.path.dirname(unit[len(tree) + 1:])
    return inner or "."


def unit_edges(root, files):
    """unit -> {included unit: the first including file}, within the tree."""
    edges = defaultdict(dict)
    for path, unit in files.items():
        with open(os.path.join(root, path), encoding="utf-8") as f:
            text = f.read()
        for included in INCLUDE.findall(text):
            target = files.get(included)
            if target and target != unit:
                edges[unit].setdefault(target, path)
    return edges


def cycles(edges):
    """The strongly connected groups of more than one unit (iterative Tarjan)."""
    index, low, on_stack, stack, found = {}, {}, set(), [], []
    counter = 0
    nodes = set(edges)
    for targets in edges.values():
        nodes.update(targets)
    for start in sorted(nodes):
        if start in index:
            continue
        work = [(start, iter(sorted(edges.get(start, {}))))]
        index[start] = low[start] = counter
        counter += 1
        stack.append(start)
        on_stack.add(start)
        while work:
            node, children = work[-1]
            advanced = False
            for child in children:
                if child not in index:
                    index[child] = low[child] = counter
                    counter += 1
                    stack.append(child)
                    on_stack.add(child)
                    work.append((child, iter(sorted(edges.get(child, {})))))
                    advanced = True
                    break
                if child in on_stack:
                    low[node] = min(low[node], index[child])
            if advanced:
                continue
            work.pop()
            if work:
                parent = work[-1][0]
                low[parent] = min(low[parent], low[node])
            if low[node] == index[node]:
                group = []
                while True:
                    member = stack.pop()
                    on_stack.discard(member)
                    group.append(member)
                    if member == node:
                        break
                if len(group) > 1:
                    found.append(sorted(group))
    return found


def check(root, tree):
    tree = tree.rstrip("/")
    files = units_of(root, tree)
    if not files:
        print(f"{tree}: no sources", file=sys.stderr)
        return False
    edges = unit_edges(root, files)
    pairs = defaultdict(list)  # (from folder, to folder) -> including files
    for unit, targets in edges.items():
        for target, path in targets.items():
            a, b = folder_of(tree, unit), folder_of(tree, target)
            if a != b:
                pairs[(a, b)].append(f"{path} -> {target}")
    print(f"== {tree}")
    for (a, b), examples in sorted(pairs.items()):
        print(f"{a} -> {b}: {len(examples)}")
    ok = True
    for (a, b), examples in sorted(pairs.items()):
        if a < b and (b, a) in pairs:
            ok = False
            print(f"FAILED {tree}: {a} and {b} include each other: {examples[0]}; {pairs[(b, a)][0]}")
    for group in cycles(edges):
        ok = False
        print(f"FAILED {tree}: an include cycle of {len(group)} units: {', '.join(group)}")
    return ok


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."),
                        help="the repository's root (default: the parent of tools/)")
    parser.add_argument("trees", nargs="+", metavar="TREE", help="a folder of the repository, such as qvtnru")
    args = parser.parse_args(argv)
    root = os.path.abspath(args.root)
    ok = True
    for tree in args.trees:
        if not os.path.isdir(os.path.join(root, tree)):
            parser.error(f"{tree} is no folder of {root}")
        ok = check(root, tree) and ok
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
