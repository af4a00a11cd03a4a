#pragma once
// The checks a WebGL 1 shader passes before its source reaches the GL. The GL under the
// context speaks newer shading languages than WebGL 1's and its compiler trusts its input:
// a "#version 300 es" shader would compile there, and an expression nested thousands of
// levels deep overflows its stack. A source is accepted only when it is GLSL ES 1.00 as
// WebGL 1 takes it:
//   - at most kMaxShaderSourceLength bytes, brackets nested at most kMaxShaderNesting deep,
//     and macros that expand to at most kMaxExpandedTokens tokens (counted before the
//     preprocessor runs: a few doubling macros would hold it for good);
//   - no #version other than 100, and valid GLSL ES 1.00 with no while or do-while loops
//     (as browsers refuse them in WebGL 1), as the reference GLSL front end (glslang, from
//     Debian's glslang-dev) parses it;
//   - after macros are expanded: identifiers and numbers of at most kMaxTokenLength
//     characters, no identifier that starts "webgl_" or "_webgl_", and no statement of more
//     than kMaxStatementComplexity operators (an expression that deep is refused by
//     browsers too, and would overflow the GL compiler's stack).
//
//   std::string log;
//   if (!webgl1::checkShaderSource(GL_FRAGMENT_SHADER, source, log)) ... // log says why
//
// Main thread only.
#include <cstddef>
#include <string>

#include "runtime/graphics/gl/GLApi.h"

namespace nimbo::webgl1 {

inline constexpr std::size_t kMaxShaderSourceLength = 1 << 20;
inline constexpr int kMaxShaderNesting = 256;
inline constexpr int kMaxStatementComplexity = 1024;
inline constexpr std::size_t kMaxTokenLength = 256;
inline constexpr std::size_t kMaxExpandedTokens = 1 << 18;

// True when the source of a VERTEX_SHADER or FRAGMENT_SHADER may go to the GL; false with
// the reasons, one "ERROR: ..." line each, in `log`.
bool checkShaderSource(GLenum type, const std::string& source, std::string& log);

}  // namespace nimbo::webgl1
