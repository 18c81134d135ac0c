#!/usr/bin/env python3
"""Writes content/scenes/circuit.json: a closed race circuit laid out as straights and arcs.

The centre line is walked as a turtle (heading 0 = +z, right turns positive); the lengths of
the last two straights are solved so the lap closes. From the centre line come the path's
waypoints (every ~10 m, with speed limits from the bend radius and the braking distance to the
next bend, and side room that narrows and widens), the asphalt strip, kerbs on the bends,
barriers beyond the side room, boost zones, the starting grid, and the scenery: a grandstand by the start straight, trees and
a few buildings well beyond the barriers.

Run from the repository root: scripts/make-circuit.py
"""
import json
import math
import os
import random
import sys

sys.path.insert(0, os.path.dirname(__file__))
from props import place  # noqa: E402

STEP = 10.0          # m between waypoints and road pieces
GRIP = 7.0           # m/s², lateral acceleration the limits allow in a bend
BRAKE = 5.0          # m/s², deceleration the limits allow before a bend
TOP = 62.0           # m/s, limit on the straights
ASPHALT_MARGIN = 2.5  # m of asphalt beyond the side room
BARRIER_MARGIN = 6.0  # m from the side room to the barrier
# Layers: the drivers' rays hit cars (8) only, never the road (10) or the barriers (9).
CAR_LAYER, BARRIER_LAYER, ROAD_LAYER = 8, 9, 10
BLEND = 40.0         # m over which the side room changes at a segment boundary

# (kind, length or angle, radius, room left, room right). Arcs: angle in degrees, + right.
LAYOUT = [
    ("S", 800, 0, 6, 6),       # the long start-finish straight, northwards
    ("A", 180, 18, 3, 3),      # hairpin
    ("S", 140, 0, 5, 5),
    ("A", -90, 55, 4, 4),      # medium left
    ("S", 180, 0, 5, 5),
    ("A", -35, 22, 2.5, 2.5),  # chicane: left, right, left
    ("A", 70, 22, 2.5, 2.5),
    ("A", -35, 22, 2.5, 2.5),
    ("S", 120, 0, 5, 5),
    ("A", 120, 160, 6, 6),     # fast sweeper
    ("S", None, 0, 5, 5),      # solved
    ("A", 60, 35, 4, 4),       # tight right
    ("S", None, 0, 5, 5),      # solved
    ("A", 90, 75, 5, 5),       # last bend onto the straight
]
START = (0.0, -150.0)  # the turtle's start on the straight; the lap line is 150 m further on


def direction(h):
    r = math.radians(h)
    return (math.sin(r), math.cos(r))


def right_of(h):
    return direction(h + 90)


def walk(layout):
    """Centre-line samples (x, z, heading, signed radius (+ right, 0 straight), segment index)
    every ~1 m."""
    x, z = START
    h = 0.0
    out = []
    for index, (kind, size, radius, _, _) in enumerate(layout):
        if kind == "S":
            n = max(1, int(round(size)))
            d = direction(h)
            for i in range(n):
                out.append((x + d[0] * size * i / n, z + d[1] * size * i / n, h, 0.0, index))
            x, z = x + d[0] * size, z + d[1] * size
        else:
            sign = 1 if size > 0 else -1
            r = right_of(h)
            cx, cz = x + sign * r[0] * radius, z + sign * r[1] * radius
            arc = abs(math.radians(size)) * radius
            n = max(1, int(round(arc)))
            for i in range(n):
                hh = h + size * i / n
                rr = right_of(hh)
                out.append((cx - sign * rr[0] * radius, cz - sign * rr[1] * radius, hh, sign * radius, index))
            h += size
            rr = right_of(h)
            x, z = cx - sign * rr[0] * radius, cz - sign * rr[1] * radius
    return out, (x, z, h)


def solve(layout):
    """Fills the two unknown straights so the lap ends where it began."""
    unknown = [i for i, seg in enumerate(layout) if seg[1] is None]
    trial = [list(seg) for seg in layout]
    for i in unknown:
        trial[i][1] = 0.0
    _, (x0, z0, _) = walk(trial)
    # End position is linear in the two lengths.
    cols = []
    for i in unknown:
        t = [list(seg) for seg in trial]
        t[i][1] = 1.0
        _, (x1, z1, _) = walk(t)
        cols.append((x1 - x0, z1 - z0))
    tx, tz = START[0] - x0, START[1] - z0
    (a, c), (b, d) = cols
    det = a * d - b * c
    l1 = (tx * d - b * tz) / det
    l2 = (a * tz - c * tx) / det
    assert l1 > 20 and l2 > 20, (l1, l2)
    trial[unknown[0]][1] = l1
    trial[unknown[1]][1] = l2
    return [tuple(seg) for seg in trial]


