#!/usr/bin/env python3
"""Writes content/templates/levels/freedrive_town.json: the town of the free-drive grounds.

A main street runs east-west at z = 165 with shops, houses, flats and office blocks on both
sides, joined to the start by a road running north along x = 0; both have white edge lines and
a dashed centre line, pavements and lamp posts. Trees stand on the grass tiles. Kept clear:
the start area and the road north of it (|x| < 10, so cars driven straight ahead meet
nothing), the ramp's landing to the north of it, the wall and crates, the crash corner, the
east and west start points' run-in along z = 0, and the race drivers' loop in the south half.

Run from the repository root: scripts/make-town.py
"""
import os
import random
import sys

sys.path.insert(0, os.path.dirname(__file__))
from props import block, count_renderers, place, scatter_trees, write_json  # noqa: E402

STREET_Z = 165.0        # centre line of the main street
STREET_HALF = 7.0       # m of asphalt either side of its centre
STREET_END = 150.0      # m east and west of x = 0
ROAD_HALF = 9.0         # m of asphalt either side of the north road's centre (x = 0)
ROAD_FROM = -40.0       # the road's markings start here, south of the start line
GRASS_ROW = (50.0, 150.0)  # z span of the grass tile the north road crosses
LINE = 0.15             # m, width of painted lines
DASH, GAP = 3.0, 6.0    # m of the centre line's dashes and the gaps between them
PAVEMENT = 6.0          # m of pavement between a road's edge and the buildings


def surface(name, x0, x1, z0, z1):
    """Asphalt laid 1 cm proud of the ground tiles (a coplanar face would leave the wheels'
    rays to pick either), with a collider so it drives as asphalt over the grass."""
    return block(name, "materials/ground_asphalt", ((x0 + x1) / 2, -0.09, (z0 + z1) / 2), (x1 - x0, 0.2, z1 - z0), solid=True)


def paint(name, x0, x1, z0, z1, top):
    return block(name, "materials/road_marking", ((x0 + x1) / 2, top - 0.004, (z0 + z1) / 2), (x1 - x0, 0.008, z1 - z0))


def top_at(z):
    """Height of the road surface under the north road at `z`: the tile, or the laid asphalt."""
    return 0.018 if GRASS_ROW[0] <= z <= GRASS_ROW[1] + 8 else 0.008


def markings():
    out = []
    # The north road: dashes along x = 0 and edge lines, from the start to the street's edge.
    north_end = STREET_Z - STREET_HALF
    z = ROAD_FROM
    while z + DASH <= north_end:
        out.append(paint("CentreDash", -LINE / 2, LINE / 2, z, z + DASH, top_at(z + DASH / 2)))
        z += DASH + GAP
    for side in (-1, 1):
        x = side * (ROAD_HALF - 0.5)
        out.append(paint("EdgeLine", x - LINE / 2, x + LINE / 2, ROAD_FROM, GRASS_ROW[0], 0.008))
        out.append(paint("EdgeLine", x - LINE / 2, x + LINE / 2, GRASS_ROW[0], north_end, 0.018))
    # The main street: dashes along z = STREET_Z, edge lines broken at the junction.
    for side in (-1, 1):
        x = side * (ROAD_HALF + 2)
        while abs(x) + DASH <= STREET_END - 2:
            out.append(paint("CentreDash", min(x, x + side * DASH), max(x, x + side * DASH), STREET_Z - LINE / 2,
                             STREET_Z + LINE / 2, 0.018))
            x += side * (DASH + GAP)
        for edge in (-1, 1):
            z = STREET_Z + edge * (STREET_HALF - 0.5)
            x0, x1 = (ROAD_HALF, STREET_END - 1) if side > 0 else (-STREET_END + 1, -ROAD_HALF)
            out.append(paint("EdgeLine", x0, x1, z - LINE / 2, z + LINE / 2, 0.018))
    return {"name": "Markings", "children": out}


