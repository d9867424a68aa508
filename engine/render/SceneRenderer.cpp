/*
 * Turns one frame's inputs into a picture. Draw collects the live components, drops what neither
 * the camera nor the sun sees, groups meshes into instanced batches, then runs the shadow, mesh,
 * sky, see-through, decal, canvas, particle, post and UI passes in that order. Init must have
 * succeeded first, because it builds the programs and buffers those passes use. GPU copies of
 * meshes and textures are made on first use and cached between frames. The matrices of a frame's
 * mesh batches share one buffer, and each pass leaves GL state that the next one builds on.
 */
#include "engine/render/SceneRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <glm/gtc/matrix_transform.hpp>
#include <limits>
#include <unordered_map>

#include "engine/core/Log.h"
#include "engine/render/Atmosphere.h"
#include "engine/render/Camera.h"
#include "engine/render/DecalProjector.h"
#include "engine/render/GlitchEffect.h"
#include "engine/render/Image.h"
#include "engine/render/MeshBuilder.h"
#include "engine/render/MeshView.h"
#include "engine/render/ParticleEmitter.h"
#include "engine/render/Shaders.h"
#include "engine/render/ShadowReach.h"
#include "engine/render/SunLight.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"

namespace engine::render {

using namespace gl;

namespace {

// The live components of a type (enabled, object active) in the order they came on, which is the order
// the per-frame hooks meet them in: draws keep that order from frame to frame.
template <class T>
std::vector<T*> LiveOf(const Scene& scene) {
    std::vector<T*> out;
    for (T* c : scene.ComponentsOfType<T>())
        if (c->IsActiveAndEnabled()) out.push_back(c);
    // LiveOrder alone decides the result, so the order in which the scene lists its components
    // does not matter here.
    std::sort(out.begin(), out.end(), [](const T* a, const T* b) { return a->LiveOrder() < b->LiveOrder(); });
    return out;
}

// Finds the live component that came on earliest in one pass, without building or sorting a list.
// With two live suns the one with the lower LiveOrder wins; with none the result is null and Draw
// falls back to its defaults.
template <class T>
T* FirstLive(const Scene& scene) {
    T* best = nullptr;
    for (T* c : scene.ComponentsOfType<T>())
        if (c->IsActiveAndEnabled() && (!best || c->LiveOrder() < best->LiveOrder())) best = c;
    return best;
}
// One corner of a billboard as it lies in the vertex buffer. Init describes it to GL as attributes
// 0, 1 and 2 with three, four and two floats, so a change of fields here needs the matching change
// there.
struct ParticleVertex {
    Vec3 position;
    Vec4 color;
    Vec2 uv;
};

// The mesh's triangles over its distinct positions, each once.
void WeldPositions(const MeshData& mesh, std::vector<Vec3>& positions, std::vector<uint32_t>& indices) {
    // Hashes the bits of the three floats, with a different multiplier for each so that swapped
    // coordinates tend to land apart. The map still compares the positions themselves, so a
    // collision costs time but merges nothing.
    struct Key {
        size_t operator()(const Vec3& p) const {
            uint32_t b[3];
            std::memcpy(b, &p, sizeof b);
            return (static_cast<size_t>(b[0]) * 73856093u) ^ (static_cast<size_t>(b[1]) * 19349663u) ^
                   (static_cast<size_t>(b[2]) * 83492791u);
        }
    };
    std::unordered_map<Vec3, uint32_t, Key> at;
    at.reserve(mesh.vertices.size());
    std::vector<uint32_t> remap(mesh.vertices.size());
    for (size_t i = 0; i < mesh.vertices.size(); ++i) {
        // The offered index is the slot a new position would take, and it is kept only if the
        // position was not there yet. Positions A, B, A give the list A, B and the remap 0, 1, 0.
        // There is no tolerance: corners a hair apart stay separate.
        auto [it, added] = at.try_emplace(mesh.vertices[i].position, static_cast<uint32_t>(positions.size()));
        if (added) positions.push_back(mesh.vertices[i].position);
        remap[i] = it->second;
    }
    // As many indices as the mesh has, in the same order. Upload stores a single count and both
    // the full and the shadow draw use it, so dropping triangles here would break the shadow draw.
    indices.resize(mesh.indices.size());
    for (size_t i = 0; i < mesh.indices.size(); ++i)
        indices[i] = remap[mesh.indices[i]];
}

// The length of the longest transformed axis. Multiplying a bounding radius by it keeps the sphere
// large enough when a rotated object is scaled unevenly: scales 1, 2 and 3 give 3, so a radius of
// 0.5 becomes 1.5.
float MaxScale(const Mat4& m) {
    return std::max({glm::length(Vec3(m[0])), glm::length(Vec3(m[1])), glm::length(Vec3(m[2]))});
}
}  // namespace

// Deletes the GL objects of both the full and the shadow copy. GL ignores the name 0, so an entry
// that never got its objects is fine. The names in the entry are left as they were, so the caller
// must erase it or be on its way out.
void SceneRenderer::FreeMesh(GpuMesh& m) {
    GLuint vaos[] = {m.vao, m.shadowVao}, buffers[] = {m.vbo, m.ibo, m.shadowVbo, m.shadowIbo};
    glDeleteVertexArrays(2, vaos);
    glDeleteBuffers(4, buffers);
}

SceneRenderer::~SceneRenderer() {
    // The GL functions are pointers that get loaded at run time. If this one is null no GL object
    // can have been made; otherwise the context has to be current for the deletions below.
    if (!glDeleteBuffers) return;
    for (auto& [k, m] : meshes_)
        FreeMesh(m);
    // Failed loads are remembered as texture 0, which GL skips when deleting.
    for (auto& [k, t] : materialTextures_)
        glDeleteTextures(1, &t);
    for (auto& [k, t] : uiTextures_)
        glDeleteTextures(1, &t.tex);
    GLuint buffers[] = {cubeVbo_, particleVbo_, uiVbo_, uiIbo_, instanceVbo_};
    glDeleteBuffers(5, buffers);
    GLuint vaos[] = {emptyVao_, cubeVao_, particleVao_, uiVao_};
    glDeleteVertexArrays(4, vaos);
    // The target and the shadow map are created by the first frame that needs them, so these names
    // may still be 0, which GL ignores.
    GLuint textures[] = {white_, target_.color, target_.depth, shadowTex_};
    glDeleteTextures(4, textures);
    GLuint fbos[] = {target_.fbo, target_.decalFbo, shadowFbo_};
    glDeleteFramebuffers(3, fbos);
}

// Builds the shader variants and the fixed GL objects, stopping with false at the first shader
// that does not build. A renderer whose Init returned false is only partly set up and must not be
// given a Draw; RenderSystem destroys it.
bool SceneRenderer::Init(std::string* error) {
    for (int filter = 0; filter < kShadowFilters; ++filter)
        for (int textured = 0; textured < 2; ++textured) {
            std::string defines;
            // The defines pick the shadow lookup at compile time. The variant with 0 taps serves
            // frames without shadows and also, in shadowed frames, the meshes that no shadow
            // reaches.
            defines += filter == kOneTap     ? "#define SHADOW_TAPS 1\n"
                       : filter == kFourTaps ? "#define SHADOW_TAPS 4\n"
                                             : "#define SHADOW_TAPS 0\n";
            if (textured) defines += "#define TEXTURED\n";
            std::string vertex = defines + shaders::kMeshVertex, fragment = defines + shaders::kMeshFragment;
            // Each variant is a program of its own with its own uniform locations, so they are
            // looked up per variant. Draw picks the program with the same two indices.
            MeshProgram& m = meshPrograms_[filter][textured];
            if (!m.shader.Build("mesh " + std::to_string(filter) + (textured ? " textured" : ""),
                                vertex.c_str(), fragment.c_str(), error))
                return false;
            Shader& sh = m.shader;
            m.color = sh.Location("uColor");
            m.vertexColors = sh.Location("uVertexColors");
            m.emissive = sh.Location("uEmissive");
            m.unlit = sh.Location("uUnlit");
            m.viewProj = sh.Location("uViewProj");
            m.lightViewProj = sh.Location("uLightViewProj");
            m.sunDirection = sh.Location("uSunDirection");
            m.sunColor = sh.Location("uSunColor");
            m.ambient = sh.Location("uAmbient");
            m.cameraPosition = sh.Location("uCameraPosition");
            m.fogColor = sh.Location("uFogColor");
            m.fogRange = sh.Location("uFogRange");
            m.fog = sh.Location("uFog");
            m.shadowTexel = sh.Location("uShadowTexel");
            // The samplers' units never change.
            sh.Use();
            // Uniform values stay with the program, so setting them once is enough. Draw has to
            // keep to these units: the material texture on 0 and the shadow map on 1.
            sh.Set("uTexture", 0);
            sh.Set("uShadowMap", 1);
        }
    if (!shadowShader_.Build("shadow", shaders::kShadowVertex, shaders::kShadowFragment, error)) return false;
    if (!skyShader_.Build("sky", shaders::kSkyVertex, shaders::kSkyFragment, error)) return false;
    if (!particleShader_.Build("particle", shaders::kParticleVertex, shaders::kParticleFragment, error))
        return false;
    if (!decalShader_.Build("decal", shaders::kDecalVertex, shaders::kDecalFragment, error)) return false;
    // The loop counter is itself the set of flags, so Draw can find a program by combining the
    // flags it needs with a bitwise or. An effect that is off costs nothing per pixel, because its
    // code is not compiled in.
    for (int effects = 0; effects < kPostCombinations; ++effects) {
        std::string defines;
        if (effects & kTear) defines += "#define TEAR\n";
        if (effects & kVignette) defines += "#define VIGNETTE\n";
        if (effects & kGrain) defines += "#define GRAIN\n";
        if (effects & kSameSize) defines += "#define SAME_SIZE\n";
        std::string fragment = defines + shaders::kPostFragment;
        PostProgram& p = post_[effects];
        if (!p.shader.Build("post " + std::to_string(effects), shaders::kFullscreenVertex, fragment.c_str(),
                            error))
            return false;
        // GL reports -1 for a uniform that a variant does not use and ignores writes to -1, so
        // Draw can set the whole group whichever variant it picked.
        p.scene = p.shader.Location("uScene");
        p.rows = p.shader.Location("uRows");
        p.time = p.shader.Location("uTime");
        p.jitter = p.shader.Location("uJitter");
        p.jump = p.shader.Location("uJump");
        p.shake = p.shader.Location("uShake");
        p.drift = p.shader.Location("uDrift");
        p.vignette = p.shader.Location("uVignette");
        p.grain = p.shader.Location("uGrain");
        p.grainSeed = p.shader.Location("uGrainSeed");
    }
    // A blit cannot write a multisampled window; such a window gets the plain copy program instead.
    GLint samples = 0;
    // The query answers for the framebuffer bound at that moment, so the window's has to be bound
    // first.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glGetIntegerv(GL_SAMPLE_BUFFERS, &samples);
    blitToWindow_ = samples == 0;
    if (!uiShader_.Build("ui", shaders::kUiVertex, shaders::kUiFragment, error)) return false;
    // One buffer holds the instance matrices of a whole frame; PointInstances aims each mesh's
    // vertex array at its part of it.
    glGenBuffers(1, &instanceVbo_);
    decalUniforms_.model = decalShader_.Location("uModel");
    decalUniforms_.inverseModel = decalShader_.Location("uInverseModel");
    decalUniforms_.color = decalShader_.Location("uColor");
    decalUniforms_.round = decalShader_.Location("uRound");
    decalUniforms_.hasTexture = decalShader_.Location("uHasTexture");

    // A single opaque white pixel, bound wherever UI commands or decals have no usable texture, so
    // the sampler still reads something defined.
    glGenTextures(1, &white_);
    glBindTexture(GL_TEXTURE_2D, white_);
    const uint8_t px[4] = {255, 255, 255, 255};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

    // The sky and the post pass read no vertex buffers, but core-profile GL refuses to draw
    // without a vertex array bound, so they bind this empty one.
    glGenVertexArrays(1, &emptyVao_);

    // The unit box the decals are drawn with.
    MeshBuilder b;
    b.AddBox(Vec3(1));
    std::vector<Vec3> cube;
    // The decals are drawn without an index buffer, so the shared corners are written out in full:
    // 6 faces of 2 triangles with 3 corners make the 36 vertices that the decal draw asks for.
    for (uint32_t i : b.Data().indices)
        cube.push_back(b.Data().vertices[i].position);
    glGenVertexArrays(1, &cubeVao_);
    glGenBuffers(1, &cubeVbo_);
    glBindVertexArray(cubeVao_);
    glBindBuffer(GL_ARRAY_BUFFER, cubeVbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(cube.size() * sizeof(Vec3)), cube.data(),
                 GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vec3), nullptr);

