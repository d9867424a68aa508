// Drone types and armament item names shared by the loadout, the menu and the mode controllers.
#pragma once

#include <array>
#include <string_view>

namespace game {

// The drone type texts a mode controller's SetDroneType takes, with their codes.
enum class DroneType { Kamikaze = 0, Bomber = 1, Launcher = 2, Switchblade = 3, Lancet = 4 };
inline constexpr std::array<std::string_view, 5> kDroneTypeNames{"KAMIKAZE", "BOMBER", "LAUNCHER",
                                                                 "SWITCHBLADE", "LANCET"};
// The code of a drone type text, or -1 when the text names none.
inline int DroneTypeCode(std::string_view name) {
    for (size_t i = 0; i < kDroneTypeNames.size(); ++i)
        if (kDroneTypeNames[i] == name) return static_cast<int>(i);
    return -1;
}

// Kamikaze warheads by index; index 0 is the default warhead of the selection menu.
inline constexpr std::array<std::string_view, 3> kKamikazeWarheads{"TBG7V", "PG7VR", "OFG7"};  // 1..3
inline constexpr std::array<std::string_view, 3> kBomberMunitions{"RGD5", "RKG3", "SixtyMM"};  // 1..3
inline constexpr std::array<std::string_view, 4> kBomberMunitionLabels{"VOG-25", "RGD-5", "RKG-3", "60mm"};
inline constexpr std::array<std::string_view, 2> kLauncherRockets{"RPG26", "AT4"};     // 0..1
inline constexpr std::array<std::string_view, 3> kFirearms{"M870", "Saiga12", "SA7"};  // 1..3

}  // namespace game
