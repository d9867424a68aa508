"""Prop templates: trees, crates, brick walls, sandbags, a ruined house."""
import random
from common import *

TRUNK = "#5b4631"


def pine():
    parts = [
        part("cylinder", (0.45, 3.2, 0.45), (0, 1.6, 0), TRUNK, seg=6),
        part("cone", (3.6, 3.6, 3.6), (0, 3.6, 0), "#3b5530", seg=7),
        part("cone", (2.8, 3.0, 2.8), (0, 5.2, 0), "#426036", seg=7),
        part("cone", (1.8, 2.6, 1.8), (0, 6.7, 0), "#4a683b", seg=7),
    ]
    return {
        "template": "Pine Tree",
        "comment": "A low-poly conifer about 8 m tall; the trunk and crown stop drones.",
        "object": obj("Pine Tree", tag="Prop", comps=[
            mesh(parts),
            {"type": "CapsuleShape", "radius": 1.3, "height": 7.6, "center": [0, 4.0, 0]},
        ]),
    }


def broadleaf():
    parts = [
        part("cylinder", (0.55, 3.0, 0.55), (0, 1.5, 0), TRUNK, seg=6),
        part("sphere", (4.6, 3.6, 4.4), (0, 4.4, 0), "#55703a", seg=8),
        part("sphere", (3.0, 2.6, 3.2), (1.1, 5.4, 0.6), "#5f7b40", seg=7),
        part("sphere", (2.8, 2.4, 2.8), (-1.0, 5.1, -0.8), "#4d6835", seg=7),
    ]
    return {
        "template": "Broadleaf Tree",
        "comment": "A rounded deciduous tree about 6.5 m tall.",
        "object": obj("Broadleaf Tree", tag="Prop", comps=[
            mesh(parts),
            {"type": "CapsuleShape", "radius": 2.0, "height": 6.0, "center": [0, 3.6, 0]},
        ]),
    }


def bush():
    parts = [
        part("sphere", (1.8, 1.1, 1.6), (0, 0.45, 0), "#5a6e38", seg=7),
        part("sphere", (1.2, 0.9, 1.3), (0.6, 0.5, 0.3), "#65793f", seg=6),
    ]
    return {
        "template": "Bush",
        "comment": "Low scrub; scenery only, nothing collides with it.",
        "object": obj("Bush", tag="Prop", comps=[mesh(parts, castShadows=False)]),
    }


def grass():
    blades = []
    for i, (x, z, h, yaw, c) in enumerate([(0, 0, 0.55, 0, "#6f8a3c"), (0.12, 0.05, 0.42, 35, "#7f9845"),
                                           (-0.1, 0.08, 0.48, -40, "#657f35"), (0.04, -0.11, 0.36, 80, "#889e4d")]):
        blades.append(part("box", (0.05, h, 0.22), (x, h / 2, z), c, rot=(8 if i % 2 else -8, yaw, 0)))
    return {
        "template": "Grass Tuft",
        "comment": "A tuft of grass blades scattered by a terrain painter; drawn only and within 60 m of the camera, casts no shadow.",
        "object": obj("Grass Tuft", comps=[dict(mesh(blades, castShadows=False), drawDistance=60)]),
    }


def ground_dust():
    return {
        "template": "Ground Dust",
        "comment": "A slow haze of dust hanging over dry ground; +z points up once placed.",
        "object": obj("Ground Dust", comps=[{
            "type": "ParticleEmitter", "startLifetime": 7, "startSpeed": 0.35, "startSize": 3.5,
            "startColor": [0.66, 0.6, 0.48, 0.22], "variation": 0.4, "emissionRate": 1.6, "maxParticles": 20,
            "gravity": 0, "drag": 0.1, "coneAngle": 70, "radius": 4, "additive": False,
            "colorOverLife": [{"time": 0, "color": [1, 1, 1, 0]}, {"time": 0.3, "color": [1, 1, 1, 1]},
                              {"time": 1, "color": [1, 1, 1, 0]}],
            "sizeOverLife": [{"time": 0, "value": 0.6}, {"time": 1, "value": 1.6}]}]),
    }


