/*
 * Turns shapes given in a widget's own frame into vertices, indices and commands of a shared draw
 * list. Rect feeds Quad, and Quad and Triangle append their vertices and indices first, then call
 * Command, which claims the newest indices and either extends the last command or starts another.
 * SetWidget has to come before the first shape, because the vertex transform reads the current
 * widget and the tint multiplies the colours.
 */
#include "engine/ui/WidgetDrawContext.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/Widget.h"

namespace engine::ui {

WidgetDrawContext::WidgetDrawContext(UiSystem& ui, DrawList& list, float flipHeight)
    : ui_(ui), list_(list), flipHeight_(flipHeight) {}

// Flips y after the widget's transform: with a flipHeight of 1080, a point at y = 1000 lands at
// 80. The result is the index of the new vertex.
uint32_t WidgetDrawContext::Vertex(Vec2 local, Vec2 uv, Vec4 color) {
    Vec2 s = widget_->LocalToScreen(local);
    list_.vertices.push_back(DrawVertex{Vec2(s.x, flipHeight_ - s.y), uv, color});
    return static_cast<uint32_t>(list_.vertices.size() - 1);
}

// Commands keep only a texture id, so the pointer is looked up in the list's textures. Null comes
// back for an empty list or an id that isn't listed there.
const DrawTexture* WidgetDrawContext::LastTexture() const {
    if (list_.commands.empty()) return nullptr;
    uint32_t id = list_.commands.back().textureId;
    for (const DrawTexture* t : list_.textures)
        if (t->id == id) return t;
    return nullptr;
}

namespace {
// Plain shapes up to this many square pixels read a neighbouring texture's white and join its draw; larger
// ones (menu panels) keep the 1x1 white texture, whose pixels the software rasteriser fills faster.
constexpr float kSharedWhiteArea = 64 * 64;

// The area of the triangles indices [first, end) draw.
float Area(const DrawList& list, uint32_t first, uint32_t end) {
    float area = 0;
    for (uint32_t i = first; i + 3 <= end; i += 3) {
        Vec2 a = list.vertices[list.indices[i]].position, b = list.vertices[list.indices[i + 1]].position,
             c = list.vertices[list.indices[i + 2]].position;
        // Half the cross product of two edges; the absolute value makes the winding irrelevant. A
        // 10 by 10 quad gives 50 + 50 = 100.
        area += std::abs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) * 0.5f;
    }
    return area;
}
}  // namespace

// The indexCount indices must already be the last ones in the list, since the range is counted
// back from its end.
void WidgetDrawContext::Command(const DrawTexture* texture, uint32_t indexCount) {
    const uint32_t first = static_cast<uint32_t>(list_.indices.size()) - indexCount;
    const uint32_t end = static_cast<uint32_t>(list_.indices.size());
    DrawCommand* last = list_.commands.empty() ? nullptr : &list_.commands.back();
    const bool follows = last && last->firstIndex + last->indexCount == first;
    auto toWhite = [&](uint32_t from, uint32_t to, Vec2 white) {
        for (uint32_t i = from; i < to; ++i)
            list_.vertices[list_.indices[i]].uv = white;
    };
    // A small plain shape after a texture with white of its own reads that white and joins its draw...
    if (!texture && follows && last->textureId != 0) {
        const DrawTexture* previous = LastTexture();
        // A negative whiteUv.x marks a texture without a white texel to borrow.
        if (previous && previous->whiteUv.x >= 0 && Area(list_, first, end) <= kSharedWhiteArea) {
            toWhite(first, end, previous->whiteUv);
            texture = previous;
        }
    }
    const uint32_t id = texture ? texture->id : 0;
    // ...and small plain shapes just drawn join the texture that follows them.
    if (follows && last->textureId == 0 && id != 0 && texture->whiteUv.x >= 0 &&
        Area(list_, last->firstIndex, first) <= kSharedWhiteArea) {
        // Quad and Triangle push new vertices for each shape, so this changes no other shape's
        // coordinates. The limit applies to the whole white run: two 50 by 50 squares in one
        // command make 5000 square pixels, over 4096, and stay white.
        toWhite(last->firstIndex, first, texture->whiteUv);
        last->textureId = id;
    }
    if (follows && last->textureId == id) {
        last->indexCount += indexCount;
    } else {
        DrawCommand c;
        c.textureId = id;
        c.firstIndex = first;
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
    // Two triangles share the diagonal from corner 0 to corner 2, so four vertices serve six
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
