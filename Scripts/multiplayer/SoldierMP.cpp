/*
 * Runs a player's soldier on the owner's client and keeps its copies on the other clients in step.
 * Init sets up either kind; after that OnFrame turns the owner's touches or keys into looking and
 * moving, while a copy only has its pace worked out from its changing position. Names, firearm
 * choices and health travel as calls sent by method name. Damage is settled by the owner in
 * ApplyDamage, which can lead to Die and its countdown, and Respawn switches the component on
 * again. The flags isDead, isCrouching and crouchingPaused are shared by these paths and hold them
 * back.
 */
#include "Scripts/multiplayer/SoldierMP.h"

#include <algorithm>
#include <cmath>

#include "Scripts/menu/ProgressStore.h"
#include "Scripts/multiplayer/DroneUniversalMP.h"
#include "Scripts/multiplayer/GameManager.h"
#include "Scripts/multiplayer/LeaderboardManager.h"
#include "Scripts/multiplayer/StatsScript.h"
#include "Scripts/multiplayer/Weapon.h"
#include "Scripts/shared/Vocabulary.h"
#include "engine/audio/SoundSource.h"
#include "engine/core/Log.h"
#include "engine/core/Platform.h"
#include "engine/input/InputSystem.h"
#include "engine/net/RoomsSystem.h"
#include "engine/physics/CharacterMover.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/prefs/PreferenceSystem.h"
#include "engine/render/AnimationState.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/TextLabel.h"
#include "engine/ui/Widget.h"

namespace game {

using engine::SceneObject;
using engine::Vec3;
using engine::net::CallRecipients;

namespace {

// A handle that gives no object is passed over, here and in the helpers below, so callers need no
// checks for fields left empty.
void Show(const SoldierMP::ObjectHandle& h, bool on) {
    if (SceneObject* o = h.Get()) o->SetActive(on);
}

void ShowAll(const std::vector<SoldierMP::ObjectHandle>& list, bool on) {
    for (const auto& h : list)
        Show(h, on);
}

void Play(const SoldierMP::Animator& a, const std::string& state) {
    if (auto* anim = a.Get()) anim->Play(state);
}

void SetFloat(const SoldierMP::Animator& a, const std::string& name, float value) {
    if (auto* anim = a.Get()) anim->SetFloat(name, value);
}

// What an animation player's paces go by: the stride (walking 0.5, running 1), crouching, on the ground.
void SetPace(const SoldierMP::Animator& a, float stride, bool crouch, bool grounded) {
    if (auto* anim = a.Get()) {
        anim->SetFloat("Stride", stride);
        anim->SetBool("Crouch", crouch);
        anim->SetBool("Grounded", grounded);
    }
}

engine::input::InputSystem* Input(engine::Runtime& rt) {
    return engine::input::InputSystem::Of(rt);
}

bool KeyHeld(engine::Runtime& rt, const char* key) {
    auto* in = Input(rt);
    return in && in->KeyHeld(key);
}

bool KeyPressed(engine::Runtime& rt, const char* key) {
    auto* in = Input(rt);
    return in && in->KeyPressed(key);
}

// SwitchFirearm is given the place in this list, so key 1 asks for firearm 0 and key 4 for firearm
// 3.
constexpr const char* kNumberKeys[] = {"1", "2", "3", "4"};

// Zero stays zero, so an idle axis gives no stride instead of a half one.
float Sign(float v) {
    return v > 0 ? 1.0f : (v < 0 ? -1.0f : 0.0f);
}

}  // namespace

// Each name adds its bits to the mask. An empty list is a case of its own: emptyIsAll decides
// whether it means all layers or none.
uint32_t MaskOf(const std::vector<std::string>& layerNames, bool emptyIsAll) {
    if (layerNames.empty()) return emptyIsAll ? engine::layers::kAll : 0u;
    uint32_t mask = 0;
    for (const std::string& name : layerNames)
        mask |= LayerMask(name);
    return mask;
}

// A critically damped spring moved on by one frame. velocity carries the motion from call to call,
// so the caller must keep one variable for each smoothed value and pass it back in. smoothTime is
// roughly the time taken to arrive, and is held above zero because it is divided by.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * dt;
    // An approximation of exp(-x): at x = 1 it gives 1 / 2.715, about 0.368, as exp(-1) does. For
    // an x of 0 or more it stays above 0 and at most 1, so a long frame damps harder.
    const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    const float change = current - target;
    const float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * decay;
    float result = target + (change + temp) * decay;
    // Never overshoot the target.
    if ((target - current > 0) == (result > target)) {
        result = target;
        // With result already at the target this comes out as 0, so the next call starts from
        // rest.
        velocity = dt > 0 ? (result - target) / dt : 0;
    }
    return result;
}

// Gives compass degrees in steps of 5, from 0 to 355, with +Z as 0 and +X as 90. The arc tangent
// runs from -180 to 180, so a look toward -X comes as -90 and is turned into 270.
int SoldierMP::Heading(Vec3 forward) {
    const Vec3 flat(forward.x, 0, forward.z);
    // A look straight up or down has no horizontal direction to measure.
    if (glm::length(flat) < 1e-6f) return 0;
    float degrees = glm::degrees(std::atan2(flat.x, flat.z));
    if (degrees < 0) degrees += 360;
    const int heading = static_cast<int>(std::nearbyint(degrees / 5.0f)) * 5;  // halves to even
    // Rounding can reach 360, which is the same as 0: 358 / 5 = 71.6 rounds to 72, makes 360 and
    // ends as 0.
    return heading % 360;
}

