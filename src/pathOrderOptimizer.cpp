/*
 * Chooses a seam vertex for each polygon and then orders the polygons greedily by the distance to
 * those seams, so the seams do not depend on the order. Unless drawn at random, seams are scored
 * against one fixed point, the user position or the start point, and the ordering starts from that
 * same point. poly_start runs parallel to polygons, while poly_order leaves out empty ones.
 * optimize() appends to both, so it is meant to run once, after the last polygon is added.
 */
#include "pathOrderOptimizer.h"

#include <cmath>
#include <cstdlib>
#include <limits>

#include "pathPlanning/CombedDistance.h"
#include "utils/NearestPointGrid.h"
#include "utils/linearAlg2D.h"
#include "utils/logoutput.h"

namespace lamira
{

namespace
{
/// Cell size (um) of the segment grid over the combing boundary.
constexpr int combing_grid_cell_size = 2000;
/// The distance term of a sharpest-corner seam with a corner preference: distance plays no part.
constexpr float sharpest_corner_distance_score = 10000.0f;
/// The corner weight of the shortest seam rule.
constexpr float shortest_corner_shift = 100000000.0f;
} // namespace

PathOrderOptimizer::PathOrderOptimizer(Point start_point, const ZSeamConfig& config, const Polygons* combing_boundary)
    : start_point(start_point), config(config), combing_boundary(combing_boundary)
{
}

void PathOrderOptimizer::addPolygon(ConstPolygonRef polygon)
{
    polygons.emplace_back(polygon);
}

void PathOrderOptimizer::addPolygons(const Polygons& polygons)
{
    // The parameter hides the member of the same name: the loop reads the argument, and
    // addPolygon() appends to the member.
    for (ConstPolygonRef polygon : polygons)
    {
        addPolygon(polygon);
    }
}

int PathOrderOptimizer::getRandomPointInPolygon(int poly_idx) const
{
    const size_t size = polygons[poly_idx]->size();
    // The modulo below would divide by zero for an empty polygon.
    if (size == 0)
    {
        return -1;
    }
    return static_cast<int>(static_cast<size_t>(std::rand()) % size);
}

float PathOrderOptimizer::seamScore(const Point& p0, const Point& p1, const Point& p2, const Point& reference) const
{
    float distance_score = sharpest_corner_distance_score;
    if (config.type != EZSeamType::SharpestCorner || config.corner_pref == EZSeamCornerPrefType::None)
    {
        // In double: a far reference point (the wire printer starts from the 32-bit minimum) must not
        // overflow the 64-bit square.
        const double dx = static_cast<double>(p1.X - reference.X);
        const double dy = static_cast<double>(p1.Y - reference.Y);
        distance_score = static_cast<float>(dx * dx + dy * dy);
    }
    // 1 is a straight continuation; the range is 0 to 2.
    const float corner_angle = static_cast<float>(LinearAlg2D::getAngleLeft(p0, p1, p2) / M_PI);
    // Sets how much a corner can outweigh distance. Shortest: a corner_angle of 0.5 with the Outer
    // preference takes off 50,000,000, as much as about 7 mm of distance. User position: at 2000
    // um the score is 4,000,000 and the same corner takes off only 200,000. Sharpest corner: the
    // constant 10000 becomes 9500.
    const float corner_shift = config.type == EZSeamType::Shortest ? shortest_corner_shift : distance_score / 10.0f;
    // A corner that bends the unwanted way keeps the plain distance score rather than being ruled
    // out, so a polygon without a favoured corner still gets a seam.
    switch (config.corner_pref)
    {
    case EZSeamCornerPrefType::Inner:
        if (corner_angle > 1)
        {
            return distance_score - (corner_angle - 1) * corner_shift;
        }
        return distance_score;
    case EZSeamCornerPrefType::Outer:
        if (corner_angle < 1)
        {
            return distance_score - (1 - corner_angle) * corner_shift;
        }
        return distance_score;
    case EZSeamCornerPrefType::Any:
        return distance_score - std::fabs(corner_angle - 1) * corner_shift;
    case EZSeamCornerPrefType::None:
        break;
    }
    return distance_score;
}

int PathOrderOptimizer::getClosestPointInPolygon(Point prev_point, int poly_idx) const
{
    ConstPolygonRef poly = *polygons[poly_idx];
    if (poly.empty())
    {
        return -1;
    }
    // Starting with the last vertex gives vertex 0 its predecessor; the modulo below closes the
    // ring at the other end.
    Point p0 = poly.back();
    int best_point_idx = -1;
    float best_point_score = std::numeric_limits<float>::infinity();
    for (unsigned int point_idx = 0; point_idx < poly.size(); ++point_idx)
    {
        const Point& p1 = poly[point_idx];
        const Point& p2 = poly[(point_idx + 1) % poly.size()];
        const float score = seamScore(p0, p1, p2, prev_point);
        // The strict comparison lets the lowest index win a tie. When a sharpest-corner search
        // meets no favoured corner, every vertex scores 10000 and vertex 0 is taken.
        if (score < best_point_score)
        {
            best_point_idx = static_cast<int>(point_idx);
            best_point_score = score;
        }
        p0 = p1;
    }
    return best_point_idx;
}

void PathOrderOptimizer::orderByStraightDistance(Point prev_point)
{
    std::vector<Point> seams(polygons.size());
    std::vector<bool> empty(polygons.size(), false);
    for (unsigned int poly_idx = 0; poly_idx < polygons.size(); ++poly_idx)
    {
        // An empty polygon has -1 in poly_start, which must not be used as an index. Its seam
        // entry stays a placeholder, flagged in empty, so that grid indices remain polygon
        // indices.
        empty[poly_idx] = polygons[poly_idx]->empty();
        if (!empty[poly_idx])
        {
            seams[poly_idx] = (*polygons[poly_idx])[poly_start[poly_idx]];
        }
    }
    NearestPointGrid grid(seams, empty);
    for (unsigned int pass = 0; pass < polygons.size(); ++pass)
    {
        // Nothing here marks a polygon as done: the loop relies on takeNearest() handing out each
        // seam only once.
        const int best_poly_idx = grid.takeNearest(prev_point);
        if (best_poly_idx < 0)
        {
            logError("Failed to find next closest polygon.\n");
            continue;
        }
        prev_point = seams[best_poly_idx];
        poly_order.push_back(best_poly_idx);
    }
}

void PathOrderOptimizer::optimize()
{
    const bool from_user_position = config.type == EZSeamType::UserSpecified;
    const Point seam_reference = from_user_position ? config.pos : start_point;
    for (unsigned int poly_idx = 0; poly_idx < polygons.size(); ++poly_idx)
    {
        ConstPolygonRef poly = *polygons[poly_idx];
        LAMIRA_ASSERT(poly.size() != 2);
        // Empty polygons get an entry too (-1), which keeps the indices in step with polygons.
        poly_start.push_back(config.type == EZSeamType::Random ? getRandomPointInPolygon(poly_idx)
                                                               : getClosestPointInPolygon(seam_reference, poly_idx));
    }

    if (!combing_boundary)
    {
        orderByStraightDistance(seam_reference);
        return;
    }
    Point prev_point = seam_reference;
    CombedDistance combed(*combing_boundary, combing_grid_cell_size);
    std::vector<bool> picked(polygons.size(), false);
    for (unsigned int pass = 0; pass < polygons.size(); ++pass)
    {
        int best_poly_idx = -1;
        float best_distance2 = std::numeric_limits<float>::infinity();
        for (unsigned int poly_idx = 0; poly_idx < polygons.size(); ++poly_idx)
        {
            // This test must come before the seam lookup, as an empty polygon has -1 for its seam.
            if (picked[poly_idx] || polygons[poly_idx]->empty())
            {
                continue;
            }
            LAMIRA_ASSERT(polygons[poly_idx]->size() != 2);
            const Point& seam = (*polygons[poly_idx])[poly_start[poly_idx]];
            float distance2 = floatSquaredLength(seam - prev_point);
            // The cheap straight distance is tested before any boundary work, on the footing that
            // a detour is no shorter than the line it replaces.
            if (!(distance2 < best_distance2))
            {
                continue;
            }
            if (combed.crossesBoundary(seam, prev_point))
            {
                float route_length = 0.0f;
                // If no route is found, the straight distance stays as the ranking value.
                // Otherwise the route is squared to compare like with like: a seam 2000 um away
                // with a route of 3000 um counts 9,000,000 and loses to a free one at 2500 um with
                // 6,250,000.
                if (combed.routeLength(seam, prev_point, route_length))
                {
                    distance2 = route_length * route_length;
                }
                if (!(distance2 < best_distance2))
                {
                    continue;
                }
            }
            best_poly_idx = static_cast<int>(poly_idx);
            best_distance2 = distance2;
        }
        // There is one pass per polygon, empty ones included, so each empty polygon leaves a final
        // pass without a candidate, and nothing is added to poly_order.
        if (best_poly_idx < 0)
        {
            logError("Failed to find next closest polygon.\n");
            continue;
        }
        LAMIRA_ASSERT(polygons[best_poly_idx]->size() != 2);
        prev_point = (*polygons[best_poly_idx])[poly_start[best_poly_idx]];
        picked[best_poly_idx] = true;
        poly_order.push_back(best_poly_idx);
    }
}

} // namespace lamira
