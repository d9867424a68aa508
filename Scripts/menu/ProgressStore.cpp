/*
 * Reads and writes player progress through the engine's preference store and converts flag lists
 * to and from their stored forms. The instance methods check the store pointer first, and the lock
 * and mission list methods are built on them, so they inherit the same defaults when there is no
 * store. The static converters touch no store and can be used alone.
 */
#include "Scripts/menu/ProgressStore.h"

#include "engine/prefs/PreferenceSystem.h"

namespace game {

ProgressStore ProgressStore::Of(engine::Runtime& runtime) {
    return ProgressStore(engine::Preferences(runtime));
}

bool ProgressStore::Has(const std::string& key) const {
    return store_ && store_->HasKey(key);
}

int32_t ProgressStore::GetInt(const std::string& key, int32_t defaultValue) const {
    return store_ ? store_->GetInt(key, defaultValue) : defaultValue;
}

std::string ProgressStore::GetString(const std::string& key, const std::string& defaultValue) const {
    return store_ ? store_->GetString(key, defaultValue) : defaultValue;
}

void ProgressStore::SetInt(const std::string& key, int32_t value) {
    if (store_) store_->SetInt(key, value);
}

void ProgressStore::SetString(const std::string& key, const std::string& value) {
    if (store_) store_->SetString(key, value);
}

void ProgressStore::Flush() {
    if (store_) store_->Flush();
}

std::optional<std::string> ProgressStore::SaveProblem() const {
    return store_ ? store_->SaveProblem() : std::nullopt;
}

int32_t ProgressStore::PackLocks(const std::vector<bool>& flags) {
    uint32_t mask = 0;
    // The limit of 32 also keeps the shift defined. Flags {true, false, true} give 1 + 4 = 5.
    for (size_t i = 0; i < flags.size() && i < 32; ++i)
        if (flags[i]) mask |= 1u << i;
    // Flag 31 makes the stored number negative; UnpackLocks casts back to unsigned to recover the
    // same bits.
    return static_cast<int32_t>(mask);
}

std::vector<bool> ProgressStore::UnpackLocks(int32_t mask, int length) {
    // A negative length gives an empty list instead of converting to a huge size.
    std::vector<bool> flags(length > 0 ? static_cast<size_t>(length) : 0, false);
    const auto bits = static_cast<uint32_t>(mask);
    // Mask 5 with length 4 gives {true, false, true, false}. Flags from index 32 on stay false.
    for (size_t i = 0; i < flags.size() && i < 32; ++i)
        flags[i] = (bits >> i) & 1u;
    return flags;
}

std::string ProgressStore::ToFlagString(const std::vector<bool>& flags) {
    std::string text;
    text.reserve(flags.size());
    for (bool f : flags)
        text.push_back(f ? '1' : '0');
    return text;
}

std::vector<bool> ProgressStore::FromFlagString(const std::string& text, int length,
                                                const std::vector<bool>& fallback) {
    std::vector<bool> flags(length > 0 ? static_cast<size_t>(length) : 0, false);
    for (size_t i = 0; i < flags.size(); ++i) {
        // Text "10" with length 4 and fallback {false, false, true, true} gives {true, false,
        // true, true}: stored characters win, and the fallback fills only the tail.
        if (i < text.size())
            flags[i] = text[i] == '1';
        else if (i < fallback.size())
            flags[i] = fallback[i];
    }
    return flags;
}

void ProgressStore::SaveLocks(const std::string& key, const std::vector<bool>& flags) {
    SetInt(key, PackLocks(flags));
    Flush();
}

std::vector<bool> ProgressStore::LoadLocks(const std::string& key, int length) const {
    return UnpackLocks(GetInt(key, 0), length);
}

void ProgressStore::UnlockNumber(const std::string& key, int number) {
    if (number < 1 || number > 32) return;
    auto mask = static_cast<uint32_t>(GetInt(key, 0));
    // Numbers count from 1 and bits from 0, so number 3 clears bit 2 and mask 7 becomes 3.
    // Clearing an already clear bit is harmless.
    mask &= ~(1u << (number - 1));
    SetInt(key, static_cast<int32_t>(mask));
    Flush();
}

void ProgressStore::SaveBoolArray(const std::string& key, const std::vector<bool>& flags) {
    SetString(key, ToFlagString(flags));
}

std::vector<bool> ProgressStore::LoadBoolArray(const std::string& key, int length,
                                               const std::vector<bool>& fallback) const {
    // The fallback is not used for an absent key; it only completes a stored text that is too
    // short.
    if (!Has(key)) return std::vector<bool>(length > 0 ? static_cast<size_t>(length) : 0, false);
    return FromFlagString(GetString(key), length, fallback);
}

}  // namespace game
