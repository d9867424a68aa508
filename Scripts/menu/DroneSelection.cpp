/*
 * Drives the picture carousels for choosing a drone type, an entry within that type and, in
 * matches, a firearm. On the first frame it loads the locks from the progress store, marks the
 * pictures with them and shows a starting choice; the arrow methods then step to the next unlocked
 * entry. Each drone choice passes through DroneTypeSetter to the controllers of the modes whose
 * flags are set. The two current indices, type and entry, are shared by all the drone methods, so
 * they must be up to date before that call.
 */
#include "Scripts/menu/DroneSelection.h"

#include "Scripts/menu/ProgressStore.h"
#include "Scripts/menu/WarheadMenu.h"
#include "Scripts/modes/Freeplay.h"
#include "Scripts/modes/MissionScript.h"
#include "Scripts/shared/ItemNames.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/SceneObject.h"

namespace game {

namespace {

// Accepts any index, including -1 for no choice; an index out of range or an empty handle gives
// null.
engine::SceneObject* PictureAt(const DroneSelection::ObjectList& list, int index) {
    return index >= 0 && index < static_cast<int>(list.size()) ? list[index].Get() : nullptr;
}

WarheadMenu* EntryAt(const DroneSelection::ObjectList& list, int index) {
    engine::SceneObject* o = PictureAt(list, index);
    return o ? o->Get<WarheadMenu>() : nullptr;
}

// Leaves the picture at index active and hides the others. An index outside the list, such as -1,
// hides them all.
void ShowOnly(const DroneSelection::ObjectList& list, int index) {
    for (size_t i = 0; i < list.size(); ++i)
        if (auto* o = list[i].Get()) o->SetActive(static_cast<int>(i) == index);
}

// These entries carry their own figures and have no sub-list, so their sliders are filled from the
// main picture itself.
bool IsLoiteringEntry(const WarheadMenu* e) {
    return e && (e->isSwitchbladeMenu || e->isLancetMenu);
}

void SetSlider(const DroneSelection::SliderHandle& slider, float value) {
    if (auto* s = slider.Get()) s->SetValue(value);
}

// Brings a value into 0 to count - 1, also when it is negative, where the C++ remainder is
// negative too: for -1 and 5 it computes -1, then 4, then 4. The count must not be zero, which is
// why callers return early on an empty list.
int Wrap(int value, int count) {
    return ((value % count) + count) % count;
}

// Sends the drone type text through the controller's reflected operation, so any mode controller that
// offers SetDroneType can receive it.
void SendDroneType(engine::Component& receiver, std::string_view type) {
    const engine::MethodInfo* m = receiver.Type().FindMethod("SetDroneType");
    // A receiver without the operation is skipped silently.
    if (m) m->invoke(&receiver, engine::Arg(std::string(type)));
}

// Writes a field by name through reflection, passing the number as JSON the way loaded data would
// be read. A type that has no field of that name is left alone.
void SetIntField(engine::Component& receiver, const char* name, int value) {
    if (const engine::FieldInfo* f = receiver.Type().FindField(name)) {
        engine::LoadContext ctx;
        f->read(&receiver, engine::Json(value), ctx, std::string("/") + name);
    }
}

}  // namespace

void DroneSelection::OnFirstFrame() {
    // The match manager is looked up before the drone carousels start, so their first choice reaches it
    // too; looked up after them, the manager would hold no drone type until the player touched an arrow.
    if (isMultiplayer && !gameManager)
        if (engine::SceneObject* o = GetScene().FindByName("Game Manager", true))
            for (const auto& c : o->Components())
                if (c->Type().FindMethod("SetDroneType")) {
                    // The first component that offers SetDroneType is taken as the match manager;
                    // the rest are not looked at.
                    gameManager = engine::Handle<engine::Component>(c);
                    break;
                }
    if (!isHumanOnly) {
        // Order matters here: UnlockMainDroneMenu reads the launcher locks to decide on type 2,
        // and InitializeSubDrones looks for the first launcher picture not marked locked, so the
        // locks have to be loaded and applied first.
        AddUnlockedKamikaze();
        AddUnlockedBomber();
        AddUnlockedLauncher();
        UnlockMainDroneMenu();
        InitializeDrones();
        InitializeSubDrones();
    }
    if (isMultiplayer) {
        AddUnlockedWeapons();
        InitializeHumanWeapon();
    }
}

// ---- store ----

std::vector<bool> DroneSelection::LoadKamikazeLockStatus() {
    // In these lists true means locked, although the members that receive them are called
    // unlocked_; ApplyLocks copies the values straight into isLocked.
    return ProgressStore::Of(GetRuntime()).LoadLocks(keys::KamikazeWarheadLockStatus, 4);
}
std::vector<bool> DroneSelection::LoadBomberLockStatus() {
    return ProgressStore::Of(GetRuntime()).LoadLocks(keys::BomberWarheadLockStatus, 4);
}
std::vector<bool> DroneSelection::LoadLauncherLockStatus() {
    return ProgressStore::Of(GetRuntime()).LoadLocks(keys::LauncherWarheadLockStatus, 2);
}
std::vector<bool> DroneSelection::LoadFirearmLockStatus() {
    return ProgressStore::Of(GetRuntime()).LoadLocks(keys::FirearmLockStatus, 4);
}

// Stops at the shorter of the two lists, so a picture without a stored lock keeps the isLocked
// value it already had.
void DroneSelection::ApplyLocks(const std::vector<bool>& locks, const ObjectList& pictures) {
    for (size_t i = 0; i < pictures.size() && i < locks.size(); ++i)
        if (WarheadMenu* e = EntryAt(pictures, static_cast<int>(i))) e->isLocked = locks[i];
}

void DroneSelection::AddUnlockedKamikaze() {
    unlocked_Kamikaze = LoadKamikazeLockStatus();
    ApplyLocks(unlocked_Kamikaze, kamikaze_drone_pictures);
}
void DroneSelection::AddUnlockedBomber() {
    unlocked_Bomber = LoadBomberLockStatus();
    ApplyLocks(unlocked_Bomber, bomber_drone_pictures);
}
void DroneSelection::AddUnlockedLauncher() {
    unlocked_Launcher = LoadLauncherLockStatus();
    ApplyLocks(unlocked_Launcher, launcher_drone_pictures);
}
void DroneSelection::AddUnlockedWeapons() {
    unlocked_weapons = LoadFirearmLockStatus();
    ApplyLocks(unlocked_weapons, weapon_pictures);
}

// ---- drone types ----

bool DroneSelection::DroneTemplateAvailable(int type) const {
    // Type 0 is available without a lookup, so there is always one type to fall back on.
    if (type == 0) return true;
    std::string name =
        type >= 0 && type < static_cast<int>(droneTemplates.size()) ? droneTemplates[type] : "";
    // In a mission, types 2 to 4 take their template from the mission script, replacing the name
    // from droneTemplates even if the script's is empty. Type 1 keeps the name from the list.
    if (const MissionScript* mission = missionScript.Get(); mission && isKamikaze) {
        if (type == 2) name = mission->launcherDrone;
        if (type == 3) name = mission->switchblade;
        if (type == 4) name = mission->lancet;
    }
    // An empty name, whether from a short list or unset data, counts as not available.
    return !name.empty() && GetRuntime().Content().HasTemplate(name);
}

void DroneSelection::UnlockMainDroneMenu() {
    // Missing entries are added as locked; values already in the list are kept.
    if (unlocked_Drones.size() < 5) unlocked_Drones.resize(5, true);
    ProgressStore store = ProgressStore::Of(GetRuntime());
    bool anyRocket = false;
    // One unlocked launcher entry is enough to open type 2. An empty list leaves it closed.
    for (bool locked : unlocked_Launcher)
        anyRocket = anyRocket || !locked;
    const bool unlock[5] = {
        true,
        true,
        anyRocket,
        store.Has(keys::SwitchbladePurchased) && store.GetInt(keys::SwitchbladePurchased) == 1,
        store.Has(keys::LancetPurchased) && store.GetInt(keys::LancetPurchased) == 1,
    };
    // There are three outcomes: unlocked and available clears the lock, not available sets it, and
    // available but not yet unlocked keeps the value the list already held.
    for (int type = 0; type < 5; ++type) {
        // A type bought before its drone is in the game stays shown as locked rather than launching nothing.
        if (unlock[type] && DroneTemplateAvailable(type))
            unlocked_Drones[type] = false;
        else if (!DroneTemplateAvailable(type))
            unlocked_Drones[type] = true;
        if (WarheadMenu* e = EntryAt(main_drone_pictures, type)) e->isLocked = unlocked_Drones[type];
    }
}

// An index outside the list counts as locked, so the carousel cannot settle on it. Type 0 is
// answered before the range check and stays open even with an empty list.
bool DroneSelection::TypeLocked(int type) const {
    if (type == 0) return false;
    return type < 0 || type >= static_cast<int>(unlocked_Drones.size()) || unlocked_Drones[type];
}

void DroneSelection::ShowSubmenus() {
    // Hiding comes first and showing last, so an object listed under several types ends up visible
    // if the current type uses it.
    for (int type = 0; type < 3; ++type)
        if (WarheadMenu* e = EntryAt(main_drone_pictures, type))
            for (const auto& o : e->submenu)
                if (auto* obj = o.Get()) obj->SetActive(false);
    if (WarheadMenu* e = EntryAt(main_drone_pictures, currentDroneMainIndex))
        for (const auto& o : e->submenu)
            if (auto* obj = o.Get()) obj->SetActive(true);
}

void DroneSelection::SetDroneSliders(const WarheadMenu& entry) {
    // The damage slider stands for the whole group: without it the other three are not set either.
    if (!drone_damage) return;
    SetSlider(drone_damage, entry.damage);
    SetSlider(drone_yield, entry.yield);
    SetSlider(drone_fragmentation, entry.fragmentation);
    SetSlider(drone_penetration, entry.penetration);
}

// Shows an entry's figures and uses the scene object's own name as the label text, so renaming the
// object changes what the player reads. The label is updated even when the object has no
// WarheadMenu.
void DroneSelection::ShowDroneEntry(engine::SceneObject* picture) {
    if (!picture) return;
    if (WarheadMenu* e = picture->Get<WarheadMenu>()) SetDroneSliders(*e);
    if (auto* label = droneName.Get()) label->SetText(picture->Name());
}

void DroneSelection::InitializeDrones() {
    currentDroneMainIndex = 0;
    ShowOnly(main_drone_pictures, 0);
    if (WarheadMenu* e = EntryAt(main_drone_pictures, 0); IsLoiteringEntry(e)) SetDroneSliders(*e);
    ShowSubmenus();
    // The secondary index has not been reset yet; InitializeSubDrones, which OnFirstFrame calls
    // next, sets it to 0 and reports the choice again.
    if (isFreeplay || isKamikaze || isMultiplayer)
        DroneTypeSetter(currentDroneMainIndex, currentDroneSecondaryIndex);
}

void DroneSelection::InitializeSubDrones() {
    currentDroneSecondaryIndex = 0;
    ShowOnly(kamikaze_drone_pictures, 0);
    ShowOnly(bomber_drone_pictures, 0);
    // Stays -1 when every launcher entry is locked, and ShowOnly then hides all launcher pictures.
    int firstRocket = -1;
    for (int i = 0; i < static_cast<int>(launcher_drone_pictures.size()); ++i) {
        WarheadMenu* e = EntryAt(launcher_drone_pictures, i);
        if (e && !e->isLocked) {
            firstRocket = i;
            break;
        }
    }
    ShowOnly(launcher_drone_pictures, firstRocket);
    // The kamikaze entry is described because the main index was just set to 0, the type that owns
    // this list.
    ShowDroneEntry(PictureAt(kamikaze_drone_pictures, 0));
    if (isFreeplay || isKamikaze || isMultiplayer)
        DroneTypeSetter(currentDroneMainIndex, currentDroneSecondaryIndex);
}

void DroneSelection::ShowDroneMenu(int direction) {
    const int count = static_cast<int>(main_drone_pictures.size());
    if (count == 0 || direction == 0) return;
    int index = currentDroneMainIndex;
    // Type 0 is never locked, so this ends within one lap; the bound only guards odd scene data.
    for (int step = 0; step <= count; ++step) {
        index = Wrap(index + direction, count);
        // Jumps over type 1 in the direction of travel: a step of 1 gives 5 modulo 3, which is 2,
        // and a step of -1 gives 3 modulo 3, which is 0. The lock test below then applies to the
        // new index.
        if (isKamikazeOnly && index == 1) index = Wrap(direction + 4, 3);
        if (!TypeLocked(index)) break;
    }
    if (TypeLocked(index)) index = 0;
    currentDroneMainIndex = index;
    ShowOnly(main_drone_pictures, index);
    engine::SceneObject* picture = PictureAt(main_drone_pictures, index);
    if (WarheadMenu* e = EntryAt(main_drone_pictures, index); IsLoiteringEntry(e)) ShowDroneEntry(picture);
    ShowSubmenus();
    // Has to come before DroneTypeSetter, because it replaces the secondary index of the previous
    // type with one that belongs to the new type.
    RefreshDroneSubMenu();
    if (isFreeplay || isKamikaze || isMultiplayer)
        DroneTypeSetter(currentDroneMainIndex, currentDroneSecondaryIndex);
}

// Maps a type to its list of entries. Null means the type has no sub-list, and callers test for
// that; SubLocks must cover the same types.
DroneSelection::ObjectList* DroneSelection::SubPictures(int type) {
    switch (type) {
        case 0:
            return &kamikaze_drone_pictures;
        case 1:
            return &bomber_drone_pictures;
        case 2:
            return &launcher_drone_pictures;
        default:
            return nullptr;
    }
}

std::vector<bool>* DroneSelection::SubLocks(int type) {
    switch (type) {
        case 0:
            return &unlocked_Kamikaze;
        case 1:
            return &unlocked_Bomber;
        case 2:
            return &unlocked_Launcher;
        default:
            return nullptr;
    }
}

// The loaded lock list decides where it reaches. Beyond its end the picture's own isLocked is
// used, and a position with no entry at all counts as unlocked.
bool DroneSelection::SubLocked(int type, int position) {
    std::vector<bool>* locks = SubLocks(type);
    if (locks && position >= 0 && position < static_cast<int>(locks->size())) return (*locks)[position];
    WarheadMenu* e = SubPictures(type) ? EntryAt(*SubPictures(type), position) : nullptr;
    return e && e->isLocked;
}

void DroneSelection::RefreshDroneSubMenu() {
    const int type = currentDroneMainIndex;
    ObjectList* pictures = SubPictures(type);
    if (!pictures) {
        currentDroneSecondaryIndex = 0;
        return;
    }
    int position = 0;
    // Launcher entries can be locked from the first one on, so this type opens at its first
    // unlocked entry; the other two open at 0.
    if (type == 2) {
        position = -1;
        for (int i = 0; i < static_cast<int>(pictures->size()); ++i)
            if (!SubLocked(type, i)) {
                position = i;
                break;
            }
        if (position < 0) return;
    }
    ShowOnly(*pictures, position);
    currentDroneSecondaryIndex = position;
    if (!IsLoiteringEntry(EntryAt(*pictures, position))) ShowDroneEntry(PictureAt(*pictures, position));
}

void DroneSelection::ShowDroneSubMenu(int direction) {
    const int type = currentDroneMainIndex;
    ObjectList* pictures = SubPictures(type);
    // The loitering munitions have no sub-list; their arrows are hidden, and a stray tap does nothing.
    if (!pictures || pictures->empty() || direction == 0) return;
    const int count = static_cast<int>(pictures->size());
    int position = currentDroneSecondaryIndex;
    // Tries at most one lap. With locks {false, true, true, false}, a step of 1 from 0 passes 1
    // and 2 and stops at 3. If only the current entry is unlocked, single steps come back round to
    // it.
    for (int step = 0; step < count; ++step) {
        position = Wrap(position + direction, count);
        if (!SubLocked(type, position)) break;
    }
    if (SubLocked(type, position)) return;  // every entry locked: nothing to move to
    currentDroneSecondaryIndex = position;
    ShowOnly(*pictures, position);
    if (!IsLoiteringEntry(EntryAt(*pictures, position))) ShowDroneEntry(PictureAt(*pictures, position));
    if (isFreeplay || isKamikaze || isMultiplayer)
        DroneTypeSetter(currentDroneMainIndex, currentDroneSecondaryIndex);
}

// Passes the choice to each mode whose flag is set and whose controller is live. For type 1 the
// freeplay and mission scripts receive the index but not the type name, while the match manager
// receives both.
void DroneSelection::DroneTypeSetter(int type, int index) {
    if (type < 0 || type >= static_cast<int>(kDroneTypeNames.size())) return;
    const bool singlePlayerType = type != 1;  // the bomber is flown only in matches
    if (isFreeplay)
        if (Freeplay* f = freeplayScript.Get()) {
            if (singlePlayerType) f->SetDroneType(std::string(kDroneTypeNames[type]));
            f->droneSelected = index;
        }
    if (isKamikaze)
        if (MissionScript* m = missionScript.Get()) {
            if (singlePlayerType) m->SetDroneType(std::string(kDroneTypeNames[type]));
            m->droneSelected = index;
        }
    if (isMultiplayer)
        if (engine::Component* g = gameManager.Get()) {
            // The manager is held as a plain component, so both values go through reflection; a
            // controller lacking one of the names simply does not get that value.
            SendDroneType(*g, kDroneTypeNames[type]);
            SetIntField(*g, "droneSelected", index);
        }
}

// ---- firearms ----

void DroneSelection::ShowWeapon(int direction) {
    const int count = static_cast<int>(weapon_pictures.size());
    if (count == 0 || direction == 0) return;
    // A picture beyond the end of the lock list counts as unlocked.
    auto locked = [&](int i) { return i < static_cast<int>(unlocked_weapons.size()) && unlocked_weapons[i]; };
    int index = currentHumanIndex;
    for (int step = 0; step < count; ++step) {
        index = Wrap(index + direction, count);
        if (!locked(index)) break;
    }
    // Still locked after a full search means there is nothing to move to, so the picture, the
    // saved choice and the manager stay unchanged.
    if (locked(index)) return;
    currentHumanIndex = index;
    ShowOnly(weapon_pictures, index);
    engine::SceneObject* picture = PictureAt(weapon_pictures, index);
    if (WarheadMenu* e = EntryAt(weapon_pictures, index)) {
        SetSlider(human_damage, e->damage);
        SetSlider(human_speed, e->speed);
        SetSlider(human_capacity, e->capacity);
        SetSlider(human_accuracy, e->accuracy);
        if (auto* label = weaponName.Get()) label->SetText(picture->Name());
        // Saved on every step rather than on a confirmation, and only for a picture that has a
        // WarheadMenu.
        ProgressStore::Of(GetRuntime()).SetInt(keys::SmallArm, index);
    }
    if (engine::Component* g = gameManager.Get()) SetIntField(*g, "counter", index);
}

// Starts at the first firearm without checking its lock or reading the saved choice, and
// overwrites that saved choice with 0 if the picture has a WarheadMenu.
void DroneSelection::InitializeHumanWeapon() {
    currentHumanIndex = 0;
    ShowOnly(weapon_pictures, 0);
    engine::SceneObject* picture = PictureAt(weapon_pictures, 0);
    if (WarheadMenu* e = EntryAt(weapon_pictures, 0)) {
        SetSlider(human_damage, e->damage);
        SetSlider(human_speed, e->speed);
        SetSlider(human_capacity, e->capacity);
        SetSlider(human_accuracy, e->accuracy);
        if (auto* label = weaponName.Get()) label->SetText(picture->Name());
        ProgressStore::Of(GetRuntime()).SetInt(keys::SmallArm, 0);
    }
}

void DroneSelection::Describe(engine::Describer<DroneSelection>& d) {
    // Reflection finds members by these strings, as SetIntField does on other components, so
    // changing one breaks any lookup that uses the old name.
    d.Field("unlocked_weapons", &DroneSelection::unlocked_weapons)
        .Field("unlocked_Kamikaze", &DroneSelection::unlocked_Kamikaze)
        .Field("unlocked_Bomber", &DroneSelection::unlocked_Bomber)
        .Field("unlocked_Launcher", &DroneSelection::unlocked_Launcher)
        .Field("unlocked_Drones", &DroneSelection::unlocked_Drones)
        .Field("weapon_pictures", &DroneSelection::weapon_pictures)
        .Field("main_drone_pictures", &DroneSelection::main_drone_pictures)
        .Field("kamikaze_drone_pictures", &DroneSelection::kamikaze_drone_pictures)
        .Field("bomber_drone_pictures", &DroneSelection::bomber_drone_pictures)
        .Field("launcher_drone_pictures", &DroneSelection::launcher_drone_pictures)
        .Field("human_damage", &DroneSelection::human_damage)
        .Field("human_speed", &DroneSelection::human_speed)
        .Field("human_capacity", &DroneSelection::human_capacity)
        .Field("human_accuracy", &DroneSelection::human_accuracy)
        .Field("drone_damage", &DroneSelection::drone_damage)
        .Field("drone_yield", &DroneSelection::drone_yield)
        .Field("drone_fragmentation", &DroneSelection::drone_fragmentation)
        .Field("drone_penetration", &DroneSelection::drone_penetration)
        .Field("droneName", &DroneSelection::droneName)
        .Field("weaponName", &DroneSelection::weaponName)
        .Field("currentHumanIndex", &DroneSelection::currentHumanIndex)
        .Field("currentDroneMainIndex", &DroneSelection::currentDroneMainIndex)
        .Field("currentDroneSecondaryIndex", &DroneSelection::currentDroneSecondaryIndex)
        .Field("isKamikazeOnly", &DroneSelection::isKamikazeOnly)
        .Field("isHumanOnly", &DroneSelection::isHumanOnly)
        .Field("isFreeplay", &DroneSelection::isFreeplay)
        .Field("isKamikaze", &DroneSelection::isKamikaze)
        .Field("isMultiplayer", &DroneSelection::isMultiplayer)
        .Field("freeplayScript", &DroneSelection::freeplayScript)
        .Field("missionScript", &DroneSelection::missionScript)
        .Field("gameManager", &DroneSelection::gameManager)
        .Field("droneTemplates", &DroneSelection::droneTemplates);
    // All three take a direction: positive steps forward, negative steps back and 0 is ignored.
    d.Method("ShowDroneMenu", &DroneSelection::ShowDroneMenu)
        .Method("ShowDroneSubMenu", &DroneSelection::ShowDroneSubMenu)
        .Method("ShowWeapon", &DroneSelection::ShowWeapon);
}

}  // namespace game
