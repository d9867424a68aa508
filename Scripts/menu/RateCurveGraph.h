// The Acro rate curve of one axis on the CONTROLS page: stick travel along x (-1 to 1), the shaped stick
// along y, with today's straight line faint behind it, the graph scaled so the curve's full-stick value
// fits, and a dot where the stick is now.
#pragma once

#include "Scripts/drones/MultirotorFlight.h"
#include "engine/ui/WidgetPart.h"

namespace game {

class RateCurveGraph : public engine::ui::WidgetPart {
public:
    multirotor::AxisRates rates;
    float stick = 0;  // the live stick on this axis
    engine::Vec4 gridColor{0.22f, 0.27f, 0.31f, 1};
    engine::Vec4 referenceColor{0.45f, 0.5f, 0.55f, 1};
    engine::Vec4 curveColor{0.88f, 0.63f, 0.19f, 1};
    engine::Vec4 stickColor{0.91f, 0.93f, 0.94f, 1};
    float lineWidth = 4;  // reference units

    static void Describe(engine::Describer<RateCurveGraph>& d);
    // The y value the top edge stands for: the curve's full-stick value, never below 1.
    float Scale() const;
    void Draw(engine::ui::WidgetDrawContext& ctx) override;
};

}  // namespace game
