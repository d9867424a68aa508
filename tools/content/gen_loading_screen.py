# The loading screen shown over the current scene while another loads in the background: the menus'
# opaque window with the scene's name, a progress bar in the menus' accent colour and the percentage;
# when a load fails the same panel says so and shows the reason until the player goes on.
# Usage: gen_loading_screen.py (from anywhere)
import os, sys
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from compact_json import dumps
CONTENT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "content")

TEXT = "#e8ecef"
ACCENT = "#e0a030"  # the menus' accent
WARN = "#f0c27a"


def widget(anchor_min, anchor_max, pos, size, pivot=None):
    w = {"type": "Widget", "anchorMin": anchor_min, "anchorMax": anchor_max, "position": pos, "size": size}
    if pivot:
        w["pivot"] = pivot
    return w


def label(name, pos, size, text, font_size, color, active=True, wrap=False):
    o = {"name": name, "components": [
        widget([0.5, 0.5], [0.5, 0.5], pos, size),
        {"type": "TextLabel", "text": text, "fontSize": font_size, "alignment": "Center",
         "color": color, "wrap": wrap}]}
    if not active:
        o["active"] = False
    return o


screen = {
    "template": "Loading Screen",
    "comment": "Shown over the current scene while another loads in the background (the game's LoadingScreen "
               "system fills in the name and moves the bar); on a failed load it shows the reason instead.",
    "object": {"name": "Loading Screen", "components": [{"type": "Canvas", "sortOrder": 1000}], "children": [
        # Over every canvas a scene has; catches taps meant for the scene underneath while it is about to go.
        {"name": "Shade", "components": [widget([0, 0], [1, 1], [0, 0], [0, 0]),
                                         {"type": "Image", "color": "#050806c8", "hitTestable": True}]},
        {"name": "Panel", "components": [widget([0.5, 0.5], [0.5, 0.5], [0, 0], [1000, 330]),
                                         {"type": "Image", "color": "#0b1014"}],
         "children": [
            label("Title", [0, 115], [900, 50], "LOADING", 30, ACCENT),
            label("Scene Name", [0, 50], [900, 76], "", 56, TEXT),
            {"name": "Bar", "components": [widget([0.5, 0.5], [0.5, 0.5], [0, -30], [840, 26]),
                                           {"type": "Image", "color": "#1f2a33"}],
             "children": [{"name": "Fill", "components": [widget([0, 0], [0, 1], [0, 0], [0, 0], [0, 0.5]),
                                                          {"type": "Image", "color": ACCENT}]}]},
            label("Percent", [0, -85], [300, 44], "0%", 28, TEXT),
            label("Reason", [0, -70], [900, 130], "", 24, WARN, active=False, wrap=True),
         ]},
    ]},
}
open(os.path.join(CONTENT, "templates", "ui", "loading-screen.json"), "w").write(dumps(screen) + "\n")
