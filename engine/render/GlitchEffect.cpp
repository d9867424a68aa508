#include "engine/render/GlitchEffect.h"

#include <cmath>

#include "engine/scene/Runtime.h"

namespace engine::render {

void GlitchEffect::OnFrame() {
    ClampFields();
    // The roll speed follows the strength, so easing the jamming slows the picture down smoothly.
    jumpTime_ = std::fmod(jumpTime_ + Time().deltaTime * verticalJump * 11.3f, 1000.0f);
}

}  // namespace engine::render
