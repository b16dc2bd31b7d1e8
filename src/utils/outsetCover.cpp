#include "utils/outsetCover.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_set>

#include "utils/BoxIndex.h"

namespace lamira
{

namespace
{

/// Polygons with more corners than this are neither left out nor asked to cover others.
constexpr size_t max_corners = 64;

/// The radii (um) round a polygon within which covering corners are looked for, smallest first.
constexpr coord_t search_radii[] = {2000, 5000, 10000};

/// At most this many rounds; a round that leaves out less than 1/stop_share of its polygons is the last.
constexpr int max_rounds = 6;
constexpr size_t stop_share = 16;

/// Whether polygon a ranks above polygon b in a round: a fixed pseudo-random order.
bool ranksAbove(size_t a, size_t b, int round)
{
    const auto scramble = [round](size_t poly_idx)
    {
        uint64_t value = static_cast<uint64_t>(poly_idx) * 0x9E3779B97F4A7C15ULL + static_cast<uint64_t>(round + 1);
        value = (value ^ (value >> 30)) * 0xBF58476D1CE4E5B9ULL;
        value = (value ^ (value >> 27)) * 0x94D049BB133111EBULL;
        return value ^ (value >> 31);
    };
    const uint64_t rank_a = scramble(a);
    const uint64_t rank_b = scramble(b);
    return rank_a > rank_b || (rank_a == rank_b && a > b);
}

int64_t cross(const Point& o, const Point& a, const Point& b)
{
    return (a.X - o.X) * (b.Y - o.Y) - (a.Y - o.Y) * (b.X - o.X);
}

/// The convex hull of points, counter-clockwise, without collinear points (monotone chain).
std::vector<Point> convexHull(std::vector<Point> points)
{
    std::sort(points.begin(), points.end(),
              [](const Point& a, const Point& b) { return a.X < b.X || (a.X == b.X && a.Y < b.Y); });
    points.erase(std::unique(points.begin(), points.end()), points.end());
    if (points.size() < 3)
    {
        return {};
    }
    std::vector<Point> hull(2 * points.size());
    size_t count = 0;
    for (const Point& p : points)
    {
        while (count >= 2 && cross(hull[count - 2], hull[count - 1], p) <= 0)
        {
            count--;
        }
        hull[count++] = p;
    }
    const size_t lower_count = count + 1;
    for (size_t idx = points.size() - 1; idx-- > 0;)
    {
        while (count >= lower_count && cross(hull[count - 2], hull[count - 1], points[idx]) <= 0)
        {
            count--;
        }
        hull[count++] = points[idx];
    }
    hull.resize(count - 1);
    return hull;
}

/// Whether every corner of polygon lies at least depth inside hull (counter-clockwise).
bool deepInside(ConstPolygonRef polygon, const std::vector<Point>& hull, double depth)
{
    if (hull.size() < 3)
    {
        return false;
    }
    for (size_t edge = 0; edge < hull.size(); edge++)
    {
        const Point& a = hull[edge];
        const Point& b = hull[(edge + 1) % hull.size()];
        const double length = std::sqrt(static_cast<double>(lengthSquared(b - a)));
        for (const Point& corner : polygon)
        {
            if (static_cast<double>(cross(a, b, corner)) < depth * length)
            {
                return false;
            }
        }
    }
    return true;
}

/// What one round works on: the polygons, which of them take part and how deep a polygon must lie.
class CoverRound
{
  public:
    CoverRound(const Polygons& polygons, const std::vector<bool>& live, int round, coord_t outset,
               double arc_tolerance)
        : polygons(polygons), live(live), round(round), boxes(liveBoxes(polygons, live)),
          reach(static_cast<double>(outset) + 2.0),
          covered_reach(static_cast<double>(outset) - 3.0 * arc_tolerance - 2.0 - 10.0)
    {
    }

    /// Whether polygon poly_idx is covered by polygons of a higher rank.
    bool covered(size_t poly_idx) const
    {
        ConstPolygonRef polygon = polygons[poly_idx];
        if (polygon.empty() || polygon.size() > max_corners)
        {
            return false;
        }
        const AABB box(polygon);
        const Point centre = box.getMiddle();
        double radius = 0;
        for (const Point& corner : polygon)
        {
            radius = std::max(radius, std::sqrt(static_cast<double>(lengthSquared(corner - centre))));
        }
        for (const coord_t search_radius : search_radii)
        {
            // Every covering corner lies within reach_to_corner of every point of the polygon.
            const double reach_to_corner = static_cast<double>(search_radius) + std::ceil(radius) + 1.0;
            if (reach_to_corner * 2.0 > covered_reach)
            {
                return false;
            }
            if (deepInside(polygon, convexHull(cornersNear(poly_idx, centre, search_radius)), depth(reach_to_corner)))
            {
                return true;
            }
        }
        return false;
    }

