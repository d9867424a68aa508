/*
 * Converts scripted input between JSON and the timeline entries that the input system plays. Text
 * travels from LoadTimeline through ParseTimelineText to ParseTimeline, which gives each list
 * element to the Parser and sorts the accepted entries by time. Problems are appended to the
 * caller's error list with the file and a JSON pointer to the offending value, and a single one
 * makes the whole load return nothing. TimelineEntryJson and TimelineJson go the other way,
 * choosing the spelling that Parser::Event reads back as the same kind of event. An action added
 * on one side therefore needs its counterpart on the other.
 */
#include "engine/input/InputTimeline.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>

#include "engine/input/KeyNames.h"
#include "engine/scene/JsonText.h"

namespace engine::input {

namespace {

// Checks values and reports what is wrong with them. Each helper returns false after adding one
// error, and Event stops at the first false, so a bad event yields one message. The output may be
// partly written by then (Key leaves 0, Button may leave -1), which is harmless because
// ParseTimeline drops an entry whose Event call failed.
class Parser {
public:
    Parser(const std::string& file, std::vector<ContentError>& errors) : file_(file), errors_(errors) {}

    // Only records the problem; the caller still has to return false, and parsing of later events
    // goes on.
    void Error(const std::string& pointer, const std::string& message) {
        errors_.push_back({file_, pointer, message});
    }

    bool Number(const Json& j, const std::string& p, double& out) {
        if (!j.is_number()) {
            Error(p, "expected a number, found " + JsonTypeName(j));
            return false;
        }
        out = j.get<double>();
        return true;
    }

    bool Point(const Json& j, const std::string& p, Vec2& out) {
        if (!j.is_array() || j.size() != 2 || !j[0].is_number() || !j[1].is_number()) {
            Error(p, "expected two numbers [x, y], found " + Describe(j));
            return false;
        }
        // Checked as doubles before the narrowing below, because converting a double beyond the
        // float range is undefined. For example 1e39 is a valid JSON number but exceeds the float
        // maximum of about 3.4e38, so [5, 1e39] is reported at element 1.
        for (int i = 0; i < 2; ++i)
            if (std::abs(j[i].get<double>()) > std::numeric_limits<float>::max()) {
                Error(p + "/" + std::to_string(i), "the number " + j[i].dump() + " is out of range");
                return false;
            }
        out = Vec2(j[0].get<float>(), j[1].get<float>());
        return true;
    }

    bool Key(const Json& j, const std::string& p, int& out) {
        if (!j.is_string()) {
            Error(p, "expected a key name such as \"W\" or \"Space\", found " + JsonTypeName(j));
            return false;
        }
        out = KeyFromName(j.get<std::string>());
        // Zero is the lookup's answer for an unknown name, so it can't serve as a usable key code
        // here.
        if (out == 0) {
            Error(p, "\"" + j.get<std::string>() + "\" is not the name of a key");
            return false;
        }
        return true;
    }

    bool Button(const Json& j, const std::string& p, int& out) {
        // The range is tested as long long before narrowing to int, so 4294967296 is refused
        // instead of possibly wrapping to 0. A number written as 1.0 is not an integer to the JSON
        // library and ends in the error below.
        if (j.is_number_integer() && j.get<long long>() >= 0 && j.get<long long>() <= 4) {
            out = j.get<int>();
            return true;
        }
        if (j.is_string()) {
            std::string s = j.get<std::string>();
            if (s == "left")
                out = 0;
            else if (s == "right")
                out = 1;
            else if (s == "middle")
                out = 2;
            else
                out = -1;
            if (out >= 0) return true;
        }
        Error(p, "expected a mouse button 0 to 4 or \"left\", \"right\", \"middle\", found " + Describe(j));
        return false;
    }

    // Accepts a non-empty string; `what` completes the sentence "expected ..." in the message.
    bool Text(const Json& j, const std::string& p, std::string& out, const char* what) {
        if (!j.is_string() || j.get<std::string>().empty()) {
            Error(p, std::string("expected ") + what + ", found " + Describe(j));
            return false;
        }
        out = j.get<std::string>();
        return true;
    }

    // Looks at the id alone and ignores other members, so touches with and without a position
    // share it; Event checks the position itself.
    bool FingerId(const Json& j, const std::string& p, long long& out) {
        if (!j.is_object() || !j.contains("id") || !j["id"].is_number_integer()) {
            Error(p, "expected {\"id\": integer ...}, found " + Describe(j));
            return false;
        }
        out = j["id"].get<long long>();
        return true;
    }

    // Quotes the value in a message, cut to 40 bytes: a 50-byte dump keeps its first 37 and gains
    // three dots.
    static std::string Describe(const Json& j) {
        std::string s = j.dump();
        if (s.size() > 40) s = s.substr(0, 37) + "...";
        return JsonTypeName(j) + " " + s;
    }

