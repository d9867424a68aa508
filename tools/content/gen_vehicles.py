import os
"""The fourteen target vehicle templates. Origin at the ground under the hull centre, +z forward."""
import json
import sys
from common import *
from vkit import Vehicle

RU = dict(body="#4d5a34", roof="#5e6b40", dark="#39422a", gear="#2a2b25", wheel="#33352c")
OD = dict(body="#454c22", roof="#555d30", dark="#383e1a", gear="#2a2a22", wheel="#33342a")
TAN = dict(body="#b39b6b", roof="#c4ae82", dark="#8f7c55", gear="#3a362c", wheel="#45412f")
DG = dict(body="#3e4a2e", roof="#4d5a3a", dark="#2f3824", gear="#262822", wheel="#30322b")
GLASS = "#2c3436"
METAL = "#5a5b52"


def gun_barrel(v, turret, length, dia, z0, y, color, name="Gun", extras=()):
    parts = [part("cylinder", (dia, length, dia), (0, 0, length / 2), color, rot=(90, 0, 0), seg=8)]
    parts += list(extras)
    v.piece(name, "Damage", parts, ((dia * 1.6, dia * 1.6, length), (0, 0, length / 2)), (0, y, z0), parent=turret,
            path=f"Turret/{name}", what="gun barrel (part \"Damage\")")


def turret_obj(v, pos, parts, shape, part_name, what):
    t = obj("Turret", pos=pos, tag="Vehicle", layer="Vehicle",
            comps=[mesh(parts)] + [box_shape(s, c) for s, c in shape] + [{"type": "VehiclePart", "part": part_name}])
    v.add(t, what=what)
    return t


# ---------------------------------------------------------------- main battle tanks

def t72():
    c = RU
    v = Vehicle("T-72", "t-72", 41000, 1000, 300, 2.3)
    v.comment = "T-72 main battle tank: low round turret with commander's cupola, long 125 mm gun, explosive " \
                "reactive armour blocks on the glacis and turret, fuel drums on the rear."
    W, L = 3.6, 6.9
    v.tracks(6.6, 0.58, 0.92, 1.51, 6, 0.76, c["gear"], c["wheel"])
    hull = [
        part("box", (2.44, 0.55, 6.3), (0, 0.7, -0.1), c["body"]),
        part("box", (3.6, 0.42, 5.4), (0, 1.19, -0.6), c["body"]),
        part("box", (3.3, 0.3, 1.62), (0, 1.0, 2.78), c["body"], rot=(31, 0, 0)),
        part("box", (2.6, 0.08, 2.1), (0, 1.42, -2.1), c["dark"]),
        part("cylinder", (0.6, 1.2, 0.6), (-0.8, 1.15, -3.55), c["dark"], rot=(0, 0, 90), seg=8),
        part("cylinder", (0.6, 1.2, 0.6), (0.8, 1.15, -3.55), c["dark"], rot=(0, 0, 90), seg=8),
        part("box", (3.65, 0.06, 5.4), (0, 0.97, -0.6), c["gear"]),
        part("box", (0.5, 0.3, 0.8), (1.45, 1.5, -1.3), c["dark"]),
    ]
    v.visual("Hull", hull, what="hull model")
    v.root_extra.append({"type": "TankArmor"})
    # Hull zones: front "Damage", under the turret "Ammo", rear "Engine".
    v.zone("Front Hull", "Damage", [((2.44, 0.55, 2.2), (0, 0.7, 2.3)), ((3.3, 0.6, 1.5), (0, 1.05, 2.6))])
    v.zone("Fighting Compartment", "Ammo", [((2.44, 0.55, 2.1), (0, 0.7, 0.15)), ((3.6, 0.42, 2.1), (0, 1.19, 0.15))])
    v.zone("Engine Compartment", "Engine", [((2.44, 0.55, 2.2), (0, 0.7, -2.2)), ((3.6, 0.42, 2.35), (0, 1.19, -2.1)),
                                            ((1.8, 0.6, 0.7), (0, 1.15, -3.55))])
    v.ammo_rack((0, 0.75, 0.15), (1.8, 0.4, 1.8))
    for i, x in enumerate((-1.2, -0.4, 0.4, 1.2)):
        for j, (y, z) in enumerate(((1.25, 2.55), (0.93, 3.08))):
            v.armor(f"ERA Hull {j + 1}-{i + 1}", (x, y + 0.14, z), (0.72, 0.1, 0.48), c["dark"], rot=(31, 0, 0))
    tparts = [
        part("cylinder", (2.5, 0.3, 2.6), (0, 0.15, 0), c["body"], seg=14),
        part("sphere", (2.45, 1.1, 2.7), (0, 0.28, -0.05), c["body"], seg=14),
        part("cylinder", (1.7, 0.06, 1.8), (0, 0.8, -0.2), c["roof"], seg=12),
        part("box", (0.6, 0.5, 0.6), (0, 0.4, 1.25), c["dark"]),
        part("box", (1.6, 0.32, 0.5), (0, 0.6, -1.3), c["dark"]),
    ]
    tur = turret_obj(v, (0, 1.4, 0.35), tparts, [((2.3, 0.85, 2.5), (0, 0.42, 0))], "Crew",
                     "turret (part \"Crew\"); the cupola thrown off by an ammunition hit")
    gun_barrel(v, tur, 5.2, 0.17, 1.4, 0.45, c["dark"],
               extras=[part("cylinder", (0.28, 0.6, 0.28), (0, 0, 2.9), c["dark"], rot=(90, 0, 0), seg=8)])
    v.add(obj("Commander Cupola", pos=(-0.5, 0.8, -0.25), comps=[mesh([
        part("cylinder", (0.75, 0.28, 0.75), (0, 0.1, 0), c["body"], seg=10)])]), tur, "commander's cupola ring",
        "Turret/Commander Cupola")
    v.hatch("Commander Hatch", "Crew", (-0.5, 1.1, -0.25), (0.62, 0.07, 0.62), c["roof"], parent=tur,
            path="Turret/Commander Hatch", round_=True)
    v.hatch("Gunner Hatch", "Crew", (0.5, 0.88, -0.3), (0.55, 0.07, 0.55), c["roof"], parent=tur,
            path="Turret/Gunner Hatch", round_=True)
    for side in (-1, 1):
        for i in range(3):
            v.armor(f"ERA Turret {'Left' if side < 0 else 'Right'} {i + 1}",
                    (side * (0.55 + i * 0.32), 0.5, 1.2 - i * 0.1), (0.3, 0.3, 0.16), c["dark"],
                    rot=(0, side * 25, 0), parent=tur,
                    path=f"Turret/ERA Turret {'Left' if side < 0 else 'Right'} {i + 1}")
    v.hatch("Driver Hatch", "Damage", (0, 1.45, 2.05), (0.6, 0.07, 0.55), c["roof"], round_=True)
    v.hatch("Engine Hatch", "Engine", (0, 1.48, -1.4), (1.2, 0.07, 0.7), c["dark"])
    v.decals((-1.55, 0.45, 0.1), (1.55, 0.45, 0.1), (0.9, 0.9, 0.8), parent=tur, prefix="Turret/")
    v.fields.update(cupola=ref("Turret"), hatches1=[ref("Turret/Commander Hatch"), ref("Turret/Gunner Hatch")],
                    hatches2=[ref("Driver Hatch"), ref("Engine Hatch")])
    v.fires_at((0, 2.3, 0.2), (0, 1.6, -2.4), (0.9, 1.5, 1.9), (0, 1.5, 0.3))
    v.blasts_at((0, 1.9, 0.35), (0, 1.0, 0.3), (0, 1.2, 2.4), (0, 1.2, -2.4))
    return v


