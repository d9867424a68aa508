// The one object that outlives scene changes: the menu writes the player's choices into it, the game modes
// write their results, and the menu reads them back for the debrief. A second copy destroys itself.
#pragma once

#include <string>
#include <vector>

#include "engine/scene/Component.h"

namespace game {

class DataCarrier : public engine::Component {
public:
    // Found when the debrief is filled (the menu's manager, once the menu exists).
    engine::Handle<class MenuManager> MenuManager;
    bool isFreeplay = false, isMission = false, isDropMission = false;

    // Kills per target type.
    int mtlb = 0, mtlb6mb = 0, btr80 = 0, btr82 = 0, bmp2 = 0, t72 = 0, tutel = 0, infantry = 0, sniper = 0,
        tigr = 0, murom = 0, command = 0, humvee = 0, vab = 0, m113 = 0, abrams = 0;
    int MoneyEarned = 0;
    // Money per target type.
    int mtlbEarned = 0, mtlb6mbEarned = 0, btr80Earned = 0, btr82Earned = 0, bmp2Earned = 0, t72Earned = 0,
        tutelEarned = 0, infantryEarned = 0, sniperEarned = 0, tigrEarned = 0, muromEarned = 0,
        commandEarned = 0, humveeEarned = 0, vabEarned = 0, m113Earned = 0, abramsEarned = 0;
    bool hasStats = false;

    // Lock flags handed over by the menu (true = locked).
    std::vector<bool> unlockedWarheadKamikaze, unlockedWarheadBomber, unlockedWarheadLauncher,
        unlockedFirearm;
    bool lockedSwitchblade = false, lockedLancet = false;
    std::string callsign;
    int missionIndex = 0, sceneIndex = 0;
    std::string missionStatus;  // "SUCCESS", "FAILURE" or "FREEPLAY"

    // The live carrier, or null.
    static DataCarrier* GetInstance();

    void OnCreated() override;
    void OnDestroyed() override;

    // Menu side: fills the debrief panel from the results (only when there are any).
    void TransferValues();
    // Clears the results after a payout; lock flags and the callsign stay.
    void ResetValues();

    // The kill counter and the money counter of a vehicle type name ("T-72" -> t72, t72Earned), or null
    // for names that are not one of the fourteen types.
    int* KillsOfType(const std::string& vehicleType);
    int* EarnedOfType(const std::string& vehicleType);

    static void Describe(engine::Describer<DataCarrier>& d);
};

}  // namespace game