// The method names listed here are also the strings given to Send, as with SyncHealth and Respawn,
// so a rename has to be made here and at the sending line together.
void SoldierMP::Describe(engine::Describer<SoldierMP>& d) {
    d.Field("Name", &SoldierMP::Name)
        .Field("health", &SoldierMP::health)
        .Field("medkits", &SoldierMP::medkits)
        .Field("walkSpeed", &SoldierMP::walkSpeed)
        .Field("runSpeed", &SoldierMP::runSpeed)
        .Field("crouchSpeed", &SoldierMP::crouchSpeed)
        .Field("weaponsAnimator", &SoldierMP::weaponsAnimator)
        .Field("cameraAnimator", &SoldierMP::cameraAnimator)
        .Field("bodyAnimator", &SoldierMP::bodyAnimator)
        .Field("hitmarkAnimation", &SoldierMP::hitmarkAnimation)
        .Field("joystick", &SoldierMP::joystick)
        .Field("characterController", &SoldierMP::characterController)
        .Field("gravity", &SoldierMP::gravity)
        .Field("jumpHeight", &SoldierMP::jumpHeight)
        .Field("groundCheck", &SoldierMP::groundCheck)
        .Field("groundDistance", &SoldierMP::groundDistance)
        .Field("groundMask", &SoldierMP::groundMask)
        .Field("playerBody", &SoldierMP::playerBody)
        .Field("mouseSensitivity", &SoldierMP::mouseSensitivity)
        .Field("verticalClamp", &SoldierMP::verticalClamp)
        .Field("modifier", &SoldierMP::modifier)
        .Field("cameraHolder", &SoldierMP::cameraHolder)
        .Field("playerCamera", &SoldierMP::playerCamera)
        .Field("smoothingSpeed", &SoldierMP::smoothingSpeed)
        .Field("crouchTransitionSpeed", &SoldierMP::crouchTransitionSpeed)
        .Field("crouchHeight", &SoldierMP::crouchHeight)
        .Field("crouchCenter", &SoldierMP::crouchCenter)
        .Field("crouchCameraPosition", &SoldierMP::crouchCameraPosition)
        .Field("local", &SoldierMP::local)
        .Field("global", &SoldierMP::global)
        .Field("deathCamera", &SoldierMP::deathCamera)
        .Field("compassImage", &SoldierMP::compassImage)
        .Field("compassWidth", &SoldierMP::compassWidth)
        .Field("compassText", &SoldierMP::compassText)
        .Field("medkitsText", &SoldierMP::medkitsText)
        .Field("weapons", &SoldierMP::weapons)
        .Field("weaponIcons", &SoldierMP::weaponIcons)
        .Field("weaponsExternal", &SoldierMP::weaponsExternal)
        .Field("source", &SoldierMP::source)
        .Field("runningClip", &SoldierMP::runningClip)
        .Field("walkingClip", &SoldierMP::walkingClip)
        .Field("crouchingClip", &SoldierMP::crouchingClip)
        .Field("crouchClip", &SoldierMP::crouchClip)
        .Field("jumpClip", &SoldierMP::jumpClip)
        .Field("deathScreen", &SoldierMP::deathScreen)
        .Field("respawnScreen", &SoldierMP::respawnScreen)
        .Field("transitionTimerText", &SoldierMP::transitionTimerText)
        .Field("respawnTimerText", &SoldierMP::respawnTimerText)
        .Field("respawnButton", &SoldierMP::respawnButton)
        .Field("timeBeforeDeathScreen", &SoldierMP::timeBeforeDeathScreen)
        .Field("transitionTime", &SoldierMP::transitionTime)
        .Field("respawnTime", &SoldierMP::respawnTime)
        .Field("recoilSmoothTime", &SoldierMP::recoilSmoothTime)
        .Field("isMobile", &SoldierMP::isMobile)
        .Field("metarig", &SoldierMP::metarig)
        .Field("colliders", &SoldierMP::colliders)
        .Field("nameTag", &SoldierMP::nameTag)
        .Field("nameTagText", &SoldierMP::nameTagText);
    DescribeShared(d);
    d.Method("SetupMPSoldier", &SoldierMP::SetupMPSoldier)
        .Method("SyncName", &SoldierMP::SyncName)
        .Method("SyncWeapon", &SoldierMP::SyncWeapon)
        .Method("CrouchingGlobal", &SoldierMP::CrouchingGlobal)
        .Method("JumpingGlobal", &SoldierMP::JumpingGlobal)
        .Method("ApplyDamage", &SoldierMP::ApplyDamage)
        .Method("SyncHealth", &SoldierMP::SyncHealth)
        .Method("Respawn", &SoldierMP::Respawn)
        .Method("InitiateShootingGlobal", &SoldierMP::InitiateShootingGlobal)
        .Method("InitiateReloadingGlobal", &SoldierMP::InitiateReloadingGlobal)
        .Method("AddKillToPlayer", &SoldierMP::AddKillToPlayer)
        .Method("Crouching", &SoldierMP::Crouching)
        .Method("Jumping", &SoldierMP::Jumping)
        .Method("TriggerPressed", &SoldierMP::TriggerPressed)
        .Method("TriggerReleased", &SoldierMP::TriggerReleased)
        .Method("Reload", &SoldierMP::Reload)
        .Method("Healed", &SoldierMP::Healed)
        .Method("InitiateRespawn", &SoldierMP::InitiateRespawn)
        .Method("ToggleScoreboard", &SoldierMP::ToggleScoreboard)
        .Method("SwitchFirearm", &SoldierMP::SwitchFirearm)
        .Method("PlayRunningSound", &SoldierMP::PlayRunningSound)
        .Method("PlayWalkingSound", &SoldierMP::PlayWalkingSound)
        .Method("PlayCrouchingSound", &SoldierMP::PlayCrouchingSound)
        .Method("PlayJumpingSound", &SoldierMP::PlayJumpingSound)
        .Method("PlayCrouchSound", &SoldierMP::PlayCrouchSound)
        .Method("ApplyRecoil", &SoldierMP::ApplyRecoil);
}

