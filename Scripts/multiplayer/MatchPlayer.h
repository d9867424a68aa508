// What a player's networked object in a match does alike for a drone pilot ("MP-Drone") and a soldier
// ("MP-Soldier"): its view and record, the kill reward and its sync to everyone, the kill feed and the
// ticket calls, each handed to the match manager where the rule lives.
#pragma once

#include <string>
#include <vector>

#include "engine/net/NetworkView.h"
#include "engine/scene/Component.h"

namespace game {

class GameManager;
class StatsScript;

class MatchPlayer : public engine::Component {
public:
    std::string Name;
    engine::Handle<engine::net::NetworkView> PV;
    engine::Handle<GameManager> manager;
    engine::Handle<StatsScript> stats;

    // True on the client that owns this player.
    bool IsMine() const;

    // ---- remote calls ----
    void SyncKills();
    void KillFeedElement(std::string killer, std::string victim, std::string killerTeam);
    void SyncTickets(int soldier, int drone);
    void SubtractTickets();

    // ---- operations ----
    void SendOutKillFeed(const std::string& killer, const std::string& victim, const std::string& killerTeam);
    // The kill reward, on the killer's own client; everyone then counts the kill.
    void AddKill();
    void IntitateTicketSyncing(int soldier, int drone);
    // The master client's own player object (drones first, then soldiers), or null.
    engine::SceneObject* GetMasterClientPlayer();
    void DeathTicketLoss();
    void InitiateTicketSubtraction();
    void MainMenu();

    // The view, the record and the calls above, in a player class's table.
    template <class T>
    static void DescribeShared(engine::Describer<T>& d) {
        d.Field("PV", &MatchPlayer::PV).Field("stats", &MatchPlayer::stats);
        d.Method("SyncKills", &MatchPlayer::SyncKills)
            .Method("KillFeedElement", &MatchPlayer::KillFeedElement)
            .Method("SyncTickets", &MatchPlayer::SyncTickets)
            .Method("SubtractTickets", &MatchPlayer::SubtractTickets)
            .Method("AddKill", &MatchPlayer::AddKill)
            .Method("IntitateTicketSyncing", &MatchPlayer::IntitateTicketSyncing)
            .Method("DeathTicketLoss", &MatchPlayer::DeathTicketLoss)
            .Method("InitiateTicketSubtraction", &MatchPlayer::InitiateTicketSubtraction)
            .Method("MainMenu", &MatchPlayer::MainMenu);
    }

protected:
    // `soldier`: which side's pool a death of this player costs.
    explicit MatchPlayer(bool soldier) : soldier_(soldier) {}
    void Send(const std::string& method, engine::net::CallRecipients to,
              const std::vector<engine::CallValue>& args = {}, int actor = 0);
    GameManager* Manager();

private:
    bool soldier_;
};

}  // namespace game