def m1a1():
    c = TAN
    v = Vehicle("M1A1", "m1a1", 57000, 1000, 300, 2.45)
    v.comment = "M1A1 main battle tank: long flat angular turret with an ammunition bustle and blow-off panels, " \
                "120 mm gun, armoured side skirts."
    v.tracks(7.4, 0.64, 0.88, 1.53, 7, 0.7, c["gear"], c["wheel"])
    hull = [
        part("box", (2.4, 0.55, 7.2), (0, 0.68, 0), c["body"]),
        part("box", (3.66, 0.45, 6.6), (0, 1.15, -0.4), c["body"]),
        part("box", (3.5, 0.26, 1.2), (0, 1.05, 3.3), c["body"], rot=(12, 0, 0)),
        part("box", (2.8, 0.08, 2.0), (0, 1.39, -2.6), c["dark"]),
        part("box", (3.7, 0.05, 6.6), (0, 0.93, -0.4), c["dark"]),
    ]
    v.visual("Hull", hull, what="hull model")
    v.root_extra.append({"type": "TankArmor"})
    v.zone("Driver Compartment", "Crew1", [((2.4, 0.55, 1.8), (0, 0.68, 3.0)), ((3.5, 0.45, 1.3), (0, 1.1, 3.1))])
    v.zone("Hull Centre", "Damage", [((2.4, 0.55, 3.0), (0, 0.68, 0.6)), ((3.66, 0.45, 3.0), (0, 1.15, 0.9))])
    v.zone("Engine Compartment", "Engine", [((2.4, 0.55, 2.4), (0, 0.68, -2.4)), ((3.66, 0.45, 2.7), (0, 1.15, -2.4))])
    for side, sx in (("Left", -1), ("Right", 1)):
        for i in range(4):
            v.armor(f"Side Skirt {side} {i + 1}", (sx * 1.86, 0.75, 2.6 - i * 1.55), (0.08, 0.6, 1.5), c["body"])
    tparts = [
        part("box", (3.4, 0.75, 3.1), (0, 0.38, 0.25), c["body"]),
        part("box", (2.9, 0.5, 1.2), (0, 0.32, 2.2), c["body"], rot=(-8, 0, 0)),
        part("box", (3.0, 0.06, 3.1), (0, 0.78, 0.25), c["roof"]),
        part("box", (0.7, 0.55, 0.5), (0, 0.35, 2.75), c["dark"]),
        part("box", (0.35, 0.3, 0.35), (0.9, 0.95, 0.4), c["dark"]),
    ]
    tur = turret_obj(v, (0, 1.38, 0.2), tparts, [((3.4, 0.78, 4.0), (0, 0.39, 0.7))], "Damage",
                     "turret front and sides (part \"Damage\")")
    gun_barrel(v, tur, 5.1, 0.16, 2.95, 0.38, c["dark"],
               extras=[part("cylinder", (0.24, 0.5, 0.24), (0, 0, 2.3), c["dark"], rot=(90, 0, 0), seg=8)])
    v.zone("Turret Bustle", "Ammo", [((3.0, 0.65, 1.4), (0, 0.36, -1.9))], parent=tur, path="Turret/Turret Bustle",
           what="turret bustle, part \"Ammo\"")
    v.visual("Bustle", [part("box", (3.0, 0.65, 1.4), (0, 0.36, -1.9), c["body"]),
                        part("box", (3.2, 0.4, 0.3), (0, 0.5, -2.7), c["dark"])], parent=tur,
             path="Turret/Bustle", what="bustle model")
    v.ammo_rack((0, 0.35, -1.9), (2.4, 0.4, 1.0), parent=tur, path="Turret/Ammo Rack")
    for i, x in enumerate((-0.7, 0.7)):
        v.hatch(f"Blow-off Panel {i + 1}", "Ammo", (x, 0.72, -1.9), (1.2, 0.06, 1.1), c["roof"], parent=tur,
                path=f"Turret/Blow-off Panel {i + 1}", what="bustle blow-off panel (part \"Ammo\")")
    v.hatch("Commander Hatch", "Damage", (-0.75, 0.85, 0.0), (0.7, 0.08, 0.7), c["roof"], parent=tur,
            path="Turret/Commander Hatch", round_=True)
    v.hatch("Driver Hatch", "Crew1", (0, 1.42, 3.0), (0.7, 0.07, 0.6), c["roof"])
    v.decals((-1.95, 0.4, -0.2), (1.95, 0.4, -0.2), (1.0, 1.0, 0.8), parent=tur, prefix="Turret/")
    v.fields.update(hatches1=[ref("Driver Hatch")], hatches2=[ref("Turret/Blow-off Panel 1"), ref("Turret/Blow-off Panel 2")],
                    cupola=ref("Turret"))
    v.fires_at((0, 1.6, -2.6), (0, 2.2, -1.6), (0, 1.6, 3.0), (0, 1.6, 0.4))
    v.blasts_at((0, 2.0, -1.5), (0, 1.2, 0.5), (0, 1.2, 2.8), (0, 1.2, -2.6))
    return v


def tutel():
    c = DG
    v = Vehicle("TUTEL", "tutel", 55000, 1000, 300, 2.6)
    v.comment = "TUTEL main battle tank (a western design): boxy turret with add-on armour panels, 120 mm gun, " \
                "raised engine deck \"hood\" at the rear."
    v.tracks(7.1, 0.62, 0.9, 1.54, 7, 0.72, c["gear"], c["wheel"])
    hull = [
        part("box", (2.45, 0.55, 7.0), (0, 0.7, 0), c["body"]),
        part("box", (3.7, 0.45, 6.4), (0, 1.17, -0.3), c["body"]),
        part("box", (3.5, 0.3, 1.2), (0, 1.0, 3.2), c["body"], rot=(22, 0, 0)),
        part("box", (3.72, 0.05, 6.4), (0, 0.95, -0.3), c["gear"]),
    ]
    v.visual("Hull", hull, what="hull model")
    v.root_extra.append({"type": "TankArmor"})
    v.zone("Front Hull", "Damage", [((2.45, 0.55, 2.0), (0, 0.7, 2.5)), ((3.5, 0.45, 1.6), (0, 1.1, 2.75))])
    v.zone("Fighting Compartment", "Ammo", [((2.45, 0.55, 2.6), (0, 0.7, 0.2)), ((3.7, 0.45, 2.6), (0, 1.17, 0.4))])
    v.zone("Engine Compartment", "Engine", [((2.45, 0.55, 2.4), (0, 0.7, -2.3)), ((3.7, 0.45, 2.2), (0, 1.17, -2.4))])
    v.piece("Engine Deck", "Engine", [part("box", (3.0, 0.3, 2.1), (0, 0, 0), c["roof"]),
                                      part("box", (2.4, 0.05, 1.6), (0, 0.17, 0), c["dark"])],
            ((3.0, 0.3, 2.1), (0, 0, 0)), (0, 1.55, -2.35), what="engine deck cover, the hood (part \"Engine\")")
    tparts = [
        part("box", (3.0, 0.85, 3.4), (0, 0.42, -0.2), c["body"]),
        part("box", (2.6, 0.06, 3.0), (0, 0.87, -0.3), c["roof"]),
        part("box", (0.8, 0.6, 0.5), (0, 0.4, 1.6), c["dark"]),
        part("box", (2.8, 0.5, 0.8), (0, 0.45, -2.2), c["dark"]),
    ]
    tur = turret_obj(v, (0, 1.4, 0.3), tparts, [((3.0, 0.86, 4.2), (0, 0.43, -0.4))], "Crew",
                     "turret (part \"Crew\"); the cupola thrown off by an ammunition hit")
    gun_barrel(v, tur, 5.3, 0.17, 1.8, 0.42, c["dark"],
               extras=[part("cylinder", (0.26, 0.55, 0.26), (0, 0, 2.6), c["dark"], rot=(90, 0, 0), seg=8)])
    for side, sx in (("Left", -1), ("Right", 1)):
        for i in range(3):
            v.armor(f"Turret Panel {side} {i + 1}", (sx * 1.6, 0.45, 1.0 - i * 1.05), (0.18, 0.7, 1.0), c["roof"],
                    parent=tur, path=f"Turret/Turret Panel {side} {i + 1}")
        v.armor(f"Hull Panel {side}", (sx * 1.2, 1.2, 3.55), (1.0, 0.5, 0.16), c["roof"], rot=(22, 0, 0))
    v.hatch("Commander Hatch", "Crew", (-0.7, 0.93, -0.6), (0.7, 0.08, 0.7), c["roof"], parent=tur,
            path="Turret/Commander Hatch", round_=True)
    v.hatch("Loader Hatch", "Crew", (0.7, 0.93, -0.6), (0.6, 0.08, 0.7), c["roof"], parent=tur,
            path="Turret/Loader Hatch")
    v.hatch("Driver Hatch", "Damage", (0, 1.45, 2.6), (0.7, 0.07, 0.6), c["roof"])
    v.hatch("Escape Hatch", "Ammo", (1.2, 1.43, 0.9), (0.6, 0.06, 0.6), c["roof"])
    v.decals((-1.8, 0.45, -1.4), (1.8, 0.45, -1.4), (0.8, 0.8, 0.9), parent=tur, prefix="Turret/")
    v.fields.update(cupola=ref("Turret"), hood=ref("Engine Deck"),
                    hatches1=[ref("Turret/Commander Hatch"), ref("Turret/Loader Hatch")],
                    hatches2=[ref("Driver Hatch"), ref("Escape Hatch")])
    v.fires_at((0, 2.4, -0.3), (0, 1.8, -2.4), (0.9, 1.5, 2.4), (0, 1.6, 0.3))
    v.blasts_at((0, 2.0, 0.2), (0, 1.0, 0.3), (0, 1.2, 2.6), (0, 1.2, -2.4))
    return v


