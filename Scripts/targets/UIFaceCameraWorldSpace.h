// Turns a world-space label to lie parallel to the view plane of the camera that renders, so it reads
// correctly from wherever the camera is. With no camera it keeps its last orientation.
#pragma once

#include "engine/scene/Component.h"

namespace game {

class UIFaceCameraWorldSpace : public engine::Component {
public:
    void OnAfterFrame() override;

    static void Describe(engine::Describer<UIFaceCameraWorldSpace>&) {}
};

}  // namespace game
