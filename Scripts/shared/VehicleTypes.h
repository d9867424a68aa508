// The fourteen target vehicle type names, compared exactly.
#pragma once

#include <array>
#include <string_view>

namespace game {

// The size must match the list: an extra name fails to compile, while a missing one leaves a blank
// entry at the end.
inline constexpr std::array<std::string_view, 14> kVehicleTypeNames{
    "BMP-2", "BTR-80", "BTR-82",    "Command Post", "GAZ Tigr", "HMMWV", "M113",
    "M1A1",  "MT-LB",  "MT-LB 6MB", "Murom-P",      "T-72",     "TUTEL", "VAB"};

inline bool IsVehicleTypeName(std::string_view name) {
    // Spelling, case and hyphens all count: "BMP-2" is found, "BMP2" and "bmp-2" are not.
    for (std::string_view n : kVehicleTypeNames)
        if (n == name) return true;
    return false;
}

// Vehicle part names carried by VehiclePart markers.
namespace part {
inline constexpr std::string_view Damage = "Damage";
inline constexpr std::string_view Ammo = "Ammo";
inline constexpr std::string_view SmallAmmo = "SmallAmmo";
// The plain and numbered names are separate parts: a test for equality with Crew does not catch
// Crew1, and the same goes for Engine.
inline constexpr std::string_view Crew = "Crew";
inline constexpr std::string_view Crew1 = "Crew1";
inline constexpr std::string_view Crew2 = "Crew2";
inline constexpr std::string_view Engine = "Engine";
inline constexpr std::string_view Engine1 = "Engine1";
inline constexpr std::string_view Engine2 = "Engine2";
// Both track names contain a space, which has to be kept in markers.
inline constexpr std::string_view TrackLeft = "Track Left";
inline constexpr std::string_view TrackRight = "Track Right";
inline constexpr std::string_view Hood = "Hood";
}  // namespace part

}  // namespace game
