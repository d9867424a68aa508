/*
 * Turns a vertex and a fragment source into one linked program and looks up its uniforms by name.
 * Build takes its prelude from the static gles_ flag, so SetEmbedded has to run before it. The
 * program id is stored only after both stages compile and the link succeeds. Use and Location work
 * on that id, and Location asks the driver once per name.
 */
#include "engine/render/Shader.h"

#include <vector>

namespace engine::render {

namespace {
const char* kDesktopPrelude = "#version 330 core\n";
const char* kEmbeddedPrelude = "#version 300 es\n";
// Both dialects accept precision statements; only the embedded one needs them.
const char* kPrecision = "precision highp float;\nprecision highp sampler2DShadow;\n";

// Returns 0 on failure, with the shader object already deleted, so the caller has nothing to
// release for this stage.
GLuint Compile(GLenum type, const char* prelude, const char* source, std::string* error,
               const std::string& name) {
    GLuint s = gl::glCreateShader(type);
    // The driver joins the strings in this order; GLSL wants the version line before any
    // statement.
    const char* parts[3] = {prelude, kPrecision, source};
    gl::glShaderSource(s, 3, parts, nullptr);
    gl::glCompileShader(s);
    GLint ok = 0;
    gl::glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        gl::glGetShaderiv(s, GL_INFO_LOG_LENGTH, &len);
        // At least one zeroed char, so the log reads as an empty string when the driver reports
        // length 0.
        std::vector<char> log(static_cast<size_t>(std::max(len, 1)));
        gl::glGetShaderInfoLog(s, len, nullptr, log.data());
        if (error)
            *error = "shader " + name + (type == GL_VERTEX_SHADER ? " (vertex)" : " (fragment)") +
                     " does not compile: " + log.data();
        gl::glDeleteShader(s);
        return 0;
    }
    return s;
}
}  // namespace

Shader::~Shader() {
    if (program_ && gl::glDeleteProgram) gl::glDeleteProgram(program_);
}

bool Shader::Build(const std::string& name, const char* vertex, const char* fragment, std::string* error) {
    const char* prelude = gles_ ? kEmbeddedPrelude : kDesktopPrelude;
    GLuint vs = Compile(GL_VERTEX_SHADER, prelude, vertex, error, name);
    if (!vs) return false;
    GLuint fs = Compile(GL_FRAGMENT_SHADER, prelude, fragment, error, name);
    if (!fs) {
        gl::glDeleteShader(vs);
        return false;
    }
    GLuint p = gl::glCreateProgram();
    gl::glAttachShader(p, vs);
    gl::glAttachShader(p, fs);
    gl::glLinkProgram(p);
    // GL keeps attached shaders alive until the program goes, so both can be released here
    // whatever the link result.
    gl::glDeleteShader(vs);
    gl::glDeleteShader(fs);
    GLint ok = 0;
    gl::glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        gl::glGetProgramiv(p, GL_INFO_LOG_LENGTH, &len);
        std::vector<char> log(static_cast<size_t>(std::max(len, 1)));
        gl::glGetProgramInfoLog(p, len, nullptr, log.data());
        if (error) *error = "shader " + name + " does not link: " + log.data();
        gl::glDeleteProgram(p);
        return false;
    }
    program_ = p;
    return true;
}

void Shader::Use() const {
    gl::glUseProgram(program_);
}

GLint Shader::Location(const char* uniform) {
    auto it = locations_.find(uniform);
    if (it != locations_.end()) return it->second;
    GLint loc = gl::glGetUniformLocation(program_, uniform);
    // A name the program lacks is cached as -1, which the glUniform calls ignore.
    locations_.emplace(uniform, loc);
    return loc;
}

}  // namespace engine::render
