/*
 * Each polygon is first cleaned by contourOf; the contour with the lowest corner then decides once
 * for all of them whether their direction is reversed, and only after that does one Outsetter walk
 * them. The Outsetter fixes its arc step at construction and stays constant, so the contours share
 * it. The points have to match the offsetter's exactly, so the order of the floating point
 * operations and the places where values are rounded are part of the result.
 */
#include "utils/roundOutsetPaths.h"

#include <algorithm>
#include <cmath>

#include "utils/assertion.h"

namespace lamira
{

namespace
{

// The offsetter's constants, as it defines them.
constexpr double clipper_pi = 3.141592653589793238;
constexpr double clipper_two_pi = clipper_pi * 2;
constexpr double smallest_arc_tolerance_share = 0.25; //!< of the distance

/// The offsetter's rounding: halves away from zero.
ClipperLib::cInt roundAway(double value)
{
    // The cast cuts towards zero, so the half must carry the sign of the value: 2.5 becomes 3, and
    // -2.5 becomes -3.
    return value < 0 ? static_cast<ClipperLib::cInt>(value - 0.5) : static_cast<ClipperLib::cInt>(value + 0.5);
}

struct Normal
{
    double x;
    double y;
};

/// The unit normal on the right of the edge from a to b; zero for a repeated point.
Normal unitNormal(const Point& a, const Point& b)
{
    // Without this the scale below would divide by zero.
    if (a.X == b.X && a.Y == b.Y)
    {
        return {0, 0};
    }
    double dx = static_cast<double>(b.X - a.X);
    double dy = static_cast<double>(b.Y - a.Y);
    const double scale = 1.0 / std::sqrt(dx * dx + dy * dy);
    dx *= scale;
    dy *= scale;
    // For an edge along +X, (0,0) to (10,0), this gives (0,-1), which points out of a contour that
    // Orientation reports as true.
    return {dy, -dx};
}

/// Whether corner a lies lower than corner b in the offsetter's sense.
bool lowerThan(const Point& a, const Point& b)
{
    return a.Y > b.Y || (a.Y == b.Y && a.X < b.X);
}

/// A polygon without repeated corners (nor a last corner equal to the first), as the offsetter keeps
/// it, with the index of its lowest corner (largest Y, then smallest X).
struct Contour
{
    ClipperLib::Path corners;
    size_t lowest = 0;
};

Contour contourOf(const ClipperLib::Path& path)
{
    Contour contour;
    if (path.empty())
    {
        return contour;
    }
    // A closing run of corners equal to the first is dropped here, because the loop below compares
    // neighbours only and never the last with the first.
    size_t last = path.size() - 1;
    while (last > 0 && path[0] == path[last])
    {
        last--;
    }
    contour.corners.push_back(path[0]);
    for (size_t idx = 1; idx <= last; idx++)
    {
        if (contour.corners.back() == path[idx])
        {
            continue;
        }
        contour.corners.push_back(path[idx]);
        if (lowerThan(path[idx], contour.corners[contour.lowest]))
        {
            contour.lowest = contour.corners.size() - 1;
        }
    }
    if (contour.corners.size() < 3)
    {
        // Leaves lowest as it was, so test corners for emptiness before using it as an index.
        contour.corners.clear();
    }
    return contour;
}

/// The offsetter's state for one distance: the rotation of one arc step.
class Outsetter
{
  public:
    // The delta must not be zero, as it is a divisor here.
    Outsetter(double delta, double arc_tolerance) : delta(delta)
    {
        double tolerance = arc_tolerance;
        if (arc_tolerance <= 0.0)
        {
            tolerance = smallest_arc_tolerance_share;
        }
        else if (arc_tolerance > std::fabs(delta) * smallest_arc_tolerance_share)
        {
            // A tolerance of more than twice the distance would push the argument of acos below -1
            // and give NaN; the cap keeps it at 0.75 or more.
            tolerance = std::fabs(delta) * smallest_arc_tolerance_share;
        }
        // Steps for a full turn. Distance 400 and tolerance 20 give acos(0.95), about 0.318 rad,
        // and so about 9.89 steps.
        double steps = clipper_pi / std::acos(1 - tolerance / std::fabs(delta));
        if (steps > std::fabs(delta) * clipper_pi)
        {
            // Keeps the steps at about two units of arc length or more, since a full turn of 2 *
            // pi * delta is cut into at most pi * delta steps.
            steps = std::fabs(delta) * clipper_pi;
        }
        step_sin = std::sin(clipper_two_pi / steps);
        step_cos = std::cos(clipper_two_pi / steps);
        steps_per_rad = steps / clipper_two_pi;
    }