// ---- set-up ----

void SoldierMP::OnCreated() {
    if (!PV) PV = engine::HandleTo(Get<engine::net::NetworkView>());
    if (!stats) stats = engine::HandleTo(Get<StatsScript>());
}

// A networked copy is made before its view learns its owner: the first frame runs the set-up with the
// owner known, and every later enabling runs it again.
void SoldierMP::OnEnabled() {
    if (initialised_) Init();
}

void SoldierMP::OnFirstFrame() {
    Init();
    // Set after Init, which reads the flag to tell its first run, when the standing pose is taken,
    // from the later ones.
    initialised_ = true;
}

// Runs again after each respawn, so a step added here must bear repeating. A copy leaves halfway
// through: the owner's name and firearm reach it by SyncName and SyncWeapon, not from this
// client's preferences.
void SoldierMP::Init() {
    ShowAll(weapons, false);
    ShowAll(weaponIcons, false);
    if (!characterController) characterController = engine::HandleTo(Get<engine::CharacterMover>());
    isMobile = isMobile || engine::kTouchPlatform;  // a phone has no mouse or keys to play with
    // The standing pose is taken once, on every client (a copy crouches and stands with its owner): a
    // soldier who died crouching respawns standing.
    if (!initialised_) {
        if (auto* cc = characterController.Get()) {
            originalHeight = cc->height;
            originalCenter = cc->center;
        }
        if (SceneObject* holder = cameraHolder.Get()) originalCameraPosition = holder->LocalPosition();
    }
    Manager();
    if (!IsMine()) {
        // The two lists are opposites: a copy shows the global objects and hides the local ones,
        // and the owner does the reverse further down.
        ShowAll(global, true);
        ShowAll(local, false);
        if (LeaderboardManager* board = FindLeaderboard(GetScene())) board->CreateLeaderboardEntry(&Object());
        return;
    }
    // The saved user name comes first, and the network nickname fills in when that is missing or
    // empty.
    auto* prefs = engine::Preferences(GetRuntime());
    Name = prefs ? prefs->GetString("Username") : std::string();
    if (Name.empty())
        if (auto* client = engine::net::Rooms(GetRuntime())) Name = client->Nickname();
    if (auto* s = stats.Get()) s->playerName = Name;
    // Name and firearm go to late joiners as well, who would otherwise not learn what was sent
    // before they came.
    Send("SyncName", CallRecipients::OthersAndLateJoiners, {Name});

    // Without a saved choice firearm 0 is used and written down at once. A saved number is not
    // checked here; ShowFirearm turns down one outside the weapons list.
    if (prefs && prefs->HasKey("SmallArm")) {
        smallArm = prefs->GetInt("SmallArm");
    } else {
        smallArm = 0;
        if (prefs) {
            prefs->SetInt("SmallArm", 0);
            prefs->Flush();
        }
    }
    Send("SyncWeapon", CallRecipients::OthersAndLateJoiners, {smallArm});
    ShowFirearm(smallArm, false);

    // Searched for only while the handle is empty, so once found it is not looked up again at the
    // next respawn.
    if (!woundedAnimator)
        if (SceneObject* pp = GetScene().FindByName("Soldier Wounded PP", true))
            woundedAnimator = engine::HandleTo(pp->Get<engine::render::AnimationState>());
    if (!killedAnimator)
        if (SceneObject* pp = GetScene().FindByName("Soldier Killed PP", true))
            killedAnimator = engine::HandleTo(pp->Get<engine::render::AnimationState>());
    if (!weaponsAnimator) engine::log::Error("\"" + Object().Name() + "\" has no arms animation player");
    ShowAll(global, false);
    ShowAll(local, true);
    if (auto* text = medkitsText.Get()) text->SetText(std::to_string(medkits));
    // Die lets the cursor go, and this takes it back when the respawn enables the soldier again.
    if (auto* in = Input(GetRuntime()); in && !isMobile) {
        in->SetCursorLocked(true);
        in->SetCursorVisible(false);
    }
}

// Shows one firearm and makes it the one that trigger and reload calls go to. It hides nothing, so
// the caller has to clear weapons first or two could show at once. A number outside the list is
// logged and leaves weapon as it was.
void SoldierMP::ShowFirearm(int index, bool external) {
    if (index < 0 || index >= static_cast<int>(weapons.size())) {
        engine::log::Warning("\"" + Object().Name() + "\" has no firearm " + std::to_string(index));
        return;
    }
    if (SceneObject* w = weapons[index].Get()) {
        w->SetActive(true);
        weapon = engine::HandleTo(w->Get<Weapon>());
    }
    // This list may be shorter than weapons, hence a bound of its own.
    if (external && index < static_cast<int>(weaponsExternal.size())) Show(weaponsExternal[index], true);
}

void SoldierMP::SetupMPSoldier(int firearm) {
    ShowAll(weapons, false);
    ShowAll(weaponIcons, false);
    ShowFirearm(firearm, !IsMine());
}

// The owner sends this to the others only, so the name tag appears on his copies and not in his
// own view.
void SoldierMP::SyncName(std::string name) {
    Name = name;
    if (auto* s = stats.Get()) s->playerName = name;
    if (auto* text = nameTagText.Get()) text->SetText(name);
    Show(nameTag, true);
}

