// The runtime: time, the loaded scene, the content library, engine systems and the frame loop.
//
// One frame:
//  1. advance time; run the fixed 0.02 s physics steps that have accrued (bounded catch-up). Each step:
//     physics-step hooks -> systems' Step (simulation, contacts, triggers) -> routines waiting for it;
//  2. systems sample input;
//  3. every-frame hooks, then routines (next-frame waits, timed waits, conditions) and delayed calls;
//  4. after-frame hooks (cameras), then systems render (skipped headless);
//  5. deferred destructions and scene switches take effect.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <utility>
#include <vector>

#include "engine/core/Random.h"
#include "engine/scene/Content.h"
#include "engine/scene/Routine.h"
#include "engine/scene/Scene.h"
#include "engine/scene/TypeRegistry.h"

namespace engine {

struct TimeState {
    float deltaTime = 0;          // this frame's scaled time; the physics step inside physics hooks
    float unscaledDeltaTime = 0;  // this frame's real time
    double time = 0;              // game time: sum of scaled frame times
    double unscaledTime = 0;
    float fixedDeltaTime = 0.02f;
    float timeScale = 1;
    uint64_t frameCount = 0;
    bool inPhysicsStep = false;
    float physicsMilliseconds = 0;  // wall time this frame's physics steps took (developer overlay)
};

// An engine module that takes part in the frame (physics, input, rendering, audio ...).
class System {
public:
    virtual ~System() = default;
    // A scene about to start: its objects are built and the kept ones carried over, but no hook of the
    // new objects has run yet.
    virtual void BeforeSceneActivation(Scene&) {}
    virtual void OnSceneLoaded(Scene&) {}
    virtual void OnSceneUnloading(Scene&) {}
    // Asked at the end of each frame after a background load has switched to its scene: true while this
    // system still prepares that scene on a worker thread (work it took on in OnSceneLoaded because
    // Runtime::FinishingBackgroundLoad() said so), with `progress` its headway from 0 to 1. The load is
    // done once no system answers true.
    virtual bool LoadWorkPending(float& progress) {
        (void)progress;
        return false;
    }
    // One physics step of `dt` seconds, after the components' physics-step hooks.
    virtual void Step(float) {}
    virtual void SampleInput() {}
    // After the every-frame hooks and routines, before after-frame hooks.
    virtual void AfterFrameHooks() {}
    virtual void Render() {}
    virtual void EndFrame() {}
};

struct RuntimeOptions {
    bool headless = true;
    std::string contentDir;  // empty: no content (tests that build scenes in code)
    std::string dataDir;
    uint64_t seed = 1;
    // Headless runs advance by this fixed frame time so they repeat exactly.
    float headlessFrameTime = 1.0f / 60.0f;
    int maxPhysicsStepsPerFrame = 8;
};

// The clock and the physics step's phase, as a flight recording notes them at the start of a scene. To
// play it back, game time and the phase are put back (RestoreClock); the rest is for reading.
struct ClockState {
    double time = 0;
    double unscaledTime = 0;
    uint64_t frameCount = 0;
    double physicsAccumulator = 0;
    uint64_t physicsSteps = 0;
};

// A short text that changes whenever a scene's data (its file and every template it uses) changes:
// 16 hex digits of a hash over the expanded objects.
std::string SceneFingerprint(const std::vector<Json>& expandedObjects);

// Progress of a background scene load; the switch happens at the end of the frame it completes in.
struct SceneLoadOperation {
    std::string sceneName;
    float progress = 0;  // 0..1
    bool done = false;
    bool failed = false;
    std::vector<ContentError> errors;
};

class Runtime {
public:
    explicit Runtime(RuntimeOptions options = {});
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    // The runtime of this process (the last one constructed and still alive).
    static Runtime* Current();

    const RuntimeOptions& Options() const { return options_; }
    TimeState time;
    Random& GetRandom() { return GlobalRandom(); }
    ContentLibrary& Content() { return *content_; }
    TypeRegistry& Types() { return types_; }
    Scene& GetScene() { return *scene_; }

    void AddSystem(std::unique_ptr<System> system);
    // The installed system of type S (or derived from it), or null. Looked up once per type: components
    // ask for their system every frame.
    template <class S>
    S* GetSystem() const {
        const void* key = &kSystemKey<S>;
        for (const auto& [k, found] : systemCache_)
            if (k == key) return static_cast<S*>(found);
        S* found = nullptr;
        for (auto& s : systems_)
            if (auto* t = dynamic_cast<S*>(s.get())) {
                found = t;
                break;
            }
        systemCache_.push_back({key, found});
        return found;
    }