    // One event object; false when it has an error.
    bool Event(const Json& j, const std::string& p, TimelineEntry& out) {
        if (!j.is_object()) {
            Error(p, "expected an event object {\"time\": seconds, action: value}, found " + JsonTypeName(j));
            return false;
        }
        if (!j.contains("time")) {
            Error(p, "the event has no \"time\"");
            return false;
        }
        if (!Number(j["time"], p + "/time", out.time)) return false;
        if (out.time < 0) {
            Error(p + "/time", "a time cannot be negative");
            return false;
        }
        // Everything except "time" counts as an action, so a misspelt or extra member is caught
        // either by the count or by the unknown-action message at the end.
        std::vector<std::string> actions;
        for (auto& [k, v] : j.items())
            if (k != "time") actions.push_back(k);
        if (actions.size() != 1) {
            Error(p, actions.empty() ? "the event names no action"
                                     : "the event names " + std::to_string(actions.size()) +
                                           " actions; give one per event");
            return false;
        }
        const std::string& a = actions[0];
        const Json& v = j[a];
        // The action name comes from the file, so it is escaped before joining the pointer; a "/"
        // inside it would otherwise read as another level.
        std::string vp = p + "/" + EscapePointer(a);
        InputEvent& e = out.event;
        if (a == "keyDown" || a == "keyUp" || a == "keyTap") {
            e.kind = a == "keyUp" ? InputEventKind::KeyUp : InputEventKind::KeyDown;
            // A tap is stored as a key press plus this flag instead of a kind of its own;
            // TimelineEntryJson reads the flag to write "keyTap" again.
            out.releaseNextFrame = a == "keyTap";
            return Key(v, vp, e.key);
        }
        if (a == "mouseMove") {
            e.kind = InputEventKind::MouseMove;
            // This flag separates "mouseMove" from "mouseDelta", which share one event kind. In
            // the short form the delta keeps its initial value.
            e.hasPosition = true;
            if (!v.is_object()) return Point(v, vp, e.position);
            // The long form a recording writes: where the pointer went and the motion reported with it.
            if (!v.contains("position") || !v.contains("delta")) {
                Error(vp,
                      "expected [x, y] or {\"position\": [x, y], \"delta\": [dx, dy]}, found " + Describe(v));
                return false;
            }
            return Point(v["position"], vp + "/position", e.position) &&
                   Point(v["delta"], vp + "/delta", e.delta);
        }
        if (a == "mouseDelta") {
            e.kind = InputEventKind::MouseMove;
            return Point(v, vp, e.delta);
        }
        if (a == "mouseDown" || a == "mouseUp") {
            e.kind = a == "mouseDown" ? InputEventKind::MouseButtonDown : InputEventKind::MouseButtonUp;
            // A bare button leaves hasPosition untouched, so the event carries no place of its
            // own; only the long form sets it.
            if (!v.is_object()) return Button(v, vp, e.button);
            // The long form: the button and where it went down or up.
            if (!v.contains("button") || !v.contains("position")) {
                Error(vp, "expected a button or {\"button\": 0 to 4, \"position\": [x, y]}, found " +
                              Describe(v));
                return false;
            }
            e.hasPosition = true;
            return Button(v["button"], vp + "/button", e.button) &&
                   Point(v["position"], vp + "/position", e.position);
        }
        if (a == "scroll") {
            e.kind = InputEventKind::MouseWheel;
            return Point(v, vp, e.delta);
        }
        if (a == "touchDown" || a == "touchMove") {
            e.kind = a == "touchDown" ? InputEventKind::TouchDown : InputEventKind::TouchMove;
            if (!FingerId(v, vp, e.id)) return false;
            if (!v.contains("position")) {
                Error(vp, "the touch has no \"position\"");
                return false;
            }
            return Point(v["position"], vp + "/position", e.position);
        }
        if (a == "touchUp" || a == "touchCancel") {
            e.kind = a == "touchUp" ? InputEventKind::TouchUp : InputEventKind::TouchCancel;
            return FingerId(v, vp, e.id);
        }
        if (a == "tap") {
            e.kind = InputEventKind::Tap;
            return Point(v, vp, e.position);
        }
        if (a == "tapWidget") {
            e.kind = InputEventKind::TapWidget;
            return Text(v, vp, e.text, "the object path of a widget");
        }
        if (a == "stick") {
            e.kind = InputEventKind::ControllerStick;
            // The index is compared as long long before the cast to int below, so a huge number
            // can't narrow into 0 or 1.
            if (!v.is_object() || !v.contains("index") || !v["index"].is_number_integer() ||
                v["index"].get<long long>() < 0 || v["index"].get<long long>() > 1) {
                Error(vp, "expected {\"index\": 0 or 1, \"value\": [x, y]}, found " + Describe(v));
                return false;
            }
            e.stick = v["index"].get<int>();
            if (!v.contains("value")) {
                Error(vp, "the stick event has no \"value\"");
                return false;
            }
            // Point must run first because it fills e.value, which InRange then reads.
            return Point(v["value"], vp + "/value", e.value) && InRange(e.value, vp + "/value");
        }
        if (a == "joystick") {
            if (!v.is_object() || !v.contains("path") || !v.contains("value")) {
                Error(vp,
                      "expected {\"path\": object path, \"value\": [x, y] or null}, found " + Describe(v));
                return false;
            }
            if (!Text(v["path"], vp + "/path", e.text, "the object path of a joystick")) return false;
            // Null lets go of the stick, while [0, 0] holds it at the centre. The "value" member
            // was required above, so leaving it out is an error and not a release.
            if (v["value"].is_null()) {
                e.kind = InputEventKind::ReleaseJoystick;
                return true;
            }
            e.kind = InputEventKind::ScriptedJoystick;
            return Point(v["value"], vp + "/value", e.value) && InRange(e.value, vp + "/value");
        }
        if (a == "controllerDown" || a == "controllerUp") {
            e.kind = a == "controllerDown" ? InputEventKind::ControllerButtonDown
                                           : InputEventKind::ControllerButtonUp;
            return Text(v, vp, e.text, "a controller button name such as \"a\"");
        }
        if (a == "text") {
            e.kind = InputEventKind::Text;
            return Text(v, vp, e.text, "the typed text");
        }
        if (a == "screenSize") {
            e.kind = InputEventKind::ScreenSize;
            if (!Point(v, vp, e.value)) return false;
            if (e.value.x < 1 || e.value.y < 1) {
                Error(vp, "a screen needs a width and height of at least one pixel");
                return false;
            }
            return true;
        }
        // The value is ignored; a member is needed merely so that the event names an action.
        if (a == "quit") {
            e.kind = InputEventKind::Quit;
            return true;
        }
        // The list in this message is kept by hand and has to follow the branches above.
        Error(vp,
              "\"" + a +
                  "\" is not an input action (keyDown, keyUp, keyTap, mouseMove, mouseDelta, "
                  "mouseDown, mouseUp, scroll, touchDown, touchMove, touchUp, touchCancel, tap, tapWidget, "
                  "stick, joystick, controllerDown, controllerUp, text, screenSize, quit)");
        return false;
    }

