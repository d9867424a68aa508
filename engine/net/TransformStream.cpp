/*
 * Runs both ends of a pose stream, choosing by ownership each frame: the owner's copy sends its
 * pose, the others ease towards a target. Receive sets that target, and OnFrame does nothing on a
 * copy until the first one arrives.
 */
#include "engine/net/TransformStream.h"

#include <cmath>

#include "engine/net/NetworkView.h"
#include "engine/net/RoomsSystem.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/SceneObject.h"

namespace engine::net {

NetworkView* TransformStream::View() {
    if (!view_) view_ = HandleTo(Object().FindInParents<NetworkView>());
    return view_.Get();
}

void TransformStream::OnFirstFrame() {
    View();
}

void TransformStream::Receive(Vec3 position, Quat rotation) {
    targetPosition_ = position;
    targetRotation_ = rotation;
    // The first pose is applied at once; later, with the default snapDistance, a 12 m gap jumps
    // and a 3 m gap glides.
    if (!haveTarget_ || !smoothing || glm::length(position - Object().Position()) > snapDistance)
        Object().SetPositionAndRotation(position, rotation);
    haveTarget_ = true;
}

void TransformStream::OnFrame() {
    NetworkView* view = View();
    RoomClient* client = Rooms(GetRuntime());
    if (!view || !client || !client->InRoom() || view->viewId == 0) return;
    if (view->IsMine()) {
        double now = Time().unscaledTime;
        if (now < nextSend_) return;
        // At 20 Hz the next check is 0.05 s away; the floor of 1 prevents division by zero.
        nextSend_ = now + 1.0 / std::max(1, client->StreamRateHz());
        Vec3 p = Object().Position();
        Quat q = Object().Rotation();
        // A pose that has not moved is not sent again; the copies keep the last one they heard.
        if (sentOnce_ && glm::length(p - sentPosition_) < 0.002f &&
            std::fabs(glm::dot(q, sentRotation_)) > 0.99999f)
            return;
        client->StreamTransform(static_cast<uint32_t>(view->viewId), p, q);
        // Compared with the last pose sent, slow drift adds up: 1.5 mm per check goes out on the
        // second.
        sentPosition_ = p;
        sentRotation_ = q;
        sentOnce_ = true;
        return;
    }
    if (!haveTarget_ || !smoothing) return;
    // At rate 15 and 1/60 s, k is about 0.22; the exponential keeps the glide's speed independent
    // of frame rate.
    float k = 1.0f - std::exp(-smoothingRate * Time().deltaTime);
    Object().SetPositionAndRotation(glm::mix(Object().Position(), targetPosition_, k),
                                    glm::slerp(Object().Rotation(), targetRotation_, k));
}

}  // namespace engine::net
