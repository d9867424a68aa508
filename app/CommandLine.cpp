/*
 * Reads the arguments from left to right into a CommandLine, and then refuses options that
 * contradict each other. The number helpers accept a text when the whole of it is a number, and
 * the two lambdas inside the parser fetch an option's value and move the loop past it. A failure
 * sets the error sentence and returns nullopt, so the caller gets no half-filled result. When an
 * option is repeated, the later value replaces the earlier one.
 */
#include "app/CommandLine.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace app {

namespace {
// Times on the command line lie between 0 and a year: "nan", "inf" or 1e309 would never be reached and
// would leave a scripted run going forever.
constexpr double kMaxSeconds = 365.0 * 24 * 3600;

// strtod stops at the first character it cannot use, so `end` has to stand on the terminator: "5"
// passes, "5s" and "5 " do not. `out` is written even when the result is false, so callers test
// the result first.
bool ToNumber(const std::string& s, double& out) {
    char* end = nullptr;
    // strtod does not clear errno on success; an ERANGE left by an earlier call would make a good
    // number look out of range.
    errno = 0;
    out = std::strtod(s.c_str(), &end);
    return !s.empty() && end && *end == '\0' && errno != ERANGE && std::isfinite(out);
}
// from_chars takes no leading space or plus sign and reports a value too large for long long as an
// error, as it does an empty text. "12x" parses as 12 but leaves r.ptr on the x, so the second
// test refuses it. A minus sign gets through; callers check for negative numbers themselves.
bool ToInteger(const std::string& s, long long& out) {
    auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}
}  // namespace

