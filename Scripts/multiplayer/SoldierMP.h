// A soldier player in a match ("MP-Soldier"): one networked object on every client, moved, hurt, killed
// and respawned by its owner, who tells the others through the calls below. The owner sees the arms and
// the first-person firearm; the others see the body, the third-person firearm and the name tag.
#pragma once

#include <string>
#include <vector>

#include "Scripts/multiplayer/MatchPlayer.h"
#include "engine/core/Math.h"
#include "engine/scene/Routine.h"

namespace engine {
class CharacterMover;
namespace audio {
class SoundSource;
}
namespace render {
class AnimationState;
}
namespace ui {
class Button;
class Widget;
class Joystick;
class TextLabel;
}  // namespace ui
}  // namespace engine

namespace game {

class GameManager;
class StatsScript;
class Weapon;

class SoldierMP : public MatchPlayer {
public:
    SoldierMP() : MatchPlayer(true) {}

    using ObjectHandle = engine::Handle<engine::SceneObject>;
    using Animator = engine::Handle<engine::render::AnimationState>;

    static constexpr int kAliveLayer = 15;  // "Soldier": hit volumes the drones' soldier search finds
    static constexpr int kDeadLayer = 0;

    float health = 100;
    int medkits = 2;
    bool isDead = false;
    float walkSpeed = 2, runSpeed = 4, crouchSpeed = 1;
    Animator weaponsAnimator, cameraAnimator, bodyAnimator;
    Animator woundedAnimator, killedAnimator;  // found on "Soldier Wounded PP" / "Soldier Killed PP"
    Animator hitmarkAnimation;
    engine::Handle<engine::ui::Joystick> joystick;
    engine::Handle<engine::CharacterMover> characterController;
    engine::Vec3 movement{0};
    float gravity = -9.81f;
    float jumpHeight = 1.5f;
    float verticalVelocity = 0;
    ObjectHandle groundCheck;
    float groundDistance = 0.4f;
    std::vector<std::string> groundMask;  // layer names
    bool isGrounded = false;
    ObjectHandle playerBody;
    float mouseSensitivity = 100;
    float verticalClamp = 90;
    float modifier = 1;
    ObjectHandle cameraHolder;
    engine::Vec2 touchStartPos{0};
    bool isTouching = false;
    float xRotation = 0;
    ObjectHandle playerCamera;
    float currentX = 0, currentY = 0;
    float smoothingSpeed = 5;
    bool isCrouching = false, crouchingPaused = false, isRunning = false;
    float crouchTransitionSpeed = 5;
    float originalHeight = 2;
    engine::Vec3 originalCenter{0}, originalCameraPosition{0};
    float crouchHeight = 3;
    engine::Vec3 crouchCenter{0, 1.5f, 0}, crouchCameraPosition{0, -0.6f, 0};
    std::vector<ObjectHandle> local, global;
    ObjectHandle deathCamera;
    int smallArm = 0;
    // The compass strip: a widget as wide as one full turn, slid left as the body turns right.
    engine::Handle<engine::ui::Widget> compassImage;
    float compassWidth = 1440;
    engine::Handle<engine::ui::TextLabel> compassText, medkitsText;
    engine::Handle<Weapon> weapon;
    std::vector<ObjectHandle> weapons, weaponIcons, weaponsExternal;
    engine::Handle<engine::audio::SoundSource> source;
    std::vector<std::string> runningClip, walkingClip, crouchingClip;  // pairs
    std::string crouchClip, jumpClip;
    bool isRunningSound = false, isWalkingSound = false, isCrouchingSound = false;
    ObjectHandle deathScreen, respawnScreen;
    engine::Handle<engine::ui::TextLabel> transitionTimerText, respawnTimerText;
    engine::Handle<engine::ui::Button> respawnButton;
    float timeBeforeDeathScreen = 0.5f;
    float transitionTime = 5;
    float respawnTime = 35;
    float recoilVelocity = 0, recoilSmoothTime = 0.1f, targetRecoil = 0;
    bool isMobile = false;
    ObjectHandle metarig;
    std::vector<ObjectHandle> colliders;
    ObjectHandle nameTag;
    engine::Handle<engine::ui::TextLabel> nameTagText;
    int lastHitBy = 0;  // actor number of the pilot who hurt the soldier last; 0 none

    void OnCreated() override;
    void OnEnabled() override;
    void OnFirstFrame() override;
    void OnFrame() override;

    void Init();

    // ---- remote calls ----
    void SetupMPSoldier(int firearm);
    void SyncName(std::string name);
    void SyncWeapon(int firearm);
    void CrouchingGlobal(bool standingUp);
    void JumpingGlobal(bool standingUp);
    void ApplyDamage(float damage, int attacker, std::string attackerName);
    void SyncHealth(float value);
    void Respawn();
    void InitiateShootingGlobal(int kind);
    void InitiateReloadingGlobal();
    void AddKillToPlayer(int killerActor);

    // ---- the owner's controls ----
    void Crouching();
    void Jumping();
    void TriggerPressed();
    void TriggerReleased();
    void Reload();
    void Healed();
    void InitiateRespawn();
    // The number keys 1 to 4 on desktop: carry firearm `index` instead, unless it is still locked in the
    // shop; the others see the new one through "SyncWeapon".
    void SwitchFirearm(int index);
    // The HUD's score button and the Tab key: show or hide the match scoreboard.
    void ToggleScoreboard();
    void PlayRunningSound();
    void PlayWalkingSound();
    void PlayCrouchingSound();
    void PlayJumpingSound();
    void PlayCrouchSound();

    void ApplyRecoil(float strength);

    void Die();
    void Wounded();
    // A sphere filling the space between the crouching and the standing capsule's tops finds room to
    // stand.
    bool CanStandUp() const;
    // The compass heading of a forward direction: degrees in [0, 360) to the nearest 5, halves to even.
    static int Heading(engine::Vec3 forward);

    static void Describe(engine::Describer<SoldierMP>& d);

private:
    void ShowFirearm(int index, bool external);
    void Movement(engine::Vec3 input, bool running, bool spacePressed);
    void TouchLook();
    void MouseLook();
    void Look(float yaw, float pitch);
    float RecoilStep();
    void Animate(float x, float y);
    void FollowCopyPace();
    void ShowCompassWindow(engine::ui::Widget& strip);
    bool DoJump(bool tellOthers);
    void StartCrouch(bool crouch);
    void SettlePose(bool crouch);
    void SetCollidersLayer(int layer);
    uint32_t GroundMask() const;
    engine::Routine CrouchRoutine(bool crouch);
    engine::Routine DeathSequence();
    engine::RoutineId crouchRoutine_ = 0;
    engine::RoutineId deathRoutine_ = 0;
    bool initialised_ = false;
    static constexpr float kCopyPaceSmoothing =
        5;  // per second: the copy's speed estimate follows its stream
    static constexpr float kCopyTeleportSpeed =
        20;  // m/s: faster is a respawn or a late first pose, not a step
    engine::Vec3 lastCopyPosition_{0};
    bool copyPositionKnown_ = false;
    float copySpeed_ = 0;
};

// The mask of a list of layer names; every layer for an empty list when `emptyIsAll`, else none.
uint32_t MaskOf(const std::vector<std::string>& layerNames, bool emptyIsAll = true);

// Moves `current` towards `target` like a critically damped spring with smoothing time `smoothTime`,
// keeping its speed in `velocity`.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt);

}  // namespace game