def crate():
    s = 1.1
    wood, band = "#8a6a3e", "#5e4526"
    parts = [part("box", (s, s, s), (0, s / 2, 0), wood)]
    for y in (0.12, s - 0.12):
        parts.append(part("box", (s + 0.04, 0.12, s + 0.04), (0, y, 0), band))
    parts.append(part("box", (s + 0.04, s - 0.1, 0.1), (0, s / 2, 0), band, rot=(0, 0, 0)))
    return {
        "template": "Wooden Crate",
        "comment": "A loose 60 kg crate that blasts knock about.",
        "object": obj("Wooden Crate", tag="Prop", comps=[
            mesh(parts),
            {"type": "RigidBody", "mass": 60, "angularDrag": 0.2},
            box_shape((s, s, s), (0, s / 2, 0)),
        ]),
    }


def ammo_boxes():
    g = "#4e5530"
    parts = [
        part("box", (1.2, 0.4, 0.5), (0, 0.2, 0), g),
        part("box", (1.2, 0.4, 0.5), (0, 0.2, 0.55), g),
        part("box", (1.2, 0.4, 0.5), (0.05, 0.6, 0.27), "#596137", rot=(0, 8, 0)),
    ]
    return {
        "template": "Ammo Boxes",
        "comment": "A small stack of olive ammunition boxes, loose on the ground.",
        "object": obj("Ammo Boxes", tag="Prop", comps=[
            mesh(parts),
            {"type": "RigidBody", "mass": 80, "angularDrag": 0.2},
            box_shape((1.25, 0.8, 1.05), (0, 0.4, 0.27)),
        ]),
    }


def brick(name, pos, size, color):
    return obj(name, pos=pos, layer="Bricks", tag="Prop", comps=[
        mesh([part("box", size, (0, 0, 0), color)]),
        {"type": "RigidBody", "mass": 25, "isKinematic": True, "angularDrag": 0.1},
        box_shape(size),
    ])


def brick_wall():
    rnd = random.Random(7)
    shades = ["#8c4a32", "#95533a", "#7f432e", "#9b5b40"]
    bl, bh, bd = 1.0, 0.5, 0.4
    length, rows = 6, 4
    children = []
    for r in range(rows):
        y = bh / 2 + r * bh
        offset = 0.5 if r % 2 else 0.0
        x = -length / 2
        i = 0
        while x < length / 2 - 1e-6:
            w = bl
            if offset and i == 0:
                w = bl / 2
            if x + w > length / 2:
                w = length / 2 - x
            children.append(brick(f"Brick {r + 1}-{i + 1}", (x + w / 2, y, 0), (w - 0.02, bh - 0.02, bd),
                                  rnd.choice(shades)))
            x += w
            i += 1
    footing = obj("Footing", comps=[mesh([part("box", (length + 0.3, 0.1, bd + 0.3), (0, 0.0, 0), "#6f6a5e")])])
    return {
        "template": "Brick Wall",
        "comment": "A 6 m by 2 m wall of separate kinematic bricks on the \"Bricks\" layer: a blast sets them loose.",
        "object": obj("Brick Wall", children=[footing] + children),
    }


def sandbags():
    rnd = random.Random(3)
    bag = ["#9a8c63", "#a39670", "#8f8259"]
    parts = []
    for row in range(3):
        n = 6 - (row % 2)
        for i in range(n):
            x = -2.0 + 0.33 + i * 0.68 + (0.34 if row % 2 else 0)
            parts.append(part("capsule", (0.32, 0.7, 0.45), (x, 0.15 + row * 0.28, 0), rnd.choice(bag),
                              rot=(0, 0, 90), seg=6))
    return {
        "template": "Sandbag Wall",
        "comment": "A waist-high 4 m sandbag emplacement.",
        "object": obj("Sandbag Wall", tag="Prop", comps=[mesh(parts), box_shape((4.0, 0.85, 0.5), (0, 0.42, 0))]),
    }