// The external models are all hidden before one is shown, so a number outside the list leaves the
// copy with none.
void SoldierMP::SyncWeapon(int firearm) {
    smallArm = firearm;
    ShowAll(weaponsExternal, false);
    if (firearm >= 0 && firearm < static_cast<int>(weaponsExternal.size()))
        Show(weaponsExternal[firearm], true);
}

// ---- every frame (owner) ----

void SoldierMP::OnFrame() {
    if (isDead) return;
    // Input is read past this point; a copy let through would be driven by this client's own keys.
    if (!IsMine()) return FollowCopyPace();
    engine::Runtime& rt = GetRuntime();
    SceneObject* body = playerBody.Get() ? playerBody.Get() : &Object();
    const float yaw = body->EulerAngles().y;
    if (auto* strip = compassImage.Get()) {
        // A full turn moves the strip by the whole compassWidth: at yaw 90 and a width of 1600 it
        // stands at -400.
        strip->position.x = -compassWidth * (yaw / 360.0f);
        ShowCompassWindow(*strip);
    }
    if (auto* text = compassText.Get()) text->SetText(std::to_string(Heading(body->Forward())));

    auto* in = Input(rt);
    if (isMobile) {
        const engine::ui::Joystick* stick = joystick.Get();
        const float h = stick ? stick->Horizontal() : 0, v = stick ? stick->Vertical() : 0;
        // A sideways push counts as a walking stride however far it goes. Forward has two grades,
        // 0.9 giving 1 and 0.4 giving 0.5, and backward is a walk. The 0.8 limit is also the one
        // that makes Movement run, so legs and speed agree.
        const float x = h == 0 ? 0 : 0.5f * Sign(h);
        const float y = v == 0 ? 0 : (v > 0.8f ? 1.0f : (v > 0 ? 0.5f : -0.5f));
        Animate(x, y);
        Movement(Vec3(h, 0, v), v > 0.8f, KeyPressed(rt, "Space"));
        TouchLook();
        // Running and crouching do not go together: pushing the stick to a run stands him up,
        // provided there is room overhead and no transition is under way.
        if (isCrouching && isRunning && !crouchingPaused && CanStandUp()) {
            Play(bodyAnimator, "CrouchUp");
            StartCrouch(false);
        }
    } else {
        const bool shift = KeyHeld(rt, "Left Shift");
        // movement still holds the last frame's step, because Movement runs further down. Only its
        // sign is used, so its size does not matter.
        const float x = 0.5f * Sign(movement.x);
        const float y = (shift ? 1.0f : 0.5f) * Sign(movement.z);
        Animate(x, y);
        MouseLook();
        const float h = in ? in->Axis("Horizontal") : 0, v = in ? in->Axis("Vertical") : 0;
        // Shift makes him run only with some forward push; a step purely sideways or backward
        // stays at walking speed.
        Movement(Vec3(h, 0, v), shift && v > 0, KeyPressed(rt, "Space"));
        // Desktop keys for the on-screen buttons.
        if (KeyPressed(rt, "C") || KeyPressed(rt, "Left Ctrl")) Crouching();
        if (KeyPressed(rt, "R")) Reload();
        if (KeyPressed(rt, "H")) Healed();
        if (KeyPressed(rt, "Tab")) ToggleScoreboard();
        for (int i = 0; i < 4; ++i)
            if (KeyPressed(rt, kNumberKeys[i])) SwitchFirearm(i);
        if (in) {
            // These branches exclude each other: Escape frees the cursor, the next click only
            // takes it back, and clicks reach the trigger just while it is locked. Otherwise the
            // click that returns to the game would also fire.
            if (KeyPressed(rt, "Escape")) {
                in->SetCursorLocked(false);
                in->SetCursorVisible(true);
            } else if (!in->CursorLocked() && in->MousePressed(0)) {
                in->SetCursorLocked(true);
                in->SetCursorVisible(false);
            } else if (in->CursorLocked()) {
                if (in->MousePressed(0)) TriggerPressed();
                if (in->MouseReleased(0)) TriggerReleased();
            }
        }
    }
}

// Moves the blend values part of the way toward the wanted ones, so a change of pace eases in. The
// share is held to 1: with a smoothingSpeed of 10, a frame of 0.15 s would give 1.5 and throw the
// value past its aim. Without an arms player the body and camera are not animated either.
void SoldierMP::Animate(float x, float y) {
    if (!weaponsAnimator) return;
    const float f = std::clamp(smoothingSpeed * Time().deltaTime, 0.0f, 1.0f);
    currentX += (x - currentX) * f;
    currentY += (y - currentY) * f;
    SetFloat(weaponsAnimator, "X", currentX);
    SetFloat(weaponsAnimator, "Y", currentY);
    SetFloat(bodyAnimator, "X", currentX);
    SetFloat(bodyAnimator, "Y", currentY);
    // The sign is dropped, so walking backward drives the camera as walking forward does.
    SetFloat(cameraAnimator, "Y", std::fabs(currentY));
    // The footsteps' pace, sideways steps included, and whether they land on anything.
    SetPace(cameraAnimator, std::max(std::fabs(currentX), std::fabs(currentY)), isCrouching, isGrounded);
}