    // The vertex array records the buffer's name and the layout, not the contents, so this setup
    // stays valid although Draw refills the buffer with a new size for each particle pass.
    glGenVertexArrays(1, &particleVao_);
    glGenBuffers(1, &particleVbo_);
    glBindVertexArray(particleVao_);
    glBindBuffer(GL_ARRAY_BUFFER, particleVbo_);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(ParticleVertex), nullptr);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(ParticleVertex),
                          reinterpret_cast<void*>(offsetof(ParticleVertex, color)));
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(ParticleVertex),
                          reinterpret_cast<void*>(offsetof(ParticleVertex, uv)));

    glGenVertexArrays(1, &uiVao_);
    glGenBuffers(1, &uiVbo_);
    glGenBuffers(1, &uiIbo_);
    glBindVertexArray(uiVao_);
    glBindBuffer(GL_ARRAY_BUFFER, uiVbo_);
    // The index buffer binding belongs to the bound vertex array, unlike the array buffer binding,
    // so it has to be made while uiVao_ is bound.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, uiIbo_);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(ui::DrawVertex), nullptr);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(ui::DrawVertex),
                          reinterpret_cast<void*>(offsetof(ui::DrawVertex, uv)));
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(ui::DrawVertex),
                          reinterpret_cast<void*>(offsetof(ui::DrawVertex, color)));
    // Unbinding keeps later index buffer bindings from changing the UI's vertex array.
    glBindVertexArray(0);
    return true;
}

// Returns the GPU copy of a mesh, sending the data only if it is new or its version differs from
// the stored one; an edit that leaves the version alone is not picked up. No mesh, or one without
// indices, gives null. Draw holds the returned pointers for the rest of the frame while further
// meshes are added, so the cache must not move its entries as it grows.
SceneRenderer::GpuMesh* SceneRenderer::Upload(const std::shared_ptr<const MeshData>& mesh) {
    if (!mesh || mesh->indices.empty()) return nullptr;
    GpuMesh& g = meshes_[mesh.get()];
    // A freed mesh's address may come back for a new one; the owner check catches that.
    if (g.vao && g.version == mesh->version && g.owner.lock() == mesh) return &g;
    // A changed mesh, or a new one at a reused address, keeps the entry's GL names; the
    // glBufferData calls below replace the contents whatever the new size.
    if (!g.vao) {
        glGenVertexArrays(1, &g.vao);
        glGenBuffers(1, &g.vbo);
        glGenBuffers(1, &g.ibo);
        glGenVertexArrays(1, &g.shadowVao);
        glGenBuffers(1, &g.shadowVbo);
        glGenBuffers(1, &g.shadowIbo);
    }
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh->vertices.size() * sizeof(MeshVertex)),
                 mesh->vertices.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh->indices.size() * sizeof(uint32_t)),
                 mesh->indices.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glEnableVertexAttribArray(2);
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), nullptr);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                          reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                          reinterpret_cast<void*>(offsetof(MeshVertex, color)));
    glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                          reinterpret_cast<void*>(offsetof(MeshVertex, uv)));
    // A matrix attribute takes four locations, one per column. The divisor of 1 moves them on once
    // per instance instead of once per vertex. Their pointers are not set here, because the offset
    // depends on the batch.
    for (GLuint a = 4; a < 8; ++a) {
        glEnableVertexAttribArray(a);
        glVertexAttribDivisor(a, 1);
    }
    // No batch starts at the largest size_t, so the next PointInstances call is sure to set the
    // pointers rather than take them as already right.
    g.instancesAt = ~size_t(0);

    // The shadow pass needs only positions. Without normals, colours and texture coordinates,
    // corners that differed in those alone become one, so the vertices are smaller and fewer of
    // them are transformed.
    std::vector<Vec3> positions;
    std::vector<uint32_t> indices;
    WeldPositions(*mesh, positions, indices);
    glBindVertexArray(g.shadowVao);
    glBindBuffer(GL_ARRAY_BUFFER, g.shadowVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(positions.size() * sizeof(Vec3)), positions.data(),
                 GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.shadowIbo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)),
                 indices.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vec3), nullptr);
    // The shadow copy has its own vertex array and therefore its own instance attributes and its
    // own record of where they point.
    for (GLuint a = 4; a < 8; ++a) {
        glEnableVertexAttribArray(a);
        glVertexAttribDivisor(a, 1);
    }
    g.shadowInstancesAt = ~size_t(0);
    glBindVertexArray(0);
    g.count = static_cast<GLsizei>(mesh->indices.size());
    g.version = mesh->version;
    // A weak reference, so the cache does not keep a mesh alive and PurgeMeshes can tell when the
    // last user has let go of it.
    g.owner = mesh;
    return &g;
}

