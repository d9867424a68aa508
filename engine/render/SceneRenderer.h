// The OpenGL side of the render system: GPU copies of meshes and textures, the shadow, scene, decal,
// particle, post and UI passes. Internal to engine/render; it needs a current GL context.
#pragma once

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
        GLsizei count = 0;
        uint64_t version = 0;
        std::weak_ptr<const MeshData> owner;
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
        GpuMesh* mesh;
        Mat4 model;
        const struct Material* material;
        int triangles;
        bool inView;    // seen by the camera
        bool inShadow;  // casts a shadow into the shadow map
    };

    GpuMesh* Upload(const std::shared_ptr<const MeshData>& mesh);
    GLuint MaterialTexture(const std::string& path, const std::string& contentDir);
    GLuint UiTexture(const ui::DrawTexture* t);
    void EnsureTarget(int width, int height);
    void EnsureShadowMap(int size);
    void DrawUiList(const ui::DrawList& list, const Mat4& proj, bool screenSpace, Vec2 screen,
                    FrameStats& stats);
    void PurgeMeshes();

    // Post-pass programs by the effects they hold; with none on, the target is blitted instead, or
    // copied by program 0 where the window cannot take a blit.
    enum PostEffect { kTear = 1, kVignette = 2, kGrain = 4, kPostCombinations = 8 };
    struct PostProgram {
        Shader shader;
        GLint scene = -1, rows = -1, time = -1, jitter = -1, jump = -1, shake = -1, drift = -1, vignette = -1,
              grain = -1;
    };
    // Locations of the uniforms the mesh and decal passes set on every draw.
    struct MeshUniforms {
        GLint model = -1, normalMatrix = -1, color = -1, vertexColors = -1, emissive = -1, unlit = -1,
              hasTexture = -1;
    };

    Shader meshShader_, shadowShader_, skyShader_, particleShader_, decalShader_, uiShader_;
    PostProgram post_[kPostCombinations];
    MeshUniforms meshUniforms_;
    struct DecalUniforms {
        GLint model = -1, inverseModel = -1, color = -1, round = -1, hasTexture = -1;
    } decalUniforms_;
    bool blitToWindow_ = true;
    GLint shadowModel_ = -1;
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
