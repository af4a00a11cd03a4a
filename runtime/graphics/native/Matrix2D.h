#pragma once
// The 2D affine matrix and rectangle of the native display list, with the few operations
// that nodes, bounds and the render walk share. A point (x, y) maps to
// (a·x + c·y + tx, b·x + d·y + ty).
namespace nimbo {

struct Matrix2D {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    bool isIdentity2x2() const { return a == 1 && b == 0 && c == 0 && d == 1; }
    float mapX(float x, float y) const { return a * x + c * y + tx; }
    float mapY(float x, float y) const { return b * x + d * y + ty; }
};

struct RectF {
    float x = 0, y = 0, width = 0, height = 0;
};

// The matrix that applies q first, then p.
Matrix2D concat(const Matrix2D& p, const Matrix2D& q);
// The inverse; a singular matrix gives the identity when it rotates or skews, and all
// zeros when it only scales.
Matrix2D invert(const Matrix2D& m);
// The whole-pixel box of the rectangle's four mapped corners.
RectF transformRect(const Matrix2D& m, const RectF& r);

}  // namespace nimbo
