/*
 * Composes, inverts and bounds the 2D affine matrices used by the native display list. Each
 * function has a shortcut for matrices with no rotation or skew (b and c both zero), where only
 * the diagonal and the translation matter.
 */
#include "runtime/graphics/native/Matrix2D.h"

#include <algorithm>
#include <cmath>

namespace nimbo {

Matrix2D concat(const Matrix2D& p, const Matrix2D& q) {
    Matrix2D m;
    // With no rotation or skew in either matrix, the 2×2 product is just the two diagonals
    // multiplied.
    if (p.b == 0 && p.c == 0 && q.b == 0 && q.c == 0) {
        m.a = p.a * q.a;
        m.b = 0;
        m.c = 0;
        m.d = p.d * q.d;
    } else {
        m.a = p.a * q.a + p.c * q.b;
        m.b = p.b * q.a + p.d * q.b;
        m.c = p.a * q.c + p.c * q.d;
        m.d = p.b * q.c + p.d * q.d;
    }
    // The translation is always q's translation mapped through p's 2×2 part plus p's own, so both
    // branches share it.
    m.tx = p.a * q.tx + p.c * q.ty + p.tx;
    m.ty = p.b * q.tx + p.d * q.ty + p.ty;
    return m;
}

Matrix2D invert(const Matrix2D& m) {
    Matrix2D r;
    if (m.b != 0 || m.c != 0) {
        float det = m.a * m.d - m.b * m.c;
        if (det == 0) return Matrix2D{};
        r.a = m.d / det;
        r.b = -m.b / det;
        r.c = -m.c / det;
        r.d = m.a / det;
        r.tx = (m.c * m.ty - m.d * m.tx) / det;
        r.ty = (m.b * m.tx - m.a * m.ty) / det;
        return r;
    }
    // This case only scales, so a zero scale on either axis makes it singular.
    if (m.a == 0 || m.d == 0) return Matrix2D{0, 0, 0, 0, 0, 0};
    r.a = 1 / m.a;
    r.b = 0;
    r.c = 0;
    r.d = 1 / m.d;
    r.tx = -m.tx / m.a;
    r.ty = -m.ty / m.d;
    return r;
}

RectF transformRect(const Matrix2D& m, const RectF& r) {
    const float xs[4] = {r.x, r.x + r.width, r.x + r.width, r.x};
    const float ys[4] = {r.y, r.y, r.y + r.height, r.y + r.height};
    float minX = m.mapX(xs[0], ys[0]), maxX = minX;
    float minY = m.mapY(xs[0], ys[0]), maxY = minY;
    for (int i = 1; i < 4; ++i) {
        float x = m.mapX(xs[i], ys[i]), y = m.mapY(xs[i], ys[i]);
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    }
    // Left and top are floored, and the size is rounded up from the floored corner, so the box
    // never cuts into a pixel. For example, x from 1.5 to 3.2 gives left 1 and width ceil(2.2) =
    // 3, covering 1 to 4.
    float left = std::floor(minX), top = std::floor(minY);
    return RectF{left, top, std::ceil(maxX - left), std::ceil(maxY - top)};
}

}  // namespace nimbo
