/*
 * Aims the object along the current camera's forward and up axes, copying its orientation instead
 * of pointing at its position.
 */
#include "Scripts/targets/UIFaceCameraWorldSpace.h"

#include "engine/render/Camera.h"
#include "engine/scene/SceneObject.h"

namespace game {

void UIFaceCameraWorldSpace::OnAfterFrame() {
    engine::render::Camera* cam = engine::render::Camera::Current(GetScene());
    if (!cam) return;
    engine::SceneObject& c = cam->Object();
    Object().LookAt(Object().Position() + c.Forward(), c.UpDir());
}

}  // namespace game
