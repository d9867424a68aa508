"""Building blocks for the target vehicle templates."""
import math
from common import *

V_TAG, V_LAYER = "Vehicle", "Vehicle"


def vpart(p):
    return {"type": "VehiclePart", "part": p}


class Vehicle:
    def __init__(self, name, slug, mass, kill, damage, height, base="Tracked Vehicle Base", com=(0, 0.6, 0)):
        self.name, self.slug, self.base = name, slug, base
        self.mass, self.kill, self.damage, self.height, self.com = mass, kill, damage, height, com
        self.children = []
        self.fields = {}
        self.root_extra = []
        self.comment = ""
        self.index = []  # (path, what) rows for the report

    # ---- children ----
    def add(self, o, parent=None, what=None, path=None):
        if parent is None:
            self.children.append(o)
        else:
            parent.setdefault("children", []).append(o)
        if what:
            self.index.append((path or o["name"], what))
        return o

    def visual(self, name, parts, pos=(0, 0, 0), rot=None, parent=None, what=None, path=None, **material):
        return self.add(obj(name, pos=pos, rot=rot, comps=[mesh(parts, **material)]), parent, what, path)

    def zone(self, name, part_name, boxes, what=None, tag=V_TAG, parent=None, path=None):
        """Shape-only hull zone: boxes are (size, centre) in the parent's frame."""
        comps = [box_shape(s, c) for s, c in boxes]
        if part_name:
            comps.append(vpart(part_name))
        return self.add(obj(name, tag=tag, layer=V_LAYER, comps=comps), parent,
                        what or f"hull zone, part \"{part_name}\"", path)

    def piece(self, name, part_name, parts, shape, pos, rot=None, parent=None, what=None, path=None,
              tag=V_TAG, active=None):
        """A visible piece with its own shape (hatch, door, wheel, hood): it can be released as a loose body."""
        size, centre = shape
        comps = [mesh(parts), box_shape(size, centre)]
        if part_name:
            comps.append(vpart(part_name))
        return self.add(obj(name, pos=pos, rot=rot, tag=tag, layer=V_LAYER, active=active, comps=comps), parent,
                        what, path)

    def hatch(self, name, part_name, pos, size, color, parent=None, path=None, what=None, round_=False, rot=None):
        if round_:
            parts = [part("cylinder", (size[0], size[1], size[2]), (0, 0, 0), color, seg=10),
                     part("box", (size[0] * 0.15, size[1] * 1.6, size[2] * 0.5), (size[0] * 0.3, size[1] * 0.3, 0),
                          color)]
        else:
            parts = [part("box", size, (0, 0, 0), color),
                     part("box", (size[0] * 0.6, size[1] * 0.8, 0.06), (0, size[1] * 0.6, -size[2] * 0.3), color)]
        return self.piece(name, part_name, parts, (size, (0, 0, 0)), pos, rot=rot, parent=parent, path=path,
                          what=what or f"hatch (part \"{part_name}\")")

    def armor(self, name, pos, size, color, rot=None, parent=None, path=None):
        o = obj(name, pos=pos, rot=rot, tag="Armor", layer=V_LAYER, comps=[
            mesh([part("box", size, (0, 0, 0), color)]), box_shape(size),
            {"type": "ArmorPart", "armor": ref(".")}])
        return self.add(o, parent, "armour plate (tag \"Armor\", ArmorPart -> root TankArmor)", path)

    def figure(self, name, pos, rot=None, parent=None, path=None, what="figure"):
        return self.add(obj(name, template="Crew Figure", pos=pos, rot=rot), parent, what, path)

    def decals(self, left_pos, right_pos, size=(1.0, 1.0, 0.8), parent=None, prefix=""):
        out = []
        for name, p, yaw in (("Decal Left", left_pos, 90), ("Decal Right", right_pos, -90)):
            o = obj(name, pos=p, rot=(0, yaw, 0), comps=[
                {"type": "DecalProjector", "size": r3(size), "round": False, "material": DECAL_DEFAULT}])
            self.add(o, parent, "decal projector (hidden unless a decal is chosen)", prefix + name)
            out.append(ref(prefix + name))
        self.fields["decals"] = out

    def tracks(self, length, width, height, x, wheels, wheel_d, color, wheel_color, z=0.0, skirt=None):
        """Two track runs (tracked drive parts) and the road wheels inside them, whose disabled shapes carry
        the hull once a track is gone."""
        for side, sx in (("Left", -1), ("Right", 1)):
            end = height
            parts = [
                part("box", (width, 0.1, length - end * 0.9), (0, height - 0.05, 0), color),
                part("box", (width, 0.1, length - end * 1.2), (0, 0.05, 0), color),
                part("cylinder", (end, width, end), (0, end / 2, length / 2 - end / 2), color, rot=(0, 0, 90), seg=10),
                part("cylinder", (end, width, end), (0, end / 2, -length / 2 + end / 2), color, rot=(0, 0, 90), seg=10),
            ]
            self.add(obj(f"Track {side}", pos=(sx * x, 0, z), tag=V_TAG, layer=V_LAYER, comps=[
                mesh(parts), box_shape((width, height, length), (0, height / 2, 0)), vpart(f"Track {side}")]),
                what=f"track (part \"Track {side}\"), hidden when destroyed")
            wparts = []
            span = length - end * 1.1 - wheel_d
            for i in range(wheels):
                wz = -span / 2 + span * i / max(1, wheels - 1)
                wparts.append(part("cylinder", (wheel_d, width * 0.7, wheel_d), (0, wheel_d / 2 + 0.08, wz),
                                   wheel_color, rot=(0, 0, 90), seg=10))
                wparts.append(part("cylinder", (wheel_d * 0.45, width * 0.74, wheel_d * 0.45),
                                   (0, wheel_d / 2 + 0.08, wz), "#55554a", rot=(0, 0, 90), seg=8))
            self.add(obj(f"Road Wheels {side}", pos=(sx * x, 0, z), tag=V_TAG, layer=V_LAYER, comps=[
                mesh(wparts),
                box_shape((width * 0.7, wheel_d, span + wheel_d), (0, wheel_d / 2 + 0.08, 0), enabled=False),
                vpart("Damage")]),
                what="road wheels; their shape (disabled) carries the hull once the track is gone")
        self.fields["tracksLeft"] = [ref("Track Left")]
        self.fields["tracksRight"] = [ref("Track Right")]
        self.fields["wheelsLeft"] = [ref("Road Wheels Left")]
        self.fields["wheelsRight"] = [ref("Road Wheels Right")]

    def wheel(self, name, pos, d, w, color, broken=False, active=None, what=None):
        if broken:
            parts = [part("cylinder", (d * 0.92, w * 1.1, d * 0.8), (0, -d * 0.12, 0), "#1f1f1c", rot=(12, 0, 78), seg=7),
                     part("cylinder", (d * 0.4, w * 1.15, d * 0.4), (0, -d * 0.12, 0), "#3a3a33", rot=(12, 0, 78), seg=6)]
            shape = ((w * 1.2, d * 0.7, d * 0.8), (0, -d * 0.15, 0))
        else:
            parts = [part("cylinder", (d, w, d), (0, 0, 0), color, rot=(0, 0, 90), seg=12),
                     part("cylinder", (d * 0.5, w + 0.04, d * 0.5), (0, 0, 0), "#4d5040", rot=(0, 0, 90), seg=8)]
            shape = ((w, d, d * 0.8), (0, 0, 0))
        return self.piece(name, "Damage", parts, shape, pos, active=active,
                          what=what or ("broken wheel (inactive until the engine burns)" if broken else "wheel"))

    def open_bay(self, pos, size):
        self.add(obj("Grenade Collector", pos=pos, tag="GrenadeCollector", comps=[box_shape(size, trigger=True)]),
                 what="open troop-bay interior (trigger, tag \"GrenadeCollector\")")

    def ammo_rack(self, pos, size, parent=None, path=None):
        self.add(obj("Ammo Rack", pos=pos, tag="Ammo", layer=V_LAYER, comps=[box_shape(size), vpart("Ammo")]),
                 parent, "ammunition stowage inside the hull (tag \"Ammo\", part \"Ammo\"), reached by the "
                         "penetration ray", path)

    def place(self, name, pos, scale=None):
        """Positions one of the base's shared children (fires, blast origins, arrow)."""
        o = {"name": name, "position": r3(pos)}
        if scale:
            o["scale"] = r3(scale)
        self.children.append(o)

    def fires_at(self, *positions):
        for i, p in enumerate(positions):
            self.place(f"Fire {i + 1}", p)

    def blasts_at(self, *positions):
        for i, p in enumerate(positions):
            self.place(f"Blast {i + 1}", p)

    def template(self):
        self.place("Arrow", (0, self.height + 3.0, 0))
        comps = [{"type": "RigidBody", "mass": self.mass, "centerOfMass": r3(self.com)}]
        fields = {"type": "Vehicle", "Name": self.name, "moneyEarnedOnKill": self.kill,
                  "moneyEarnedOnDamage": self.damage}
        fields.update(self.fields)
        comps.append(fields)
        comps += self.root_extra
        return {"template": self.name, "base": self.base, "comment": self.comment,
                "object": obj(self.name, comps=comps, children=self.children)}


DECAL_DEFAULT = {"color": [0.95, 0.95, 0.93, 0.9], "texture": "textures/decals/z.png", "castShadows": False}