// A copy's body keeps the pace its owner's stream shows: the stride the owner's own input would give at
// that ground speed (walking 0.5, running 1), so the others hear him walk, run and creep.
void SoldierMP::FollowCopyPace() {
    const float dt = Time().deltaTime;
    const Vec3 at = Object().Position();
    // The first frame has no earlier position to measure from, and a dt of zero cannot be divided
    // by; the speed then stays as it was.
    if (dt > 0 && copyPositionKnown_) {
        Vec3 step = at - lastCopyPosition_;
        // Height is left out, so a fall or a jump does not count as a stride.
        step.y = 0;
        const float speed = glm::length(step) / dt;
        const float f = std::clamp(kCopyPaceSmoothing * dt, 0.0f, 1.0f);
        // A leap as long as the one to the spawn point should not look like a sprint, so speeds
        // from the teleport limit up are ignored. Lower ones are eased in, which evens out a jerky
        // stream.
        if (speed < kCopyTeleportSpeed) copySpeed_ += (speed - copySpeed_) * f;
    }
    lastCopyPosition_ = at;
    copyPositionKnown_ = true;
    // With a runSpeed of 6, a ground speed of 3 gives a stride of 0.5. A copy is taken to be on
    // the ground, as isGrounded is measured only in the owner's Movement.
    SetPace(bodyAnimator, runSpeed > 0 ? copySpeed_ / runSpeed : 0.0f, isCrouching, true);
}

// The compass strip runs on past both ends of its window: only the marks inside it show.
void SoldierMP::ShowCompassWindow(engine::ui::Widget& strip) {
    SceneObject* window = strip.Object().Parent();
    auto* frame = window ? window->Get<engine::ui::Widget>() : nullptr;
    if (!frame) return;
    const float half = frame->size.x / 2;
    for (const auto& child : strip.Object().Children()) {
        auto* mark = child->Get<engine::ui::Widget>();
        if (!mark) continue;
        const float x = strip.position.x + mark->position.x;
        // A quarter of the mark's width is kept as a margin: in a window 200 wide, a mark of 40
        // shows up to 90 from the middle.
        const bool inside = std::fabs(x) + mark->size.x / 4 <= half;
        // Only a change is written, which spares a call for each mark on each frame.
        if (child->ActiveSelf() != inside) child->SetActive(inside);
    }
}

uint32_t SoldierMP::GroundMask() const {
    return MaskOf(groundMask);
}

// The order matters: the ground test comes first because DoJump depends on it, the jump sets its
// speed before gravity takes a share, and the mover gets it all in a single move at the end.
void SoldierMP::Movement(Vec3 input, bool running, bool spacePressed) {
    const float dt = Time().deltaTime;
    auto* world = GetRuntime().GetSystem<engine::PhysicsWorld>();
    const Vec3 centre = groundCheck ? groundCheck->Position() : Object().Position();
    isGrounded = world && world->CheckSphere(centre, groundDistance, GroundMask());
    // On the ground a small downward speed is kept, so he stays pressed to it and the speed of a
    // fall does not go on growing. A rising jump is left alone.
    if (isGrounded && verticalVelocity < 0) verticalVelocity = -2;
    if (spacePressed) DoJump(false);
    verticalVelocity += gravity * dt;

    // A diagonal is no faster than a straight step, as (1, 0, 1) becomes about (0.71, 0, 0.71),
    // and a stick pushed halfway walks at full walking speed. An input near zero is caught first,
    // having no direction to normalise.
    Vec3 direction = glm::length(input) < 0.00001f ? Vec3(0) : glm::normalize(input);
    isRunning = running;
    // Crouching wins over running, so holding shift while down does not speed him up.
    const float speed = isCrouching ? crouchSpeed : (isRunning ? runSpeed : walkSpeed);
    movement = (glm::length(direction) >= 0.1f || verticalVelocity > 0) ? direction * speed * dt : Vec3(0);
    SceneObject* body = playerBody.Get() ? playerBody.Get() : &Object();
    // Only the walking part is turned with the body; the vertical speed stays along the world's up
    // axis.
    const Vec3 world_move = body->Rotation() * (direction * speed) + Vec3(0, verticalVelocity, 0);
    if (auto* cc = characterController.Get()) cc->Move(world_move * dt);
}

// Gives the recoil for this frame, not a total. targetRecoil fades by a share of dt /
// recoilSmoothTime, so with 0.1 s and a frame of 0.02 s a kick of 1 is down to 0.8, and the spring
// then steps from 0 toward what is left. Call it once per look, since each call changes both
// targetRecoil and recoilVelocity.
float SoldierMP::RecoilStep() {
    const float dt = Time().deltaTime;
    targetRecoil += (0 - targetRecoil) * std::clamp(dt / recoilSmoothTime, 0.0f, 1.0f);
    return SmoothDamp(0, targetRecoil, recoilVelocity, recoilSmoothTime, dt);
}

// Pitch goes to the camera holder and yaw to the whole body, so looking up or down does not tilt
// the direction he walks in. The pitch is added up in xRotation, not read back from the holder,
// which keeps the clamp a plain comparison of numbers.
void SoldierMP::Look(float yaw, float pitchChange) {
    xRotation = std::clamp(xRotation - pitchChange, -verticalClamp, verticalClamp);
    if (SceneObject* holder = cameraHolder.Get()) holder->SetLocalEulerAngles(Vec3(xRotation, 0, 0));
    // With a modifier of 1, a pitch of -45 gives 0.5.
    SetFloat(bodyAnimator, "Spine", modifier * xRotation / -90.0f);
    SceneObject* body = playerBody.Get() ? playerBody.Get() : &Object();
    body->Rotate(Vec3(0, yaw, 0), engine::Space::World);
}

// One finger on the right half of the screen turns the view, and touches on the left half are
// passed over. The loop stops at the first finger it accepts, so a second one there has no effect.
void SoldierMP::TouchLook() {
    auto* in = Input(GetRuntime());
    if (!in) return;
    const float half = static_cast<float>(static_cast<int>(in->ScreenSize().x) / 2);
    for (const engine::input::Touch& t : in->Touches()) {
        if (t.position.x <= half) continue;
        using Phase = engine::input::TouchPhase;
        if (t.phase == Phase::Began) {
            touchStartPos = t.position;
            // A drag needs this flag, so a finger sliding over from the left half does not start
            // turning the view by itself.
            isTouching = true;
        } else if (t.phase == Phase::Moved && isTouching) {
            const float dt = Time().deltaTime;
            const float yaw = t.delta.x * mouseSensitivity * dt;
            const float p = t.delta.y * mouseSensitivity * dt;
            const float d = RecoilStep();
            Look(yaw, p - d);
        } else if (t.phase == Phase::Ended || t.phase == Phase::Canceled) {
            isTouching = false;
        }
        break;
    }
}

