#!/usr/bin/env python3
"""Writes content/data/city.json, the layout of Talmesa's city.

The city is a street grid between the sea (south) and a green belt (west,
north, east): a residential quarter in the west, downtown with the tower in
the middle-east, the park north of the first-start square, the promenade on
the shore. Everything here is deterministic (a seeded RNG and ordered lists),
so running it twice writes the same file.

    python3 scripts/gen_city.py            # writes content/data/city.json
    python3 scripts/gen_city.py --check    # fails if the file is out of date
"""
import json
import math
import os
import random
import sys

LANE = 3.5
SIDEWALK = 3.0
ROAD_Y = 20.0
SIDEWALK_Y = 20.2
GRASS_Y = 20.25
STOREY = 3.0
BOUNDS = (695.0, 550.0, 1500.0, 1360.0)  # x0, z0, x1, z1

PLAYER_START = ((986.7, 20.8, 1097.4), 36.3)
CAR_START = ((992.9, 20.65, 1130.6), 90.0)

# Street lines: (centre, lanes each way, name). North-south lines first.
XS = [
    (712.0, 1, "West Ring"),
    (800.0, 1, "Garden Street"),
    (890.0, 2, "Linden Boulevard"),
    (981.7, 1, "Station Road"),
    (1070.0, 1, "Market Street"),
    (1160.0, 2, "Central Avenue"),
    (1250.0, 1, "Harbour Street"),
    (1340.0, 1, "Mill Street"),
    (1412.0, 1, "Dock Lane"),
    (1485.0, 1, "East Ring"),
]
ZS = [
    (652.0, 1, "Promenade Road"),
    (745.0, 1, "Shell Street"),
    (838.0, 2, "Bay Avenue"),
    (930.0, 1, "Chapel Street"),
    (1022.0, 1, "Union Street"),
    (1132.4, 1, "Park Street"),  # the player's car starts in its eastbound lane
    (1250.0, 1, "Orchard Street"),
    (1345.0, 1, "North Ring"),
]
# Market Street stops at the park: no segment between rows 5 and 6.
MISSING_X_SEGMENTS = {(4, 5)}

PROMENADE_Z0 = 620.0
SHORE = {"min": [BOUNDS[0], 596.0], "max": [BOUNDS[2], PROMENADE_Z0],
         "high_y": 19.6, "low_y": 18.9, "sea_heading": 180.0}
SEA = {"min": [295.0, 150.0], "max": [1900.0, 612.0], "level": 19.3,
       "floor_y": 16.5, "shelf": 36.0}

# Muted pastels for walls, darker roofs, window glass (sRGB hex, shown as
# they are). The lists keep their lengths: the layout's random draws pick
# from them, so changing a shade never moves a building.
WALLS = ["#dcc9a0", "#d39a7e", "#a9c2d6", "#aed3bc", "#efe4c8", "#c9bcd8",
         "#e6cdb5", "#d8d2c4", "#e2b9a8", "#bcd0c0"]
WALLS_DOWNTOWN = ["#a9c2d6", "#d8d2c4", "#dcc9a0", "#efe4c8", "#b9c6cc",
                  "#cfc3b0", "#aed3bc", "#c9bcd8"]
ROOFS = ["#5a5f6b", "#9a5444", "#6b5446", "#4f5d57", "#7a4a3c"]
ROOFS_FLAT = ["#8b8e93", "#9a938a", "#7f8791", "#a49b8d", "#76827b", "#96705f", "#8a8478", "#6f7780"]
WINDOWS = ["#3a4c5e", "#34495a", "#43576a", "#2f4150"]
# Looks chosen after the layout, from their own random source.
ACCENTS = ["#2f6b5a", "#8a2f3a", "#2f4a7a", "#b8862a", "#3a7f8a", "#a5533a", "#5a4a7a", "#4a6a2f"]
DOORS = ["#7a4f34", "#2f5a4a", "#8a2f3a", "#2f4a6a", "#e8e2d4", "#5a3a2a"]
OFFICE_GLASS = ["#4f6f88", "#5a7890", "#3e5a6e", "#56707e"]
GREEN_ROOF = "#7f9e6a"
DARK_ROOFS = ["#5f6670", "#66605a"]

rng = random.Random(2026)
look = random.Random(77)  # facades, car parks, courts, squares: never the layout's draws


def r2(v):
    return round(float(v) + 0.0, 2)


class Rect:
    def __init__(self, x0, z0, x1, z1):
        self.x0, self.z0, self.x1, self.z1 = x0, z0, x1, z1

    @property
    def w(self):
        return self.x1 - self.x0

    @property
    def d(self):
        return self.z1 - self.z0

    @property
    def cx(self):
        return (self.x0 + self.x1) * 0.5

    @property
    def cz(self):
        return (self.z0 + self.z1) * 0.5

    def inset(self, m):
        return Rect(self.x0 + m, self.z0 + m, self.x1 - m, self.z1 - m)

    def grow(self, m):
        return self.inset(-m)

    def overlaps(self, o, eps=1e-6):
        return (self.x0 < o.x1 - eps and o.x0 < self.x1 - eps and
                self.z0 < o.z1 - eps and o.z0 < self.z1 - eps)

    def contains(self, x, z, m=0.0):
        return (self.x0 + m <= x <= self.x1 - m and
                self.z0 + m <= z <= self.z1 - m)

    def distance(self, x, z):
        dx = max(self.x0 - x, 0.0, x - self.x1)
        dz = max(self.z0 - z, 0.0, z - self.z1)
        return math.hypot(dx, dz)

    def json(self):
        return {"min": [r2(self.x0), r2(self.z0)], "max": [r2(self.x1), r2(self.z1)]}


def hw(lanes):
    return lanes * LANE  # half width of a road with `lanes` each way


def heading_of(dx, dz):
    h = math.degrees(math.atan2(dx, dz))
    return r2(h % 360.0)


def right_of(dx, dz):
    return dz, -dx  # cross(up, forward) in the ground plane


def segment_distance(px, pz, ax, az, bx, bz):
    vx, vz = bx - ax, bz - az
    t = ((px - ax) * vx + (pz - az) * vz) / (vx * vx + vz * vz)
    t = max(0.0, min(1.0, t))
    return math.hypot(px - (ax + vx * t), pz - (az + vz * t))


# The first-start walk: from the player's start, 90 m ahead, kept free of
# walls, trees and props so a new player can simply walk forward.
_h = math.radians(PLAYER_START[1])
WALK = (PLAYER_START[0][0], PLAYER_START[0][2],
        PLAYER_START[0][0] + 90.0 * math.sin(_h), PLAYER_START[0][2] + 90.0 * math.cos(_h))


def in_walk(x, z, clearance):
    return segment_distance(x, z, *WALK) < clearance


