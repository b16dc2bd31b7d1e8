#ifndef UTILS_INT_POINT_H
#define UTILS_INT_POINT_H

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>

#include <polyclipping/clipper.hpp>

#include "utils/Coord_t.h"

// The arithmetic lives in Clipper's namespace so that argument-dependent lookup finds it from anywhere.
namespace ClipperLib
{

inline IntPoint operator+(const IntPoint& a, const IntPoint& b)
{
    return IntPoint(a.X + b.X, a.Y + b.Y);
}

inline IntPoint operator-(const IntPoint& a, const IntPoint& b)
{
    return IntPoint(a.X - b.X, a.Y - b.Y);
}

inline IntPoint operator-(const IntPoint& a)
{
    return IntPoint(-a.X, -a.Y);
}

inline IntPoint& operator+=(IntPoint& a, const IntPoint& b)
{
    a.X += b.X;
    a.Y += b.Y;
    return a;
}

inline IntPoint& operator-=(IntPoint& a, const IntPoint& b)
{
    a.X -= b.X;
    a.Y -= b.Y;
    return a;
}

/// Component-wise product with an integer scalar.
inline IntPoint operator*(const IntPoint& a, cInt scalar)
{
    return IntPoint(a.X * scalar, a.Y * scalar);
}

inline IntPoint operator*(cInt scalar, const IntPoint& a)
{
    return a * scalar;
}

/// Component-wise quotient, truncated toward zero.
inline IntPoint operator/(const IntPoint& a, cInt divisor)
{
    return IntPoint(a.X / divisor, a.Y / divisor);
}

} // namespace ClipperLib

namespace lamira
{

using Point = ClipperLib::IntPoint;

/// Marks that no point was chosen: both coordinates at the smallest 64-bit value. One copy per module.
static const Point no_point(std::numeric_limits<coord_t>::min(), std::numeric_limits<coord_t>::min());

/// X*X + Y*Y in 64 bits.
inline coord_t lengthSquared(const Point& p)
{
    return p.X * p.X + p.Y * p.Y;
}

/// The Euclidean length, computed in double precision and truncated toward zero.
inline coord_t length(const Point& p)
{
    return static_cast<coord_t>(std::sqrt(static_cast<double>(lengthSquared(p))));
}

/// The length of p in millimetres, in double precision.
inline double lengthMm(const Point& p)
{
    const double x = static_cast<double>(p.X) / 1000.0;
    const double y = static_cast<double>(p.Y) / 1000.0;
    return std::sqrt(x * x + y * y);
}

inline coord_t dot(const Point& a, const Point& b)
{
    return a.X * b.X + a.Y * b.Y;
}

/// The z component of the cross product a x b; positive when b lies counter-clockwise of a.
inline coord_t cross(const Point& a, const Point& b)
{
    return a.X * b.Y - a.Y * b.X;
}

/// p scaled to the given length (products first, truncating divisions); (len, 0) when p has length 0.
inline Point withLength(const Point& p, coord_t len)
{
    const coord_t current = length(p);
    if (current == 0)
    {
        return Point(len, 0);
    }
    return Point(p.X * len / current, p.Y * len / current);
}

/// Whether v lies within len of the origin: |X| <= len, |Y| <= len and X*X + Y*Y <= len*len (in 64 bits).
inline bool withinLength(const Point& v, coord_t len)
{
    if (v.X > len || v.X < -len || v.Y > len || v.Y < -len)
    {
        return false;
    }
    return lengthSquared(v) <= len * len;
}

/// A quarter turn counter-clockwise.
inline Point rotate90CCW(const Point& p)
{
    return Point(-p.Y, p.X);
}

/// A 2x2 matrix of doubles m0..m3 in row order; the identity by default.
class PointMatrix
{
  public:
    double matrix[4];

    PointMatrix() : matrix{1.0, 0.0, 0.0, 1.0} {}

    /// A counter-clockwise rotation by an angle in degrees.
    explicit PointMatrix(double rotation_degrees)
    {
        const double r = rotation_degrees / 180.0 * M_PI;
        matrix[0] = std::cos(r);
        matrix[1] = -std::sin(r);
        matrix[2] = -matrix[1];
        matrix[3] = matrix[0];
    }

    /// The rotation that turns the direction onto the positive X axis; the direction must not be (0, 0).
    explicit PointMatrix(const Point& direction)
    {
        const double x = static_cast<double>(direction.X);
        const double y = static_cast<double>(direction.Y);
        const double f = std::sqrt(x * x + y * y);
        matrix[0] = x / f;
        matrix[1] = y / f;
        matrix[2] = -y / f;
        matrix[3] = x / f;
    }

    /// (X*m0 + Y*m1, X*m2 + Y*m3), truncated toward zero.
    Point apply(const Point& p) const
    {
        const double x = static_cast<double>(p.X);
        const double y = static_cast<double>(p.Y);
        return Point(static_cast<coord_t>(x * matrix[0] + y * matrix[1]),
                     static_cast<coord_t>(x * matrix[2] + y * matrix[3]));
    }

    /// The inverse of apply for a rotation: (X*m0 + Y*m2, X*m1 + Y*m3), truncated toward zero.
    Point unapply(const Point& p) const
    {
        const double x = static_cast<double>(p.X);
        const double y = static_cast<double>(p.Y);
        return Point(static_cast<coord_t>(x * matrix[0] + y * matrix[2]),
                     static_cast<coord_t>(x * matrix[1] + y * matrix[3]));
    }
};

/// A 3x3 matrix of doubles m0..m8 in row order, applied to a 2D point in homogeneous form (X, Y, 1).
class Point3Matrix
{
  public:
    double matrix[9];

    Point3Matrix() : matrix{1.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 1.0} {}

    /// The homogeneous product, each row truncated toward zero, X and Y then divided (truncating) by z.
    /// The resulting z must not be 0.
    Point apply(const Point& p) const
    {
        const double x = static_cast<double>(p.X);
        const double y = static_cast<double>(p.Y);
        const coord_t z = static_cast<coord_t>(matrix[6] * x + matrix[7] * y + matrix[8]);
        const coord_t new_x = static_cast<coord_t>(matrix[0] * x + matrix[1] * y + matrix[2]);
        const coord_t new_y = static_cast<coord_t>(matrix[3] * x + matrix[4] * y + matrix[5]);
        return Point(new_x / z, new_y / z);
    }
};

} // namespace lamira

namespace std
{

/// The one hash of points: (89 * 31 + X) * 31 + Y over the low 32 bits, wrapping in 32 bits.
template <> struct hash<ClipperLib::IntPoint>
{
    size_t operator()(const ClipperLib::IntPoint& p) const noexcept
    {
        static const uint32_t prime = 31;
        uint32_t result = 89;
        result = result * prime + static_cast<uint32_t>(p.X);
        result = result * prime + static_cast<uint32_t>(p.Y);
        return result;
    }
};

} // namespace std

#endif // UTILS_INT_POINT_H