void SoldierMP::MouseLook() {
    auto* in = Input(GetRuntime());
    if (!in) return;
    const float yaw = in->Axis("Mouse X") * mouseSensitivity;
    const float p = in->Axis("Mouse Y") * mouseSensitivity;
    const float d = RecoilStep();
    // Recoil is taken off only once: p = 2 and d = 0.5 make a change of 3.5.
    Look(yaw, (p - d) + p);  // the mouse pitch counts twice
}

// Kicks add up: one that comes before RecoilStep has faded the last builds on it.
void SoldierMP::ApplyRecoil(float strength) {
    targetRecoil += strength;
}

// ---- crouch and jump ----

bool SoldierMP::CanStandUp() const {
    auto* world = GetRuntime().GetSystem<engine::PhysicsWorld>();
    if (!world) return true;
    // The room between the crouching capsule's top and the standing one's.
    const float r = (originalHeight - crouchHeight) / 2;
    if (r <= 0) return true;
    // With a standing height of 2 and a crouching one of 1, r is 0.5 and the sphere sits 1.5 above
    // the object's position, filling the room from 1 to 2.
    return !world->CheckSphere(Object().Position() + Vec3(0, crouchHeight + r, 0), r, GroundMask());
}

// A new transition replaces a running one, as two would pull the capsule toward different heights
// on each frame. crouchingPaused stays on until SettlePose, and Crouching ignores its button
// meanwhile.
void SoldierMP::StartCrouch(bool crouch) {
    crouchingPaused = true;
    if (crouchRoutine_) StopRoutine(crouchRoutine_);
    crouchRoutine_ = StartRoutine(CrouchRoutine(crouch));
}

// Closes a share of the remaining gap on each frame: from 2 to 1 with a share of 0.2, the height
// goes 1.8, 1.64, 1.512. Such steps only draw nearer, so the loop stops within 0.001 and
// SettlePose puts in the exact values. Height alone decides the end; the centre and the camera
// move by the same share. Without a mover the pose is set at once.
engine::Routine SoldierMP::CrouchRoutine(bool crouch) {
    const float height = crouch ? crouchHeight : originalHeight;
    const Vec3 centre = crouch ? crouchCenter : originalCenter;
    const Vec3 cameraAt = crouch ? crouchCameraPosition : originalCameraPosition;
    while (auto* cc = characterController.Get()) {
        if (std::fabs(cc->height - height) <= 0.001f) break;
        const float f = std::clamp(crouchTransitionSpeed * Time().deltaTime, 0.0f, 1.0f);
        cc->height += (height - cc->height) * f;
        cc->center += (centre - cc->center) * f;
        if (SceneObject* holder = cameraHolder.Get())
            holder->SetLocalPosition(holder->LocalPosition() + (cameraAt - holder->LocalPosition()) * f);
        co_await engine::NextFrame();
    }
    // Cleared before the pose settles, so that StartCrouch and Respawn do not try to stop a
    // routine that has ended.
    crouchRoutine_ = 0;
    SettlePose(crouch);
}

// The capsule and the eyes at the crouching or the standing pose at once, the transition over.
void SoldierMP::SettlePose(bool crouch) {
    if (auto* cc = characterController.Get()) {
        cc->height = crouch ? crouchHeight : originalHeight;
        cc->center = crouch ? crouchCenter : originalCenter;
    }
    if (SceneObject* holder = cameraHolder.Get())
        holder->SetLocalPosition(crouch ? crouchCameraPosition : originalCameraPosition);
    crouchingPaused = false;
    // On the owner's side isCrouching changes only here, with the transition over, so his speed
    // and pace stay the old ones until then.
    isCrouching = crouch;
}

void SoldierMP::Crouching() {
    if (crouchingPaused) return;
    if (!isCrouching) {
        // Shift is the running key, and he does not go down while it is held.
        if (KeyHeld(GetRuntime(), "Left Shift")) return;
        Play(bodyAnimator, "CrouchDown");
        StartCrouch(true);
        // The flag says whether he is standing up, so false means going down.
        Send("CrouchingGlobal", CallRecipients::Others, {false});
    } else if (CanStandUp()) {
        Play(bodyAnimator, "CrouchUp");
        StartCrouch(false);
        Send("CrouchingGlobal", CallRecipients::Others, {true});
    }
}

// Returns false when he is not on the ground. gravity has to be negative for the square root: with
// -9.81 and a jumpHeight of 1 the starting speed is about 4.43, just enough to rise by that
// height.
bool SoldierMP::DoJump(bool tellOthers) {
    if (!isGrounded) return false;
    verticalVelocity = std::sqrt(jumpHeight * -2 * gravity);
    Play(weaponsAnimator, "Jump");
    Play(bodyAnimator, "Jump");
    if (tellOthers) Send("JumpingGlobal", CallRecipients::Others, {false});
    // A jump can end a crouch; the copies then get a second call, with true, after the one for the
    // jump itself.
    if (isCrouching && (KeyHeld(GetRuntime(), "Left Shift") || CanStandUp())) {
        Play(bodyAnimator, "CrouchUp");
        StartCrouch(false);
        if (tellOthers) Send("JumpingGlobal", CallRecipients::Others, {true});
    }
    isGrounded = false;  // one jump per touch of the ground
    return true;
}

