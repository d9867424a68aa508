/*
 * Opens and closes a menu panel by keeping its `open` flag in step with the active state of its
 * scene object.
 */
#include "Scripts/menu/Menu.h"

#include "engine/scene/SceneObject.h"

namespace game {

void Menu::Open() {
    open = true;
    Object().SetActive(true);
}

void Menu::Close() {
    open = false;
    Object().SetActive(false);
}

void Menu::Describe(engine::Describer<Menu>& d) {
    d.Field("menuName", &Menu::menuName).Field("open", &Menu::open);
    d.Method("Open", &Menu::Open).Method("Close", &Menu::Close);
}

}  // namespace game
