#ifndef UTILS_AABB_H
#define UTILS_AABB_H

#include "utils/IntPoint.h"
#include "utils/polygon.h"

namespace lamira
{

/// A 2D axis-aligned box with inclusive borders. The empty box has min at the 64-bit maximum and max at
/// the 64-bit minimum, so including any point makes that point the whole box.
class AABB
{
  public:
    Point min;
    Point max;

    AABB();
    /// The corners as given (no reordering).
    AABB(const Point& min, const Point& max);
    explicit AABB(const Polygons& polys);
    explicit AABB(ConstPolygonRef poly);

    /// Resets to empty, then includes every point.
    void calculate(const Polygons& polys);
    void calculate(ConstPolygonRef poly);

    /// (min + max) / 2 per axis, truncated toward zero.
    Point getMiddle() const;
    /// Points on the border are contained.
    bool contains(const Point& p) const;
    /// Boxes that only touch at an edge or a corner hit.
    bool hit(const AABB& other) const;
    void include(const Point& p);
    /// Includes the other box's corners as points: an empty other stretches this box to the 64-bit limits.
    void include(const AABB& other);
    /// Grows every side by dist (negative shrinks); an empty box stays empty.
    void expand(int dist);
    /// Moves min down and max up to multiples of increment; increments below 2 change nothing.
    void round(coord_t increment);
    /// The four corners, counter-clockwise from min.
    Polygon toPolygon() const;
};

} // namespace lamira

#endif // UTILS_AABB_H
