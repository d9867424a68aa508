/*
 * Gives a scene its navigation mesh and steers its agents over it with a Detour crowd. On scene
 * load, or when an agent registers in a scene that had none, BakeNow gathers the triangles and
 * takes a mesh from a file with a matching key, bakes one on the spot or hands the bake to a
 * worker thread. Install then swaps the mesh in and builds a new crowd on it. AfterFrameHooks
 * collects a finished background bake, pushes agent settings into the crowd, steps it and copies
 * the results back to the scene objects. The crowd points into the mesh, so it must go before the
 * mesh is replaced or cleared. A crowdIndex_ of -1 marks an agent without a place in the crowd.
 */
#include "engine/nav/NavSystem.h"

#include <DetourCrowd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <thread>

#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "engine/nav/NavAgent.h"
#include "engine/nav/NavFile.h"
#include "engine/nav/NavMeshBackend.h"
#include "engine/scene/SceneObject.h"

namespace engine {
namespace {

// An agent this close (metres along the path) to the end of its path has arrived. Intended: the crowd
// slows agents down as they near the end and would otherwise creep toward it for a long time.
constexpr float kArrivalTolerance = 0.05f;
// Below this speed (metres per second) the agent keeps its heading.
constexpr float kTurnMinSpeed = 0.1f;
// Game code moving the object further than this (metres) counts as a warp.
constexpr float kMovedTolerance = 1e-3f;
// Corner buffer of ReadBack, kept on the stack: 256 corners of three floats are 3072 bytes.
constexpr int kMaxRemainingCorners = 256;

// Makes a number set by game code fit for Detour: NaN and infinity become `fallback`, finite
// values are raised to at least `lo`. With fallback 0.5 and lo 0.01, -1 gives 0.01 and NaN gives
// 0.5.
float Sane(float v, float fallback, float lo) {
    return std::isfinite(v) ? std::max(v, lo) : fallback;
}

// True from the moment a target is requested until the crowd has either found a path or given up.
bool Planning(unsigned char targetState) {
    return targetState == DT_CROWDAGENT_TARGET_REQUESTING ||
           targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
           targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH;
}

}  // namespace

// Pairs dtAllocCrowd with dtFreeCrowd, which a plain unique_ptr would not do.
struct NavSystem::Crowd {
    struct Deleter {
        void operator()(dtCrowd* c) const { dtFreeCrowd(c); }
    };
    std::unique_ptr<dtCrowd, Deleter> crowd;
};

NavSystem::NavSystem(Runtime& runtime, NavGeometrySource source, NavSystemSettings settings)
    : runtime_(runtime), source_(std::move(source)), settings_(settings) {}

NavSystem::~NavSystem() {
    CancelBake();
    // Agents may outlive the system in a runtime being torn down; they must not call back into it.
    for (NavAgent* a : agents_) {
        a->system_ = nullptr;
        // No removeAgent is needed, as the crowd is destroyed along with this object.
        a->crowdIndex_ = -1;
    }
}

// ---- baking ----

// A bake on the worker thread. It owns copies of everything it reads, so it touches no scene object and
// nothing the main thread uses; the main thread takes the mesh once `finished` is set.
struct NavSystem::PendingBake {
    std::vector<Vec3> vertices;
    std::vector<int> indices;
    NavBakeSettings settings;
    uint64_t key = 0;
    std::string sceneName;
    std::string cachePath;
    // Shared while the worker runs: the worker counts tiles, LoadWorkPending reads them and the
    // destructor sets `cancel`.
    NavBakeProgress progress;
    NavMesh mesh;
    // Plain bool: the main thread reads it only after joining the worker.
    bool baked = false;
    std::string keepError;  // why the bake could not be kept in the data folder
    std::atomic<bool> finished{false};
    // Runs on a raw pointer to this object, so it has to be joined before the object goes.
    std::thread worker;

