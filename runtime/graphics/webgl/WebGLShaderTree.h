#pragma once
// The checks on a shader's parsed tree (the GLSL front end's intermediate form) that bound
// what the GL's compiler makes of it: the form of its for loops, structure nesting,
// recursion and the depth of calls, the cost once calls are inlined and counted loops
// unrolled, its chains of dependent operations, the uniform vectors it uses and the size of
// its arrays.
// Also collects the varyings it uses, for the link. See WebGLShaderChecks.h for the limits.
#include <string>
#include <vector>

#include "runtime/graphics/webgl/WebGLShaderChecks.h"

namespace glslang {
class TIntermediate;
}

namespace nimbo::webgl1 {

// True when the tree is within the limits; false with the reason in `log`. `summary`, when
// given, receives the varyings the shader uses.
bool checkShaderTree(const glslang::TIntermediate& tree, bool vertex, const ShaderLimits& limits,
                     std::string& log, ShaderSummary* summary);

// A division the front end kept in the tree (one it did not fold into a constant): where its
// operator stands (the front end's line and column), whether it divides integers, and the
// components of its divisor.
struct DivisionSite {
    int line = 0;
    int column = 0;
    bool integer = false;
    int divisorSize = 1;
};

// A function the shader defines: its name as the source spells it, and whether a call of it
// may be written twice for once (it writes no variable outside itself, has no out or inout
// parameter and calls only such functions). Overloads share a name: pure when all are.
struct ShaderFunction {
    std::string name;
    bool pure = false;
};

// The divisions of the tree (/ and /=), and the functions the shader defines.
void findDivisions(const glslang::TIntermediate& tree, std::vector<DivisionSite>& divisions,
                   std::vector<ShaderFunction>& functions);

}  // namespace nimbo::webgl1