class CityGen:
    def __init__(self):
        self.nodes = []
        self.node_at = {}
        self.edges = []
        self.blocks = []
        self.paths = []
        self.buildings = []
        self.lots = []
        self.props = []
        self.reserved = []  # rects no building, tree or prop may enter
        self.garage = None
        self.landmarks = []
        self.districts = []

    # ---- road network -------------------------------------------------
    def build_network(self):
        for j, (z, _, _) in enumerate(ZS):
            for i, (x, _, _) in enumerate(XS):
                self.node_at[(i, j)] = len(self.nodes)
                self.nodes.append((x, z))
        for i, (x, lanes, name) in enumerate(XS):
            for j in range(len(ZS) - 1):
                if (i, j) in MISSING_X_SEGMENTS:
                    continue
                self.edges.append({"name": name, "from": self.node_at[(i, j)],
                                   "to": self.node_at[(i, j + 1)], "lanes": lanes})
        for j, (z, lanes, name) in enumerate(ZS):
            for i in range(len(XS) - 1):
                self.edges.append({"name": name, "from": self.node_at[(i, j)],
                                   "to": self.node_at[(i + 1, j)], "lanes": lanes})
        # Junction half extents: a node is as wide as its widest crossing road.
        self.jhx = [0.0] * len(self.nodes)
        self.jhz = [0.0] * len(self.nodes)
        self.node_edges = [[] for _ in self.nodes]
        for e_id, e in enumerate(self.edges):
            a, b = self.nodes[e["from"]], self.nodes[e["to"]]
            along_x = abs(b[0] - a[0]) > abs(b[1] - a[1])
            for n in (e["from"], e["to"]):
                self.node_edges[n].append(e_id)
                if along_x:
                    self.jhz[n] = max(self.jhz[n], hw(e["lanes"]))
                else:
                    self.jhx[n] = max(self.jhx[n], hw(e["lanes"]))
        self.road_rects = []
        for e in self.edges:
            self.road_rects.append(self.edge_rect(e))
        for n, (x, z) in enumerate(self.nodes):
            self.road_rects.append(Rect(x - self.jhx[n], z - self.jhz[n], x + self.jhx[n], z + self.jhz[n]))

    def edge_axis(self, e):
        a, b = self.nodes[e["from"]], self.nodes[e["to"]]
        return abs(b[0] - a[0]) > abs(b[1] - a[1])

    def trim(self, e, n):
        return self.jhx[n] if self.edge_axis(e) else self.jhz[n]

    def edge_rect(self, e):
        a, b = self.nodes[e["from"]], self.nodes[e["to"]]
        h = hw(e["lanes"])
        if self.edge_axis(e):
            return Rect(a[0] + self.jhx[e["from"]], a[1] - h, b[0] - self.jhx[e["to"]], a[1] + h)
        return Rect(a[0] - h, a[1] + self.jhz[e["from"]], a[0] + h, b[1] - self.jhz[e["to"]])

    def on_road(self, r):
        return any(r.overlaps(rr) for rr in self.road_rects)

    def crossings(self):
        out = []
        for e_id, e in enumerate(self.edges):
            a, b = self.nodes[e["from"]], self.nodes[e["to"]]
            length = math.hypot(b[0] - a[0], b[1] - a[1])
            dx, dz = (b[0] - a[0]) / length, (b[1] - a[1]) / length
            for n, sign, base in ((e["from"], 1.0, a), (e["to"], -1.0, b)):
                if len(self.node_edges[n]) < 3:
                    continue  # corners of the ring have no walkers to cross
                t = self.trim(e, n) + SIDEWALK * 0.5
                cx, cz = base[0] + sign * dx * t, base[1] + sign * dz * t
                out.append({"edge": e_id, "node": n, "center": [r2(cx), r2(cz)],
                            "heading": heading_of(dx, dz), "width": r2(2 * hw(e["lanes"])),
                            "depth": SIDEWALK})
        return out

    # ---- lanes for traffic ----------------------------------------------
    def build_lanes(self):
        lanes = []
        self.street_lanes = {}  # (edge, forward, index) -> lane id
        incoming = [[] for _ in self.nodes]  # lanes that end at the node
        outgoing = [[] for _ in self.nodes]
        for e_id, e in enumerate(self.edges):
            for forward in (True, False):
                s, t = (e["from"], e["to"]) if forward else (e["to"], e["from"])
                a, b = self.nodes[s], self.nodes[t]
                length = math.hypot(b[0] - a[0], b[1] - a[1])
                dx, dz = (b[0] - a[0]) / length, (b[1] - a[1]) / length
                rx, rz = right_of(dx, dz)
                ts, tt = self.trim(e, s), self.trim(e, t)
                for k in range(e["lanes"]):
                    off = (k + 0.5) * LANE
                    p0 = (a[0] + dx * ts + rx * off, a[1] + dz * ts + rz * off)
                    p1 = (b[0] - dx * tt + rx * off, b[1] - dz * tt + rz * off)
                    lane_id = len(lanes)
                    lanes.append({"edge": e_id, "forward": forward, "index": k,
                                  "points": [p0, p1], "next": [],
                                  "_dir": (dx, dz), "_count": e["lanes"]})
                    self.street_lanes[(e_id, forward, k)] = lane_id
                    incoming[t].append(lane_id)
                    outgoing[s].append(lane_id)
        # Connectors through each junction: turn right from the kerb lane,
        # left from the inner lane, straight on lane for lane; no U-turns.
        for n in range(len(self.nodes)):
            for li in incoming[n]:
                lin = lanes[li]
                din = lin["_dir"]
                rin = right_of(*din)
                targets = []
                for lo in outgoing[n]:
                    lout = lanes[lo]
                    if lout["edge"] == lin["edge"]:
                        continue
                    dout = lout["_dir"]
                    straight = din[0] * dout[0] + din[1] * dout[1] > 0.7
                    right = rin[0] * dout[0] + rin[1] * dout[1] > 0.7
                    nin, nout = lin["_count"], lout["_count"]
                    i, j = lin["index"], lout["index"]
                    if len(self.node_edges[n]) == 2 or straight:
                        ok = j == min(i, nout - 1) or i == min(j, nin - 1)
                        turn = "straight" if straight else ("right" if right else "left")
                    elif right:
                        ok = i == nin - 1 and j == nout - 1
                        turn = "right"
                    else:
                        ok = i == 0 and j == 0
                        turn = "left"
                    if ok:
                        targets.append((lo, turn))
                for lo, turn in targets:
                    p0 = lin["points"][-1]
                    p3 = lanes[lo]["points"][0]
                    pts = self.connector_points(p0, din, p3, lanes[lo]["_dir"], turn)
                    c_id = len(lanes)
                    lanes.append({"node": n, "turn": turn, "points": pts, "next": [lo]})
                    lin["next"].append(c_id)
        for lane in lanes:
            lane.pop("_dir", None)
            lane.pop("_count", None)
        self.lanes = lanes

    @staticmethod
    def connector_points(p0, d0, p3, d3, turn):
        if turn == "straight":
            return [p0, p3]
        # Quadratic curve whose control point is where the two lane lines meet.
        den = d0[0] * d3[1] - d0[1] * d3[0]
        t = ((p3[0] - p0[0]) * d3[1] - (p3[1] - p0[1]) * d3[0]) / den
        c = (p0[0] + d0[0] * t, p0[1] + d0[1] * t)
        pts = []
        steps = 6 if turn == "left" else 4
        for k in range(steps + 1):
            u = k / steps
            pts.append(((1 - u) ** 2 * p0[0] + 2 * u * (1 - u) * c[0] + u * u * p3[0],
                        (1 - u) ** 2 * p0[1] + 2 * u * (1 - u) * c[1] + u * u * p3[1]))
        return pts

    def road_points(self):
        out = []
        for lane_id, lane in enumerate(self.lanes):
            if "edge" not in lane:
                continue
            e = self.edges[lane["edge"]]
            if lane["index"] != e["lanes"] - 1:
                continue  # kerb lanes only: a car put there is out of the way
            (x0, z0), (x1, z1) = lane["points"]
            length = math.hypot(x1 - x0, z1 - z0)
            n = max(1, int(round(length / 45.0)))
            h = heading_of(x1 - x0, z1 - z0)
            for k in range(n):
                u = (k + 0.5) / n
                out.append({"position": [r2(x0 + (x1 - x0) * u), ROAD_Y, r2(z0 + (z1 - z0) * u)],
                            "heading": h, "lane": lane_id})
        return out

    # ---- blocks -------------------------------------------------------------
    def col_range(self, i):
        return XS[i][0] + hw(XS[i][1]), XS[i + 1][0] - hw(XS[i + 1][1])

    def row_range(self, j):
        return ZS[j][0] + hw(ZS[j][1]), ZS[j + 1][0] - hw(ZS[j + 1][1])

    def add_block(self, rect, kind, district, ground):
        b = {"id": len(self.blocks), "rect": rect, "kind": kind, "district": district,
             "ground": ground}
        # A side carries a sidewalk where it meets a road.
        def touches(side):
            for rr in self.road_rects:
                if side == "w" and abs(rr.x1 - rect.x0) < 1e-6 and rr.z0 < rect.z1 and rect.z0 < rr.z1:
                    return True
                if side == "e" and abs(rr.x0 - rect.x1) < 1e-6 and rr.z0 < rect.z1 and rect.z0 < rr.z1:
                    return True
                if side == "s" and abs(rr.z1 - rect.z0) < 1e-6 and rr.x0 < rect.x1 and rect.x0 < rr.x1:
                    return True
                if side == "n" and abs(rr.z0 - rect.z1) < 1e-6 and rr.x0 < rect.x1 and rect.x0 < rr.x1:
                    return True
            return False
        b["sides"] = {s: touches(s) for s in "wesn"}
        b["interior"] = Rect(rect.x0 + (SIDEWALK if b["sides"]["w"] else 0.0),
                             rect.z0 + (SIDEWALK if b["sides"]["s"] else 0.0),
                             rect.x1 - (SIDEWALK if b["sides"]["e"] else 0.0),
                             rect.z1 - (SIDEWALK if b["sides"]["n"] else 0.0))
        self.blocks.append(b)
        return b

    def district_of(self, i, j):
        if j == 0:
            return "seaside"
        if i <= 1 and j >= 1:
            return "houses"
        if i == 2:
            return "apartments"
        if j == 6:
            return "houses"
        if i == 3 and j <= 3:
            return "midtown"
        if i == 3 and j == 4:
            return "square"
        if 4 <= i <= 6 and 1 <= j <= 4:
            return "downtown"
        if i in (5, 6) and j == 5:
            return "uptown"
        return "east"

    def build_blocks(self):
        for j in range(len(ZS) - 1):
            for i in range(len(XS) - 1):
                z0, z1 = self.row_range(j)
                if (i, j) == (4, 5):
                    continue  # part of the park
                if (i, j) == (3, 5):
                    x0, _ = self.col_range(3)
                    _, x1 = self.col_range(4)
                    self.park = self.add_block(Rect(x0, z0, x1, z1), "park", "park", "grass")
                    continue
                x0, x1 = self.col_range(i)
                d = self.district_of(i, j)
                kind = "plaza" if d == "square" else "buildings"
                ground = "grass" if d in ("houses", "apartments", "seaside") else "paved"
                b = self.add_block(Rect(x0, z0, x1, z1), kind, d, ground)
                b["cell"] = (i, j)
        west = XS[0][0] - hw(XS[0][1])
        east = XS[-1][0] + hw(XS[-1][1])
        south = ZS[0][0] - hw(ZS[0][1])
        north = ZS[-1][0] + hw(ZS[-1][1])
        x0, z0, x1, z1 = BOUNDS
        self.promenade = self.add_block(Rect(x0, PROMENADE_Z0, x1, south), "promenade", "seaside", "paved")
        self.add_block(Rect(x0, south, west, z1), "verge", "green belt", "grass")
        self.add_block(Rect(west, north, x1, z1), "verge", "green belt", "grass")
        self.add_block(Rect(east, south, x1, north), "verge", "green belt", "grass")

    def block_at(self, i, j):
        for b in self.blocks:
            if b.get("cell") == (i, j):
                return b
        raise KeyError((i, j))

    # ---- reserved places ------------------------------------------------------
    def add_lot(self, lot_id, purpose, block, rect, heading):
        assert block["interior"].contains(rect.x0, rect.z0) and block["interior"].contains(rect.x1, rect.z1), lot_id
        self.lots.append({"id": lot_id, "purpose": purpose, "block": block["id"],
                          "center": [r2(rect.cx), r2(rect.cz)], "size": [r2(rect.w), r2(rect.d)],
                          "heading": heading})
        self.reserved.append(rect)

    def reserve_places(self):
        b = self.block_at(0, 6)  # the quarter's north-west corner, by the green belt
        i = b["interior"]
        self.add_lot("country_house", "house for sale: the two-floor country house", b,
                     Rect(i.x0 + 1.0, i.cz - 16.0, i.x0 + 33.0, i.cz + 16.0), 270.0)
        b = self.block_at(2, 4)  # across Station Road from the first-start square
        i = b["interior"]
        self.add_lot("apartment", "house for sale: the city apartment (an apartment block)", b,
                     Rect(i.x1 - 22.0, 1078.0, i.x1 - 1.0, 1102.0), 90.0)
        b = self.block_at(2, 2)
        i = b["interior"]
        self.add_lot("dorm", "house for sale: the dorm", b,
                     Rect(i.x0 + 1.0, i.cz - 16.0, i.x0 + 19.0, i.cz + 16.0), 270.0)
        b = self.block_at(3, 4)  # the first-start square
        self.add_lot("realtor", "the realtor's stand", b, Rect(996.0, 1072.0, 1004.0, 1080.0), 270.0)
        self.add_lot("rating_terminal_1", "a rating terminal place", b,
                     Rect(1018.0, 1096.0, 1024.0, 1102.0), 270.0)
        self.add_lot("rating_terminal_2", "a rating terminal place", self.park,
                     Rect(1084.0, 1209.0, 1090.0, 1215.0), 225.0)
        self.add_lot("rating_terminal_3", "a rating terminal place", self.promenade,
                     Rect(1203.0, 632.0, 1209.0, 638.0), 0.0)
        b = self.block_at(6, 2)
        i = b["interior"]
        self.add_lot("spare_downtown", "free lot", b, Rect(i.x0 + 1.0, i.z1 - 31.0, i.x0 + 31.0, i.z1 - 1.0), 270.0)
        b = self.block_at(7, 3)
        i = b["interior"]
        self.add_lot("spare_east", "free lot", b, Rect(i.x1 - 31.0, i.z0 + 1.0, i.x1 - 1.0, i.z0 + 29.0), 90.0)
        b = self.block_at(3, 6)
        i = b["interior"]
        self.add_lot("spare_north", "free lot", b, Rect(i.cx - 12.0, i.z1 - 25.0, i.cx + 12.0, i.z1 - 1.0), 0.0)
        # The garage showroom sits in the middle of an east block, behind the
        # street fronts, reached through a gap off Park Street.
        b = self.block_at(8, 5)
        i = b["interior"]
        g = Rect(i.cx - 14.0, i.cz - 12.0, i.cx + 14.0, i.cz + 8.0)
        self.garage = {"block": b["id"], "center": [r2(g.cx), r2(g.cz)], "size": [r2(g.w), r2(g.d)],
                       "heading": 180.0,
                       "car_spot": [r2(g.cx), SIDEWALK_Y, r2(g.cz)], "car_heading": 135.0,
                       "entrance": [r2(g.cx), r2(i.z0)]}
        self.reserved.append(g.grow(2.0))
        # The drive from Park Street to the showroom's door.
        drive = Rect(g.cx - 6.0, i.z0, g.cx + 6.0, g.z0)
        self.garage["drive"] = drive.json()
        self.reserved.append(drive)

    # ---- buildings ------------------------------------------------------------
    def free(self, rect, margin=0.0):
        r = rect.grow(margin)
        if any(r.overlaps(x) for x in self.reserved):
            return False
        return not any(r.overlaps(bb) for bb in self.building_rects())

    def building_rects(self):
        for b in self.buildings:
            for p in b["_rects"]:
                yield p

    def add_building(self, block, district, parts, wall, roof, windows, name=None):
        """parts: (rect, heading, base, storeys, roof_shape) with world rects."""
        rects = [p[0] for p in parts]
        for r in rects:
            if not block["interior"].contains(r.x0, r.z0) or not block["interior"].contains(r.x1, r.z1):
                return False
            if any(r.overlaps(x) for x in self.reserved):
                return False
            if segment_distance_rect(r, WALK) < 3.0:
                return False
        ground = [r for r, _, base, _, _ in parts if base == 0]
        for r in ground:
            if any(r.overlaps(o) for o in self.ground_rects()):
                return False
        b = {"district": district, "block": block["id"], "wall": wall, "roof": roof,
             "windows": windows, "parts": [], "_rects": ground, "_all": rects}
        if name:
            b["name"] = name
        for r, heading, base, storeys, shape in parts:
            sx, sz = (r.w, r.d) if heading in (0.0, 180.0) else (r.d, r.w)
            part = {"center": [r2(r.cx), r2(r.cz)], "size": [r2(sx), r2(sz)], "heading": heading,
                    "base": r2(base), "storeys": storeys}
            if shape != "flat":
                part["roof"] = shape
            b["parts"].append(part)
        self.buildings.append(b)
        return True

    def ground_rects(self):
        for b in self.buildings:
            for r in b["_rects"]:
                yield r

    def lot_grid(self, rect, nx, nz, alley):
        xs = split_range(rect.x0, rect.x1, nx, alley)
        zs = split_range(rect.z0, rect.z1, nz, alley)
        return [Rect(a, c, b, d) for (c, d) in zs for (a, b) in xs]

    def fill_towers(self, block, lo, hi, palette):
        inner = block["interior"].inset(1.5)
        nx = 3 if inner.w > 70 else 2
        nz = 3 if inner.d > 70 else 2
        for lot in self.lot_grid(inner, nx, nz, 4.0):
            if not self.free(lot, 0.5):
                continue
            wall, roof, win = rng.choice(palette), rng.choice(ROOFS_FLAT), rng.choice(WINDOWS)
            s = rng.randint(lo, hi)
            kind = rng.random()
            heading = nearest_street_heading(block["interior"], lot)
            if kind < 0.35 and min(lot.w, lot.d) > 16:
                base = rng.randint(2, 4)
                top = lot.inset(rng.choice([2.5, 3.0, 4.0]))
                parts = [(lot, heading, 0.0, base, "flat"), (top, heading, base * STOREY, max(2, s - base), "flat")]
            elif kind < 0.65 and min(lot.w, lot.d) > 18:
                parts = l_shape(lot, heading, s, max(2, s - rng.randint(2, 5)))
            else:
                parts = [(lot, heading, 0.0, s, "flat")]
                if min(lot.w, lot.d) > 12 and rng.random() < 0.5:
                    hut = Rect(lot.cx - 2.5, lot.cz - 2.0, lot.cx + 2.5, lot.cz + 2.0)
                    parts.append((hut, heading, s * STOREY, 1, "flat"))
            self.add_building(block, block["district"], parts, wall, roof, win)

    def fill_tower_block(self, block):
        i = block["interior"]
        cx, cz = i.cx, i.cz
        parts = [
            (Rect(cx - 16, cz - 16, cx + 16, cz + 16), 0.0, 0.0, 10, "flat"),
            (Rect(cx - 12, cz - 12, cx + 12, cz + 12), 0.0, 30.0, 14, "flat"),
            (Rect(cx - 8, cz - 8, cx + 8, cz + 8), 0.0, 72.0, 10, "flat"),
            (Rect(cx - 3, cz - 3, cx + 3, cz + 3), 0.0, 102.0, 2, "flat"),
            (Rect(cx - 0.6, cz - 0.6, cx + 0.6, cz + 0.6), 0.0, 108.0, 5, "flat"),
        ]
        self.add_building(block, "downtown", parts, "#b4cadb", "#7d8a96", "#4f6f88", name="tower")
        self.landmarks.append({"name": "tower", "center": [r2(cx), r2(cz)]})
        # Tree rows and benches on the tower's plaza.
        for k in range(6):
            for side in (-1, 1):
                self.add_prop("tree_round", cx - 27.5 + k * 11.0, cz + side * 27.5, 0.0, 0.9 + 0.1 * (k % 3), SIDEWALK_Y)
                if 0 < k < 5:
                    self.add_prop("tree_round", cx + side * 27.5, cz - 27.5 + k * 11.0, 0.0, 0.95, SIDEWALK_Y)
        for side in (-1, 1):
            for k in (-1, 1):
                self.add_prop("bench", cx + k * 8.0, cz + side * 21.0, 180.0 if side > 0 else 0.0, 1.0, SIDEWALK_Y)
                self.add_prop("bin", cx + k * 11.0, cz + side * 21.0, 0.0, 1.0, SIDEWALK_Y)

    def fill_perimeter(self, block, depth, width, maker):
        i = block["interior"]
        lots = []
        rows = [(Rect(i.x0, i.z0, i.x1, i.z0 + depth), 180.0), (Rect(i.x0, i.z1 - depth, i.x1, i.z1), 0.0)]
        cols = [(Rect(i.x0, i.z0 + depth, i.x0 + depth, i.z1 - depth), 270.0),
                (Rect(i.x1 - depth, i.z0 + depth, i.x1, i.z1 - depth), 90.0)]
        for r, h in rows:
            n = max(1, int(round(r.w / width)))
            for a, b in split_range(r.x0, r.x1, n, 0.0):
                lots.append((Rect(a, r.z0, b, r.z1), h))
        for r, h in cols:
            if r.d < 8:
                continue
            n = max(1, int(round(r.d / width)))
            for a, b in split_range(r.z0, r.z1, n, 0.0):
                lots.append((Rect(r.x0, a, r.x1, b), h))
        for lot, h in lots:
            maker(block, lot, h)
        return Rect(i.x0 + depth, i.z0 + depth, i.x1 - depth, i.z1 - depth)

    def house(self, block, lot, heading):
        w = rng.uniform(8.5, min(13.0, along(lot, heading) - 4.0))
        d = rng.uniform(8.0, min(11.0, across(lot, heading) - 9.0))
        setback = rng.uniform(4.0, 6.0)
        slide = rng.uniform(-1.0, 1.0) * max(0.0, (along(lot, heading) - w) / 2 - 2.0)
        r = place_in_lot(lot, heading, w, d, setback, slide)
        storeys = rng.choice([1, 2, 2, 2, 3])
        parts = [(r, heading, 0.0, storeys, "gable")]
        if rng.random() < 0.3:
            # A one-storey wing at the side: the house reads as an L.
            ww = rng.uniform(4.0, 5.5)
            wing = side_wing(r, heading, ww, d * 0.6)
            if lot.contains(wing.x0, wing.z0, 0.8) and lot.contains(wing.x1, wing.z1, 0.8):
                parts.append((wing, heading, 0.0, 1, "flat"))
        if self.add_building(block, "residential", parts, rng.choice(WALLS), rng.choice(ROOFS), rng.choice(WINDOWS)):
            # A garden path from the sidewalk to the front door.
            self.front_path(block, lot, heading, r)
            # A tree in the back garden.
            bx, bz = lot_point(lot, heading, rng.uniform(-0.3, 0.3), 0.82)
            self.try_tree(bx, bz, GRASS_Y)

    def front_path(self, block, lot, heading, house):
        i = block["interior"]
        h = house.grow(0.05)  # rounding in the file must not make them touch
        if heading == 180.0:
            path = Rect(h.cx - 0.8, i.z0, h.cx + 0.8, h.z0)
        elif heading == 0.0:
            path = Rect(h.cx - 0.8, h.z1, h.cx + 0.8, i.z1)
        elif heading == 270.0:
            path = Rect(i.x0, h.cz - 0.8, h.x0, h.cz + 0.8)
        else:
            path = Rect(h.x1, h.cz - 0.8, i.x1, h.cz + 0.8)
        if path.w > 0.5 and path.d > 0.5 and not any(path.overlaps(p) for p in self.paths_all):
            self.paths_all.append(path)
            self.paths.append(dict({"block": block["id"]}, **path.json()))
            self.path_rects.append(path)

    def shop(self, block, lot, heading, lo, hi):
        w = along(lot, heading) - rng.uniform(1.0, 2.5)
        d = min(across(lot, heading) - 2.0, rng.uniform(12.0, 18.0))
        r = place_in_lot(lot, heading, w, d, 0.8, 0.0)
        s = rng.randint(lo, hi)
        parts = [(r, heading, 0.0, s, "flat")]
        if rng.random() < 0.3 and s >= 3:
            top = place_in_lot(lot, heading, w - 4.0, d - 5.0, 3.8, 0.0)
            parts = [(r, heading, 0.0, s - 1, "flat"), (top, heading, (s - 1) * STOREY, 1, "flat")]
        self.add_building(block, block["district"], parts, rng.choice(WALLS), rng.choice(ROOFS_FLAT), rng.choice(WINDOWS))

    def fill_apartments(self, block):
        i = block["interior"].inset(1.0)
        depth = 13.0
        segs = []
        for (a, b) in split_range(i.x0, i.x1, 3, 4.0):
            segs.append((Rect(a, i.z0, b, i.z0 + depth), 180.0))
            segs.append((Rect(a, i.z1 - depth, b, i.z1), 0.0))
        for (a, b) in split_range(i.z0 + depth + 5.0, i.z1 - depth - 5.0, 2, 4.0):
            segs.append((Rect(i.x0, a, i.x0 + depth, b), 270.0))
            segs.append((Rect(i.x1 - depth, a, i.x1, b), 90.0))
        for r, h in segs:
            s = rng.randint(4, 7)
            wall = rng.choice(WALLS)
            self.add_building(block, "residential", [(r, h, 0.0, s, "flat")], wall, rng.choice(ROOFS_FLAT), rng.choice(WINDOWS))
        self.courtyard_trees(block, Rect(i.x0 + depth + 3, i.z0 + depth + 3, i.x1 - depth - 3, i.z1 - depth - 3))

    def courtyard_trees(self, block, rect, spacing=9.0):
        if rect.w < 4 or rect.d < 4:
            return
        nx = max(1, int(rect.w // spacing))
        nz = max(1, int(rect.d // spacing))
        y = GRASS_Y if block["ground"] == "grass" else SIDEWALK_Y
        for a in range(nx):
            for b in range(nz):
                if rng.random() < 0.35:
                    continue
                x = rect.x0 + (a + 0.5) * rect.w / nx + rng.uniform(-1.5, 1.5)
                z = rect.z0 + (b + 0.5) * rect.d / nz + rng.uniform(-1.5, 1.5)
                self.try_tree(x, z, y)

    def build_buildings(self):
        for b in self.blocks:
            d = b["district"]
            if b["kind"] != "buildings":
                continue
            cell = b["cell"]
            if d == "downtown":
                if cell == (5, 3):
                    self.fill_tower_block(b)
                else:
                    lo, hi = (6, 16) if cell[0] == 5 or cell[1] in (2, 3) else (4, 11)
                    self.fill_towers(b, lo, hi, WALLS_DOWNTOWN)
            elif d == "midtown":
                self.fill_towers(b, 3, 7, WALLS)
            elif d == "east":
                if cell == (8, 5):
                    self.fill_garage_block(b)
                else:
                    inner = self.fill_perimeter(b, 24.0, 22.0, lambda bl, lot, h: self.shop(bl, lot, h, 1, 4))
                    self.courtyard_trees(b, inner.inset(3.0), 12.0)
            elif d == "uptown":
                inner = self.fill_perimeter(b, 24.0, 22.0, lambda bl, lot, h: self.shop(bl, lot, h, 3, 6))
                self.courtyard_trees(b, inner.inset(3.0), 12.0)
            elif d == "seaside":
                inner = self.fill_perimeter(b, 22.0, 19.0, lambda bl, lot, h: self.shop(bl, lot, h, 2, 5))
                self.courtyard_trees(b, inner.inset(3.0))
            elif d == "apartments":
                self.fill_apartments(b)
            elif d == "houses":
                inner = self.fill_perimeter(b, 23.0, 15.5, self.house)
                self.courtyard_trees(b, inner.inset(3.0), 10.0)
        self.fill_square()

    def fill_garage_block(self, block):
        # Street fronts around the showroom; the gap on Park Street is reserved.
        self.fill_perimeter(block, 22.0, 20.0, lambda bl, lot, h: self.shop(bl, lot, h, 2, 3))

    def fill_square(self):
        b = self.block_at(3, 4)
        i = b["interior"]
        # Offices along the east and south sides; the north-west is the open square.
        for a, c in split_range(i.z0 + 1.0, i.z1 - 1.0, 4, 3.0):
            r = Rect(i.x1 - 20.0, a, i.x1 - 1.0, c)
            self.add_building(b, "square", [(r, 90.0, 0.0, rng.randint(5, 8), "flat")],
                              rng.choice(WALLS), rng.choice(ROOFS_FLAT), rng.choice(WINDOWS))
        for a, c in split_range(i.x0 + 1.0, i.x1 - 24.0, 2, 3.0):
            r = Rect(a, i.z0 + 1.0, c, i.z0 + 19.0)
            self.add_building(b, "square", [(r, 180.0, 0.0, rng.randint(4, 6), "flat")],
                              rng.choice(WALLS), rng.choice(ROOFS_FLAT), rng.choice(WINDOWS))
        # Trees and benches around the square's edge, clear of the first walk.
        sq = Rect(i.x0 + 2.0, i.z0 + 24.0, i.x1 - 24.0, i.z1 - 2.0)
        for k in range(5):
            x = sq.x0 + 4.0 + k * (sq.w - 8.0) / 4
            self.try_tree(x, sq.z0 + 2.0, SIDEWALK_Y, "tree_round")
            self.try_tree(sq.x1 - 2.0, sq.z0 + 6.0 + k * (sq.d - 10.0) / 4, SIDEWALK_Y, "tree_round")
        for a in range(3):
            for c in range(4):
                self.try_tree(1011.0 + a * 10.0, 1066.0 + c * 12.0, SIDEWALK_Y, "tree_round")
        for k in range(4):
            self.try_prop("bench", sq.x0 + 8.0 + k * 10.0, sq.z0 + 5.0, 0.0, SIDEWALK_Y)
            self.try_prop("bin", sq.x0 + 12.5 + k * 10.0, sq.z0 + 5.0, 0.0, SIDEWALK_Y)
        self.landmarks.append({"name": "station_square", "center": [r2(sq.cx), r2(sq.cz)]})

    # ---- park -------------------------------------------------------------------
    def build_park(self):
        p = self.park
        i = p["interior"]
        cx, cz = r2((i.x0 + i.x1) / 2), r2((i.z0 + i.z1) / 2)
        half = 15.0
        paths = [
            Rect(cx - half, cz - half, cx + half, cz + half),          # fountain square
            Rect(cx - 2.5, i.z0, cx + 2.5, cz - half),                 # south gate
            Rect(cx - 2.5, cz + half, cx + 2.5, i.z1),                 # north gate
            Rect(i.x0, cz - 2.5, cx - half, cz + 2.5),                 # west gate
            Rect(cx + half, cz - 2.5, i.x1, cz + 2.5),                 # east gate
        ]
        loop = i.inset(14.0)
        paths += [
            Rect(loop.x0, loop.z0, loop.x1, loop.z0 + 3.0),
            Rect(loop.x0, loop.z1 - 3.0, loop.x1, loop.z1),
            Rect(loop.x0, loop.z0 + 3.0, loop.x0 + 3.0, loop.z1 - 3.0),
            Rect(loop.x1 - 3.0, loop.z0 + 3.0, loop.x1, loop.z1 - 3.0),
        ]
        # Pieces of the loop that cross the gates are cut out so paths never overlap.
        pieces_all = []
        for r in paths:
            pieces = [r]
            for q in pieces_all:
                pieces = [x for piece in pieces for x in rect_subtract(piece, q)]
            pieces_all += pieces
        self.paths = [dict({"block": p["id"]}, **r.json()) for r in pieces_all]
        self.paths_all = list(pieces_all)
        self.path_rects = list(pieces_all)
        self.add_prop("fountain", cx, cz, 0.0, 1.0, SIDEWALK_Y)
        self.landmarks.append({"name": "fountain", "center": [cx, cz]})
        self.landmarks.append({"name": "park", "center": [r2(p["rect"].cx), r2(p["rect"].cz)]})
        # Benches around the fountain, facing it.
        for k in range(8):
            a = k * math.pi / 4 + math.pi / 8
            x, z = cx + math.sin(a) * 10.5, cz + math.cos(a) * 10.5
            self.add_prop("bench", x, z, r2(math.degrees(a) + 180.0), 1.0, SIDEWALK_Y)
        for k in range(4):
            a = k * math.pi / 2 + math.pi / 4
            self.add_prop("bin", cx + math.sin(a) * 13.0, cz + math.cos(a) * 13.0, 0.0, 1.0, SIDEWALK_Y)
        # Lamps and benches along the loop, set on the grass beside it.
        for side in range(4):
            r = [paths[5], paths[6], paths[7], paths[8]][side]
            horizontal = side < 2
            length = r.w if horizontal else r.d
            n = int(length // 18.0)
            for k in range(n):
                t = (k + 0.5) / n
                if horizontal:
                    x = r.x0 + t * r.w
                    z = r.z0 - 0.8 if side == 0 else r.z1 + 0.8
                    face = 0.0 if side == 0 else 180.0
                else:
                    z = r.z0 + t * r.d
                    x = r.x0 - 0.8 if side == 2 else r.x1 + 0.8
                    face = 90.0 if side == 2 else 270.0
                kind = "street_light" if k % 2 == 0 else "bench"
                self.try_prop(kind, x, z, face if kind == "bench" else (face + 180.0) % 360.0, GRASS_Y)
        # Trees on the lawns, clear of paths, the fountain square and the first walk.
        for a in range(int(i.w // 7.0)):
            for b in range(int(i.d // 7.0)):
                if rng.random() < 0.45:
                    continue
                x = i.x0 + 3.5 + a * 7.0 + rng.uniform(-2.0, 2.0)
                z = i.z0 + 3.5 + b * 7.0 + rng.uniform(-2.0, 2.0)
                kind = "tree_cone" if rng.random() < 0.35 else "tree_round"
                self.try_tree(x, z, GRASS_Y, kind)

    # ---- promenade, verges --------------------------------------------------------
    def build_promenade(self):
        p = self.promenade["rect"]
        for k in range(int((p.x1 - p.x0) // 16.0)):
            x = p.x0 + 8.0 + k * 16.0
            self.try_tree(x, 628.0, SIDEWALK_Y, "tree_palm")
            if k % 2 == 0:
                self.try_prop("street_light", x + 8.0, 621.0, 0.0, SIDEWALK_Y)
            else:
                self.try_prop("bench", x + 8.0, 622.2, 180.0, SIDEWALK_Y)
                if k % 4 == 1:
                    self.try_prop("bin", x + 10.0, 622.0, 0.0, SIDEWALK_Y)
        for k in range(int((p.x1 - p.x0) // 8.0)):
            self.try_prop("bollard", p.x0 + 4.0 + k * 8.0, 620.4, 0.0, SIDEWALK_Y)
        self.landmarks.append({"name": "sea", "center": [r2((BOUNDS[0] + BOUNDS[2]) / 2), 580.0]})

    def build_verges(self):
        for b in self.blocks:
            if b["kind"] != "verge":
                continue
            i = b["interior"]
            horizontal = i.w > i.d
            length = i.w if horizontal else i.d
            n = int(length // 9.0)
            for k in range(n):
                t = (k + 0.5) / n + rng.uniform(-0.01, 0.01)
                across_t = rng.uniform(0.35, 0.65)
                x = i.x0 + (t if horizontal else across_t) * i.w
                z = i.z0 + (across_t if horizontal else t) * i.d
                kind = "tree_cone" if rng.random() < 0.5 else "tree_round"
                self.try_tree(x, z, GRASS_Y, kind)

    # ---- street furniture ------------------------------------------------------------
    def kerb_run(self, e):
        """An edge's start, its direction and right-hand side, and the stretch of it
        (from t0 to t1 along it) that keeps 3 m clear of the pavements at both ends."""
        a, b = self.nodes[e["from"]], self.nodes[e["to"]]
        length = math.hypot(b[0] - a[0], b[1] - a[1])
        dx, dz = (b[0] - a[0]) / length, (b[1] - a[1]) / length
        rx, rz = right_of(dx, dz)
        t0 = self.trim(e, e["from"]) + SIDEWALK + 3.0
        t1 = length - self.trim(e, e["to"]) - SIDEWALK - 3.0
        return a, dx, dz, rx, rz, t0, t1

    def build_street_furniture(self):
        for e_id, e in enumerate(self.edges):
            a, dx, dz, rx, rz, t0, t1 = self.kerb_run(e)
            h = hw(e["lanes"])
            for side in (1.0, -1.0):
                stagger = 0.0 if side > 0 else 14.0
                n = int((t1 - t0 - stagger) // 28.0) + 1
                face = heading_of(-rx * side, -rz * side)  # lamps lean over the road
                for k in range(n):
                    t = t0 + stagger + k * 28.0
                    if t > t1:
                        break
                    off = h + 0.45
                    self.try_prop("street_light", a[0] + dx * t + rx * off * side, a[1] + dz * t + rz * off * side,
                                  face, SIDEWALK_Y)
                    # Bins and hydrants in the strip by the kerb, between lamps.
                    if k % 3 == 1:
                        off2 = h + 0.5
                        kind = "hydrant" if (k // 3 + e_id) % 2 == 0 else "bin"
                        self.try_prop(kind, a[0] + dx * (t + 14.0) + rx * off2 * side,
                                      a[1] + dz * (t + 14.0) + rz * off2 * side, face, SIDEWALK_Y)
        # Bollards keep cars off the square along Station Road and Park Street.
        b = self.block_at(3, 4)
        r = b["rect"]
        for k in range(int((r.d - 8.0) // 4.0)):
            self.try_prop("bollard", r.x0 + 0.35, r.z0 + 4.0 + k * 4.0, 0.0, SIDEWALK_Y)
        for k in range(int((r.w - 8.0) // 4.0)):
            self.try_prop("bollard", r.x0 + 4.0 + k * 4.0, r.z1 - 0.35, 0.0, SIDEWALK_Y)

    # ---- cones and small signs (they fall over when run into, as bins do) -------------
    def build_cones_and_signs(self):
        """A parking sign by the kerb at each end of every sixth street, and a short row of
        cones round works on the pavement edge of a few. Placed last and
        without the random source, so nothing else in the city moves for them."""
        for e_id, e in enumerate(self.edges):
            a, dx, dz, rx, rz, t0, t1 = self.kerb_run(e)
            off = hw(e["lanes"]) + 0.5
            for side in (1.0, -1.0):
                face = heading_of(rx * side, rz * side)  # the plate faces the pavement
                if e_id % 6 == 0 and t1 - t0 > 20.0:
                    t = t0 + (7.0 if side > 0 else t1 - t0 - 7.0)
                    self.try_prop("sign", a[0] + dx * t + rx * off * side, a[1] + dz * t + rz * off * side,
                                  face, SIDEWALK_Y)
                if e_id % 5 == 2 and side > 0 and t1 - t0 > 12.0:
                    mid = 0.5 * (t0 + t1)
                    for k in range(5):
                        t = mid - 3.0 + k * 1.5
                        self.try_prop("cone", a[0] + dx * t + rx * off * side, a[1] + dz * t + rz * off * side,
                                      0.0, SIDEWALK_Y)

    # ---- props ------------------------------------------------------------------------
    PROP_RADIUS = {"tree_round": 0.35, "tree_cone": 0.3, "tree_palm": 0.3, "street_light": 0.2,
                   "bench": 1.0, "bin": 0.35, "hydrant": 0.3, "bollard": 0.15, "fountain": 6.0,
                   "cone": 0.18, "sign": 0.12}

    def ground_y(self, x, z):
        """The height of the ground a prop stands on, as the game's surface query gives it."""
        for rr in self.road_rects:
            if rr.contains(x, z):
                return ROAD_Y
        for b in self.blocks:
            if not b["rect"].contains(x, z):
                continue
            if not b["interior"].contains(x, z):
                return SIDEWALK_Y
            if any(p.contains(x, z) for p in getattr(self, "paths_all", [])):
                return SIDEWALK_Y
            if any(l["block"] == b["id"] and lot_rect(l).contains(x, z) for l in self.lots):
                return SIDEWALK_Y
            return GRASS_Y if b["ground"] == "grass" else SIDEWALK_Y
        return SIDEWALK_Y

    def add_prop(self, kind, x, z, heading, scale, y):
        y = self.ground_y(x, z)
        self.props.append({"kind": kind, "position": [r2(x), r2(y), r2(z)], "heading": r2(heading % 360.0),
                           "scale": r2(scale)})

    def prop_clear(self, kind, x, z, keep):
        if not BOUNDS_RECT.contains(x, z, 1.0):
            return False
        if in_walk(x, z, 2.5 + self.PROP_RADIUS[kind]):
            return False
        for rr in self.road_rects:
            if rr.distance(x, z) < self.PROP_RADIUS[kind]:
                return False
        for r in self.reserved:
            if r.distance(x, z) < keep:
                return False
        for r in self.building_rects():
            if r.distance(x, z) < keep:
                return False
        for p in self.props:
            px, _, pz = p["position"]
            if math.hypot(px - x, pz - z) < self.PROP_RADIUS[kind] + self.PROP_RADIUS[p["kind"]] + 0.4:
                return False
        return True

    def try_prop(self, kind, x, z, heading, y):
        # Nothing on the zebra crossings or the corners where walkers gather.
        for c in self.crossing_list:
            if math.hypot(c["center"][0] - x, c["center"][1] - z) < c["width"] * 0.5 + 2.0:
                return False
        for path in getattr(self, "path_rects", []):
            if kind != "bench" and path.contains(x, z, -0.3):
                return False
        if not self.prop_clear(kind, x, z, 0.6):
            return False
        self.add_prop(kind, x, z, heading, 1.0, y)
        return True

    def try_tree(self, x, z, y, kind=None, r=None):
        r = r or rng
        if kind is None:
            kind = "tree_round" if r.random() < 0.7 else "tree_cone"
        for path in getattr(self, "path_rects", []):
            if path.distance(x, z) < 2.5:
                return False
        if not self.prop_clear(kind, x, z, 3.0):
            return False
        for p in self.props:
            if p["kind"].startswith("tree"):
                if math.hypot(p["position"][0] - x, p["position"][2] - z) < 4.5:
                    return False
        # Trees stay off sidewalks: their crowns would hang over walkers.
        for blk in self.blocks:
            if blk["rect"].contains(x, z):
                if not blk["interior"].contains(x, z, 1.5):
                    return False
        self.add_prop(kind, x, z, r.uniform(0.0, 360.0), r.uniform(0.85, 1.2), y)
        return True

    # ---- variety: car parks, courts, small squares, flower beds ---------------------------
    def add_area(self, block, rect, kind):
        """A flat area laid in a block; beds lie on the lawn, the rest are paved."""
        entry = dict({"block": block["id"], "kind": kind}, **rect.json())
        self.paths.append(entry)
        self.path_rects.append(rect)
        if kind != "bed":
            self.paths_all.append(rect)

    def clear_props(self, rect):
        self.props = [p for p in self.props if not rect.grow(self.PROP_RADIUS[p["kind"]] + 0.3).contains(p["position"][0], p["position"][2])]

    def area_free(self, rect, ignore=()):
        if any(rect.overlaps(x) for x in self.reserved):
            return False
        if any(rect.overlaps(p) for p in self.paths_all + self.path_rects):
            return False
        for b in self.buildings:
            if b in ignore:
                continue
            if any(rect.overlaps(r) for r in b["_all"]):
                return False
        return not in_walk(rect.cx, rect.cz, 0.0) and segment_distance_rect(rect, WALK) > 2.0

    def remove_building(self, b):
        self.buildings.remove(b)

    def vary_blocks(self):
        for b in self.blocks:
            if b["kind"] != "buildings":
                continue
            d, cell = b["district"], b.get("cell")
            # Car parks behind the shops: more of them inland than by the sea.
            if d in ("east", "uptown", "seaside") and cell != (8, 5) and look.random() < (0.35 if d == "seaside" else 0.55):
                self.car_park(b, 22.0 if d == "seaside" else 24.0)
            elif d == "apartments":
                self.court_in(b, b["interior"].inset(1.0 + 13.0 + 3.0), 18.0, 30.0)
            elif d == "houses" and look.random() < 0.35:
                self.court_in(b, b["interior"].inset(23.0 + 3.0), 14.0, 24.0)
            elif d in ("downtown", "midtown") and cell != (5, 3) and look.random() < 0.45:
                self.pocket_square(b)
        self.flower_beds()

    def car_park(self, block, depth):
        """The courtyard behind the street fronts as a car park, reached by a
        drive where one of the fronts gives way."""
        i = block["interior"]
        park = Rect(i.x0 + depth + 1.0, i.z0 + depth + 1.0, i.x1 - depth - 1.0, i.z1 - depth - 1.0)
        if park.w < 16.0 or park.d < 16.0:
            return
        side = look.choice(["s", "n"])
        row = Rect(i.x0, i.z0, i.x1, i.z0 + depth) if side == "s" else Rect(i.x0, i.z1 - depth, i.x1, i.z1)
        fronts = [b for b in self.buildings if b["block"] == block["id"] and b["_rects"]
                  and all(row.contains(r.cx, r.cz) for r in b["_rects"])
                  and park.x0 + 4.0 <= b["_rects"][0].cx <= park.x1 - 4.0]
        if not fronts:
            return
        front = min(fronts, key=lambda b: abs(b["_rects"][0].cx - park.cx))
        x = front["_rects"][0].cx
        drive = (Rect(x - 3.5, i.z0, x + 3.5, park.z0) if side == "s" else Rect(x - 3.5, park.z1, x + 3.5, i.z1))
        if not self.area_free(drive, ignore=[front]) or not self.area_free(park):
            return
        self.remove_building(front)
        for r in (drive, park):
            self.clear_props(r)
            self.add_area(block, r, "parking")
        # Trees where the front stood, either side of the drive.
        y = GRASS_Y if block["ground"] == "grass" else SIDEWALK_Y
        for dx in (-7.0, 7.0):
            self.try_tree(x + dx, row.cz, y, "tree_round", r=look)

    def court_in(self, block, space, w, d):
        """A sports court in the middle of a courtyard, clear of its trees."""
        if space.w < w + 2.0 or space.d < d + 2.0:
            w, d = d, w
            if space.w < w + 2.0 or space.d < d + 2.0:
                return
        court = Rect(space.cx - w / 2, space.cz - d / 2, space.cx + w / 2, space.cz + d / 2)
        if not self.area_free(court):
            return
        self.clear_props(court.grow(1.5))
        self.add_area(block, court, "court")

    def pocket_square(self, block):
        """One downtown building gives way to a small paved square with trees and benches."""
        i = block["interior"]
        mine = [b for b in self.buildings if b["block"] == block["id"] and b["_rects"] and not b.get("name")]
        look.shuffle(mine)
        for b in mine:
            rs = b["_all"]
            box = Rect(min(r.x0 for r in rs), min(r.z0 for r in rs), max(r.x1 for r in rs), max(r.z1 for r in rs)).grow(1.0)
            box = Rect(max(box.x0, i.x0 + 0.5), max(box.z0, i.z0 + 0.5), min(box.x1, i.x1 - 0.5), min(box.z1, i.z1 - 0.5))
            if box.w < 14.0 or box.d < 14.0 or box.w * box.d > 1400.0:
                continue
            if not self.area_free(box, ignore=[b]):
                continue
            self.remove_building(b)
            self.clear_props(box)
            self.add_area(block, box, "plaza")
            inner = box.inset(3.0)
            for x, z in ((inner.x0, inner.z0), (inner.x1, inner.z0), (inner.x0, inner.z1), (inner.x1, inner.z1)):
                self.add_prop("tree_round", x, z, look.uniform(0.0, 360.0), look.uniform(0.9, 1.15), SIDEWALK_Y)
            for dz, face in ((-1.0, 0.0), (1.0, 180.0)):
                self.add_prop("bench", box.cx, box.cz + dz * (box.d / 2 - 3.0), face, 1.0, SIDEWALK_Y)
            return

    def flower_beds(self):
        """Beds of flowers on the lawn round the fountain square, between its gates."""
        i = self.park["interior"]
        cx, cz = (i.x0 + i.x1) / 2, (i.z0 + i.z1) / 2
        half, gate, gap, width = 15.0, 2.5, 0.8, 1.8
        for sign in (-1.0, 1.0):
            for lo, hi in ((-half - gap - width, -gate - 1.5), (gate + 1.5, half + gap + width)):
                # Along the south and north sides, then the west and east ones.
                z0 = cz + sign * (half + gap)
                self.add_area(self.park, Rect(cx + lo, min(z0, z0 + sign * width), cx + hi, max(z0, z0 + sign * width)), "bed")
                x0 = cx + sign * (half + gap)
                lo2, hi2 = max(lo, -half), min(hi, half)
                self.add_area(self.park, Rect(min(x0, x0 + sign * width), cz + lo2, max(x0, x0 + sign * width), cz + hi2), "bed")

    def dress_buildings(self):
        """How each building's walls, doors, signs and roofs look."""
        for b in self.buildings:
            d = b["district"]
            tallest = max(p["storeys"] for p in b["parts"])
            gable = b["parts"][0].get("roof") == "gable"
            if b.get("name") == "tower":
                b["facade"], b["accent"] = "grid", "#2f4a7a"
                continue
            if d == "residential":
                b["facade"] = "house" if gable else "punched"
                b["accent"] = look.choice(DOORS) if gable else look.choice(ACCENTS)
                continue
            if d == "downtown":
                b["facade"] = "grid" if tallest >= 13 and look.random() < 0.25 else "ribbon"
                if look.random() < 0.5:
                    b["windows"] = look.choice(OFFICE_GLASS)
            elif d in ("square", "midtown"):
                b["facade"] = look.choice(["ribbon", "punched"])
            else:
                b["facade"] = "punched" if look.random() < 0.7 else "ribbon"
            b["accent"] = look.choice(ACCENTS)
            if not gable:
                roll = look.random()
                if d in ("downtown", "midtown", "square", "uptown") and roll < 0.15:
                    b["roof"] = GREEN_ROOF
                elif roll < 0.25:
                    b["roof"] = look.choice(DARK_ROOFS)

    # ---- output -------------------------------------------------------------------------
    def generate(self):
        self.build_network()
        self.crossing_list = self.crossings()
        self.build_lanes()
        self.build_blocks()
        self.reserve_places()
        self.build_park()
        self.build_buildings()
        self.build_promenade()
        self.build_street_furniture()
        self.build_verges()
        self.vary_blocks()
        self.build_cones_and_signs()
        self.dress_buildings()
        self.districts = district_areas(self)

    def to_json(self):
        doc = {
            "format": 1,
            "bounds": {"min": [BOUNDS[0], BOUNDS[1]], "max": [BOUNDS[2], BOUNDS[3]]},
            "heights": {"road": ROAD_Y, "sidewalk": SIDEWALK_Y, "grass": GRASS_Y},
            "lane_width": LANE,
            "sidewalk_width": SIDEWALK,
            "storey_height": STOREY,
            "player_start": {"position": list(PLAYER_START[0]), "heading": PLAYER_START[1]},
            "car_start": {"position": list(CAR_START[0]), "heading": CAR_START[1]},
            "nodes": [{"x": r2(x), "z": r2(z)} for x, z in self.nodes],
            "edges": [{"name": e["name"], "from": e["from"], "to": e["to"],
                       "lanes_forward": e["lanes"], "lanes_backward": e["lanes"]} for e in self.edges],
            "crossings": self.crossing_list,
            "lanes": [lane_json(lane) for lane in self.lanes],
            "road_points": self.road_points(),
            "blocks": [dict({"kind": b["kind"], "district": b["district"], "ground": b["ground"]},
                            **b["rect"].json()) for b in self.blocks],
            "paths": self.paths,
            "buildings": [{k: v for k, v in b.items() if not k.startswith("_")} for b in self.buildings],
            "lots": self.lots,
            "garage": self.garage,
            "landmarks": self.landmarks,
            "districts": self.districts,
            "props": self.props,
            "shore": SHORE,
            "sea": SEA,
        }
        return doc


BOUNDS_RECT = Rect(*BOUNDS)


def lot_rect(lot):
    (cx, cz), (w, d) = lot["center"], lot["size"]
    return Rect(cx - w / 2, cz - d / 2, cx + w / 2, cz + d / 2)


def lane_json(lane):
    out = {}
    if "edge" in lane:
        out["edge"] = lane["edge"]
        out["forward"] = lane["forward"]
        out["index"] = lane["index"]
    else:
        out["node"] = lane["node"]
        out["turn"] = lane["turn"]
    out["points"] = [[r2(x), r2(z)] for x, z in lane["points"]]
    out["next"] = lane["next"]
    return out


def district_areas(city):
    areas = {}
    for b in city.blocks:
        d = {"houses": "residential", "apartments": "residential", "square": "downtown",
             "midtown": "downtown"}.get(b["district"], b["district"])
        r = b["rect"]
        if d in areas:
            a = areas[d]
            areas[d] = Rect(min(a.x0, r.x0), min(a.z0, r.z0), max(a.x1, r.x1), max(a.z1, r.z1))
        else:
            areas[d] = r
    return [dict({"name": k}, **areas[k].json()) for k in sorted(areas)]


def split_range(a, b, n, gap):
    size = (b - a - gap * (n - 1)) / n
    return [(a + k * (size + gap), a + k * (size + gap) + size) for k in range(n)]


def rect_subtract(r, hole):
    if not r.overlaps(hole):
        return [r]
    out = []
    if hole.x0 > r.x0:
        out.append(Rect(r.x0, r.z0, hole.x0, r.z1))
    if hole.x1 < r.x1:
        out.append(Rect(hole.x1, r.z0, r.x1, r.z1))
    x0, x1 = max(r.x0, hole.x0), min(r.x1, hole.x1)
    if hole.z0 > r.z0:
        out.append(Rect(x0, r.z0, x1, hole.z0))
    if hole.z1 < r.z1:
        out.append(Rect(x0, hole.z1, x1, r.z1))
    return [o for o in out if o.w > 0.01 and o.d > 0.01]


def segment_distance_rect(r, seg):
    ax, az, bx, bz = seg
    best = 1e9
    for k in range(91):
        t = k / 90.0
        best = min(best, r.distance(ax + (bx - ax) * t, az + (bz - az) * t))
    return best


def nearest_street_heading(interior, lot):
    gaps = [(lot.z0 - interior.z0, 180.0), (interior.z1 - lot.z1, 0.0),
            (lot.x0 - interior.x0, 270.0), (interior.x1 - lot.x1, 90.0)]
    return min(gaps)[1]


def along(lot, heading):
    return lot.w if heading in (0.0, 180.0) else lot.d


def across(lot, heading):
    return lot.d if heading in (0.0, 180.0) else lot.w


def place_in_lot(lot, heading, w, d, setback, slide):
    """A w (along the street) by d rect set back from the lot's street side."""
    if heading == 180.0:
        cx = lot.cx + slide
        return Rect(cx - w / 2, lot.z0 + setback, cx + w / 2, lot.z0 + setback + d)
    if heading == 0.0:
        cx = lot.cx + slide
        return Rect(cx - w / 2, lot.z1 - setback - d, cx + w / 2, lot.z1 - setback)
    if heading == 270.0:
        cz = lot.cz + slide
        return Rect(lot.x0 + setback, cz - w / 2, lot.x0 + setback + d, cz + w / 2)
    cz = lot.cz + slide
    return Rect(lot.x1 - setback - d, cz - w / 2, lot.x1 - setback, cz + w / 2)


def lot_point(lot, heading, along_t, back_t):
    """A point in the lot: along_t in -0.5..0.5 along the street, back_t 0 at the street."""
    if heading == 180.0:
        return lot.cx + along_t * lot.w, lot.z0 + back_t * lot.d
    if heading == 0.0:
        return lot.cx + along_t * lot.w, lot.z1 - back_t * lot.d
    if heading == 270.0:
        return lot.x0 + back_t * lot.w, lot.cz + along_t * lot.d
    return lot.x1 - back_t * lot.w, lot.cz + along_t * lot.d


def side_wing(r, heading, w, d):
    """A wing w wide beside the house's right end, d deep, flush with its front."""
    if heading == 180.0:
        return Rect(r.x1, r.z0, r.x1 + w, r.z0 + d)
    if heading == 0.0:
        return Rect(r.x0 - w, r.z1 - d, r.x0, r.z1)
    if heading == 270.0:
        return Rect(r.x0, r.z0 - w, r.x0 + d, r.z0)
    return Rect(r.x1 - d, r.z1, r.x1, r.z1 + w)


def l_shape(lot, heading, s_front, s_wing):
    """A slab along the street side and a wing down one side of the lot."""
    depth = min(across(lot, heading) * 0.45, 14.0)
    wing_w = min(along(lot, heading) * 0.45, 12.0)
    if heading == 180.0:
        front = Rect(lot.x0, lot.z0, lot.x1, lot.z0 + depth)
        wing = Rect(lot.x0, lot.z0 + depth, lot.x0 + wing_w, lot.z1)
    elif heading == 0.0:
        front = Rect(lot.x0, lot.z1 - depth, lot.x1, lot.z1)
        wing = Rect(lot.x1 - wing_w, lot.z0, lot.x1, lot.z1 - depth)
    elif heading == 270.0:
        front = Rect(lot.x0, lot.z0, lot.x0 + depth, lot.z1)
        wing = Rect(lot.x0 + depth, lot.z1 - wing_w, lot.x1, lot.z1)
    else:
        front = Rect(lot.x1 - depth, lot.z0, lot.x1, lot.z1)
        wing = Rect(lot.x0, lot.z0, lot.x1 - depth, lot.z0 + wing_w)
    return [(front, heading, 0.0, s_front, "flat"), (wing, heading, 0.0, s_wing, "flat")]


def write_json(doc, path):
    """One list item per line: small enough to diff, compact enough to load fast."""
    lines = ["{"]
    keys = list(doc.keys())
    for n, k in enumerate(keys):
        v = doc[k]
        comma = "," if n + 1 < len(keys) else ""
        if isinstance(v, list) and v and isinstance(v[0], dict):
            lines.append(f'  "{k}": [')
            for m, item in enumerate(v):
                c = "," if m + 1 < len(v) else ""
                lines.append("    " + json.dumps(item, separators=(",", ":")) + c)
            lines.append("  ]" + comma)
        else:
            lines.append(f'  "{k}": ' + json.dumps(v, separators=(",", ":")) + comma)
    lines.append("}")
    text = "\n".join(lines) + "\n"
    return text


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    out = os.path.join(root, "content", "data", "city.json")
    city = CityGen()
    city.generate()
    text = write_json(city.to_json(), out)
    if "--check" in sys.argv:
        with open(out, encoding="utf-8") as f:
            if f.read() != text:
                print(f"{out} is out of date: run scripts/gen_city.py", file=sys.stderr)
                return 1
        return 0
    os.makedirs(os.path.dirname(out), exist_ok=True)
    with open(out, "w", encoding="utf-8") as f:
        f.write(text)
    print(f"wrote {out}: {len(city.nodes)} nodes, {len(city.edges)} edges, {len(city.lanes)} lanes, "
          f"{len(city.blocks)} blocks, {len(city.buildings)} buildings, {len(city.props)} props, "
          f"{len(city.lots)} lots, {len(text) // 1024} KiB")
    return 0


if __name__ == "__main__":
    sys.exit(main())
