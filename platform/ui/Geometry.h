#pragma once
// Geometry and colour values of the view toolkit: points, sizes, rectangles, edge
// insets, affine transforms and RGBA colours. Lengths are points (doubles).
#include <cmath>
#include <string>

#include "platform/foundation/DeviceProfile.h"

namespace ui {

struct Point {
    double x = 0, y = 0;
    bool operator==(const Point&) const = default;
    Point operator+(Point o) const { return {x + o.x, y + o.y}; }
    Point operator-(Point o) const { return {x - o.x, y - o.y}; }
};

struct Size {
    double width = 0, height = 0;
    bool operator==(const Size&) const = default;
};

// Top, left, bottom, right: the same type as the device profile's insets.
using EdgeInsets = foundation::EdgeInsets;

struct Rect {
    Point origin;
    Size size;

    Rect() = default;
    Rect(Point o, Size s) : origin(o), size(s) {}
    Rect(double x, double y, double w, double h) : origin{x, y}, size{w, h} {}

    double x() const { return origin.x; }
    double y() const { return origin.y; }
    double width() const { return size.width; }
    double height() const { return size.height; }
    // Edges of the standardised rectangle (a negative size counts from the other side).
    double minX() const { return std::fmin(origin.x, origin.x + size.width); }
    double minY() const { return std::fmin(origin.y, origin.y + size.height); }
    double maxX() const { return std::fmax(origin.x, origin.x + size.width); }
    double maxY() const { return std::fmax(origin.y, origin.y + size.height); }
    double midX() const { return origin.x + size.width / 2; }
    double midY() const { return origin.y + size.height / 2; }
    Point center() const { return {midX(), midY()}; }

    bool isEmpty() const { return size.width == 0 || size.height == 0 || isNull(); }
    bool isNull() const { return std::isinf(origin.x) || std::isinf(origin.y); }
    bool hasNaN() const {
        return std::isnan(origin.x) || std::isnan(origin.y) || std::isnan(size.width) || std::isnan(size.height);
    }
    // Whether the point lies inside: the minimum edges belong to the rectangle, the maximum ones do not.
    bool contains(Point p) const { return p.x >= minX() && p.x < maxX() && p.y >= minY() && p.y < maxY(); }
    bool contains(const Rect& r) const;
    bool intersects(const Rect& r) const;
    // The common part; the null rectangle when there is none (or either holds a NaN).
    Rect intersection(const Rect& r) const;
    Rect unionWith(const Rect& r) const;
    Rect standardized() const { return {minX(), minY(), maxX() - minX(), maxY() - minY()}; }
    Rect offsetBy(double dx, double dy) const { return {origin.x + dx, origin.y + dy, size.width, size.height}; }
    Rect insetBy(double dx, double dy) const;
    Rect insetBy(const EdgeInsets& e) const;
    // Smallest rectangle with integral edges that contains this one.
    Rect integral() const;

    static Rect null();
    static Rect zero() { return {}; }

    bool operator==(const Rect&) const = default;
};

// A 2-D affine transform [a b 0; c d 0; tx ty 1] applied as (x, y) -> (a x + c y + tx, b x + d y + ty).
struct AffineTransform {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    static AffineTransform identity() { return {}; }
    static AffineTransform translation(double x, double y) { return {1, 0, 0, 1, x, y}; }
    static AffineTransform scale(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
    // Rotation by an angle in radians; positive turns from the x axis towards the y axis
    // (clockwise on a screen whose y axis points down).
    static AffineTransform rotation(double angle);

    bool isIdentity() const { return *this == AffineTransform{}; }
    // This transform followed by t.
    AffineTransform concat(const AffineTransform& t) const;
    AffineTransform translated(double x, double y) const { return translation(x, y).concat(*this); }
    AffineTransform scaled(double sx, double sy) const { return scale(sx, sy).concat(*this); }
    AffineTransform rotated(double angle) const { return rotation(angle).concat(*this); }
    // The inverse; the transform unchanged when it cannot be inverted.
    AffineTransform inverted() const;
    bool isInvertible() const { return a * d - b * c != 0; }

    Point apply(Point p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    Size apply(Size s) const { return {a * s.width + c * s.height, b * s.width + d * s.height}; }
    // The enclosing rectangle of the transformed corners.
    Rect apply(const Rect& r) const;

    // The rotation angle (radians) and the scale of the x axis, as read back from the matrix.
    double rotationAngle() const { return std::atan2(b, a); }
    double xScale() const { return std::sqrt(a * a + b * b); }
    double yScale() const { return std::sqrt(c * c + d * d); }

    bool operator==(const AffineTransform&) const = default;
};

// Colour channels 0..1, not premultiplied.
struct Color {
    double red = 0, green = 0, blue = 0, alpha = 0;

    static Color rgba(double r, double g, double b, double a = 1) { return {r, g, b, a}; }
    // Channels 0..255 with alpha 0..1.
    static Color rgb255(int r, int g, int b, double a = 1) { return {r / 255.0, g / 255.0, b / 255.0, a}; }
    static Color white(double w, double a = 1) { return {w, w, w, a}; }
    static Color clear() { return {0, 0, 0, 0}; }
    static Color black() { return {0, 0, 0, 1}; }
    static Color whiteColor() { return {1, 1, 1, 1}; }

    Color withAlpha(double a) const { return {red, green, blue, a}; }
    bool isClear() const { return alpha == 0; }
    // "#RRGGBB" or "#RRGGBBAA" when not opaque.
    std::string hex() const;

    bool operator==(const Color&) const = default;
};

// Short stable text forms for dumps and test messages: numbers without trailing zeros.
std::string formatNumber(double v);
std::string toString(Point p);
std::string toString(Size s);
std::string toString(const Rect& r);
std::string toString(const EdgeInsets& e);

}  // namespace ui
