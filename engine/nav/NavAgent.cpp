/*
 * Keeps an agent's destination and path flags and forwards requests to the NavSystem it is
 * registered with. While system_ is null, SetDestination only records the request in those flags
 * and Warp just moves the object.
 */
#include "engine/nav/NavAgent.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/nav/NavSystem.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/SceneObject.h"

namespace engine {

// Covers an agent destroyed while still registered.
NavAgent::~NavAgent() {
    if (system_) system_->Unregister(*this);
}

void NavAgent::OnEnabled() {
    NavSystem* system = GetRuntime().GetSystem<NavSystem>();
    if (!system) {
        log::Warning("\"" + Object().Name() + "\" has a navigation agent but navigation is not installed");
        return;
    }
    system->Register(*this);
}

void NavAgent::OnDisabled() {
    if (system_) system_->Unregister(*this);
}

bool NavAgent::SetDestination(Vec3 destination) {
    if (!std::isfinite(destination.x) || !std::isfinite(destination.y) || !std::isfinite(destination.z)) {
        log::Warning("\"" + Object().Name() + "\" was sent to a destination that is not a finite point");
        return false;
    }
    // The state is written before the call because the system receives only the agent. Without a
    // system the request stays pending and counts as accepted.
    destination_ = destination;
    hasDestination_ = true;
    requestPending_ = true;
    planning_ = false;
    hasPath_ = false;
    arrived_ = false;
    status_ = NavPathStatus::Invalid;
    return system_ ? system_->RequestDestination(*this) : true;
}

void NavAgent::ResetPath() {
    if (system_) {
        system_->ResetPath(*this);
        return;
    }
    hasDestination_ = requestPending_ = planning_ = hasPath_ = arrived_ = false;
    status_ = NavPathStatus::Invalid;
    remaining_ = std::numeric_limits<float>::infinity();
}

bool NavAgent::Warp(Vec3 position) {
    if (!std::isfinite(position.x) || !std::isfinite(position.y) || !std::isfinite(position.z)) {
        log::Warning("\"" + Object().Name() + "\" was warped to a point that is not finite");
        return false;
    }
    if (system_) return system_->Warp(*this, position);
    Object().SetPosition(position);
    // Read back, not copied from the argument, so that lastWritten_ matches what the object
    // reports.
    lastWritten_ = Object().Position();
    return false;
}

bool NavAgent::PathPending() const {
    return hasDestination_ && (requestPending_ || planning_);
}

float NavAgent::RemainingDistance() const {
    if (!hasDestination_) return std::numeric_limits<float>::infinity();
    // Until planning ends remaining_ does not describe the new path, so the straight line stands
    // in.
    if (PathPending()) return glm::distance(Object().Position(), destination_);
    return hasPath_ ? remaining_ : std::numeric_limits<float>::infinity();
}

}  // namespace engine
