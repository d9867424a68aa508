/*
 * Calls the linked mission's MainMenu when a shape whose object carries the Vehicle tag enters the
 * trigger.
 */
#include "Scripts/targets/DefensiveLine.h"

#include "Scripts/shared/Vocabulary.h"
#include "engine/physics/Shape.h"
#include "engine/scene/SceneObject.h"

namespace game {

void DefensiveLine::OnEnterTrigger(engine::Shape& other) {
    if (!other.Object().HasTag(tag::Vehicle)) return;
    if (MissionScript* m = missionScript.Get()) m->MainMenu();
}

}  // namespace game
