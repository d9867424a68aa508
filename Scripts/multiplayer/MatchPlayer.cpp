/*
 * Turns events of one player into remote calls on its network view, and hands the calls that
 * arrive to the match manager. The sending methods name their receivers by string, and the
 * receivers run on this player's copy on the clients addressed. The ticket receivers act only
 * where IsMine is true, so a call sent to everyone takes effect on the owner's client alone.
 */
#include "Scripts/multiplayer/MatchPlayer.h"

#include "Scripts/multiplayer/GameManager.h"
#include "Scripts/multiplayer/StatsScript.h"
#include "engine/scene/SceneObject.h"

namespace game {

using engine::net::CallRecipients;

// Without a view the answer is false, so owner-only work is skipped.
bool MatchPlayer::IsMine() const {
    const engine::net::NetworkView* view = PV.Get();
    return view && view->IsMine();
}

// Looks the manager up on first use and again as long as none is found; callers must still test
// for null.
GameManager* MatchPlayer::Manager() {
    if (!manager) manager = engine::HandleTo(FindGameManager(GetScene()));
    return manager.Get();
}

// The method string has to match a name in DescribeShared or in the derived class's table.
void MatchPlayer::Send(const std::string& method, CallRecipients to,
                       const std::vector<engine::CallValue>& args, int actor) {
    if (!PV) PV = engine::HandleTo(Get<engine::net::NetworkView>());
    if (auto* view = PV.Get()) view->Call(method, to, args, actor);
}

// ---- kills and the kill feed ----

void MatchPlayer::AddKill() {
    StatsScript* s = stats.Get();
    if (!s) return;
    s->money += GameManager::kKillMoney;
    if (IsMine())
        if (GameManager* m = Manager()) m->playerMoney = s->money;
    // The kill is counted in SyncKills, not here, so that each client, including one that joins
    // later, counts it by the same path.
    Send("SyncKills", CallRecipients::EveryoneAndLateJoiners);
}

void MatchPlayer::SyncKills() {
    if (GameManager* m = Manager()) m->CountKill(stats.Get(), IsMine());
}

void MatchPlayer::KillFeedElement(std::string killer, std::string victim, std::string killerTeam) {
    if (GameManager* m = Manager()) m->AddKillToFeed(killer, victim, killerTeam);
}

void MatchPlayer::SendOutKillFeed(const std::string& killer, const std::string& victim,
                                  const std::string& killerTeam) {
    Send("KillFeedElement", CallRecipients::Everyone, {killer, victim, killerTeam});
}

// ---- tickets ----

void MatchPlayer::IntitateTicketSyncing(int soldier, int drone) {
    Send("SyncTickets", CallRecipients::Everyone, {soldier, drone});
}

void MatchPlayer::SyncTickets(int soldier, int drone) {
    if (!IsMine()) return;
    if (GameManager* m = Manager()) m->ApplyTickets(soldier, drone);
}

void MatchPlayer::SubtractTickets() {
    if (!IsMine()) return;
    // The side given to the constructor decides which pool pays.
    if (GameManager* m = Manager()) m->SubtractDeathCost(soldier_);
}

engine::SceneObject* MatchPlayer::GetMasterClientPlayer() {
    GameManager* m = Manager();
    return m ? m->MasterClientPlayer() : nullptr;
}

void MatchPlayer::DeathTicketLoss() {
    if (GameManager* m = Manager()) m->ChargeDeathToMaster();
}

void MatchPlayer::InitiateTicketSubtraction() {
    Send("SubtractTickets", CallRecipients::Everyone);
}

void MatchPlayer::MainMenu() {
    if (GameManager* m = Manager()) m->MainMenu();
}

}  // namespace game
