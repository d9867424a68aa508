/*
 * Keeps shared, immutable clips in a map keyed by name. Synthesised clips and decoded WAV files
 * all enter through the same insertion step, where a later clip replaces an earlier one of the
 * same name. The order of the loading calls therefore decides which clip a lookup returns.
 */
#include "engine/audio/ClipLibrary.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "engine/audio/ClipSynth.h"
#include "engine/audio/WavFile.h"

namespace engine::audio {

// A null clip is ignored. Replacing an entry drops only the library's reference, so a holder of
// the old pointer keeps that clip alive.
void ClipLibrary::Add(std::shared_ptr<const SoundClip> clip) {
    if (!clip) return;
    const std::string name = clip->Name();
    clips_[name] = std::move(clip);
}

std::shared_ptr<const SoundClip> ClipLibrary::Find(std::string_view name) const {
    // The map's transparent comparator lets a string_view be looked up without building a
    // std::string.
    auto it = clips_.find(name);
    return it == clips_.end() ? nullptr : it->second;
}

std::vector<std::string> ClipLibrary::Names() const {
    std::vector<std::string> out;
    for (auto& [name, clip] : clips_)
        out.push_back(name);
    return out;
}

void ClipLibrary::AddSynthesised() {
    // Made once per process: the clips never change, and every runtime (a test makes many) shares them.
    static const std::vector<std::shared_ptr<const SoundClip>> built = [] {
        std::vector<std::shared_ptr<const SoundClip>> all{SynthesiseRotorHum(), SynthesiseExplosion(),
                                                          SynthesiseGunshot(), SynthesiseUiClick()};
        for (auto& clip : SynthesiseSoldierKit())
            all.push_back(std::move(clip));
        return all;
    }();
    for (const auto& clip : built)
        Add(clip);
}

bool ClipLibrary::LoadWav(const std::string& path, const std::string& name, std::string& error) {
    auto clip = LoadWavFile(path, name, error);
    if (!clip) return false;
    Add(std::move(clip));
    return true;
}

int ClipLibrary::LoadDirectory(const std::string& dir, std::vector<std::string>& errors) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::directory_iterator it(dir, ec);
    if (ec) {
        errors.push_back(dir + ": cannot list the sound folder (" + ec.message() + ")");
        return 0;
    }
    std::vector<fs::path> files;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) break;
        std::string ext = it->path().extension().string();
        // Taking unsigned char matters: tolower on a negative char is undefined behaviour.
        std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
        if (ext == ".wav" && it->is_regular_file(ec)) files.push_back(it->path());
    }
    // Sorted so that two files differing only in extension case resolve the same way on every machine.
    std::sort(files.begin(), files.end());
    int loaded = 0;
    for (auto& f : files) {
        std::string error;
        // With "gun.WAV" and "gun.wav", byte order puts the capitals first, so "gun.wav" loads
        // last and keeps the name "gun", yet both count as loaded.
        if (LoadWav(f.string(), f.stem().string(), error))
            ++loaded;
        else
            errors.push_back(error);
    }
    return loaded;
}

}  // namespace engine::audio
