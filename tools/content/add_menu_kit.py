# Puts the settings panel and the hangar's display drone into the Menu scene, makes its pop-up windows
# modal, stacks the debrief's rows and adds the notice shown when progress cannot be saved (the rest of the
# scene is laid out by hand). Usage: add_menu_kit.py ../../content/scenes/menu.json
import json, os, sys
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from compact_json import dumps
path = sys.argv[1]
scene = json.load(open(path))
objects = []
for o in scene["objects"]:
    if o.get("name") == "Settings Panel":
        o = {"template": "Settings Panel", "name": "Settings Panel"}
    elif o.get("name") == "Menu Drone Spot":
        o = {"name": "Menu Drone Spot", "position": [0, 0.9, 2],
             "children": [{"template": "Menu Drone", "name": "Menu Drone", "rotation": [0, 150, 0]}]}
    objects.append(o)
scene["objects"] = objects

# The main menu's SETTINGS opens the panel itself (the panel's window is its hidden child).
def fix_settings_button(o):
    if o.get("name") == "Settings Button":
        for c in o.get("components", []):
            if c.get("type") == "Button":
                c["onClick"] = [{"target": {"ref": "/Settings Panel"}, "method": "OpenSettings"}]
    for ch in o.get("children", []):
        fix_settings_button(ch)
for o in objects:
    fix_settings_button(o)

# A TRAINING RANGE button under MISSIONS; the main menu's buttons close up to make room.
def training_button(main_menu):
    buttons = [b for b in main_menu["children"] if b["name"] != "Training Button"]
    template = json.loads(json.dumps(buttons[0]))
    template["name"] = "Training Button"
    for c in template["components"]:
        if c["type"] == "Button":
            c["onClick"] = [{"target": {"ref": "/Menu Manager"}, "method": "PlayTraining"}]
    for ch in template.get("children", []):
        for c in ch.get("components", []):
            if c["type"] == "TextLabel":
                c["text"] = "TRAINING RANGE"
    buttons.insert(1, template)
    for i, b in enumerate(buttons):
        for c in b["components"]:
            if c["type"] == "Widget":
                c["position"] = [0, -24 - 86 * i]
                c["size"] = [380, 76]
    main_menu["children"] = buttons
for o in objects:
    if o.get("name") == "Menu Canvas":
        for c in o.get("children", []):
            if c.get("name") == "Main Menu":
                training_button(c)

# The first-start note in five languages, with a language row (the OpeningMessage picks one).
LANGS = [
    ("English", "EN", "Progress from earlier test builds could not be carried over. Your hangar has been reset; thank you for flying with us."),
    ("Russian", "RU", "Прогресс из ранних тестовых версий перенести не удалось. Ваш ангар сброшен — спасибо, что летаете с нами."),
    ("Ukrainian", "UA", "Прогрес із ранніх тестових версій перенести не вдалося. Ваш ангар скинуто — дякуємо, що літаєте з нами."),
    ("Spanish", "ES", "No se pudo conservar el progreso de versiones de prueba anteriores. Tu hangar se ha reiniciado; gracias por volar con nosotros."),
    ("French", "FR", "La progression des versions de test précédentes n'a pas pu être reprise. Votre hangar a été réinitialisé ; merci de voler avec nous."),
]
def widget(anchor, pos, size, pivot=(0.5, 0.5)):
    return {"type": "Widget", "anchorMin": list(anchor), "anchorMax": list(anchor), "pivot": list(pivot), "position": list(pos), "size": list(size)}
def apology_in_five(panel):
    base = "/Menu Canvas/Apology"
    keep = [c for c in panel.get("children", []) if c["name"] in ("Title", "OK")]
    for c in panel["components"]:
        if c["type"] == "Widget":
            c["size"] = [960, 500]
    row = {"name": "Languages", "components": [widget((0.5, 1), (0, -135), (600, 64))], "children": []}
    texts, markers = [], []
    for i, (lang, code, text) in enumerate(LANGS):
        x = -240 + i * 120
        row["children"].append({"name": lang, "components": [
            widget((0.5, 0.5), (x, 0), (104, 56)), {"type": "Image", "color": "#1c252d"},
            {"type": "Button", "onClick": [{"target": {"ref": base}, "method": "SelectTextLanguage", "argument": lang}]}],
            "children": [{"name": "Label", "components": [widget((0.5, 0.5), (0, 0), (100, 50)),
                          {"type": "TextLabel", "text": code, "fontSize": 28, "alignment": "Center", "color": "#e8ecef"}]}]})
        markers.append({"name": "Selected " + lang, **({} if i == 0 else {"active": False}),
                        "components": [widget((0.5, 0.5), (x, -34), (104, 6)), {"type": "Image", "color": "#e0a030"}]})
        texts.append({"name": "Text " + lang, **({} if i == 0 else {"active": False}),
                      "components": [widget((0.5, 0.5), (0, -20), (860, 170)),
                                     {"type": "TextLabel", "text": text, "fontSize": 30, "alignment": "Center", "color": "#e8ecef", "wrap": True}]})
    row["children"] += markers
    panel["children"] = keep[:1] + [row] + texts + keep[1:]
    fields = {"type": "OpeningMessage"}
    for lang, _, _ in LANGS:
        fields["selection_" + lang] = {"ref": base + "/Languages/Selected " + lang}
        fields["text_" + lang] = {"ref": base + "/Text " + lang}
    fields["allElements"] = [{"ref": base + "/Languages/Selected " + l} for l, _, _ in LANGS] + [{"ref": base + "/Text " + l} for l, _, _ in LANGS]
    panel["components"] = [c for c in panel["components"] if c["type"] != "OpeningMessage"] + [fields]
