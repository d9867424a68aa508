/*
 * Keeps one carrier alive across scene changes and moves its results into the debrief panel. The
 * first carrier created registers itself in g_live and is kept; a later one finds it there and
 * destroys its own object. Results gather in plain counters, reached by vehicle type name through
 * KillsOfType and EarnedOfType. TransferValues copies them to the panel once hasStats is set, and
 * ResetValues clears them afterwards, so the transfer has to come first. Two tables of member
 * pointers tie names, counters and panel fields together.
 */
#include "Scripts/modes/DataCarrier.h"

#include "Scripts/menu/MenuManager.h"

#include <array>
#include <string_view>

#include "Scripts/modes/FreeplayStats.h"
#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/Scene.h"

namespace game {

namespace {

// Held weakly so a carrier torn down without its hooks (a runtime going away) never leaves a dangling
// pointer behind.
engine::Handle<DataCarrier> g_live;

// Pairs a kill counter and a money counter here with the two panel fields that show them.
// TransferValues and ResetValues both walk this table, so a counter without a row is neither shown
// nor cleared. The array size must equal the number of rows, since a spare element would hold null
// member pointers.
struct Tally {
    int DataCarrier::*kills;
    int DataCarrier::*earned;
    int FreeplayStats::*panelKills;
    int FreeplayStats::*panelEarned;
};

// The sixteen tallies the debrief copies over, name for name.
constexpr std::array<Tally, 16> kTallies{{
    {&DataCarrier::mtlb, &DataCarrier::mtlbEarned, &FreeplayStats::mtlb, &FreeplayStats::mtlbEarned},
    {&DataCarrier::mtlb6mb, &DataCarrier::mtlb6mbEarned, &FreeplayStats::mtlb6mb,
     &FreeplayStats::mtlb6mbEarned},
    {&DataCarrier::btr80, &DataCarrier::btr80Earned, &FreeplayStats::btr80, &FreeplayStats::btr80Earned},
    {&DataCarrier::btr82, &DataCarrier::btr82Earned, &FreeplayStats::btr82, &FreeplayStats::btr82Earned},
    {&DataCarrier::bmp2, &DataCarrier::bmp2Earned, &FreeplayStats::bmp2, &FreeplayStats::bmp2Earned},
    {&DataCarrier::t72, &DataCarrier::t72Earned, &FreeplayStats::t72, &FreeplayStats::t72Earned},
    {&DataCarrier::tutel, &DataCarrier::tutelEarned, &FreeplayStats::tutel, &FreeplayStats::tutelEarned},
    {&DataCarrier::infantry, &DataCarrier::infantryEarned, &FreeplayStats::infantry,
     &FreeplayStats::infantryEarned},
    {&DataCarrier::sniper, &DataCarrier::sniperEarned, &FreeplayStats::sniper, &FreeplayStats::sniperEarned},
    {&DataCarrier::tigr, &DataCarrier::tigrEarned, &FreeplayStats::tigr, &FreeplayStats::tigrEarned},
    {&DataCarrier::murom, &DataCarrier::muromEarned, &FreeplayStats::murom, &FreeplayStats::muromEarned},
    {&DataCarrier::command, &DataCarrier::commandEarned, &FreeplayStats::command,
     &FreeplayStats::commandEarned},
    {&DataCarrier::humvee, &DataCarrier::humveeEarned, &FreeplayStats::humvee, &FreeplayStats::humveeEarned},
    {&DataCarrier::vab, &DataCarrier::vabEarned, &FreeplayStats::vab, &FreeplayStats::vabEarned},
    {&DataCarrier::m113, &DataCarrier::m113Earned, &FreeplayStats::m113, &FreeplayStats::m113Earned},
    {&DataCarrier::abrams, &DataCarrier::abramsEarned, &FreeplayStats::abrams, &FreeplayStats::abramsEarned},
}};

// Links the name a vehicle goes by to its counters, which often have another name: "M1A1" counts
// as abrams and "HMMWV" as humvee. Infantry and snipers have no row, so their counters are reached
// directly.
struct VehicleTally {
    std::string_view name;
    int DataCarrier::*kills;
    int DataCarrier::*earned;
};

// Vehicle type name -> its pair of counters.
constexpr std::array<VehicleTally, 14> kVehicleTallies{{
    {"BMP-2", &DataCarrier::bmp2, &DataCarrier::bmp2Earned},
    {"BTR-80", &DataCarrier::btr80, &DataCarrier::btr80Earned},
    {"BTR-82", &DataCarrier::btr82, &DataCarrier::btr82Earned},
    {"Command Post", &DataCarrier::command, &DataCarrier::commandEarned},
    {"GAZ Tigr", &DataCarrier::tigr, &DataCarrier::tigrEarned},
    {"HMMWV", &DataCarrier::humvee, &DataCarrier::humveeEarned},
    {"M113", &DataCarrier::m113, &DataCarrier::m113Earned},
    {"M1A1", &DataCarrier::abrams, &DataCarrier::abramsEarned},
    {"MT-LB", &DataCarrier::mtlb, &DataCarrier::mtlbEarned},
    {"MT-LB 6MB", &DataCarrier::mtlb6mb, &DataCarrier::mtlb6mbEarned},
    {"Murom-P", &DataCarrier::murom, &DataCarrier::muromEarned},
    {"T-72", &DataCarrier::t72, &DataCarrier::t72Earned},
    {"TUTEL", &DataCarrier::tutel, &DataCarrier::tutelEarned},
    {"VAB", &DataCarrier::vab, &DataCarrier::vabEarned},
}};

// Looks for an exact match, case and punctuation included: "T-72" is found, "T72" is not. The
// result points into the static table, so it stays valid after the call.
const VehicleTally* FindVehicleTally(const std::string& vehicleType) {
    for (const VehicleTally& t : kVehicleTallies)
        if (t.name == vehicleType) return &t;
    return nullptr;
}

}  // namespace

// A carrier already being destroyed may still be reachable through the handle; it counts as none,
// so nobody writes results into an object about to vanish.
DataCarrier* DataCarrier::GetInstance() {
    DataCarrier* live = g_live.Get();
    return live && !live->IsDestroying() ? live : nullptr;
}

// Decides which carrier survives. The registered one wins over a newcomer, whatever values the
// newcomer was authored with.
void DataCarrier::OnCreated() {
    DataCarrier* live = GetInstance();
    // Returning before the registration below matters: a duplicate that took over g_live would
    // leave the results in a carrier no one can find.
    if (live && live != this) {
        // A scene that brings its own carrier (the menu, reloaded) loses it to the one holding the results.
        GetScene().Destroy(&Object());
        return;
    }
    g_live = engine::HandleTo(this);
    // Applies to the whole scene object, so whatever else sits on it outlives the scene too.
    GetScene().KeepAcrossScenes(&Object());
}

void DataCarrier::OnDestroyed() {
    // A rejected duplicate also comes through here, and it must not clear the link to the
    // surviving carrier.
    if (g_live.Get() == this) g_live.Reset();
}

// Copies the results and does not clear them, so a second call before ResetValues shows the same
// figures again.
void DataCarrier::TransferValues() {
    if (!hasStats) return;
    // Searches the scene on each call and keeps no link, because the carrier outlives the panel's
    // scene.
    FreeplayStats* panel = GetScene().FindComponent<FreeplayStats>(true);
    if (!panel) {
        engine::log::Warning("DataCarrier: the scene has no debrief panel to show the results on");
        return;
    }
    panel->Object().SetActive(true);
    // Plain assignment, not addition: whatever the panel held before is replaced, zeros included.
    for (const Tally& t : kTallies) {
        panel->*t.panelKills = this->*t.kills;
        panel->*t.panelEarned = this->*t.earned;
    }
    if (auto* total = panel->totalMoney.Get()) total->SetText(engine::FormatInt(MoneyEarned));
    // The menu's money in transit becomes the payout.
    if (!MenuManager) MenuManager = engine::HandleTo(GetScene().FindComponent<game::MenuManager>());
    // The type needs its game:: prefix here because the field MenuManager hides the class of the
    // same name. The amount is set, not added, so repeating the transfer does not double the
    // payout.
    if (game::MenuManager* manager = MenuManager.Get()) manager->MoneyInTransit = MoneyEarned;
    // Comes last, once the panel's fields hold the new figures.
    panel->DisplayValues();
}

// Puts the carrier back to its state before a run. The mode flags, mission choice and scene index
// go as well, so the menu's choices for the next run must be written after this call.
void DataCarrier::ResetValues() {
    isFreeplay = isMission = isDropMission = false;
    for (const Tally& t : kTallies) {
        this->*t.kills = 0;
        this->*t.earned = 0;
    }
    MoneyEarned = 0;
    // From here TransferValues does nothing until new results are marked.
    hasStats = false;
    missionStatus.clear();
    missionIndex = 0;
    sceneIndex = 0;
}

// Returns the counter itself, so a caller can add to it in place: the pointer for "T-72" leads to
// t72. It is valid only as long as this carrier, and it is null for an unknown name, so check it
// before use.
int* DataCarrier::KillsOfType(const std::string& vehicleType) {
    const VehicleTally* t = FindVehicleTally(vehicleType);
    return t ? &(this->*t->kills) : nullptr;
}

// The money twin of KillsOfType. It leaves MoneyEarned alone, so whoever adds to the counter must
// add the same amount to the total.
int* DataCarrier::EarnedOfType(const std::string& vehicleType) {
    const VehicleTally* t = FindVehicleTally(vehicleType);
    return t ? &(this->*t->earned) : nullptr;
}

// The tables above and this list are separate: a new counter needs an entry in each.
void DataCarrier::Describe(engine::Describer<DataCarrier>& d) {
    d.Field("MenuManager", &DataCarrier::MenuManager)
        .Field("isFreeplay", &DataCarrier::isFreeplay)
        .Field("isMission", &DataCarrier::isMission)
        .Field("isDropMission", &DataCarrier::isDropMission)
        .Field("mtlb", &DataCarrier::mtlb)
        .Field("mtlb6mb", &DataCarrier::mtlb6mb)
        .Field("btr80", &DataCarrier::btr80)
        .Field("btr82", &DataCarrier::btr82)
        .Field("bmp2", &DataCarrier::bmp2)
        .Field("t72", &DataCarrier::t72)
        .Field("tutel", &DataCarrier::tutel)
        .Field("infantry", &DataCarrier::infantry)
        .Field("sniper", &DataCarrier::sniper)
        .Field("tigr", &DataCarrier::tigr)
        .Field("murom", &DataCarrier::murom)
        .Field("command", &DataCarrier::command)
        .Field("humvee", &DataCarrier::humvee)
        .Field("vab", &DataCarrier::vab)
        .Field("m113", &DataCarrier::m113)
        .Field("abrams", &DataCarrier::abrams)
        .Field("MoneyEarned", &DataCarrier::MoneyEarned)
        .Field("mtlbEarned", &DataCarrier::mtlbEarned)
        .Field("mtlb6mbEarned", &DataCarrier::mtlb6mbEarned)
        .Field("btr80Earned", &DataCarrier::btr80Earned)
        .Field("btr82Earned", &DataCarrier::btr82Earned)
        .Field("bmp2Earned", &DataCarrier::bmp2Earned)
        .Field("t72Earned", &DataCarrier::t72Earned)
        .Field("tutelEarned", &DataCarrier::tutelEarned)
        .Field("infantryEarned", &DataCarrier::infantryEarned)
        .Field("sniperEarned", &DataCarrier::sniperEarned)
        .Field("tigrEarned", &DataCarrier::tigrEarned)
        .Field("muromEarned", &DataCarrier::muromEarned)
        .Field("commandEarned", &DataCarrier::commandEarned)
        .Field("humveeEarned", &DataCarrier::humveeEarned)
        .Field("vabEarned", &DataCarrier::vabEarned)
        .Field("m113Earned", &DataCarrier::m113Earned)
        .Field("abramsEarned", &DataCarrier::abramsEarned)
        .Field("hasStats", &DataCarrier::hasStats)
        .Field("unlockedWarheadKamikaze", &DataCarrier::unlockedWarheadKamikaze)
        .Field("unlockedWarheadBomber", &DataCarrier::unlockedWarheadBomber)
        .Field("unlockedWarheadLauncher", &DataCarrier::unlockedWarheadLauncher)
        .Field("unlockedFirearm", &DataCarrier::unlockedFirearm)
        .Field("lockedSwitchblade", &DataCarrier::lockedSwitchblade)
        .Field("lockedLancet", &DataCarrier::lockedLancet)
        .Field("callsign", &DataCarrier::callsign)
        .Field("missionIndex", &DataCarrier::missionIndex)
        .Field("sceneIndex", &DataCarrier::sceneIndex)
        .Field("missionStatus", &DataCarrier::missionStatus);
    d.Method("TransferValues", &DataCarrier::TransferValues).Method("ResetValues", &DataCarrier::ResetValues);
}

}  // namespace game