  private:
    const Polygons& polygons;
    const std::vector<bool>& live;
    const int round;
    const BoxIndex boxes; //!< of the polygons that take part and may cover others
    const double reach; //!< no point of an outset lies further from its polygon (rounding)
    /// Every point this near a corner lies inside its outset, 10 um from its border: a round join's
    /// chords cut into the circle by up to the arc tolerance, its last chord by up to 2.25 times that.
    const double covered_reach;

    static bool mayCover(ConstPolygonRef polygon)
    {
        return polygon.size() >= 3 && polygon.size() <= max_corners && polygon.area() != 0;
    }

    static BoxIndex liveBoxes(const Polygons& polygons, const std::vector<bool>& live)
    {
        std::vector<AABB> boxes(polygons.size());
        for (size_t poly_idx = 0; poly_idx < polygons.size(); poly_idx++)
        {
            if (live[poly_idx] && mayCover(polygons[poly_idx]))
            {
                boxes[poly_idx] = AABB(polygons[poly_idx]);
            }
        }
        return BoxIndex(std::move(boxes));
    }

    /// The corners within search_radius of centre of the polygons that rank above poly_idx.
    std::vector<Point> cornersNear(size_t poly_idx, const Point& centre, coord_t search_radius) const
    {
        std::vector<unsigned int> near;
        const int64_t search_radius2 = static_cast<int64_t>(search_radius) * search_radius;
        boxes.within(centre, search_radius2, near);
        std::vector<Point> corners;
        for (const unsigned int other_idx : near)
        {
            if (!ranksAbove(other_idx, poly_idx, round))
            {
                continue;
            }
            for (const Point& corner : polygons[other_idx])
            {
                if (lengthSquared(corner - centre) <= search_radius2)
                {
                    corners.push_back(corner);
                }
            }
        }
        return corners;
    }

    /// How deep inside the covering corners' hull every corner must lie, when those corners are at
    /// most reach_to_corner from each point of the polygon: then for every point x of the outset, at
    /// most reach from a point p of the polygon, some corner s lies at least this far beyond p in the
    /// direction of x, so |x - s|^2 <= reach^2 - 2 reach depth + reach_to_corner^2 < covered_reach^2.
    /// The same holds from such a corner of a polygon left out in turn, towards polygons ranked higher.
    double depth(double reach_to_corner) const
    {
        return (reach * reach - covered_reach * covered_reach + reach_to_corner * reach_to_corner) /
                   (2.0 * covered_reach) +
               20.0;
    }
};

} // namespace

std::vector<bool> OutsetCover::covered(const Polygons& polygons, coord_t outset, double arc_tolerance)
{
    std::vector<bool> result(polygons.size(), false);
    std::vector<bool> live(polygons.size(), true);
    size_t live_count = polygons.size();
    for (int round = 0; round < max_rounds; round++)
    {
        const CoverRound judge(polygons, live, round, outset, arc_tolerance);
        std::vector<size_t> left_out;
        for (size_t poly_idx = 0; poly_idx < polygons.size(); poly_idx++)
        {
            if (live[poly_idx] && judge.covered(poly_idx))
            {
                left_out.push_back(poly_idx);
            }
        }
        for (const size_t poly_idx : left_out)
        {
            result[poly_idx] = true;
            live[poly_idx] = false;
        }
        live_count -= left_out.size();
        if (left_out.size() * stop_share < live_count + left_out.size())
        {
            break;
        }
    }
    return result;
}

std::vector<bool> OutsetCover::leftOut(const Polygons& polygons, const std::vector<Polygons>& outsets, coord_t outset,
                                       double arc_tolerance)
{
    std::vector<bool> result = covered(polygons, outset, arc_tolerance);
    std::unordered_set<coord_t> kept_heights;
    const auto addHeights = [&](const Polygons& area)
    {
        for (const ClipperLib::Path& path : area)
        {
            for (const Point& corner : path)
            {
                kept_heights.insert(corner.Y);
            }
        }
    };
    for (size_t poly_idx = 0; poly_idx < polygons.size(); poly_idx++)
    {
        if (!result[poly_idx])
        {
            addHeights(outsets[poly_idx]);
        }
    }
    // Keeping an outset after all adds heights: those judged before stay right.
    for (size_t poly_idx = 0; poly_idx < polygons.size(); poly_idx++)
    {
        if (!result[poly_idx])
        {
            continue;
        }
        for (const ClipperLib::Path& path : outsets[poly_idx])
        {
            for (const Point& corner : path)
            {
                if (kept_heights.count(corner.Y) == 0)
                {
                    result[poly_idx] = false;
                }
            }
        }
        if (!result[poly_idx])
        {
            addHeights(outsets[poly_idx]);
        }
    }
    return result;
}

} // namespace lamira
