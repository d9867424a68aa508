// A walker on the navigation mesh. Given a destination it plans a path, then moves its object along it
// every frame (position on the mesh, and yaw turned toward the motion), steering around other agents.
//
// Planning is not instant: SetDestination leaves PathPending() true until the path exists (the same
// frame for short paths, a few frames for long ones, or until the scene has a mesh). Disabling the
// component takes the agent off the mesh and leaves its object where it is; enabling it again puts it
// back where the object stands and resumes toward the destination it had.
#pragma once

#include <limits>

#include "engine/core/Math.h"
#include "engine/nav/NavPath.h"
#include "engine/scene/Component.h"

namespace engine {

class NavSystem;

class NavAgent : public Component {
public:
    float speed = 3.5f;           // top speed, metres per second
    float acceleration = 8.0f;    // metres per second squared
    float angularSpeed = 120.0f;  // yaw turn rate toward the motion, degrees per second
    float stoppingDistance = 0;   // stops this far (metres, along the path) short of the destination
    float radius = 0.5f;          // metres; how far other agents keep off
    float height = 2.0f;          // metres
    bool isStopped = false;       // holds still but keeps its destination and path
    bool turnToMotion = true;     // turns the object toward the motion

    ~NavAgent() override;

    // Asks for a path to `destination` (world space). False when the scene's mesh has no walkable
    // surface near the destination; the agent then stops and has no path. When no mesh exists yet the
    // request waits for one and this returns true.
    bool SetDestination(Vec3 destination);
    // Forgets the destination and the path; the agent comes to rest.
    void ResetPath();
    // Moves the agent and its object to the mesh point nearest `position` at once, keeping its
    // destination (the path is planned again). False when there is no mesh surface near the position;
    // the object is moved anyway and the agent waits off the mesh.
    bool Warp(Vec3 position);

    // The destination as asked for; PathEnd() is where the planned path actually ends.
    Vec3 Destination() const { return destination_; }
    bool HasDestination() const { return hasDestination_; }
    bool PathPending() const;
    bool HasPath() const { return hasPath_; }
    NavPathStatus PathStatus() const { return status_; }
    // Metres left along the path to its end. While a path is pending, the straight-line distance to the
    // destination; infinity with no destination or no way to it.
    float RemainingDistance() const;
    // The point the path ends at: the destination, or the closest reachable point for a partial path.
    Vec3 PathEnd() const { return pathEnd_; }
    Vec3 Velocity() const { return velocity_; }
    // True while the agent stands on the mesh and takes part in the crowd.
    bool IsOnNavMesh() const { return crowdIndex_ >= 0 && onMesh_; }

    void OnEnabled() override;
    void OnDisabled() override;

    static void Describe(Describer<NavAgent>& d) {
        d.Field("speed", &NavAgent::speed)
            .Field("acceleration", &NavAgent::acceleration)
            .Field("angularSpeed", &NavAgent::angularSpeed)
            .Field("stoppingDistance", &NavAgent::stoppingDistance)
            .Field("radius", &NavAgent::radius)
            .Field("height", &NavAgent::height)
            .Field("isStopped", &NavAgent::isStopped)
            .Field("turnToMotion", &NavAgent::turnToMotion);
        d.Method("ResetPath", &NavAgent::ResetPath);
    }

private:
    friend class NavSystem;
    NavSystem* system_ = nullptr;  // set while registered
    int crowdIndex_ = -1;          // slot in the crowd, -1 when not in it
    bool onMesh_ = false;
    Vec3 destination_{0};
    bool hasDestination_ = false;
    bool requestPending_ = false;  // a destination waits to be handed to the crowd
    bool planning_ = false;        // the crowd is still planning the path
    bool hasPath_ = false;
    bool arrived_ = false;
    bool warnedFull_ = false;  // told the log once that the crowd had no room
    NavPathStatus status_ = NavPathStatus::Invalid;
    float remaining_ = std::numeric_limits<float>::infinity();
    Vec3 pathEnd_{0};
    Vec3 velocity_{0};
    Vec3 lastWritten_{0};  // where the agent last put its object, to notice moves by others
};

}  // namespace engine