// Aims attributes 4 to 7 of the bound vertex array at the matrices from index first on, since GL
// 3.3 has no draw call that takes a starting instance. The mesh's vertex array must already be
// bound, and pointedAt must be the record kept for that same array. For first 3 and column 2 the
// offset is three instances plus 32 bytes.
void SceneRenderer::PointInstances(size_t& pointedAt, size_t first) {
    // The pointers survive from frame to frame, and refilling the instance buffer keeps its name,
    // so an unchanged start needs no GL calls.
    if (pointedAt == first) return;
    pointedAt = first;
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    for (GLuint column = 0; column < 4; ++column) {
        size_t offset = first * sizeof(Instance) + column * sizeof(Vec4);
        glVertexAttribPointer(4 + column, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                              reinterpret_cast<void*>(offset));
    }
}

// Frees the GPU copies of meshes that no longer exist. It deletes entries, so it must run while no
// GpuMesh pointer is in use; Draw calls it before gathering anything.
void SceneRenderer::PurgeMeshes() {
    for (auto it = meshes_.begin(); it != meshes_.end();) {
        if (it->second.owner.expired()) {
            FreeMesh(it->second);
            // Erasing invalidates the iterator, so the loop goes on from the one that erase
            // returns.
            it = meshes_.erase(it);
        } else {
            ++it;
        }
    }
}

// Loads a material's picture the first time its path is seen. A result of 0 means an empty path or
// a failed load, and such meshes are drawn with the untextured program. The cache goes by the path
// as given, without the content directory.
GLuint SceneRenderer::MaterialTexture(const std::string& path, const std::string& contentDir) {
    if (path.empty()) return 0;
    auto it = materialTextures_.find(path);
    if (it != materialTextures_.end()) return it->second;
    Image img;
    std::string error;
    // A path that starts with a slash is used as it is, and so is any path when there is no
    // content directory. With the directory "content", "wall.png" becomes "content/wall.png".
    std::string full = path.front() == '/' || contentDir.empty() ? path : contentDir + "/" + path;
    GLuint tex = 0;
    if (Image::LoadPng(full, img, &error)) {
        glGenTextures(1, &tex);
        glBindTexture(GL_TEXTURE_2D, tex);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, img.width, img.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     img.pixels.data());
        // GL's default minification filter expects mipmaps, and only level 0 is uploaded; without
        // this setting the texture would count as incomplete and not show its pixels.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    } else {
        log::Warning("texture " + path + " is not drawn: " + error);
    }
    materialTextures_[path] = tex;  // a failed load is remembered, so it is reported once
    return tex;
}

// Gives the GL texture for a UI texture and sends the pixels again when its version or size has
// changed. The cache goes by id, so two textures must not share one. Anything that cannot be drawn
// falls back to the white pixel instead of 0.
GLuint SceneRenderer::UiTexture(const ui::DrawTexture* t) {
    if (!t || t->id == 0) return white_;
    GpuTexture& g = uiTextures_[t->id];
    // GL reads width times height times 4 bytes, so a shorter buffer would be read past its end:
    // 64 by 32 needs 8192 bytes. The cast comes first so that the product is computed in size_t
    // and not in int.
    bool usable =
        t->width > 0 && t->height > 0 && t->pixels.size() >= static_cast<size_t>(t->width) * t->height * 4;
    if (!usable) return white_;
    if (g.tex && g.version == t->version && g.width == t->width && g.height == t->height) return g.tex;
    if (!g.tex) glGenTextures(1, &g.tex);
    glBindTexture(GL_TEXTURE_2D, g.tex);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t->width, t->height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 t->pixels.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // The default is to repeat, and with linear filtering that would mix the opposite edge into
    // the border pixels.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    g.version = t->version;
    g.width = t->width;
    g.height = t->height;
    return g.tex;
}

