#!/usr/bin/env python3
"""Writes the scenery of the levels dressed from stock props, content/templates/levels/
NAME_scenery.json: the drift course, the pursuit lot, the trailer yard, the bike park, the test
track, the crash course and the wall test.

Lamp posts stand on the edges of the asphalt facing in, buildings face the asphalt from the
grass beyond it and trees fill the grass. Everything keeps well away from where cars drive:
the drift drivers' loop (x 0..120, z -60..60, plus the run-off of their slides) and the player's
start west of it; the pursuit lot's asphalt (|x|, |z| < 150), where the chasers hide and chase.

Run from the repository root: scripts/make-surrounds.py
"""
import json
import math
import os
import random
import re
import sys

sys.path.insert(0, os.path.dirname(__file__))
from props import block, count_renderers, place, scatter_trees, solid, write_json  # noqa: E402

HERE = os.path.dirname(__file__)
CONTENT = os.path.join(HERE, "..", "content")


def row(templates, x0, x1, z, heading, gap=4.0, widths=None):
    """Buildings side by side along x from x0 towards x1 at z, each turned `heading`."""
    widths = widths or {"shop": 16, "apartments": 14, "office": 20, "house_plaster": 9, "house_brick": 10}
    out, x, step = [], x0, 1 if x1 > x0 else -1
    for name in templates:
        w = widths[name]
        if (x + step * w - x1) * step > 0:
            break
        out.append(place("templates/props/" + name, x + step * w / 2, z, heading))
        x += step * (w + gap)
    return out


def lamp_line(points, heading):
    return [place("templates/props/lamp_post", x, z, heading) for x, z in points]


def drift_scenery():
    lamps = (lamp_line([(x, 92) for x in (0, 40, 80, 120)], 180) +
             lamp_line([(x, -92) for x in (0, 40, 80, 120)], 0) +
             lamp_line([(-34, z) for z in (-10, 30, 70)], 90) +
             lamp_line([(154, z) for z in (-60, -20, 20, 60)], -90))
    buildings = (row(["shop", "apartments", "house_brick", "office", "shop", "house_plaster", "apartments"], -35, 160, 112, 180) +
                 row(["office", "house_plaster", "shop", "apartments", "house_brick", "office"], -35, 160, -112, 0))
    planted = [(b["position"][0], b["position"][2]) for b in buildings]
    trees = scatter_trees(random.Random(3), [((-130, -55, -90, 90), 9), ((170, 250, -190, 190), 12),
                                             ((82, 100, 32, 42), 2)], 10.0, planted)
    return {"name": "Scenery", "children": lamps + buildings + trees}


def pursuit_scenery():
    lamps = []
    for k in (-100, -50, 0, 50, 100):
        lamps += lamp_line([(k, 146)], 180) + lamp_line([(k, -146)], 0)
        lamps += lamp_line([(-146, k)], 90) + lamp_line([(146, k)], -90)
    buildings = (row(["office", "apartments", "shop", "office", "house_brick", "apartments", "shop"], -140, 140, 168, 180) +
                 row(["apartments", "shop", "office", "house_plaster", "shop", "office"], 140, -140, -168, 0, gap=6))
    fences = [place("templates/props/fence", 160, z, 90) for z in range(-18, 19, 3)]
    planted = [(b["position"][0], b["position"][2]) for b in buildings]
    trees = scatter_trees(random.Random(5), [((-240, -165, -240, 240), 12), ((170, 240, -240, 240), 10)], 12.0, planted)
    return {"name": "Scenery", "children": lamps + buildings + fences + trees}


GRASS = {"type": "ObjectGroundEntity", "GroundConfig": {
    "Caption": "Grass", "WheelStiffness": 0.6, "IdleAudioClip": "audio/tyre_roll_grass",
    "SlipAudioClip": "audio/tyre_roll_gravel"}}


def grass_tile(x, z, size=100.0):
    """A `size` m square of grass centred on (x, z), its top at ground level: driven on, not into."""
    tile = block("Grass", "materials/ground_grass", (x, -0.5, z), (size, 1, size), solid=True)
    tile["components"].append(GRASS)
    return tile


