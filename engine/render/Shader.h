// A compiled GLSL program. Sources are written in the OpenGL ES 3.0 shading language; a prelude picks
// `#version 330 core` on desktop or `#version 300 es` on phones.
#pragma once

#include <string>
#include <unordered_map>

#include "engine/core/Math.h"
#include "engine/render/Gl.h"

namespace engine::render {

class Shader {
public:
    Shader() = default;
    ~Shader();
    Shader(const Shader&) = delete;
    Shader& operator=(const Shader&) = delete;

    static void SetEmbedded(bool gles) { gles_ = gles; }
    static bool Embedded() { return gles_; }
    // Compiles and links; false with the driver's log in `error`.
    bool Build(const std::string& name, const char* vertex, const char* fragment, std::string* error);
    void Use() const;
    GLint Location(const char* uniform);
    void Set(const char* u, int v) { gl::glUniform1i(Location(u), v); }
    void Set(const char* u, float v) { gl::glUniform1f(Location(u), v); }
    void Set(const char* u, Vec2 v) { gl::glUniform2f(Location(u), v.x, v.y); }
    void Set(const char* u, Vec3 v) { gl::glUniform3f(Location(u), v.x, v.y, v.z); }
    void Set(const char* u, Vec4 v) { gl::glUniform4f(Location(u), v.x, v.y, v.z, v.w); }
    void Set(const char* u, const Mat4& m) { gl::glUniformMatrix4fv(Location(u), 1, GL_FALSE, &m[0][0]); }
    // The same by a location looked up once, for uniforms set on every draw.
    static void Set(GLint loc, int v) { gl::glUniform1i(loc, v); }
    static void Set(GLint loc, float v) { gl::glUniform1f(loc, v); }
    static void Set(GLint loc, Vec2 v) { gl::glUniform2f(loc, v.x, v.y); }
    static void Set(GLint loc, Vec3 v) { gl::glUniform3f(loc, v.x, v.y, v.z); }
    static void Set(GLint loc, Vec4 v) { gl::glUniform4f(loc, v.x, v.y, v.z, v.w); }
    static void Set(GLint loc, const Mat4& m) { gl::glUniformMatrix4fv(loc, 1, GL_FALSE, &m[0][0]); }
    GLuint Id() const { return program_; }

private:
    GLuint program_ = 0;
    std::unordered_map<std::string, GLint> locations_;
    static inline bool gles_ = false;
};

}  // namespace engine::render