    // Limits each component separately with the ends included, so [1, 1] passes although its
    // length is about 1.41.
    bool InRange(Vec2 v, const std::string& p) {
        if (v.x < -1 || v.x > 1 || v.y < -1 || v.y > 1) {
            Error(p, "stick values lie in [-1, 1]");
            return false;
        }
        return true;
    }

private:
    // Both members are references, so the file name and the error list must outlive the parser.
    const std::string& file_;
    std::vector<ContentError>& errors_;
};

}  // namespace

// Accepts a bare list of events or an object with "events" and an optional "comment". It goes on
// after a bad event or an unknown key, so one run reports as many problems as it can, yet returns
// a timeline only when there were none.
std::optional<InputTimeline> ParseTimeline(const Json& doc, const std::string& file,
                                           std::vector<ContentError>& errors) {
    // The caller's list may already hold errors from other files; comparing with this count makes
    // only new ones fail this timeline.
    size_t before = errors.size();
    Parser parser(file, errors);
    const Json* events = &doc;
    std::string base;
    if (doc.is_object()) {
        for (auto& [k, v] : doc.items())
            if (k != "events" && k != "comment")
                parser.Error("/" + EscapePointer(k),
                             "unknown key; a timeline holds \"events\" and a \"comment\"");
        if (!doc.contains("events")) {
            parser.Error("", "the timeline has no \"events\" list");
            return std::nullopt;
        }
        events = &doc["events"];
        // Keeps pointers true to the document's shape: the fourth event is "/events/3" here and
        // "/3" in a bare list.
        base = "/events";
    }
    if (!events->is_array()) {
        parser.Error(base, "expected a list of events, found " + JsonTypeName(*events));
        return std::nullopt;
    }
    InputTimeline timeline;
    timeline.file = file;
    for (size_t i = 0; i < events->size(); ++i) {
        TimelineEntry entry;
        if (parser.Event((*events)[i], base + "/" + std::to_string(i), entry))
            timeline.entries.push_back(entry);
    }
    if (errors.size() != before) return std::nullopt;
    // The sort must be stable: events with equal times keep their file order, so a keyDown and
    // keyUp both at 1.0 can't swap and leave the key held.
    std::stable_sort(timeline.entries.begin(), timeline.entries.end(),
                     [](const TimelineEntry& a, const TimelineEntry& b) { return a.time < b.time; });
    return timeline;
}

namespace {
// Floats widen to double exactly, so 0.1f may be written as 0.10000000149011612 and still narrows
// back to the same float when read.
Json PointJson(Vec2 v) {
    return Json::array({v.x, v.y});
}
}  // namespace

Json TimelineEntryJson(const TimelineEntry& entry) {
    const InputEvent& e = entry.event;
    Json j = Json::object();
    j["time"] = entry.time;
    // There is no default case. A kind without one would produce an object holding only "time",
    // which Event rejects as naming no action.
    switch (e.kind) {
        case InputEventKind::KeyDown:
            j[entry.releaseNextFrame ? "keyTap" : "keyDown"] = KeyName(e.key);
            break;
        case InputEventKind::KeyUp:
            j["keyUp"] = KeyName(e.key);
            break;
        case InputEventKind::MouseMove:
            // Picks the shortest form that loses nothing. Position (100, 200) with no motion gives
            // [100, 200]; with delta (3, -1) both parts are written, since the short form can't
            // carry the motion.
            if (!e.hasPosition)
                j["mouseDelta"] = PointJson(e.delta);
            else if (e.delta == Vec2(0))
                j["mouseMove"] = PointJson(e.position);
            else
                j["mouseMove"] = {{"position", PointJson(e.position)}, {"delta", PointJson(e.delta)}};
            break;
        case InputEventKind::MouseButtonDown:
        case InputEventKind::MouseButtonUp: {
            const char* key = e.kind == InputEventKind::MouseButtonDown ? "mouseDown" : "mouseUp";
            if (e.hasPosition)
                j[key] = {{"button", e.button}, {"position", PointJson(e.position)}};
            else
                j[key] = e.button;
            break;
        }
        case InputEventKind::MouseWheel:
            j["scroll"] = PointJson(e.delta);
            break;
        case InputEventKind::TouchDown:
        case InputEventKind::TouchMove:
            j[e.kind == InputEventKind::TouchDown ? "touchDown" : "touchMove"] = {
                {"id", e.id}, {"position", PointJson(e.position)}};
            break;
        case InputEventKind::TouchUp:
        case InputEventKind::TouchCancel:
            // The JSON library turns a brace list of pairs that start with a string into an
            // object, so this gives {"id": 7} and not an array.
            j[e.kind == InputEventKind::TouchUp ? "touchUp" : "touchCancel"] = {{"id", e.id}};
            break;
        case InputEventKind::Tap:
            j["tap"] = PointJson(e.position);
            break;
        case InputEventKind::TapWidget:
            j["tapWidget"] = e.text;
            break;
        case InputEventKind::ControllerStick:
            j["stick"] = {{"index", e.stick}, {"value", PointJson(e.value)}};
            break;
        case InputEventKind::ControllerButtonDown:
        case InputEventKind::ControllerButtonUp:
            j[e.kind == InputEventKind::ControllerButtonDown ? "controllerDown" : "controllerUp"] = e.text;
            break;
        case InputEventKind::ScriptedJoystick:
            j["joystick"] = {{"path", e.text}, {"value", PointJson(e.value)}};
            break;
        case InputEventKind::ReleaseJoystick:
            // Null is written out explicitly because Event demands a "value" member and takes null
            // as the release.
            j["joystick"] = {{"path", e.text}, {"value", nullptr}};
            break;
        case InputEventKind::Text:
            j["text"] = e.text;
            break;
        case InputEventKind::ScreenSize:
            j["screenSize"] = PointJson(e.value);
            break;
        case InputEventKind::Quit:
            j["quit"] = true;
            break;
    }
    return j;
}

// Writes the object form, in the order the entries stand; the timeline's file name is not part of
// the output.
Json TimelineJson(const InputTimeline& timeline) {
    Json events = Json::array();
    for (const TimelineEntry& e : timeline.entries)
        events.push_back(TimelineEntryJson(e));
    return {{"events", std::move(events)}};
}

std::optional<InputTimeline> ParseTimelineText(std::string_view text, const std::string& file,
                                               std::vector<ContentError>& errors) {
    Json doc;
    if (!ParseJsonText(text, file, doc, errors)) return std::nullopt;
    return ParseTimeline(doc, file, errors);
}

// The path also serves as the file name in every error that parsing reports.
std::optional<InputTimeline> LoadTimeline(const std::string& path, std::vector<ContentError>& errors) {
    // Binary mode hands the parser the bytes as stored, without newline translation on Windows.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        errors.push_back({path, "", "cannot open the input timeline"});
        return std::nullopt;
    }
    std::stringstream ss;
    // An empty file inserts nothing, so ss.str() is empty and the outcome is left to
    // ParseTimelineText.
    ss << in.rdbuf();
    return ParseTimelineText(ss.str(), path, errors);
}

}  // namespace engine::input
