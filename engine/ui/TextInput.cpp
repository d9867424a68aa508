/*
 * Holds the text of an editable field and reports changes and the end of an edit. Type drops line
 * breaks and tabs and goes through SetText, which applies the limit; Backspace edits the text
 * directly. Both report through Changed when the text differs. BeforeLayout then copies the result
 * to the label and placeholder, and Draw adds the caret while the field is focused.
 */
#include "engine/ui/TextInput.h"

#include "engine/scene/SceneObject.h"
#include "engine/ui/Widget.h"
#include "engine/ui/WidgetDrawContext.h"

namespace engine::ui {

void TextInput::Describe(engine::Describer<TextInput>& d) {
    d.Field("interactable", &TextInput::interactable)
        .Field("text", &TextInput::text)
        .Field("password", &TextInput::password)
        .Field("maskCharacter", &TextInput::maskCharacter)
        .Field("characterLimit", &TextInput::characterLimit)
        .Field("textLabel", &TextInput::textLabel)
        .Field("placeholder", &TextInput::placeholder)
        .Field("onValueChanged", &TextInput::onValueChanged)
        .Field("onEndEdit", &TextInput::onEndEdit);
    d.Method("SetText", &TextInput::SetText);
}

void TextInput::SetText(std::string t) {
    if (characterLimit > 0) {
        // The limit counts code points, not bytes: with a limit of 3, "héllo" becomes "hél", which
        // is 4 bytes.
        std::u32string cps = DecodeUtf8(t);
        if (static_cast<int>(cps.size()) > characterLimit) {
            cps.resize(static_cast<size_t>(characterLimit));
            t = EncodeUtf8(cps);
        }
    }
    if (t == text) return;
    text = std::move(t);
    Changed();
}

std::string TextInput::DisplayText() const {
    if (!password) return text;
    std::string masked;
    size_t n = DecodeUtf8(text).size();
    for (size_t i = 0; i < n; ++i)
        masked += maskCharacter;
    return masked;
}

void TextInput::BeginEdit() {
    if (!interactable) return;
    focused_ = true;
}

void TextInput::EndEdit() {
    if (!focused_) return;
    // Cleared before the callbacks, so a nested EndEdit returns at once.
    focused_ = false;
    InvokeBindings(onEndEdit, text);
    // Copied because a listener may add or remove listeners while the loop runs.
    auto listeners = endEditListeners;
    for (auto& l : listeners)
        l(text);
}

void TextInput::Type(const std::string& typed) {
    std::string clean;
    // Bytes of multi-byte characters are all 0x80 or above, so a bytewise filter cannot split one.
    for (char c : typed)
        if (c != '\n' && c != '\r' && c != '\t') clean += c;
    if (clean.empty()) return;
    SetText(text + clean);
}

void TextInput::Backspace() {
    std::u32string cps = DecodeUtf8(text);
    if (cps.empty()) return;
    cps.pop_back();
    text = EncodeUtf8(cps);
    Changed();
}

void TextInput::Changed() {
    InvokeBindings(onValueChanged, text);
}

void TextInput::BeforeLayout(UiSystem&) {
    if (TextLabel* label = textLabel.Get()) label->text = DisplayText();
    if (SceneObject* p = placeholder.Get())
        if (p->ActiveSelf() != text.empty()) p->SetActive(text.empty());
}

void TextInput::Draw(WidgetDrawContext& ctx) {
    if (!focused_) return;
    // A caret after the text shows where typing goes.
    const Widget& w = ctx.GetWidget();
    float x = w.LocalMin().x + 12;
    if (TextLabel* label = textLabel.Get())
        if (Widget* lw = label->GetWidget()) {
            // The label has its own frame, so its left edge goes through screen coordinates into
            // this widget's frame before the text width is added.
            Vec2 end = lw->LocalToScreen(Vec2(lw->LocalMin().x, 0));
            x = w.ScreenToLocal(end).x + label->MeasuredSize().x + 4;
        }
    float h = w.LocalSize().y * 0.6f, cy = (w.LocalMin().y + w.LocalMax().y) * 0.5f;
    ctx.Rect(Vec2(x, cy - h * 0.5f), Vec2(x + 3, cy + h * 0.5f), Vec4(1, 1, 1, 0.9f));
}

}  // namespace engine::ui