    void Run() {
        // Half the cores a bake would take: the frames of the scene run beside it and share the
        // caches; a bake on every core but one makes them twice as slow.
        baked = mesh.Bake(vertices, indices, settings, &progress, std::max(1, NavBakeThreads() / 2));
        // A failed write does not spoil the bake; the reason waits in keepError until CollectBake
        // logs it on the main thread.
        if (baked && !cachePath.empty()) WriteNavFile(cachePath, mesh.Save(key), keepError);
        // Must stay the last write, since it tells the main thread that the results are ready. It
        // is set after a failed bake too, so that CollectBake gets to report the failure.
        finished = true;
    }
    // `cancel` has to come before the join, or the join would wait for the whole bake instead of
    // the current tiles. After CollectBake the worker is already joined and no longer joinable.
    ~PendingBake() {
        progress.cancel = true;
        if (worker.joinable()) worker.join();
    }
};

// Takes the same way as a scene load, files first: a stored mesh whose key still matches is read
// back rather than baked again.
bool NavSystem::Rebake() {
    return BakeNow();
}

// Builds the cache file name from the scene name, with letters lowered and every other
// non-alphanumeric byte turned into a dash: "Level 2" gives "level-2.navmesh". Empty without a
// data folder, which callers take as no cache.
std::string NavSystem::CachePath() const {
    const std::string& dataDir = runtime_.Options().dataDir;
    if (dataDir.empty()) return {};
    std::string file;
    // Read as unsigned char because std::isalnum is undefined for negative values, which bytes
    // above 127 would be where char is signed.
    for (unsigned char ch : runtime_.GetScene().Name())
        file += std::isalnum(ch) ? static_cast<char>(std::tolower(ch)) : '-';
    if (file.empty()) file = "unnamed";
    return dataDir + "/cache/navigation/" + file + ".navmesh";
}

// The shipped mesh lies beside its scene file: content folder "content" and scene file
// "scenes/a.json" give "content/scenes/a.navmesh". An absolute scene path is refused because
// joining it would discard the content folder.
std::string NavSystem::ShippedPath() const {
    const std::string& contentDir = runtime_.Options().contentDir;
    if (contentDir.empty()) return {};
    const std::filesystem::path file = runtime_.Content().SceneFile(runtime_.GetScene().Name());
    if (file.extension() != ".json" || file.is_absolute()) return {};  // not a file of the content folder
    return (std::filesystem::path(contentDir) / file).replace_extension(".navmesh").string();
}

// Without a source both vectors stay empty, which BakeNow treats as a scene without static
// geometry.
void NavSystem::Gather(std::vector<Vec3>& vertices, std::vector<int>& indices) const {
    if (source_) source_(runtime_, vertices, indices);
}

// Tells why the shipped mesh would not be used; empty when it fits, when there is no such file or
// when the scene has no shipped path. The triangles are gathered afresh for the key, and the file
// is loaded into a temporary mesh so the one in use is not disturbed.
std::string NavSystem::ShippedMeshProblem() const {
    const std::string shipped = ShippedPath();
    std::string saved, error;
    bool missing = false;
    if (shipped.empty()) return {};
    if (!ReadNavFile(shipped, saved, error, &missing)) return missing ? std::string() : "the file " + error;
    std::vector<Vec3> vertices;
    std::vector<int> indices;
    Gather(vertices, indices);
    NavMesh check;
    if (!check.Load(saved, NavSourceKey(vertices, indices, settings_.bake), settings_.bake))
        return check.LastError();
    return {};
}

// Tries the shipped file, the cache file and then a bake, in that order. True means a mesh was
// installed or a worker was started; in the second case the mesh arrives later through
// CollectBake. Each false return comes before Install, so the mesh and crowd in use stay as they
// were.
bool NavSystem::BakeNow() {
    // A background bake still running would otherwise finish later and replace the mesh chosen
    // here.
    CancelBake();
    bakeDue_ = false;
    const std::string sceneName = runtime_.GetScene().Name();
    std::vector<Vec3> vertices;
    std::vector<int> indices;
    Gather(vertices, indices);
    if (indices.empty()) {
        log::Info("the scene \"" + sceneName +
                  "\" has no static geometry; agents have no navigation mesh to walk on");
        return false;
    }
    const uint64_t key = NavSourceKey(vertices, indices, settings_.bake);
    // Filled apart from mesh_, so that a refused file or a failed bake leaves the mesh in use
    // alone.
    NavMesh next;
    // A file that fits, shipped with the content first; a stale or damaged one is named and passed over.
    auto readBack = [&](const std::string& path, const char* where, LogLevel level) {
        std::string saved, error;
        bool missing = false;
        if (path.empty()) return false;
        if (!ReadNavFile(path, saved, error, &missing)) {
            if (!missing)
                log::Write(level, "the navigation mesh " + std::string(where) + " " + path +
                                      " is not used (the file " + error + ")");
            return false;
        }
        if (next.Load(saved, key, settings_.bake)) return true;
        log::Write(level, "the navigation mesh " + std::string(where) + " " + path + " is not used (" +
                              next.LastError() + ")");
        return false;
    };
    const std::string cache = CachePath();
    // The cache is read only when the shipped file was not usable. A cache file goes stale with
    // any change of geometry or settings, so its misfit is logged as mere information.
    if (readBack(ShippedPath(), "shipped in", LogLevel::Warning) ||
        readBack(cache, "kept in", LogLevel::Info)) {
        Install(std::move(next), key);
        return true;
    }
    if (!settings_.bakeWhenMissing) {
        log::Info("the scene \"" + sceneName + "\" has no navigation mesh that fits; it is not baked");
        return false;
    }
    if (runtime_.FinishingBackgroundLoad()) {
        // The scene came in through a background load: its frames go on while the worker bakes.
        log::Info("baking the navigation mesh of the scene \"" + sceneName + "\" in the background");
        auto bake = std::make_unique<PendingBake>();
        bake->vertices = std::move(vertices);
        bake->indices = std::move(indices);
        bake->settings = settings_.bake;
        bake->key = key;
        bake->sceneName = sceneName;
        bake->cachePath = cache;
        // The thread keeps the heap address, which stays the same when the unique_ptr moves into
        // pending_. All inputs must be set before the thread starts, since Run reads them without
        // a lock.
        PendingBake* raw = bake.get();
        bake->worker = std::thread([raw] { raw->Run(); });
        pending_ = std::move(bake);
        return true;
    }
    log::Info("baking the navigation mesh of the scene \"" + sceneName + "\"");
    // Blocks the caller until the mesh is built, with the default number of threads.
    if (!next.Bake(vertices, indices, settings_.bake)) {
        log::Error("the navigation mesh of the scene \"" + sceneName +
                   "\" was not baked: " + next.LastError());
        return false;
    }
    // A failed write costs only another bake next time; the mesh is installed regardless.
    if (std::string error; !cache.empty() && !WriteNavFile(cache, next.Save(key), error))
        log::Warning("the navigation mesh of the scene \"" + sceneName + "\" could not be kept in " + cache +
                     " (" + error + "); it will be baked again next time");
    Install(std::move(next), key);
    return true;
}

// The order matters: agents leave while the old crowd still exists, the crowd goes before the mesh
// it points into, and ResetCrowd then needs the new mesh in place. Leave keeps destinations, so
// agents plan again on the new mesh.
void NavSystem::Install(NavMesh mesh, uint64_t key) {
    for (NavAgent* a : agents_)
        Leave(*a);
    crowd_.reset();
    mesh_ = std::move(mesh);
    sourceKey_ = key;
    ResetCrowd();
}

// Returns at once while nothing is pending or the worker still runs, so it can be called every
// frame.
void NavSystem::CollectBake() {
    if (!pending_ || !pending_->finished) return;
    // Taken out of pending_ first, so every return below also ends the pending state.
    std::unique_ptr<PendingBake> done = std::move(pending_);
    done->worker.join();
    if (!done->baked) {
        log::Error("the navigation mesh of the scene \"" + done->sceneName +
                   "\" was not baked: " + done->mesh.LastError());
        return;
    }
    if (!done->keepError.empty())
        log::Warning("the navigation mesh of the scene \"" + done->sceneName + "\" could not be kept in " +
                     done->cachePath + " (" + done->keepError + "); it will be baked again next time");
    Install(std::move(done->mesh), done->key);
}

void NavSystem::CancelBake() {
    pending_.reset();  // calls the worker off at its next tile and waits for it
}

// Collects first, so the call that finds the worker done installs the mesh and returns false.
// `progress` is written only when the result is true.
bool NavSystem::LoadWorkPending(float& progress) {
    CollectBake();
    if (!pending_) return false;
    progress = pending_->progress.Fraction();
    return true;
}

// crowd_ is set only once init has succeeded. After a failure it stays null as Install left it,
// and Join and Update then do nothing.
void NavSystem::ResetCrowd() {
    auto c = std::make_unique<Crowd>();
    c->crowd.reset(dtAllocCrowd());
    // The largest agent radius the crowd is prepared for: a bake radius of 0.4 gives 1.6, raised
    // to 2, while 0.6 gives 2.4.
    const float maxRadius = std::max(2.0f, settings_.bake.agentRadius * 4);
    if (!c->crowd ||
        !c->crowd->init(std::max(1, settings_.maxAgents), maxRadius, mesh_.GetBackend()->mesh.get())) {
        log::Error("the navigation crowd could not be set up (out of memory?); agents will not move");
        return;
    }
    // Slot 0 is copied, changed and written back; ParamsOf points every agent at this slot.
    dtObstacleAvoidanceParams avoid = *c->crowd->getObstacleAvoidanceParams(0);
    avoid.velBias = 0.5f;
    avoid.adaptiveDivs = 7;
    avoid.adaptiveRings = 2;
    avoid.adaptiveDepth = 3;
    c->crowd->setObstacleAvoidanceParams(0, &avoid);
    crowd_ = std::move(c);
    // Comes after crowd_ is set, because Join returns at once without a crowd.
    for (NavAgent* a : agents_)
        Join(*a);
}

void NavSystem::OnSceneLoaded(Scene& scene) {
    // A scene nobody walks in gets no mesh until an agent comes on (one spawned later, say).
    if (agents_.empty() && scene.FindComponents<NavAgent>(true).empty()) {
        // Register sees this and bakes when the first agent turns up.
        bakeDue_ = true;
        return;
    }
    BakeNow();
}

void NavSystem::OnSceneUnloading(Scene&) {
    // Comes first so that a mesh of the old scene cannot be installed into the next one. The crowd
    // then goes before the mesh, as in Install.
    CancelBake();
    for (NavAgent* a : agents_)
        Leave(*a);
    crowd_.reset();
    mesh_.Clear();
    bakeDue_ = false;
}

// ---- agents joining and leaving ----

void NavSystem::Register(NavAgent& agent) {
    // A second entry would have the agent handled twice in each Update.
    if (std::find(agents_.begin(), agents_.end(), &agent) != agents_.end()) return;
    agents_.push_back(&agent);
    agent.system_ = this;
    if (bakeDue_) {
        BakeNow();  // joins every registered agent, this one included, when it succeeds
        if (crowd_) return;
    }
    // Does nothing while there is no crowd, for instance during a background bake; ResetCrowd
    // joins the agent later.
    Join(agent);
}

void NavSystem::Unregister(NavAgent& agent) {
    // Needs crowdIndex_ intact to free the agent's slot in the crowd.
    Leave(agent);
    agents_.erase(std::remove(agents_.begin(), agents_.end(), &agent), agents_.end());
    agent.system_ = nullptr;
}

namespace {

// Translates an agent's settings for the crowd, replacing unusable numbers. Update calls it every
// frame, so changes by game code take effect at the next step.
dtCrowdAgentParams ParamsOf(const NavAgent& a, bool holding, bool finalApproach = false) {
    dtCrowdAgentParams p{};
    p.radius = Sane(a.radius, 0.5f, 0.01f);
    p.height = Sane(a.height, 2.0f, 0.01f);
    p.maxAcceleration = Sane(a.acceleration, 8.0f, 0);
    // A speed of zero or less also ends up as 0, which Update treats like holding.
    p.maxSpeed = holding ? 0 : Sane(a.speed, 3.5f, 0);
    // Ranges grow with the agent: a radius of 0.5 looks 6 metres around for neighbours and walls
    // and 15 metres along the path for shortcuts.
    p.collisionQueryRange = p.radius * 12;
    p.pathOptimizationRange = p.radius * 30;
    p.updateFlags =
        DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO | DT_CROWD_SEPARATION;
    // A held agent wants no velocity; avoidance would only hunt for one. On the final approach it
    // would shy from the walls next to a path end at the mesh border and creep there for seconds.
    if (!holding && !finalApproach) p.updateFlags |= DT_CROWD_OBSTACLE_AVOIDANCE;
    p.obstacleAvoidanceType = 0;
    p.separationWeight = 2;
    p.queryFilterType = 0;
    return p;
}

// A holding agent keeps its place in the crowd, so others still steer around it.
bool Holding(const NavAgent& a, bool arrived) {
    return a.isStopped || arrived || !a.HasDestination();
}

}  // namespace

void NavSystem::Join(NavAgent& agent) {
    // Makes repeated calls harmless; Update relies on this to retry agents that have no place yet.
    if (!crowd_ || agent.crowdIndex_ >= 0) return;
    SceneObject& obj = agent.Object();
    Vec3 pos = obj.Position();
    const dtCrowdAgentParams params = ParamsOf(agent, Holding(agent, agent.arrived_));
    const int idx = crowd_->crowd->addAgent(&pos.x, &params);
    if (idx < 0) {
        // Update tries again every frame while the crowd is full, so the flag keeps the log to one
        // warning per agent.
        if (!agent.warnedFull_)
            log::Warning("the navigation crowd is full (" + FormatInt(settings_.maxAgents) + " agents); \"" +
                         obj.Name() + "\" will not move");
        agent.warnedFull_ = true;
        agent.lastWritten_ = pos;
        return;
    }
    agent.crowdIndex_ = idx;
    const dtCrowdAgent* ag = crowd_->crowd->getAgent(idx);
    // addAgent looks for the mesh near the position; when it finds none the agent still takes a
    // slot, but in the invalid state.
    agent.onMesh_ = ag->state != DT_CROWDAGENT_STATE_INVALID;
    if (agent.onMesh_) obj.SetPosition(FromDetour(ag->npos));
    // Read back from the object rather than taken from the crowd, so Update compares against what
    // the object itself reports.
    agent.lastWritten_ = obj.Position();
    agent.velocity_ = Vec3(0);
    if (agent.hasDestination_) {
        // Set beforehand because HandToCrowd clears it only when the agent is on the mesh;
        // otherwise the request stays pending.
        agent.requestPending_ = true;
        if (!HandToCrowd(agent))
            log::Warning("the destination of \"" + obj.Name() +
                         "\" is off the navigation mesh; it stops there");
    }
}

// Also runs for agents without a place in the crowd, where it only resets their state. An infinite
// remaining distance stands for no known path.
void NavSystem::Leave(NavAgent& agent) {
    if (crowd_ && agent.crowdIndex_ >= 0) crowd_->crowd->removeAgent(agent.crowdIndex_);
    agent.crowdIndex_ = -1;
    agent.onMesh_ = false;
    agent.planning_ = false;
    agent.hasPath_ = false;
    agent.arrived_ = false;
    agent.status_ = NavPathStatus::Invalid;
    agent.remaining_ = std::numeric_limits<float>::infinity();
    agent.velocity_ = Vec3(0);
    // The destination survives: the path is planned again when the agent is back on a mesh.
    agent.requestPending_ = agent.hasDestination_;
}

// ---- requests ----

bool NavSystem::RequestDestination(NavAgent& agent) {
    // With a mesh at hand, a destination off it is refused at once and the old path is dropped
    // with it. Without one it cannot be checked yet, so it is accepted and Join tests it later.
    if (mesh_.IsBaked() && !mesh_.ClosestPoint(agent.destination_)) {
        ResetPath(agent);
        agent.hasDestination_ = false;
        return false;
    }
    if (crowd_ && agent.crowdIndex_ >= 0 && agent.onMesh_) return HandToCrowd(agent);
    return true;
}

// False means the destination cannot be taken and has been dropped. An agent that is not on a mesh
// yet gets true and keeps its pending request.
bool NavSystem::HandToCrowd(NavAgent& agent) {
    if (!crowd_ || agent.crowdIndex_ < 0 || !agent.onMesh_) return true;
    dtCrowd& crowd = *crowd_->crowd;
    const Vec3 ext = mesh_.SnapExtents();
    dtPolyRef ref = 0;
    Vec3 nearest(0);
    // The result can be ignored, since `ref` is 0 after any failure and is tested below. The
    // crowd's own filter 0 is used because the agents walk with it too.
    SnapToMesh(*crowd.getNavMeshQuery(), *crowd.getFilter(0), agent.destination_, ext, ref, nearest);
    agent.requestPending_ = false;
    agent.arrived_ = false;
    agent.hasPath_ = false;
    if (!ref || !crowd.requestMoveTarget(agent.crowdIndex_, ref, &nearest.x)) {
        crowd.resetMoveTarget(agent.crowdIndex_);
        agent.hasDestination_ = false;
        agent.planning_ = false;
        agent.status_ = NavPathStatus::Invalid;
        agent.remaining_ = std::numeric_limits<float>::infinity();
        return false;
    }
    // The request is only queued here; crowd.update does the planning, and the status stays
    // Invalid until ReadBack sees a valid target.
    agent.planning_ = true;
    agent.status_ = NavPathStatus::Invalid;
    return true;
}

// Unlike Leave, this drops the destination too but keeps the agent's place in the crowd.
void NavSystem::ResetPath(NavAgent& agent) {
    if (crowd_ && agent.crowdIndex_ >= 0) crowd_->crowd->resetMoveTarget(agent.crowdIndex_);
    agent.hasDestination_ = false;
    agent.requestPending_ = false;
    agent.planning_ = false;
    agent.hasPath_ = false;
    agent.arrived_ = false;
    agent.status_ = NavPathStatus::Invalid;
    agent.remaining_ = std::numeric_limits<float>::infinity();
}

// Moves the agent by removing it from the crowd and joining it again at the new position, which
// also snaps it to the mesh and requests its destination anew. Join finds at least the slot just
// freed.
bool NavSystem::Warp(NavAgent& agent, Vec3 position) {
    const bool inCrowd = crowd_ && agent.crowdIndex_ >= 0;
    if (inCrowd) {
        crowd_->crowd->removeAgent(agent.crowdIndex_);
        agent.crowdIndex_ = -1;
    }
    agent.Object().SetPosition(position);
    agent.lastWritten_ = agent.Object().Position();
    // An agent outside the crowd is only placed; the result tells whether the position is near
    // enough to the mesh.
    if (!inCrowd) return mesh_.IsBaked() && mesh_.ClosestPoint(position).has_value();
    agent.planning_ = false;
    agent.hasPath_ = false;
    agent.arrived_ = false;
    Join(agent);
    return agent.onMesh_;
}

// ---- the frame ----

void NavSystem::AfterFrameHooks() {
    // Comes before Update so that a mesh finished since the last frame already carries the agents
    // in this one.
    CollectBake();
    Update(runtime_.time.deltaTime);
}

// Works in two passes around the crowd step: the step moves agents with regard to each other, so
// all settings and warps must be in before it, and results are read only after it.
void NavSystem::Update(float dt) {
    if (!crowd_) return;
    dtCrowd& crowd = *crowd_->crowd;
    for (NavAgent* a : agents_) {
        if (a->crowdIndex_ < 0) Join(*a);
        if (a->crowdIndex_ < 0) continue;
        // Someone else moved the object (a teleport, a respawn): carry on from where it now stands.
        const Vec3 now = a->Object().Position();
        if (glm::distance(now, a->lastWritten_) > kMovedTolerance) {
            Warp(*a, now);
            if (a->crowdIndex_ < 0) continue;
        }
        // Uses the distance from the last ReadBack: with a radius of 0.5 the final approach begins
        // below 1 metre.
        const bool finalApproach =
            a->hasPath_ && !a->planning_ && a->remaining_ < Sane(a->radius, 0.5f, 0.01f) * 2;
        const dtCrowdAgentParams params = ParamsOf(*a, Holding(*a, a->arrived_), finalApproach);
        crowd.updateAgentParameters(a->crowdIndex_, &params);
        // A maximum speed of 0 alone would let the agent brake at its acceleration, about 0.44
        // seconds from 3.5 m/s at 8 m/s². Clearing the velocity stops it at once.
        if (params.maxSpeed == 0) {
            dtCrowdAgent* ag = crowd.getEditableAgent(a->crowdIndex_);
            ag->vel[0] = ag->vel[1] = ag->vel[2] = 0;
        }
    }
    // No step is taken at zero time, yet settings, warps and the read back still go through.
    if (dt > 0) crowd.update(dt, nullptr);
    for (NavAgent* a : agents_)
        if (a->crowdIndex_ >= 0) ReadBack(*a, dt);
}

void NavSystem::ReadBack(NavAgent& a, float dt) {
    dtCrowd& crowd = *crowd_->crowd;
    const dtCrowdAgent* ag = crowd.getAgent(a.crowdIndex_);
    a.onMesh_ = ag->state != DT_CROWDAGENT_STATE_INVALID;
    SceneObject& obj = a.Object();
    if (a.onMesh_) {
        const Vec3 pos = FromDetour(ag->npos);
        a.velocity_ = FromDetour(ag->vel);
        // An agent that did not move leaves its object untouched.
        if (glm::distance(pos, a.lastWritten_) > 0) obj.SetPosition(pos);
        // Height is left out so that walking up or down a slope does not tilt the object.
        const Vec3 flat(a.velocity_.x, 0, a.velocity_.z);
        if (a.turnToMotion && glm::length(flat) > kTurnMinSpeed && dt > 0) {
            const Quat target = LookRotation(flat);
            // Scaled by the frame time so that turning does not depend on the frame rate: 120 at
            // 1/60 second gives 2.
            obj.SetRotation(RotateTowards(obj.Rotation(), target, Sane(a.angularSpeed, 120, 0) * dt));
        }
        a.lastWritten_ = obj.Position();
    }

    // A pending request has not reached the crowd, so the crowd's target state says nothing about
    // it.
    if (!a.hasDestination_ || a.requestPending_) return;
    a.planning_ = Planning(ag->targetState);
    if (a.planning_) return;
    if (ag->targetState != DT_CROWDAGENT_TARGET_VALID) {
        a.hasPath_ = false;
        a.status_ = NavPathStatus::Invalid;
        a.remaining_ = std::numeric_limits<float>::infinity();
        return;
    }
    const dtPathCorridor& corridor = ag->corridor;
    a.hasPath_ = true;
    // The corridor ends in the target's polygon only when that polygon can be reached; otherwise
    // it ends at the nearest one the search found.
    a.status_ = corridor.getLastPoly() == ag->targetRef ? NavPathStatus::Complete : NavPathStatus::Partial;
    a.pathEnd_ = FromDetour(corridor.getTarget());

    float points[kMaxRemainingCorners * 3];
    int count = 0;
    // Pulls the polygon corridor tight into corners; the two null arguments skip the flags and
    // polygons per corner, which are not needed.
    const dtStatus st = crowd.getNavMeshQuery()->findStraightPath(
        ag->npos, corridor.getTarget(), corridor.getPath(), corridor.getPathCount(), points, nullptr, nullptr,
        &count, kMaxRemainingCorners);
    float remaining = 0;
    if (dtStatusFailed(st) || count == 0) {
        // Without corners the straight distance stands in, so the arrival test still has a number.
        remaining = glm::distance(FromDetour(ag->npos), a.pathEnd_);
    } else {
        // Adds up the legs from the agent onward: corners 3 and then 4 metres apart give 7. When
        // the last corner is the path end, the closing leg adds nothing.
        Vec3 prev = FromDetour(ag->npos);
        for (int i = 0; i < count; ++i) {
            const Vec3 p = FromDetour(&points[i * 3]);
            remaining += glm::distance(prev, p);
            prev = p;
        }
        // A very long path overflows the corner buffer; the rest is counted as the crow flies.
        remaining += glm::distance(prev, a.pathEnd_);
    }
    a.remaining_ = remaining;
    // A stopping distance of 0 still arrives within 0.05 metres, while 1.5 arrives at 1.5. The end
    // of a partial path counts as well. The flag then stays set, even if the agent is pushed away,
    // until a new request, a warp or a reset clears it.
    if (!a.arrived_ && remaining <= std::max(Sane(a.stoppingDistance, 0, 0), kArrivalTolerance)) {
        a.arrived_ = true;
        // The same stop as in Update, made now so that velocity_ already reads zero in the frame
        // of arrival.
        const dtCrowdAgentParams params = ParamsOf(a, true);
        crowd.updateAgentParameters(a.crowdIndex_, &params);
        dtCrowdAgent* edit = crowd.getEditableAgent(a.crowdIndex_);
        edit->vel[0] = edit->vel[1] = edit->vel[2] = 0;
        a.velocity_ = Vec3(0);
    }
}

}  // namespace engine