def rooms(samples, layout):
    """Side room per sample, blended over BLEND m after each segment boundary."""
    out = []
    last_index, since, prev = samples[0][4], 1e9, (layout[-1][3], layout[-1][4])
    for s in samples:
        if s[4] != last_index:
            prev = out[-1]
            last_index, since = s[4], 0.0
        target = (layout[s[4]][3], layout[s[4]][4])
        t = min(1.0, since / BLEND)
        out.append((prev[0] + (target[0] - prev[0]) * t, prev[1] + (target[1] - prev[1]) * t))
        since += 1.0
    return out


def speed_limits(samples):
    """Bend limit from the radius, then lowered so a car can brake to every bend ahead."""
    n = len(samples)
    v = [TOP if s[3] == 0 else min(TOP, math.sqrt(GRIP * abs(s[3]))) for s in samples]
    for _ in range(2):  # twice round: the closing straight brakes for the first bend
        for i in range(n - 1, -1, -1):
            nxt = v[(i + 1) % n]
            v[i] = min(v[i], math.sqrt(nxt * nxt + 2 * BRAKE * 1.0))
    return v


def pieces(samples):
    """(first sample, sample after the last, running number) of each road piece: straights in
    pieces of up to 100 m, bends in chords short enough to follow the radius (5 m in the hairpin,
    15 m in the sweeper). Each piece keeps within one layout segment."""
    n = len(samples)
    out = []
    i = 0
    start = 0
    while i < n:
        radius, segment = samples[i][3], samples[i][4]
        if i == 0 or samples[i - 1][4] != segment:
            start = i
        # Where the side room is still changing, short pieces keep the barrier closed.
        straight = 10 if i - start < BLEND else 100
        step = straight if radius == 0 else int(min(15, max(5, 1.2 * math.sqrt(abs(radius)))))
        j = i
        while j < n and j - i < step and samples[j][4] == segment:
            j += 1
        out.append((i, j % n, len(out)))
        i = j
    return out


def box(name, x, z, heading, length, width, height, top, material, layer=None, collider=True, extra=None):
    obj = {"name": name, "position": [round(x, 3), round(top - height / 2, 3), round(z, 3)],
           "rotation": [0, round(heading, 3), 0], "scale": [round(width, 3), round(height, 3), round(length, 3)],
           "components": [{"type": "MeshFilter", "SharedMesh": "meshes/box"},
                          {"type": "MeshRenderer", "Materials": [material]}]}
    if collider:
        obj["components"].append({"type": "BoxCollider"})
    if extra:
        obj["components"].extend(extra)
    if layer is not None:
        obj["layer"] = layer
    return obj


FIRST = 150  # the lap line and the path's first waypoint: 150 m along the first straight


def ground(samples):
    """Grass in 100 m tiles (wheel rays lose precision on one huge box) under the whole lap."""
    xs = [s[0] for s in samples]
    zs = [s[1] for s in samples]
    tiles = {"name": "Ground", "children": []}
    for gx in range(int(math.floor((min(xs) - 150) / 100)), int(math.ceil((max(xs) + 150) / 100))):
        for gz in range(int(math.floor((min(zs) - 150) / 100)), int(math.ceil((max(zs) + 150) / 100))):
            tiles["children"].append(box("Grass", gx * 100 + 50, gz * 100 + 50, 0, 100, 100, 1, -0.02,
                                         "materials/ground_grass", layer=ROAD_LAYER, extra=[
                {"type": "ObjectGroundEntity", "GroundConfig": {"Caption": "Grass", "WheelStiffness": 0.6,
                 "IdleAudioClip": "audio/tyre_roll_grass", "SlipAudioClip": "audio/tyre_roll_gravel"}}]))
    return tiles


