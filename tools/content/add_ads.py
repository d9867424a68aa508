# Wires the menu's rewarded advertisements: the advertising controller, the full-screen house-advertisement
# panel with its creatives, a WATCH AD button on every armament and drone purchase window, the
# advertisement overlays of decals 3 and 4 and detonators 3 and 4, and the debrief's DOUBLE button.
# Rerunnable: it replaces what an earlier run added. Run it after add_menu_kit.py.
# Usage: add_ads.py ../../content/scenes/menu.json
import json, os, sys
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from compact_json import dumps
path = sys.argv[1]
scene = json.load(open(path))
MANAGER = {"ref": "/Menu Manager"}

# Purchase window -> the placement flag of its reward.
PURCHASE_FLAGS = {
    "TBG7V": "is_TBG7V", "PG7VR": "is_PG7VR", "OFG7": "is_OFG7",
    "RGD-5": "is_RGD5", "RKG-3": "is_RKG3", "60mm": "is_SixtyMM",
    "RPG-26": "is_RPG26", "AT4": "is_AT4",
    "M870": "is_M870", "SAIGA-12": "is_Saiga12", "SA-7": "is_SA7",
    "Switchblade": "is_Switchblade", "Lancet": "is_Lancet",
}

# The house advertisements: the game's own scenes, advertised with a title and one line.
# The pictures are frames of the game's scenes, rendered by shoot_house_ads.sh.
CREATIVES = [
    ("STRIKEFEED: MISSIONS", "Four fronts, twelve missions. Fly them all and unlock the next sector.",
     "textures/ads/missions.png"),
    ("STRIKEFEED: FREE PLAY", "Fourteen vehicle types on the field. Pick your target and dive.",
     "textures/ads/free-play.png"),
    ("STRIKEFEED: DIRECT HIT", "One drone, one warhead, one armoured column less.",
     "textures/ads/strike.png"),
]
PICTURE_COLOR = "#ffffff"  # the picture as rendered

def widget(anchor, pos, size, pivot=(0.5, 0.5)):
    return {"type": "Widget", "anchorMin": list(anchor), "anchorMax": list(anchor), "pivot": list(pivot),
            "position": list(pos), "size": list(size)}
def stretch(size=(0, 0)):
    return {"type": "Widget", "anchorMin": [0, 0], "anchorMax": [1, 1], "pivot": [0.5, 0.5],
            "position": [0.0, 0.0], "size": list(size)}
def label(name, w, text, size, color="#e8ecef", align="Center"):
    return {"name": name, "components": [w, {"type": "TextLabel", "text": text, "fontSize": size,
                                            "alignment": align, "color": color}]}
def placement(flags, decal_index=0):
    c = {"type": "AdMediationManager", "menuManager": MANAGER}
    for f in flags:
        c[f] = True
    if decal_index:
        c["decalIndex"] = decal_index
    return c
def ad_button(name, own_path, w, text, flags, decal_index=0):
    return {"name": name, "components": [
        w, {"type": "Image", "color": "#1f5a3a"},
        {"type": "Button", "onClick": [{"target": {"ref": own_path}, "method": "PlayRewardedAd"}]},
        placement(flags, decal_index)],
        "children": [label("Label", stretch((-16, -8)), text, 30)]}
def set_widget(o, **fields):
    for c in o["components"]:
        if c["type"] == "Widget":
            c.update(fields)

