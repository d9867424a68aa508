// A view into the scene. Of the active, enabled cameras the one with the highest priority renders
// (the first one found wins a tie). The camera looks along its object's +z with +y up.
#pragma once

#include "engine/scene/Component.h"

namespace engine::render {

class Camera : public Component {
public:
    float fieldOfView = 60;  // vertical, degrees
    float nearClip = 0.1f;   // metres
    float farClip = 2000;
    int priority = 0;
    bool active = true;
    // The picture comes over a drone's video link: the scene's glitch effect (jamming, and the vignette
    // and grain of a weak link) distorts it. Every other camera's picture is clean.
    bool videoFeed = false;

    // Screen size in pixels this camera projects to: the window's drawable size, or the render
    // options' size when headless.
    Vec2 ScreenSize() const;
    float Aspect() const;
    Mat4 ViewMatrix() const;
    Mat4 ProjectionMatrix(float aspect) const;

    // Screen pixels with the origin at the bottom left and y up, as engine/input reports touches and the
    // mouse; z is the distance in front of the camera in metres (negative behind it, where x and y mean
    // nothing). The UI's draw lists are y down: flip with ScreenSize().y - y.
    Vec3 WorldToScreen(Vec3 world) const;
    // The world point on the ray through a screen pixel at `distance` metres in front of the camera.
    Vec3 ScreenToWorld(Vec3 screen) const;
    // Unit direction (world space) of the ray through a screen pixel (origin bottom left).
    Vec3 ScreenRayDirection(Vec2 screen) const;
    // The camera that renders now, or null.
    static Camera* Current(Scene& scene);

    void SetFieldOfView(float degrees) { fieldOfView = degrees; }

    static void Describe(Describer<Camera>& d) {
        d.Field("fieldOfView", &Camera::fieldOfView)
            .Field("nearClip", &Camera::nearClip)
            .Field("farClip", &Camera::farClip)
            .Field("priority", &Camera::priority)
            .Field("active", &Camera::active)
            .Field("videoFeed", &Camera::videoFeed);
        d.Method("SetFieldOfView", &Camera::SetFieldOfView);
    }
};

// Projection with explicit sizes, for code that has no camera component (tests, tools).
namespace projection {
Mat4 Perspective(float fovDegrees, float aspect, float nearClip, float farClip);
// The inverse of the object's world pose, scale removed.
Mat4 View(Vec3 position, Quat rotation);
Vec3 WorldToScreen(const Mat4& view, const Mat4& proj, Vec2 screen, Vec3 world);
Vec3 ScreenRay(const Mat4& view, const Mat4& proj, Vec2 screen, Vec2 pixel);
}  // namespace projection

}  // namespace engine::render