# ---------------------------------------------------------------- tracked carriers

def bmp2():
    c = RU
    v = Vehicle("BMP-2", "bmp-2", 14000, 700, 200, 2.5)
    v.comment = "BMP-2 infantry fighting vehicle: sharp ribbed nose, engine front right beside the driver, small " \
                "two-man turret with a 30 mm cannon and a missile tube, troop compartment with roof hatches at the rear."
    v.tracks(6.4, 0.46, 0.8, 1.37, 6, 0.7, c["gear"], c["wheel"])
    hull = [
        part("box", (2.3, 0.6, 5.6), (0, 0.7, -0.4), c["body"]),
        part("box", (3.15, 0.5, 5.0), (0, 1.25, -0.7), c["body"]),
        part("box", (3.0, 0.2, 1.9), (0, 1.1, 2.55), c["body"], rot=(12, 0, 0)),
        part("box", (2.3, 0.2, 1.0), (0, 0.55, 3.0), c["body"], rot=(-35, 0, 0)),
        part("box", (3.2, 0.05, 5.0), (0, 1.0, -0.7), c["gear"]),
        part("box", (1.0, 0.06, 1.1), (0.85, 1.32, 2.2), c["dark"]),
        part("box", (0.7, 0.4, 0.5), (-1.1, 1.3, -2.9), c["dark"]),
        part("box", (0.7, 0.4, 0.5), (1.1, 1.3, -2.9), c["dark"]),
    ]
    v.visual("Hull", hull, what="hull model")
    v.zone("Driver Compartment", "Crew1", [((1.5, 0.9, 2.0), (-0.8, 0.9, 2.3))])
    v.zone("Engine Compartment", "Engine", [((1.6, 0.9, 2.0), (0.75, 0.9, 2.3)), ((2.3, 0.4, 0.8), (0, 0.55, 3.0))])
    v.zone("Fighting Compartment", "Ammo", [((2.3, 0.6, 1.6), (0, 0.7, 0.5)), ((3.15, 0.5, 1.6), (0, 1.25, 0.5))])
    v.zone("Troop Compartment", "Crew2", [((2.3, 0.6, 3.2), (0, 0.7, -1.9)), ((3.15, 0.5, 3.2), (0, 1.25, -1.9))])
    v.ammo_rack((0, 0.8, 0.5), (1.6, 0.4, 1.2))
    v.piece("Engine Access Panel", "Engine", [part("box", (1.2, 0.08, 1.3), (0, 0, 0), c["roof"])],
            ((1.2, 0.1, 1.3), (0, 0, 0)), (0.75, 1.36, 2.2), what="engine access panel, the hood (part \"Engine\")")
    tparts = [
        part("cylinder", (1.9, 0.55, 1.9), (0, 0.27, 0), c["body"], seg=8),
        part("cylinder", (1.5, 0.08, 1.5), (0, 0.58, 0), c["roof"], seg=8),
        part("box", (0.3, 0.35, 0.4), (0, 0.3, 1.0), c["dark"]),
        part("cylinder", (0.2, 1.3, 0.2), (0.75, 0.75, 0.1), c["dark"], rot=(90, 0, 0), seg=6),
    ]
    tur = turret_obj(v, (0, 1.5, 0.4), tparts, [((1.9, 0.6, 1.9), (0, 0.3, 0))], "Damage",
                     "turret (part \"Damage\"); the cupola thrown off by an ammunition hit")
    gun_barrel(v, tur, 2.9, 0.09, 1.1, 0.32, c["dark"])
    v.hatch("Commander Hatch", "Damage", (0.45, 0.62, -0.3), (0.5, 0.06, 0.5), c["roof"], parent=tur,
            path="Turret/Commander Hatch", round_=True)
    v.hatch("Driver Hatch", "Crew1", (-0.8, 1.37, 2.0), (0.5, 0.07, 0.55), c["roof"], round_=True)
    v.hatch("Commander Front Hatch", "Crew1", (-0.8, 1.55, 1.2), (0.5, 0.07, 0.5), c["roof"], round_=True)
    hatch2 = []
    for i, (x, z) in enumerate(((-0.6, -1.4), (0.6, -1.4), (-0.6, -2.4), (0.6, -2.4))):
        v.hatch(f"Roof Hatch {i + 1}", "Crew2", (x, 1.54, z), (0.9, 0.07, 0.8), c["roof"])
        hatch2.append(ref(f"Roof Hatch {i + 1}"))
    for i, x in enumerate((-0.55, 0.55)):
        v.piece(f"Rear Door {i + 1}", "Crew2", [part("box", (0.8, 0.9, 0.12), (0, 0, 0), c["body"])],
                ((0.8, 0.9, 0.12), (0, 0, 0)), (x, 0.85, -3.25), what="rear door (part \"Crew2\")")
        hatch2.append(ref(f"Rear Door {i + 1}"))
    v.open_bay((0, 1.75, -1.9), (1.8, 0.4, 1.8))
    v.decals((-1.85, 1.2, -1.6), (1.85, 1.2, -1.6), (0.7, 0.7, 0.8))
    v.fields.update(cupola=ref("Turret"), hood=ref("Engine Access Panel"),
                    hatches1=[ref("Driver Hatch"), ref("Commander Front Hatch")], hatches2=hatch2)
    v.fires_at((0.8, 1.6, 2.3), (-0.8, 1.6, 2.0), (0, 1.7, 0.4), (0, 1.7, -1.9))
    v.blasts_at((0, 1.4, 2.2), (0, 1.1, -1.9), (0, 1.2, 0.4), (0, 1.2, -3.0))
    return v


