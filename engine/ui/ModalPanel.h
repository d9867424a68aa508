// A modal window of the menus (settings, debrief, notices): an opaque body over a dimmed backdrop that
// covers its whole canvas, so nothing behind the window reads through it and no tap reaches what lies
// behind while it is open. A strip of the menus' accent colour runs along the top of the body. Widgets
// drawn after it (its own children, later canvases) stay in front and take taps as usual.
#pragma once

#include "engine/ui/Panel.h"

namespace engine::ui {

class ModalPanel : public Panel {
public:
    ModalPanel() { color = Vec4(0.043f, 0.063f, 0.078f, 1.0f); }

    Vec4 backdropColor{0.01f, 0.015f, 0.02f, 0.72f};
    Vec4 accentColor{0.878f, 0.627f, 0.188f, 1.0f};
    float accentHeight = 6;  // reference units; 0 draws no strip

    static void Describe(engine::Describer<ModalPanel>& d) {
        DescribeFields(d);
        d.Field("backdropColor", &ModalPanel::backdropColor)
            .Field("accentColor", &ModalPanel::accentColor)
            .Field("accentHeight", &ModalPanel::accentHeight);
    }

    void Draw(WidgetDrawContext& ctx) override;
    bool CoversCanvas() const override { return true; }
};

}  // namespace engine::ui
