// The cross polygons of a finished Sierpinski curve: the flat cross and the cross 3D with its pockets.
#include <algorithm>
#include <cmath>

#include "infill/SierpinskiFill.h"
#include "utils/logoutput.h"

namespace lamira
{

namespace
{

/// The curve has left the root: the root alone has no corners to draw.
bool hasTriangles(const SierpinskiFill::Sequence& sequence, const SierpinskiFill::SierpinskiTriangle& root)
{
    // The emptiness test comes first because front() needs an element. A sequence of one triangle
    // is refused only when that triangle is the root itself, which is why addresses are compared.
    return !sequence.empty() && !(sequence.size() == 1 && sequence.front() == &root);
}

/// The closed polygon's length in um, each segment truncated to whole micrometres.
coord_t polygonLength(const Polygon& polygon)
{
    coord_t total = 0;
    // Starting from the last point counts the closing segment too. back() needs at least one
    // point, which hasTriangles guarantees to generateCross.
    Point previous = polygon.back();
    for (const Point& point : polygon)
    {
        total += length(point - previous);
        previous = point;
    }
    return total;
}

} // namespace

Polygon SierpinskiFill::generateCross() const
{
    Polygon result;
    if (!hasTriangles(curve_sequence, root_triangle))
    {
        return result;
    }
    for (const SierpinskiTriangle* triangle : curve_sequence)
    {
        // B lies on both possible exit edges, AB and CB, so only the other end has to be chosen.
        // An edge from (0, 0) to (1000, 0) gives the point (500, 0).
        const Point& exit_corner =
            triangle->direction == Direction::ENTER_AC_EXIT_AB ? triangle->start_corner : triangle->right_corner;
        result.add((exit_corner + triangle->end_corner) / 2);
    }
    if (getVerboseLevel() >= 2)
    {
        const float realized = static_cast<float>(polygonLength(result)) * 0.001f;
        const float requested = root_triangle.requested_length;
        // The cast to int cuts the percentage to two decimals: 1012.345 mm realized for 1000 mm
        // requested gives 123.45, then 123, then 1.23%.
        const float error_percent =
            static_cast<float>(static_cast<int>((realized - requested) / requested * 10000.0f)) * 0.01f;
        logDebug("realized_length: %f, requested_length: %f  :: %f%% error\n", realized, requested, error_percent);
    }
    return result;
}

Point SierpinskiFill::crossingPoint(const SierpinskiTriangle::Edge& edge, int depth, coord_t layer_z,
                                    coord_t edge_margin)
{
    // Deeper than depth 29 the period would vanish; it stays at its smallest, 8 um.
    const int exponent = std::max(0, 14 - depth / 2);
    // Two subdivisions halve a triangle's sides, so the period halves every two depths as well:
    // 131072 um at depth 0, 4096 um at depth 10.
    const coord_t period = coord_t(8) << exponent;
    // A triangle wave over the height: with a period of 4096, a layer_z of 5000 is past the turn
    // and comes back to 8192 - 5000 = 3192.
    coord_t position = layer_z % (2 * period);
    if (position > period)
    {
        position = 2 * period - position;
    }
    const Point direction = edge.right_point - edge.left_point;
    const coord_t edge_length = length(direction);
    // Multiplying before dividing keeps the fraction in integer arithmetic: 3192 * 2000 / 4096 =
    // 1558, whereas 3192 / 4096 alone would be 0.
    position = position * edge_length / period;
    position = std::max(edge_margin, position);
    position = std::min(edge_length - edge_margin, position);
    return edge.left_point + withLength(direction, position);
}

Polygon SierpinskiFill::generateCross(coord_t layer_z, coord_t edge_margin, coord_t pocket_width) const
{
    Polygon result;
    if (!hasTriangles(curve_sequence, root_triangle))
    {
        return result;
    }
    for (const SierpinskiTriangle* triangle : curve_sequence)
    {
        result.add(crossingPoint(triangle->getFromEdge(), triangle->depth, layer_z, edge_margin));
    }
    const SierpinskiTriangle& last_triangle = *curve_sequence.back();
    // The loop adds entry points only, so the exit of the last triangle is added here; n triangles
    // give n + 1 points.
    result.add(crossingPoint(last_triangle.getToEdge(), last_triangle.depth, layer_z, edge_margin));
    if (pocket_width <= 10)
    {
        return result;
    }
    return cutCorners(result, edge_margin, pocket_width);
}

Polygon SierpinskiFill::cutCorners(const Polygon& polygon, coord_t edge_margin, coord_t pocket_width)
{
    const coord_t corner_cut = static_cast<coord_t>(static_cast<float>(pocket_width) * 1.4142135f * 0.5f);
    Polygon result;
    result.reserve(polygon.size() * 3 / 2);
    // The last point precedes the first one, so the corner at index 0 is judged like the others.
    // The polygon must not be empty.
    Point p0 = polygon.back();
    for (size_t point_idx = 0; point_idx < polygon.size(); ++point_idx)
    {
        const Point p1 = polygon.poly[point_idx];
        const Point p2 = polygon.poly[(point_idx + 1) % polygon.size()];
        const Point back = p0 - p1;
        const Point ahead = p2 - p1;
        const coord_t back_length = length(back);
        const coord_t ahead_length = length(ahead);
        // The dot product is the cosine times both lengths, so this tests |cos| * sqrt(back *
        // ahead) < edge_margin. For (-1000, 0) and (100, 1000) the left side is about 100 um: a
        // corner at margin 200, none at margin 50. A zero-length segment gives 0 < 0 and is never
        // cut.
        const bool right_angle = std::abs(static_cast<double>(dot(back, ahead))) <
                                 static_cast<double>(edge_margin) *
                                     std::sqrt(static_cast<double>(back_length) * static_cast<double>(ahead_length));
        if (right_angle)
        {
            // A segment may be cut at both ends; taking at most a third each time leaves its
            // middle third. A pocket of 1000 wants 707, but a 900 um segment limits the cut to
            // 300.
            const coord_t cut = std::min({corner_cut, back_length / 3, ahead_length / 3});
            result.add(p1 + withLength(back, cut));
            result.add(p1 + withLength(ahead, cut));
        }
        else
        {
            result.add(p1);
        }
        // The uncut corner is carried on, so the next angle is measured on the input polygon and
        // not on points already cut.
        p0 = p1;
    }
    return result;
}

} // namespace lamira