def house_ad_panel():
    base = "/Menu Canvas/House Ad"
    screen = base + "/Screen"
    return {"name": "House Ad", "components": [
        stretch(),
        {"type": "HouseAdPanel",
         "creativeTitles": [t for t, _, _ in CREATIVES], "creativeTexts": [x for _, x, _ in CREATIVES],
         "creativeSprites": [s for _, _, s in CREATIVES],
         "title": {"ref": screen + "/Title"}, "text": {"ref": screen + "/Text"},
         "countdown": {"ref": screen + "/Countdown"}, "picture": {"ref": screen + "/Picture"},
         "screen": {"ref": screen}}],
        "children": [{"name": "Screen", "active": False, "components": [
            stretch(), {"type": "Image", "color": "#07090b"}], "children": [
            {"name": "Picture", "components": [widget((0.5, 0.5), (0, 130), (1280, 720)),
                                               {"type": "Image", "color": PICTURE_COLOR}]},
            label("Badge", widget((0, 1), (40, -30), (400, 40), (0, 1)), "ADVERTISEMENT", 24, "#9aa4ad", "Left"),
            label("Title", widget((0.5, 0.5), (0, -290), (1400, 80)), "", 56, "#e0a030"),
            {"name": "Text", "components": [widget((0.5, 0.5), (0, -370), (1400, 70)),
                                            {"type": "TextLabel", "text": "", "fontSize": 32,
                                             "alignment": "Center", "color": "#e8ecef", "wrap": True}]},
            label("Countdown Caption", widget((1, 1), (-150, -30), (260, 40), (0.5, 1)), "REWARD IN", 24,
                  "#9aa4ad"),
            label("Countdown", widget((1, 1), (-150, -70), (260, 80), (0.5, 1)), "", 64, "#e0a030"),
            {"name": "Close", "components": [
                widget((0.5, 0), (0, 30), (260, 70), (0.5, 0)), {"type": "Image", "color": "#2c3a46"},
                {"type": "Button", "onClick": [{"target": {"ref": base}, "method": "Close"}]}],
             "children": [label("Label", stretch((-16, -8)), "CLOSE", 28)]},
        ]}]}

for o in scene["objects"]:
    if o.get("name") != "Menu Canvas":
        continue
    o["children"] = [c for c in o["children"] if c["name"] != "House Ad"]
    for c in o["children"]:
        if c["name"] == "Armory":
            for screen in c["children"]:
                item = screen["name"][:-len(" Purchase")] if screen["name"].endswith(" Purchase") else None
                if item not in PURCHASE_FLAGS:
                    continue
                base = "/Menu Canvas/Armory/" + screen["name"]
                screen["children"] = [k for k in screen["children"] if k["name"] != "Watch"]
                for k in screen["children"]:
                    if k["name"] == "Buy":
                        set_widget(k, position=[-185, 30], size=[340, 80])
                at = [i for i, k in enumerate(screen["children"]) if k["name"] == "Buy"][0] + 1
                screen["children"].insert(at, ad_button("Watch", base + "/Watch", widget((0.5, 0.5), (185, 30), (340, 80)),
                                                        "WATCH AD", [PURCHASE_FLAGS[item]]))
        if c["name"] == "Customize":
            for k in c["children"]:
                for kind, flag in (("Decal", "isDecal"), ("Detonator", None)):
                    for n in (3, 4):
                        if k["name"] != "%s %d Ad" % (kind, n):
                            continue
                        own = "/Menu Canvas/Customize/" + k["name"]
                        k["components"] = [x for x in k["components"]
                                           if x["type"] not in ("Button", "AdMediationManager")]
                        k["components"].append({"type": "Button", "onClick": [
                            {"target": {"ref": own}, "method": "PlayRewardedAd"}]})
                        if kind == "Decal":
                            k["components"].append(placement(["isDecal"], n))
                        else:
                            k["components"].append(placement(["isDetonator%d" % n]))
        if c["name"] == "Debrief":
            base = "/Menu Canvas/Debrief"
            c["children"] = [k for k in c["children"] if k["name"] != "Double"]
            for k in c["children"]:
                if k["name"] == "Collect":
                    set_widget(k, position=[-190, 30])
            at = [i for i, k in enumerate(c["children"]) if k["name"] == "Collect"][0] + 1
            c["children"].insert(at, ad_button("Double", base + "/Double", widget((0.5, 0), (190, 30), (340, 84), (0.5, 0)),
                                               "DOUBLE", ["isDouble"]))
    # Last child: drawn over every other window of the menu.
    o["children"].append(house_ad_panel())

scene["objects"] = [o for o in scene["objects"] if o.get("name") != "Ad Controller"]
at = [i for i, o in enumerate(scene["objects"]) if o.get("name") == "Menu Manager"][0] + 1
scene["objects"].insert(at, {"name": "Ad Controller", "components": [
    {"type": "AdController", "menuManager": MANAGER}]})
open(path, "w").write(dumps(scene) + "\n")
