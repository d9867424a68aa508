// The game's command line, for players, developers and tests.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace app {

struct CommandLine {
    std::string scene;  // empty: the menu (or the first scene there is)
    bool headless = false;
    bool gles = false;
    std::optional<long long> frames;
    std::optional<double> seconds;
    std::string inputFile;
    std::string replayFile;  // a flight recording to play
    std::string dumpFile;
    double dumpAt = 0;
    bool dumpAtGiven = false;
    std::string screenshotFile;
    double screenshotAt = 0;
    std::string dataDir;
    std::string contentDir;
    unsigned long long seed = 1;
    bool checkContent = false;
    bool bakeNavigation = false;
    bool listScenes = false;
    bool help = false;
    // --join REGION/ROOM: straight into that room's match; --as picks the side.
    std::string joinRegion, joinRoom;
    std::string joinAs = "drone";
};

// Parses argv; on a bad argument returns nullopt and sets `error` to a sentence for the player.
std::optional<CommandLine> ParseCommandLine(const std::vector<std::string>& args, std::string& error);
std::string UsageText();

}  // namespace app
