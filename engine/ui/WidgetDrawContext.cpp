/*
 * Turns quads and triangles given in a widget's frame into vertices, indices and draw commands
 * appended to one list. Each shape writes its vertices and indices first and then records a
 * command for them. SetWidget has to come before any drawing, since the widget pointer starts null
 * and every vertex goes through it.
 */
#include "engine/ui/WidgetDrawContext.h"

#include <algorithm>

#include "engine/ui/Widget.h"

namespace engine::ui {

WidgetDrawContext::WidgetDrawContext(UiSystem& ui, DrawList& list, float flipHeight)
    : ui_(ui), list_(list), flipHeight_(flipHeight) {}

uint32_t WidgetDrawContext::Vertex(Vec2 local, Vec2 uv, Vec4 color) {
    Vec2 s = widget_->LocalToScreen(local);
    list_.vertices.push_back(DrawVertex{Vec2(s.x, flipHeight_ - s.y), uv, color});
    return static_cast<uint32_t>(list_.vertices.size() - 1);
}

// Expects the shape's indices to be in the list already, and extends the last command when the
// texture matches and its range ends where the new one starts. After two quads with one texture, 0
// + 6 equals 12 - 6, so one command covers 12 indices.
void WidgetDrawContext::Command(const DrawTexture* texture, uint32_t indexCount) {
    uint32_t id = texture ? texture->id : 0;
    if (!list_.commands.empty() && list_.commands.back().textureId == id &&
        list_.commands.back().firstIndex + list_.commands.back().indexCount ==
            static_cast<uint32_t>(list_.indices.size()) - indexCount) {
        list_.commands.back().indexCount += indexCount;
    } else {
        DrawCommand c;
        c.textureId = id;
        c.firstIndex = static_cast<uint32_t>(list_.indices.size()) - indexCount;
        c.indexCount = indexCount;
        list_.commands.push_back(c);
    }
    if (texture && std::find(list_.textures.begin(), list_.textures.end(), texture) == list_.textures.end())
        list_.textures.push_back(texture);
}

void WidgetDrawContext::Quad(const Vec2 corners[4], const Vec2 uvs[4], const Vec4 colors[4],
                             const DrawTexture* texture) {
    uint32_t i[4];
    for (int k = 0; k < 4; ++k)
        i[k] = Vertex(corners[k], uvs[k], colors[k] * tint_);
    // Both triangles share the diagonal from corner 0 to corner 2, so four vertices serve six
    // indices.
    for (uint32_t v : {i[0], i[1], i[2], i[0], i[2], i[3]})
        list_.indices.push_back(v);
    Command(texture, 6);
}

void WidgetDrawContext::Triangle(const Vec2 corners[3], const Vec2 uvs[3], const Vec4 colors[3],
                                 const DrawTexture* texture) {
    for (int k = 0; k < 3; ++k)
        list_.indices.push_back(Vertex(corners[k], uvs[k], colors[k] * tint_));
    Command(texture, 3);
}

void WidgetDrawContext::Rect(Vec2 min, Vec2 max, Vec4 color, const DrawTexture* texture, Vec2 uvMin,
                             Vec2 uvMax) {
    Vec2 c[4] = {min, {max.x, min.y}, max, {min.x, max.y}};
    Vec2 uv[4] = {uvMin, {uvMax.x, uvMin.y}, uvMax, {uvMin.x, uvMax.y}};
    Vec4 col[4] = {color, color, color, color};
    Quad(c, uv, col, texture);
}

}  // namespace engine::ui