def mtlb_common(v, c, heavy):
    v.tracks(6.1, 0.45, 0.75, 1.22, 6, 0.62, c["gear"], c["wheel"])
    hull = [
        part("box", (2.4, 0.55, 6.1), (0, 0.65, 0), c["body"]),
        part("box", (2.86, 0.55, 4.3), (0, 1.2, -0.9), c["body"]),
        part("box", (2.86, 0.7, 1.6), (0, 1.2, 2.25), c["body"]),
        part("box", (2.5, 0.3, 0.7), (0, 0.9, 3.1), c["body"], rot=(40, 0, 0)),
        part("box", (2.5, 0.35, 0.16), (0, 1.35, 3.04), GLASS),
        part("box", (2.9, 0.04, 6.0), (0, 0.93, 0), c["gear"]),
        part("box", (1.2, 0.08, 1.0), (0, 1.5, 0.9), c["dark"]),
    ]
    v.visual("Hull", hull, what="hull model")
    v.zone("Cab", "Crew1", [((2.86, 1.1, 1.5), (0, 1.0, 2.3))], what="driver's cab, part \"Crew1\"")
    v.zone("Engine Front", "Engine1", [((2.86, 1.05, 1.0), (0, 0.95, 1.05))], what="first engine zone, part \"Engine1\"")
    v.zone("Engine Rear", "Engine2", [((2.86, 1.05, 1.0), (0, 0.95, 0.05))], what="second engine zone, part \"Engine2\"")
    v.zone("Troop Compartment", "Crew2", [((2.86, 1.05, 3.2), (0, 0.95, -1.95))])
    v.piece("Engine Cover", "Engine1", [part("box", (1.5, 0.1, 0.95), (0, 0, 0), c["roof"]),
                                        part("box", (1.1, 0.06, 0.7), (0, 0.07, 0), c["dark"])],
            ((1.5, 0.12, 0.95), (0, 0, 0)), (0, 1.53, 1.05), what="engine cover, the hood (part \"Engine1\")")
    v.hatch("Engine Hatch 1", "Engine2", (-0.6, 1.51, 0.05), (0.9, 0.07, 0.8), c["roof"])
    v.hatch("Engine Hatch 2", "Engine2", (0.6, 1.51, 0.05), (0.9, 0.07, 0.8), c["roof"])
    v.hatch("Roof Hatch 1", "Crew2", (-0.65, 1.51, -1.5), (1.0, 0.07, 1.0), c["roof"])
    # The second roof hatch stands open over the troop bay.
    v.hatch("Roof Hatch 2", "Crew2", (0.65, 1.9, -2.45), (1.0, 0.07, 0.9), c["roof"], rot=(-75, 0, 0))
    v.visual("Open Hatchway", [part("box", (0.9, 0.04, 0.8), (0.65, 1.49, -2.5), "#161814")],
             what="dark opening of the open roof hatch")
    v.open_bay((0.65, 1.75, -2.5), (0.9, 0.45, 0.9))
    for i, x in enumerate((-0.6, 0.6)):
        v.piece(f"Rear Door {i + 1}", "Crew2", [part("box", (0.9, 0.85, 0.1), (0, 0, 0), c["body"])],
                ((0.9, 0.85, 0.1), (0, 0, 0)), (x, 0.9, -3.1), what="rear door (part \"Crew2\")")
    v.decals((-1.6, 1.2, -1.8), (1.6, 1.2, -1.8), (0.8, 0.8, 0.8))
    v.fields.update(hood=ref("Engine Cover"), hatches1=[ref("Engine Hatch 1"), ref("Engine Hatch 2")],
                    hatches2=[ref("Roof Hatch 1"), ref("Roof Hatch 2"), ref("Rear Door 1"), ref("Rear Door 2")])
    v.fires_at((0, 1.7, 1.05), (0, 1.7, 0.05), (-0.6, 1.7, -1.8), (0.6, 1.8, -2.4) if not heavy else (-0.6, 1.8, 2.0))
    v.blasts_at((0, 1.3, 1.4), (0, 1.3, 0.0), (0, 1.2, -1.9), (0, 1.2, -2.2))


def mtlb():
    c = RU
    v = Vehicle("MT-LB", "mt-lb", 12000, 500, 150, 1.95)
    v.comment = "MT-LB light tracked carrier: long low box with a glazed front cab, a tiny machine-gun turret on " \
                "the front left, engine behind the cab and a troop compartment with one roof hatch open."
    mtlb_common(v, c, False)
    tparts = [part("cylinder", (0.8, 0.35, 0.8), (0, 0.17, 0), c["body"], seg=8),
              part("sphere", (0.8, 0.35, 0.8), (0, 0.33, 0), c["roof"], seg=8),
              part("cylinder", (0.06, 1.0, 0.06), (0, 0.22, 0.8), c["dark"], rot=(90, 0, 0), seg=6)]
    turret_obj(v, (-0.8, 1.55, 2.4), tparts, [((0.8, 0.5, 0.8), (0, 0.25, 0))], "SmallAmmo",
               "machine-gun turret with its ammunition, part \"SmallAmmo\"")
    return v


def mtlb6mb():
    c = RU
    v = Vehicle("MT-LB 6MB", "mt-lb-6mb", 13000, 550, 150, 2.25)
    v.comment = "MT-LB 6MB: the MT-LB carrier with a larger conical turret and a 14.5 mm gun, which an " \
                "ammunition hit throws off."
    mtlb_common(v, c, True)
    tparts = [part("cylinder", (1.3, 0.3, 1.3), (0, 0.15, 0), c["body"], seg=8),
              part("cone", (1.3, 0.55, 1.3), (0, 0.5, 0), c["body"], seg=8),
              part("cylinder", (0.6, 0.06, 0.6), (0, 0.73, 0), c["roof"], seg=8)]
    tur = turret_obj(v, (-0.7, 1.55, 2.3), tparts, [((1.3, 0.75, 1.3), (0, 0.37, 0))], "Ammo",
                     "turret with its ammunition feed, part \"Ammo\"; thrown off by a penetrating hit")
    gun_barrel(v, tur, 1.9, 0.09, 0.55, 0.3, c["dark"])
    v.ammo_rack((0, 0.3, 0), (0.8, 0.3, 0.8), parent=tur, path="Turret/Ammo Rack")
    v.fields["cupola"] = ref("Turret")
    return v


def m113():
    c = OD
    v = Vehicle("M113", "m113", 12000, 500, 150, 2.5)
    v.comment = "M113 armoured personnel carrier: a tall aluminium box with a sloped nose, a roof cupola with a " \
                ".50 cal and its gunner, a large cargo hatch standing open over the troop bay and a rear ramp."
    v.tracks(4.7, 0.4, 0.7, 1.15, 5, 0.62, c["gear"], c["wheel"])
    hull = [
        part("box", (2.66, 1.3, 3.9), (0, 1.2, -0.45), c["body"]),
        part("box", (2.3, 0.5, 4.6), (0, 0.6, 0), c["body"]),
        part("box", (2.66, 0.2, 1.3), (0, 1.25, 1.95), c["body"], rot=(-28, 0, 0)),
        part("box", (2.66, 0.8, 0.3), (0, 0.8, 2.45), c["body"], rot=(55, 0, 0)),
        part("box", (2.7, 0.04, 4.6), (0, 0.86, 0), c["gear"]),
        part("box", (1.0, 0.06, 0.4), (0.6, 1.87, -0.2), c["dark"]),
    ]
    v.visual("Hull", hull, what="hull model")
    v.zone("Driver Compartment", "Crew1", [((1.2, 1.4, 1.8), (-0.7, 1.1, 1.5))])
    v.zone("Engine Compartment", "Engine", [((1.4, 1.4, 1.8), (0.63, 1.1, 1.5))])
    v.zone("Commander Station", "Crew", [((2.66, 1.55, 1.1), (0, 1.1, 0.05))])
    v.zone("Troop Compartment", "Crew2", [((2.66, 1.55, 1.9), (0, 1.1, -1.45))])
    v.hatch("Driver Hatch", "Crew1", (-0.7, 1.9, 1.15), (0.55, 0.06, 0.55), c["roof"], round_=True)
    v.hatch("Engine Access Hatch", "Engine", (0.6, 1.65, 1.8), (0.9, 0.07, 0.8), c["roof"], rot=(-28, 0, 0))
    v.add(obj("Cupola", pos=(0, 1.85, 0.1), comps=[mesh([
        part("cylinder", (0.95, 0.3, 0.95), (0, 0.15, 0), c["body"], seg=10),
        part("cylinder", (0.09, 1.4, 0.09), (0, 0.55, 0.85), c["dark"], rot=(90, 0, 0), seg=6),
        part("box", (0.2, 0.25, 0.3), (0, 0.5, 0.2), c["dark"])])]), what="commander's cupola with the .50 cal")
    v.piece("Gun Shield", "Hood", [part("box", (0.9, 0.5, 0.06), (0, 0, 0), c["roof"]),
                                   part("box", (0.06, 0.4, 0.5), (-0.45, 0, -0.25), c["roof"]),
                                   part("box", (0.06, 0.4, 0.5), (0.45, 0, -0.25), c["roof"])],
            ((0.95, 0.55, 0.6), (0, 0, -0.25)), (0, 2.45, 0.45), what="gunner's shield, part \"Hood\"")
    v.figure("Gunner", (0, 1.75, 0.05), what="gunner figure standing in the cupola")
    # The cargo hatch stands open over the troop bay; the interior takes grenades.
    v.hatch("Cargo Hatch", "Crew2", (0, 2.35, -0.8), (1.4, 0.07, 1.3), c["roof"], rot=(-80, 0, 0))
    v.visual("Open Hatchway", [part("box", (1.3, 0.04, 1.2), (0, 1.86, -1.5), "#161814")],
             what="dark opening of the cargo hatch")
    v.open_bay((0, 2.1, -1.5), (1.3, 0.5, 1.2))
    v.piece("Rear Ramp", "Crew2", [part("box", (2.0, 1.4, 0.12), (0, 0, 0), c["body"]),
                                   part("box", (0.7, 1.0, 0.05), (0.4, 0, -0.07), c["dark"])],
            ((2.0, 1.4, 0.12), (0, 0, 0)), (0, 1.05, -2.45), what="rear ramp (part \"Crew2\")")
    v.decals((-1.55, 1.3, -1.2), (1.55, 1.3, -1.2), (0.9, 0.9, 0.8))
    v.fields.update(gunner=ref("Gunner"), hatches1=[ref("Engine Access Hatch")], hatches2=[ref("Driver Hatch")],
                    hatches3=[ref("Cargo Hatch"), ref("Rear Ramp")])
    v.fires_at((0.6, 2.0, 1.5), (0, 2.0, 0.1), (0, 2.0, -1.4), (-0.7, 2.0, 1.4))
    v.blasts_at((0, 1.6, 1.4), (0, 1.5, -1.4), (0, 1.5, 0.1), (0, 1.4, -2.2))
    return v