    ClipperLib::Path outset(const ClipperLib::Path& corners) const
    {
        const size_t count = corners.size();
        std::vector<Normal> normals(count);
        for (size_t idx = 0; idx < count; idx++)
        {
            normals[idx] = unitNormal(corners[idx], corners[(idx + 1) % count]);
        }
        ClipperLib::Path result;
        // The first corner is entered by the closing edge, whose normal is the last one.
        size_t previous = count - 1;
        for (size_t idx = 0; idx < count; idx++)
        {
            if (outsetCorner(corners[idx], normals[previous], normals[idx], result))
            {
                // Advances only past a real turn, so slight bends add up against the last kept
                // normal. With delta 400 a bend of 0.1 degrees gives 0.70 and is passed over; a
                // second one makes 0.2 degrees, gives 1.40 and is joined as a corner.
                previous = idx;
            }
        }
        return result;
    }

  private:
    const double delta;
    double step_sin;
    double step_cos;
    double steps_per_rad;

    Point moved(const Point& corner, const Normal& normal) const
    {
        return Point(roundAway(static_cast<double>(corner.X) + normal.x * delta),
                     roundAway(static_cast<double>(corner.Y) + normal.y * delta));
    }

    /// Appends the points of one corner between the edges with normals before and after; false when
    /// the edges run on in nearly one direction, which the offsetter then treats as one edge.
    bool outsetCorner(const Point& corner, const Normal& before, const Normal& after, ClipperLib::Path& result) const
    {
        double sin_a = before.x * after.y - after.x * before.y;
        if (std::fabs(sin_a * delta) < 1.0)
        {
            // The sine is also near zero where the path doubles back on itself; only the cosine
            // tells that from running straight on, and such a reversal must go on to the joins
            // below.
            const double cos_a = before.x * after.x + after.y * before.y;
            if (cos_a > 0)
            {
                result.push_back(moved(corner, before));
                return false;
            }
        }
        else if (sin_a > 1.0)
        {
            sin_a = 1.0;
        }
        else if (sin_a < -1.0)
        {
            sin_a = -1.0;
        }

        // Concave for a positive delta. Corner (50,50) with normals (0,-1) and (-1,0) and delta 10
        // gives (50,40), (50,50), (40,50).
        if (sin_a * delta < 0)
        {
            result.push_back(moved(corner, before));
            result.push_back(corner);
            result.push_back(moved(corner, after));
            return true;
        }
        arc(corner, before, after, sin_a, result);
        return true;
    }

    void arc(const Point& corner, const Normal& before, const Normal& after, double sin_a,
             ClipperLib::Path& result) const
    {
        const double angle = std::atan2(sin_a, before.x * after.x + before.y * after.y);
        // At least one step, so the point on the normal before is always written. A right angle at
        // 9.89 steps a turn gives 2.47, hence 2 steps and, with the end point, 3 points.
        const int steps = std::max(static_cast<int>(roundAway(steps_per_rad * std::fabs(angle))), 1);
        double x = before.x;
        double y = before.y;
        for (int step = 0; step < steps; step++)
        {
            result.emplace_back(roundAway(static_cast<double>(corner.X) + x * delta),
                                roundAway(static_cast<double>(corner.Y) + y * delta));
            // The new y needs the old x. Only the written points are rounded; x and y keep full
            // precision, so the rounding does not build up along the arc.
            const double previous_x = x;
            x = x * step_cos - step_sin * y;
            y = previous_x * step_sin + y * step_cos;
        }
        // The step count is rounded, so the rotation rarely ends on the normal after; the exact
        // end point is added instead.
        result.push_back(moved(corner, after));
    }
};

} // namespace

std::vector<ClipperLib::Path> RoundOutsetPaths::of(const Polygons& area, coord_t distance, double arc_tolerance)
{
    LAMIRA_ASSERT(distance > 0 && "only outsets are made");
    std::vector<Contour> contours;
    contours.reserve(area.size());
    const Contour* lowest = nullptr;
    for (const ClipperLib::Path& path : area.paths)
    {
        contours.push_back(contourOf(path));
    }
    // A separate loop, because lowest points into contours and would dangle if the vector
    // reallocated later.
    for (const Contour& contour : contours)
    {
        if (!contour.corners.empty() &&
            (!lowest || lowerThan(contour.corners[contour.lowest], lowest->corners[lowest->lowest])))
        {
            lowest = &contour;
        }
    }
    // Must be settled before the loop below, which reverses the contour that lowest points to.
    // Turning all or none keeps outlines and holes opposed to each other.
    const bool turn_round = lowest && !ClipperLib::Orientation(lowest->corners);
    const Outsetter outsetter(static_cast<double>(distance), arc_tolerance);
    // Sized in advance so that a contour passed over keeps its empty path at its own index.
    std::vector<ClipperLib::Path> result(contours.size());
    for (size_t poly_idx = 0; poly_idx < contours.size(); poly_idx++)
    {
        ClipperLib::Path& corners = contours[poly_idx].corners;
        if (corners.empty())
        {
            continue;
        }
        if (turn_round)
        {
            ClipperLib::ReversePath(corners);
        }
        result[poly_idx] = outsetter.outset(corners);
    }
    return result;
}

} // namespace lamira
