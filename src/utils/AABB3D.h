#ifndef UTILS_AABB3D_H
#define UTILS_AABB3D_H

#include "utils/AABB.h"
#include "utils/IntPoint.h"
#include "utils/Point3.h"

namespace lamira
{

/// A 3D axis-aligned box with inclusive borders. The empty box uses the signed 32-bit limits:
/// every coordinate of min at 2147483647 and of max at -2147483648.
class AABB3D
{
  public:
    Point3 min;
    Point3 max;

    AABB3D();
    /// The corners as given.
    AABB3D(const Point3& min, const Point3& max);

    /// (min + max) / 2 per axis, truncated toward zero.
    Point3 getMiddle() const;
    /// The XY footprint.
    AABB flatten() const;
    /// Boxes that only touch hit.
    bool hit(const AABB3D& other) const;
    void include(const Point3& p);
    /// Includes the other box's corners as points: an empty other stretches this box to the 32-bit limits.
    void include(const AABB3D& other);
    void includeZ(coord_t z);
    void offset(const Point3& offset);
    /// Moves the box in X and Y.
    void offset(const Point& offset);
    /// Grows (negative: shrinks) the box in X and Y; a box shrunk past itself becomes the empty box.
    void expandXY(int dist);
};

} // namespace lamira

#endif // UTILS_AABB3D_H
