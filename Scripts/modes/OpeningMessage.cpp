/*
 * Switches the message to one language by hiding all elements and then showing that language's
 * highlight and panel. A fixed table ties each language name to its two handles, so one loop
 * serves them all. The choice itself is not stored.
 */
#include "Scripts/modes/OpeningMessage.h"

#include "engine/scene/SceneObject.h"

namespace game {

void OpeningMessage::SelectTextLanguage(const std::string& language) {
    // Hiding comes first because the chosen pair is in this list too and would otherwise be hidden
    // again. An element left out of the list would stay visible after a change of language.
    for (const engine::Handle<engine::SceneObject>& element : allElements)
        if (engine::SceneObject* o = element.Get()) o->SetActive(false);

    struct Language {
        const char* name;
        // Pointers to members, not handles, let one static table serve every instance; this->*
        // picks the handle of the current one.
        engine::Handle<engine::SceneObject> OpeningMessage::*selection;
        engine::Handle<engine::SceneObject> OpeningMessage::*text;
    };
    static const Language kLanguages[] = {
        {"English", &OpeningMessage::selection_English, &OpeningMessage::text_English},
        {"Russian", &OpeningMessage::selection_Russian, &OpeningMessage::text_Russian},
        {"Ukrainian", &OpeningMessage::selection_Ukrainian, &OpeningMessage::text_Ukrainian},
        {"Spanish", &OpeningMessage::selection_Spanish, &OpeningMessage::text_Spanish},
        {"French", &OpeningMessage::selection_French, &OpeningMessage::text_French},
    };
    for (const Language& l : kLanguages) {
        // The comparison is exact, so "french" matches no row.
        if (language != l.name) continue;
        if (engine::SceneObject* o = (this->*l.selection).Get()) o->SetActive(true);
        if (engine::SceneObject* o = (this->*l.text).Get()) o->SetActive(true);
    }
}

void OpeningMessage::Describe(engine::Describer<OpeningMessage>& d) {
    d.Field("selection_English", &OpeningMessage::selection_English)
        .Field("selection_Russian", &OpeningMessage::selection_Russian)
        .Field("selection_Ukrainian", &OpeningMessage::selection_Ukrainian)
        .Field("selection_Spanish", &OpeningMessage::selection_Spanish)
        .Field("selection_French", &OpeningMessage::selection_French)
        .Field("text_English", &OpeningMessage::text_English)
        .Field("text_Russian", &OpeningMessage::text_Russian)
        .Field("text_Ukrainian", &OpeningMessage::text_Ukrainian)
        .Field("text_Spanish", &OpeningMessage::text_Spanish)
        .Field("text_French", &OpeningMessage::text_French)
        .Field("allElements", &OpeningMessage::allElements);
    d.Method("SelectTextLanguage", &OpeningMessage::SelectTextLanguage);
}

}  // namespace game
