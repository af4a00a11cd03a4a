#pragma once
// The OpenGL ES 2 backend of the vector path renderer. It receives the core's geometry
// through RenderParams, records it as draw calls with vertices, 16-bit indices and uniform
// blocks, and draws everything at the flush: stencil-then-cover fills, stencil strokes,
// clips through a separate layer texture composited through the clip path's coverage, and
// the queued text and image commands in their place. Few draws per flush: consecutive
// convex fills in plain colours merge into one call whatever their colours (the colour
// travels with each vertex), strokes of one paint and width merge, and consecutive text or
// image quads of one texture draw as one. All GL goes through the engine's GL wrappers.
#include "runtime/graphics/gl/GLApi.h"
#include "runtime/graphics/path/PathTypes.h"

namespace nimbo {

enum GLPathBackendFlags : int { kPathAntialias = 1, kPathStencilStrokes = 2, kPathErrorChecks = 4 };

// A callback table whose user is a new backend; the table's destroy deletes it. An
// on-screen backend draws with the drawable's bottom-left origin, an off-screen one with
// row 0 at the top of the canvas. `framebuffer` is the target and `stencilRenderbuffer` its
// stencil attachment, shared with the clip layer.
RenderParams makeGLPathBackend(int flags, bool onScreen, GLuint framebuffer, GLuint stencilRenderbuffer);

// Counts the backend flushes begun in this process. A text picture handed out by
// TextCommand::prepare must stay as it is until the serial moves on.
unsigned pathFlushSerial();

}  // namespace nimbo
