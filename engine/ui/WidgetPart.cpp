/*
 * Finds a part's rectangle by looking up the Widget on its object.
 */
#include "engine/ui/WidgetPart.h"

#include "engine/scene/SceneObject.h"
#include "engine/ui/Widget.h"

namespace engine::ui {

Widget* WidgetPart::GetWidget() const {
    return Object().Get<Widget>();
}

}  // namespace engine::ui
