#pragma once
// The OpenGL ES 2 backend of the vector path renderer. It receives the core's geometry
// through RenderParams, records it as draw calls with vertices, 16-bit indices and uniform
// blocks, and draws everything at the flush: stencil-then-cover fills, stencil strokes,
// clips through a separate layer texture composited through the clip path's coverage, and
// the queued text and image commands in their place. Consecutive fills or strokes with
// equal paint merge into one call. All GL goes through the engine's GL wrappers.
#include "runtime/graphics/gl/GLApi.h"
#include "runtime/graphics/path/PathTypes.h"

namespace nimbo {

enum GLPathBackendFlags : int { kPathAntialias = 1, kPathStencilStrokes = 2, kPathErrorChecks = 4 };

// A callback table whose user is a new backend; the table's destroy deletes it. An
// on-screen backend draws with the drawable's bottom-left origin, an off-screen one with
// row 0 at the top of the canvas. `framebuffer` is the target and `stencilRenderbuffer` its
// stencil attachment, shared with the clip layer.
RenderParams makeGLPathBackend(int flags, bool onScreen, GLuint framebuffer, GLuint stencilRenderbuffer);

// Draws a textured quad from client memory: four vertices (x, y, s, t) as the triangles
// (2, 1, 0) and (1, 2, 3), with the texture bound by the caller. For text commands, which
// draw while the flush has the path program and their uniforms set.
void drawClientQuad(const float vertices[16]);

}  // namespace nimbo
