// When the game saves: the moment the player leaves it (focus lost, app to the background), when it is
// told to stop (SIGTERM, SIGINT, SIGHUP), and what it says when its data directory cannot be written.
// The signal and log checks run the real game executable headless.
#include <SDL.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/Modules.h"
#include "engine/core/Log.h"
#include "engine/input/InputSystem.h"
#include "engine/prefs/PreferenceSystem.h"
#include "engine/scene/Runtime.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

extern char** environ;

namespace {

class TempDir {
public:
    TempDir() {
        std::string pattern = ::testing::TempDir() + "strikefeed-saving-XXXXXX";
        if (mkdtemp(pattern.data())) path_ = pattern;
    }
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    fs::path Path() const { return path_; }

private:
    fs::path path_;
};

std::string ReadText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The stored integer under `key` in the data directory's save, as the next start would read it.
std::optional<int> Saved(const fs::path& dataDir, const std::string& key) {
    auto doc = nlohmann::json::parse(ReadText(dataDir / "preferences.json"), nullptr, false);
    if (doc.is_discarded() || !doc["values"].contains(key)) return std::nullopt;
    return doc["values"][key]["value"].get<int>();
}

// The player closes the first-start note, opens SETTINGS and picks the second flight mode at 1.2 s.
void WriteFlightModeTimeline(const fs::path& file) {
    std::ofstream(file) << R"({"events": [
        {"time": 0.3, "tapWidget": "/Menu Canvas/Apology/OK"},
        {"time": 0.6, "tapWidget": "/Menu Canvas/Main Menu/Settings Button"},
        {"time": 0.9, "tapWidget": "/Settings Panel/Panel/Window/Flight Mode"},
        {"time": 1.2, "tapWidget": "/Settings Panel/Panel/Window/Flight Mode#1"}]})";
}

// The game running as a child process, its output going to a file.
class GameProcess {
public:
    GameProcess(const std::vector<std::string>& args, const fs::path& output) {
        std::vector<std::string> argv = {STRIKEFEED_GAME_BINARY};
        argv.insert(argv.end(), args.begin(), args.end());
        std::vector<char*> cargv;
        for (auto& a : argv)
            cargv.push_back(a.data());
        cargv.push_back(nullptr);

        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        posix_spawn_file_actions_addopen(&files, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&files, 1, 2);
        // Whatever the test runner ignores or blocks, the game starts with these signals as a shell
        // would give them.
        posix_spawnattr_t attr;
        posix_spawnattr_init(&attr);
        sigset_t signals;
        sigemptyset(&signals);
        posix_spawnattr_setsigmask(&attr, &signals);
        for (int s : {SIGTERM, SIGINT, SIGHUP})
            sigaddset(&signals, s);
        posix_spawnattr_setsigdefault(&attr, &signals);
        posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
        if (posix_spawn(&pid_, cargv[0], &files, &attr, cargv.data(), environ) != 0) pid_ = -1;
        posix_spawnattr_destroy(&attr);
        posix_spawn_file_actions_destroy(&files);
    }
    ~GameProcess() {
        if (pid_ > 0 && !status_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    GameProcess(const GameProcess&) = delete;
    GameProcess& operator=(const GameProcess&) = delete;

    bool Started() const { return pid_ > 0; }
    void Signal(int signal) { kill(pid_, signal); }
    // Still running (and not yet reaped)?
    bool Running() {
        if (status_) return false;
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) status_ = status;
        return !status_;
    }
    // The wait status once the process has ended within `deadline`; none if it is still running then.
    std::optional<int> WaitForExit(std::chrono::seconds deadline) {
        auto end = std::chrono::steady_clock::now() + deadline;
        while (Running() && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(5ms);
        return status_;
    }

private:
    pid_t pid_ = -1;
    std::optional<int> status_;
};

// Waits until `file` exists, while the game is still running, for at most `deadline`.
bool WaitForFile(GameProcess& game, const fs::path& file, std::chrono::seconds deadline) {
    auto end = std::chrono::steady_clock::now() + deadline;
    while (std::chrono::steady_clock::now() < end) {
        if (fs::exists(file)) return true;
        if (!game.Running()) return false;
        std::this_thread::sleep_for(5ms);
    }
    return false;
}

int CountLines(const std::string& text, const std::string& fragment) {
    std::istringstream in(text);
    int n = 0;
    for (std::string line; std::getline(in, line);)
        n += line.find(fragment) != std::string::npos;
    return n;
}

}  // namespace

TEST(Saving, LosingFocusOrGoingToTheBackgroundSavesAtOnce) {
    engine::log::SetEchoLevel(engine::LogLevel::Error);
    struct Case {
        const char* name;
        SDL_Event event;
    };
    auto windowEvent = [](Uint8 what) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = what;
        return e;
    };
    auto appEvent = [](Uint32 type) {
        SDL_Event e{};
        e.type = type;
        return e;
    };
    const Case cases[] = {
        {"the window lost focus", windowEvent(SDL_WINDOWEVENT_FOCUS_LOST)},
        {"the app is going to the background", appEvent(SDL_APP_WILLENTERBACKGROUND)},
        {"the app went to the background", appEvent(SDL_APP_DIDENTERBACKGROUND)},
        {"the OS is ending the app", appEvent(SDL_APP_TERMINATING)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        engine::Runtime rt(engine::RuntimeOptions{.headless = true, .dataDir = dir.Path().string()});
        ASSERT_TRUE(app::InstallModules(rt, {true, "", dir.Path().string()}));
        rt.ResetScene("Menu");
        rt.Frame(1.0f / 60.0f);
        engine::Preferences(rt)->SetInt("InvertPitch", 1);
        engine::input::InputSystem::Of(rt)->HandleSdlEvent(c.event);
        EXPECT_EQ(Saved(dir.Path(), "InvertPitch"), 1)
            << "the OS could kill the game now and lose the setting";
    }
}

// The player changes a setting, and about 2.5 s of game time later the game is told to stop.
TEST(Saving, AStopSignalSavesTheSettingsAndEndsTheRunCleanly) {
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        const std::string name = signal == SIGTERM ? "SIGTERM" : signal == SIGINT ? "SIGINT" : "SIGHUP";
        SCOPED_TRACE(name);
        TempDir dir;
        const fs::path data = dir.Path() / "data";
        WriteFlightModeTimeline(dir.Path() / "input.json");
        const fs::path reached = dir.Path() / "at-3.7s.json";
        GameProcess game(
            {"--headless", "--seconds", "600", "--data-dir", data.string(), "--input",
             (dir.Path() / "input.json").string(), "--dump", reached.string(), "--dump-at", "3.7"},
            dir.Path() / "output.txt");
        ASSERT_TRUE(game.Started());
        ASSERT_TRUE(WaitForFile(game, reached, 60s)) << "the game never reached 3.7 s:\n"
                                                     << ReadText(dir.Path() / "output.txt");

        game.Signal(signal);
        std::optional<int> status = game.WaitForExit(30s);
        const std::string output = ReadText(dir.Path() / "output.txt");
        ASSERT_TRUE(status) << "the game did not stop on " << name << ":\n" << output;
        ASSERT_TRUE(WIFEXITED(*status))
            << "the game was killed by " << name << " instead of saving and stopping";
        EXPECT_EQ(WEXITSTATUS(*status), 0) << output;
        EXPECT_EQ(CountLines(output, "Stopping on " + name), 1) << output;
        EXPECT_EQ(Saved(data, "FlightMode"), 1) << "the flight mode chosen before " << name << " was lost";
    }
}

