// The shipped game, run as a player would: in the menu's armory the player watches the house
// advertisements of TBG7V to the end, three of them (its target), and after a restart the mission
// loadout offers the warhead.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

namespace fs = std::filesystem;

namespace {

struct Result {
    int exitCode;
    std::string output;
};

// The command goes through the shell, so a caller must quote values with spaces, as the scene name
// "Mission Field" is below. Error output joins normal output in one text, which is read to its end
// before pclose waits for the game.
Result RunGame(const std::string& args) {
    std::string cmd = std::string(STRIKEFEED_GAME_BINARY) + " " + args + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    std::string out;
    std::array<char, 4096> buf;
    while (p && fgets(buf.data(), buf.size(), p))
        out += buf.data();
    // Anything but a normal exit, a failed popen included, becomes -1 and so cannot pass for
    // success.
    int status = p ? pclose(p) : -1;
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

// Counts the text wherever it occurs, even inside a longer line, so a prefix on a log line does
// not matter.
int CountLines(const std::string& text, const std::string& line) {
    int n = 0;
    for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1))
        ++n;
    return n;
}

// Searches depth first, an object's own components before its children, and returns the first
// match or null. The pointer leads into the given JSON, which must outlive it.
const nlohmann::json* FindComponent(const nlohmann::json& objects, const std::string& type) {
    for (const auto& o : objects) {
        if (o.contains("components"))
            for (const auto& c : o["components"])
                if (c.value("type", "") == type) return &c;
        if (o.contains("children"))
            if (const auto* found = FindComponent(o["children"], type)) return found;
    }
    return nullptr;
}

nlohmann::json Tap(double time, const std::string& widget) {
    nlohmann::json e = nlohmann::json::object();
    e["time"] = time;
    e["tapWidget"] = widget;
    return e;
}

TEST(AdvertisementRun, WatchingTheAdvertisementsOfAWarheadUnlocksItInTheLoadoutAfterARestart) {
    const fs::path dir = fs::temp_directory_path() / ("strikefeed-ads-" + std::to_string(::getpid()));
    // The process id keeps parallel runs apart, but ids are reused, so leftovers are cleared
    // first.
    fs::remove_all(dir);
    fs::create_directories(dir);
    // Both runs of the game get this directory; it is how the unlock reaches the second one.
    const fs::path data = dir / "data";
    // The shipped settings play each house advertisement for 5 s; each tap comes after the last one ended.
    const std::string purchase = "/Menu Canvas/Armory/TBG7V Purchase";
    nlohmann::json events = nlohmann::json::array({
        Tap(0.3, "/Menu Canvas/Apology/OK"),
        Tap(0.6, "/Menu Canvas/Main Menu/Armory Button"),
        Tap(0.9, "/Menu Canvas/Armory/Kamikaze Section/Right"),
        Tap(1.2, "/Menu Canvas/Armory/Kamikaze Section/Lock/Unlock"),
        Tap(1.5, purchase + "/Watch"),
        Tap(7.5, purchase + "/Watch"),
        Tap(13.5, purchase + "/Watch"),
    });
    nlohmann::json input = nlohmann::json::object();
    input["events"] = events;
    std::ofstream(dir / "watch.json") << input.dump();

    // The last advertisement starts at 13.5 s and ends at 18.5 s, so the dump at 19.5 s sees its
    // reward and the game still runs until 20 s.
    Result watched = RunGame("--headless --scene Menu --seconds 20 --data-dir " + data.string() +
                             " --input " + (dir / "watch.json").string() + " --dump " +
                             (dir / "menu.json").string() + " --dump-at 19.5");
    ASSERT_EQ(watched.exitCode, 0) << watched.output;
    EXPECT_EQ(CountLines(watched.output, "Rewarded ad closed. Reloading..."), 3) << watched.output;
    EXPECT_EQ(CountLines(watched.output, "Rewarded ad is not ready."), 0) << watched.output;
    std::ifstream menuIn(dir / "menu.json");
    const nlohmann::json menu = nlohmann::json::parse(menuIn);
    const auto* manager = FindComponent(menu["objects"], "MenuManager");
    ASSERT_TRUE(manager);
    EXPECT_EQ((*manager)["fields"]["adsWatched_TBG7V"], 2) << "the counter stops one below the target";
    // True means locked, so entries 0 and 1 are open; entry 1 is TBG7V.
    EXPECT_EQ((*manager)["fields"]["kamikazeWarheadLockStatus"], nlohmann::json({false, false, true, true}));

    Result restarted = RunGame("--headless --scene \"Mission Field\" --frames 30 --data-dir " +
                               data.string() + " --dump " + (dir / "mission.json").string());
    ASSERT_EQ(restarted.exitCode, 0) << restarted.output;
    std::ifstream missionIn(dir / "mission.json");
    const nlohmann::json mission = nlohmann::json::parse(missionIn);
    const auto* loadout = FindComponent(mission["objects"], "DroneSelection");
    ASSERT_TRUE(loadout);
    // Despite the field's name, true means locked here too, so the list must equal the menu's.
    EXPECT_EQ((*loadout)["fields"]["unlocked_Kamikaze"], nlohmann::json({false, false, true, true}))
        << "TBG7V is not offered after the restart";
    fs::remove_all(dir);
}

}  // namespace
