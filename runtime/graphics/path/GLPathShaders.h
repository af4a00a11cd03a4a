#pragma once
// The GLSL sources of the path backend's programs. A program's source is the header, the
// defines of the backend's options (EDGE_AA for antialiasing, ON_SCREEN for the
// drawable's bottom-left origin) and, for a fragment shader, "#define type N" with its
// shader type, then the shader itself: one vertex shader shared by every program and one
// fragment shader that each type compiles to its own program.
namespace nimbo::GLPathShaders {

extern const char* const kShaderHeader;
extern const char* const kVertexShader;
extern const char* const kFragmentShader;

}  // namespace nimbo::GLPathShaders
