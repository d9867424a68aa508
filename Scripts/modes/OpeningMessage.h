// The language chooser of the one-time opening message: one highlight and one text panel per language.
#pragma once

#include <string>
#include <vector>

#include "engine/scene/Component.h"

namespace game {

class OpeningMessage : public engine::Component {
public:
    engine::Handle<engine::SceneObject> selection_English, selection_Russian, selection_Ukrainian,
        selection_Spanish, selection_French;
    engine::Handle<engine::SceneObject> text_English, text_Russian, text_Ukrainian, text_Spanish, text_French;
    std::vector<engine::Handle<engine::SceneObject>> allElements;  // every highlight and panel

    // "English", "Russian", "Ukrainian", "Spanish" or "French"; any other text leaves everything hidden.
    void SelectTextLanguage(const std::string& language);

    static void Describe(engine::Describer<OpeningMessage>& d);
};

}  // namespace game