def shed(name, x, z, heading, width, depth, height):
    """A clad shed or warehouse `width` x `depth` x `height` m, its roller door to the front (+z)."""
    door = min(width * 0.4, 6.0), min(height - 1.0, 4.5)
    children = [block("Walls", "materials/cladding", (0, height / 2, 0), (width, height, depth), solid=True),
                block("Roof", "materials/steel", (0, height + 0.15, 0), (width + 0.6, 0.3, depth + 0.6)),
                block("Door", "materials/steel", (0, door[1] / 2, depth / 2 + 0.04), (door[0], door[1], 0.08)),
                block("Band", "materials/trim", (0, height - 0.5, depth / 2 + 0.03), (width, 0.5, 0.06))]
    return {"name": name, "position": [x, 0, z], "rotation": [0, heading, 0], "children": children}


def fence_run(a, b, side, at):
    """A post-and-rail fence from `a` to `b` m along x (`side` "x", at z = `at`) or along z (at x = `at`):
    posts at most 10 m apart, two rails and one collider for each stretch of at most 50 m."""
    def xz(u, v):
        return (u, v) if side == "x" else (v, u)

    out, spans = [], max(1, math.ceil((b - a) / 50.0))
    for i in range(spans):
        u0, u1 = a + (b - a) * i / spans, a + (b - a) * (i + 1) / spans
        mid, length = (u0 + u1) / 2, u1 - u0
        x, z = xz(mid, at)
        for y in (0.55, 1.15):
            out.append(block("Rail", "materials/wood", (x, y, z), (length, 0.12, 0.06) if side == "x" else (0.06, 0.12, length)))
        out.append(solid("FenceCollider", (x, 0.7, z), (length, 1.4, 0.3) if side == "x" else (0.3, 1.4, length)))
    posts = max(1, math.ceil((b - a) / 10.0))
    for i in range(posts + 1):
        x, z = xz(a + (b - a) * i / posts, at)
        out.append(block("Post", "materials/wood", (x, 0.7, z), (0.15, 1.4, 0.15)))
    return out


