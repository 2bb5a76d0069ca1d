#!/usr/bin/env python3
"""Writes the solid colliders of the village from its meshes.

Every box or cylinder that stands in a walker's way (between ankle and head height) gets an
axis-aligned box collider of its size. Physics tests colliders by their axis-aligned bounds, so a
long wall turned off the world's axes is covered by a row of short boxes instead of one big one.
Run it again after moving anything in content/levels/village.json; `--check` fails when the
written file is out of date (the CTest test `tree_colliders`). A level's own pieces (barricades, doors, stands) carry their
colliders on themselves, since they move or switch off with the mission.

    tools/colliders.py [--check] [--content DIR]

`--content` works on another content folder (its levels/village.json, levels/colliders/).
"""
import json
import math
import re
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
ANKLE, HEAD = 0.45, 1.9
# Decoration that is part of a wall already, flat on the ground, or meant to be walked through.
SKIP = re.compile(r"^(Door|Doors|Window|Water|Banner|Band|Road|SouthRoad|NorthRoad|EastRoad|Square|"
                  r"Field\d*|Floor|Shadow|Glow|Ring|Column|Rug|Path|Ford|Grass.*|Tuft.*|Marker.*|"
                  r"Rung\d+|LadderRail.*|Cloth|Pole\d*Flag|Taken|Free.*|Flag.*Cloth)$")
KEEP_ANYWAY = {"Ring"}  # names SKIP would drop in a parent that is solid (the well's ring)


def strip_comments(text):
    out = []
    for line in text.splitlines():
        i, in_str = 0, False
        while i < len(line):
            c = line[i]
            if c == '"' and (i == 0 or line[i - 1] != "\\"):
                in_str = not in_str
            if not in_str and line.startswith("//", i):
                line = line[:i]
                break
            i += 1
        out.append(line)
    return "\n".join(out)


def quat(e):
    x, y, z = (math.radians(a) * 0.5 for a in e)
    cx, cy, cz = math.cos(x), math.cos(y), math.cos(z)
    sx, sy, sz = math.sin(x), math.sin(y), math.sin(z)
    return (cx * cy * cz + sx * sy * sz, sx * cy * cz - cx * sy * sz,
            cx * sy * cz + sx * cy * sz, cx * cy * sz - sx * sy * cz)


def rot_matrix(q):
    w, x, y, z = q
    return [[1 - 2 * (y * y + z * z), 2 * (x * y - w * z), 2 * (x * z + w * y)],
            [2 * (x * y + w * z), 1 - 2 * (x * x + z * z), 2 * (y * z - w * x)],
            [2 * (x * z - w * y), 2 * (y * z + w * x), 1 - 2 * (x * x + y * y)]]


def compose(parent, obj):
    """World transform as (origin, 3x3 linear map with scale) for obj under parent."""
    po, pm = parent
    pos = obj.get("position", [0, 0, 0])
    r = rot_matrix(quat(obj.get("rotation", [0, 0, 0])))
    s = obj.get("scale", [1, 1, 1])
    local = [[r[i][j] * s[j] for j in range(3)] for i in range(3)]
    origin = [po[i] + sum(pm[i][k] * pos[k] for k in range(3)) for i in range(3)]
    lin = [[sum(pm[i][k] * local[k][j] for k in range(3)) for j in range(3)] for i in range(3)]
    return origin, lin


def boxes_for(origin, lin, half):
    """Axis-aligned boxes covering the oriented box origin + lin * [-half, half]."""
    cols = [[lin[i][j] * half[j] for i in range(3)] for j in range(3)]  # world half-axes
    ext = [sum(abs(cols[j][i]) for j in range(3)) for i in range(3)]
    # The longest horizontal half-axis decides how to split.
    horiz = sorted(range(3), key=lambda j: -(cols[j][0] ** 2 + cols[j][2] ** 2))
    a = cols[horiz[0]]
    alen = math.hypot(a[0], a[2])
    others = [sum(abs(cols[j][i]) for j in range(3) if j != horiz[0]) for i in range(3)]
    # Pieces no longer than about their own thickness, so their bounds stay tight.
    tilt = min(abs(a[0]), abs(a[2])) / max(alen, 1e-6)
    n = 1 if tilt < 0.2 else max(1, math.ceil(2 * alen / max(2.2, 3 * max(others[0], others[2]))))
    out = []
    for k in range(n):
        t = -1 + (2 * k + 1) / n
        c = [origin[i] + a[i] * t for i in range(3)]
        e = [abs(a[i]) / n + others[i] for i in range(3)] if n > 1 else ext
        out.append((c, e))
    return out