# ---------------------------------------------------------------- wheeled carriers

def wheels(v, d, w, x, zs, color, front_count, broken=False):
    w1, w2, wb = [], [], []
    for i, z in enumerate(zs):
        for side, sx in (("Left", -1), ("Right", 1)):
            name = f"Wheel {i + 1} {side}"
            v.wheel(name, (sx * x, d / 2, z), d, w, color)
            (w1 if i < front_count else w2).append(ref(name))
            if broken and i < front_count:
                bn = f"Broken Wheel {i + 1} {side}"
                v.wheel(bn, (sx * x, d / 2, z), d, w, color, broken=True, active=False)
                wb.append(ref(bn))
    v.fields.update(wheels1=w1, wheels2=w2)
    v.wheel_geometry = (d, x, list(zs), front_count)
    if broken:
        v.fields["wheels1Broken"] = wb


def btr(name, slug, tall):
    c = RU
    v = Vehicle(name, slug, 15000 if tall else 14000, 650 if tall else 600, 200, 2.8 if tall else 2.4,
                base="Wheeled Vehicle Base")
    v.comment = (f"{name} 8x8 wheeled carrier: long boat-shaped hull on four axles, side doors between the middle "
                 "axles, roof hatches over the troop bay and the engine grilles at the rear; " +
                 ("a taller turret with a 30 mm cannon." if tall else "a small conical turret with a 14.5 mm gun."))
    wheels(v, 1.1, 0.38, 1.25, (2.4, 1.0, -1.0, -2.4), c["gear"], 2)
    hull = [
        part("box", (2.5, 0.9, 6.0), (0, 1.15, -0.3), c["body"]),
        part("box", (2.1, 0.5, 1.3), (0, 1.0, 3.15), c["body"], rot=(-20, 0, 0)),
        part("box", (2.3, 0.7, 1.2), (0, 1.45, 2.7), c["body"], rot=(30, 0, 0)),
        part("box", (2.9, 0.5, 6.4), (0, 1.65, -0.4), c["body"]),
        part("box", (2.1, 0.5, 0.8), (0, 1.2, -3.6), c["body"], rot=(25, 0, 0)),
        part("box", (2.4, 0.06, 2.0), (0, 1.92, -2.4), c["dark"]),
        part("box", (1.0, 0.5, 0.08), (-1.46, 1.35, 0.0), c["dark"]),
        part("box", (1.0, 0.5, 0.08), (1.46, 1.35, 0.0), c["dark"]),
    ]
    v.visual("Hull", hull, what="hull model")
    v.zone("Driver Compartment", "Crew1", [((2.6, 1.3, 1.9), (0, 1.3, 2.7))])
    v.zone("Troop Compartment", "Crew2", [((2.9, 1.3, 3.2), (0, 1.3, 0.3))])
    v.zone("Engine Compartment", "Engine", [((2.9, 1.3, 2.1), (0, 1.3, -2.5))])
    v.hatch("Driver Hatch", "Crew1", (-0.5, 1.95, 2.2), (0.7, 0.07, 0.6), c["roof"])
    v.hatch("Commander Hatch", "Crew1", (0.5, 1.95, 2.2), (0.7, 0.07, 0.6), c["roof"])
    h2 = []
    for i, (x, z) in enumerate(((-0.7, 0.9), (-0.7, -0.2))):
        v.hatch(f"Roof Hatch {i + 1}", "Crew2", (x, 1.94, z), (0.9, 0.07, 0.8), c["roof"])
        h2.append(ref(f"Roof Hatch {i + 1}"))
    v.hatch("Roof Hatch 3", "Crew2", (0.95, 2.35, -0.15), (0.8, 0.07, 0.8), c["roof"], rot=(0, 0, 80))
    h2.append(ref("Roof Hatch 3"))
    v.visual("Open Hatchway", [part("box", (0.8, 0.04, 0.8), (0.7, 1.91, -0.2), "#161814")],
             what="dark opening of the open roof hatch")
    v.open_bay((0.7, 2.15, -0.2), (0.8, 0.45, 0.8))
    for side, sx in (("Left", -1), ("Right", 1)):
        v.piece(f"Side Door {side}", "Crew2", [part("box", (0.1, 0.75, 0.8), (0, 0, 0), c["dark"])],
                ((0.1, 0.75, 0.8), (0, 0, 0)), (sx * 1.47, 1.35, 0.0), what="side door (part \"Crew2\")")
        h2.append(ref(f"Side Door {side}"))
    h3 = []
    for i, x in enumerate((-0.6, 0.6)):
        v.hatch(f"Engine Grille {i + 1}", "Engine", (x, 1.96, -2.4), (1.0, 0.06, 1.6), c["dark"])
        h3.append(ref(f"Engine Grille {i + 1}"))
    if tall:
        tparts = [part("box", (1.6, 0.7, 1.7), (0, 0.35, 0), c["body"]),
                  part("box", (1.3, 0.06, 1.4), (0, 0.72, -0.05), c["roof"]),
                  part("box", (0.35, 0.35, 0.35), (0.55, 0.85, 0.3), c["dark"])]
        tur = turret_obj(v, (0, 1.9, 1.1), tparts, [((1.6, 0.72, 1.7), (0, 0.36, 0))], "Ammo",
                         "turret with its ammunition, part \"Ammo\"; thrown off by a penetrating hit")
        gun_barrel(v, tur, 2.6, 0.09, 0.85, 0.42, c["dark"])
    else:
        tparts = [part("cylinder", (1.3, 0.25, 1.3), (0, 0.12, 0), c["body"], seg=8),
                  part("cone", (1.3, 0.5, 1.3), (0, 0.45, 0), c["body"], seg=8),
                  part("cylinder", (0.5, 0.06, 0.5), (0, 0.68, 0), c["roof"], seg=8)]
        tur = turret_obj(v, (0, 1.9, 1.1), tparts, [((1.3, 0.7, 1.3), (0, 0.35, 0))], "Ammo",
                         "turret with its ammunition, part \"Ammo\"; thrown off by a penetrating hit")
        gun_barrel(v, tur, 1.9, 0.09, 0.6, 0.28, c["dark"])
    v.ammo_rack((0, 0.3, 0), (0.8, 0.3, 0.8), parent=tur, path="Turret/Ammo Rack")
    v.decals((-1.7, 1.4, -1.5), (1.7, 1.4, -1.5), (0.7, 0.7, 0.6))
    v.fields.update(cupola=ref("Turret"), hatches1=[ref("Driver Hatch"), ref("Commander Hatch")], hatches2=h2,
                    hatches3=h3)
    v.fires_at((0, 2.1, 2.4), (-0.5, 2.1, 0.4), (0, 2.1, -2.4), (0, 2.2, 1.0))
    v.blasts_at((0, 1.6, 2.5), (0, 1.6, 0.3), (0, 1.6, -2.4), (0, 1.6, -1.0))
    return v


