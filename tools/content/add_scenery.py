"""Dresses the four mission scenes: grass painted round the launch pad and over the first targets' field,
dust hanging over the open ground, and random headings for each map's crates and ammunition boxes.
Running it again replaces what it added before.

    python3 add_scenery.py
"""
import json
import os

from common import CONTENT, ref
from compact_json import dumps

SCENES = ["mission-1.json", "mission-2.json", "mission-3.json", "mission-4.json"]
# (centre x, centre z, size x, size z, grid spacing)
GRASS = [(0, 30, 50, 30, 2.0), (0, 115, 60, 40, 2.2)]
DUST = [(-45, 80), (40, 95), (0, 175)]
# The dust ray passes through vehicles and drones and stops on whatever lies under them.
DUST_IGNORES = (1 << 8) | (1 << 11)
NAMES = {"Grass", "Dust"}
TURNED = {"Wooden Crate", "Ammo Boxes"}


def main():
    for scene_file in SCENES:
        path = os.path.join(CONTENT, "scenes", scene_file)
        with open(path) as f:
            scene = json.load(f)
        scene["objects"] = [o for o in scene["objects"] if o.get("name") not in NAMES]
        painters = []
        for i, (x, z, sx, sz, spacing) in enumerate(GRASS):
            painters.append({"name": f"Grass Patch {i + 1}", "components": [
                {"type": "BoxShape", "size": [sx, 2, sz], "center": [x, 0, z], "isTrigger": True, "enabled": False},
                {"type": "TerrainPainter", "grassTemplate": "Grass Tuft", "density": spacing,
                 "boxCollider": ref(f"/Grass/Grass Patch {i + 1}")}]})
        scene["objects"].append({"name": "Grass", "children": painters})
        scene["objects"].append({"name": "Dust", "children": [
            {"name": f"Dust {i + 1}", "position": [x, 3, z],
             "components": [{"type": "GroundDust", "dustTemplate": "Ground Dust", "groundLayer": DUST_IGNORES}]}
            for i, (x, z) in enumerate(DUST)]})
        maps = next(o for o in scene["objects"] if o.get("name") == "Maps")
        for m in maps["children"]:
            m["children"] = [c for c in m.get("children", []) if c.get("name") != "Prop Headings"]
            props = [c["name"] for c in m["children"] if c.get("template") in TURNED]
            if props:
                m["children"].append({"name": "Prop Headings", "components": [
                    {"type": "RandomizeRotation", "toRotate": [ref(f"/Maps/{m['name']}/{n}") for n in props]}]})
        with open(path, "w") as f:
            f.write(dumps(scene) + "\n")
        print("wrote", path)


if __name__ == "__main__":
    main()