for o in objects:
    if o.get("name") == "Menu Canvas":
        for c in o.get("children", []):
            if c.get("name") == "Apology":
                apology_in_five(c)

# Modal windows: an opaque body over a dimmed backdrop that takes every tap meant for the menu behind
# (the ModalPanel's own look, so no colour is set here).
MODALS = ("Debrief", "Match Debrief", "Insufficient Funds", "Apology", "Save Problem")
def make_modal(panel):
    for c in panel["components"]:
        if c["type"] in ("Panel", "ModalPanel"):
            c.clear()
            c["type"] = "ModalPanel"

# The debrief's rows stack one under another in type order, eight to a column, so a type without kills
# leaves no gap.
def stack_debrief_rows(debrief):
    base = "/Menu Canvas/Debrief"
    rows = [c for c in debrief["children"] if c["name"].endswith(" Row")]
    if not rows:
        return
    debrief["children"] = [c for c in debrief["children"] if not c["name"].endswith(" Row")]
    for row in rows:
        name = row["name"]
        for c in row["components"]:
            if c["type"] == "Widget":
                c.update({"anchorMin": [0.5, 1], "anchorMax": [0.5, 1], "pivot": [0.5, 1], "position": [0, 0]})
            if c["type"] == "VehicleBriefElement":
                c["timesX"] = {"ref": base + "/Rows/" + name + "/Times"}
                c["moneyEarned"] = {"ref": base + "/Rows/" + name + "/Money"}
    debrief["children"].append({"name": "Rows", "components": [
        widget((0.5, 1), (0, -110), (1300, 420), (0.5, 1)),
        {"type": "RowStack", "spacing": 6, "columnSpacing": 40, "rowsPerColumn": 8}], "children": rows})
    for c in debrief["components"]:
        if c["type"] == "FreeplayStats":
            for field, ref in c.items():
                if isinstance(ref, dict) and ref.get("ref", "").endswith(" Row"):
                    ref["ref"] = base + "/Rows/" + ref["ref"].rsplit("/", 1)[1]

# Told once a run when the progress cannot be written (the manager fills in the reason).
def save_problem_panel():
    base = "/Menu Canvas/Save Problem"
    def label(name, pos, size, text, font, color):
        return {"name": name, "components": [widget((0.5, 0.5), pos, size),
                {"type": "TextLabel", "text": text, "fontSize": font, "alignment": "Center", "color": color, "wrap": True}]}
    return {"name": "Save Problem", "active": False, "components": [widget((0.5, 0.5), (0, 0), (1000, 460)), {"type": "ModalPanel"}],
            "children": [
                {"name": "Title", "components": [widget((0.5, 1), (0, -30), (900, 60), (0.5, 1)),
                 {"type": "TextLabel", "text": "PROGRESS NOT SAVED", "fontSize": 42, "alignment": "Center", "color": "#e0a030"}]},
                label("Text", (0, 60), (900, 110), "Progress cannot be saved.", 32, "#e8ecef"),
                label("Detail", (0, -40), (900, 80), "You can keep playing, but what you earn or unlock may be lost when the game closes.", 26, "#9aa4ad"),
                {"name": "OK", "components": [widget((0.5, 0), (0, 30), (240, 76), (0.5, 0)), {"type": "Image", "color": "#2c3a46"},
                 {"type": "Button", "onClick": [{"target": {"ref": "/Menu Manager"}, "method": "CloseScreen", "argument": {"ref": base}}]}],
                 "children": [{"name": "Label", "components": [
                     {"type": "Widget", "anchorMin": [0, 0], "anchorMax": [1, 1], "pivot": [0.5, 0.5], "position": [0.0, 0.0], "size": [-16, -8]},
                     {"type": "TextLabel", "text": "OK", "fontSize": 32, "alignment": "Center", "color": "#e8ecef"}]}]}]}

for o in objects:
    if o.get("name") == "Menu Canvas":
        o["children"] = [c for c in o["children"] if c["name"] != "Save Problem"] + [save_problem_panel()]
        for c in o["children"]:
            if c["name"] in MODALS:
                make_modal(c)
            if c["name"] == "Debrief":
                stack_debrief_rows(c)
            if c["name"] == "Armory":
                for screen in c["children"]:
                    if screen["name"].endswith(" Purchase"):
                        make_modal(screen)
    if o.get("name") == "Menu Manager":
        for c in o["components"]:
            if c["type"] == "MenuManager":
                c["saveProblemMessage"] = {"ref": "/Menu Canvas/Save Problem"}
                c["saveProblemText"] = {"ref": "/Menu Canvas/Save Problem/Text"}
open(path, "w").write(dumps(scene) + "\n")