def road(samples, room):
    """The asphalt, the kerbs on the bends and the barriers, piece by piece."""
    asphalt = {"name": "Road", "children": []}
    barriers = {"name": "Barriers", "children": []}
    kerbs = {"name": "Kerbs", "children": []}
    for i, j, piece in pieces(samples):
        x, z, _, radius, _ = samples[i]
        x2, z2 = samples[j][0], samples[j][1]
        cx, cz = (x + x2) / 2, (z + z2) / 2
        hh = math.degrees(math.atan2(x2 - x, z2 - z))
        seg = math.hypot(x2 - x, z2 - z)
        left, right = room[i]
        r = right_of(hh)
        off = (right - left) / 2
        width = left + right + 2 * ASPHALT_MARGIN

        # A chord of the centre line is too short further out in a bend: lengthen by the offset.
        def length_at(d):
            return seg * (1 - d / radius) if radius else seg
        outer = -width / 2 if radius > 0 else width / 2
        asphalt["children"].append(box("Asphalt", cx + r[0] * off, cz + r[1] * off, hh, length_at(outer) + 0.6, width, 1,
                                       0, "materials/ground_asphalt", layer=ROAD_LAYER))
        for side, w in ((-1, left), (1, right)):
            d = side * (w + BARRIER_MARGIN)
            barriers["children"].append(box("Barrier", cx + r[0] * d, cz + r[1] * d, hh, length_at(d) + 0.8, 0.6, 1.0,
                                            1.0, "materials/barrier_white" if piece % 2 else "materials/barrier_stripes",
                                            layer=BARRIER_LAYER))
            if radius != 0:
                d = side * (w + ASPHALT_MARGIN - 0.5)
                kerbs["children"].append(box("Kerb", cx + r[0] * d, cz + r[1] * d, hh, length_at(d), 1.0, 0.01, 0.006,
                                             "materials/body_red" if piece % 2 else "materials/barrier_white",
                                             collider=False))
    asphalt["children"].append(box("LapLine", 0, 0, 0, 1.0, 12 + 2 * ASPHALT_MARGIN, 0.01, 0.006,
                                   "materials/barrier_white", collider=False))
    return [asphalt, kerbs, barriers]


def race_path(samples, room, limit):
    """The drivers' path: a waypoint every STEP m from the lap line on."""
    n = len(samples)
    order = list(range(FIRST, n)) + list(range(0, FIRST))
    picks = [order[i] for i in range(0, n, int(STEP))]
    path = {"name": "RacePath", "components": [], "children": []}
    waypoints = []
    for k, i in enumerate(picks):
        x, z = samples[i][0], samples[i][1]
        name = "W%03d" % k
        path["children"].append({"name": name, "position": [round(x, 3), 0, round(z, 3)]})
        waypoints.append({"Point": "/RacePath/" + name, "OvertakeZoneLeft": round(room[i][0], 2),
                          "OvertakeZoneRight": round(room[i][1], 2), "SpeedLimit": round(limit[i], 2)})
    path["components"].append({"type": "AIPath", "LoopedPath": True, "MaxSpeedLimit": 80,
                               "AIConfigAsset": "ai/race", "Waypoints": waypoints})
    return path


SCENERY_CLEAR = 45.0  # m from the centre line to the nearest tree or building
BUILDINGS = ["office", "apartments", "shop", "house_brick", "house_plaster"]


def near_track(samples, x, z, clearance):
    return any((x - s[0]) ** 2 + (z - s[1]) ** 2 < clearance ** 2 for s in samples[::5])


def scenery(samples):
    """A grandstand facing the lap line from the west, then trees and a few buildings scattered
    beyond SCENERY_CLEAR, off both sides of the lap, from a fixed seed."""
    rng = random.Random(11)
    out = [place("templates/props/grandstand", -24, 0, 90, name="Grandstand")]
    taken = [(-24.0, 0.0, 25.0)]  # (x, z, radius kept free)
    n = len(samples)
    for i in range(0, n, 70):
        x, z, h, _, _ = samples[i]
        r = right_of(h)
        for side in (-1, 1):
            d = side * rng.uniform(SCENERY_CLEAR + 5, SCENERY_CLEAR + 60)
            px, pz = x + r[0] * d, z + r[1] * d
            building = rng.random() < 0.12
            keep = 14.0 if building else 5.0
            if near_track(samples, px, pz, SCENERY_CLEAR + keep) or \
                    any((px - tx) ** 2 + (pz - tz) ** 2 < (tr + keep) ** 2 for tx, tz, tr in taken):
                continue
            taken.append((px, pz, keep))
            if building:
                # Facing the track: the prop's front (+z) turned towards the centre line.
                out.append(place("templates/props/" + rng.choice(BUILDINGS), px, pz, h - 90 * side))
            else:
                kind = "tree_conifer" if rng.random() < 0.5 else "tree_broadleaf"
                out.append(place("templates/props/" + kind, px, pz, rng.uniform(0, 360)))
    return {"name": "Scenery", "children": out}


