// The player's progress on the device: the stored keys the menu and the loadout read and write, and the
// two encodings of flag lists (true = locked): an integer bit mask for lock lists and a text of "0"/"1"
// characters for mission lists. Wraps the engine's preference store, which may be missing (a runtime built
// in code without it): then every read gives its default and writes are dropped.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class PreferenceStore;
class Runtime;
}  // namespace engine

namespace game {

namespace keys {
inline constexpr const char* Money = "Money";
inline constexpr const char* Callsign = "Callsign";
inline constexpr const char* KamikazeWarheadLockStatus = "KamikazeWarheadLockStatus";
inline constexpr const char* BomberWarheadLockStatus = "BomberWarheadLockStatus";
inline constexpr const char* LauncherWarheadLockStatus = "LauncherWarheadLockStatus";
inline constexpr const char* FirearmLockStatus = "FirearmLockStatus";
inline constexpr const char* DecalLockStatus = "DecalLockStatus";
inline constexpr const char* DetonatorLockStatus = "DetonatorLockStatus";
inline constexpr const char* SwitchbladePurchased = "SwitchbladePurchased";
inline constexpr const char* LancetPurchased = "LancetPurchased";
inline constexpr const char* DecalSelected = "DecalSelected";
inline constexpr const char* DetonatorSelected = "DetonatorSelected";
inline constexpr const char* KamikazeMissionsOne = "KamikazeMissionsOne";
inline constexpr const char* KamikazeMissionsTwo = "KamikazeMissionsTwo";
inline constexpr const char* KamikazeMissionsThree = "KamikazeMissionsThree";
inline constexpr const char* KamikazeMissionsFour = "KamikazeMissionsFour";
inline constexpr const char* BomberMissionsOne = "BomberMissionsOne";
inline constexpr const char* BomberMissionsTwo = "BomberMissionsTwo";
inline constexpr const char* FirstTimeOpening = "FirstTimeOpening";
inline constexpr const char* ApologyShown = "ApologyShown";
inline constexpr const char* NewDecalsSaved = "NewDecalsSaved";
inline constexpr const char* AdProviderIndex = "AdProviderIndex";
inline constexpr const char* MP_Round_Ended = "MP_Round_Ended";
inline constexpr const char* SmallArm = "SmallArm";
}  // namespace keys

class ProgressStore {
public:
    explicit ProgressStore(engine::PreferenceStore* store) : store_(store) {}
    // The running game's store (or none).
    static ProgressStore Of(engine::Runtime& runtime);

    bool Available() const { return store_ != nullptr; }
    bool Has(const std::string& key) const;
    int32_t GetInt(const std::string& key, int32_t defaultValue = 0) const;
    std::string GetString(const std::string& key, const std::string& defaultValue = "") const;
    void SetInt(const std::string& key, int32_t value);
    void SetString(const std::string& key, const std::string& value);
    void Flush();
    // Why the last save failed, in the player's words, or nothing.
    std::optional<std::string> SaveProblem() const;

    // Bit i set exactly when flag i is true; flags past 32 cannot be stored and are left out.
    static int32_t PackLocks(const std::vector<bool>& flags);
    static std::vector<bool> UnpackLocks(int32_t mask, int length);
    // Character i is "1" for a true flag, "0" otherwise.
    static std::string ToFlagString(const std::vector<bool>& flags);
    // Flag i is true exactly when character i is "1"; characters beyond `length` are ignored. A text
    // shorter than `length` (a list that grew since it was stored) takes the missing flags from
    // `fallback` when it has them, and false otherwise.
    static std::vector<bool> FromFlagString(const std::string& text, int length,
                                            const std::vector<bool>& fallback = {});

    // Lock lists under their key; an absent key unpacks as every flag false.
    void SaveLocks(const std::string& key, const std::vector<bool>& flags);  // flushes
    std::vector<bool> LoadLocks(const std::string& key, int length) const;
    // Clears flag (number - 1) of the stored mask; a number outside 1..32 changes nothing.
    void UnlockNumber(const std::string& key, int number);  // flushes

    // Mission lists under their key (no flush of their own); an absent key reads as all "0".
    void SaveBoolArray(const std::string& key, const std::vector<bool>& flags);
    std::vector<bool> LoadBoolArray(const std::string& key, int length,
                                    const std::vector<bool>& fallback = {}) const;

private:
    engine::PreferenceStore* store_;
};

}  // namespace game
