# Adds the CONTROLS page to the settings panel template (content/templates/ui/settings-panel.json): the
# pilot's device with its channels, calibration and dead band, the Acro rates with their curve, and the
# FPV camera's uptilt; and a CONTROLS button beside CLOSE in the panel's window. Every copy of the panel
# (the menu's, and the pause menus' in the play scenes) is an instance of this template, so each gets
# the page. Replaces what it added before, so it can run again. Reads the kamikaze drone's camera tilt
# (run gen_kamikaze_drone.py first when that changes). Usage: add_controls_page.py
import json, os, sys
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from compact_json import dumps

HERE = os.path.dirname(os.path.abspath(__file__))
CONTENT = os.path.join(HERE, "..", "..", "content")
PANEL = os.path.join(CONTENT, "templates", "ui", "settings-panel.json")
DRONE = os.path.join(CONTENT, "templates", "drones", "kamikaze-drone.json")

# The panel's own look.
TEXT, DIM, ACCENT = "#e8efe9", "#aab7ad", "#3c9a5f"
ROOT = "."
PAGE = "Panel/Controls"
WINDOW = PAGE + "/Window"


def find(o, name):
    if o.get("name") == name:
        return o
    for c in o.get("children", []):
        r = find(c, name)
        if r:
            return r
    return None


def fpv_uptilt():
    drone = json.load(open(DRONE))
    cam = find(drone["object"], "FPV Camera")
    if cam is None:
        sys.exit("%s: no FPV Camera" % DRONE)
    return -cam.get("rotation", [0, 0, 0])[0]


def at(pos, size, anchor=(0, 1), pivot=(0, 0.5)):
    return {"type": "Widget", "anchorMin": list(anchor), "anchorMax": list(anchor), "pivot": list(pivot),
            "position": list(pos), "size": list(size)}


