// A menu backdrop: an image that starts as the menus' dark translucent panel colour.
#pragma once

#include "engine/ui/Image.h"

namespace engine::ui {

class Panel : public Image {
public:
    Panel() { color = Vec4(0.06f, 0.08f, 0.1f, 0.78f); }
    static void Describe(engine::Describer<Panel>& d) { DescribeFields(d); }
};

}  // namespace engine::ui
