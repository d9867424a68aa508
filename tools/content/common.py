"""Shared helpers for generating Strikefeed content JSON (art helper)."""
import json
import re
import math
import os

CONTENT = os.environ.get("CONTENT", os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "content"))


def r3(v):
    return [round(float(x), 3) for x in v]


def part(shape, size, pos=(0, 0, 0), color="#808080", rot=None, seg=None):
    p = {"shape": shape, "size": r3(size), "position": r3(pos), "color": color}
    if rot is not None and any(abs(a) > 1e-9 for a in rot):
        p["rotation"] = r3(rot)
    if seg is not None:
        p["segments"] = seg
    return p


def mesh(parts, **material):
    c = {"type": "MeshView", "parts": parts}
    if material:
        c["material"] = material
    return c


def box_shape(size, center=(0, 0, 0), trigger=False, enabled=None):
    c = {"type": "BoxShape", "size": r3(size)}
    if any(abs(a) > 1e-9 for a in center):
        c["center"] = r3(center)
    if trigger:
        c["isTrigger"] = True
    if enabled is not None:
        c["enabled"] = enabled
    return c


def obj(name, pos=None, rot=None, tag=None, layer=None, active=None, comps=None, children=None,
        template=None, scale=None):
    o = {}
    if template:
        o["template"] = template
    o["name"] = name
    if tag:
        o["tag"] = tag
    if layer:
        o["layer"] = layer
    if active is not None:
        o["active"] = active
    if pos is not None:
        o["position"] = r3(pos)
    if rot is not None:
        o["rotation"] = r3(rot)
    if scale is not None:
        o["scale"] = r3(scale)
    if comps:
        o["components"] = comps
    if children:
        o["children"] = children
    return o


def ref(path):
    return {"ref": path}


def write(relpath, data):
    path = os.path.join(CONTENT, relpath)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    text = json.dumps(data, indent=1)
    # Number rows (positions, sizes, heights) on one line each keep the files readable.
    text = re.sub(r"\[\s*(-?[\d.e+-]+(?:,\s*-?[\d.e+-]+)*)\s*\]",
                  lambda m: "[" + ", ".join(x.strip() for x in m.group(1).split(",")) + "]", text)
    with open(path, "w") as f:
        f.write(text + "\n")
    return path
