#pragma once
// The GLSL sources of the native renderer's programs: the standard vertex shader (pixel
// positions, origin top left, through the projection vector), the plain textured fragment
// shader and the fragment shaders of the colour-transform, blur and glow filters.
namespace nimbo::RendererShaders {

extern const char* const kStandardVertex;
extern const char* const kTextureFragment;
extern const char* const kColorTransformFragment;
extern const char* const kBlurFragment;
extern const char* const kGlowFragment;

}  // namespace nimbo::RendererShaders
