#!/usr/bin/env python3
"""Writes content/data/coins.json, where the city's money spawn points stand.

Coins stand on ground people walk on: the middle of the sidewalks between
junctions, the park's paths and the open paving of the square and the
promenade. Candidates keep clear of street furniture and buildings, and the
chosen points keep a minimum distance from each other so they spread over the
whole map. Deterministic: running it twice writes the same file.

    python3 scripts/gen_coins.py            # writes content/data/coins.json
    python3 scripts/gen_coins.py --check    # fails if the file is out of date
"""
import json
import math
import os
import random
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CITY = os.path.join(ROOT, "content", "data", "city.json")
OUT = os.path.join(ROOT, "content", "data", "coins.json")

SPACING = 42.0  # metres between any two coins
OPEN_GROUND_SHARE = 22  # coins on the square, the promenade and the park first
TOTAL = 64
PROP_CLEARANCE = 1.6
BUILDING_CLEARANCE = 1.5
JUNCTION_CLEARANCE = 6.0


def inside(rect, p, margin=0.0):
    (x0, z0), (x1, z1) = rect
    return x0 + margin <= p[0] <= x1 - margin and z0 + margin <= p[1] <= z1 - margin


def near_part(part, p, clearance):
    # Distance test in the part's own frame (an oriented rectangle).
    cx, cz = part["center"]
    w, d = part["size"]
    h = math.radians(part.get("heading", 0.0))
    fwd = (math.sin(h), math.cos(h))
    right = (fwd[1], -fwd[0])
    rx, rz = p[0] - cx, p[1] - cz
    a = abs(rx * right[0] + rz * right[1]) - w * 0.5
    b = abs(rx * fwd[0] + rz * fwd[1]) - d * 0.5
    return a < clearance and b < clearance


def main():
    city = json.load(open(CITY))
    sidewalk_w = city["sidewalk_width"]
    lane_w = city["lane_width"]
    y_walk = city["heights"]["sidewalk"]
    nodes = [(n["x"], n["z"]) for n in city["nodes"]]
    blocks = [((b["min"][0], b["min"][1]), (b["max"][0], b["max"][1])) for b in city["blocks"]]
    props = [(p["position"][0], p["position"][2]) for p in city["props"]]
    parts = [part for b in city["buildings"] for part in b["parts"]]
    lots = [((l["center"][0] - l["size"][0] / 2, l["center"][1] - l["size"][1] / 2),
             (l["center"][0] + l["size"][0] / 2, l["center"][1] + l["size"][1] / 2)) for l in city["lots"]]

    def clear(p):
        if any((p[0] - q[0]) ** 2 + (p[1] - q[1]) ** 2 < PROP_CLEARANCE ** 2 for q in props):
            return False
        if any(near_part(part, p, BUILDING_CLEARANCE) for part in parts):
            return False
        if any(inside(l, p, -2.0) for l in lots):  # kept free for houses and the like
            return False
        if any(math.dist(p, n) < JUNCTION_CLEARANCE + 8.0 for n in nodes):
            return False
        return any(inside(b, p, 0.3) for b in blocks)

    open_ground = []
    # The park's walks and paved squares; not parking, courts or flower beds.
    for path in city["paths"]:
        if path.get("kind", "walk") not in ("walk", "plaza"):
            continue
        (x0, z0), (x1, z1) = path["min"], path["max"]
        c = ((x0 + x1) / 2, (z0 + z1) / 2)
        if clear(c):
            open_ground.append((c, "path"))
    # The square and the promenade, on a grid.
    for b in city["blocks"]:
        if b["kind"] not in ("plaza", "promenade"):
            continue
        (x0, z0), (x1, z1) = b["min"], b["max"]
        x = x0 + sidewalk_w + 4.0
        while x < x1 - sidewalk_w - 4.0:
            z = z0 + sidewalk_w + 4.0
            while z < z1 - sidewalk_w - 4.0:
                if clear((x, z)):
                    open_ground.append(((round(x, 2), round(z, 2)), "paving"))
                z += 6.0
            x += 6.0

    sidewalks = []
    # Along each street, the middle of the sidewalk on both sides.
    for e in city["edges"]:
        a, b = nodes[e["from"]], nodes[e["to"]]
        half = 0.5 * (e["lanes_forward"] + e["lanes_backward"]) * lane_w
        off = half + sidewalk_w * 0.5
        along_x = abs(a[0] - b[0]) > abs(a[1] - b[1])
        length = math.dist(a, b)
        steps = int(length // 10.0)
        for i in range(1, steps):
            t = i / steps
            cx, cz = a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t
            for side in (-1, 1):
                p = (cx, cz + side * off) if along_x else (cx + side * off, cz)
                p = (round(p[0], 2), round(p[1], 2))
                if clear(p):
                    sidewalks.append((p, "sidewalk"))

    rng = random.Random(7141)
    rng.shuffle(open_ground)
    rng.shuffle(sidewalks)
    chosen = []

    def take(pool, limit):
        for p, kind in pool:
            if len(chosen) >= limit:
                return
            if all(math.dist(p, q) >= SPACING for q, _ in chosen):
                chosen.append((p, kind))

    take(open_ground, OPEN_GROUND_SHARE)
    take(sidewalks, TOTAL)
    chosen.sort(key=lambda c: (c[0][1], c[0][0]))

    data = {
        "format": 1,
        "comment": "Money spawn points, written by scripts/gen_coins.py from city.json",
        "coins": [{"position": [p[0], y_walk, p[1]], "ground": kind} for p, kind in chosen],
    }
    text = json.dumps(data, indent=1) + "\n"
    if "--check" in sys.argv:
        if not os.path.exists(OUT) or open(OUT).read() != text:
            print("content/data/coins.json is out of date; run scripts/gen_coins.py")
            return 1
        return 0
    with open(OUT, "w") as f:
        f.write(text)
    kinds = {}
    for _, k in chosen:
        kinds[k] = kinds.get(k, 0) + 1
    print(f"{len(chosen)} coins: {kinds}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
