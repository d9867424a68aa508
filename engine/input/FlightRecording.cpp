/*
 * Turns a flight recording into one line of JSON and back, and refuses text that fails a check.
 * Saving goes from RecordingJson through FramesText to ReplaceFile; loading parses the JSON and
 * passes its parts through Reader, which adds located errors to the caller's list. A recording is
 * returned only when that list did not grow, so the caller never gets a half-filled one. During a
 * flight AddFrame packs equal frame lengths into runs, and the text form holds the same runs.
 */
#include "engine/input/FlightRecording.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "engine/core/Files.h"
#include "engine/core/Random.h"
#include "engine/scene/JsonText.h"

namespace engine::input {

namespace {

// No recorded flight comes near these; larger values are damage, and would make a playback run forever.
constexpr uint64_t kMaxFrames = 100'000'000;
constexpr double kMaxSeconds = 365.0 * 24 * 3600;

// Without a precision argument to_chars writes the shortest text that reads back as the same
// float, such as 0.016666668, so a frame length survives saving exactly. It adds no terminator,
// hence the string ends at r.ptr.
std::string FloatText(float v) {
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

// Writes tokens that Reader::Frames reads back: {600, 0.016666668} and {1, 0.0171} become
// "600*0.016666668 0.0171". No frames give an empty text.
std::string FramesText(const std::vector<FrameRun>& frames) {
    std::string out;
    for (const FrameRun& f : frames) {
        if (!out.empty()) out += ' ';
        if (f.count != 1) out += std::to_string(f.count) + "*";
        out += FloatText(f.seconds);
    }
    return out;
}

// Each check fills its out parameter and returns true, or records an error and returns false. The
// file name and the error list are held by reference and must outlive the reader.
class Reader {
public:
    Reader(const std::string& file, std::vector<ContentError>& errors) : file_(file), errors_(errors) {}

    void Error(const std::string& pointer, const std::string& message) {
        errors_.push_back({file_, pointer, message});
    }

    // Has runs first because reading a missing key of a const Json object is undefined. allowEmpty
    // admits values such as the frames of a recording that has none.
    bool Text(const Json& doc, const char* key, std::string& out, bool allowEmpty = false) {
        if (!Has(doc, key)) return false;
        const Json& v = doc[key];
        if (!v.is_string() || (!allowEmpty && v.get<std::string>().empty())) {
            Error(std::string("/") + key, "expected a text, found " + JsonTypeName(v));
            return false;
        }
        out = v.get<std::string>();
        return true;
    }

    // The type test precedes get, which throws for a value that is no number. base is the pointer
    // of the enclosing object, giving "/clock/time" for a clock member and "/end" at the top
    // level.
    bool Seconds(const Json& doc, const std::string& base, const char* key, double& out) {
        if (!Has(doc, key, base)) return false;
        const Json& v = doc[key];
        if (!v.is_number() || v.get<double>() < 0 || v.get<double>() > kMaxSeconds) {
            Error(base + "/" + key, "expected a number of seconds from 0 up, found " + v.dump());
            return false;
        }
        out = v.get<double>();
        return true;
    }

    // The JSON parser stores whole numbers from 0 up as unsigned, so both -1 and 2.5 fail the type
    // test. The upper limit is 100,000,000,000.
    bool Count(const Json& doc, const std::string& base, const char* key, uint64_t& out) {
        if (!Has(doc, key, base)) return false;
        const Json& v = doc[key];
        if (!v.is_number_unsigned() || v.get<uint64_t>() > kMaxFrames * 1000) {
            Error(base + "/" + key, "expected a whole number from 0 up, found " + v.dump());
            return false;
        }
        out = v.get<uint64_t>();
        return true;
    }

    // A missing key has no place of its own, so the error points at the object that lacks it; an
    // empty base is the document's root.
    bool Has(const Json& doc, const char* key, const std::string& base = "") {
        if (doc.contains(key)) return true;
        Error(base, std::string("the recording has no \"") + key + "\"");
        return false;
    }

    // Empty text succeeds with no runs. On failure the runs read so far stay in out, so the caller
    // has to discard it.
    bool Frames(const std::string& text, std::vector<FrameRun>& out) {
        uint64_t total = 0;
        std::istringstream in(text);
        std::string token;
        for (size_t i = 0; in >> token; ++i) {
            FrameRun run{1, 0};
            std::string_view t = token;
            if (auto star = t.find('*'); star != std::string_view::npos) {
                // In "600*0.0171" star is 3 and the digits must end exactly there, which turns
                // away "6x*0.0171". A count too large for 32 bits fails through r.ec.
                auto r = std::from_chars(t.data(), t.data() + star, run.count);
                if (r.ec != std::errc() || r.ptr != t.data() + star || run.count == 0) {
                    Error("/frames", "frame run " + std::to_string(i) + " (\"" + token +
                                         "\") does not start with a count of frames above 0");
                    return false;
                }
                t.remove_prefix(star + 1);
            }
            // The number must use up the token, so "2*3*0.0171" fails. from_chars also accepts
            // "nan", which would pass both range comparisons, so isfinite is needed beside them.
            auto r = std::from_chars(t.data(), t.data() + t.size(), run.seconds);
            if (r.ec != std::errc() || r.ptr != t.data() + t.size() || !std::isfinite(run.seconds) ||
                run.seconds < 0 || run.seconds > 1) {
                Error("/frames", "frame run " + std::to_string(i) + " (\"" + token +
                                     "\") needs a frame length from 0 to 1 second");
                return false;
            }
            total += run.count;
            if (total > kMaxFrames) {
                Error("/frames", "more than " + std::to_string(kMaxFrames) + " frames");
                return false;
            }
            out.push_back(run);
        }
        return true;
    }

    bool Settings(const Json& v, Json& out) {
        if (!v.is_object()) {
            Error("/settings", "expected an object of settings, found " + JsonTypeName(v));
            return false;
        }
        for (auto& [key, value] : v.items()) {
            std::string p = "/settings/" + EscapePointer(key);
            // The single member names the type of the value; size() == 1 rules out an empty object
            // and one that gives two types.
            bool ok =
                value.is_object() && value.size() == 1 &&
                ((value.contains("int") && value["int"].is_number_integer() &&
                  value["int"].get<long long>() >= INT32_MIN && value["int"].get<long long>() <= INT32_MAX) ||
                 (value.contains("float") && value["float"].is_number()) ||
                 (value.contains("text") && value["text"].is_string()));
            if (!ok) {
                Error(p,
                      "expected {\"int\": n}, {\"float\": x} or {\"text\": \"...\"}, found " + value.dump());
                return false;
            }
        }
        out = v;
        return true;
    }

    bool Carried(const Json& v, Json& out) {
        if (!v.is_object()) {
            Error("/carried", "expected an object of carried objects, found " + JsonTypeName(v));
            return false;
        }
        for (auto& [name, components] : v.items()) {
            if (!components.is_object()) {
                Error("/carried/" + EscapePointer(name),
                      "expected components by type, found " + JsonTypeName(components));
                return false;
            }
            for (auto& [type, fields] : components.items())
                if (!fields.is_object()) {
                    Error("/carried/" + EscapePointer(name) + "/" + EscapePointer(type),
                          "expected field values, found " + JsonTypeName(fields));
                    return false;
                }
        }
        out = v;
        return true;
    }

private:
    const std::string& file_;
    std::vector<ContentError>& errors_;
};

}  // namespace

// Lengths are compared exactly: 0.02, 0.02, 0.03 gives the runs {2, 0.02} and {1, 0.03}. A run at
// UINT32_MAX is followed by a new one, since one more frame would wrap its count to 0.
void FlightRecording::AddFrame(float seconds) {
    if (!frames.empty() && frames.back().seconds == seconds && frames.back().count < UINT32_MAX)
        ++frames.back().count;
    else
        frames.push_back({1, seconds});
}

uint64_t FlightRecording::FrameCount() const {
    uint64_t n = 0;
    for (const FrameRun& f : frames)
        n += f.count;
    return n;
}

// The keys written here have to match the known list and the reads in ParseRecordingText, which
// rejects a missing key as well as an unknown one.
Json RecordingJson(const FlightRecording& r) {
    Json j = Json::object();
    j["recording"] = FlightRecording::kVersion;
    j["scene"] = r.scene;
    j["fingerprint"] = r.fingerprint;
    j["recordedAt"] = r.recordedAt;
    j["random"] = r.randomState;
    j["clock"] = {{"time", r.clock.time},
                  {"unscaledTime", r.clock.unscaledTime},
                  {"frameCount", r.clock.frameCount},
                  {"physicsAccumulator", r.clock.physicsAccumulator},
                  {"physicsSteps", r.clock.physicsSteps}};
    j["settings"] = r.settings;
    j["carried"] = r.carried;
    j["frames"] = FramesText(r.frames);
    j["takeOff"] = r.takeOff;
    j["end"] = r.end;
    j["events"] = TimelineJson(r.input)["events"];
    return j;
}

std::optional<FlightRecording> ParseRecordingText(std::string_view text, const std::string& file,
                                                  std::vector<ContentError>& errors) {
    // The list may already hold errors from elsewhere, so success is judged by whether it grew.
    size_t before = errors.size();
    Json doc;
    if (!ParseJsonText(text, file, doc, errors)) return std::nullopt;
    Reader rd(file, errors);
    if (!doc.is_object()) {
        rd.Error("", "expected a flight recording (an object), found " + JsonTypeName(doc));
        return std::nullopt;
    }
    if (!doc.contains("recording") || !doc["recording"].is_number_integer()) {
        rd.Error("", "this is not a flight recording (it has no \"recording\" version)");
        return std::nullopt;
    }
    // Checked before the other members, so a recording of another version gives this one error and
    // not one for each key that differs.
    if (doc["recording"].get<long long>() != FlightRecording::kVersion) {
        rd.Error("/recording", "the recording is of version " + doc["recording"].dump() +
                                   "; this game plays version " + std::to_string(FlightRecording::kVersion));
        return std::nullopt;
    }
    static const char* known[] = {"recording", "scene",   "fingerprint", "recordedAt", "random", "clock",
                                  "settings",  "carried", "frames",      "takeOff",    "end",    "events"};
    // An unknown key does not stop the reading, so further errors are still found, but it makes
    // the final count check fail.
    for (auto& [k, v] : doc.items())
        if (std::find(std::begin(known), std::end(known), k) == std::end(known))
            rd.Error("/" + EscapePointer(k), "unknown key in a flight recording");

    FlightRecording r;
    std::string frames;
    // The chain stops at the first missing or malformed member, so the block can rely on all of
    // them being there. Inside it the clock, settings, carried objects, frames and events are
    // checked one after another even if one fails, so a single pass can report several errors.
    if (rd.Text(doc, "scene", r.scene) && rd.Text(doc, "fingerprint", r.fingerprint) &&
        rd.Text(doc, "recordedAt", r.recordedAt, true) && rd.Text(doc, "random", r.randomState) &&
        rd.Text(doc, "frames", frames, true) && rd.Has(doc, "clock") && rd.Has(doc, "settings") &&
        rd.Has(doc, "carried") && rd.Has(doc, "events") && rd.Seconds(doc, "", "takeOff", r.takeOff) &&
        rd.Seconds(doc, "", "end", r.end)) {
        // A throwaway source that only tries the state; the recording keeps the text.
        Random probe;
        if (!probe.LoadState(r.randomState)) rd.Error("/random", "this is not the state of a random source");
        const Json& c = doc["clock"];
        if (!c.is_object()) {
            rd.Error("/clock", "expected the clock as an object, found " + JsonTypeName(c));
        } else if (rd.Seconds(c, "/clock", "time", r.clock.time) &&
                   rd.Seconds(c, "/clock", "unscaledTime", r.clock.unscaledTime) &&
                   rd.Count(c, "/clock", "frameCount", r.clock.frameCount) &&
                   rd.Seconds(c, "/clock", "physicsAccumulator", r.clock.physicsAccumulator) &&
                   rd.Count(c, "/clock", "physicsSteps", r.clock.physicsSteps)) {
            if (r.clock.physicsAccumulator >= 1)
                rd.Error("/clock/physicsAccumulator", "the physics phase lies below one second");
        }
        rd.Settings(doc["settings"], r.settings);
        rd.Carried(doc["carried"], r.carried);
        rd.Frames(frames, r.frames);
        if (r.takeOff > r.end) rd.Error("/takeOff", "the take-off comes after the flight's end");
        if (r.end < r.clock.unscaledTime) rd.Error("/end", "the flight ends before its scene was loaded");
        // Wrapped as a timeline file, so the errors point at "/events/N" as in this file.
        if (auto input = ParseTimeline(Json{{"events", doc["events"]}}, file, errors))
            r.input = std::move(*input);
    }
    if (errors.size() != before) return std::nullopt;
    return r;
}

std::optional<FlightRecording> LoadRecording(const std::string& path, std::vector<ContentError>& errors) {
    // Binary mode hands over the bytes without newline translation.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        errors.push_back({path, "", "cannot open the flight recording"});
        return std::nullopt;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    return ParseRecordingText(ss.str(), path, errors);
}

bool SaveRecording(const FlightRecording& recording, const std::string& path, std::string& error) {
    return ReplaceFile(path, RecordingJson(recording).dump() + "\n", error);
}

}  // namespace engine::input
