// A coloured or sprite-textured rectangle, optionally filled only in part (health bars, progress, the
// mission fill gauges). Turn it with the object's local z rotation (attitude indicators, compass rose).
#pragma once

#include <string>

#include "engine/ui/EnumNames.h"
#include "engine/ui/WidgetPart.h"

namespace engine::ui {

enum class FillMethod { Whole = 0, Horizontal = 1, Vertical = 2, Radial = 3 };
const EnumTable& EnumNamesOf(FillMethod);
}  // namespace engine::ui
template <>
struct engine::ValueCodec<engine::ui::FillMethod> : engine::ui::NamedEnumCodec<engine::ui::FillMethod> {};
namespace engine::ui {

class Image : public WidgetPart {
public:
    Vec4 color{1, 1, 1, 1};
    std::string sprite;  // "" draws plain colour
    // Fraction shown, 0..1: from the left (Horizontal), from the bottom (Vertical) or clockwise from
    // the top (Radial).
    float fillAmount = 1;
    FillMethod fillMethod = FillMethod::Whole;
    bool hitTestable = true;

    static void Describe(engine::Describer<Image>& d) { DescribeFields(d); }
    template <class T>
    static void DescribeFields(engine::Describer<T>& d) {
        d.Field("color", &Image::color)
            .Field("sprite", &Image::sprite)
            .Field("fillAmount", &Image::fillAmount)
            .Field("fillMethod", &Image::fillMethod)
            .Field("hitTestable", &Image::hitTestable);
        d.Method("SetFillAmount", &Image::SetFillAmount);
    }
    void SetColor(Vec4 c) { color = c; }
    void SetFillAmount(float f) { fillAmount = Clamp01(f); }

    void Draw(WidgetDrawContext& ctx) override;
    bool BlocksPointer() const override { return hitTestable; }
};

}  // namespace engine::ui
