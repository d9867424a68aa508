/*
 * Registers the game's tags and layers with the engine and turns a layer name into its bit mask.
 */
#include "Scripts/shared/Vocabulary.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/scene/TypeRegistry.h"

namespace game {

void DefineGameVocabulary() {
    for (std::string_view t : {tag::Vehicle, tag::Armor, tag::Ammo, tag::Bounds, tag::Ground, tag::Grenade,
                               tag::GrenadeCollector, tag::Player, tag::Prop})
        engine::tags::Define(std::string(t));
    struct Row {
        int index;
        std::string_view name;
    };
    // Code such as Weapon::Ray compares layer numbers directly, so each name has to sit at exactly
    // its constant's index. A refused index is logged and the loop goes on to the remaining
    // layers.
    for (Row r : {Row{layer::kVehicle, layer::Vehicle}, Row{layer::kBricks, layer::Bricks},
                  Row{layer::kGround, layer::Ground}, Row{layer::kDrone, layer::Drone},
                  Row{layer::kSoldier, layer::Soldier}})
        if (!engine::layers::Define(r.index, std::string(r.name)))
            engine::log::Error("layer " + std::string(r.name) + " could not take index " +
                               std::to_string(r.index));
}

uint32_t LayerMask(std::string_view layerName) {
    return engine::layers::Mask({layerName});
}

}  // namespace game