// Makes the off-screen colour and depth textures match the requested size and does nothing when
// they already do. The names are created once and only the storage is replaced, so a resize or a
// change of resolution scale costs one reallocation.
void SceneRenderer::EnsureTarget(int width, int height) {
    // A framebuffer cannot be complete with an empty attachment, so zero sizes become 1.
    width = std::max(width, 1);
    height = std::max(height, 1);
    if (target_.fbo && target_.width == width && target_.height == height) return;
    if (!target_.fbo) {
        glGenFramebuffers(1, &target_.fbo);
        glGenFramebuffers(1, &target_.decalFbo);
        glGenTextures(1, &target_.color);
        glGenTextures(1, &target_.depth);
    }
    target_.width = width;
    target_.height = height;
    glBindTexture(GL_TEXTURE_2D, target_.color);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, target_.depth);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, width, height, 0, GL_DEPTH_COMPONENT,
                 GL_UNSIGNED_INT, nullptr);
    // The decal pass samples this texture. Nearest filtering returns a depth that was really
    // drawn, whereas a mix across an outline would be a depth where there is no surface.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindFramebuffer(GL_FRAMEBUFFER, target_.fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target_.color, 0);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, target_.depth, 0);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        log::Error("the scene's render target is incomplete; the picture may stay black");
    // Decals read the scene's depth while drawing into its colour, so they use a target without depth.
    glBindFramebuffer(GL_FRAMEBUFFER, target_.decalFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target_.color, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Creates the shadow map on first use and reallocates it only when the quality level asks for
// another size. It is not called in frames without shadows, so the last map stays allocated then.
void SceneRenderer::EnsureShadowMap(int size) {
    if (shadowFbo_ && shadowSize_ == size) return;
    if (!shadowFbo_) {
        glGenFramebuffers(1, &shadowFbo_);
        glGenTextures(1, &shadowTex_);
    }
    shadowSize_ = size;
    glBindTexture(GL_TEXTURE_2D, shadowTex_);
    // Sixteen bits hold the light's 1200 m depth range to under 2 cm, well inside the shadow bias, and
    // halve what clearing and drawing the map write on a software rasteriser.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT,
                 nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // A lookup returns the result of a comparison instead of a depth: a texel passes when the
    // looked-up depth is at most the stored one, meaning nothing nearer to the sun was drawn
    // there. With linear filtering the results of neighbouring texels are blended, which softens
    // the edge.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex_, 0);
    // There is no colour attachment, so drawing to and reading from colour are switched off;
    // desktop GL 3.3 would otherwise call the framebuffer incomplete. The setting belongs to this
    // framebuffer, so once is enough.
    GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Draws one UI list under the given projection. Blending, depth test and culling are left to the
// caller, because the same code serves screen layers and canvases inside the scene. Clip
// rectangles are applied only in screen space, where they correspond to an upright box of window
// pixels.
void SceneRenderer::DrawUiList(const ui::DrawList& list, const Mat4& proj, bool screenSpace, Vec2 screen,
                               FrameStats& stats) {
    if (list.vertices.empty() || list.indices.empty()) return;
    uiShader_.Use();
    uiShader_.Set("uProjection", proj);
    uiShader_.Set("uTexture", 0);
    glBindVertexArray(uiVao_);
    glBindBuffer(GL_ARRAY_BUFFER, uiVbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(list.vertices.size() * sizeof(ui::DrawVertex)),
                 list.vertices.data(), GL_STREAM_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, uiIbo_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(list.indices.size() * sizeof(uint32_t)),
                 list.indices.data(), GL_STREAM_DRAW);
    glActiveTexture(GL_TEXTURE0);
    // Texture and scissor change only between commands that differ; a clip that holds the whole screen
    // needs no scissor test at all.
    GLuint bound = 0;
    bool scissor = false;
    GLint box[4] = {0, 0, 0, 0};
    for (const ui::DrawCommand& c : list.commands) {
        // Commands that would read past the end of the index list are skipped. The sum is made in
        // size_t, so a large firstIndex cannot wrap around and slip through.
        if (c.indexCount == 0 || static_cast<size_t>(c.firstIndex) + c.indexCount > list.indices.size())
            continue;
        const ui::DrawTexture* tex = nullptr;
        // A command names its texture by id. An id that is not in the list leaves tex null, and
        // the command is drawn with the white pixel.
        for (const ui::DrawTexture* t : list.textures)
            if (t && t->id == c.textureId) tex = t;
        // The name is never 0, since UiTexture falls back to white_, so the first command drawn
        // always binds. An upload inside the call binds the very texture it returns, so it cannot
        // leave a different one bound behind this check.
        GLuint name = UiTexture(tex);
        if (name != bound) {
            glBindTexture(GL_TEXTURE_2D, name);
            bound = name;
        }
        if (screenSpace) {
            // Clip rectangles are top-left based; GL's scissor box starts at the bottom.
            float x0 = std::clamp(c.clip.x, 0.0f, screen.x), y0 = std::clamp(c.clip.y, 0.0f, screen.y);
            // Both corners are clamped separately, so a clip hanging over the edge is cut instead
            // of shifted: on a 1920 wide screen, x 1900 with width 100 runs from 1900 to 1920.
            float x1 = std::clamp(c.clip.x + c.clip.z, 0.0f, screen.x);
            float y1 = std::clamp(c.clip.y + c.clip.w, 0.0f, screen.y);
            const bool whole = x0 <= 0 && y0 <= 0 && x1 >= screen.x && y1 >= screen.y;
            // True when the current scissor state is not the one this command needs.
            if (whole != !scissor) {
                scissor = !whole;
                if (scissor)
                    glEnable(GL_SCISSOR_TEST);
                else
                    glDisable(GL_SCISSOR_TEST);
            }
            // On a 1080 high screen a clip at y 100 with height 50 ends at 150, so its box starts
            // at 1080 - 150 = 930 from the bottom.
            GLint b[4] = {static_cast<GLint>(x0), static_cast<GLint>(screen.y - y1),
                          static_cast<GLint>(x1 - x0), static_cast<GLint>(y1 - y0)};
            if (scissor && !std::equal(b, b + 4, box)) {
                glScissor(b[0], b[1], b[2], b[3]);
                std::copy(b, b + 4, box);
            }
        }
        // The last argument is a byte offset into the bound index buffer: firstIndex 6 starts at
        // byte 24.
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(c.indexCount), GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(static_cast<uintptr_t>(c.firstIndex) * sizeof(uint32_t)));
        ++stats.drawCalls;
    }
    // The scissor box would also cut later clears and blits, so it must not stay on after the
    // list.
    if (scissor) glDisable(GL_SCISSOR_TEST);
    glBindVertexArray(0);
}

void SceneRenderer::Draw(const FrameInput& in, FrameStats& stats) {
    stats.drawCalls = stats.meshes = stats.triangles = stats.particles = stats.decals = 0;
    if (++frame_ % 120 == 0) PurgeMeshes();
    int sw = std::max(1, static_cast<int>(in.screen.x)), sh = std::max(1, static_cast<int>(in.screen.y));
    // The scene is drawn at a share of the window's size and stretched at the end, while the UI
    // keeps full resolution. A 1280 by 720 window at 0.65 gives a target of 832 by 468.
    int tw = std::max(1, static_cast<int>(std::lround(sw * in.quality.resolutionScale)));
    int th = std::max(1, static_cast<int>(std::lround(sh * in.quality.resolutionScale)));
    EnsureTarget(tw, th);

    // ---- gather what this frame draws ----
    Scene& scene = *in.scene;
    Camera* camera = Camera::Current(scene);
    std::vector<MeshView*> views = LiveOf<MeshView>(scene);
    std::vector<DecalProjector*> decals = LiveOf<DecalProjector>(scene);
    std::vector<ParticleEmitter*> emitters = LiveOf<ParticleEmitter>(scene);
    SunLight* sun = FirstLive<SunLight>(scene);
    Atmosphere* air = FirstLive<Atmosphere>(scene);
    GlitchEffect* glitch = FirstLive<GlitchEffect>(scene);
    // A local with the default settings, so atm can refer to it for the rest of the function when
    // the scene has no live Atmosphere.
    Atmosphere defaultAir;
    const Atmosphere& atm = air ? *air : defaultAir;
    // This is the direction the light travels in, not the direction towards the sun; the shadow
    // camera below looks along it.
    Vec3 sunDir = sun ? SafeNormalize(sun->Object().Forward()) : SafeNormalize(Vec3(0.4f, -0.75f, 0.55f));
    Vec3 sunColor = sun ? sun->color * sun->intensity : Vec3(1.0f, 0.95f, 0.85f) * 1.1f;
    bool shadows = in.quality.shadows && in.quality.shadowMapSize > 0 && (!sun || sun->shadows);
    float shadowDistance = sun ? std::max(sun->shadowDistance, 1.0f) : 120.0f;
    float softness = sun ? sun->shadowSoftness : 1.5f;

    float aspect = static_cast<float>(sw) / static_cast<float>(sh);
    // The view used when the scene has no current camera.
    Vec3 camPos(0, 2, -10);
    Quat camRot = Identity();
    Mat4 proj = projection::Perspective(60, aspect, 0.1f, 2000);
    if (camera) {
        camPos = camera->Object().Position();
        camRot = camera->Object().Rotation();
        proj = camera->ProjectionMatrix(aspect);
    }
    Mat4 view = projection::View(camPos, camRot);
    Mat4 viewProj = proj * view;
    Frustum frustum(viewProj);

    // The sun's view of the shadow map, so meshes neither the camera nor the sun sees are dropped before
    // any work is done for them.
    Mat4 lightView(1), lightViewProj(1), shadowLookup(1);
    Vec3 lightCentre(0);   // the shadow map's centre in the sun's view
    float lightTexel = 0;  // metres a shadow-map texel covers
    const float lightRadius = shadowDistance * 0.5f;
    if (shadows) {
        int size = in.quality.shadowMapSize;
        // The centre lies half the shadow distance ahead of the camera, so little of the map is
        // spent behind it: a distance of 120 gives a map 120 m across, centred 60 m ahead.
        Vec3 center = camPos + camRot * Vec3(0, 0, lightRadius);
        // The up vector must not be parallel to the view direction, so a nearly vertical sun uses
        // the forward axis instead.
        Quat lightRot = LookRotation(sunDir, std::abs(sunDir.y) > 0.99f ? Forward() : Up());
        // The view is placed at the world's origin, not at the camera. That fixes the texel grid
        // to the world, without which the snapping below would have nothing steady to snap to.
        lightView = projection::View(Vec3(0), lightRot);
        // Snap the centre to whole texels so shadows do not crawl as the camera moves.
        Vec3 lc = Vec3(lightView * Vec4(center, 1));
        // For a distance of 120 and a map of 2048 this is 120 / 2046, about 0.0587 m.
        lightTexel = 2 * lightRadius / static_cast<float>(size - 2);  // the ring of edge texels stays empty
        // Rounds down to the grid: with that texel size, 10 m lies 170.5 texels along and becomes
        // 170 texels, about 9.97 m. The map then moves in whole-texel steps, at the price of being
        // off centre by less than one texel.
        lc.x = std::floor(lc.x / lightTexel) * lightTexel;
        lc.y = std::floor(lc.y / lightTexel) * lightTexel;
        // The box reaches this far to both sides of the centre along the light, so tall or distant
        // casters between the sun and the view still land in the map.
        float depthRange = 600;
        Mat4 lightProj = glm::orthoLH_NO(lc.x - lightRadius, lc.x + lightRadius, lc.y - lightRadius,
                                         lc.y + lightRadius, lc.z - depthRange, lc.z + depthRange);
        lightViewProj = lightProj * lightView;
        lightCentre = lc;
        // The meshes look the map up in texture space. Casters are drawn inside a one-texel ring that
        // keeps its cleared depth, so a lookup past the map's edge (clamped to it) finds nothing there.
        const float inset = static_cast<float>(size - 2) / static_cast<float>(size);
        // Takes clip space from -1..1 to 0..1, slightly shrunk to match the viewport the casters
        // are drawn with. For a map of 1024, clip -1 lands at 0.5 - 0.5 * 1022 / 1024 = 1 / 1024,
        // just inside the ring.
        shadowLookup = glm::translate(Mat4(1), Vec3(0.5f, 0.5f, 0.5f)) *
                       glm::scale(Mat4(1), Vec3(0.5f * inset, 0.5f * inset, 0.5f)) * lightViewProj;
    }
    // Without shadows the matrix is the identity and this frustum means nothing, which is why the
    // test for casters checks the shadows flag first.
    Frustum lightFrustum(lightViewProj);

    const Vec3 viewForward = camRot * Vec3(0, 0, 1);
    // Pixels a metre covers on the target at unit depth (or at any depth, seen orthographically), and
    // texels a metre covers in the shadow map.
    const bool orthographic = proj[3][3] == 1;
    // For a 60 degree field of view on a target 1080 high, proj[1][1] is about 1.73, so a metre
    // covers about 935 pixels at depth 1 and a tenth of that at depth 10.
    const float pixelsPerMetre = proj[1][1] * static_cast<float>(th) * 0.5f;
    const float texelsPerMetre =
        shadows ? static_cast<float>(in.quality.shadowMapSize) / shadowDistance : 0.0f;
    std::vector<MeshDraw> draws;
    draws.reserve(views.size());
    // Starts at the largest float so that the first visible mesh replaces it. It is complete only
    // after the loop, so the shadow test that needs it has its own loop further down.
    float lowestSeen = std::numeric_limits<float>::max();
    for (MeshView* v : views) {
        std::shared_ptr<const MeshData> mesh = v->Mesh();
        if (!mesh || mesh->indices.empty()) continue;
        Mat4 model = v->Object().RenderMatrix();
        Vec3 centre = Vec3(model * Vec4(mesh->bounds.Center(), 1));
        const float scale = MaxScale(model);
        // Half the diagonal of the bounds, scaled: a sphere around the box that stays valid
        // however the object is turned.
        float radius = glm::length(mesh->bounds.Size()) * 0.5f * scale;
        const Material& m = v->material;
        // A drawDistance of 0 or less means no limit. The distance is taken to the near side of
        // the sphere: a centre 105 m away with radius 10 counts as 95 and passes a limit of 100.
        bool inView = frustum.Sees(centre, radius) &&
                      (v->drawDistance <= 0 || glm::length(centre - camPos) - radius <= v->drawDistance);
        // Casting does not depend on being in view, because the shadow of something behind the
        // camera can fall in front of it. The draw distance does not apply either.
        bool inShadow = shadows && m.castShadows && m.color.a >= 0.5f && lightFrustum.Sees(centre, radius);
        if (!inView && !inShadow) continue;
        // Depth along the view axis, not distance; it is negative for a centre behind the camera.
        const float depth = glm::dot(centre - camPos, viewForward);
        // Far away (judged at the bounds' nearest depth) round parts get fewer sides.
        std::shared_ptr<const MeshData> viewMesh = mesh, shadowMesh = mesh;
        if (std::shared_ptr<const MeshData> coarse = v->FarMesh()) {
            const float limit = v->FarPixelsPerMetre();
            // With the camera inside the bounds, depth minus radius is zero or negative; the floor
            // keeps the division below positive and the detail high.
            const float near = std::max(depth - radius, 0.05f);
            // The limit is compared with pixels per metre of the mesh's own space, hence the
            // scale: an object at scale 2 has to be twice as far away before it switches. View and
            // shadow decide separately, since the shadow map's resolution does not depend on the
            // camera.
            if (inView && pixelsPerMetre * scale / (orthographic ? 1.0f : near) <= limit) viewMesh = coarse;
            if (inShadow && texelsPerMetre * scale <= limit) shadowMesh = coarse;
        }
        GpuMesh* g = Upload(viewMesh);
        // Often both passes use the same mesh, and then one lookup serves both.
        GpuMesh* gs = shadowMesh == viewMesh ? g : Upload(shadowMesh);
        if (!g || !gs) continue;
        GLuint tex = MaterialTexture(m.texture, in.contentDir);
        // The entry points at the component's own material, so the component must stay as it is
        // until the frame is drawn.
        draws.push_back({g, gs, model, &m, tex, static_cast<int>(viewMesh->TriangleCount()), inView, inShadow,
                         tex != 0, depth, centre, radius});
        if (inView) {
            // The lowest point of the bounds in the world, from the box's extent along world y.
            Vec3 half = mesh->bounds.Size() * 0.5f;
            // Adds up how far each half axis of the box reaches along world y, with absolute
            // values so that the signs of a rotation cannot cancel out. Half sizes of 1 rolled by
            // 45 degrees reach 0.707 + 0.707, about 1.41.
            float extent = std::abs(model[0][1]) * half.x + std::abs(model[1][1]) * half.y +
                           std::abs(model[2][1]) * half.z;
            lowestSeen = std::min(lowestSeen, centre.y - extent);
        }
    }
    // Casters whose shadow cannot reach the view stay out of the shadow map, and meshes no caster's
    // shadow reaches skip the lookup (it would find them lit).
    if (shadows) {
        // This has to wait until lowestSeen covers every mesh in view, and it has to come before
        // the casters are added to the reach, so that dropped casters mark nothing as shadowed.
        for (MeshDraw& d : draws)
            if (d.inShadow && !ShadowReach::ShadowMeetsView(frustum, sunDir, lowestSeen, d.centre, d.radius))
                d.inShadow = false;
        // Beyond a caster's outline the lookups read as far as its filter spreads and a texel more.
        ShadowReach reach(lightView, lightCentre, lightRadius, (softness + 2) * lightTexel);
        // The casters must all be in before the first question is asked, or a mesh could be
        // reported unshadowed because its caster came later.
        for (const MeshDraw& d : draws)
            if (d.inShadow) reach.AddCaster(d.centre, d.radius);
        // Unlit meshes skip the lookup too, as light does not change them. In a frame without
        // shadows this loop does not run, and useMesh picks the variant without lookup whatever
        // the flag says.
        for (MeshDraw& d : draws)
            d.receives = d.inView && !d.material->unlit && reach.Receives(d.centre, d.radius);
    }

    // ---- batches: the copies of one mesh with one material go in one instanced draw ----
    // The shadow map takes every caster by its mesh alone; the opaque meshes go by mesh and material,
    // nearest batch first (so the depth test turns hidden pixels away before they are shaded) and the
    // textured ones last; see-through surfaces one by one, in the scene's order.
    instances_.clear();
    std::vector<Batch> shadowBatches, opaque, seeThrough;
    {
        std::vector<const MeshDraw*> order;
        // The member pointer selects whether draws are grouped by their view mesh or their shadow
        // mesh, so one routine serves both passes. Each call reads order and appends its matrices
        // to instances_.
        auto group = [&](GpuMesh* MeshDraw::*meshOf, auto sameBatch, std::vector<Batch>& out) {
            // Stable by first appearance: equal keys gather behind the first draw that had them.
            std::vector<std::vector<const MeshDraw*>> groups;
            // Limits the comparison to groups that already have the same mesh, instead of testing
            // each draw against every group.
            std::map<const GpuMesh*, std::vector<size_t>> byMesh;
            for (const MeshDraw* d : order) {
                std::vector<size_t>& candidates = byMesh[d->*meshOf];
                // One past the last group stands for no match found; in that case a new group is
                // opened at exactly that index.
                size_t at = groups.size();
                for (size_t c : candidates)
                    if (sameBatch(*groups[c].front(), *d)) at = c;
                if (at == groups.size()) {
                    candidates.push_back(at);
                    groups.emplace_back();
                }
                groups[at].push_back(d);
            }
            for (const auto& members : groups) {
                const MeshDraw& f = *members.front();
                // The group's first matrix goes at the current end of instances_, and its members
                // follow without a gap, which instanced drawing requires. Draws A, B, A end up as
                // A, A, B, with the batches starting at 0 and 2.
                Batch b{f.*meshOf,      f.material, f.texture, f.textured, instances_.size(),
                        members.size(), 0,          f.depth,   f.receives};
                for (const MeshDraw* d : members) {
                    instances_.push_back({d->model});
                    b.triangles += d->triangles;
                    // The nearest member stands for the whole batch when the opaque ones are
                    // sorted by depth.
                    b.depth = std::min(b.depth, d->depth);
                }
                out.push_back(b);
            }
        };
        if (shadows) {
            // The list holds pointers into draws, so draws must not grow from here on.
            for (const MeshDraw& d : draws)
                if (d.inShadow) order.push_back(&d);
            group(
                &MeshDraw::shadowMesh, [](const MeshDraw&, const MeshDraw&) { return true; }, shadowBatches);
        }
        order.clear();
        // An alpha of 0.999 or more counts as opaque. A material at 0.7 is blended and still casts
        // a shadow, as casting only needs 0.5; one at 0.3 is blended and casts none.
        for (const MeshDraw& d : draws)
            if (d.inView && d.material->color.a >= 0.999f) order.push_back(&d);
        // Whether a mesh receives shadows is part of the key because it decides the shader
        // variant, and a batch is drawn with a single program.
        group(
            &MeshDraw::mesh,
            [](const MeshDraw& a, const MeshDraw& b) {
                return a.receives == b.receives && *a.material == *b.material;
            },
            opaque);
        // The meshes that skip the shadow map go first: the software rasteriser takes them in while it
        // still draws the shadow map, which the first lookup would wait for.
        std::sort(opaque.begin(), opaque.end(), [](const Batch& a, const Batch& b) {
            // When the flags differ exactly one of them is set, so returning the flag of b puts
            // the batch without it first. Texture outranks shadow and both outrank depth.
            if (a.textured != b.textured) return b.textured;
            if (a.receives != b.receives) return b.receives;
            return a.depth < b.depth;
        });
        // What blending shows depends on the order, so these are not grouped: each gets a batch of
        // one.
        for (const MeshDraw& d : draws) {
            if (!d.inView || d.material->color.a >= 0.999f) continue;
            seeThrough.push_back({d.mesh, d.material, d.texture, d.textured, instances_.size(), 1,
                                  d.triangles, d.depth, d.receives});
            instances_.push_back({d.model});
        }
    }
    // Sent once, after the last matrix is in and before the first draw. The shadow and scene
    // passes both read from it through the start index in their batches.
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instances_.size() * sizeof(Instance)),
                 instances_.empty() ? nullptr : instances_.data(), GL_STREAM_DRAW);

    // ---- shadow map ----
    if (shadows) {
        int size = in.quality.shadowMapSize;
        EnsureShadowMap(size);
        glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
        glEnable(GL_DEPTH_TEST);
        // Clearing depth obeys the depth mask, so it has to be on before glClear.
        glDepthMask(GL_TRUE);
        glDepthFunc(GL_LESS);
        glClear(GL_DEPTH_BUFFER_BIT);
        // Clearing ignores the viewport while drawing obeys it, so the outermost texels get the
        // cleared depth and no caster can write there.
        glViewport(1, 1, size - 2, size - 2);
        // Our meshes are closed, so the faces turned to the sun hold the nearest depth on their own; the
        // far sides would only be rasterised to lose the depth test.
        glEnable(GL_CULL_FACE);
        glFrontFace(GL_CW);
        glCullFace(GL_BACK);
        glEnable(GL_POLYGON_OFFSET_FILL);
        // Pushes the stored depth away from the sun, more on steep faces, so that a lit surface
        // does not shade itself through rounding. It is switched off after the pass because it
        // would shift the scene's depth as well.
        glPolygonOffset(1.5f, 2.0f);
        shadowShader_.Use();
        shadowShader_.Set("uLightViewProj", lightViewProj);
        for (const Batch& b : shadowBatches) {
            glBindVertexArray(b.mesh->shadowVao);
            PointInstances(b.mesh->shadowInstancesAt, b.first);
            glDrawElementsInstanced(GL_TRIANGLES, b.mesh->count, GL_UNSIGNED_INT, nullptr,
                                    static_cast<GLsizei>(b.count));
            ++stats.drawCalls;
        }
        glDisable(GL_POLYGON_OFFSET_FILL);
    }
    // When the scene is drawn straight into the window, the clear below would hit the previous
    // frame if that was still waiting to be shown. The hook must therefore run before the window's
    // framebuffer is touched.
    if (in.beforeWindow) in.beforeWindow();

    // ---- the picture's effects, which decide where the scene is drawn ----
    float t = static_cast<float>(std::fmod(in.time, 100.0));
    float jitter = 0, jump = 0, shake = 0, drift = 0, jumpTime = 0, vignette = 0, grain = 0;
    // The effects apply only when the current camera is marked as a video feed; otherwise the
    // strengths stay 0 and the cheaper paths below are chosen.
    if (glitch && camera && camera->videoFeed) {
        glitch->ClampFields();
        jitter = glitch->scanLineJitter;
        jump = glitch->verticalJump;
        shake = glitch->horizontalShake;
        drift = glitch->colorDrift;
        jumpTime = glitch->JumpTime();
        vignette = glitch->vignette;
        grain = glitch->grain;
    }
    // The four distortions share one flag and one piece of shader code, so any of them switches it
    // on.
    int effects = (jitter > 0 || jump > 0 || shake > 0 || drift > 0 ? kTear : 0) |
                  (vignette > 0 ? kVignette : 0) | (grain > 0 ? kGrain : 0);
    // With no effect, no scaling and no decal reading the depth, the scene goes straight into the
    // window instead of through a full-screen copy.
    const bool direct = effects == 0 && tw == sw && th == sh && decals.empty();
    // Framebuffer 0 is the window.
    const GLuint sceneFbo = direct ? 0 : target_.fbo;

    // ---- scene: sky, meshes ----
    glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo);
    glViewport(0, 0, tw, th);
    glDepthMask(GL_TRUE);
    glClearDepthf(1);
    // Depth only: the meshes and then the sky cover every pixel of the colour.
    glClear(GL_DEPTH_BUFFER_BIT);
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glEnable(GL_CULL_FACE);
    glFrontFace(GL_CW);  // our meshes wind clockwise seen from outside (left-handed world)
    glCullFace(GL_BACK);
    const ShadowFilter filter = !shadows ? kNoShadows : in.quality.shadowTaps > 1 ? kFourTaps : kOneTap;
    // Remembers which variants already have this frame's uniforms. Camera, sun and fog are the
    // same for the whole frame, so each program gets them once, on first use.
    bool frameSet[kShadowFilters][2] = {};
    const MeshProgram* current = nullptr;
    auto useMesh = [&](bool textured, bool receives) -> const MeshProgram& {
        const ShadowFilter f = receives ? filter : kNoShadows;
        MeshProgram& p = meshPrograms_[f][textured ? 1 : 0];
        // Skips the switch when the program is already in use. Code that uses another program in
        // between must reset current, as the sky pass does.
        if (current != &p) {
            p.shader.Use();
            current = &p;
        }
        if (!frameSet[f][textured ? 1 : 0]) {
            frameSet[f][textured ? 1 : 0] = true;
            Shader::Set(p.viewProj, viewProj);
            // Despite the name this receives the matrix that leads to texture coordinates, not the
            // one the shadow map was drawn with.
            Shader::Set(p.lightViewProj, shadowLookup);
            Shader::Set(p.sunDirection, sunDir);
            Shader::Set(p.sunColor, sunColor);
            Shader::Set(p.ambient, atm.ambientColor);
            Shader::Set(p.cameraPosition, camPos);
            Shader::Set(p.fogColor, atm.fogColor);
            Shader::Set(p.fogRange, Vec2(atm.fogStart, atm.fogEnd));
            Shader::Set(p.fog, atm.fog ? 1 : 0);
            // The softness is given in texels, and the shader gets it as a share of the map: 1.5
            // texels of 2048 is about 0.00073.
            Shader::Set(p.shadowTexel,
                        shadows ? softness / static_cast<float>(in.quality.shadowMapSize) : 0.0f);
        }
        return p;
    };
    auto drawBatch = [&](const Batch& b) {
        // The program has to be in use before any of the settings below, as they go to the current
        // one.
        const MeshProgram& p = useMesh(b.textured, b.receives);
        const Material& m = *b.material;
        Shader::Set(p.color, m.color);
        Shader::Set(p.vertexColors, m.vertexColors ? 1 : 0);
        Shader::Set(p.emissive, m.emissive);
        Shader::Set(p.unlit, m.unlit ? 1 : 0);
        if (b.textured) glBindTexture(GL_TEXTURE_2D, b.texture);
        glBindVertexArray(b.mesh->vao);
        PointInstances(b.mesh->instancesAt, b.first);
        glDrawElementsInstanced(GL_TRIANGLES, b.mesh->count, GL_UNSIGNED_INT, nullptr,
                                static_cast<GLsizei>(b.count));
        ++stats.drawCalls;
        // Meshes and triangles are counted for the camera's view only; the shadow pass adds to the
        // draw calls but not to these.
        stats.meshes += static_cast<int>(b.count);
        stats.triangles += b.triangles;
    };
    glActiveTexture(GL_TEXTURE1);
    // After this, unit 0 has to be active again, because drawBatch binds material textures on
    // whichever unit is active.
    glBindTexture(GL_TEXTURE_2D, shadows ? shadowTex_ : 0);
    glActiveTexture(GL_TEXTURE0);
    // The software rasteriser's threads start on draws only once they are sent. The first shadowed
    // mesh waits for the shadow map, and what follows it (every mesh, in a frame without shadows) would
    // reach them only at the frame's end, after this thread has set all of it up: they would sit idle
    // meanwhile. Sending the first half of it as soon as it is set up lets them draw that half while
    // the second is set up. Once: sending in thirds or quarters measured no faster, and sending every
    // few thousand triangles slower.
    size_t tailFrom = 0;
    while (tailFrom < opaque.size() && !opaque[tailFrom].receives)
        ++tailFrom;
    // No batch reads the shadow map, so the whole list counts as the part to be split.
    if (tailFrom == opaque.size()) tailFrom = 0;
    int tail = 0, sent = 0;
    for (size_t i = tailFrom; i < opaque.size(); ++i)
        tail += opaque[i].triangles;
    for (size_t i = 0; i < opaque.size(); ++i) {
        drawBatch(opaque[i]);
        // Batches before the tail, and those after the halfway point, need no further thought.
        // With 500, 300 and 200 triangles the first brings sent to half of 1000, so one flush
        // follows it and the last two skip this.
        if (i < tailFrom || sent * 2 >= tail) continue;
        sent += opaque[i].triangles;
        if (sent * 2 >= tail && i + 1 < opaque.size()) glFlush();
    }
    // The sky after the opaque meshes, on the far plane: it shades only the pixels they left.
    glDepthFunc(GL_LEQUAL);
    // The sky adds no depth of its own, and the mask stays off for the see-through surfaces as
    // well, so they do not hide one another or block decals from the surface behind them.
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    skyShader_.Use();
    // The sky program has replaced the mesh program, so the next batch must switch back even if it
    // uses the same variant as the last one.
    current = nullptr;
    skyShader_.Set("uInverseViewProj", glm::inverse(viewProj));
    skyShader_.Set("uViewForward", viewForward);
    skyShader_.Set("uTop", atm.skyTopColor);
    skyShader_.Set("uHorizon", atm.skyHorizonColor);
    skyShader_.Set("uGround", atm.groundColor);
    skyShader_.Set("uSunDirection", sunDir);
    skyShader_.Set("uSunColor", sunColor);
    glBindVertexArray(emptyVao_);
    // Three corners made in the vertex shader, as the bound vertex array supplies none.
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++stats.drawCalls;
    // See-through surfaces over both, in the scene's order.
    glDepthFunc(GL_LESS);
    glEnable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Colour blends by alpha in the usual way. Alpha has its own factors so that coverage adds up
    // in the target instead of being multiplied by itself.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    for (const Batch& b : seeThrough)
        drawBatch(b);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0);

    // ---- decals, projected on the depth just drawn ----
    if (!decals.empty()) {
        glBindFramebuffer(GL_FRAMEBUFFER, target_.decalFbo);
        glViewport(0, 0, tw, th);
        glDisable(GL_DEPTH_TEST);
        glEnable(GL_BLEND);
        // The alpha factors leave the target's alpha as it was, so a decal changes colour only.
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
        glEnable(GL_CULL_FACE);
        glCullFace(GL_FRONT);  // the inside faces, so a camera within the box still sees the mark
        decalShader_.Use();
        decalShader_.Set("uViewProj", viewProj);
        decalShader_.Set("uInverseViewProj", glm::inverse(viewProj));
        decalShader_.Set("uViewport", Vec2(static_cast<float>(tw), static_cast<float>(th)));
        decalShader_.Set("uDepth", 1);
        decalShader_.Set("uTexture", 0);
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, target_.depth);
        glActiveTexture(GL_TEXTURE0);
        glBindVertexArray(cubeVao_);
        for (DecalProjector* d : decals) {
            // A flat decal would have a matrix without an inverse, and the shader needs the
            // inverse, so each side is at least a millimetre.
            Vec3 size = glm::max(d->size, Vec3(1e-3f));
            // Moves the box forward by half its depth so that it starts at the object instead of
            // surrounding it: with size.z 2 it spans 0 to 2 along the object's z.
            Mat4 model = d->Object().RenderMatrix() * glm::translate(Mat4(1), Vec3(0, 0, size.z * 0.5f)) *
                         glm::scale(Mat4(1), size);
            Vec3 centre = Vec3(model * Vec4(0, 0, 0, 1));
            // Half the diagonal of the box, from the lengths of its scaled axes: sides of 3, 4 and
            // 12 give half of 13, or 6.5.
            float r = 0.5f * std::sqrt(glm::dot(Vec3(model[0]), Vec3(model[0])) +
                                       glm::dot(Vec3(model[1]), Vec3(model[1])) +
                                       glm::dot(Vec3(model[2]), Vec3(model[2])));
            if (!frustum.Sees(centre, r)) continue;
            const DecalUniforms& u = decalUniforms_;
            Shader::Set(u.model, model);
            Shader::Set(u.inverseModel, glm::inverse(model));
            Shader::Set(u.color, d->material.color);
            Shader::Set(u.round, d->round ? 1 : 0);
            GLuint tex = MaterialTexture(d->material.texture, in.contentDir);
            Shader::Set(u.hasTexture, tex ? 1 : 0);
            glBindTexture(GL_TEXTURE_2D, tex ? tex : white_);
            glDrawArrays(GL_TRIANGLES, 0, 36);
            ++stats.drawCalls;
            ++stats.decals;
        }
        glActiveTexture(GL_TEXTURE1);
        // The depth texture must be off the unit before the framebuffer it is attached to is bound
        // again, since sampling an attachment while drawing to it is undefined. Decals rule out
        // the direct path, so the scene's framebuffer is target_.fbo here.
        glBindTexture(GL_TEXTURE_2D, 0);
        glActiveTexture(GL_TEXTURE0);
        glCullFace(GL_BACK);
        glBindFramebuffer(GL_FRAMEBUFFER, target_.fbo);
    }

    // ---- world-space canvases ----
    glEnable(GL_DEPTH_TEST);
    // Canvases and particles are hidden by nearer solid surfaces but write no depth, so their
    // transparent parts cut no holes into what is drawn after them.
    glDepthMask(GL_FALSE);
    // Canvases can be seen from behind, and the billboards below need not mind their winding.
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    for (const WorldCanvas& wc : in.worldCanvases)
        if (wc.list) DrawUiList(*wc.list, viewProj * wc.world, false, in.screen, stats);

    // ---- particles as camera-facing billboards ----
    {
        Vec3 right = camRot * Vec3(1, 0, 0), up = camRot * Vec3(0, 1, 0), fwd = camRot * Vec3(0, 0, 1);
        struct Sprite {
            Vec3 center;
            float size, rotation, depth;
            Vec4 color;
        };
        std::vector<Sprite> blended, glowing;
        for (ParticleEmitter* e : emitters) {
            if (e->Particles().empty()) continue;
            // Particles simulated in the emitter's space are moved into the world here, so they
            // follow the object; the others already hold world positions.
            Mat4 world = e->worldSpace ? Mat4(1) : e->Object().RenderMatrix();
            auto& out = e->additive ? glowing : blended;
            for (const Particle& p : e->Particles()) {
                // A lifetime of 0 counts as the end of life, which avoids a division by zero.
                float t = p.lifetime > 0 ? p.age / p.lifetime : 1;
                Vec3 c = Vec3(world * Vec4(p.position, 1));
                Vec4 col = p.color * ParticleEmitter::ColorAt(e->colorOverLife, t);
                float size = p.size * ParticleEmitter::ValueAt(e->sizeOverLife, t);
                float depth = glm::dot(c - camPos, fwd);
                // A sprite's corners are at most about 0.71 of its size from the centre, so one
                // that is a full size behind the camera cannot show.
                if (depth < -size) continue;
                out.push_back({c, size, p.rotation, depth, col});
            }
        }
        // Covering particles from all emitters are sorted together, farthest first, so that smoke
        // from two sources overlaps correctly. Glowing ones only add light, which gives the same
        // sum in any order.
        std::sort(blended.begin(), blended.end(),
                  [](const Sprite& a, const Sprite& b) { return a.depth > b.depth; });
        std::vector<ParticleVertex> verts;
        auto build = [&](const std::vector<Sprite>& sprites) {
            verts.clear();
            verts.reserve(sprites.size() * 6);
            for (const Sprite& s : sprites) {
                float a = s.rotation * kDegToRad, h = s.size * 0.5f;
                // The camera's right and up axes turned by the particle's rotation and cut to half
                // its size. At 90 degrees r points along up and u along minus right.
                Vec3 r = (right * std::cos(a) + up * std::sin(a)) * h;
                Vec3 u = (up * std::cos(a) - right * std::sin(a)) * h;
                ParticleVertex q[4] = {{s.center - r - u, s.color, {0, 0}},
                                       {s.center + r - u, s.color, {1, 0}},
                                       {s.center + r + u, s.color, {1, 1}},
                                       {s.center - r + u, s.color, {0, 1}}};
                verts.insert(verts.end(), {q[0], q[1], q[2], q[0], q[2], q[3]});
            }
        };
        particleShader_.Use();
        particleShader_.Set("uViewProj", viewProj);
        particleShader_.Set("uCameraPosition", camPos);
        particleShader_.Set("uFogColor", atm.fogColor);
        particleShader_.Set("uFogRange", Vec2(atm.fogStart, atm.fogEnd));
        particleShader_.Set("uFog", atm.fog ? 1 : 0);
        glBindVertexArray(particleVao_);
        // The array buffer binding is not part of the vertex array, so it must be made here for
        // the uploads below to reach the particle buffer.
        glBindBuffer(GL_ARRAY_BUFFER, particleVbo_);
        // Covering particles first, glowing ones over them. The pass number doubles as the
        // shader's uAdditive flag, so the order of the two passes and that flag belong together.
        for (int pass = 0; pass < 2; ++pass) {
            const auto& sprites = pass == 0 ? blended : glowing;
            if (sprites.empty()) continue;
            build(sprites);
            if (pass == 0)
                glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            else
                glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
            particleShader_.Set("uAdditive", pass);
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(verts.size() * sizeof(ParticleVertex)),
                         verts.data(), GL_STREAM_DRAW);
            glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(verts.size()));
            ++stats.drawCalls;
            stats.particles += static_cast<int>(sprites.size());
        }
        glBindVertexArray(0);
    }
    glDepthMask(GL_TRUE);

    // ---- post effects into the window ----
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    if (direct) {
        // Drawn there already.
    } else if (effects == 0 && blitToWindow_) {
        // Nothing to apply: the cheapest copy into the window, filtered when the target is smaller.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, target_.fbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        // Nearest gives an exact copy when the sizes match; linear smooths the stretch from a
        // smaller target.
        glBlitFramebuffer(0, 0, tw, th, 0, 0, sw, sh, GL_COLOR_BUFFER_BIT,
                          tw == sw && th == sh ? GL_NEAREST : GL_LINEAR);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, sw, sh);
    } else {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, sw, sh);
        // With no effect, this branch is reached when the window is multisampled, and the variant
        // without effect flags then does the plain copy.
        const PostProgram& p = post_[effects | (tw == sw && th == sh ? kSameSize : 0)];
        p.shader.Use();
        Shader::Set(p.scene, 0);
        Shader::Set(p.rows, static_cast<float>(sh));
        // The strength is cubed so that low settings stay subtle, and the threshold falls as it
        // grows: a jitter of 0.5 gives 0.00825 and 0.4, and from about 0.84 on the threshold is 0.
        float displacement = jitter > 0 ? 0.002f + std::pow(jitter, 3.0f) * 0.05f : 0.0f;
        float threshold = std::clamp(1 - jitter * 1.2f, 0.0f, 1.0f);
        // The time was wrapped to below 100 s, so 250 s arrives as 50; a float that kept growing
        // would lose the fine steps that smooth motion needs.
        Shader::Set(p.time, t);
        Shader::Set(p.jitter, Vec2(displacement, threshold));
        Shader::Set(p.jump, Vec2(jump, jumpTime));
        Shader::Set(p.shake, shake * 0.2f);
        Shader::Set(p.drift, Vec2(drift * 0.04f, t * 606.11f));
        Shader::Set(p.vignette, vignette);
        Shader::Set(p.grain, grain);
        // The product wraps around in 32 bits, which is well defined for unsigned numbers. Because
        // the multiplier is large and odd, consecutive frames get seeds that are different and far
        // apart.
        Shader::Set(p.grainSeed, static_cast<int>(static_cast<uint32_t>(frame_) * 2654435761u));
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, target_.color);
        glBindVertexArray(emptyVao_);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        ++stats.drawCalls;
    }

    // ---- the UI on top ----
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // Bottom and top are swapped, so y runs downwards and 0, 0 is the top left corner, as the draw
    // lists expect.
    Mat4 uiProj = glm::ortho(0.0f, in.screen.x, in.screen.y, 0.0f, -1.0f, 1.0f);
    for (const ui::DrawList* list : in.screenLists)
        if (list) DrawUiList(*list, uiProj, true, in.screen, stats);
    glDisable(GL_BLEND);
    glBindVertexArray(0);
}

