#ifndef UTILS_POINT3_H
#define UTILS_POINT3_H

#include <ostream>

#include "utils/Coord_t.h"

namespace lamira
{

/// A 3D point or vector in micrometres.
class Point3
{
  public:
    coord_t x;
    coord_t y;
    coord_t z;

    Point3() : x(0), y(0), z(0) {}

    Point3(coord_t x, coord_t y, coord_t z) : x(x), y(y), z(z) {}

    Point3 operator+(const Point3& p) const;
    Point3 operator-(const Point3& p) const;
    /// Component-wise product (not a dot or cross product).
    Point3 operator*(const Point3& p) const;
    /// Component-wise quotient, truncated toward zero; no component of p may be 0.
    Point3 operator/(const Point3& p) const;

    Point3& operator+=(const Point3& p);
    Point3& operator-=(const Point3& p);
    Point3& operator*=(const Point3& p);
    Point3& operator/=(const Point3& p);

    bool operator==(const Point3& p) const;
    bool operator!=(const Point3& p) const;
};

std::ostream& operator<<(std::ostream& out, const Point3& p);

} // namespace lamira

#endif // UTILS_POINT3_H