void SoldierMP::Jumping() {
    DoJump(true);
}

void SoldierMP::CrouchingGlobal(bool standingUp) {
    // The copy goes down with him: softer paces at once, and a capsule the others' shots pass over.
    isCrouching = !standingUp;
    StartCrouch(!standingUp);
    Play(bodyAnimator, standingUp ? "CrouchUp" : "CrouchDown");
}

void SoldierMP::JumpingGlobal(bool standingUp) {
    // Only a call with true stands the copy up; a plain jump leaves its pose alone. isCrouching is
    // cleared ahead of the transition, so the pace changes at once.
    if (standingUp && isCrouching) {
        isCrouching = false;
        StartCrouch(false);
    }
    Play(bodyAnimator, standingUp ? "CrouchUp" : "Jump");
}

// ---- firearm ----

void SoldierMP::TriggerPressed() {
    if (Weapon* w = weapon.Get()) w->TriggerPressed();
}

void SoldierMP::TriggerReleased() {
    if (Weapon* w = weapon.Get()) w->TriggerReleased();
}

void SoldierMP::Reload() {
    if (Weapon* w = weapon.Get()) w->Reload();
}

void SoldierMP::InitiateShootingGlobal(int kind) {
    if (Weapon* w = weapon.Get()) w->ShootingGlobal(kind);
}

void SoldierMP::InitiateReloadingGlobal() {
    if (Weapon* w = weapon.Get()) w->ReloadingGlobal();
}

// ---- health ----

void SoldierMP::ApplyDamage(float damage, int attacker, std::string attackerName) {
    // Health is counted on the owner's client alone, so a call that reaches several clients still
    // takes effect once. Hits after death are dropped, or one death would be counted and announced
    // twice.
    if (!IsMine() || isDead) return;
    lastHitBy = attacker;
    health -= damage;
    // The new health is sent, not the damage, so the copies need no sums of their own.
    Send("SyncHealth", CallRecipients::Everyone, {health});
    // From 100, a hit of 25 leaves 75 and plays the wounded effect, while one of 20 leaves exactly
    // 80 and does not.
    if (health <= 0) {
        engine::log::Info("Player died - handling kill attribution");
        // An attacker number of 0 is treated as no player, and no kill is credited.
        if (lastHitBy != 0) Send("AddKillToPlayer", CallRecipients::Everyone, {lastHitBy});
        SendOutKillFeed(attackerName, stats ? stats->playerName : Name, "Drone");
        Die();
        // Called here and not in Die, which the copies run too, so it happens once for a death.
        DeathTicketLoss();
    } else if (health < 80) {
        Wounded();
    }
}

void SoldierMP::SyncHealth(float value) {
    health = value;
    // The owner's side was already dealt with in ApplyDamage.
    if (IsMine()) return;
    if (health <= 0) {
        // A deadly value that arrives again must not add another death to stats.
        if (!isDead) Die();
    } else if (health < 80) {
        Wounded();
    }
}

void SoldierMP::Wounded() {
    if (!IsMine()) return;  // the effects are the owner's alone
    Play(woundedAnimator, "GetIntoWounded");
    Play(cameraAnimator, "Wounded");
}

// Sets health to the full 100 instead of adding to it.
void SoldierMP::Healed() {
    if (medkits <= 0) return;
    Play(woundedAnimator, "GetOuttaWounded");
    medkits -= 1;
    if (auto* text = medkitsText.Get()) text->SetText(std::to_string(medkits));
    health = 100;
}

void SoldierMP::SetCollidersLayer(int layer) {
    for (const auto& h : colliders)
        if (SceneObject* o = h.Get()) o->SetLayer(layer);
}

// Reached by the owner through ApplyDamage and by copies through SyncHealth, so each client counts
// the death in its own stats. The cameras, the cursor and the countdown are the owner's alone. A
// part switched off here has to be switched on again in Respawn.
void SoldierMP::Die() {
    isDead = true;
    if (auto* s = stats.Get()) s->deaths += 1;
    // A trigger still held would stay pressed, since OnFrame no longer runs to see it released.
    if (Weapon* w = weapon.Get()) w->TriggerReleased();
    if (IsMine()) {
        if (GameManager* m = Manager(); m && stats) m->playerDeaths = stats->deaths;
        Show(metarig, true);
        Play(killedAnimator, "Death");
        Play(woundedAnimator, "GetOuttaWounded");
        Show(cameraHolder, false);
        Show(playerCamera, false);
        Show(deathCamera, true);
        if (auto* in = Input(GetRuntime()); in && !isMobile) {
            in->SetCursorLocked(false);
            in->SetCursorVisible(true);
        }
        // Only one countdown may write to the timer texts and the button.
        if (deathRoutine_) StopRoutine(deathRoutine_);
        deathRoutine_ = StartRoutine(DeathSequence());
    } else {
        Show(nameTag, false);
    }
    if (auto* body = bodyAnimator.Get()) body->SetEnabled(false);
    if (auto* cc = characterController.Get()) cc->SetEnabled(false);
    SetCollidersLayer(kDeadLayer);
    SetEnabled(false);
}

