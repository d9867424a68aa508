// The collision tags and physics layers the game compares and assigns, defined once for every subsystem.
// Comparisons are exact and case-sensitive.
#pragma once

#include <cstdint>
#include <string_view>

namespace game {

namespace tag {
inline constexpr std::string_view Vehicle = "Vehicle";
inline constexpr std::string_view Armor = "Armor";
inline constexpr std::string_view Ammo = "Ammo";
inline constexpr std::string_view Bounds = "Bounds";
inline constexpr std::string_view Ground = "Ground";
inline constexpr std::string_view Grenade = "Grenade";
inline constexpr std::string_view GrenadeCollector = "GrenadeCollector";
inline constexpr std::string_view Untagged = "Untagged";
// Tags the game's own scenes use to find things; the rules above never compare them.
inline constexpr std::string_view Player = "Player";
inline constexpr std::string_view Prop = "Prop";
}  // namespace tag

namespace layer {
inline constexpr std::string_view Vehicle = "Vehicle";
inline constexpr std::string_view Bricks = "Bricks";
inline constexpr std::string_view Ground = "Ground";
inline constexpr std::string_view Drone = "Drone";
// A living soldier's hit volumes in a match (a dead one's go back to "Default").
inline constexpr std::string_view Soldier = "Soldier";
// Layer indices; 0 is the engine's "Default".
inline constexpr int kVehicle = 8;
inline constexpr int kBricks = 9;
inline constexpr int kGround = 10;
inline constexpr int kDrone = 11;
inline constexpr int kSoldier = 15;
}  // namespace layer

// Defines the tags and layers above with the engine. Safe to call more than once; call it before any
// content loads, since unknown tags become content errors once a vocabulary exists.
void DefineGameVocabulary();

// The bit mask of one of the layers above.
uint32_t LayerMask(std::string_view layerName);

}  // namespace game
