#!/usr/bin/env python3
"""Checks that the code keeps to its layers.

    engine < kits < game < content < app

A file may include its own layer and the ones below it, never one above. Within
a layer, the folders (engine/core, game/garage, content/scenes...) may lean on
each other, but not in a circle: a cycle between folders means one of them
cannot be read, tested or moved without the others. tests/, bench/ and
scripts/ sit above everything and may include anything.

The cycles that are already there are listed, edge by edge, in
scripts/include_cycles.txt: they are debt to pay down, not a licence. An edge
that closes a new cycle fails, and so does a listed edge that is no longer in
any cycle (take it off the list, so the list only ever shrinks).

Prints every fault with the file and line that makes it, and exits 1 if there
is any. `--graph` prints the folder dependencies of each layer instead.
"""
import argparse
import re
import sys
from pathlib import Path

LAYERS = ["engine", "kits", "game", "content", "app"]
SOURCE_SUFFIXES = {".hpp", ".cpp", ".h", ".cc", ".inl"}
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def layer_of(path):
    top = path.split("/", 1)[0]
    return LAYERS.index(top) if top in LAYERS else None


def folder_of(path):
    """The folder within its layer: engine/core/x.hpp -> engine/core. Files
    straight in a layer's folder (app/main.cpp) belong to the layer itself."""
    parts = path.split("/")
    return "/".join(parts[:2]) if len(parts) > 2 else parts[0]


def read_includes(root):
    """(file, line number, included path) for every quoted include of the project."""
    found = []
    for top in LAYERS:
        for file in sorted((root / top).rglob("*")):
            if file.suffix not in SOURCE_SUFFIXES or not file.is_file():
                continue
            rel = file.relative_to(root).as_posix()
            for number, line in enumerate(file.read_text(encoding="utf-8").splitlines(), 1):
                m = INCLUDE.match(line)
                if m and layer_of(m.group(1)) is not None:
                    found.append((rel, number, m.group(1)))
    return found


def cycles(edges):
    """The strongly connected groups of more than one folder (Tarjan)."""
    index, low, stack, on_stack, groups = {}, {}, [], set(), []
    counter = [0]

    def visit(v):
        index[v] = low[v] = counter[0]
        counter[0] += 1
        stack.append(v)
        on_stack.add(v)
        for w in sorted(edges.get(v, ())):
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on_stack:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            group = []
            while True:
                w = stack.pop()
                on_stack.discard(w)
                group.append(w)
                if w == v:
                    break
            if len(group) > 1:
                groups.append(sorted(group))

    for v in sorted(edges):
        if v not in index:
            visit(v)
    return groups


def shortest_cycle(group, edges):
    """One circle through the group, as a list of folders, first repeated at the end."""
    members = set(group)
    start = group[0]
    # Breadth first from start back to start, inside the group.
    paths = {start: [start]}
    queue = [start]
    while queue:
        v = queue.pop(0)
        for w in sorted(edges.get(v, ())):
            if w not in members:
                continue
            if w == start:
                return paths[v] + [start]
            if w not in paths:
                paths[w] = paths[v] + [w]
                queue.append(w)
    return group + [start]


def read_known(path):
    """The listed cycle edges: "a -> b" a line, '#' comments."""
    known = set()
    if path.exists():
        for line in path.read_text(encoding="utf-8").splitlines():
            line = line.split("#", 1)[0].strip()
            if line:
                a, _, b = line.partition("->")
                known.add((a.strip(), b.strip()))
    return known


def check(root, known=frozenset()):
    includes = read_includes(root)
    faults = []
    edges = {}    # folder -> folders it includes, same layer
    example = {}  # (from, to) -> first file:line that makes the edge
    for file, number, target in includes:
        source_layer, target_layer = layer_of(file), layer_of(target)
        if target_layer > source_layer:
            faults.append(f"{file}:{number}: includes {target}: {LAYERS[source_layer]}/ is below "
                          f"{LAYERS[target_layer]}/ and may not use it")
            continue
        if target_layer < source_layer:
            continue
        a, b = folder_of(file), folder_of(target)
        if a != b:
            edges.setdefault(a, set()).add(b)
            example.setdefault((a, b), f"{file}:{number} includes {target}")
    in_cycles = set()
    for group in cycles(edges):
        members = set(group)
        inside = {(a, b) for a in group for b in edges.get(a, ()) if b in members}
        in_cycles |= inside
        new = sorted(inside - known)
        if not new:
            continue
        circle = shortest_cycle(group, edges)
        faults.append("a cycle between folders: " + " -> ".join(circle) +
                      (f" (all tied together: {', '.join(group)})" if len(group) > 2 else ""))
        for a, b in new:
            faults.append(f"    new: {a} -> {b}: {example[(a, b)]}")
    for a, b in sorted(known - in_cycles):
        faults.append(f"{a} -> {b} is in no cycle any more: take it off scripts/include_cycles.txt")
    return faults, edges, in_cycles


def self_test():
    """The check on small made-up trees: it must catch each kind of fault."""
    import tempfile

    def tree(files, known=""):
        root = Path(tempfile.mkdtemp())
        for name, text in files.items():
            (root / name).parent.mkdir(parents=True, exist_ok=True)
            (root / name).write_text(text, encoding="utf-8")
        (root / "scripts").mkdir(exist_ok=True)
        (root / "scripts" / "include_cycles.txt").write_text(known, encoding="utf-8")
        return check(root, read_known(root / "scripts" / "include_cycles.txt"))[0]

    good = {"engine/core/a.hpp": "", "engine/ui/b.hpp": '#include "engine/core/a.hpp"\n',
            "game/world/c.hpp": '#include "engine/ui/b.hpp"\n#include <vector>\n'}
    assert tree(good) == [], tree(good)
    upward = dict(good, **{"engine/core/d.cpp": '#include "game/world/c.hpp"\n'})
    faults = tree(upward)
    assert faults and "engine/core/d.cpp:1: includes game/world/c.hpp" in faults[0], faults
    circle = dict(good, **{"game/garage/e.hpp": '#include "game/world/c.hpp"\n',
                           "game/world/f.cpp": '  #  include "game/garage/e.hpp"\n'})
    faults = tree(circle)
    assert faults and faults[0].startswith("a cycle between folders: game/garage -> game/world -> game/garage"), faults
    assert tree(circle, "game/garage -> game/world\ngame/world -> game/garage\n") == [], "listed cycles pass"
    faults = tree(good, "game/garage -> game/world\n")
    assert faults and "in no cycle any more" in faults[0], faults
    print("check_includes: self-test passed")
    return 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--root", type=Path, default=Path(__file__).resolve().parent.parent,
                        help="the checkout to check (default: this one)")
    parser.add_argument("--graph", action="store_true", help="print the folder dependencies")
    parser.add_argument("--self-test", action="store_true", help="check the check on made-up trees")
    parser.add_argument("--cycles", action="store_true",
                        help="print today's cycle edges, in the form of scripts/include_cycles.txt")
    args = parser.parse_args()
    if args.self_test:
        return self_test()
    known_file = args.root / "scripts" / "include_cycles.txt"
    faults, edges, in_cycles = check(args.root, read_known(known_file))
    if args.graph:
        for folder in sorted(edges):
            print(f"{folder} -> {', '.join(sorted(edges[folder]))}")
        return 0
    if args.cycles:
        for a, b in sorted(in_cycles):
            print(f"{a} -> {b}")
        return 0
    for fault in faults:
        print(fault, file=sys.stderr)
    if faults:
        print(f"check_includes: {sum(1 for f in faults if not f.startswith(' '))} fault(s)", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
