// Throws blood droplets off a hit soldier, one after another.
#pragma once

#include <string>
#include <vector>

#include "engine/scene/Component.h"

namespace game {

class BloodSplatter : public engine::Component {
public:
    std::vector<std::string> objectTemplates;  // droplet templates, one per droplet
    float spawnRadius = 5;                     // kept for scene data; nothing reads it
    float initialVelocity = 5;                 // metres per second, in a random direction
    int numberOfObjects = 3;

    // Starts throwing `numberOfObjects` droplets, `interval` seconds apart.
    void SpawnObjects(float interval);
    engine::Routine SpawnRoutine(float interval);

    static void Describe(engine::Describer<BloodSplatter>& d);
};

}  // namespace game
