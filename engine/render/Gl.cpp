/*
 * Defines the function pointers that Gl.h declares and fills them from the current context.
 */
#include "engine/render/Gl.h"

#include <SDL.h>

namespace engine::render::gl {

#define STRIKEFEED_GL_DEFINE(name, type) type name = nullptr;
STRIKEFEED_GL_FUNCTIONS(STRIKEFEED_GL_DEFINE)
#undef STRIKEFEED_GL_DEFINE

bool Load(const char** missing) {
// Stops at the first name not found, leaving earlier pointers set and later ones as they were.
#define STRIKEFEED_GL_LOAD(name, type)                           \
    name = reinterpret_cast<type>(SDL_GL_GetProcAddress(#name)); \
    if (!name) {                                                 \
        if (missing) *missing = #name;                           \
        return false;                                            \
    }
    STRIKEFEED_GL_FUNCTIONS(STRIKEFEED_GL_LOAD)
#undef STRIKEFEED_GL_LOAD
    return true;
}

}  // namespace engine::render::gl
