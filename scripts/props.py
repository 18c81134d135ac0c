"""Shared pieces for the scripts that write levels and props: boxes and slabs as scene objects,
and placed copies of templates. Imported by make-props.py, make-town.py and make-circuit.py."""


def r3(v):
    return [round(float(c), 3) for c in v]


def part(name, mesh, material, position, scale, rotation=None, collider=None):
    """A rendered piece: `mesh` ("meshes/box", "templates/crash/round", ...) scaled per axis.
    `collider` is a component to add (a BoxCollider of the unit mesh scales with it)."""
    obj = {"name": name, "position": r3(position)}
    if rotation:
        obj["rotation"] = r3(rotation)
    obj["scale"] = r3(scale)
    obj["components"] = [{"type": "MeshFilter", "SharedMesh": mesh},
                         {"type": "MeshRenderer", "Materials": [material]}]
    if collider:
        obj["components"].append(collider)
    return obj


def block(name, material, centre, size, rotation=None, solid=False):
    """A unit box scaled to `size` (m) at `centre`; `solid` gives it a static box collider."""
    return part(name, "meshes/box", material, centre, size, rotation, {"type": "BoxCollider"} if solid else None)


def solid(name, centre, size):
    """An undrawn static box collider of `size` (m) at `centre`: one shape for a prop of many parts."""
    return {"name": name, "position": r3(centre), "components": [{"type": "BoxCollider", "Size": r3(size)}]}


def post(name, material, base, height, diameter, mesh="templates/crash/round"):
    """A round post stood on `base`: the slab meshes lie along local x, so it is turned on end."""
    x, y, z = base
    return part(name, mesh, material, (x, y + height / 2, z), (height, diameter, diameter), (0, 0, 90))


def place(template, x, z, heading=0.0, y=0.0, name=None):
    """A copy of `template` standing at (x, y, z), turned `heading` degrees about up."""
    obj = {"template": template, "position": r3((x, y, z))}
    if heading:
        obj["rotation"] = r3((0, heading, 0))
    if name:
        obj["name"] = name
    return obj


def scatter_trees(rng, groves, spacing, planted=None, allowed=None):
    """Trees of both kinds at random in each grove ((x0, x1, z0, z1), count), at least `spacing`
    m from each other and from the points already in `planted` ((x, z) pairs, extended), and
    only where `allowed(x, z)` holds when it is given."""
    planted = [] if planted is None else planted
    out = []
    for (x0, x1, z0, z1), count in groves:
        placed, tries = 0, 0
        while placed < count and tries < 200:
            tries += 1
            x, z = rng.uniform(x0, x1), rng.uniform(z0, z1)
            if allowed and not allowed(x, z):
                continue
            if any((x - px) ** 2 + (z - pz) ** 2 < spacing ** 2 for px, pz in planted):
                continue
            planted.append((x, z))
            kind = "tree_conifer" if rng.random() < 0.4 else "tree_broadleaf"
            out.append(place("templates/props/" + kind, x, z, rng.uniform(0, 360)))
            placed += 1
    return out


def count_renderers(node, content_dir):
    """Renderers in a scene-object tree, counting those inside each placed template."""
    import json
    import os
    import re
    if "template" in node:
        with open(os.path.join(content_dir, node["template"] + ".json")) as f:
            text = re.sub(r"^\s*//.*$", "", f.read(), flags=re.M)
        return count_renderers(json.loads(text)["root"], content_dir)
    own = sum(1 for c in node.get("components", []) if c["type"] == "MeshRenderer")
    return own + sum(count_renderers(c, content_dir) for c in node.get("children", []))


def _dump(value, indent):
    """JSON with every scene object on a line of its own and its children indented below it."""
    import json
    if isinstance(value, dict) and ("children" in value or "root" in value or "objects" in value):
        pad = " " * (indent + 1)
        items = []
        for key, item in value.items():
            items.append(pad + json.dumps(key) + ": " + _dump(item, indent + 1))
        return "{\n" + ",\n".join(items) + "\n" + " " * indent + "}"
    if isinstance(value, list) and any(isinstance(v, dict) and ("children" in v or "name" in v or "template" in v) for v in value):
        pad = " " * (indent + 1)
        return "[\n" + ",\n".join(pad + _dump(v, indent + 1) for v in value) + "\n" + " " * indent + "]"
    return json.dumps(value, separators=(", ", ": "))


def write_json(path, header, document):
    """Writes `document` after `header` (// comment lines), one scene object a line for reviewable diffs."""
    with open(path, "w") as f:
        f.write(header)
        f.write(_dump(document, 0))
        f.write("\n")