def vab():
    c = dict(DG)
    v = Vehicle("VAB", "vab", 13000, 450, 150, 2.2, base="Wheeled Vehicle Base")
    v.comment = "VAB 4x4 wheeled carrier: blunt nose with the engine, a big-windowed cab with side doors and a " \
                "roof hatch, a roof machine gun with its gunner, and a troop box with rear doors."
    wheels(v, 1.15, 0.4, 1.05, (1.7, -1.4), c["gear"], 1)
    hull = [
        part("box", (2.5, 1.2, 4.6), (0, 1.35, -0.7), c["body"]),
        part("box", (2.3, 0.9, 1.4), (0, 1.05, 2.3), c["body"]),
        part("box", (2.3, 0.5, 1.2), (0, 1.55, 2.0), c["body"], rot=(25, 0, 0)),
        part("box", (2.0, 0.45, 0.1), (0, 1.6, 1.42), GLASS, rot=(-20, 0, 0)),
        part("box", (0.06, 0.4, 0.9), (-1.26, 1.6, 1.1), GLASS),
        part("box", (0.06, 0.4, 0.9), (1.26, 1.6, 1.1), GLASS),
        part("box", (2.3, 0.06, 4.4), (0, 1.98, -0.8), c["roof"]),
    ]
    v.visual("Hull", hull, what="hull model")
    v.zone("Engine Compartment", "Engine", [((2.3, 1.0, 1.4), (0, 1.05, 2.3))])
    v.zone("Cab", "Crew1", [((2.5, 1.3, 1.4), (0, 1.35, 1.0))], what="driver's cab, part \"Crew1\"")
    v.zone("Troop Compartment", "Crew2", [((2.5, 1.3, 3.2), (0, 1.35, -1.3))])
    v.piece("Gun Shield", "Hood", [part("box", (0.8, 0.45, 0.06), (0, 0, 0), c["roof"]),
                                   part("cylinder", (0.07, 1.1, 0.07), (0, 0.1, 0.55), c["dark"], rot=(90, 0, 0), seg=6)],
            ((0.85, 0.5, 0.2), (0, 0, 0)), (0, 2.5, 0.95), what="roof machine-gun shield, part \"Hood\"")
    v.add(obj("Gun Ring", pos=(0, 2.0, 0.6), comps=[mesh([part("cylinder", (0.9, 0.15, 0.9), (0, 0.07, 0),
                                                                 c["dark"], seg=10)])]), what="gun ring")
    v.figure("Gunner", (0, 1.85, 0.55), what="gunner figure in the roof ring")
    v.figure("Passenger 1", (-0.5, 0.95, 1.0), what="driver figure (passenger)")
    v.figure("Passenger 2", (0.5, 0.95, -0.8), what="passenger figure")
    v.figure("Passenger 3", (-0.5, 0.95, -1.8), what="passenger figure")
    v.hatch("Cab Hatch", "Crew1", (0.7, 2.04, 1.1), (0.6, 0.07, 0.6), c["roof"])
    for side, sx in (("Left", -1), ("Right", 1)):
        v.piece(f"Cab Door {side}", "Crew1", [part("box", (0.08, 0.9, 0.9), (0, 0, 0), c["body"]),
                                              part("box", (0.09, 0.35, 0.6), (0, 0.2, 0), GLASS)],
                ((0.1, 0.9, 0.9), (0, 0, 0)), (sx * 1.29, 1.3, 0.95), what="cab door (part \"Crew1\")")
    h2 = []
    for i, z in enumerate((-0.6, -1.9)):
        v.hatch(f"Roof Hatch {i + 1}", "Crew2", (-0.55, 2.04, z), (0.8, 0.07, 0.8), c["roof"])
        h2.append(ref(f"Roof Hatch {i + 1}"))
    for i, x in enumerate((-0.55, 0.55)):
        v.piece(f"Rear Door {i + 1}", "Crew2", [part("box", (1.0, 1.1, 0.1), (0, 0, 0), c["body"])],
                ((1.0, 1.1, 0.1), (0, 0, 0)), (x, 1.35, -3.03), what="rear door (part \"Crew2\")")
    v.decals((-1.6, 1.4, -1.3), (1.6, 1.4, -1.3), (0.9, 0.9, 0.8))
    v.fields.update(gunner=ref("Gunner"), passengers=[ref("Passenger 1"), ref("Passenger 2"), ref("Passenger 3")],
                    doors1=[ref("Cab Door Left"), ref("Cab Door Right")], doors2=[ref("Rear Door 1"), ref("Rear Door 2")],
                    hatches1=[ref("Cab Hatch")], hatches2=h2)
    v.fires_at((0, 2.2, 1.0), (0, 1.7, 2.3), (0, 2.2, -1.4), (0, 2.2, -0.2))
    v.blasts_at((0, 1.5, 1.0), (0, 1.5, -1.4), (0, 1.5, 2.2), (0, 1.5, -2.5))
    return v


# ---------------------------------------------------------------- light vehicles

