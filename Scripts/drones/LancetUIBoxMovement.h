// The loitering munition's target box: jumps to the point the player touches, glides back to the screen
// centre and jitters all the while, as a tracker that never quite settles. It reacts whether or not the
// munition has been launched.
//
// Positions are the box's anchored position in its parent's frame, in HUD reference units.
#pragma once

#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace engine::ui {
class Widget;
}

namespace game {

class LancetUIBoxMovement : public engine::Component {
public:
    engine::Handle<engine::ui::Widget> uiObject;  // the target box
    bool isTouchInput = true;                     // touches, else mouse clicks
    float lerpSpeed = 5;                          // per second, the return toward the centre
    engine::Vec2 centerPosition{0};               // the screen centre, found on the first frame
    float shakeAmount = 10;                       // largest jitter step per axis
    float shakeDuration = 1;                      // one jitter cycle, in timer units
    float shakeSpeed = 5;                         // timer units per second
    float shakeTimer = 0;
    engine::Vec2 minClampPosition{0}, maxClampPosition{0};  // the allowed box area, from the template

    void OnFirstFrame() override;
    void OnFrame() override;

    void HandleInput();
    void MoveUIObjectToTargetPosition();
    void ShakeUIObject();
    void ClampUIObjectPosition();

    static void Describe(engine::Describer<LancetUIBoxMovement>& d);

private:
    void FindCentre();
    bool centreFound_ = false;
};

}  // namespace game