def walk(obj, parent, path, out, solid_parent=False):
    if obj.get("active") is False:
        return
    name = obj.get("name", "")
    t = compose(parent, obj)
    comps = obj.get("components", [])
    if any(c.get("class", "").endswith("Collider") for c in comps):
        solid_here = True
    else:
        solid_here = False
        mesh = next((c for c in comps if c.get("class") == "MeshRenderer"), None)
        skip = SKIP.match(name) and not (name in KEEP_ANYWAY and path.startswith("Village/Well"))
        interactive = any(c.get("class") not in ("MeshRenderer",) for c in comps)
        if mesh and not skip and not interactive and mesh.get("mesh", "box") in ("box", "cylinder"):
            color = mesh.get("color", "#ffffff")
            see_through = len(color) == 9 and int(color[7:9], 16) < 0xc0
            half = [0.5, 1.0 if mesh.get("mesh") == "cylinder" else 0.5, 0.5]
            for c, e in boxes_for(t[0], t[1], half):
                if c[1] + e[1] <= ANKLE or c[1] - e[1] >= HEAD or see_through:
                    continue
                if e[0] < 0.05 or e[2] < 0.05:
                    continue
                out.append((path + "/" + name if path else name, c, e))
    for ch in obj.get("children", []):
        if "include" in ch or "template" in ch:
            continue
        walk(ch, t, (path + "/" + name) if path else name, out, solid_here)


def fmt(v):
    s = f"{v:.3f}".rstrip("0").rstrip(".")
    return "0" if s in ("-0", "") else s


def render(title, source, items, group):
    lines = [f"// Written by tools/colliders.py from {source}: do not edit, run the tool again.",
             f"// {title}",
             f'{{"name": "{group}",', ' "children": [']
    body = []
    for i, (where, c, e) in enumerate(items):
        body.append(f'  {{"name": "{where.split("/")[-1]}_{i}", "position": [{fmt(c[0])}, {fmt(c[1])}, '
                    f'{fmt(c[2])}],\n   "components": [{{"class": "BoxCollider", "size": '
                    f'[{fmt(2 * e[0])}, {fmt(2 * e[1])}, {fmt(2 * e[2])}]}}]}}')
    lines.append(",\n".join(body))
    lines.append(" ]}")
    return "\n".join(lines) + "\n"


def main(argv):
    check = "--check" in argv
    content = ROOT / "content"
    if "--content" in argv:
        i = argv.index("--content")
        if i + 1 >= len(argv):
            print("colliders: --content needs a folder", file=sys.stderr)
            return 2
        content = Path(argv[i + 1])
    levels = content / "levels"
    out = levels / "colliders"
    source = levels / "village.json"
    try:
        village = json.loads(strip_comments(source.read_text()))
    except OSError as e:
        print(f"colliders: cannot read {source}: {e.strerror}", file=sys.stderr)
        return 2
    except json.JSONDecodeError as e:
        print(f"colliders: {source} is not valid JSON: {e}", file=sys.stderr)
        return 2
    if not isinstance(village, dict):
        print(f"colliders: {source} holds no scene object", file=sys.stderr)
        return 2
    ident = [[1, 0, 0], [0, 1, 0], [0, 0, 1]]
    jobs = []
    items = []
    for ch in village.get("children", []):
        walk(ch, ([0, 0, 0], ident), "Village", items)
    jobs.append((out / "village.json", render("The village's walls, houses, trees and stands.",
                                               "levels/village.json", items, "VillageColliders")))
    stale = []
    for path, text in jobs:
        if not path.exists() or path.read_text() != text:
            stale.append(path)
            if not check:
                path.parent.mkdir(parents=True, exist_ok=True)
                path.write_text(text)
    if check and stale:
        print("out of date (run tools/colliders.py):", *[str(p.relative_to(content)) for p in stale])
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