    // Loads a scene by name at once (start-up and tests). On failure the current scene stays and the
    // errors are returned (and logged). Called from inside a frame it waits for that frame's end, so no
    // running hook loses its objects.
    bool LoadSceneNow(const std::string& name, std::vector<ContentError>* errors = nullptr);
    // Loads a scene at the end of this frame. False (and an error in the log) when no such scene exists.
    bool LoadScene(const std::string& name);
    // Loads in the background over several frames; switches at the end of the frame its objects are
    // built in. Files are read and expanded on a worker thread; the objects are built on the main thread
    // a few milliseconds' worth per frame, so the frames keep coming while a large scene loads. Work the
    // systems do for the new scene after the switch (a navigation bake) runs on their workers while the
    // scene's frames run, and the load is done when it is (System::LoadWorkPending).
    std::shared_ptr<SceneLoadOperation> LoadSceneInBackground(const std::string& name);
    // True from a background load's switch to its scene until the load is done: systems hand the work
    // they do for the new scene to a worker instead of doing it on this thread.
    bool FinishingBackgroundLoad() const;
    // The latest background load (under way, done or failed), until the next one starts; null before
    // the first.
    std::shared_ptr<const SceneLoadOperation> LatestBackgroundLoad() const { return latestLoad_; }
    // Main-thread time a background load may spend building objects in one frame.
    static constexpr double kBuildMillisecondsPerFrame = 4;
    // The fingerprint of the scene's data as it was loaded (empty for a scene built in code).
    const std::string& LoadedSceneFingerprint() const { return loadedFingerprint_; }
    // The fingerprint of a scene's data as the content folder holds it now; empty with errors when it
    // does not expand.
    std::string CurrentSceneFingerprint(const std::string& name, std::vector<ContentError>& errors);

    ClockState Clock() const;
    void RestoreClock(const ClockState& clock);

    // Replaces the scene with an empty one (tests).
    void ResetScene(const std::string& name = "Untitled");

    // Runs one frame of `frameTime` seconds of real time.
    void Frame(float frameTime);
    // Runs frames of the headless frame time.
    void RunFrames(int count);
    void RunSeconds(double seconds);
    void RequestQuit() { quitRequested_ = true; }
    bool QuitRequested() const { return quitRequested_; }

    // ---- routine scheduler (components call these through their own methods) ----
    RoutineId StartRoutine(Component& owner, Routine routine);
    void StopRoutine(RoutineId id);
    void StopRoutinesOf(const Component& owner);
    void CallLater(Component& owner, std::string method, std::function<void()> fn, double delay,
                   double interval);
    void CancelCalls(const Component& owner, const std::string& method);
    bool IsCallPending(const Component& owner, const std::string& method) const;
    size_t ActiveRoutineCount() const;

private:
    struct RoutineEntry;
    struct DelayedCall;
    void Resume(RoutineEntry& e);
    void ResumeWaiting(WaitKind kind);
    void RunDelayedCalls();
    void PhysicsStep();
    void EndOfFrame();
    void SwitchTo(std::unique_ptr<Scene> next);
    void AdvanceBackgroundLoad();
    void FinishBackgroundLoad();
    void EndSwitchedBackgroundLoad();

    RuntimeOptions options_;
    TypeRegistry types_;
    std::unique_ptr<ContentLibrary> content_;
    std::vector<std::unique_ptr<System>> systems_;
    // GetSystem's answers by type (a null answer too), dropped whenever the systems change.
    template <class S>
    static constexpr char kSystemKey = 0;
    mutable std::vector<std::pair<const void*, void*>> systemCache_;
    std::unique_ptr<Scene> scene_;
    std::vector<std::unique_ptr<RoutineEntry>> routines_;
    std::vector<DelayedCall> calls_;
    RoutineId nextRoutineId_ = 1;
    uint64_t physicsStepCount_ = 0;
    double physicsAccumulator_ = 0;
    bool quitRequested_ = false;
    bool inFrame_ = false;
    std::string pendingSceneName_;
    std::string loadedFingerprint_;
    struct BackgroundLoad;
    std::unique_ptr<BackgroundLoad> background_;
    std::shared_ptr<const SceneLoadOperation> latestLoad_;
    Runtime* previous_ = nullptr;
};

}  // namespace engine
