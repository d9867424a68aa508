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
        """Two track runs (tracked drive parts) with their belts, sprockets and idlers, the road wheels inside
        them (whose disabled shapes carry the hull once a track is gone), and the wheel simulations the
        tracked drive pushes."""
        end = height
        span = length - end * 1.1 - wheel_d
        zs = [span / 2 - span * i / max(1, wheels - 1) for i in range(wheels)]  # front to back
        r = wheel_d / 2
        self.track_wheels = {"Left": [], "Right": []}
        for side, sx in (("Left", -1), ("Right", 1)):
            # The track object keeps the part shape; what shows is the belt of links laid round the wheels.
            belt_nodes = []
            children = [obj("Link", active=False, comps=[mesh([
                part("box", (width, 0.07, 0.2), (0, 0, 0), color),
                part("box", (width * 0.2, 0.1, 0.1), (0, 0.05, 0), "#3b3a33")])])]
            for i in range(wheels):  # the lower run: moved by the animation onto the road wheels
                children.append(obj(f"Node {i}", pos=(0, 0.1, zs[wheels - 1 - i])))
            top = height - 0.04
            fz, rz = length / 2 - end / 2, -length / 2 + end / 2
            upper = [("Node Front Low", (0, end * 0.25, fz + end * 0.4), (90, 0, 0)),
                     ("Node Front High", (0, end * 0.8, fz + end * 0.35), (45, 0, 0)),
                     ("Node Top Front", (0, top, fz - end * 0.1), None),
                     ("Node Top Rear", (0, top, rz + end * 0.1), None),
                     ("Node Rear High", (0, end * 0.8, rz - end * 0.35), (-45, 0, 0)),
                     ("Node Rear Low", (0, end * 0.25, rz - end * 0.4), (-90, 0, 0)),
                     ("Node Close", (0, 0.1, zs[-1]), None)]
            for name, pos, rot in upper:
                children.append(obj(name, pos=pos, rot=rot))
            node_refs = [ref(f"Track {side}/Belt/Node {i}") for i in range(wheels)]
            node_refs += [ref(f"Track {side}/Belt/{n}") for n, _, _ in upper]
            belt = obj("Belt", comps=[{"type": "TrackBelt", "nodes": node_refs, "link": ref(f"Track {side}/Belt/Link"),
                                       "spacing": 0.22, "handleLength": 0}], children=children)
            gear = [obj("Sprocket", pos=(0, end / 2, rz), comps=[mesh([
                        part("cylinder", (end * 0.95, width * 0.9, end * 0.95), (0, 0, 0), wheel_color, rot=(0, 0, 90), seg=8),
                        part("box", (width * 0.95, end * 0.9, 0.14), (0, 0, 0), "#3b3a33")])]),
                    obj("Idler", pos=(0, end / 2, fz), comps=[mesh([
                        part("cylinder", (end * 0.85, width * 0.8, end * 0.85), (0, 0, 0), wheel_color, rot=(0, 0, 90), seg=8),
                        part("box", (width * 0.85, end * 0.6, 0.12), (0, 0, 0), "#55554a")])])]
            self.add(obj(f"Track {side}", pos=(sx * x, 0, z), tag=V_TAG, layer=V_LAYER, comps=[
                box_shape((width, height, length), (0, height / 2, 0)), vpart(f"Track {side}")],
                children=[belt] + gear),
                what=f"track (part \"Track {side}\"): belt of links, sprocket and idler; hidden when destroyed")
            wheel_objs = []
            for i, wz in enumerate(zs):
                wheel_objs.append(obj(f"Road Wheel {i + 1}", pos=(0, r + 0.08, wz), comps=[mesh([
                    part("cylinder", (wheel_d, width * 0.7, wheel_d), (0, 0, 0), wheel_color, rot=(0, 0, 90), seg=10),
                    part("cylinder", (wheel_d * 0.45, width * 0.74, wheel_d * 0.45), (0, 0, 0), "#55554a",
                         rot=(0, 0, 90), seg=8),
                    part("box", (width * 0.76, wheel_d * 0.2, wheel_d * 0.2), (0, 0, 0), "#3b3a33")])]))
            self.add(obj(f"Road Wheels {side}", pos=(sx * x, 0, z), tag=V_TAG, layer=V_LAYER, comps=[
                box_shape((width * 0.7, wheel_d, span + wheel_d), (0, wheel_d / 2 + 0.08, 0), enabled=False),
                vpart("Damage")], children=wheel_objs),
                what="road wheels; their shape (disabled) carries the hull once the track is gone")
            for i, wz in enumerate(zs):
                self.track_wheels[side].append((f"Drive {side} {i + 1}", (sx * x, 0, z + wz)))
        self.track_geometry = dict(r=r, zs=zs, x=x, z=z, wheels=wheels)
        self.fields["tracksLeft"] = [ref("Track Left")]
        self.fields["tracksRight"] = [ref("Track Right")]
        self.fields["wheelsLeft"] = [ref("Road Wheels Left")]
        self.fields["wheelsRight"] = [ref("Road Wheels Right")]

    def wheel(self, name, pos, d, w, color, broken=False, active=None, what=None):
        # The wheel mesh rides on its wheel simulation; its shape stays clear of the ground so that
        # only the simulation touches it.
        if broken:
            parts = [part("cylinder", (d * 0.92, w * 1.1, d * 0.8), (0, -d * 0.12, 0), "#1f1f1c", rot=(12, 0, 78), seg=7),
                     part("cylinder", (d * 0.4, w * 1.15, d * 0.4), (0, -d * 0.12, 0), "#3a3a33", rot=(12, 0, 78), seg=6)]
            shape = ((w * 1.2, d * 0.7, d * 0.8), (0, -d * 0.15, 0))
        else:
            parts = [part("cylinder", (d, w, d), (0, 0, 0), color, rot=(0, 0, 90), seg=12),
                     part("cylinder", (d * 0.5, w + 0.04, d * 0.5), (0, 0, 0), "#4d5040", rot=(0, 0, 90), seg=8)]
            shape = ((w, d * 0.7, d * 0.7), (0, 0, 0))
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

    # ---- drive ----
    # The wheel simulations hold the hull LIFT metres off the ground with their springs at a third of
    # their travel; every hull shape then clears the ground and the vehicle rolls on the wheels alone.
    LIFT, TRAVEL = 0.1, 0.3

    def wheel_sim(self, name, pos, r, n, sideways=1.0):
        load = self.mass * 9.81 / n
        spring = load / (self.TRAVEL / 3)
        damper = 2 * math.sqrt(spring * self.mass / n) * 0.35
        y = r + self.TRAVEL * 2 / 3 - self.LIFT
        self.add(obj(name, pos=(pos[0], y, pos[2]), comps=[{
            "type": "Wheel", "radius": round(r, 3), "wheelMass": 40, "suspensionDistance": self.TRAVEL,
            "spring": round(spring), "damper": round(damper), "sidewaysStiffness": sideways, "friction": 1.0}]),
            what="wheel simulation (suspension ray, torque and grip)")
        return ref(name)

    def exhaust(self, pos, rot=(180, 0, 0)):
        """Exhaust smoke at the engine deck; emitters shoot along +z, so the default points it back and up."""
        self.add(obj("Exhaust", pos=pos, rot=rot, comps=[{
            "type": "ParticleEmitter", "startLifetime": 2.2, "startSpeed": 1.5, "startSize": 0.5,
            "startColor": [0.32, 0.31, 0.3, 0.45], "variation": 0.3, "emissionRate": 5, "maxParticles": 60,
            "gravity": -0.03, "drag": 0.6, "coneAngle": 12, "radius": 0.1, "additive": False,
            "colorOverLife": [{"time": 0, "color": [1, 1, 1, 0.0]}, {"time": 0.15, "color": [1, 1, 1, 1]},
                              {"time": 1, "color": [1.6, 1.6, 1.6, 0.0]}],
            "sizeOverLife": [{"time": 0, "value": 0.5}, {"time": 1, "value": 3.0}]}]),
            what="exhaust smoke")
        self.exhaust_ref = ref("Exhaust")

    def drive_tracked(self):
        g = self.track_geometry
        n = 2 * g["wheels"]
        sims = {}
        for side in ("Left", "Right"):
            sims[side] = [self.wheel_sim(name, pos, g["r"], n, sideways=0.05) for name, pos in self.track_wheels[side]]
        # Force per hull tonne for about 1 m/s^2 from rest; drag holds the cruise near 6 m/s, under the
        # top speed, so the speed limit seldom cuts the torque the turns need.
        torque = self.mass * 1.0 / n * g["r"]
        self.root_extra.append({
            "type": "TankVehicle", "maxMotorTorque": round(torque), "maxSpeed": 9, "turnRate": 1.5,
            # With a waypoint to the right the drive gives rightTrackWheels the larger torque, so the left
            # wheels go there to turn the hull toward it.
            "leftTrackWheels": sims["Right"], "rightTrackWheels": sims["Left"], "exhaustSmoke": ref("Exhaust")})
        self.root_extra.append({
            "type": "TrackedVehicle",
            "wheelsL": [ref(f"Road Wheels Left/Road Wheel {i + 1}") for i in range(g["wheels"])],
            "wheelsR": [ref(f"Road Wheels Right/Road Wheel {i + 1}") for i in range(g["wheels"])],
            "sproketL": ref("Track Left/Sprocket"), "sproketR": ref("Track Right/Sprocket"),
            "frontL": ref("Track Left/Idler"), "frontR": ref("Track Right/Idler"),
            "trackL": ref("Track Left/Belt"), "trackR": ref("Track Right/Belt"),
            "wheelRadius": round(g["r"], 3), "trackHeight": 0.05})
        self.drag = 0.17

    def drive_wheeled(self):
        d, x, zs, front = self.wheel_geometry
        r = d / 2
        n = 2 * len(zs)
        names = {}
        for i, z in enumerate(zs):
            for side, sx in (("Left", -1), ("Right", 1)):
                names[(i, side)] = self.wheel_sim(f"Drive Wheel {i + 1} {side}", (sx * x, 0, z), r, n)
        steer = [names[(i, s)] for i in range(front) for s in ("Left", "Right")]
        torque = self.mass * 1.5 / len(steer) * r
        self.root_extra.append({"type": "VehicleAI", "maxMotorTorque": round(torque), "maxSpeed": 12,
                                "maxSteeringAngle": 30, "wheelColliders": steer})
        rear = [i for i in range(len(zs)) if i > 0]
        self.root_extra.append({
            "type": "WheeledVehicle", "car": ref("."), "isAI": True,
            "frontDriverW": names[(0, "Left")], "frontPassengerW": names[(0, "Right")],
            "rearDriverW": [names[(i, "Left")] for i in rear], "rearPassengerW": [names[(i, "Right")] for i in rear],
            "frontDriverT": ref("Wheel 1 Left"), "frontPassengerT": ref("Wheel 1 Right"),
            "rearDriverT": [ref(f"Wheel {i + 1} Left") for i in rear],
            "rearPassengerT": [ref(f"Wheel {i + 1} Right") for i in rear]})
        self.drag = 0.2

    def template(self):
        self.drag = None
        if self.base == "Tracked Vehicle Base" and hasattr(self, "track_geometry"):
            g = self.track_geometry
            if not hasattr(self, "exhaust_ref"):
                self.exhaust((0.7, self.height * 0.55, g["z"] + g["zs"][-1] - 0.9))
            self.drive_tracked()
        elif self.base == "Wheeled Vehicle Base" and hasattr(self, "wheel_geometry"):
            if not hasattr(self, "exhaust_ref"):
                self.exhaust((0.8, self.height * 0.5, self.wheel_geometry[2][-1] - 1.0))
            self.drive_wheeled()
        self.place("Arrow", (0, self.height + 3.0, 0))
        body = {"type": "RigidBody", "mass": self.mass, "centerOfMass": r3(self.com)}
        if self.drag is not None:
            body["drag"] = self.drag
        comps = [body]
        fields = {"type": "Vehicle", "Name": self.name, "moneyEarnedOnKill": self.kill,
                  "moneyEarnedOnDamage": self.damage, "Health": HEALTH[self.name]}
        fields.update(self.fields)
        comps.append(fields)
        comps += self.root_extra
        return {"template": self.name, "base": self.base, "comment": self.comment,
                "object": obj(self.name, comps=comps, children=self.children)}


# Hit points by role. Light cars die to one good hit; carriers to one heavy or two light hits; tanks need
# a penetrating hit on their ammunition or engine, or two or three body hits. Two body hits of the
# standard warhead (50) still destroy anything, so every mission stays winnable with its drones.
HEALTH = {
    "HMMWV": 50, "GAZ Tigr": 50, "Murom-P": 50,
    "BTR-80": 80, "BTR-82": 80, "VAB": 80, "Command Post": 80,
    "MT-LB": 90, "MT-LB 6MB": 90, "M113": 90,
    "BMP-2": 100, "T-72": 100, "M1A1": 100, "TUTEL": 100,
}

DECAL_DEFAULT = {"color": [0.95, 0.95, 0.93, 0.9], "texture": "textures/decals/z.png", "castShadows": False}
