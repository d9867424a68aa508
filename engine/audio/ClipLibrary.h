// Sound clips by name: the synthesised set and WAV files loaded from the content. Sources name their clip
// and find it here when they start playing.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/SoundClip.h"

namespace engine::audio {

class ClipLibrary {
public:
    // Adds or replaces the clip under its own name.
    void Add(std::shared_ptr<const SoundClip> clip);
    // Null when no clip has that name.
    std::shared_ptr<const SoundClip> Find(std::string_view name) const;
    bool Contains(std::string_view name) const { return Find(name) != nullptr; }
    std::vector<std::string> Names() const;

    // Adds the synthesised clips (rotor hum, explosion, gunshot, UI click).
    void AddSynthesised();
    // Loads one WAV file as `name`. On a bad file returns false with the reason in `error`, and the
    // library keeps whatever it had under that name.
    bool LoadWav(const std::string& path, const std::string& name, std::string& error);
    // Loads every .wav file of `dir` (not its subfolders), each named after its file without the
    // extension. Bad files are skipped with their reasons in `errors`; returns how many loaded.
    int LoadDirectory(const std::string& dir, std::vector<std::string>& errors);

private:
    std::map<std::string, std::shared_ptr<const SoundClip>, std::less<>> clips_;
};

}  // namespace engine::audio