def boost_zones(samples):
    """Trigger volumes on the two long straights, past the bends' exits."""
    n = len(samples)
    zones = {"name": "BoostZones", "children": []}
    for at, name in ((220, "MainStraight"), (FIRST + n - 700, "BackStraight")):
        x, z, h, _, _ = samples[at % n]
        zones["children"].append({"name": name, "position": [round(x, 2), 1, round(z, 2)], "rotation": [0, round(h, 2), 0],
                                  "components": [{"type": "BoxCollider", "IsTrigger": True, "Size": [14, 3, 40]},
                                                 {"type": "AITrigger", "BoostProbability": 0.5}]})
    return zones


def grid():
    """Two columns 6 m apart, rows 9 m apart, behind the lap line; the player last."""
    cars = ["sports", "hatchback", "pickup", "sports", "hatchback", "pickup", "sports"]
    out = []
    for slot, template in enumerate(cars + ["player"]):
        row, col = divmod(slot, 2)
        x = -3 if col == 0 else 3
        z = -10 - row * 9 - (4 if col else 0)
        if template == "player":
            # The car chosen in the menu, named "Player" whichever it is.
            out.append({"name": "PlayerSpawn", "position": [x, 0.2, z], "components": [
                {"type": "CarSpawner", "carPrefabs": ["templates/cars/sports", "templates/cars/hatchback",
                                                      "templates/cars/pickup"],
                 "spawnedName": "Player", "spawnedTag": "Player", "spawnedLayer": CAR_LAYER}]})
        else:
            out.append({"template": "templates/ai/race_" + template, "name": "Racer%d" % (slot + 1),
                        "position": [x, 0.2, z]})
    return out


def main():
    layout = solve(LAYOUT)
    samples, _ = walk(layout)
    room = rooms(samples, layout)
    limit = speed_limits(samples)
    objects = [
        {"template": "templates/ground/default"},
        {"name": "Sun", "rotation": [50, 30, 0], "components": [{"type": "Light"}]},
        {"name": "GameController", "components": [{"type": "GameController", "TimeScaleText": "/Canvas/TimeScale"}]},
        {"name": "Menu", "components": [{"type": "Menu", "CanHideMainMenu": True, "MainParent": "/Canvas/Help",
                                        "HelpTextGO": "/Canvas/HelpHint",
                                        "ButtonScenes": [{"Btn": "/Canvas/Help/ToMenu",
                                                          "Scene": {"SceneName": "menu"}},
                                                         {"Btn": "/Canvas/Help/Restart",
                                                          "Scene": {"SceneName": "circuit"}}]}]},
        ground(samples),
    ]
    pieces_of_road = road(samples, room)
    path = race_path(samples, room, limit)
    objects += pieces_of_road + [path, boost_zones(samples), scenery(samples)] + grid()
    objects.append({"name": "Start", "tag": "Respawn", "position": [3, 0.5, -50]})
    objects.append({"name": "Race", "components": [{"type": "RaceProgress", "Laps": 3, "LapText": "/Canvas/Lap",
                                                    "PositionText": "/Canvas/Position",
                                                    "EndOfRunScreen": "/Canvas/Help"}]})
    objects.append(canvas())
    objects.append({"template": "templates/ui/level_controls"})  # music and slow motion

    length = float(len(samples))  # about 1 m per sample
    header = ("// The circuit (generated by scripts/make-circuit.py; edit the layout there): a closed lap of about\n"
              "// %.0f m with an 800 m start-finish straight, a hairpin, a chicane, a fast sweeper and bends of\n"
              "// every radius between, kerbs on the bends, barriers beyond side room that narrows and widens,\n"
              "// boost zones on the straights, and seven computer drivers on the grid ahead of the player.\n"
              % length)
    out = os.path.join(os.path.dirname(__file__), "..", "content", "scenes", "circuit.json")
    with open(out, "w") as f:
        f.write(header)
        json.dump({"type": "Scene", "objects": objects}, f, separators=(",", ":"))
        f.write("\n")
    print("length %.0f m, %d waypoints, %d road pieces, solved straights %.1f and %.1f m"
          % (length, len(path["children"]), len(pieces_of_road[0]["children"]), layout[10][1], layout[12][1]))


def canvas():
    """The driving overlay (keys and end-of-run buttons behind escape) with the race's labels."""
    def label(name, pos, text):
        return {"name": name, "components": [
            {"type": "RectTransform", "AnchorMin": [0.5, 1], "AnchorMax": [0.5, 1], "Pivot": [0.5, 1],
             "AnchoredPosition": pos, "SizeDelta": [300, 36]},
            {"type": "Text", "Text": text, "FontSize": 28, "Alignment": "MiddleCenter"}]}
    return {"template": "templates/levels/overlay", "children": [
        label("Lap", [0, -48], "Lap 1/3"), label("Position", [0, -84], "")]}


if __name__ == "__main__":
    main()
