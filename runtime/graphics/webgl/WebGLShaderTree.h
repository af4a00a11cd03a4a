#pragma once
// The checks on a shader's parsed tree (the GLSL front end's intermediate form) that bound
// what the GL's compiler makes of it: the form of its for loops, structure nesting,
// recursion and the depth of calls, the cost once calls are inlined and counted loops
// unrolled, its chains of dependent operations, the uniform vectors it uses and the size of
// its arrays.
// Also collects the varyings it uses, for the link. See WebGLShaderChecks.h for the limits.
#include <string>

#include "runtime/graphics/webgl/WebGLShaderChecks.h"

namespace glslang {
class TIntermediate;
}

namespace nimbo::webgl1 {

// True when the tree is within the limits; false with the reason in `log`. `summary`, when
// given, receives the varyings the shader uses.
bool checkShaderTree(const glslang::TIntermediate& tree, bool vertex, const ShaderLimits& limits,
                     std::string& log, ShaderSummary* summary);

}  // namespace nimbo::webgl1