def hmmwv():
    c = TAN
    v = Vehicle("HMMWV", "hmmwv", 3500, 300, 100, 1.9, base="Wheeled Vehicle Base", com=(0, 0.55, 0))
    v.comment = "HMMWV light utility vehicle: wide low body, flat bonnet, four doors, a roof ring with a gunner " \
                "and an open cargo bed with ammunition boxes."
    wheels(v, 0.9, 0.36, 0.85, (1.45, -1.45), c["gear"], 1)
    hull = [
        part("box", (2.15, 0.55, 4.5), (0, 0.85, 0), c["body"]),
        part("box", (2.0, 0.25, 1.5), (0, 1.2, 1.45), c["body"], rot=(-4, 0, 0)),
        part("box", (1.9, 0.08, 0.7), (0, 1.3, 2.15), c["dark"]),
        part("box", (2.0, 0.7, 1.9), (0, 1.5, -0.1), c["body"]),
        part("box", (1.8, 0.45, 0.08), (0, 1.6, 0.87), GLASS, rot=(-10, 0, 0)),
        part("box", (1.9, 0.06, 1.9), (0, 1.88, -0.1), c["roof"]),
        part("box", (2.0, 0.5, 1.1), (0, 1.2, -1.7), c["body"]),
        part("box", (1.8, 0.06, 1.0), (0, 1.46, -1.7), "#2e2c24"),
    ]
    v.visual("Hull", hull, what="hull model")
    v.zone("Engine Compartment", "Engine", [((2.0, 0.7, 1.5), (0, 1.0, 1.5))])
    v.zone("Cabin", "Crew", [((2.0, 1.2, 1.9), (0, 1.3, -0.1))])
    v.zone("Cargo Bed", "Ammo", [((2.0, 0.7, 1.1), (0, 1.1, -1.7))], what="cargo bed with ammunition, part \"Ammo\"")
    v.visual("Ammo Boxes", [part("box", (0.6, 0.3, 0.4), (-0.4, 1.6, -1.6), "#4e5530"),
                            part("box", (0.6, 0.3, 0.4), (0.35, 1.6, -1.9), "#4e5530")], what="ammunition boxes in the bed")
    v.ammo_rack((0, 1.3, -1.7), (1.4, 0.3, 0.8))
    v.open_bay((0, 1.75, -1.7), (1.7, 0.5, 0.9))
    v.add(obj("Gun Ring", pos=(0, 1.9, -0.2), comps=[mesh([
        part("cylinder", (0.9, 0.2, 0.9), (0, 0.1, 0), c["dark"], seg=10),
        part("cylinder", (0.08, 1.2, 0.08), (0, 0.55, 0.7), c["dark"], rot=(90, 0, 0), seg=6)])]), what="roof gun ring")
    v.piece("Gun Shield", "Hood", [part("box", (0.8, 0.45, 0.06), (0, 0, 0), c["roof"])],
            ((0.85, 0.5, 0.2), (0, 0, 0)), (0, 2.3, 0.2), what="gunner's shield, part \"Hood\"")
    v.figure("Gunner", (0, 1.6, -0.3), what="gunner figure in the roof ring")
    v.figure("Passenger 1", (-0.45, 0.95, 0.3), what="driver figure (passenger)")
    v.figure("Passenger 2", (0.45, 0.95, 0.3), what="passenger figure")
    v.figure("Passenger 3", (-0.45, 0.95, -0.6), what="passenger figure")
    d1, d2 = [], []
    for side, sx in (("Left", -1), ("Right", 1)):
        for i, (z, lst) in enumerate(((0.4, d1), (-0.55, d2))):
            n = f"{'Front' if i == 0 else 'Rear'} Door {side}"
            v.piece(n, "Crew", [part("box", (0.08, 0.95, 0.9), (0, 0, 0), c["body"]),
                                part("box", (0.09, 0.35, 0.55), (0, 0.22, 0), GLASS)],
                    ((0.1, 0.95, 0.9), (0, 0, 0)), (sx * 1.05, 1.35, z), what=f"door (part \"Crew\")")
            lst.append(ref(n))
    v.decals((-1.5, 1.0, 1.5), (1.5, 1.0, 1.5), (0.6, 0.6, 0.8))
    v.fields.update(gunner=ref("Gunner"), passengers=[ref("Passenger 1"), ref("Passenger 2"), ref("Passenger 3")],
                    doors1=d1, doors2=d2)
    v.fires_at((0, 1.5, 1.5), (0, 1.9, -0.1), (0, 1.7, -1.7), (0, 1.6, 0.5))
    v.blasts_at((0, 1.4, 0.3), (0, 1.4, -0.6), (0, 1.2, 1.5), (0, 1.2, -1.7))
    return v


def tigr():
    c = RU
    v = Vehicle("GAZ Tigr", "gaz-tigr", 7000, 350, 100, 2.4, base="Wheeled Vehicle Base", com=(0, 0.7, 0))
    v.comment = "GAZ Tigr armoured car: tall slab-sided body with a long bonnet and grille, four doors, a roof " \
                "hatch; the front wheels give way when the engine burns."
    wheels(v, 1.1, 0.38, 0.95, (1.75, -1.55), c["gear"], 1, broken=True)
    hull = [
        part("box", (2.3, 0.6, 5.6), (0, 0.95, 0), c["body"]),
        part("box", (2.2, 0.55, 1.7), (0, 1.4, 1.95), c["body"]),
        part("box", (2.1, 0.5, 0.15), (0, 1.05, 2.83), c["dark"]),
        part("box", (2.4, 1.0, 3.4), (0, 1.75, -0.9), c["body"]),
        part("box", (2.1, 0.45, 0.1), (0, 1.95, 0.82), GLASS, rot=(-15, 0, 0)),
        part("box", (0.06, 0.4, 1.7), (-1.21, 2.0, -0.2), GLASS),
        part("box", (0.06, 0.4, 1.7), (1.21, 2.0, -0.2), GLASS),
        part("box", (2.2, 0.06, 3.2), (0, 2.27, -0.9), c["roof"]),
    ]
    v.visual("Hull", hull, what="hull model")
    v.zone("Engine Compartment", "Engine", [((2.2, 0.9, 1.8), (0, 1.0, 1.95))], what="engine and grille, part \"Engine\"")
    v.piece("Bonnet", "Hood", [part("box", (2.1, 0.08, 1.6), (0, 0, 0), c["roof"])],
            ((2.1, 0.2, 1.6), (0, 0, 0)), (0, 1.7, 1.95), what="bonnet, part \"Hood\"")
    v.zone("Cabin", "Crew", [((2.4, 1.5, 3.4), (0, 1.55, -0.9))])
    v.figure("Passenger 1", (-0.5, 1.1, 0.1), what="driver figure (passenger)")
    v.figure("Passenger 2", (0.5, 1.1, 0.1), what="passenger figure")
    v.figure("Passenger 3", (-0.5, 1.1, -1.2), what="passenger figure")
    v.figure("Passenger 4", (0.5, 1.1, -1.8), what="passenger figure")
    v.hatch("Roof Hatch", "Crew", (0, 2.33, -0.8), (0.8, 0.07, 0.8), c["roof"], round_=True)
    d1, d2 = [], []
    for side, sx in (("Left", -1), ("Right", 1)):
        for i, (z, lst) in enumerate(((0.25, d1), (-0.85, d2))):
            n = f"{'Front' if i == 0 else 'Rear'} Door {side}"
            v.piece(n, "Crew", [part("box", (0.08, 1.1, 1.0), (0, 0, 0), c["body"]),
                                part("box", (0.09, 0.38, 0.7), (0, 0.3, 0), GLASS)],
                    ((0.1, 1.1, 1.0), (0, 0, 0)), (sx * 1.23, 1.55, z), what="door (part \"Crew\")")
            lst.append(ref(n))
    v.decals((-1.6, 1.6, -1.9), (1.6, 1.6, -1.9), (0.8, 0.8, 0.8))
    v.fields.update(passengers=[ref(f"Passenger {i}") for i in range(1, 5)], doors1=d1, doors2=d2,
                    hatches1=[ref("Roof Hatch")])
    v.fires_at((0, 1.9, 1.9), (0, 2.4, -0.6), (0, 2.4, -1.5), (0, 2.0, 0.5))
    v.blasts_at((0, 1.5, 1.9), (0, 1.6, 0.0), (0, 1.6, -1.6), (0, 2.2, -0.8))
    return v


# ---------------------------------------------------------------- static targets

