// A few general-purpose components every scene may use: spinning, blinking and timed spawning. They also
// make the sample scene that the engine tests load.
#pragma once

#include <string>

#include "engine/scene/Runtime.h"

namespace engine {

// Turns its object about a local axis at a steady rate.
class Spinner : public Component {
public:
    Vec3 axis{0, 1, 0};
    float degreesPerSecond = 90;
    void OnFrame() override;
    static void Describe(Describer<Spinner>& d);
};

// Switches `target` on and off every `interval` seconds, from a routine.
class Blinker : public Component {
public:
    Handle<SceneObject> target;
    float interval = 0.5f;
    int blinks = 0;  // how many times it has switched
    void OnFirstFrame() override;
    static void Describe(Describer<Blinker>& d);

private:
    Routine Blink();
};

// Spawns `templateName` at its own pose every `interval` seconds (at most `maxCount` times); each copy is
// destroyed `lifetime` seconds later (0: kept).
class Spawner : public Component {
public:
    std::string templateName;
    float interval = 1;
    int maxCount = 1;
    float lifetime = 0;
    Handle<SceneObject> parent;
    int spawned = 0;
    Handle<SceneObject> last;
    void OnFirstFrame() override;
    void SpawnOne();
    static void Describe(Describer<Spawner>& d);
};

// Destroys its object `seconds` after its first frame (effects that clean up after themselves).
class Lifetime : public Component {
public:
    float seconds = 5;
    void OnFirstFrame() override;
    static void Describe(Describer<Lifetime>& d);
};

void RegisterSceneComponents(TypeRegistry& types);

}  // namespace engine
