// The OpenGL side of the render system: GPU copies of meshes and textures, the shadow, scene, decal,
// particle, post and UI passes. Internal to engine/render; it needs a current GL context.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/Gl.h"
#include "engine/render/MeshData.h"
#include "engine/render/QualityLevel.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Shader.h"

namespace engine::render {

class Camera;

struct FrameInput {
    Scene* scene = nullptr;
    Vec2 screen{0};  // drawable pixels
    QualityLevel quality;
    double time = 0;
    std::vector<const ui::DrawList*> screenLists;
    std::vector<WorldCanvas> worldCanvases;
    std::string contentDir;
    // Called once this frame's shadow map is on its way and before anything of it is drawn into the
    // window (the last frame may still be there, waiting to be shown).
    std::function<void()> beforeWindow;
};

class SceneRenderer {
public:
    SceneRenderer() = default;
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    bool Init(std::string* error);
    // Draws one frame into the default framebuffer.
    void Draw(const FrameInput& in, FrameStats& stats);
    // Reads the default framebuffer (after Draw, before the swap).
    Image ReadBack(Vec2 screen);

private:
    struct GpuMesh {
        GLuint vao = 0, vbo = 0, ibo = 0;
        // The same triangles over positions alone, each position once (a box's 8 corners instead of its
        // 24 vertices), for the shadow map, which reads nothing else.
        GLuint shadowVao = 0, shadowVbo = 0, shadowIbo = 0;
        GLsizei count = 0;
        uint64_t version = 0;
        std::weak_ptr<const MeshData> owner;
        // The first instance each VAO's instance attributes point at.
        size_t instancesAt = ~size_t(0), shadowInstancesAt = ~size_t(0);
    };
    struct GpuTexture {
        GLuint tex = 0;
        uint64_t version = 0;
        int width = 0, height = 0;
    };
    struct Target {
        GLuint fbo = 0, color = 0, depth = 0, decalFbo = 0;
        int width = 0, height = 0;
    };
    struct MeshDraw {
        GpuMesh* mesh;        // as the camera sees it
        GpuMesh* shadowMesh;  // as the shadow map takes it
        Mat4 model;
        const struct Material* material;
        GLuint texture;  // 0: none
        int triangles;
        bool inView;    // seen by the camera
        bool inShadow;  // casts a shadow into the shadow map
        bool textured;
        float depth;  // of the bounding sphere's centre along the view direction
        Vec3 centre;  // of the bounding sphere, in the world
        float radius;
        // Some caster may shade it, so its pixels look the shadow map up; a mesh no caster's shadow can
        // reach is drawn by the program without the lookup, which would find it lit anyway.
        bool receives = false;
    };
    // What one copy of a mesh brings to an instanced draw (vertex attributes 4 to 7); the vertex program
    // turns normals with the model matrix's cofactors.
    struct Instance {
        Mat4 model;
    };
    // Copies of one mesh with one material, drawn in one call from instances [first, first + count).
    struct Batch {
        GpuMesh* mesh;
        const struct Material* material;
        GLuint texture;
        bool textured;
        size_t first, count;
        int triangles;  // of all its copies
        float depth;    // of its nearest copy
        bool receives;  // looks the shadow map up
    };

    GpuMesh* Upload(const std::shared_ptr<const MeshData>& mesh);
    GLuint MaterialTexture(const std::string& path, const std::string& contentDir);
    GLuint UiTexture(const ui::DrawTexture* t);
    void EnsureTarget(int width, int height);
    void EnsureShadowMap(int size);
    void DrawUiList(const ui::DrawList& list, const Mat4& proj, bool screenSpace, Vec2 screen,
                    FrameStats& stats);
    void PurgeMeshes();
    void FreeMesh(GpuMesh& mesh);
    // Points the bound VAO's instance attributes at instance `first` of this frame's instance buffer,
    // unless `pointedAt` says they point there already.
    void PointInstances(size_t& pointedAt, size_t first);

    // Post-pass programs by the effects they hold; with none on, the target is blitted instead, or
    // copied by program 0 where the window cannot take a blit.
    // kSameSize marks a picture as large as the window, read texel for texel.
    enum PostEffect { kTear = 1, kVignette = 2, kGrain = 4, kSameSize = 8, kPostCombinations = 16 };
    struct PostProgram {
        Shader shader;
        GLint scene = -1, rows = -1, time = -1, jitter = -1, jump = -1, shake = -1, drift = -1, vignette = -1,
              grain = -1, grainSeed = -1;
    };
    // A mesh program by its shadow filter (none, one lookup, four) and texture use, with the locations of
    // the uniforms set on every draw and once a frame.
    enum ShadowFilter { kNoShadows, kOneTap, kFourTaps, kShadowFilters };
    struct MeshProgram {
        Shader shader;
        GLint color = -1, vertexColors = -1, emissive = -1, unlit = -1;
        GLint viewProj = -1, lightViewProj = -1, sunDirection = -1, sunColor = -1, ambient = -1,
              cameraPosition = -1, fogColor = -1, fogRange = -1, fog = -1, shadowTexel = -1;
    };

    Shader shadowShader_, skyShader_, particleShader_, decalShader_, uiShader_;
    PostProgram post_[kPostCombinations];
    MeshProgram meshPrograms_[kShadowFilters][2];  // [filter][textured]
    struct DecalUniforms {
        GLint model = -1, inverseModel = -1, color = -1, round = -1, hasTexture = -1;
    } decalUniforms_;
    bool blitToWindow_ = true;
    GLuint instanceVbo_ = 0;
    std::vector<Instance> instances_;  // this frame's, kept to reuse the allocation
    std::map<const MeshData*, GpuMesh> meshes_;
    std::map<std::string, GLuint> materialTextures_;
    std::map<uint32_t, GpuTexture> uiTextures_;
    GLuint white_ = 0;
    GLuint emptyVao_ = 0;
    GLuint cubeVao_ = 0, cubeVbo_ = 0;
    GLuint particleVao_ = 0, particleVbo_ = 0;
    GLuint uiVao_ = 0, uiVbo_ = 0, uiIbo_ = 0;
    Target target_;
    GLuint shadowFbo_ = 0, shadowTex_ = 0;
    int shadowSize_ = 0;
    int frame_ = 0;
};

}  // namespace engine::render
