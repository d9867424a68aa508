/*
 * Turns the panel's counters into visible rows. A table of member pointers ties each target type's
 * kill count, money and row object together, and one loop in DisplayValues handles all types
 * alike. The counters have to be filled in before that call, because it reads them once and does
 * not follow later changes. The total money label is only registered here; DisplayValues does not
 * write it.
 */
#include "Scripts/modes/FreeplayStats.h"

#include <array>

#include "Scripts/modes/VehicleBriefElement.h"
#include "engine/scene/SceneObject.h"

namespace game {

namespace {

// Holds member pointers rather than values, so the table can be a compile-time constant shared by
// all panels; each is applied to the panel at hand.
struct Row {
    int FreeplayStats::*kills;
    int FreeplayStats::*earned;
    engine::Handle<engine::SceneObject> FreeplayStats::*element;
};

// A new type needs its three members, a line here and a larger array size. Too many lines for the
// size do not compile, but too few do, and leave null member pointers that the loop would then
// read through. Kills and money are both plain integers, so swapping them in a line also compiles
// and would show the money as the count.
constexpr std::array<Row, 16> kRows{{
    {&FreeplayStats::mtlb, &FreeplayStats::mtlbEarned, &FreeplayStats::mtlbElement},
    {&FreeplayStats::mtlb6mb, &FreeplayStats::mtlb6mbEarned, &FreeplayStats::mtlb6mbElement},
    {&FreeplayStats::btr80, &FreeplayStats::btr80Earned, &FreeplayStats::btr80Element},
    {&FreeplayStats::btr82, &FreeplayStats::btr82Earned, &FreeplayStats::btr82Element},
    {&FreeplayStats::bmp2, &FreeplayStats::bmp2Earned, &FreeplayStats::bmp2Element},
    {&FreeplayStats::t72, &FreeplayStats::t72Earned, &FreeplayStats::t72Element},
    {&FreeplayStats::tutel, &FreeplayStats::tutelEarned, &FreeplayStats::tutelElement},
    {&FreeplayStats::infantry, &FreeplayStats::infantryEarned, &FreeplayStats::infantryElement},
    {&FreeplayStats::sniper, &FreeplayStats::sniperEarned, &FreeplayStats::sniperElement},
    {&FreeplayStats::tigr, &FreeplayStats::tigrEarned, &FreeplayStats::tigrElement},
    {&FreeplayStats::murom, &FreeplayStats::muromEarned, &FreeplayStats::muromElement},
    {&FreeplayStats::command, &FreeplayStats::commandEarned, &FreeplayStats::commandElement},
    {&FreeplayStats::humvee, &FreeplayStats::humveeEarned, &FreeplayStats::humveeElement},
    {&FreeplayStats::vab, &FreeplayStats::vabEarned, &FreeplayStats::vabElement},
    {&FreeplayStats::m113, &FreeplayStats::m113Earned, &FreeplayStats::m113Element},
    {&FreeplayStats::abrams, &FreeplayStats::abramsEarned, &FreeplayStats::abramsElement},
}};

}  // namespace

// Rows are switched on here but never off, so calling it again after a count has dropped from 3 to
// 0 leaves that row visible with its old figures.
void FreeplayStats::DisplayValues() {
    for (const Row& r : kRows) {
        int count = this->*r.kills;
        // Money alone does not show a row: a type with earnings but no kills, as when damage is
        // paid, is passed over.
        if (count <= 0) continue;
        engine::SceneObject* row = (this->*r.element).Get();
        // A panel may lack the row for a type; the remaining types are still shown.
        if (!row) continue;
        row->SetActive(true);
        // The brief may sit below the row object, hence the search through its children. With 3
        // kills and 600 earned it receives 3 and 600, the sum for the type and not a price per
        // kill. A row without a brief is still shown, just not filled.
        if (auto* brief = row->FindInChildren<VehicleBriefElement>(true)) brief->Fill(count, this->*r.earned);
    }
}

// Counters, label and rows are each registered by name, independently of the table above, so a new
// type has to be added in both places.
void FreeplayStats::Describe(engine::Describer<FreeplayStats>& d) {
    d.Field("mtlb", &FreeplayStats::mtlb)
        .Field("mtlb6mb", &FreeplayStats::mtlb6mb)
        .Field("btr80", &FreeplayStats::btr80)
        .Field("btr82", &FreeplayStats::btr82)
        .Field("bmp2", &FreeplayStats::bmp2)
        .Field("t72", &FreeplayStats::t72)
        .Field("tutel", &FreeplayStats::tutel)
        .Field("infantry", &FreeplayStats::infantry)
        .Field("sniper", &FreeplayStats::sniper)
        .Field("tigr", &FreeplayStats::tigr)
        .Field("murom", &FreeplayStats::murom)
        .Field("command", &FreeplayStats::command)
        .Field("humvee", &FreeplayStats::humvee)
        .Field("vab", &FreeplayStats::vab)
        .Field("m113", &FreeplayStats::m113)
        .Field("abrams", &FreeplayStats::abrams)
        .Field("mtlbEarned", &FreeplayStats::mtlbEarned)
        .Field("mtlb6mbEarned", &FreeplayStats::mtlb6mbEarned)
        .Field("btr80Earned", &FreeplayStats::btr80Earned)
        .Field("btr82Earned", &FreeplayStats::btr82Earned)
        .Field("bmp2Earned", &FreeplayStats::bmp2Earned)
        .Field("t72Earned", &FreeplayStats::t72Earned)
        .Field("tutelEarned", &FreeplayStats::tutelEarned)
        .Field("infantryEarned", &FreeplayStats::infantryEarned)
        .Field("sniperEarned", &FreeplayStats::sniperEarned)
        .Field("tigrEarned", &FreeplayStats::tigrEarned)
        .Field("muromEarned", &FreeplayStats::muromEarned)
        .Field("commandEarned", &FreeplayStats::commandEarned)
        .Field("humveeEarned", &FreeplayStats::humveeEarned)
        .Field("vabEarned", &FreeplayStats::vabEarned)
        .Field("m113Earned", &FreeplayStats::m113Earned)
        .Field("abramsEarned", &FreeplayStats::abramsEarned)
        .Field("totalMoney", &FreeplayStats::totalMoney)
        .Field("mtlbElement", &FreeplayStats::mtlbElement)
        .Field("mtlb6mbElement", &FreeplayStats::mtlb6mbElement)
        .Field("btr80Element", &FreeplayStats::btr80Element)
        .Field("btr82Element", &FreeplayStats::btr82Element)
        .Field("bmp2Element", &FreeplayStats::bmp2Element)
        .Field("t72Element", &FreeplayStats::t72Element)
        .Field("tutelElement", &FreeplayStats::tutelElement)
        .Field("infantryElement", &FreeplayStats::infantryElement)
        .Field("sniperElement", &FreeplayStats::sniperElement)
        .Field("tigrElement", &FreeplayStats::tigrElement)
        .Field("muromElement", &FreeplayStats::muromElement)
        .Field("commandElement", &FreeplayStats::commandElement)
        .Field("humveeElement", &FreeplayStats::humveeElement)
        .Field("vabElement", &FreeplayStats::vabElement)
        .Field("m113Element", &FreeplayStats::m113Element)
        .Field("abramsElement", &FreeplayStats::abramsElement);
    // Registered by name as well, so the panel can be asked to show its rows without a direct call
    // in code.
    d.Method("DisplayValues", &FreeplayStats::DisplayValues);
}

}  // namespace game
