"""Routes for the target vehicles of the four mission scenes, and the defensive line of "Mission Line".

Each moving vehicle gets a looped route: the waypoints are children of a "Route <vehicle>" object in
its mission's map, and the vehicle's drive (VehicleAI on wheels, TankVehicle on tracks) lists them.
Loops start where the vehicle stands and curve off to its right (or left when the right side is
crowded). Running the script again replaces what it added before.

    python3 add_vehicle_routes.py
"""
import json
import math
import os

from common import CONTENT, ref
from compact_json import dumps

WHEELED = {"BTR-80", "BTR-82", "VAB", "HMMWV", "GAZ Tigr"}
TRACKED = {"T-72", "M1A1", "TUTEL", "BMP-2", "MT-LB", "MT-LB 6MB", "M113"}
WAYPOINT_Y = 0.6

# scene file -> map number -> vehicles that drive (the rest stay parked). The very first mission keeps
# its column parked: a first target that stands still.
MOVING = {
    "mission-1.json": {2: ["HMMWV"], 3: ["BMP-2", "MT-LB 6MB"]},
    "mission-2.json": {1: ["VAB", "BTR-82"], 2: ["M113"], 3: ["MT-LB", "T-72"]},
    "mission-3.json": {1: ["HMMWV", "GAZ Tigr"], 2: ["BTR-82"], 3: ["M113"]},
    "mission-4.json": {1: ["BMP-2"], 3: ["BTR-82", "BMP-2"]},
}

# "Mission Line", map 2: the TUTEL and the M113 turn north, drive a long way round behind the parked
# M1A1 and then make for the line: about two minutes from the start.
CONVOY = {
    "TUTEL": [(60, 232), (170, 232), (170, 215), (-110, 215), (-100, 120)],
    "M113": [(48, 244), (182, 244), (182, 227), (-122, 227), (-112, 110)],
}
LINE = {"position": [0, 1.5, 153], "size": [250, 3, 6]}


def forward_right(yaw):
    a = math.radians(yaw)
    return (math.sin(a), math.cos(a)), (math.cos(a), -math.sin(a))


def loop(pos, yaw, radius, side, count=8):
    (fx, fz), (rx, rz) = forward_right(yaw)
    rx, rz = rx * side, rz * side
    cx, cz = pos[0] + rx * radius, pos[2] + rz * radius
    pts = []
    for k in range(1, count + 1):
        t = 2 * math.pi * k / count
        pts.append((cx - rx * radius * math.cos(t) + fx * radius * math.sin(t),
                    cz - rz * radius * math.cos(t) + fz * radius * math.sin(t)))
    return (cx, cz), pts


def clear(centre, radius, others):
    return all(math.hypot(centre[0] - o[0], centre[1] - o[1]) > radius + 7 for o in others)


def route_object(name, points):
    return {"name": f"Route {name}", "children": [
        {"name": f"WP {i + 1}", "position": [round(x, 2), WAYPOINT_Y, round(z, 2)]} for i, (x, z) in enumerate(points)]}


def set_route(vehicle, map_name, points):
    drive = "VehicleAI" if vehicle["template"] in WHEELED else "TankVehicle"
    refs = [ref(f"/Maps/{map_name}/Route {vehicle['name']}/WP {i + 1}") for i in range(len(points))]
    comps = [c for c in vehicle.get("components", []) if c.get("type") != drive]
    comps.append({"type": drive, "waypoints": refs})
    vehicle["components"] = comps


def main():
    for scene_file, maps in MOVING.items():
        path = os.path.join(CONTENT, "scenes", scene_file)
        with open(path) as f:
            scene = json.load(f)
        maps_obj = next(o for o in scene["objects"] if o.get("name") == "Maps")
        for m in maps_obj["children"]:
            m["children"] = [c for c in m.get("children", []) if not c.get("name", "").startswith("Route ")
                             and c.get("name") != "Defensive Line"]
            number = int(m["name"].split()[-1])
            targets = next(c for c in m["children"] if c.get("name", "").startswith("Targets"))
            vehicles = [v for v in targets.get("children", []) if v.get("template") in WHEELED | TRACKED]
            for v in vehicles:
                v["components"] = [c for c in v.get("components", []) if c.get("type") not in ("VehicleAI", "TankVehicle")]
                if not v["components"]:
                    del v["components"]
            obstacles = [(c["position"][0], c["position"][2]) for c in m["children"] if "position" in c]
            obstacles += [(v["position"][0], v["position"][2]) for v in targets.get("children", [])]
            centres = []
            convoy = scene_file == "mission-4.json" and number == 2
            for v in vehicles:
                if convoy and v["name"] in CONVOY:
                    points = CONVOY[v["name"]]
                    v["rotation"] = [0, 0, 0]  # facing their first waypoint
                elif v["name"] in maps.get(number, []):
                    pos, yaw = v["position"], (v.get("rotation") or [0, 0, 0])[1]
                    points = None
                    for radius in (18, 14, 10, 8):
                        for side in (1, -1):
                            centre, pts = loop(pos, yaw, radius, side)
                            others = [o for o in obstacles if math.hypot(o[0] - pos[0], o[1] - pos[2]) > 0.5]
                            if clear(centre, radius, others) and all(
                                    math.hypot(centre[0] - c[0], centre[1] - c[1]) > radius + r + 6 for c, r in centres):
                                points = pts
                                centres.append((centre, radius))
                                break
                        if points:
                            break
                    if not points:
                        print(f"{scene_file} map {number}: no room for a loop for {v['name']}; it stays parked")
                        continue
                else:
                    continue
                m["children"].append(route_object(v["name"], points))
                set_route(v, m["name"], points)
            if convoy:
                # Only this mission's map holds the line, so the other missions' vehicles never meet it.
                m["children"].append({
                    "name": "Defensive Line", "position": LINE["position"],
                    "components": [{"type": "BoxShape", "size": LINE["size"], "isTrigger": True},
                                   {"type": "DefensiveLine", "missionScript": ref("/Mission")}]})
        with open(path, "w") as f:
            f.write(dumps(scene) + "\n")
        print("wrote", path)


if __name__ == "__main__":
    main()
