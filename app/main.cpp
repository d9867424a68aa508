// Strikefeed: the game executable. Reads the command line, builds the runtime, then runs frames until
// the player quits, the requested frames or seconds have passed, or the game is told to stop.
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <limits>
#include <optional>
#include <thread>

#include "app/CommandLine.h"
#include "app/MatchJoin.h"
#include "app/Modules.h"
#include "app/ShippedNavigation.h"
#include "engine/core/Log.h"
#include "engine/input/FlightRecorder.h"
#include "engine/prefs/DataDir.h"
#include "engine/prefs/PreferenceSystem.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/SceneDump.h"

namespace fs = std::filesystem;

namespace {

// The signal that asked the game to stop (SIGTERM from the session or a task manager, SIGINT from Ctrl-C,
// SIGHUP from a closed terminal), or 0. The handler only notes it; the main loop ends the run the way a
// quit does, which saves what is unsaved.
std::atomic<int> g_stopSignal{0};
static_assert(std::atomic<int>::is_always_lock_free, "the stop signal is noted inside a signal handler");

constexpr int kStopSignals[] = {SIGTERM, SIGINT, SIGHUP};
// A main loop stuck somewhere never gets to the stop: this long after the first signal SIGALRM ends the
// process anyway, and a second signal ends it at once.
constexpr unsigned kStopGraceSeconds = 10;

extern "C" void NoteStopSignal(int signal) {
    int none = 0;
    if (!g_stopSignal.compare_exchange_strong(none, signal)) {
        // A second stop signal. It may reach another thread while the first one's handler still runs
        // here, before the dispositions below are back to default, so it ends the process itself: raised
        // on this thread it waits, blocked, until the handler returns, then takes the default action.
        struct sigaction standard {};
        standard.sa_handler = SIG_DFL;
        sigemptyset(&standard.sa_mask);
        sigaction(signal, &standard, nullptr);
        raise(signal);
        return;
    }
    alarm(kStopGraceSeconds);
    // From now on the next stop signal ends the process at once (those ignored from the start stay so).
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    sigemptyset(&standard.sa_mask);
    for (int s : kStopSignals) {
        struct sigaction current {};
        if (sigaction(s, nullptr, &current) == 0 && current.sa_handler == NoteStopSignal)
            sigaction(s, &standard, nullptr);
    }
}

void CatchStopSignals() {
    struct sigaction note {};
    note.sa_handler = NoteStopSignal;
    sigemptyset(&note.sa_mask);
    for (int s : kStopSignals)
        sigaddset(&note.sa_mask, s);
    note.sa_flags = SA_RESTART;
    for (int s : kStopSignals) {
        // A signal ignored from the start stays ignored: `nohup strikefeed` must outlive its terminal.
        struct sigaction current {};
        if (sigaction(s, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) continue;
        sigaction(s, &note, nullptr);
    }
}

const char* SignalName(int signal) {
    switch (signal) {
        case SIGTERM:
            return "SIGTERM";
        case SIGINT:
            return "SIGINT";
        case SIGHUP:
            return "SIGHUP";
    }
    return "a signal";
}

std::string FindContentDir(const std::string& requested, const char* argv0) {
    if (!requested.empty()) return requested;
    std::error_code ec;
    fs::path exe = fs::canonical("/proc/self/exe", ec);
    if (ec) exe = fs::absolute(argv0);
    for (fs::path p : {exe.parent_path() / "content", exe.parent_path() / "../share/strikefeed/content"})
        if (fs::is_directory(p / "scenes", ec)) return p.lexically_normal().string();
    return STRIKEFEED_CONTENT_DIR;
}

std::string PickStartScene(engine::Runtime& rt, const std::string& requested) {
    if (!requested.empty()) return requested;
    if (rt.Content().HasScene("Menu")) return "Menu";
    auto names = rt.Content().SceneNames();
    return names.empty() ? std::string() : names.front();
}

bool WriteDump(engine::Runtime& rt, const std::string& file) {
    std::ofstream out(file, std::ios::trunc);
    out << engine::DumpScene(rt.GetScene()).dump(2) << "\n";
    if (!out) {
        engine::log::Error("cannot write the dump " + file);
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::string error;
    auto parsed = app::ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc), error);
    if (!parsed) {
        std::fprintf(stderr, "strikefeed: %s\n", error.c_str());
        return 2;
    }
    const app::CommandLine& cl = *parsed;
    if (cl.help) {
        std::cout << app::UsageText();
        return 0;
    }
    bool quietTools = cl.checkContent || cl.listScenes || cl.bakeNavigation;
    if (quietTools) engine::log::SetEchoLevel(engine::LogLevel::Warning);

    engine::RuntimeOptions options;
    options.headless = cl.headless || quietTools;
    options.contentDir = FindContentDir(cl.contentDir, argv[0]);
    options.seed = cl.seed;
    options.dataDir = cl.dataDir;
    if (options.dataDir.empty()) options.dataDir = engine::DefaultDataDir();
    engine::Runtime rt(options);
    app::RegisterAllComponents(rt.Types());

    // A folder that is missing or holds nothing would otherwise pass every check and open nothing.
    std::error_code ec;
    if (!fs::is_directory(options.contentDir, ec)) {
        std::fprintf(stderr, "strikefeed: the content folder %s does not exist\n",
                     options.contentDir.c_str());
        return 1;
    }
    if (rt.Content().SceneNames().empty()) {
        std::fprintf(stderr, "strikefeed: the content folder %s holds no scenes\n",
                     options.contentDir.c_str());
        return 1;
    }
    if (cl.listScenes) {
        for (auto& n : rt.Content().SceneNames())
            std::cout << n << "\n";
        return 0;
    }
    if (cl.bakeNavigation) return app::BakeShippedNavigation(options.contentDir, std::cout) ? 0 : 1;
    if (cl.checkContent) {
        auto errors = rt.Content().CheckAll();
        // Each shipped navigation mesh against its scene as it loads (a scene that does not load is
        // reported above).
        auto navErrors = app::CheckShippedNavigation(options.contentDir);
        errors.insert(errors.end(), navErrors.begin(), navErrors.end());
        for (auto& e : errors)
            std::cout << e.Text() << "\n";
        std::cout << (errors.empty() ? "content is valid: " : "content has errors: ")
                  << rt.Content().SceneNames().size() << " scenes, " << rt.Content().TemplateNames().size()
                  << " templates, " << errors.size() << " errors\n";
        return errors.empty() ? 0 : 1;
    }

    std::string scene = PickStartScene(rt, cl.scene);
    if (!rt.Content().HasScene(scene)) {
        std::fprintf(stderr, "strikefeed: there is no scene named \"%s\" (--list-scenes shows them)\n",
                     scene.c_str());
        return 2;
    }
    std::optional<engine::input::FlightRecording> replay;
    if (!cl.replayFile.empty()) {
        std::vector<engine::ContentError> errors;
        replay = engine::input::LoadRecording(cl.replayFile, errors);
        if (!replay) {
            for (auto& e : errors)
                std::fprintf(stderr, "strikefeed: %s\n", e.Text().c_str());
            std::fprintf(stderr, "strikefeed: the recording %s was not played\n", cl.replayFile.c_str());
            return 1;
        }
    }
    // Before any module starts: SDL keeps a handler it finds installed instead of adding its own.
    CatchStopSignals();
    app::ModuleOptions moduleOptions{options.headless, cl.inputFile, options.dataDir, cl.gles};
    if (!app::InstallModules(rt, moduleOptions)) return 1;
    auto* recorder = engine::input::FlightRecorder::Of(rt);
    app::MatchJoin* join = nullptr;
    if (replay) {
        std::string why;
        if (!recorder->StartPlayback(*replay, why)) {
            std::fprintf(stderr, "strikefeed: %s (%s)\n", why.c_str(), cl.replayFile.c_str());
            return 1;
        }
    } else if (!cl.joinRoom.empty()) {
        // A joining client waits in an empty scene until the room's master hands it the match.
        auto system = std::make_unique<app::MatchJoin>(rt, cl.joinRegion, cl.joinRoom, cl.joinAs);
        join = system.get();
        rt.AddSystem(std::move(system));
    } else if (!rt.LoadSceneNow(scene)) {
        return 1;
    }
    // A headless replay ends with its recording, and its dump, unless told otherwise, shows the end.
    bool endWithReplay = replay && options.headless && !cl.frames && !cl.seconds;
    double dumpAt = replay && !cl.dumpAtGiven ? std::numeric_limits<double>::infinity() : cl.dumpAt;

    bool dumped = cl.dumpFile.empty();
    bool shot = cl.screenshotFile.empty();
    long long frame = 0;
    auto last = std::chrono::steady_clock::now();
    // --seconds, --screenshot-at and --dump-at count time since the start on the unscaled clock, the one
    // input timelines use too, so a run that pauses the game (time scale 0) still reaches its end.
    const auto& clock = rt.time.unscaledTime;
    while (!rt.QuitRequested() && !g_stopSignal) {
        if (cl.frames && frame >= *cl.frames) break;
        if (cl.seconds && clock + 1e-9 >= *cl.seconds) break;
        if (!shot && clock + options.headlessFrameTime + 1e-9 >= cl.screenshotAt) {
            app::RequestScreenshot(rt, cl.screenshotFile);
            shot = true;
        }
        if (auto recorded = recorder ? recorder->NextFrameTime() : std::nullopt) {
            // A recording plays with the frame lengths it was made with, so it repeats exactly.
            rt.Frame(*recorded);
            last = std::chrono::steady_clock::now();
        } else if (options.headless) {
            rt.Frame(options.headlessFrameTime);
            // A client in a room keeps pace with the other players: its frames take real time.
            if (join) {
                last += std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                    std::chrono::duration<float>(options.headlessFrameTime));
                std::this_thread::sleep_until(last);
            }
        } else {
            auto now = std::chrono::steady_clock::now();
            float dt = std::chrono::duration<float>(now - last).count();
            last = now;
            rt.Frame(std::min(dt, 0.1f));
        }
        ++frame;
        if (!dumped && clock + 1e-9 >= dumpAt) {
            if (!WriteDump(rt, cl.dumpFile)) return 1;
            dumped = true;
        }
        if (endWithReplay && recorder->PlaybackFinished()) break;
    }
    if (g_stopSignal) engine::log::Info(std::string("Stopping on ") + SignalName(g_stopSignal.load()));
    if (auto* prefs = rt.GetSystem<engine::PreferenceSystem>()) prefs->SaveNow();
    if (!dumped && !WriteDump(rt, cl.dumpFile)) return 1;
    if (join && !join->Failure().empty()) {
        std::fprintf(stderr, "strikefeed: %s\n", join->Failure().c_str());
        return 1;
    }
    return 0;
}
