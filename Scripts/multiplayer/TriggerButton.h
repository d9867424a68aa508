// The soldier's fire button: holding it keeps the firearm's trigger pulled, lifting the finger lets go.
#pragma once

#include "engine/ui/WidgetPart.h"

namespace game {

class SoldierMP;

class TriggerButton : public engine::ui::WidgetPart {
public:
    engine::Handle<SoldierMP> soldier;

    bool IsControl() const override { return true; }
    bool BlocksPointer() const override { return true; }
    void OnPointerDown(const engine::ui::PointerEvent&) override;
    void OnPointerUp(const engine::ui::PointerEvent&, bool) override;
    engine::Vec4 Tint() const override {
        return held_ ? engine::Vec4(0.75f, 0.75f, 0.75f, 1) : engine::Vec4(1);
    }

    static void Describe(engine::Describer<TriggerButton>& d);

private:
    bool held_ = false;
};

}  // namespace game