def footprint(x, z, half_x, half_z):
    """Points every 5 m over a building's ground plan, for keeping trees out of it."""
    nx, nz = int(half_x // 5) + 1, int(half_z // 5) + 1
    return [(x + i * half_x / nx, z + k * half_z / nz) for i in range(-nx, nx + 1) for k in range(-nz, nz + 1)]


def outside(half):
    """True for points more than `half` m out from the origin along x or z."""
    return lambda x, z: abs(x) > half or abs(z) > half


def trailyard_scenery():
    ring = [(-150, -150), (-50, -150), (50, -150), (150, -150), (-150, 150), (-50, 150), (50, 150), (150, 150),
            (-150, -50), (-150, 50), (150, -50), (150, 50)]
    grass = [grass_tile(x, z) for x, z in ring]
    edge, gate = 97, 6
    fences = (fence_run(-edge, edge, "x", -edge) + fence_run(-edge, -gate, "x", edge) + fence_run(gate, edge, "x", edge) +
              fence_run(-edge, edge, "z", -edge) + fence_run(-edge, edge, "z", edge))
    lamps = (lamp_line([(x, -93) for x in (-40, 0, 40)], 0) + lamp_line([(x, 93) for x in (-80, -40, 40, 80)], 180) +
             lamp_line([(-93, z) for z in (-40, 0, 40)], 90) + lamp_line([(93, z) for z in (-40, 0, 40)], -90))
    # The tow runs north and west from the start: the buildings keep to the south and the east.
    sheds = [shed("Warehouse", -70, -80, 0, 36, 22, 9), shed("Warehouse", 68, -80, 0, 30, 20, 8),
             shed("Shed", 86, 10, -90, 12, 9, 5), shed("Shed", 86, 30, -90, 12, 9, 5)]
    trees = scatter_trees(random.Random(7), [((-195, 195, -195, 195), 45)], 11.0, allowed=outside(106))
    return {"name": "Scenery", "children": grass + fences + lamps + sheds + trees}


def scene_objects(level):
    """The top-level objects of content/scenes/`level`.json."""
    with open(os.path.join(CONTENT, "scenes", level + ".json")) as f:
        return json.loads(re.sub(r"^\s*//.*$", "", f.read(), flags=re.M))["objects"]


def strip_distance(x, z, piece):
    """m in the ground plane from (x, z) to the edge of a laid box `piece` (turned about up only)."""
    px, _, pz = piece["position"]
    width, _, length = piece["scale"]
    yaw = math.radians(piece.get("rotation", [0, 0, 0])[1])
    dx, dz = x - px, z - pz
    along = dx * math.sin(yaw) + dz * math.cos(yaw)
    across = dx * math.cos(yaw) - dz * math.sin(yaw)
    return math.hypot(max(0.0, abs(along) - length / 2), max(0.0, abs(across) - width / 2))


def bikepark_scenery():
    pieces = [c for o in scene_objects("bikepark") if o.get("name") in ("Straight", "WindingRoad", "BigRamp")
              for c in o["children"]]
    starts = [(0, -25), (60, -40)]

    def clear(x, z):
        return (all(strip_distance(x, z, p) > 20 for p in pieces) and
                all(math.hypot(x - sx, z - sz) > 25 for sx, sz in starts))

    stand = [place("templates/props/grandstand", 94, 128, -90, name="Grandstand")]
    trees = scatter_trees(random.Random(11), [((-195, 195, -95, 495), 90)], 12.0, footprint(98, 128, 4, 15), clear)
    return {"name": "Scenery", "children": stand + trees}


# Open ground either side of a straight: (grass tiles to lay, tree groves, buildings (template, x, z, heading)).
OPEN_GROUNDS = {
    "testtrack": ([(x, z) for x in (-200, 200) for z in range(-50, 1000, 100)],
                  [((-245, -165, -90, 990), 34), ((165, 245, -90, 990), 34)],
                  [("office", -228, -40, 90), ("apartments", -225, 0, 90), ("shop", -222, 36, 90),
                   ("house_brick", 220, -30, -90), ("house_plaster", 220, -10, -90), ("shop", 222, 16, -90)]),
    "crashcourse": ([], [((-145, -75, -45, 345), 24), ((75, 145, -45, 345), 24)],
                    [("apartments", -132, 20, 90), ("office", -130, 260, 90), ("shop", 135, 120, -90),
                     ("house_brick", 137, 150, -90)]),
    "walltest": ([], [((-145, -75, -45, 245), 20), ((75, 145, -45, 245), 20)],
                 [("house_plaster", -137, 60, 90), ("shop", -135, 90, 90), ("office", 130, 150, -90)]),
}


def open_ground_scenery(level):
    tiles, groves, buildings = OPEN_GROUNDS[level]
    grass = [grass_tile(x, z) for x, z in tiles]
    houses = [place("templates/props/" + name, x, z, heading) for name, x, z, heading in buildings]
    planted = [p for _, x, z, _ in buildings for p in footprint(x, z, 10, 10)]
    trees = scatter_trees(random.Random(13), groves, 12.0, planted)
    return {"name": "Scenery", "children": grass + houses + trees}


def main():
    for name, what, scenery in (
            ("driftcourse", "the drift course: lamp posts on the car park's edges, buildings across the grass\n"
                            "// to the north and south, trees west and east", drift_scenery()),
            ("pursuit", "the pursuit lot: lamp posts round the asphalt, buildings facing it from the\n"
                        "// north and south, a fence to the east and trees on the grass", pursuit_scenery()),
            ("trailyard", "the trailer yard: a fence round the asphalt with a gate to the north, warehouses\n"
                          "// and sheds in the south and east, lamp posts inside the fence, grass and trees\n"
                          "// outside it", trailyard_scenery()),
            ("bikepark", "the bike park: trees well off the roads and jumps, a grandstand beside the big\n"
                         "// kicker's landing", bikepark_scenery()),
            ("testtrack", "the test track: grass beyond the field's long sides, trees on it and a few\n"
                          "// buildings by the start", open_ground_scenery("testtrack")),
            ("crashcourse", "the crash course: trees and buildings out on the grass either side of the\n"
                            "// straight", open_ground_scenery("crashcourse")),
            ("walltest", "the wall test: trees and buildings out on the grass either side of the\n"
                         "// straight", open_ground_scenery("walltest"))):
        header = ("// The scenery of %s\n// (generated by scripts/make-surrounds.py; edit it there).\n" % what)
        write_json(os.path.join(CONTENT, "templates", "levels", name + "_scenery.json"), header,
                   {"type": "Template", "root": scenery})
        print("%s: %d renderers" % (name, count_renderers(scenery, CONTENT)))


if __name__ == "__main__":
    main()
