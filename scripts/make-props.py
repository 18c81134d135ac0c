#!/usr/bin/env python3
"""Writes the prop templates under content/templates/props/: houses, shops and office blocks
with window bands, trees, lamp posts, crash rails, fences and a grandstand, all from the shared
box and slab meshes so a level of them costs a few meshes and materials.

Every prop stands on its origin (y = 0 is the ground) with its front towards +z. The ones a car
can hit carry static colliders (no rigid body: they never move).

Run from the repository root: scripts/make-props.py
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
from props import block, post, solid, write_json  # noqa: E402

OUT = os.path.join(os.path.dirname(__file__), "..", "content", "templates", "props")


def window_grid(width, depth, floors, floor_height, wall, glass, first=0):
    """Windows of every floor as bands of glass a little proud of the walls, cut into panes by
    wall-coloured piers in front of them: a floor band and a pier each cost one renderer, however
    many windows they make."""
    out = []
    for floor in range(first, floors):
        y = floor * floor_height + floor_height * 0.55
        material = glass[floor % len(glass)]
        out.append(block("Windows%d" % floor, material, (0, y, 0), (width + 0.12, floor_height * 0.45, depth + 0.12)))
    bottom, top = first * floor_height + floor_height * 0.3, floors * floor_height - floor_height * 0.2
    height, mid = top - bottom, (top + bottom) / 2
    bays_x = max(2, int(round(width / 4.5)))
    for i in range(bays_x + 1):
        x = -width / 2 + 0.35 + (width - 0.7) * i / bays_x
        out.append(block("PierX", wall, (x, mid, 0), (0.7, height, depth + 0.2)))
    bays_z = max(2, int(round(depth / 4.5)))
    for i in range(1, bays_z):
        z = -depth / 2 + depth * i / bays_z
        out.append(block("PierZ", wall, (0, mid, z), (width + 0.2, height, 0.7)))
    return out


def pitched_roof(width, depth, eaves, pitch=30.0):
    """Two slabs meeting over the ridge along z."""
    half = width / 2 + 0.3
    slope = half / math.cos(math.radians(pitch))
    rise = half * math.tan(math.radians(pitch))
    y = eaves + rise / 2 + 0.1
    return [block("RoofLeft", "materials/roof_tiles", (-half / 2, y, 0), (slope, 0.2, depth + 0.6), (0, 0, pitch)),
            block("RoofRight", "materials/roof_tiles", (half / 2, y, 0), (slope, 0.2, depth + 0.6), (0, 0, -pitch))]


def building(name, width, depth, floors, floor_height, wall, glass, roof, shop=False):
    height = floors * floor_height
    children = [block("Walls", wall, (0, height / 2, 0), (width, height, depth), solid=True)]
    if shop:
        # A lit shop front across the ground floor, its door in the middle.
        children.append(block("ShopWindow", "materials/window_lit", (0, 1.6, depth / 2), (width - 1.5, 2.4, 0.16)))
        children += window_grid(width, depth, floors, floor_height, wall, glass, first=1)
    else:
        children += window_grid(width, depth, floors, floor_height, wall, glass)
    children.append(block("Door", "materials/wood", (0, 1.1, depth / 2 + 0.04), (1.4, 2.2, 0.12)))
    if roof == "pitched":
        children += pitched_roof(width, depth, height)
    else:
        children.append(block("Parapet", "materials/roof_tiles", (0, height + 0.2, 0), (width + 0.3, 0.4, depth + 0.3)))
    return {"name": name, "children": children}


def tree(name, trunk_height, crowns, material):
    """`crowns`: (base height, height, width) m of each faceted tier, bottom up."""
    children = [post("Trunk", "materials/bark", (0, 0, 0), trunk_height + crowns[0][1] / 2, 0.4)]
    for i, (base, height, width) in enumerate(crowns):
        children.append(post("Crown%d" % i, material, (0, base, 0), height, width, mesh="meshes/crown"))
    return {"name": name, "components": [{"type": "CapsuleCollider", "Radius": 0.25, "Height": trunk_height + 1,
                                          "Direction": 1, "Center": [0, (trunk_height + 1) / 2, 0]}],
            "children": children}


def lamp_post():
    """A 6 m post with its lamp reaching 1.3 m out over the road in front (+z)."""
    return {"name": "LampPost", "components": [{"type": "CapsuleCollider", "Radius": 0.12, "Height": 6,
                                                "Direction": 1, "Center": [0, 3, 0]}],
            "children": [post("Post", "materials/steel", (0, 0, 0), 6, 0.16),
                         block("Arm", "materials/steel", (0, 5.95, 0.7), (0.1, 0.1, 1.5)),
                         block("Lamp", "materials/street_lamp", (0, 5.85, 1.3), (0.35, 0.12, 0.6))]}


def rail(name, length, material, rails, rail_height, height, depth):
    """A run of `length` m along x: posts at the ends and rails `rail_height` m deep at the
    heights in `rails` (m); one collider `height` x `depth` m for the whole run."""
    children = [solid("Collider", (0, height / 2, 0), (length, height, depth))]
    for x in (-length / 2 + 0.2, length / 2 - 0.2):
        children.append(block("Post", material, (x, height / 2, 0), (0.12, height, 0.12)))
    for i, y in enumerate(rails):
        children.append(block("Rail%d" % i, material, (0, y, 0.05), (length, rail_height, 0.06)))
    return {"name": name, "children": children}


def grandstand():
    """30 m of seats in five steps rising away from the track (-z), under a roof on posts."""
    children = []
    for step in range(5):
        z = -1.5 - step * 1.2
        top = 0.6 + step * 0.6
        children.append(block("Step%d" % step, "materials/concrete", (0, top / 2, z), (30, top, 1.2), solid=True))
        children.append(block("Seats%d" % step, "materials/seats_blue", (0, top + 0.2, z - 0.2), (29, 0.4, 0.5)))
    back = -1.5 - 5 * 1.2
    children.append(block("Back", "materials/concrete", (0, 2.5, back), (30, 5, 0.4), solid=True))
    for x in (-14.5, 0, 14.5):
        children.append(post("Column", "materials/steel", (x, 0, back + 0.4), 6.5, 0.3))
    children.append(block("Roof", "materials/steel", (0, 6.6, -4.5), (31, 0.2, 8.0)))
    children.append(block("Rail", "materials/steel", (0, 1.0, -0.8), (30, 0.08, 0.08)))
    return {"name": "Grandstand", "children": children}


PROPS = {
    "house_brick": ("A two-storey brick house, 10 x 8 m, with a pitched roof.",
                    building("HouseBrick", 10, 8, 2, 3.0, "materials/brick", ["materials/window_dark", "materials/window_lit"], "pitched")),
    "house_plaster": ("A two-storey rendered house, 9 x 9 m, with a pitched roof.",
                      building("HousePlaster", 9, 9, 2, 3.0, "materials/plaster", ["materials/window_lit", "materials/window_dark"], "pitched")),
    "shop": ("A shop with a lit front and a flat above it, 16 x 10 m, flat roof.",
             building("Shop", 16, 10, 3, 3.2, "materials/plaster", ["materials/window_dark", "materials/window_lit"], "flat", shop=True)),
    "apartments": ("A four-storey block of flats, 14 x 12 m, flat roof.",
                   building("Apartments", 14, 12, 4, 3.0, "materials/brick", ["materials/window_dark", "materials/window_lit", "materials/window_dark"], "flat")),
    "office": ("A seven-storey office block, 20 x 14 m, clad in blue-grey, flat roof.",
               building("Office", 20, 14, 7, 3.6, "materials/cladding", ["materials/window_dark", "materials/window_dark", "materials/window_lit"], "flat")),
    "tree_broadleaf": ("A broad-leaved tree about 8 m tall; its trunk stops a car.",
                       tree("TreeBroadleaf", 3.0, [(2.6, 2.8, 5.0), (4.8, 2.2, 3.4)], "materials/leaves")),
    "tree_conifer": ("A conifer about 9 m tall in three narrowing tiers; its trunk stops a car.",
                     tree("TreeConifer", 1.5, [(1.5, 2.6, 4.0), (3.6, 2.4, 2.8), (5.6, 2.8, 1.5)], "materials/needles")),
    "lamp_post": ("A street lamp: a 6 m steel post, its lit lamp reaching out over the road in front (+z).",
                  lamp_post()),
    "armco": ("4 m of steel crash rail on two posts, along x.",
              rail("Armco", 4.0, "materials/steel", [0.55], 0.3, 0.75, 0.3)),
    "fence": ("3 m of wooden fence, two rails on two posts, along x.",
              rail("Fence", 3.0, "materials/wood", [0.5, 1.0], 0.12, 1.2, 0.15)),
    "grandstand": ("A 30 m grandstand, five rows of seats rising away from its front (+z) under a roof.",
                   grandstand()),
}


def main():
    for file_name, (summary, root) in PROPS.items():
        header = ("// %s\n// Generated by scripts/make-props.py (edit the prop there): stands on its origin, front to +z.\n"
                  % summary)
        write_json(os.path.join(OUT, file_name + ".json"), header, {"type": "Template", "root": root})
    print("%d props" % len(PROPS))


if __name__ == "__main__":
    main()
