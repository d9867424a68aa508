#include "Scripts/drones/LancetUIBoxMovement.h"

#include <cmath>

#include "engine/core/Random.h"
#include "engine/input/InputSystem.h"
#include "engine/scene/Runtime.h"
#include "engine/ui/Widget.h"

namespace game {

using engine::Vec2;

namespace {
constexpr float kOrigin = 0.00001f;  // a point this close to the screen origin is no tap
}

void LancetUIBoxMovement::Describe(engine::Describer<LancetUIBoxMovement>& d) {
    d.Field("uiObject", &LancetUIBoxMovement::uiObject)
        .Field("isTouchInput", &LancetUIBoxMovement::isTouchInput)
        .Field("lerpSpeed", &LancetUIBoxMovement::lerpSpeed)
        .Field("centerPosition", &LancetUIBoxMovement::centerPosition)
        .Field("shakeAmount", &LancetUIBoxMovement::shakeAmount)
        .Field("shakeDuration", &LancetUIBoxMovement::shakeDuration)
        .Field("shakeSpeed", &LancetUIBoxMovement::shakeSpeed)
        .Field("shakeTimer", &LancetUIBoxMovement::shakeTimer)
        .Field("minClampPosition", &LancetUIBoxMovement::minClampPosition)
        .Field("maxClampPosition", &LancetUIBoxMovement::maxClampPosition);
}

void LancetUIBoxMovement::OnFirstFrame() {
    FindCentre();
}

void LancetUIBoxMovement::FindCentre() {
    auto* box = uiObject.Get();
    auto* input = engine::input::InputSystem::Of(GetRuntime());
    // A HUD switched on this frame is laid out only after the frame's hooks; until then the box's frame
    // is not known and the centre is found on the first frame it is.
    if (!box || !input || !box->LaidOut()) return;
    centerPosition = box->ScreenToPosition(input->ScreenSize() * 0.5f);
    centreFound_ = true;
}

void LancetUIBoxMovement::OnFrame() {
    if (!centreFound_) FindCentre();
    HandleInput();
    MoveUIObjectToTargetPosition();
    ShakeUIObject();
}

void LancetUIBoxMovement::HandleInput() {
    auto* box = uiObject.Get();
    auto* input = engine::input::InputSystem::Of(GetRuntime());
    if (!box || !input) return;
    Vec2 point(0);
    if (isTouchInput) {
        // Any phase: a finger held on the screen keeps the box under it.
        if (input->TouchCount() == 0) return;
        point = input->GetTouch(0).position;
    } else {
        if (!input->MousePressed(0)) return;
        point = input->MousePosition();
    }
    if (glm::length(point) < kOrigin) return;
    box->position = box->ScreenToPosition(point);
    ClampUIObjectPosition();
}

void LancetUIBoxMovement::ClampUIObjectPosition() {
    if (auto* box = uiObject.Get())
        box->position = glm::clamp(box->position, minClampPosition, maxClampPosition);
}

void LancetUIBoxMovement::MoveUIObjectToTargetPosition() {
    auto* box = uiObject.Get();
    if (!box) return;
    const float t = engine::Clamp(lerpSpeed * Time().deltaTime, 0.0f, 1.0f);
    box->position += (centerPosition - box->position) * t;
}

void LancetUIBoxMovement::ShakeUIObject() {
    auto* box = uiObject.Get();
    if (!box) return;
    // One frame in every cycle holds still; with the defaults that is one frame every 0.2 s (intended).
    if (shakeTimer < shakeDuration) {
        shakeTimer += Time().deltaTime * shakeSpeed;
        auto& rng = engine::GlobalRandom();
        box->position += Vec2(rng.Range(-shakeAmount, shakeAmount), rng.Range(-shakeAmount, shakeAmount));
    } else {
        shakeTimer = 0;
    }
}

}  // namespace game