def command_post():
    c = RU
    v = Vehicle("Command Post", "command-post", 9000, 800, 250, 2.7, base="Static Vehicle Base")
    v.comment = "Command post: a box shelter on a truck chassis with two antenna masts and a generator set " \
                "beside it; burning the generator destroys it."
    wheels(v, 1.0, 0.35, 1.0, (2.0, -1.0, -2.2), c["gear"], 1)
    hull = [
        part("box", (2.3, 0.3, 6.0), (0, 0.95, 0), c["dark"]),
        part("box", (2.4, 1.2, 1.5), (0, 1.6, 2.3), c["body"]),
        part("box", (2.2, 0.45, 0.08), (0, 1.85, 3.06), GLASS),
        part("box", (2.5, 1.9, 3.9), (0, 2.05, -0.9), c["body"]),
        part("box", (2.3, 0.06, 3.7), (0, 3.02, -0.9), c["roof"]),
        part("box", (0.08, 1.0, 0.7), (1.26, 1.9, -2.0), c["dark"]),
        part("cylinder", (0.08, 6.0, 0.08), (-1.0, 6.0, -2.5), METAL, seg=5),
        part("cylinder", (0.08, 4.5, 0.08), (0.9, 5.2, -0.2), METAL, seg=5),
        part("box", (0.9, 0.06, 0.06), (-1.0, 8.6, -2.5), METAL),
        part("box", (0.06, 0.06, 0.9), (-1.0, 8.2, -2.5), METAL),
        part("sphere", (0.3, 0.3, 0.3), (0.9, 7.5, -0.2), "#9a9a8c", seg=6),
    ]
    v.visual("Shelter", hull, what="truck and shelter model with antenna masts")
    v.zone("Cab", "Damage", [((2.4, 1.5, 1.5), (0, 1.45, 2.3))])
    v.zone("Shelter Box", "Damage", [((2.5, 2.2, 3.9), (0, 1.9, -0.9))])
    v.zone("Masts", "Damage", [((0.3, 6.0, 0.3), (-1.0, 6.0, -2.5)), ((0.3, 4.5, 0.3), (0.9, 5.2, -0.2))])
    v.piece("Generator", "Engine", [part("box", (1.4, 1.0, 1.9), (0, 0.5, 0), "#56603c"),
                                    part("box", (1.2, 0.06, 1.6), (0, 1.03, 0), "#6a7448"),
                                    part("cylinder", (0.12, 0.6, 0.12), (0.4, 1.3, -0.6), "#2d2d28", seg=6),
                                    part("box", (0.05, 0.5, 1.2), (0.72, 0.5, 0), "#3a3f2a")],
            ((1.4, 1.0, 1.9), (0, 0.5, 0)), (2.4, 0, -1.0), what="generator set, part \"Engine\"")
    v.decals((-1.5, 2.1, -0.9), (1.5, 2.1, -0.9), (1.1, 1.1, 0.8))
    v.fires_at((2.4, 1.3, -1.0), (0, 3.2, -0.9), (0, 2.0, 2.3), (0, 3.2, -2.0))
    v.blasts_at((2.4, 0.8, -1.0), (0, 2.0, -0.9), (0, 1.6, 2.3), (0, 1.5, -2.5))
    return v


def murom():
    c = RU
    v = Vehicle("Murom-P", "murom-p", 2500, 600, 200, 8.3, base="Static Vehicle Base", com=(0, 0.3, 0))
    v.comment = "Murom-P surveillance system: an 8 m lattice mast with the optics head on top, on a braced base, " \
                "with its generator box; burning the generator destroys it."
    hull = [
        part("box", (2.0, 0.2, 2.0), (0, 0.1, 0), c["dark"]),
        part("box", (0.9, 0.7, 0.9), (0, 0.55, 0), c["body"]),
        part("box", (0.3, 7.0, 0.3), (0, 4.3, 0), METAL),
        part("box", (0.5, 0.12, 0.5), (0, 2.5, 0), METAL),
        part("box", (0.5, 0.12, 0.5), (0, 5.0, 0), METAL),
        part("box", (0.08, 2.4, 0.08), (0.55, 1.2, 0.55), METAL, rot=(-13, 0, 13)),
        part("box", (0.08, 2.4, 0.08), (-0.55, 1.2, 0.55), METAL, rot=(-13, 0, -13)),
        part("box", (0.08, 2.4, 0.08), (0.55, 1.2, -0.55), METAL, rot=(13, 0, 13)),
        part("box", (0.08, 2.4, 0.08), (-0.55, 1.2, -0.55), METAL, rot=(13, 0, -13)),
    ]
    v.visual("Mast", hull, what="mast and base model")
    v.zone("Mast Base", "Damage", [((2.0, 0.9, 2.0), (0, 0.45, 0)), ((0.4, 7.0, 0.4), (0, 4.3, 0))])
    v.piece("Optics Head", "Damage", [part("box", (0.8, 0.5, 0.6), (0, 0, 0), c["body"]),
                                      part("cylinder", (0.35, 0.3, 0.35), (-0.2, 0, 0.35), GLASS, rot=(90, 0, 0), seg=8),
                                      part("cylinder", (0.25, 0.3, 0.25), (0.22, 0, 0.35), GLASS, rot=(90, 0, 0), seg=8),
                                      part("box", (0.9, 0.06, 0.7), (0, 0.28, 0), c["roof"])],
            ((0.8, 0.6, 0.8), (0, 0, 0)), (0, 8.0, 0), what="camera head on the mast (part \"Damage\")")
    v.piece("Generator", "Engine", [part("box", (1.2, 0.8, 0.8), (0, 0.4, 0), "#56603c"),
                                    part("box", (1.0, 0.05, 0.6), (0, 0.82, 0), "#6a7448")],
            ((1.2, 0.8, 0.8), (0, 0.4, 0)), (0, 0, -1.6), what="generator box, part \"Engine\"")
    v.decals((-0.75, 0.6, 0), (0.75, 0.6, 0), (0.5, 0.5, 0.5))
    v.fires_at((0, 1.0, -1.6), (0, 0.8, 0), (0, 8.0, 0), (0, 0.5, 0.6))
    v.blasts_at((0, 0.6, -1.6), (0, 1.0, 0), (0, 8.0, 0), (0, 0.5, 0.8))
    return v


ALL = [t72, m1a1, tutel, bmp2, mtlb, mtlb6mb, m113, lambda: btr("BTR-80", "btr-80", False),
       lambda: btr("BTR-82", "btr-82", True), vab, hmmwv, tigr, command_post, murom]


def munitions():
    """What the tracked drive's test mode fires: a gun shell and the guided anti-tank missile. Neither has
    impact handling of its own; they fly, fall and are cleared after a while."""
    shell = {"template": "Tank Shell",
             "comment": "A gun shell from a test-drive tank: a small heavy body given its speed by the gun.",
             "object": obj("Tank Shell", comps=[
                 mesh([part("cylinder", (0.12, 0.5, 0.12), (0, 0, 0), "#c9a54a", rot=(90, 0, 0), seg=6)],
                      emissive=[0.9, 0.6, 0.2], castShadows=False),
                 {"type": "SphereShape", "radius": 0.08},
                 {"type": "RigidBody", "mass": 10, "drag": 0.01},
                 {"type": "Lifetime", "seconds": 6}])}
    missile = {"template": "Guided Missile",
               "comment": "The anti-tank missile of a test-drive tank: flies at its target with a steady roll.",
               "object": obj("Guided Missile", comps=[
                   mesh([part("cylinder", (0.16, 1.1, 0.16), (0, 0, 0), "#59604a", rot=(90, 0, 0), seg=8),
                         part("box", (0.5, 0.02, 0.14), (0, 0, -0.4), "#3d4233"),
                         part("box", (0.02, 0.5, 0.14), (0, 0, -0.4), "#3d4233")]),
                   {"type": "SphereShape", "radius": 0.1},
                   {"type": "RigidBody", "mass": 12, "useGravity": False},
                   {"type": "ATGM"},
                   {"type": "Lifetime", "seconds": 20}], children=[
                   obj("Trail", pos=(0, 0, -0.6), rot=(0, 180, 0), comps=[{
                       "type": "ParticleEmitter", "startLifetime": 1.2, "startSpeed": 0.5, "startSize": 0.35,
                       "startColor": [0.85, 0.85, 0.82, 0.6], "emissionRate": 40, "maxParticles": 60,
                       "coneAngle": 5, "drag": 0.8, "additive": False}])])}
    write("templates/vehicles/tank-shell.json", shell)
    write("templates/vehicles/guided-missile.json", missile)


def main():
    munitions()
    report = {}
    for f in ALL:
        v = f()
        write(f"templates/vehicles/{v.slug}.json", v.template())
        report[v.name] = {"file": f"content/templates/vehicles/{v.slug}.json", "children": v.index,
                          "fields": {k: val for k, val in v.fields.items()}}
    # A list of every vehicle's parts and wired fields, for whoever places them in scenes.
    if os.environ.get("VEHICLE_INDEX"):
        with open(os.environ["VEHICLE_INDEX"], "w") as fh:
            json.dump(report, fh, indent=1)


if __name__ == "__main__":
    main()
