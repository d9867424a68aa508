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

const DrawTexture* WidgetDrawContext::LastTexture() const {
    if (list_.commands.empty()) return nullptr;
    uint32_t id = list_.commands.back().textureId;
    for (const DrawTexture* t : list_.textures)
        if (t->id == id) return t;
    return nullptr;
}

const DrawTexture* WidgetDrawContext::ShareWhite(const DrawTexture* texture, Vec2* uvs, int count) const {
    if (texture) return texture;
    const DrawTexture* last = LastTexture();
    if (!last || last->whiteUv.x < 0) return nullptr;
    for (int k = 0; k < count; ++k)
        uvs[k] = last->whiteUv;
    return last;
}

void WidgetDrawContext::Command(const DrawTexture* texture, uint32_t indexCount) {
    uint32_t id = texture ? texture->id : 0;
    const uint32_t first = static_cast<uint32_t>(list_.indices.size()) - indexCount;
    DrawCommand* last = list_.commands.empty() ? nullptr : &list_.commands.back();
    const bool follows = last && last->firstIndex + last->indexCount == first;
    // Plain shapes just drawn in white join a texture that has white of its own: they read it there.
    if (follows && last->textureId == 0 && id != 0 && texture->whiteUv.x >= 0) {
        for (uint32_t i = last->firstIndex; i < first; ++i)
            list_.vertices[list_.indices[i]].uv = texture->whiteUv;
        last->textureId = id;
    }
    if (follows && last->textureId == id) {
        last->indexCount += indexCount;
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
    Vec2 uv[4] = {uvs[0], uvs[1], uvs[2], uvs[3]};
    texture = ShareWhite(texture, uv, 4);
    uint32_t i[4];
    for (int k = 0; k < 4; ++k)
        i[k] = Vertex(corners[k], uv[k], colors[k] * tint_);
    for (uint32_t v : {i[0], i[1], i[2], i[0], i[2], i[3]})
        list_.indices.push_back(v);
    Command(texture, 6);
}

void WidgetDrawContext::Triangle(const Vec2 corners[3], const Vec2 uvs[3], const Vec4 colors[3],
                                 const DrawTexture* texture) {
    Vec2 uv[3] = {uvs[0], uvs[1], uvs[2]};
    texture = ShareWhite(texture, uv, 3);
    for (int k = 0; k < 3; ++k)
        list_.indices.push_back(Vertex(corners[k], uv[k], colors[k] * tint_));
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
