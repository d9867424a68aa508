import os, sys
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
CONTENT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "content")
from compact_json import dumps
def emitter(**kw):
    d = {"type": "ParticleEmitter", "looping": False, "playOnStart": True}
    d.update(kw)
    return d
def keys(*pairs):
    return [{"time": t, "color": c} for t, c in pairs]
def sizes(*pairs):
    return [{"time": t, "value": v} for t, v in pairs]
base = {"template": "Explosion Base",
        "comment": "A warhead's blast: a flash, a fireball, thrown debris and a smoke column, with the explosion sound. Spawned facing along the contact normal; removes itself when the smoke is gone.",
        "object": {"name": "Explosion", "components": [
            {"type": "DroneExplosion", "maxRaycastDistance": 1},
            # How near a jamming station the blast must go off to knock it out.
            {"type": "BlastWave", "radius": 4},
            {"type": "SoundSource", "clip": "Explosion", "playOnEnable": True, "spatialBlend": 1, "minDistance": 15, "maxDistance": 900, "volume": 1},
            {"type": "Lifetime", "seconds": 12}],
          "children": [
            {"name": "Flash", "components": [emitter(duration=0.2, startLifetime=0.18, startSpeed=0, startSize=9, bursts=[{"time": 0, "count": 2}], emissionRate=0, additive=True, startColor="#fff2c0", colorOverLife=keys((0, "#ffffff"), (1, "#ff9020")), sizeOverLife=sizes((0, 0.6), (1, 1.4)))]},
            {"name": "Fireball", "components": [emitter(duration=0.4, startLifetime=0.9, startSpeed=5, startSize=3.5, variation=0.4, coneAngle=70, radius=0.6, bursts=[{"time": 0, "count": 40}], emissionRate=0, additive=True, drag=2.5, startColor="#ffb347", colorOverLife=keys((0, "#fff0b0"), (0.4, "#ff7a1a"), (1, "#401000")), sizeOverLife=sizes((0, 0.5), (0.3, 1.2), (1, 1.6)))]},
            {"name": "Debris", "components": [emitter(duration=0.3, startLifetime=2.2, startSpeed=16, startSize=0.25, variation=0.5, coneAngle=60, bursts=[{"time": 0, "count": 50}], emissionRate=0, gravity=1, startColor="#2a2622")]},
            {"name": "Smoke", "components": [emitter(duration=4, startLifetime=6, startSpeed=1.5, startSize=4, variation=0.4, coneAngle=35, radius=1, emissionRate=14, bursts=[{"time": 0, "count": 12}], gravity=-0.06, drag=0.3, startColor="#3b3835", colorOverLife=keys((0, "#1a1a1a"), (0.3, "#55514cd0"), (1, "#7a766f00")), sizeOverLife=sizes((0, 0.6), (1, 3.0)))]},
          ]}}
rows = {
    "Explosion PG-7V": ("the standard shaped-charge warhead", {"Fireball": {"startSize": 3.5}, "Debris": {"bursts": [{"time": 0, "count": 45}]}}),
    "Explosion TBG7V": ("the thermobaric warhead: a much larger, longer fireball", {"Fireball": {"startSize": 6.5, "startLifetime": 1.5, "radius": 2, "bursts": [{"time": 0, "count": 80}]}, "Flash": {"startSize": 16}, "Smoke": {"startSize": 6, "emissionRate": 20}}),
    "Explosion PG7VR": ("the tandem anti-tank warhead: a tight, fast jet along the normal", {"Fireball": {"startSize": 2.8, "coneAngle": 25, "startSpeed": 9}, "Debris": {"coneAngle": 20, "startSpeed": 24}}),
    "Explosion OFG7": ("the fragmentation warhead: a small fireball and a wide spray of fragments", {"Fireball": {"startSize": 2.5}, "Debris": {"coneAngle": 85, "startSpeed": 28, "startSize": 0.12, "bursts": [{"time": 0, "count": 140}]}}),
}
open(CONTENT + "/templates/effects/explosion-base.json", "w").write(dumps(base) + "\n")
# The blast's reach on jamming stations per warhead: the thermobaric charge wrecks one from furthest off.
reach = {"Explosion PG-7V": 4, "Explosion TBG7V": 7, "Explosion PG7VR": 3, "Explosion OFG7": 5}
for name, (what, over) in rows.items():
    children = [{"name": n, "components": [dict({"type": "ParticleEmitter"}, **v)]} for n, v in over.items()]
    t = {"template": name, "base": "Explosion Base", "comment": "Blast of " + what + ".",
         "object": {"name": name, "components": [{"type": "BlastWave", "radius": reach[name]}], "children": children}}
    slug = name.lower().replace(" ", "-")
    open(CONTENT + "/templates/effects/" + slug + ".json", "w").write(dumps(t) + "\n")