// Two countdowns in whole seconds, with the respawn button locked until both are over. A broken
// number is rounded up: a transitionTime of 2.5 shows 3, 2, 1 and lasts three seconds.
engine::Routine SoldierMP::DeathSequence() {
    if (auto* b = respawnButton.Get()) b->SetInteractable(false);
    co_await engine::Seconds(timeBeforeDeathScreen);
    Show(deathScreen, true);
    for (float t = transitionTime; t > 0; t -= 1) {
        if (auto* text = transitionTimerText.Get())
            text->SetText("Next screen in " + std::to_string(static_cast<int>(std::ceil(t))));
        co_await engine::Seconds(1);
    }
    Show(deathScreen, false);
    Show(respawnScreen, true);
    for (float t = respawnTime; t > 0; t -= 1) {
        if (auto* text = respawnTimerText.Get())
            text->SetText("Respawning in " + std::to_string(static_cast<int>(std::ceil(t))));
        co_await engine::Seconds(1);
    }
    if (auto* text = respawnTimerText.Get()) text->SetText("RESPAWN");
    if (auto* b = respawnButton.Get()) b->SetInteractable(true);
    deathRoutine_ = 0;
}

// Changes nothing directly: the owner's own reset comes through the sent call too, so all clients
// go through the same Respawn.
void SoldierMP::InitiateRespawn() {
    Send("Respawn", CallRecipients::EveryoneAndLateJoiners);
}

void SoldierMP::Respawn() {
    isDead = false;
    health = 100;
    medkits = 2;
    // The move is made while the mover is still off from Die; it comes on again only once place
    // and pose are set.
    if (GameManager* m = Manager())
        if (SceneObject* spawn = m->humanSpawn.Get())
            Object().SetPositionAndRotation(spawn->Position(), spawn->Rotation());
    // The speed of a fall he died in must not carry on at the spawn point.
    verticalVelocity = 0;
    // He comes back standing, whatever pose he died in, on every client.
    if (crouchRoutine_) StopRoutine(crouchRoutine_);
    crouchRoutine_ = 0;
    // Set only after the crouch routine is stopped, which would go on pulling the capsule toward
    // its own pose. This also clears crouchingPaused, left on by a transition cut short.
    SettlePose(false);
    if (auto* cc = characterController.Get()) cc->SetEnabled(true);
    if (auto* body = bodyAnimator.Get()) {
        body->SetEnabled(true);
        body->Play("Idle");
    }
    if (IsMine()) {
        Show(metarig, false);
        Play(killedAnimator, "FX Death Baseline");
        if (auto* wounded = woundedAnimator.Get()) wounded->SetEnabled(true);
        Show(cameraHolder, true);
        Show(playerCamera, true);
        Show(respawnScreen, false);
        Show(deathCamera, false);
        if (auto* text = medkitsText.Get()) text->SetText(std::to_string(medkits));
    } else {
        Show(nameTag, true);
    }
    SetCollidersLayer(kAliveLayer);
    // Comes last, with the state already reset: enabling runs Init again, which for the owner
    // shows the firearm and takes back the cursor.
    SetEnabled(true);
}

// ---- kills and the kill feed ----

void SoldierMP::AddKillToPlayer(int killerActor) {
    SceneObject* killer = PlayerObjectOf(GetScene(), killerActor);
    if (!killer) return;
    auto* view = killer->Get<engine::net::NetworkView>();
    if (!view || !view->IsMine()) return;  // counted once, on the killer's own client
    // The kill is credited only to a drone; another kind of killer is passed over.
    if (auto* drone = killer->Get<DroneUniversalMP>()) drone->AddKill();
}

// Turns down the firearm already held, a number outside the list and an empty slot, so a key may
// ask for a firearm that is not there.
void SoldierMP::SwitchFirearm(int index) {
    if (index == smallArm || index < 0 || index >= static_cast<int>(weapons.size()) || !weapons[index])
        return;
    const std::vector<bool> locks = ProgressStore::Of(GetRuntime()).LoadLocks(keys::FirearmLockStatus, 4);
    // A firearm past the end of the lock list counts as unlocked.
    if (index < static_cast<int>(locks.size()) && locks[index]) return;
    // Let go before ShowFirearm changes weapon, or a later release would go to the new firearm and
    // leave the old one pressed.
    if (Weapon* w = weapon.Get()) w->TriggerReleased();
    smallArm = index;
    if (auto* prefs = engine::Preferences(GetRuntime())) {
        prefs->SetInt(keys::SmallArm, index);
        prefs->Flush();
    }
    ShowAll(weapons, false);
    ShowAll(weaponIcons, false);
    ShowFirearm(index, false);
    Send("SyncWeapon", CallRecipients::OthersAndLateJoiners, {index});
}

void SoldierMP::ToggleScoreboard() {
    if (GameManager* m = Manager()) m->OpenCloseLeaderboard();
}

// ---- sounds called by the animations ----

namespace {

// Plays the two clips of a pace in turn: first, second, first. The flag belongs to the caller, one
// for each pace, and flips after each play. A lone clip is repeated, and an empty list plays
// nothing and leaves the flag alone.
void PlayPair(engine::audio::SoundSource* source, const std::vector<std::string>& pair, bool& second) {
    if (!source || pair.empty()) return;
    source->PlayOneShot(pair[second && pair.size() > 1 ? 1 : 0]);
    second = !second;
}

}  // namespace

void SoldierMP::PlayRunningSound() {
    PlayPair(source.Get(), runningClip, isRunningSound);
}

void SoldierMP::PlayWalkingSound() {
    PlayPair(source.Get(), walkingClip, isWalkingSound);
}

void SoldierMP::PlayCrouchingSound() {
    PlayPair(source.Get(), crouchingClip, isCrouchingSound);
}

void SoldierMP::PlayJumpingSound() {
    if (auto* s = source.Get(); s && !jumpClip.empty()) s->PlayOneShot(jumpClip);
}

void SoldierMP::PlayCrouchSound() {
    if (auto* s = source.Get(); s && !crouchClip.empty()) s->PlayOneShot(crouchClip);
}

}  // namespace game