def ruined_house():
    wall, wall2, floor, wood = "#a9a08a", "#938a74", "#6f6a5e", "#5e4a33"
    t = 0.35
    pieces = []

    def piece(name, size, pos, color=wall, rot=None):
        pieces.append(obj(name, pos=pos, rot=rot, tag="Prop", comps=[
            mesh([part("box", size, (0, 0, 0), color)]), box_shape(size)]))

    # Footprint 9 x 7 m; walls up to 3 m, broken in places.
    piece("Floor", (9.4, 0.2, 7.4), (0, 0.1, 0), floor)
    piece("Wall Back", (9.4, 3.0, t), (0, 1.6, 3.5))
    piece("Wall Left Low", (t, 1.4, 7.0), (-4.5, 0.9, 0), wall2)
    piece("Wall Left High", (t, 1.6, 3.0), (-4.5, 2.3, 2.0), wall2)
    piece("Wall Right", (t, 3.0, 3.0), (4.5, 1.6, 2.0))
    piece("Wall Right Stub", (t, 1.0, 2.0), (4.5, 0.7, -2.5))
    piece("Wall Front Left", (3.0, 3.0, t), (-3.0, 1.6, -3.5), wall2)
    piece("Wall Front Right", (2.5, 2.0, t), (3.25, 1.1, -3.5))
    piece("Lintel", (1.6, 0.5, t), (-0.7, 2.85, -3.5), wall2)
    piece("Beam 1", (9.8, 0.25, 0.25), (0.2, 3.2, 2.6), wood, rot=(0, 0, 3))
    piece("Beam 2", (7.0, 0.25, 0.25), (-1.2, 2.6, 0.4), wood, rot=(0, 4, -18))
    piece("Roof Slab", (4.6, 0.18, 3.6), (-2.0, 3.25, 1.7), "#7a6048", rot=(6, 0, 2))
    rnd = random.Random(11)
    rubble = []
    for i in range(12):
        s = (0.3 + rnd.random() * 0.5, 0.2 + rnd.random() * 0.3, 0.3 + rnd.random() * 0.5)
        rubble.append(part("box", s, (2.5 + rnd.uniform(-1.3, 1.6), s[1] / 2 + 0.2, -1.8 + rnd.uniform(-1.2, 1.2)),
                           rnd.choice([wall, wall2, floor]), rot=(rnd.uniform(-20, 20), rnd.uniform(0, 90), rnd.uniform(-20, 20))))
    pieces.append(obj("Rubble", tag="Prop", comps=[mesh(rubble)]))
    # Loose chunks of the broken wall sit on the "Bricks" layer, so a blast throws them.
    for i, (x, y) in enumerate([(4.5, 0.45), (4.5, 0.95), (4.5, 1.45)]):
        pieces.append(brick(f"Loose Block {i + 1}", (x, y + 0.2, -0.6 + 0.1 * i), (t, 0.48, 0.9), wall))
    return {
        "template": "Ruined House",
        "comment": "A shelled single-storey house: static broken walls, a sagging roof and loose blocks a blast can throw.",
        "object": obj("Ruined House", children=pieces),
    }


def launch_pad():
    parts = [
        part("box", (8, 0.06, 8), (0, 0.03, 0), "#8a877c"),
        part("box", (6.6, 0.07, 0.3), (0, 0.04, 3.0), "#d8c24a"),
        part("box", (6.6, 0.07, 0.3), (0, 0.04, -3.0), "#d8c24a"),
        part("box", (0.3, 0.07, 6.6), (3.0, 0.04, 0), "#d8c24a"),
        part("box", (0.3, 0.07, 6.6), (-3.0, 0.04, 0), "#d8c24a"),
        part("box", (0.3, 0.075, 2.2), (-0.7, 0.045, 0), "#e8e4d8"),
        part("box", (0.3, 0.075, 2.2), (0.7, 0.045, 0), "#e8e4d8"),
        part("box", (1.4, 0.075, 0.3), (0, 0.045, 0), "#e8e4d8"),
    ]
    return {
        "template": "Launch Pad",
        "comment": "A flat painted concrete pad (drawn only; the ground below carries the drone).",
        "object": obj("Launch Pad", comps=[mesh(parts, castShadows=False)]),
    }


def main():
    for name, t in [("pine-tree", pine()), ("broadleaf-tree", broadleaf()), ("bush", bush()),
                    ("wooden-crate", crate()), ("ammo-boxes", ammo_boxes()), ("brick-wall", brick_wall()),
                    ("sandbag-wall", sandbags()), ("ruined-house", ruined_house()), ("launch-pad", launch_pad()),
                    ("grass-tuft", grass()), ("ground-dust", ground_dust())]:
        write(f"templates/props/{name}.json", t)


if __name__ == "__main__":
    main()
