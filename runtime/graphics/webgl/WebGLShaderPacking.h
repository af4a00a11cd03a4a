#pragma once
// Whether a shader's uniforms or a program's varyings fit the vectors the context offers, by
// the packing rules of GLSL ES 1.00: the storage is a grid of `vectors` rows of four
// components; each variable takes a rectangle of it that is never split (a vector one row, an
// array one row per element, a matrix one row per column), packed in a fixed order (rows of
// four, then three, then two components from the top; pairs that no longer fit there from the
// bottom into the right half of rows; single components last, largest first, each in the
// column it fills best). A WebGL 1 link fails when the varyings do not fit, and a compile
// when the uniforms do not; the GL under the context must never see a program that does not.
//
//   std::vector<webgl1::PackedVariable> vars = {{4, 1, 8}, {1, 1, 3}};  // vec4[8], float[3]
//   bool fits = webgl1::fitsPacking(vars, 8);
#include <vector>

namespace nimbo::webgl1 {

// One variable: the components of one row of an element (1 to 4), the rows of an element
// (a matrix's columns, else 1) and the number of elements (1 for a non-array).
struct PackedVariable {
    int components = 4;
    int rows = 1;
    long elements = 1;
};

// True when the variables pack into `vectors` rows of four components.
bool fitsPacking(std::vector<PackedVariable> variables, long vectors);

}  // namespace nimbo::webgl1