def fill():
    return {"type": "Widget", "anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]}


def label(name, pos, size, text, font=30, color=TEXT, align="Left", wrap=False, anchor=(0, 1), pivot=(0, 0.5)):
    c = {"type": "TextLabel", "text": text, "fontSize": font, "alignment": align, "color": color}
    if wrap:
        c["wrap"] = True
    return {"name": name, "components": [at(pos, size, anchor, pivot), c]}


def button(name, pos, size, text, method, argument=None, font=30, color=(1, 1, 1, 0.12), anchor=(0, 1),
           pivot=(0, 0.5), target=PAGE):
    call = {"target": {"ref": target}, "method": method}
    if argument is not None:
        call["argument"] = argument
    return {"name": name, "components": [at(pos, size, anchor, pivot), {"type": "Image", "color": list(color) if isinstance(color, tuple) else color},
                                         {"type": "Button", "onClick": [call]}],
            "children": [{"name": "Text", "components": [fill(), {"type": "TextLabel", "text": text, "fontSize": font, "color": TEXT}]}]}


def slider(name, pos, width, lo, hi, value, method, whole=False):
    path = WINDOW + "/" + name
    s = {"type": "Slider", "minValue": lo, "maxValue": hi, "value": value, "fillRect": {"ref": path + "/Fill"},
         "handleRect": {"ref": path + "/Handle"}, "onValueChanged": [{"target": {"ref": PAGE}, "method": method}]}
    if whole:
        s["wholeNumbers"] = True
    return {"name": name, "components": [at(pos, (width, 72)), s], "children": [
        {"name": "Track", "components": [{"type": "Widget", "anchorMin": [0, 0.5], "anchorMax": [1, 0.5], "size": [0, 12]},
                                         {"type": "Image", "color": [1, 1, 1, 0.18], "hitTestable": False}]},
        {"name": "Fill", "components": [{"type": "Widget", "anchorMin": [0, 0.5], "anchorMax": [1, 0.5], "size": [0, 12]},
                                        {"type": "Image", "color": ACCENT, "hitTestable": False}]},
        {"name": "Handle", "components": [{"type": "Widget", "anchorMin": [1, 0.5], "anchorMax": [1, 0.5], "size": [48, 48]},
                                          {"type": "Image", "color": TEXT, "sprite": "Circle", "hitTestable": False}]}]}


def toggle(name, pos):
    path = WINDOW + "/" + name
    return {"name": name, "components": [at(pos, (64, 64)), {"type": "Image", "color": [1, 1, 1, 0.1]},
                                         {"type": "Toggle", "isOn": False, "checkmark": {"ref": path + "/Checkmark"},
                                          "onValueChanged": [{"target": {"ref": PAGE}, "method": "InvertChanged"}]}],
            "children": [{"name": "Checkmark", "active": False, "components": [{"type": "Widget", "size": [42, 42]},
                                                                                {"type": "Image", "color": ACCENT, "hitTestable": False}]}]}


CHANNELS = ["THROTTLE", "YAW", "PITCH", "ROLL"]
ROW_Y = [-330, -410, -490, -570]


def controls_page(uptilt):
    kids = [
        label("Title", (0, -60), (700, 80), "CONTROLS", 52, align="Center", anchor=(0.5, 1), pivot=(0.5, 0.5)),
        # The device.
        label("Device Label", (50, -150), (190, 64), "DEVICE"),
        button("Previous Device", (250, -150), (64, 64), "<", "NextDevice", -1),
        label("Device Name", (324, -150), (416, 64), "NO DEVICE", 30, align="Center"),
        button("Next Device", (750, -150), (64, 64), ">", "NextDevice", 1),
        button("Forget", (840, -150), (140, 64), "FORGET", "ForgetSetup", font=26),
        label("Device Status", (50, -212), (930, 48), "", 24, DIM),
        label("Axis Header", (324, -268), (250, 40), "AXIS", 24, DIM, align="Center"),
        label("Invert Header", (640, -268), (124, 40), "INVERT", 24, DIM, align="Center"),
        label("Reading Header", (780, -268), (200, 40), "READING", 24, DIM, align="Center"),
        # Live channel readings, a row beside each channel.
        {"name": "Channel Bars", "components": [at((780, -290), (200, 320), pivot=(0, 1)),
                                                {"type": "ValueBars", "values": [0, 0, 0, 0], "rowGap": 16,
                                                 "barColor": ACCENT, "trackColor": [1, 1, 1, 0.08]}]},
    ]
    for i, (name, y) in enumerate(zip(CHANNELS, ROW_Y)):
        kids += [
            label(name.title() + " Label", (50, y), (190, 64), name),
            button(name.title() + " Previous", (250, y), (64, 64), "<", "PreviousAxis", i),
            label(name.title() + " Axis", (324, y), (250, 64), "-", 28, align="Center"),
            button(name.title() + " Next", (584, y), (64, 64), ">", "NextAxis", i),
            toggle(name.title() + " Invert", (670, y)),
        ]
    kids += [
        # Calibration and the raw axes.
        button("Calibrate", (50, -660), (250, 72), "CALIBRATE", "CalibrateStep", color=ACCENT),
        label("Calibration Hint", (320, -660), (660, 72), "", 24, DIM, wrap=True),
        label("Axes Label", (50, -730), (190, 48), "AXES", 24, DIM),
        {"name": "Raw Axes", "components": [at((250, -710), (730, 150), pivot=(0, 1)),
                                            {"type": "ValueBars", "rowGap": 4, "barColor": [0.67, 0.72, 0.68, 1],
                                             "trackColor": [1, 1, 1, 0.08]}]},
        label("Dead Band Label", (50, -910), (190, 64), "DEAD BAND"),
        slider("Dead Band", (250, -910), 480, 0, 0.5, 0.15, "DeadBandChanged"),
        label("Dead Band Value", (750, -910), (120, 64), "", 30, DIM, align="Right"),
        # Acro rates.
        label("Rates Label", (1060, -150), (330, 64), "ACRO RATES"),
        button("Previous Rate Axis", (1400, -150), (64, 64), "<", "NextRateAxis", -1),
        label("Rate Axis", (1470, -150), (200, 64), "ROLL", 30, align="Center"),
        button("Next Rate Axis", (1676, -150), (64, 64), ">", "NextRateAxis", 1),
        {"name": "Rate Curve", "components": [at((1060, -200), (680, 320), pivot=(0, 1)),
                                              {"type": "RateCurveGraph", "curveColor": ACCENT,
                                               "gridColor": [1, 1, 1, 0.1], "referenceColor": [1, 1, 1, 0.3]}]},
        label("Full Stick", (1060, -548), (680, 44), "", 24, DIM),
    ]
    for name, key, lo, hi, value, y in [("Rate", "rate", 0.05, 2.55, 1, -610), ("Super Rate", "superRate", 0, 0.95, 0, -690),
                                        ("Expo", "expo", 0, 1, 0, -770)]:
        kids += [label(name + " Label", (1060, y), (220, 64), name.upper()),
                 slider(name, (1290, y), 330, lo, hi, value, "RatesChanged"),
                 label(name + " Value", (1640, y), (100, 64), "", 30, DIM, align="Right")]
    kids += [
        label("Uptilt Label", (1060, -860), (220, 64), "UPTILT"),
        slider("Uptilt", (1230, -860), 290, 0, 50, uptilt, "UptiltChanged", whole=True),
        label("Uptilt Value", (1530, -860), (130, 64), "", 28, DIM, align="Right"),
        button("Reset Uptilt", (1670, -860), (120, 64), "RESET", "ResetUptilt", font=24),
        button("Back", (-230, 70), (360, 90), "BACK", "Close", font=38, color=ACCENT, anchor=(1, 0), pivot=(0.5, 0.5)),
    ]
    page = {"type": "ControlsPage", "settingsWindow": {"ref": "Panel/Window"},
            "deviceName": {"ref": WINDOW + "/Device Name"}, "deviceStatus": {"ref": WINDOW + "/Device Status"},
            "axisNames": [{"ref": WINDOW + "/%s Axis" % n.title()} for n in CHANNELS],
            "inverts": [{"ref": WINDOW + "/%s Invert" % n.title()} for n in CHANNELS],
            "channelBars": {"ref": WINDOW + "/Channel Bars"}, "rawAxes": {"ref": WINDOW + "/Raw Axes"},
            "calibrationHint": {"ref": WINDOW + "/Calibration Hint"}, "calibrateText": {"ref": WINDOW + "/Calibrate/Text"},
            "deadBand": {"ref": WINDOW + "/Dead Band"}, "deadBandText": {"ref": WINDOW + "/Dead Band Value"},
            "rateAxisName": {"ref": WINDOW + "/Rate Axis"}, "rate": {"ref": WINDOW + "/Rate"},
            "superRate": {"ref": WINDOW + "/Super Rate"}, "expo": {"ref": WINDOW + "/Expo"},
            "rateText": {"ref": WINDOW + "/Rate Value"}, "superRateText": {"ref": WINDOW + "/Super Rate Value"},
            "expoText": {"ref": WINDOW + "/Expo Value"}, "fullStickText": {"ref": WINDOW + "/Full Stick"},
            "curve": {"ref": WINDOW + "/Rate Curve"}, "uptilt": {"ref": WINDOW + "/Uptilt"},
            "uptiltText": {"ref": WINDOW + "/Uptilt Value"}, "templateUptilt": uptilt}
    window = {"name": "Window", "components": [{"type": "Widget", "anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5],
                                                "position": [0, 0], "size": [1840, 1040]}, {"type": "ModalPanel"}],
              "children": kids}
    return {"name": "Controls", "active": False, "components": [fill(), page], "children": [window]}


template = json.load(open(PANEL))
panel = find(template["object"], "Panel")
window = find(panel, "Window")
if window is None:
    sys.exit("%s: no Panel/Window" % PANEL)
panel["children"] = [c for c in panel["children"] if c["name"] != "Controls"] + [controls_page(fpv_uptilt())]
window["children"] = [c for c in window["children"] if c["name"] != "Controls Button"]
close = find(window, "Close")
for c in close["components"]:
    if c["type"] == "Widget":
        c["position"] = [200, 80]
controls = button("Controls Button", (-200, 80), (360, 96), "CONTROLS", "Open", font=38, color=(1, 1, 1, 0.12),
                  anchor=(0.5, 0), pivot=(0.5, 0.5))
window["children"].insert(window["children"].index(close), controls)
open(PANEL, "w").write(dumps(template) + "\n")
