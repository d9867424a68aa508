// A text field: a tap focuses it and opens text entry (the on-screen keyboard on phones); typed text is
// appended, Backspace removes the last character, Return or a tap elsewhere ends the edit. In password
// mode the label shows one mask character per character typed, never the text itself.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/scene/Handle.h"
#include "engine/ui/EventBinding.h"
#include "engine/ui/TextLabel.h"
#include "engine/ui/WidgetPart.h"

namespace engine::ui {

class TextInput : public WidgetPart {
public:
    bool interactable = true;
    std::string text;
    bool password = false;
    std::string maskCharacter = "*";
    int characterLimit = 0;                    // 0: no limit
    Handle<TextLabel> textLabel;               // shows the text (masked in password mode)
    Handle<SceneObject> placeholder;           // shown while the field is empty
    std::vector<EventBinding> onValueChanged;  // receives the text after every change
    std::vector<EventBinding> onEndEdit;       // receives the text when editing ends
    std::vector<std::function<void(const std::string&)>> endEditListeners;

    static void Describe(engine::Describer<TextInput>& d);
    void SetText(std::string t);
    // What the label shows: the text, or the mask in password mode.
    std::string DisplayText() const;
    bool Focused() const { return focused_; }

    // Called by the UI system.
    void BeginEdit();
    void EndEdit();
    void Type(const std::string& typed);
    void Backspace();

    void BeforeLayout(UiSystem&) override;
    void Draw(WidgetDrawContext& ctx) override;
    bool BlocksPointer() const override { return true; }
    bool IsControl() const override { return true; }
    bool IsInteractable() const override { return interactable; }
    void OnTap(const PointerEvent&) override { BeginEdit(); }

private:
    void Changed();
    bool focused_ = false;
};

}  // namespace engine::ui