// A game stuck somewhere never gets round to a stop it was asked for; the next signal must end it. The
// process is held stopped while both signals arrive, so its main loop cannot run in between.
TEST(Saving, ASecondStopSignalEndsAGameThatHasNotStoppedYet) {
    TempDir dir;
    const fs::path reached = dir.Path() / "at-1s.json";
    GameProcess game({"--headless", "--seconds", "600", "--data-dir", (dir.Path() / "data").string(),
                      "--dump", reached.string(), "--dump-at", "1"},
                     dir.Path() / "output.txt");
    ASSERT_TRUE(game.Started());
    ASSERT_TRUE(WaitForFile(game, reached, 60s)) << ReadText(dir.Path() / "output.txt");
    game.Signal(SIGSTOP);
    game.Signal(SIGTERM);
    game.Signal(SIGINT);
    game.Signal(SIGCONT);
    std::optional<int> status = game.WaitForExit(30s);
    ASSERT_TRUE(status) << "a second stop signal did not end the game";
    // Whichever of the two the game is handed first is noted; the other ends it with the default action.
    ASSERT_TRUE(WIFSIGNALED(*status)) << "the second signal was handled instead of ending the game at once";
    EXPECT_TRUE(WTERMSIG(*status) == SIGTERM || WTERMSIG(*status) == SIGINT) << WTERMSIG(*status);
    // The accounts server the menu started for this data folder goes with the game.
    const std::string data = (dir.Path() / "data").string();
    auto serving = [&] {
        std::error_code ec;
        for (fs::directory_iterator it("/proc", ec), end; !ec && it != end; it.increment(ec)) {
            std::ifstream in(it->path() / "cmdline");
            std::string line((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            if (line.find("strikefeed-accounts") != std::string::npos && line.find(data) != std::string::npos)
                return true;
        }
        return false;
    };
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (serving() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(serving()) << "the game's accounts server outlived it";
}

TEST(Saving, AnUnwritableDataDirectoryIsLoggedOnceAndTheRunEndsNormally) {
    TempDir dir;
    std::ofstream(dir.Path() / "a-file") << "not a directory";
    WriteFlightModeTimeline(dir.Path() / "input.json");
    GameProcess game({"--headless", "--seconds", "4", "--data-dir", (dir.Path() / "a-file" / "data").string(),
                      "--input", (dir.Path() / "input.json").string()},
                     dir.Path() / "output.txt");
    ASSERT_TRUE(game.Started());
    std::optional<int> status = game.WaitForExit(60s);
    const std::string output = ReadText(dir.Path() / "output.txt");
    ASSERT_TRUE(status && WIFEXITED(*status)) << output;
    EXPECT_EQ(WEXITSTATUS(*status), 0) << output;
    EXPECT_EQ(CountLines(output, "[error]"), 1) << "each failed save was logged:\n" << output;
    EXPECT_EQ(CountLines(output, "Could not save preferences"), 1) << output;
    EXPECT_EQ(CountLines(output, "the save folder cannot be created"), 1) << output;
}