// Copies the window's picture into memory. It has to run after Draw and before the swap, since the
// back buffer's contents are undefined afterwards. The read waits until GL has finished drawing,
// so it is slow.
Image SceneRenderer::ReadBack(Vec2 screen) {
    Image img;
    img.width = std::max(1, static_cast<int>(screen.x));
    img.height = std::max(1, static_cast<int>(screen.y));
    img.pixels.resize(static_cast<size_t>(img.width) * img.height * 4);
    std::vector<uint8_t> raw(img.pixels.size());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // Rows are packed without padding, which the row arithmetic below relies on.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, img.width, img.height, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
    // GL reads bottom-up; pictures are stored top-down.
    size_t row = static_cast<size_t>(img.width) * 4;
    // In a picture of height 3, row 0 is taken from row 2 of the raw data, row 1 from row 1 and
    // row 2 from row 0.
    for (int y = 0; y < img.height; ++y)
        std::copy_n(&raw[static_cast<size_t>(img.height - 1 - y) * row], row,
                    &img.pixels[static_cast<size_t>(y) * row]);
    // Every fourth byte, starting at the first pixel's alpha. What blending left in the window's
    // alpha does not show on screen, but it would make a saved picture partly transparent.
    for (size_t i = 3; i < img.pixels.size(); i += 4)
        img.pixels[i] = 255;
    return img;
}

}  // namespace engine::render
