/*
 * Spins, blinks, spawns and removes scene objects from engine hooks, using per-frame work, a
 * routine, repeating calls by name and a delayed destroy. Scene files reach the fields through
 * Describe and the types through RegisterSceneComponents, so a new field or class must be added
 * there too.
 */
#include "engine/scene/BasicComponents.h"

namespace engine {

void Spinner::OnFrame() {
    // Scaled by frame time: 90 degrees per second over a 0.02 s frame turns 1.8 degrees.
    Object().Rotate(SafeNormalize(axis) * degreesPerSecond * Time().deltaTime);
}

void Spinner::Describe(Describer<Spinner>& d) {
    d.Field("axis", &Spinner::axis).Field("degreesPerSecond", &Spinner::degreesPerSecond);
}

void Blinker::OnFirstFrame() {
    StartRoutine(Blink());
}

Routine Blinker::Blink() {
    while (true) {
        // Waiting first leaves the target alone for one interval; an empty target skips a turn
        // without ending the loop.
        co_await Seconds(interval);
        if (SceneObject* t = target.Get()) {
            t->SetActive(!t->ActiveSelf());
            ++blinks;
        }
    }
}

void Blinker::Describe(Describer<Blinker>& d) {
    d.Field("target", &Blinker::target)
        .Field("interval", &Blinker::interval)
        .Field("blinks", &Blinker::blinks);
}

void Spawner::OnFirstFrame() {
    CallRepeating("SpawnOne", interval, interval);
}

void Spawner::SpawnOne() {
    // Checked before spawning, so the call after the last copy does the cancelling: with maxCount
    // 1 and interval 1, the copy comes at 1 s and the cancel at 2 s.
    if (spawned >= maxCount) {
        CancelCalls("SpawnOne");
        return;
    }
    SceneObject* copy =
        GetScene().Spawn(templateName, Object().Position(), Object().Rotation(), parent.Get());
    if (!copy) {
        CancelCalls("SpawnOne");  // the error is in the log; do not repeat it every interval
        return;
    }
    ++spawned;
    last = copy->Self();
    if (lifetime > 0) GetScene().Destroy(copy, lifetime);
}

void Spawner::Describe(Describer<Spawner>& d) {
    d.Field("templateName", &Spawner::templateName)
        .Field("interval", &Spawner::interval)
        .Field("maxCount", &Spawner::maxCount)
        .Field("lifetime", &Spawner::lifetime)
        .Field("parent", &Spawner::parent)
        .Field("spawned", &Spawner::spawned)
        .Field("last", &Spawner::last);
    // CallRepeating refers to SpawnOne by this name, so the strings must match.
    d.Method("SpawnOne", &Spawner::SpawnOne);
}

void Lifetime::OnFirstFrame() {
    GetScene().Destroy(&Object(), seconds);
}

void Lifetime::Describe(Describer<Lifetime>& d) {
    d.Field("seconds", &Lifetime::seconds);
}

void RegisterSceneComponents(TypeRegistry& types) {
    types.Register<Spinner>("Spinner");
    types.Register<Lifetime>("Lifetime");
    types.Register<Blinker>("Blinker");
    types.Register<Spawner>("Spawner");
}

}  // namespace engine
