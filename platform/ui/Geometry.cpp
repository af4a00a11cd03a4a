/*
 * Implements the rectangle, transform, colour and text-form operations declared with the geometry
 * types. The null rectangle, with an infinite origin, stands for "nowhere": intersection returns
 * it when nothing is shared, union treats it as the identity, and integral and transform
 * application return it as they got it. Rectangles with a negative size are read through their min
 * and max edges or through standardized(). Every toString form goes through formatNumber, so all
 * dumps share one number format.
 */
#include "platform/ui/Geometry.h"

#include <algorithm>
#include <cstdio>
#include <limits>

namespace ui {

Rect Rect::null() {
    // An infinite origin makes isNull true, and the zero size makes isEmpty true as well.
    const double inf = std::numeric_limits<double>::infinity();
    return {inf, inf, 0, 0};
}

bool Rect::contains(const Rect& r) const {
    // A null rectangle neither contains nor is contained, not even by itself.
    if (isNull() || r.isNull()) return false;
    return r.minX() >= minX() && r.maxX() <= maxX() && r.minY() >= minY() && r.maxY() <= maxY();
}

bool Rect::intersects(const Rect& r) const {
    Rect i = intersection(r);
    return !i.isNull();
}

Rect Rect::intersection(const Rect& r) const {
    // A rectangle with a NaN in it lies nowhere: std::max and std::min would pass over the
    // NaN and leave the other rectangle whole.
    if (isNull() || r.isNull() || hasNaN() || r.hasNaN()) return null();
    double x0 = std::max(minX(), r.minX());
    double y0 = std::max(minY(), r.minY());
    double x1 = std::min(maxX(), r.maxX());
    double y1 = std::min(maxY(), r.maxY());
    // Rectangles that only touch still meet: (0,0,10,10) and (10,0,5,5) give x0 = x1 = 10 and a
    // zero-width (10,0,0,5), which is not null, so intersects reports true.
    if (x1 < x0 || y1 < y0) return null();
    return {x0, y0, x1 - x0, y1 - y0};
}

Rect Rect::unionWith(const Rect& r) const {
    // Null acts as the identity, so folding a list of rectangles from Rect::null() yields their
    // union.
    if (isNull()) return r;
    if (r.isNull()) return *this;
    double x0 = std::min(minX(), r.minX());
    double y0 = std::min(minY(), r.minY());
    double x1 = std::max(maxX(), r.maxX());
    double y1 = std::max(maxY(), r.maxY());
    return {x0, y0, x1 - x0, y1 - y0};
}

Rect Rect::insetBy(double dx, double dy) const {
    // Standardized first, so a negative size is inset from its true edges; insetBy(2,2) on
    // (0,0,10,10) gives (2,2,6,6), and a negative inset grows the rectangle.
    Rect s = standardized();
    return {s.origin.x + dx, s.origin.y + dy, s.size.width - 2 * dx, s.size.height - 2 * dy};
}

Rect Rect::insetBy(const EdgeInsets& e) const {
    return {origin.x + e.left, origin.y + e.top, size.width - e.left - e.right, size.height - e.top - e.bottom};
}

Rect Rect::integral() const {
    if (isNull()) return *this;
    // Min edges go down and max edges go up: (0.5,0.5,1,1) spans 0.5..1.5, so it becomes
    // (0,0,2,2).
    double x0 = std::floor(minX()), y0 = std::floor(minY());
    double x1 = std::ceil(maxX()), y1 = std::ceil(maxY());
    return {x0, y0, x1 - x0, y1 - y0};
}

AffineTransform AffineTransform::rotation(double angle) {
    double s = std::sin(angle), c = std::cos(angle);
    // Snap the values of quarter turns so that rotated frames stay exact.
    auto snap = [](double v) { return std::fabs(v) < 1e-12 ? 0.0 : (std::fabs(std::fabs(v) - 1) < 1e-12 ? std::copysign(1.0, v) : v); };
    s = snap(s);
    c = snap(c);
    return {c, s, -s, c, 0, 0};
}

AffineTransform AffineTransform::concat(const AffineTransform& t) const {
    // The row-vector product this × t, so a point goes through this transform first:
    // translation(5,0).concat(scale(2,2)) sends (0,0) to (5,0) and then to (10,0), giving tx 10.
    return {a * t.a + b * t.c,        a * t.b + b * t.d,        c * t.a + d * t.c,
            c * t.b + d * t.d,        tx * t.a + ty * t.c + t.tx, tx * t.b + ty * t.d + t.ty};
}

AffineTransform AffineTransform::inverted() const {
    double det = a * d - b * c;
    if (det == 0) return *this;
    AffineTransform r;
    r.a = d / det;
    r.b = -b / det;
    r.c = -c / det;
    r.d = a / det;
    // The translation is undone through the inverted linear part: translation(3,4) inverts to tx
    // -3, ty -4.
    r.tx = -(r.a * tx + r.c * ty);
    r.ty = -(r.b * tx + r.d * ty);
    return r;
}

Rect AffineTransform::apply(const Rect& r) const {
    if (r.isNull()) return r;
    Rect s = r.standardized();
    // All four corners are mapped because a rotation can put any one of them at an extreme.
    Point p[4] = {apply(Point{s.minX(), s.minY()}), apply(Point{s.maxX(), s.minY()}),
                  apply(Point{s.minX(), s.maxY()}), apply(Point{s.maxX(), s.maxY()})};
    double x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
    for (const Point& q : p) {
        x0 = std::min(x0, q.x);
        x1 = std::max(x1, q.x);
        y0 = std::min(y0, q.y);
        y1 = std::max(y1, q.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

std::string Color::hex() const {
    auto ch = [](double v) { return static_cast<int>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
    char buf[16];
    // Opacity is judged after rounding, so an alpha of 0.999 rounds to 255 and gives the six-digit
    // form.
    if (ch(alpha) == 255)
        std::snprintf(buf, sizeof buf, "#%02X%02X%02X", ch(red), ch(green), ch(blue));
    else
        std::snprintf(buf, sizeof buf, "#%02X%02X%02X%02X", ch(red), ch(green), ch(blue), ch(alpha));
    return buf;
}

std::string formatNumber(double v) {
    if (std::isinf(v)) return v > 0 ? "inf" : "-inf";
    if (std::isnan(v)) return "nan";
    // Three decimals at most, trailing zeros dropped; -0 reads 0.
    double r = std::round(v * 1000) / 1000;
    // -0 compares equal to 0, so this assignment turns a negative zero into a positive one and the
    // output never reads "-0".
    if (r == 0) r = 0;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.3f", r);
    std::string s = buf;
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
}

static std::string joined(std::initializer_list<double> values) {
    // Values are comma-separated with no spaces: Point{1.5,2} reads "(1.5,2)".
    std::string out("(");
    bool first = true;
    for (double v : values) {
        if (!first) out.push_back(',');
        out.append(formatNumber(v));
        first = false;
    }
    out.push_back(')');
    return out;
}

std::string toString(Point p) { return joined({p.x, p.y}); }
std::string toString(Size s) { return joined({s.width, s.height}); }
std::string toString(const Rect& r) { return joined({r.origin.x, r.origin.y, r.size.width, r.size.height}); }
// The order is top, left, bottom, right, as the inset type stores them.
std::string toString(const EdgeInsets& e) { return joined({e.top, e.left, e.bottom, e.right}); }

}  // namespace ui
