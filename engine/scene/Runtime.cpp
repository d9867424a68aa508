/*
 * Drives the game loop and owns what it acts on: the clock, the scene, the content library, the
 * systems, the routines and the delayed calls. Frame advances time, runs physics steps and hooks,
 * then resumes due work; EndOfFrame applies destructions and scene changes once the hooks have
 * returned. Loads, at once or in the background, build a complete Scene first and meet in
 * SwitchTo, which swaps it in. Routines and calls are only marked dead while lists are being
 * walked, and EndOfFrame erases them. Apart from the worker that expands a background scene,
 * everything here runs on the calling thread.
 */
#include "engine/scene/Runtime.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

#include "engine/core/Log.h"

namespace engine {

namespace {
Runtime* gCurrent = nullptr;
// Slack for comparing summed frame times with a due time. Six frames of 1/60 s should add up to
// five steps of 0.02 s, but rounding can leave the sum a hair short and delay the step by a frame.
constexpr double kTimeEpsilon = 1e-6;
}  // namespace

// One started coroutine and the wait it is suspended on. Entries sit behind unique_ptr, so a
// reference to one stays valid when a running routine starts another and routines_ reallocates.
struct Runtime::RoutineEntry {
    RoutineId id = 0;
    Component* owner = nullptr;
    // Tells whether the owner still exists; the raw pointer beside it cannot, and ResumeWaiting
    // checks this before going on.
    std::weak_ptr<Component> ownerAlive;
    Routine::Handle handle;
    WaitRequest wait;
    // An absolute time, not a duration: compared with time.time for Seconds waits and with
    // time.unscaledTime for RealSeconds. Other waits don't use it.
    double resumeAt = 0;
    // The frame and physics step in which the wait began. A wait is due only once the matching
    // count has passed this value, so a routine cannot resume twice in one pass.
    uint64_t issuedFrame = 0;
    uint64_t issuedStep = 0;
    bool dead = false;
    // Set while the coroutine is executing. ResumeWaiting won't re-enter such an entry and
    // EndOfFrame won't destroy its frame.
    bool running = false;
};

struct Runtime::DelayedCall {
    Component* owner = nullptr;
    std::weak_ptr<Component> ownerAlive;
    std::string method;
    std::function<void()> fn;
    double at = 0;
    // Repeats only when above 0; zero or a negative value means the call runs once.
    double interval = -1;
    uint64_t issuedFrame = 0;
    bool dead = false;
};

// The state of one background load, shared between the worker and the main thread. The worker
// fills the fields up to the point where it sets expanded; from then on only the main thread uses
// them.
struct Runtime::BackgroundLoad {
    std::shared_ptr<SceneLoadOperation> op;
    std::thread worker;
    // Set last by the worker. Seeing it true guarantees that expandOk, objects, errors and
    // fingerprint are fully written, which is why those need no lock.
    std::atomic<bool> expanded{false};
    bool expandOk = false;
    std::vector<Json> objects;
    std::vector<ContentError> errors;
    std::vector<std::shared_ptr<SceneObject>> built;
    LoadContext ctx;
    std::string fingerprint;
    size_t next = 0;
    bool switched = false;  // the scene is in; systems may still be finishing their part
    ~BackgroundLoad() {
        // The worker writes into this object, and destroying a joinable std::thread ends the
        // program, so destruction waits for the expansion to finish.
        if (worker.joinable()) worker.join();
    }
};

Runtime::Runtime(RuntimeOptions options) : options_(std::move(options)) {
    // Runtimes can nest: the earlier one is remembered and becomes current again in the
    // destructor. This is set before content and scene are made, so Current() already answers
    // during their construction.
    previous_ = gCurrent;
    gCurrent = this;
    GlobalRandom().Seed(options_.seed);
    content_ = std::make_unique<ContentLibrary>(options_.contentDir, types_);
    if (!options_.contentDir.empty()) content_->Rescan();
    scene_ = std::make_unique<Scene>(*this, "Untitled");
}

Runtime::~Runtime() {
    // Goes first because joining the worker must happen while content_, which it reads, still
    // exists.
    background_.reset();
    if (scene_) {
        for (auto& s : systems_)
            s->OnSceneUnloading(*scene_);
        scene_->TearDown();
    }
    // The handles don't free their coroutine frames by themselves. They are destroyed after
    // TearDown, whose hooks may still stop routines, and before the Scene object goes.
    for (auto& r : routines_)
        if (r->handle) r->handle.destroy();
    routines_.clear();
    scene_.reset();
    // Systems go last to first: later ones may lean on earlier ones.
    while (!systems_.empty()) {
        // Emptied before each removal, not once: a system's destructor may call GetSystem and
        // cache a pointer to a system that is about to go.
        systemCache_.clear();
        systems_.pop_back();
    }
    systemCache_.clear();
    if (gCurrent == this) gCurrent = previous_;
}

Runtime* Runtime::Current() {
    return gCurrent;
}

void Runtime::AddSystem(std::unique_ptr<System> system) {
    systems_.push_back(std::move(system));
    // GetSystem caches null answers too, so without this a type asked for before its system was
    // added would stay missing.
    systemCache_.clear();
}

// ---- scenes ----

bool Runtime::LoadSceneNow(const std::string& name, std::vector<ContentError>* errorsOut) {
    // Here true means only that the load is queued for the end of the frame, and errorsOut is left
    // untouched.
    if (inFrame_) {
        // Tearing the scene down under a running hook would pull objects from under it.
        return LoadScene(name);
    }
    EndSwitchedBackgroundLoad();
    std::vector<ContentError> errors;
    std::vector<Json> objects;
    bool ok = content_->ExpandScene(name, objects, errors);
    std::vector<std::shared_ptr<SceneObject>> built;
    LoadContext ctx;
    if (ok) {
        for (auto& o : objects) {
            auto b = content_->Build(o, ctx);
            if (b) built.push_back(std::move(b));
        }
        std::vector<SceneObject*> roots;
        for (auto& b : built)
            roots.push_back(b.get());
        // References are resolved once every root is built, so an object can refer to one that
        // comes later in the list.
        ctx.ResolveReferences(roots);
        errors.insert(errors.end(), ctx.errors.begin(), ctx.errors.end());
    }
    // A single error refuses the whole scene, even if the expansion succeeded. Nothing has touched
    // the current scene up to this point, so it simply carries on.
    if (!ok || !errors.empty()) {
        if (errors.empty()) errors.push_back({"", "", "no scene named \"" + name + "\""});
        DropRepeatedErrors(errors);
        for (auto& e : errors)
            log::Error(e.Text());
        log::Error("the scene \"" + name + "\" was not loaded; \"" + scene_->Name() + "\" stays");
        if (errorsOut) *errorsOut = errors;
        return false;
    }
    auto next = std::make_unique<Scene>(*this, name);
    for (auto& b : built)
        next->Attach(b, nullptr);
    // Set before SwitchTo so that hooks of the new scene already read its own fingerprint.
    loadedFingerprint_ = SceneFingerprint(objects);
    SwitchTo(std::move(next));
    return true;
}

namespace {
// FNV-1a over a value's canonical text (object keys in sorted order). Template instance ids ("$id", and
// the "$base" of references, which names one) are numbered per process, and source notes ("$src") name
// where the content folder lies: neither is data.
void HashJson(const Json& j, uint64_t& h) {
    auto mix = [&h](std::string_view text) {
        for (unsigned char c : text) {
            h ^= c;
            h *= 1099511628211ull;
        }
    };
    if (j.is_object()) {
        mix("{");
        for (auto& [k, v] : j.items()) {
            if (k == "$id" || k == "$base" || k == "$src") continue;
            mix(Json(k).dump());
            mix(":");
            HashJson(v, h);
            mix(",");
        }
        mix("}");
    } else if (j.is_array()) {
        mix("[");
        for (const Json& v : j) {
            HashJson(v, h);
            mix(",");
        }
        mix("]");
    } else {
        mix(j.dump());
    }
}
}  // namespace

// Objects are hashed in list order, so reordering them changes the result. The digits are filled
// from the right, lowest four bits last, and leading zeros are kept: a hash of 0x2f gives fourteen
// zeros and then "2f".
std::string SceneFingerprint(const std::vector<Json>& expandedObjects) {
    uint64_t h = 1469598103934665603ull;
    for (const Json& o : expandedObjects)
        HashJson(o, h);
    static const char* digits = "0123456789abcdef";
    std::string out(16, '0');
    for (int i = 15; i >= 0; --i, h >>= 4)
        out[static_cast<size_t>(i)] = digits[h & 15];
    return out;
}

// Expands the scene afresh and leaves the loaded one alone. The caller must pass an empty error
// list, since an entry left from an earlier call also makes the result empty.
std::string Runtime::CurrentSceneFingerprint(const std::string& name, std::vector<ContentError>& errors) {
    std::vector<Json> objects;
    if (!content_->ExpandScene(name, objects, errors) || !errors.empty()) {
        if (errors.empty()) errors.push_back({"", "", "no scene named \"" + name + "\""});
        return {};
    }
    return SceneFingerprint(objects);
}

ClockState Runtime::Clock() const {
    return {time.time, time.unscaledTime, time.frameCount, physicsAccumulator_, physicsStepCount_};
}

void Runtime::RestoreClock(const ClockState& clock) {
    // Game time and the physics phase decide what the scene does; the unscaled clock and the frame and
    // step counts run on, since saves, input timelines and the waits of objects already alive count them.
    time.time = clock.time;
    physicsAccumulator_ = clock.physicsAccumulator;
}

// Swaps scenes in a fixed order: systems let go of the old scene, kept objects move over, the rest
// is torn down, and only then do the new objects start. The new scene must be fully built and
// attached beforehand.
void Runtime::SwitchTo(std::unique_ptr<Scene> next) {
    for (auto& s : systems_)
        s->OnSceneUnloading(*scene_);
    // The kept objects carry over; the rest of the old scene is torn down with its hooks.
    std::vector<std::shared_ptr<SceneObject>> fresh = next->roots_;
    scene_->TransferKeptObjects(*next);
    scene_->TearDown();
    scene_ = std::move(next);
    for (auto& s : systems_)
        s->BeforeSceneActivation(*scene_);
    for (auto& r : fresh)
        if (r->ActiveInHierarchy() && r->GetScene() == scene_.get()) scene_->Activate(*r);
    for (auto& s : systems_)
        s->OnSceneLoaded(*scene_);
    log::Info("scene \"" + scene_->Name() + "\" loaded");
}

bool Runtime::LoadScene(const std::string& name) {
    if (!content_->HasScene(name)) {
        log::Error("no scene named \"" + name + "\"");
        return false;
    }
    // One slot only: if several loads are asked for in a frame, the last wins. Errors inside the
    // scene's data show up later, when EndOfFrame loads it.
    pendingSceneName_ = name;
    return true;
}

std::shared_ptr<SceneLoadOperation> Runtime::LoadSceneInBackground(const std::string& name) {
    EndSwitchedBackgroundLoad();
    auto op = std::make_shared<SceneLoadOperation>();
    op->sceneName = name;
    // Published before the name is checked, so a load that fails at once is also seen through
    // LatestBackgroundLoad.
    latestLoad_ = op;
    if (!content_->HasScene(name)) {
        log::Error("no scene named \"" + name + "\"");
        op->failed = op->done = true;
        op->errors.push_back({"", "", "no scene named \"" + name + "\""});
        return op;
    }
    background_ = std::make_unique<BackgroundLoad>();
    background_->op = op;
    BackgroundLoad* bg = background_.get();
    ContentLibrary* content = content_.get();
    // Reading and expanding files happens off the main thread; objects are built on it, a few per frame.
    bg->worker = std::thread([bg, content, name] {
        bg->expandOk = content->ExpandScene(name, bg->objects, bg->errors);
        if (bg->expandOk) bg->fingerprint = SceneFingerprint(bg->objects);
        bg->expanded = true;
    });
    return op;
}

bool Runtime::FinishingBackgroundLoad() const {
    return background_ && background_->switched;
}

// A scene that replaces the one a background load switched to ends that load: its scene did come in.
void Runtime::EndSwitchedBackgroundLoad() {
    if (!background_ || !background_->switched) return;
    auto op = background_->op;
    background_.reset();
    op->progress = 1;
    op->done = true;
}

// Asks the systems whether they still prepare the new scene, and ends the load once none does. The
// slowest system sets the bar: at 0.5 it shows 0.95, and it stops at 0.99 until all are finished.
// A progress that isn't finite counts as 0.
void Runtime::FinishBackgroundLoad() {
    BackgroundLoad& bg = *background_;
    bool pending = false;
    float least = 1;
    for (auto& s : systems_) {
        float progress = 1;
        if (s->LoadWorkPending(progress)) {
            pending = true;
            least = std::min(least, std::isfinite(progress) ? std::clamp(progress, 0.0f, 1.0f) : 0.0f);
        }
    }
    if (pending) {
        // The last tenth of the bar belongs to this part; it never goes back.
        bg.op->progress = std::max(bg.op->progress, std::min(0.99f, 0.9f + 0.1f * least));
        return;
    }
    // Holds the operation on its own, because the reset destroys the load that bg refers to.
    auto op = bg.op;
    background_.reset();
    op->progress = 1;
    op->done = true;
}

// Moves the load on by one frame's share: wait for the worker, build objects, switch, then wait
// for the systems. Called from EndOfFrame after inFrame_ is cleared, so no frame hook is running
// when the scene changes.
void Runtime::AdvanceBackgroundLoad() {
    if (!background_) return;
    if (background_->switched) return FinishBackgroundLoad();
    if (!background_->expanded) return;
    BackgroundLoad& bg = *background_;
    if (bg.worker.joinable()) bg.worker.join();
    // Takes the errors by value because the reset destroys the lists passed in. After it bg is
    // dangling, so each use returns immediately.
    auto fail = [&](std::vector<ContentError> errors) {
        DropRepeatedErrors(errors);
        for (auto& e : errors)
            log::Error(e.Text());
        bg.op->errors = std::move(errors);
        bg.op->failed = bg.op->done = true;
        background_.reset();
    };
    if (!bg.expandOk || !bg.errors.empty()) return fail(bg.errors);
    size_t total = bg.objects.size();
    // At least one object a frame, then as many as fit in the frame's share of main-thread time: a
    // scene's objects differ a thousandfold in size (a terrain against a marker), so a count per frame
    // would stall on the big ones.
    auto start = std::chrono::steady_clock::now();
    while (bg.next < total) {
        auto b = content_->Build(bg.objects[bg.next], bg.ctx);
        if (b) bg.built.push_back(std::move(b));
        ++bg.next;
        double spent =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        if (spent >= kBuildMillisecondsPerFrame) break;
    }
    // The expansion counts for the first 0.2 and building for the next 0.7: 50 of 100 objects
    // gives 0.55, all of them 0.9. FinishBackgroundLoad fills the remainder.
    bg.op->progress =
        total == 0 ? 0.9f : 0.2f + 0.7f * static_cast<float>(bg.next) / static_cast<float>(total);
    if (bg.next < total) return;
    std::vector<SceneObject*> roots;
    for (auto& b : bg.built)
        roots.push_back(b.get());
    bg.ctx.ResolveReferences(roots);
    if (!bg.ctx.errors.empty()) return fail(bg.ctx.errors);
    auto next = std::make_unique<Scene>(*this, bg.op->sceneName);
    for (auto& b : bg.built)
        next->Attach(b, nullptr);
    loadedFingerprint_ = std::move(bg.fingerprint);
    bg.built.clear();
    bg.objects.clear();
    // Must come before SwitchTo: systems ask FinishingBackgroundLoad in OnSceneLoaded to decide
    // whether to use a worker. From SwitchTo on, a hook may replace background_, so bg is not used
    // again.
    bg.switched = true;
    SwitchTo(std::move(next));
    // The scene's hooks may have started another load or a load at once.
    if (background_ && background_->switched) FinishBackgroundLoad();
}

void Runtime::ResetScene(const std::string& name) {
    EndSwitchedBackgroundLoad();
    loadedFingerprint_.clear();
    SwitchTo(std::make_unique<Scene>(*this, name));
}

// ---- the frame ----

void Runtime::Frame(float frameTime) {
    // Negative frame times count as 0. With a timeScale of 0 game time and physics stand still,
    // while frame counts, next-frame waits and RealSeconds waits go on.
    frameTime = std::max(0.0f, frameTime);
    time.unscaledDeltaTime = frameTime;
    time.deltaTime = frameTime * time.timeScale;
    time.time += time.deltaTime;
    time.unscaledTime += frameTime;
    ++time.frameCount;
    inFrame_ = true;

    scene_->RunPendingFirstFrames();
    physicsAccumulator_ += time.deltaTime;
    int steps = 0;
    auto physicsStart = std::chrono::steady_clock::now();
    // Frames of 1/60 s run no step in the first frame and one in each of the next five, carrying
    // the remainder over. At the default limits a 0.5 s frame runs eight steps, 0.16 s, and the
    // remaining 0.34 s is dropped below.
    while (physicsAccumulator_ + kTimeEpsilon >= time.fixedDeltaTime &&
           steps < options_.maxPhysicsStepsPerFrame) {
        PhysicsStep();
        physicsAccumulator_ -= time.fixedDeltaTime;
        ++steps;
    }
    // A long stall drops the backlog instead of spiralling.
    if (physicsAccumulator_ >= time.fixedDeltaTime) physicsAccumulator_ = 0;
    time.physicsMilliseconds =
        std::chrono::duration<float, std::milli>(std::chrono::steady_clock::now() - physicsStart).count();

    for (auto& s : systems_)
        s->SampleInput();

    // Run again because the physics steps may have created objects since the first call.
    scene_->RunPendingFirstFrames();
    scene_->RunFrameHooks();
    ResumeWaiting(WaitKind::NextFrame);
    RunDelayedCalls();

    for (auto& s : systems_)
        s->AfterFrameHooks();
    scene_->RunAfterFrameHooks();
    if (!options_.headless)
        for (auto& s : systems_)
            s->Render();

    EndOfFrame();
}

void Runtime::PhysicsStep() {
    time.inPhysicsStep = true;
    float frameDelta = time.deltaTime;
    // Inside physics-step hooks the frame time reads as the step, as timers written there expect.
    time.deltaTime = time.fixedDeltaTime;
    // Counted before the hooks run: a wait for the next step issued by a hook in step 7 carries 7,
    // so the pass at the end of that step skips it and step 8 resumes it.
    ++physicsStepCount_;
    scene_->RunPendingFirstFrames();
    scene_->RunPhysicsStepHooks();
    for (auto& s : systems_)
        s->Step(time.fixedDeltaTime);
    ResumeWaiting(WaitKind::NextPhysicsStep);
    time.deltaTime = frameDelta;
    time.inPhysicsStep = false;
}

void Runtime::EndOfFrame() {
    scene_->ProcessDestructions(time.time);
    for (auto& s : systems_)
        s->EndFrame();
    // Cleared before the loads below; otherwise LoadSceneNow would only queue the name again.
    inFrame_ = false;
    AdvanceBackgroundLoad();
    if (!pendingSceneName_.empty()) {
        std::string name;
        // Empties the slot before loading, so a scene asked for by the new scene's hooks is kept
        // for the next frame's end.
        name.swap(pendingSceneName_);
        LoadSceneNow(name);
    }
    // Routines and calls whose owners are gone are dropped here, outside any resume.
    routines_.erase(std::remove_if(routines_.begin(), routines_.end(),
                                   [](const std::unique_ptr<RoutineEntry>& r) {
                                       if (!r->dead || r->running) return false;
                                       if (r->handle) r->handle.destroy();
                                       return true;
                                   }),
                    routines_.end());
    calls_.erase(std::remove_if(calls_.begin(), calls_.end(), [](const DelayedCall& c) { return c.dead; }),
                 calls_.end());
}

void Runtime::RunFrames(int count) {
    for (int i = 0; i < count && !quitRequested_; ++i)
        Frame(options_.headlessFrameTime);
}

void Runtime::RunSeconds(double seconds) {
    // Rounds to the nearest whole frame: at 1/60 s, 1 second gives 60 frames and 0.005 s gives
    // none.
    int frames = static_cast<int>(seconds / options_.headlessFrameTime + 0.5);
    RunFrames(frames);
}

// ---- routines ----

RoutineId Runtime::StartRoutine(Component& owner, Routine routine) {
    auto e = std::make_unique<RoutineEntry>();
    e->id = nextRoutineId_++;
    e->owner = &owner;
    e->ownerAlive = owner.weak_from_this();
    e->handle = routine.Release();
    if (!e->handle) return 0;
    RoutineId id = e->id;
    RoutineEntry* raw = e.get();
    routines_.push_back(std::move(e));
    Resume(*raw);
    return id;
}

// Runs a routine to its next wait, its end or its failure, then records what it waits for.
// Finished and failed entries are only marked dead, since a pass over routines_ may be under way.
void Runtime::Resume(RoutineEntry& e) {
    if (e.dead || !e.handle || e.handle.done()) {
        e.dead = true;
        return;
    }
    e.running = true;
    // Clears the previous wait, so a suspension that sets none is seen as None below and not as
    // the old one repeated.
    e.handle.promise().wait = {};
    e.handle.resume();
    e.running = false;
    auto& promise = e.handle.promise();
    if (promise.error) {
        // Rethrown only to get at the message. It is caught here, so one failing routine doesn't
        // end the frame for the others.
        try {
            std::rethrow_exception(promise.error);
        } catch (const std::exception& ex) {
            log::Error("a routine of " + e.owner->Type().name + " failed: " + ex.what());
        } catch (...) {
            log::Error("a routine of " + e.owner->Type().name + " failed");
        }
        e.dead = true;
        return;
    }
    if (e.handle.done()) {
        e.dead = true;
        return;
    }
    e.wait = std::move(promise.wait);
    e.issuedFrame = time.frameCount;
    e.issuedStep = physicsStepCount_;
    if (e.wait.kind == WaitKind::Seconds) e.resumeAt = time.time + e.wait.seconds;
    if (e.wait.kind == WaitKind::RealSeconds) e.resumeAt = time.unscaledTime + e.wait.seconds;
    if (e.wait.kind == WaitKind::None)
        e.wait.kind = WaitKind::NextFrame;  // a bare co_await of something else
}

// Called once per physics step and once per frame; each kind of wait answers to just one of the
// two. Due routines resume in the order they were started.
void Runtime::ResumeWaiting(WaitKind phase) {
    // Routines started during this pass are appended and wait for a later pass.
    size_t count = routines_.size();
    for (size_t i = 0; i < count; ++i) {
        RoutineEntry& e = *routines_[i];
        if (e.dead || e.running) continue;
        if (e.ownerAlive.expired()) {
            e.dead = true;
            continue;
        }
        bool due = false;
        switch (e.wait.kind) {
            case WaitKind::NextPhysicsStep:
                due = phase == WaitKind::NextPhysicsStep && physicsStepCount_ > e.issuedStep;
                break;
            case WaitKind::NextFrame:
                due = phase == WaitKind::NextFrame && time.frameCount > e.issuedFrame;
                break;
            case WaitKind::Seconds:
                due = phase == WaitKind::NextFrame && time.frameCount > e.issuedFrame &&
                      time.time + kTimeEpsilon >= e.resumeAt;
                break;
            case WaitKind::RealSeconds:
                due = phase == WaitKind::NextFrame && time.frameCount > e.issuedFrame &&
                      time.unscaledTime + kTimeEpsilon >= e.resumeAt;
                break;
            case WaitKind::Until:
                if (phase == WaitKind::NextFrame && time.frameCount > e.issuedFrame) {
                    try {
                        // An Until wait without a condition acts like a next-frame wait. A
                        // condition that throws ends its routine, or it would fail again each
                        // frame.
                        due = !e.wait.condition || e.wait.condition();
                    } catch (...) {
                        log::Error("a routine's wait condition failed");
                        e.dead = true;
                    }
                }
                break;
            case WaitKind::None:
                break;
        }
        if (due) Resume(*routines_[i]);
    }
}

void Runtime::StopRoutine(RoutineId id) {
    // Only marks the entry, so routines may stop themselves or others during a pass. A routine
    // that stops itself still runs on to its next wait and is not resumed after it.
    for (auto& r : routines_)
        if (r->id == id) r->dead = true;
}

void Runtime::StopRoutinesOf(const Component& owner) {
    for (auto& r : routines_)
        if (r->owner == &owner) r->dead = true;
}

size_t Runtime::ActiveRoutineCount() const {
    size_t n = 0;
    for (auto& r : routines_)
        n += r->dead ? 0 : 1;
    return n;
}

// ---- delayed calls ----

void Runtime::CallLater(Component& owner, std::string method, std::function<void()> fn, double delay,
                        double interval) {
    DelayedCall c;
    c.owner = &owner;
    c.ownerAlive = owner.weak_from_this();
    c.method = std::move(method);
    c.fn = std::move(fn);
    c.at = time.time + std::max(0.0, delay);
    c.interval = interval;
    c.issuedFrame = time.frameCount;
    if (c.method.empty() && !c.fn) return;
    if (!c.method.empty() && !owner.Type().FindMethod(c.method)) {
        log::Warning(owner.Type().name + " has no method \"" + c.method + "\" to call later");
        return;
    }
    calls_.push_back(std::move(c));
}

void Runtime::RunDelayedCalls() {
    // Calls added during the pass lie beyond this count and wait for the next one. Entries are
    // reached by index throughout, since a reference would not survive a reallocation.
    size_t count = calls_.size();
    for (size_t i = 0; i < count; ++i) {
        if (calls_[i].dead) continue;
        if (calls_[i].ownerAlive.expired() || calls_[i].owner->IsDestroying()) {
            calls_[i].dead = true;
            continue;
        }
        if (time.frameCount <= calls_[i].issuedFrame || time.time + kTimeEpsilon < calls_[i].at) continue;
        // Copy what the call needs: the call may add calls and reallocate the list.
        Component* owner = calls_[i].owner;
        std::string method = calls_[i].method;
        std::function<void()> fn = calls_[i].fn;
        // Settled before the call runs, so the callee can cancel its own repetition and a one-shot
        // call no longer counts as pending. Adding to the due time avoids drift: due at 2.0 with
        // interval 0.5 means 2.5 next, even if it ran at 2.01. After a long frame, missed repeats
        // run one per frame.
        if (calls_[i].interval > 0) {
            calls_[i].at += calls_[i].interval;
        } else {
            calls_[i].dead = true;
        }
        if (fn)
            fn();
        else
            InvokeMethod(*owner, method);
    }
}

// An empty name matches all of the owner's calls, and is the only way to reach those queued with a
// function and no name. IsCallPending matches the same way.
void Runtime::CancelCalls(const Component& owner, const std::string& method) {
    for (auto& c : calls_)
        if (c.owner == &owner && (method.empty() || c.method == method)) c.dead = true;
}

bool Runtime::IsCallPending(const Component& owner, const std::string& method) const {
    for (auto& c : calls_)
        if (!c.dead && c.owner == &owner && (method.empty() || c.method == method)) return true;
    return false;
}

}  // namespace engine
