#pragma once
// The checks a WebGL 1 shader passes before its source reaches the GL. The GL under the
// context speaks newer shading languages than WebGL 1's and its compiler trusts its input:
// a "#version 300 es" shader would compile there, and an expression nested thousands of
// levels deep overflows its stack. A source is accepted only when it is GLSL ES 1.00 as
// WebGL 1 takes it:
//   - at most kMaxShaderSourceLength bytes, brackets nested at most kMaxShaderNesting deep,
//     and macros that expand to at most kMaxExpandedTokens tokens (counted before the
//     preprocessor runs, by its own rules: conditionals, #undef, comments, line ends, tokens,
//     the macros it defines itself; a few doubling macros would hold it for good), their
//     expansion at most kMaxShaderSourceLength bytes of tokens;
//   - no #version other than 100, and valid GLSL ES 1.00 with no while or do-while loops
//     (as browsers refuse them in WebGL 1), as the reference GLSL front end (glslang, from
//     Debian's glslang-dev) parses it; every for loop of the one form of GLSL ES 1.00's
//     Appendix A (an int or float index declared in the header with a constant, compared
//     with a constant, stepped by ++, --, += or -= a constant other than 0, not changed in the
//     body), so that the number of its trips is known before it runs;
//   - after macros are expanded: identifiers and numbers of at most kMaxTokenLength
//     characters, no identifier that starts "webgl_" or "_webgl_", no statement of more
//     than kMaxStatementComplexity operators (an expression that deep is refused by
//     browsers too, and would overflow the GL compiler's stack), and at most
//     kMaxGlobalDeclarations global constants and variables (16 uniforms, attributes or
//     varyings count as one: the GL keeps those far more cheaply);
//   - structures nested at most kMaxStructNesting deep, no recursion and calls nested at
//     most kMaxCallDepth deep (as browsers take them); at most kMaxShaderRun operations run
//     for a vertex or fragment once every call is inlined and every loop runs in full (one
//     whose header never ends it runs its index type's whole range; an operation on matrices
//     weighs twice its multiplications, a product of two matrices four times); the uniforms
//     it uses packed into the stage's uniform vectors, its samplers within the stage's texture
//     units and its arrays within as many vectors as its uniforms.
// What the GL's compiler, linker and first draw make of a shader that passes is judged in a
// helper process before the GL sees it (gl::ShaderCompileWatch), within the helper's limits
// of time and memory: these checks bound what that judgment cannot see, the front end that
// runs here and what each draw of the program costs for every vertex and fragment.
// The GL then compiles the expanded text the checks read (ShaderSummary::glSource): its own
// preprocessor has nothing left to expand, and integer divisions in it are rewritten so that
// its constant folding never traps (WebGLShaderRewrite.h). A texture read or a derivative
// weighs tens of operations in the run, so does each vector read from a uniform array at an
// index that is not known, and an index into a local array that is not constant reads all of
// its components.
// A program links only when the varyings its shaders use pack into the context's varying
// vectors (the GL's linker trusts that they do), and no two attributes its vertex shader uses
// are bound to one location.
//
//   std::string log;
//   webgl1::ShaderSummary summary;
//   if (!webgl1::checkShaderSource(GL_FRAGMENT_SHADER, source, limits, log, &summary)) ... // log says why
//   if (!webgl1::checkProgramVaryings(vertexSummary, summary, limits, log)) ...          // no link
//
// Main thread only.
#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "runtime/graphics/gl/GLApi.h"
#include "runtime/graphics/webgl/WebGLShaderPacking.h"

namespace nimbo::webgl1 {

inline constexpr std::size_t kMaxShaderSourceLength = 1 << 20;
inline constexpr int kMaxShaderNesting = 256;
inline constexpr int kMaxStatementComplexity = 1024;
inline constexpr std::size_t kMaxTokenLength = 256;
inline constexpr std::size_t kMaxExpandedTokens = 1 << 18;
inline constexpr int kMaxStructNesting = 4;
inline constexpr int kMaxGlobalDeclarations = 1024;
inline constexpr unsigned long kMaxShaderRun = 1 << 20;
inline constexpr int kMaxCallDepth = 256;

// The uniform and varying vectors a context offers when its GL does not say how many it has
// (a context offers what its GL reports, as a browser passes it on).
inline constexpr long kDefaultVertexUniformVectors = 256;
inline constexpr long kDefaultFragmentUniformVectors = 128;
inline constexpr long kDefaultVaryingVectors = 32;
// The texture units a shader may use when the GL does not say.
inline constexpr long kDefaultTextureUnits = 16;

// What the context offers a shader.
struct ShaderLimits {
    long vertexUniformVectors = kDefaultVertexUniformVectors;
    long fragmentUniformVectors = kDefaultFragmentUniformVectors;
    long varyingVectors = kDefaultVaryingVectors;
    long vertexTextureUnits = kDefaultTextureUnits;
    long fragmentTextureUnits = kDefaultTextureUnits;
    // Whether the page enabled OES_standard_derivatives: its macro is defined and its
    // #extension directive honoured only then. (EXT_shader_texture_lod and EXT_frag_depth are
    // not offered: their macros are never defined.)
    bool standardDerivatives = false;
};

// An attribute a vertex shader statically uses: its name and the locations it takes (a
// matrix one per column).
struct ShaderAttribute {
    std::string name;
    int locations = 1;
};

// What a link needs to know of a shader that passed: the varyings it statically uses (a
// vertex shader's outputs, a fragment shader's inputs), and a vertex shader's attributes.
struct ShaderSummary {
    std::vector<PackedVariable> varyings;
    std::vector<ShaderAttribute> attributes;
    // The text the GL compiles: the source as the checks' preprocessor expanded it (nothing
    // is left for the GL's own preprocessor to expand, and its conditionals went the checks'
    // way), its integer divisions rewritten so that the GL's constant folding never divides
    // the least int by -1 (which traps the process).
    std::string glSource;
};

// True when the source of a VERTEX_SHADER or FRAGMENT_SHADER may go to the GL; false with
// the reasons, one "ERROR: ..." line each, in `log`. `summary`, when given, receives what a
// link needs of the shader.
bool checkShaderSource(GLenum type, const std::string& source, const ShaderLimits& limits, std::string& log,
                       ShaderSummary* summary = nullptr);
inline bool checkShaderSource(GLenum type, const std::string& source, std::string& log) {
    return checkShaderSource(type, source, ShaderLimits(), log);
}

// True when a program of shaders with these summaries may link: the varyings each uses pack
// into the context's varying vectors (the GL builds every element of a varying the vertex
// shader writes, read or not). False with the reason in `log`.
bool checkProgramVaryings(const ShaderSummary& vertex, const ShaderSummary& fragment,
                          const ShaderLimits& limits, std::string& log);

// True when no two attributes the vertex shader statically uses take one location through
// the program's bindings (the location bindAttribLocation gave each name last): WebGL 1
// refuses to link such aliases, which the GL links when its optimisations leave one of them
// unused. False with the reason in `log`.
bool checkProgramAttributes(const ShaderSummary& vertex, const std::map<std::string, GLuint>& bindings,
                            std::string& log);

}  // namespace nimbo::webgl1
