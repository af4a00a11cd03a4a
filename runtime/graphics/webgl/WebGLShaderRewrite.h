#pragma once
// Integer divisions made safe for the GL's constant folding. The GL's compiler folds a
// division whose operands it knows, in C: the least int divided by -1 traps the whole
// process (SIGFPE), and integer arithmetic reaches that int easily (-2147483647 - 1). Every
// integer division `a / b` of a shader's expanded text becomes `a / (b + 2 * int(b == -1)) *
// (1 - 2 * int(b == -1))` (component by component for a vector divisor): the same value for
// every divisor, a divisor of -1 turned into a product by -1, and a constant expression stays
// one. `x /= b` becomes `x = x / ... * ...` the same way. Divisions the front end folded into
// constants are found in the text: their divisor's type is read from the text itself (its
// literal, constructor, declared name, the fields of the structures it declares, what its
// functions return). A division that cannot be rewritten soundly (a divisor whose type the
// text does not tell, a divisor or target with side effects that the rewrite would repeat: a
// step, an assignment, a call of a function of the shader's own that is not pure) is refused.
//
//   std::string out, reason;
//   if (!webgl1::rewriteIntegerDivisions(text, sites, functions, out, reason)) ... // refused
//
// Main thread only.
#include <string>
#include <vector>

#include "runtime/graphics/webgl/WebGLShaderTree.h"

namespace nimbo::webgl1 {

// Rewrites the integer divisions of `text` (preprocessed, without comments) into `out`;
// `sites` are the divisions the front end kept in its tree, `functions` the functions the
// shader defines. `out` is `text` when nothing needed rewriting. False with the
// reason (a log line's text) when a division cannot be rewritten.
bool rewriteIntegerDivisions(const std::string& text, const std::vector<DivisionSite>& sites,
                             const std::vector<ShaderFunction>& functions, std::string& out,
                             std::string& reason);

}  // namespace nimbo::webgl1