def roads():
    out = [surface("NorthRoad", -ROAD_HALF, ROAD_HALF, GRASS_ROW[0], STREET_Z - STREET_HALF),
           surface("MainStreet", -STREET_END, STREET_END, STREET_Z - STREET_HALF, STREET_Z + STREET_HALF)]
    # Pavements: painted only, so a car that mounts one just drives on the ground below.
    for side in (-1, 1):
        x0, x1 = sorted((side * (ROAD_HALF + 0.3), side * (ROAD_HALF + 0.3 + PAVEMENT - 1)))
        out.append(paint("Pavement", x0, x1, GRASS_ROW[0], STREET_Z - STREET_HALF - 0.3, 0.012))
        ex0, ex1 = sorted((side * (ROAD_HALF + 0.3), side * STREET_END))
        for edge in (-1, 1):
            z0, z1 = sorted((STREET_Z + edge * (STREET_HALF + 0.3), STREET_Z + edge * (STREET_HALF + PAVEMENT)))
            out.append(paint("Pavement", ex0, ex1, z0, z1, 0.022))
    for p in out[2:]:
        p["components"][1]["Materials"] = ["materials/pavement"]
    return {"name": "Roads", "children": out}


# (template, width along the street) in order from the north road outwards, per side of the street.
ROWS = {
    ("north", 1): [("shop", 16), ("apartments", 14), ("office", 20), ("house_plaster", 9)],
    ("north", -1): [("office", 20), ("shop", 16), ("house_brick", 10), ("apartments", 14)],
    # East of the north road the ramp's landing runs north: the row starts beyond it.
    ("south", 1): [("gap", 22), ("house_brick", 10), ("shop", 16), ("house_plaster", 9)],
    ("south", -1): [("apartments", 14), ("house_plaster", 9), ("shop", 16)],
}
DEPTH = {"shop": 10, "apartments": 12, "office": 14, "house_plaster": 9, "house_brick": 10}


def buildings():
    out = []
    for (row, side), entries in ROWS.items():
        x = ROAD_HALF + PAVEMENT + 1
        for template, width in entries:
            if x + width > STREET_END - 4:
                break
            if template != "gap":
                depth = DEPTH[template]
                front = STREET_Z + (STREET_HALF + PAVEMENT + 0.5) * (1 if row == "north" else -1)
                z = front + depth / 2 if row == "north" else front - depth / 2
                out.append(place("templates/props/" + template, side * (x + width / 2), z, 180 if row == "north" else 0))
            x += width + 3
    return {"name": "Buildings", "children": out}


def lamps():
    out = []
    for z in (70, 100, 130):
        for side in (-1, 1):
            out.append(place("templates/props/lamp_post", side * (ROAD_HALF + 1.5), z + (15 if side > 0 else 0),
                             -90 * side))
    for x in range(25, int(STREET_END) - 20, 40):
        for side in (-1, 1):
            out.append(place("templates/props/lamp_post", side * x, STREET_Z - STREET_HALF - 1.5, 0))
            out.append(place("templates/props/lamp_post", side * (x + 15), STREET_Z + STREET_HALF + 1.5, 180))
    return {"name": "Lamps", "children": out}


def barriers():
    """Crash rails across both ends of the main street."""
    out = []
    for side in (-1, 1):
        for k in (-1, 0, 1):
            out.append(place("templates/props/armco", side * (STREET_END + 1), STREET_Z + k * 4, 90))
    return {"name": "StreetEnds", "children": out}


# Rectangles (x0, x1, z0, z1) of grass to plant and how many trees each gets.
GROVES = [
    ((-145, -60, 18, 45), 5), ((-145, -60, -45, -18), 4),
    ((60, 145, 18, 45), 5), ((60, 145, -45, -18), 4),
    ((-46, -18, 55, 105), 5),
    ((-145, -55, 205, 245), 4), ((55, 145, 205, 245), 4),
    ((-150, 150, -200, -92), 10),  # inside the race drivers' loop, 20 m clear of it
]
TREE_SPACING = 9.0


def trees():
    return {"name": "Trees", "children": scatter_trees(random.Random(7), GROVES, TREE_SPACING)}


def main():
    root = {"name": "Town", "children": [roads(), markings(), buildings(), lamps(), barriers(), trees()]}
    here = os.path.dirname(__file__)
    out = os.path.join(here, "..", "content", "templates", "levels", "freedrive_town.json")
    header = ("// The town of the free-drive grounds (generated by scripts/make-town.py; edit the layout there):\n"
              "// a main street at z = 165 with buildings on both sides, a road north to it from the start,\n"
              "// white lines, pavements, lamp posts, crash rails at the street's ends and trees on the grass.\n")
    write_json(out, header, {"type": "Template", "root": root})
    print("%d renderers" % count_renderers(root, os.path.join(here, "..", "content")))


if __name__ == "__main__":
    main()
