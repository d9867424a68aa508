#include "engine/input/KeyNames.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <string>
#include <unordered_map>

namespace engine::input {

namespace {
std::string Lower(std::string_view s) {
    std::string out(s);
    // tolower is undefined for negative values other than EOF, which a plain char may hold for
    // non-ASCII bytes, hence the unsigned parameter.
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}
}  // namespace

namespace {

int LookUpKey(std::string_view name) {
    // A few spellings that content authors reach for besides SDL's own names.
    static const std::pair<const char*, const char*> kAliases[] = {
        {"enter", "Return"},           {"esc", "Escape"},         {"leftshift", "Left Shift"},
        {"rightshift", "Right Shift"}, {"leftctrl", "Left Ctrl"}, {"rightctrl", "Right Ctrl"},
        {"leftalt", "Left Alt"},       {"rightalt", "Right Alt"}, {"uparrow", "Up"},
        {"downarrow", "Down"},         {"leftarrow", "Left"},     {"rightarrow", "Right"},
        {"shift", "Left Shift"},       {"ctrl", "Left Ctrl"},     {"alt", "Left Alt"},
    };
    std::string lower = Lower(name);
    std::string lookup(name);
    for (auto& [alias, real] : kAliases)
        if (lower == alias) lookup = real;
    SDL_Scancode sc = SDL_GetScancodeFromName(lookup.c_str());
    return sc == SDL_SCANCODE_UNKNOWN ? 0 : static_cast<int>(sc);
}

struct NameHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

}  // namespace

int KeyFromName(std::string_view name) {
    if (name.empty()) return 0;
    // Game code asks by name every step (each vehicle reads its drive keys), and SDL's lookup walks its
    // whole table each time: every thread keeps the answers it has had.
    thread_local std::unordered_map<std::string, int, NameHash, std::equal_to<>> known;
    if (auto it = known.find(name); it != known.end()) return it->second;
    const int code = LookUpKey(name);
    constexpr size_t kMostRemembered = 512;  // the game's own names; stray text is looked up each time
    if (known.size() < kMostRemembered) known.emplace(std::string(name), code);
    return code;
}

std::string KeyName(int scancode) {
    // Tested before the cast so that no out-of-range number reaches SDL.
    if (scancode <= 0 || scancode >= SDL_NUM_SCANCODES) return {};
    return SDL_GetScancodeName(static_cast<SDL_Scancode>(scancode));
}

int KeyCount() {
    return SDL_NUM_SCANCODES;
}

}  // namespace engine::input
