// The analog video glitch over the whole picture (a jammed FPV feed), and the vignette and grain of a weak
// link. Each strength is clamped to
// [0, 1]: the setters clamp, and values written straight into the fields are clamped before use.
#pragma once

#include "engine/scene/Component.h"

namespace engine::render {

class GlitchEffect : public Component {
public:
    float scanLineJitter = 0;   // rows torn sideways by random amounts
    float verticalJump = 0;     // the picture rolls vertically
    float horizontalShake = 0;  // the whole picture jerks sideways
    float colorDrift = 0;       // red and green drift apart
    // A weak video link, apart from jamming: the corners darken and the picture grows grainy.
    float vignette = 0;
    float grain = 0;

    void SetScanLineJitter(float v) { scanLineJitter = Strength(v); }
    void SetVerticalJump(float v) { verticalJump = Strength(v); }
    void SetHorizontalShake(float v) { horizontalShake = Strength(v); }
    void SetColorDrift(float v) { colorDrift = Strength(v); }
    void SetAll(float v) {
        SetScanLineJitter(v);
        SetVerticalJump(v);
        SetHorizontalShake(v);
        SetColorDrift(v);
    }
    // Brings fields written directly back into range; the renderer calls it every frame.
    void SetVignette(float v) { vignette = Strength(v); }
    void SetGrain(float v) { grain = Strength(v); }
    void ClampFields() {
        SetVignette(vignette);
        SetGrain(grain);
        SetScanLineJitter(scanLineJitter);
        SetVerticalJump(verticalJump);
        SetHorizontalShake(horizontalShake);
        SetColorDrift(colorDrift);
    }
    // A strength in [0, 1]; not-a-number reads as 0 so bad data cannot blank the picture.
    static float Strength(float v) { return v > 0 ? (v < 1 ? v : 1) : 0; }
    bool AnyActive() const {
        return scanLineJitter > 0 || verticalJump > 0 || horizontalShake > 0 || colorDrift > 0;
    }

    void OnFrame() override;

    static void Describe(Describer<GlitchEffect>& d) {
        d.Field("scanLineJitter", &GlitchEffect::scanLineJitter)
            .Field("verticalJump", &GlitchEffect::verticalJump)
            .Field("horizontalShake", &GlitchEffect::horizontalShake)
            .Field("colorDrift", &GlitchEffect::colorDrift)
            .Field("vignette", &GlitchEffect::vignette)
            .Field("grain", &GlitchEffect::grain);
        d.Method("SetScanLineJitter", &GlitchEffect::SetScanLineJitter)
            .Method("SetVerticalJump", &GlitchEffect::SetVerticalJump)
            .Method("SetHorizontalShake", &GlitchEffect::SetHorizontalShake)
            .Method("SetColorDrift", &GlitchEffect::SetColorDrift)
            .Method("SetAll", &GlitchEffect::SetAll)
            .Method("SetVignette", &GlitchEffect::SetVignette)
            .Method("SetGrain", &GlitchEffect::SetGrain);
    }

    // How far the vertical roll has run (advanced every frame by the jump strength); the renderer reads it.
    float JumpTime() const { return jumpTime_; }

private:
    float jumpTime_ = 0;
};

}  // namespace engine::render
