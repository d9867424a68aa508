/*
 * Turns a camera's pose and lens settings into matrices, and maps points between world space and
 * screen pixels. The free functions in `projection` hold the arithmetic and take every size
 * explicitly; the Camera methods feed them the object's pose, the fields and the render system's
 * screen size. Nothing is cached, so each call sees the current pose and window size.
 */
#include "engine/render/Camera.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/render/RenderSystem.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/SceneObject.h"

namespace engine::render {

namespace projection {
Mat4 Perspective(float fovDegrees, float aspect, float nearClip, float farClip) {
    float fov = std::clamp(fovDegrees, 1.0f, 179.0f) * kDegToRad;
    float n = std::max(nearClip, 1e-4f);
    // Keeps far beyond near, since equal planes would divide by zero in the projection.
    float f = std::max(farClip, n * 1.001f);
    // World and view space are left-handed (+z forward), so the view looks down +z.
    return glm::perspectiveLH_NO(fov, std::max(aspect, 1e-4f), n, f);
}

Mat4 View(Vec3 position, Quat rotation) {
    // A conjugate inverts only a unit quaternion, hence the normalize first.
    return glm::mat4_cast(glm::conjugate(glm::normalize(rotation))) * glm::translate(Mat4(1), -position);
}

Vec3 WorldToScreen(const Mat4& view, const Mat4& proj, Vec2 screen, Vec3 world) {
    Vec4 v = view * Vec4(world, 1);
    Vec4 c = proj * v;
    // A point in the camera's own plane has w near 0, so the divide is skipped and only the depth
    // is meaningful.
    if (std::abs(c.w) < 1e-8f) return {0, 0, v.z};
    Vec3 ndc = Vec3(c) / c.w;
    return {(ndc.x * 0.5f + 0.5f) * screen.x, (ndc.y * 0.5f + 0.5f) * screen.y, v.z};
}

Vec3 ScreenRay(const Mat4& view, const Mat4& proj, Vec2 screen, Vec2 pixel) {
    Vec2 ndc(pixel.x / screen.x * 2 - 1, pixel.y / screen.y * 2 - 1);
    Mat4 inv = glm::inverse(proj * view);
    Vec4 a = inv * Vec4(ndc, -1, 1), b = inv * Vec4(ndc, 1, 1);
    return SafeNormalize(Vec3(b) / b.w - Vec3(a) / a.w);
}
}  // namespace projection

Vec2 Camera::ScreenSize() const {
    if (auto* rs = GetRuntime().GetSystem<RenderSystem>()) return rs->ScreenSize();
    return {1280, 720};
}

float Camera::Aspect() const {
    Vec2 s = ScreenSize();
    return s.y > 0 ? s.x / s.y : 1;
}

Mat4 Camera::ViewMatrix() const {
    return projection::View(Object().Position(), Object().Rotation());
}

Mat4 Camera::ProjectionMatrix(float aspect) const {
    return projection::Perspective(fieldOfView, aspect, nearClip, farClip);
}

Vec3 Camera::WorldToScreen(Vec3 world) const {
    return projection::WorldToScreen(ViewMatrix(), ProjectionMatrix(Aspect()), ScreenSize(), world);
}

Vec3 Camera::ScreenRayDirection(Vec2 screen) const {
    return projection::ScreenRay(ViewMatrix(), ProjectionMatrix(Aspect()), ScreenSize(), screen);
}

Vec3 Camera::ScreenToWorld(Vec3 screen) const {
    Vec3 dir = ScreenRayDirection(Vec2(screen));
    // The cosine between ray and forward: at 0.5, a depth of 10 lies 20 along the ray.
    float along = glm::dot(dir, Object().Forward());
    // `screen.z` is a depth along the camera's forward, as WorldToScreen reports it.
    return Object().Position() + dir * (along > 1e-6f ? screen.z / along : screen.z);
}

Camera* Camera::Current(Scene& scene) {
    // Of equal priorities the camera that came on first wins.
    Camera* best = nullptr;
    for (Camera* cam : scene.ComponentsOfType<Camera>()) {
        if (!cam->active || !cam->IsActiveAndEnabled()) continue;
        if (!best || cam->priority > best->priority ||
            (cam->priority == best->priority && cam->LiveOrder() < best->LiveOrder()))
            best = cam;
    }
    return best;
}

}  // namespace engine::render