std::optional<CommandLine> ParseCommandLine(const std::vector<std::string>& args, std::string& error) {
    CommandLine cl;
    bool sawAs = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the next argument as the value, whatever it looks like: in `--scene --headless`
        // the scene is named "--headless". Advancing `i` keeps the loop from reading the value
        // again as an option.
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                error = a + " needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };
        auto seconds = [&](double& out) {
            std::string v;
            if (!value(v)) return false;
            // ToNumber has to come first, since the range tests read the `out` it fills. Both ends
            // are allowed: 0 and 31536000 pass, 31536001 does not.
            if (!ToNumber(v, out) || out < 0 || out > kMaxSeconds) {
                // Cast to a whole number so the sentence says 31536000; to_string on the double
                // would add six decimals.
                error = a + " needs a number of seconds from 0 to " +
                        std::to_string(static_cast<long long>(kMaxSeconds)) + ", not \"" + v + "\"";
                return false;
            }
            return true;
        };
        if (a == "--scene") {
            if (!value(cl.scene)) return std::nullopt;
            // An empty scene name stands for the menu in CommandLine, so without this test
            // `--scene ""` would count as no scene given.
            if (cl.scene.empty()) {
                error = "there is no scene named \"\" (--list-scenes shows them)";
                return std::nullopt;
            }
        } else if (a == "--headless") {
            cl.headless = true;
        } else if (a == "--gles") {
            cl.gles = true;
        } else if (a == "--frames") {
            std::string v;
            long long n = 0;
            if (!value(v)) return std::nullopt;
            if (!ToInteger(v, n) || n < 0) {
                error = "--frames needs a whole number of frames, not \"" + v + "\"";
                return std::nullopt;
            }
            // Zero is accepted and still differs from an option not given, because the field is an
            // optional.
            cl.frames = n;
        } else if (a == "--seconds") {
            // Parsed into a local because the lambda needs a plain double; cl.seconds gets a value
            // once the number has passed.
            double s = 0;
            if (!seconds(s)) return std::nullopt;
            cl.seconds = s;
        } else if (a == "--input") {
            if (!value(cl.inputFile)) return std::nullopt;
        } else if (a == "--replay") {
            if (!value(cl.replayFile)) return std::nullopt;
        } else if (a == "--dump") {
            if (!value(cl.dumpFile)) return std::nullopt;
        } else if (a == "--dump-at") {
            if (!seconds(cl.dumpAt)) return std::nullopt;
            // dumpAt is 0 both by default and after `--dump-at 0`; the flag tells the two apart,
            // which matters with --replay, where the default is the recording's end.
            cl.dumpAtGiven = true;
        } else if (a == "--screenshot") {
            if (!value(cl.screenshotFile)) return std::nullopt;
        } else if (a == "--screenshot-at") {
            if (!seconds(cl.screenshotAt)) return std::nullopt;
        } else if (a == "--data-dir") {
            if (!value(cl.dataDir)) return std::nullopt;
        } else if (a == "--content") {
            if (!value(cl.contentDir)) return std::nullopt;
        } else if (a == "--seed") {
            std::string v;
            long long n = 0;
            if (!value(v)) return std::nullopt;
            if (!ToInteger(v, n) || n < 0) {
                error = "--seed needs a whole number, not \"" + v + "\"";
                return std::nullopt;
            }
            // n is not negative here, so the cast keeps its value. Parsing through long long
            // limits the seed to 9223372036854775807, half the range of the field.
            cl.seed = static_cast<unsigned long long>(n);
        } else if (a == "--check-content") {
            cl.checkContent = true;
        } else if (a == "--bake-navigation") {
            cl.bakeNavigation = true;
        } else if (a == "--list-scenes") {
            cl.listScenes = true;
        } else if (a == "--join") {
            std::string target;
            if (!value(target)) return std::nullopt;
            // The first slash divides the two names, so a room name may hold further slashes:
            // "eu/a/b" gives region "eu" and room "a/b". Both parts must have text: "/b" has its
            // slash at 0, and for "eu/" slash + 1 is 3, the size of the text.
            const auto slash = target.find('/');
            if (slash == std::string::npos || slash == 0 || slash + 1 >= target.size()) {
                error = "--join needs REGION/ROOM (for example eu/Night Raid), not \"" + target + "\"";
                return std::nullopt;
            }
            cl.joinRegion = target.substr(0, slash);
            cl.joinRoom = target.substr(slash + 1);
        } else if (a == "--as") {
            if (!value(cl.joinAs)) return std::nullopt;
            if (cl.joinAs != "drone" && cl.joinAs != "soldier") {
                error = "--as takes soldier or drone, not \"" + cl.joinAs + "\"";
                return std::nullopt;
            }
            // joinAs already holds "drone" by default, so its value cannot show whether --as was
            // given; the check after the loop needs this flag.
            sawAs = true;
        } else if (a == "--help" || a == "-h") {
            cl.help = true;
        } else {
            error = "unknown option \"" + a + "\" (see --help)";
            return std::nullopt;
        }
    }
    // The combinations are checked after the loop so that the order of the options makes no
    // difference. An option given with an empty file name counts here as not given.
    if (!cl.replayFile.empty() && (!cl.inputFile.empty() || !cl.scene.empty())) {
        error = "--replay plays a recording's own scene and input; it cannot be used with --scene or --input";
        return std::nullopt;
    }
    if (!cl.replayFile.empty() && !cl.joinRoom.empty()) {
        error = "--replay plays a recording alone; it cannot be used with --join";
        return std::nullopt;
    }
    // Region and room are filled together and neither can be empty, so joinRoom alone tells
    // whether --join was given.
    if (sawAs && cl.joinRoom.empty()) {
        error = "--as needs --join REGION/ROOM";
        return std::nullopt;
    }
    if (!cl.joinRoom.empty() && !cl.scene.empty()) {
        error = "--join follows the room into its match; it cannot be used with --scene";
        return std::nullopt;
    }
    // Tests whether both were given, not their values: `--frames 0 --seconds 0` is refused too.
    if (cl.frames && cl.seconds) {
        error = "--frames and --seconds cannot be used together";
        return std::nullopt;
    }
    return cl;
}

// The raw string keeps its line breaks, quotes and columns as typed. Nothing ties this text to the
// parser, so a new option or a changed default has to be entered here as well.
std::string UsageText() {
    return R"(Usage: strikefeed [options]

  --scene NAME          open this scene instead of the menu
  --headless            no window and no sound device; every component still runs
  --gles                draw through an OpenGL ES 3.0 context (as on phones) instead of desktop OpenGL
  --frames N            run N frames, then exit
  --seconds S           run S seconds of game time, then exit
  --input FILE          replay a timeline of input events (JSON)
  --replay FILE         play a flight recording (the data directory's "recordings" folder keeps the
                        last 20 flights); headless, the run ends with the recording
  --dump FILE           write the scene state as JSON ...
  --dump-at T           ... at game time T (default 0: after the first frame; with --replay, the
                        recording's end)
  --screenshot FILE     write a PNG of the window ...
  --screenshot-at T     ... at game time T
  --data-dir DIR        where preferences and saves live (default: the XDG data directory)
  --content DIR         content folder (default: the one next to the game)
  --seed N              seed of the random source (default 1)
  --join REGION/ROOM    join that room (or make it) and play its match as a headless client would
  --as soldier|drone    the side --join plays (default drone)
  --check-content       validate every scene and template file and the shipped navigation meshes,
                        list the errors, exit
  --bake-navigation     bake the navigation mesh of every scene with soldiers into the content folder
                        (beside the scene's file), exit
  --list-scenes         print the scene names and exit
  --help                this text
)";
}

}  // namespace app
