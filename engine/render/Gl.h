// OpenGL entry points for the renderer. Types and enums come from the OpenGL ES 3.0 header, so code that
// strays outside the ES 3.0 subset fails to compile; the functions are loaded through SDL at context
// creation, which works for a desktop 3.3 core context and an ES 3.0 context alike.
#pragma once

// Declares the OpenGL functions as pointer variables inside the `gl` namespace, all generated from
// one macro list of names and types. Setting this to 0 before the include makes gl3.h leave out
// its own function prototypes while still supplying the enums, the basic types and the PFN pointer
// types the list uses. Defining it after the include would have no effect on that header. The
// pointers are shared by all code that includes this header, so Load has to succeed, with a
// context current, before a call goes through one of them.
#define GL_GLES_PROTOTYPES 0
#include <GLES3/gl3.h>

namespace engine::render::gl {

// The functions the renderer calls, as (name, pointer type).
#define STRIKEFEED_GL_FUNCTIONS(X)                                 \
    X(glActiveTexture, PFNGLACTIVETEXTUREPROC)                     \
    X(glAttachShader, PFNGLATTACHSHADERPROC)                       \
    X(glBindAttribLocation, PFNGLBINDATTRIBLOCATIONPROC)           \
    X(glBindBuffer, PFNGLBINDBUFFERPROC)                           \
    X(glBindFramebuffer, PFNGLBINDFRAMEBUFFERPROC)                 \
    X(glBindRenderbuffer, PFNGLBINDRENDERBUFFERPROC)               \
    X(glBindTexture, PFNGLBINDTEXTUREPROC)                         \
    X(glBindVertexArray, PFNGLBINDVERTEXARRAYPROC)                 \
    X(glBlendFuncSeparate, PFNGLBLENDFUNCSEPARATEPROC)             \
    X(glBlitFramebuffer, PFNGLBLITFRAMEBUFFERPROC)                 \
    X(glBufferData, PFNGLBUFFERDATAPROC)                           \
    X(glBufferSubData, PFNGLBUFFERSUBDATAPROC)                     \
    X(glCheckFramebufferStatus, PFNGLCHECKFRAMEBUFFERSTATUSPROC)   \
    X(glClear, PFNGLCLEARPROC)                                     \
    X(glClearColor, PFNGLCLEARCOLORPROC)                           \
    X(glClearDepthf, PFNGLCLEARDEPTHFPROC)                         \
    X(glColorMask, PFNGLCOLORMASKPROC)                             \
    X(glCompileShader, PFNGLCOMPILESHADERPROC)                     \
    X(glCreateProgram, PFNGLCREATEPROGRAMPROC)                     \
    X(glCreateShader, PFNGLCREATESHADERPROC)                       \
    X(glCullFace, PFNGLCULLFACEPROC)                               \
    X(glDeleteBuffers, PFNGLDELETEBUFFERSPROC)                     \
    X(glDeleteFramebuffers, PFNGLDELETEFRAMEBUFFERSPROC)           \
    X(glDeleteProgram, PFNGLDELETEPROGRAMPROC)                     \
    X(glDeleteRenderbuffers, PFNGLDELETERENDERBUFFERSPROC)         \
    X(glDeleteShader, PFNGLDELETESHADERPROC)                       \
    X(glDeleteTextures, PFNGLDELETETEXTURESPROC)                   \
    X(glDeleteVertexArrays, PFNGLDELETEVERTEXARRAYSPROC)           \
    X(glDepthFunc, PFNGLDEPTHFUNCPROC)                             \
    X(glDepthMask, PFNGLDEPTHMASKPROC)                             \
    X(glDisable, PFNGLDISABLEPROC)                                 \
    X(glDrawArrays, PFNGLDRAWARRAYSPROC)                           \
    X(glDrawBuffers, PFNGLDRAWBUFFERSPROC)                         \
    X(glDrawElements, PFNGLDRAWELEMENTSPROC)                       \
    X(glDrawElementsInstanced, PFNGLDRAWELEMENTSINSTANCEDPROC)     \
    X(glEnable, PFNGLENABLEPROC)                                   \
    X(glEnableVertexAttribArray, PFNGLENABLEVERTEXATTRIBARRAYPROC) \
    X(glFinish, PFNGLFINISHPROC)                                   \
    X(glFlush, PFNGLFLUSHPROC)                                     \
    X(glFramebufferRenderbuffer, PFNGLFRAMEBUFFERRENDERBUFFERPROC) \
    X(glFramebufferTexture2D, PFNGLFRAMEBUFFERTEXTURE2DPROC)       \
    X(glFrontFace, PFNGLFRONTFACEPROC)                             \
    X(glGenBuffers, PFNGLGENBUFFERSPROC)                           \
    X(glGenFramebuffers, PFNGLGENFRAMEBUFFERSPROC)                 \
    X(glGenRenderbuffers, PFNGLGENRENDERBUFFERSPROC)               \
    X(glGenTextures, PFNGLGENTEXTURESPROC)                         \
    X(glGenVertexArrays, PFNGLGENVERTEXARRAYSPROC)                 \
    X(glGetError, PFNGLGETERRORPROC)                               \
    X(glGetProgramInfoLog, PFNGLGETPROGRAMINFOLOGPROC)             \
    X(glGetProgramiv, PFNGLGETPROGRAMIVPROC)                       \
    X(glGetShaderInfoLog, PFNGLGETSHADERINFOLOGPROC)               \
    X(glGetShaderiv, PFNGLGETSHADERIVPROC)                         \
    X(glGetIntegerv, PFNGLGETINTEGERVPROC)                         \
    X(glGetString, PFNGLGETSTRINGPROC)                             \
    X(glGetUniformLocation, PFNGLGETUNIFORMLOCATIONPROC)           \
    X(glLinkProgram, PFNGLLINKPROGRAMPROC)                         \
    X(glPixelStorei, PFNGLPIXELSTOREIPROC)                         \
    X(glPolygonOffset, PFNGLPOLYGONOFFSETPROC)                     \
    X(glReadBuffer, PFNGLREADBUFFERPROC)                           \
    X(glReadPixels, PFNGLREADPIXELSPROC)                           \
    X(glRenderbufferStorage, PFNGLRENDERBUFFERSTORAGEPROC)         \
    X(glScissor, PFNGLSCISSORPROC)                                 \
    X(glShaderSource, PFNGLSHADERSOURCEPROC)                       \
    X(glTexImage2D, PFNGLTEXIMAGE2DPROC)                           \
    X(glTexParameteri, PFNGLTEXPARAMETERIPROC)                     \
    X(glUniform1f, PFNGLUNIFORM1FPROC)                             \
    X(glUniform1i, PFNGLUNIFORM1IPROC)                             \
    X(glUniform2f, PFNGLUNIFORM2FPROC)                             \
    X(glUniform3f, PFNGLUNIFORM3FPROC)                             \
    X(glUniform4f, PFNGLUNIFORM4FPROC)                             \
    X(glUniformMatrix4fv, PFNGLUNIFORMMATRIX4FVPROC)               \
    X(glUseProgram, PFNGLUSEPROGRAMPROC)                           \
    X(glVertexAttribDivisor, PFNGLVERTEXATTRIBDIVISORPROC)         \
    X(glVertexAttribPointer, PFNGLVERTEXATTRIBPOINTERPROC)         \
    X(glViewport, PFNGLVIEWPORTPROC)

// Turns one row of the list into one declaration: the glClear row becomes `extern PFNGLCLEARPROC
// glClear;`. The rows give the name first and the type second, so the macro swaps them, and it
// supplies the semicolon because the rows have no separator. With `extern` this is a declaration
// without storage, which lets many source files include the header; each pointer still needs
// exactly one definition in the program. Calling through a pointer looks the same as calling a
// function, so renderer code inside or using this namespace can write plain glClear(...).
#define STRIKEFEED_GL_DECLARE(name, type) extern type name;
// Expands the whole list at once, so a new OpenGL function becomes visible to callers by adding a
// single row above, with its name and its matching PFN type. A function without a row has no
// declaration from this header, as the prototypes are switched off, and a call to it does not
// compile on the strength of this header alone. The helper macro is undefined straight afterwards
// to keep it out of including files, while the list itself stays defined so that other code can
// expand it with a macro of its own.
STRIKEFEED_GL_FUNCTIONS(STRIKEFEED_GL_DECLARE)
#undef STRIKEFEED_GL_DECLARE

// Loads every entry point from the current context; false (with the missing name) when one is absent.
bool Load(const char** missing);

}  // namespace engine::render::gl
