// A scripted timeline of input events (the --input file), replayed by the input system on the frames
// whose real time reaches each event's time, so tests and demos drive the game without a player.
//
// File: {"comment": "...", "events": [ {"time": 0.5, "keyDown": "W"}, ... ]} or just the array. Each event
// has a "time" in seconds and one action:
//   "keyDown" / "keyUp" / "keyTap": key name          "mouseMove": [x, y]   "mouseDelta": [dx, dy]
//   "mouseDown" / "mouseUp": 0, 1, 2 or "left", "right", "middle"           "scroll": [x, y]
//   (recordings write the long forms "mouseMove": {"position": [x, y], "delta": [dx, dy]} and
//   "mouseDown": {"button": 0, "position": [x, y]}, which keep what the pointer reported exactly)
//   "touchDown" / "touchMove": {"id": n, "position": [x, y]}   "touchUp" / "touchCancel": {"id": n}
//   "tap": [x, y]             "tapWidget": "/Canvas/Menu/Play"  (a finger tap at the widget's centre)
//   "stick": {"index": 0 or 1, "value": [x, y]}                (game controller stick)
//   "joystick": {"path": "/Canvas/Left Stick", "value": [x, y] or null}   (on-screen stick; null lets go)
//   "controllerDown" / "controllerUp": button name       "text": "typed text"
//   "screenSize": [w, h]      "quit": true
// Positions are screen pixels, origin bottom left, y up.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/InputEvent.h"
#include "engine/scene/Reflection.h"

namespace engine::input {

struct TimelineEntry {
    double time = 0;
    InputEvent event;
    // A key tap is written as one entry: the key goes up on the frame after it went down.
    bool releaseNextFrame = false;
};

struct InputTimeline {
    std::string file;
    std::vector<TimelineEntry> entries;  // sorted by time, file order kept for equal times
};

// Reads a timeline file. On any error returns nothing and fills `errors` (file, JSON pointer, sentence).
std::optional<InputTimeline> LoadTimeline(const std::string& path, std::vector<ContentError>& errors);
// The same for a file's text already in memory.
std::optional<InputTimeline> ParseTimelineText(std::string_view text, const std::string& file,
                                               std::vector<ContentError>& errors);
std::optional<InputTimeline> ParseTimeline(const Json& doc, const std::string& file,
                                           std::vector<ContentError>& errors);

// Writes one entry or a whole timeline in the file format above; parsing the result gives the same
// events back (an event with no key name, scancode 0, has no written form and becomes an empty name).
Json TimelineEntryJson(const TimelineEntry& entry);
Json TimelineJson(const InputTimeline& timeline);

}  // namespace engine::input
