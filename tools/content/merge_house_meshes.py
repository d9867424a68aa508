#!/usr/bin/env python3
"""Gives each house of "Multiplayer 1" one drawn shell instead of a mesh per wall (run after
gen_multiplayer_map.py; running it again changes nothing):

every child of a house under /Village/Buildings that draws a mesh casting shadows (walls, upper walls,
roof, stair, rail, table, door leaf) hands its parts to a new child "Shell" with one MeshView, moved by
the child's own offset; the floors, which cast no shadow, keep their meshes. The children keep their
colliders, tags and layers, so soldiers, shots and blasts meet the same solid house; the renderer draws
it in one call (and one into the shadow map) instead of eight to fourteen.
"""
import json
import os

from common import CONTENT
from compact_json import dumps

SCENE = os.path.join(CONTENT, "scenes", "multiplayer-1.json")


def merge(house):
    kids = house.get("children", [])
    if any(k.get("name") == "Shell" for k in kids):
        return 0
    parts = []
    for kid in kids:
        keep = []
        for c in kid.get("components", []):
            if c["type"] == "MeshView" and set(c) == {"type", "parts"}:
                if "rotation" in kid or "scale" in kid:
                    raise SystemExit(f"{house['name']}/{kid['name']}: a turned or scaled mesh cannot be merged by offset")
                offset = kid.get("position", [0, 0, 0])
                for p in c["parts"]:
                    q = dict(p)
                    q["position"] = [round(a + b, 4) for a, b in zip(p.get("position", [0, 0, 0]), offset)]
                    parts.append(q)
            else:
                keep.append(c)
        kid["components"] = keep
        if not keep:
            del kid["components"]
    if not parts:
        return 0
    kids.insert(0, {"name": "Shell", "components": [{"type": "MeshView", "parts": parts}]})
    return len(parts)


def main():
    scene = json.load(open(SCENE))
    village = next(o for o in scene["objects"] if o.get("name") == "Village")
    buildings = next(o for o in village["children"] if o.get("name") == "Buildings")
    merged = {h["name"]: merge(h) for h in buildings["children"]}
    open(SCENE, "w").write(dumps(scene) + "\n")
    print(", ".join(f"{name}: {n} parts" for name, n in merged.items()))


if __name__ == "__main__":
    main()
