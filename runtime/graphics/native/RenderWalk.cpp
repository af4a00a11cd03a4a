#include "runtime/graphics/native/Renderer.h"

namespace nimbo {

// The walk over the node tree. The node kinds that draw content (bitmaps, batches,
// meshes, text, graphics, particles) bring their drawing with them; until then a frame
// carries only its clear.
void Renderer::render(DisplayNode*, const Matrix2D&) {}

}  // namespace nimbo
