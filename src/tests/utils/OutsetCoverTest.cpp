#include "utils/outsetCover.h"

#include <cmath>
#include <functional>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "tests/utils/polygonFixtures.h"

namespace lamira
{

namespace
{

constexpr coord_t hull_outset = 100000; // the outset of the approximate convex hull
constexpr double arc_tolerance = 10.0;

/// A grid of columns x rows squares of side size, pitch apart, from origin.
Polygons grid(int columns, int rows, coord_t size, coord_t pitch, Point origin = Point(0, 0))
{
    Polygons result;
    for (int row = 0; row < rows; row++)
    {
        for (int column = 0; column < columns; column++)
        {
            const Point min = origin + Point(column * pitch, row * pitch);
            result.add(rectangle(min.X, min.Y, min.X + size, min.Y + size));
        }
    }
    return result;
}

/// Scattered shapes of several kinds: triangles, turned squares, discs of many corners, slivers and
/// some exact duplicates, over a field of side field.
Polygons scattered(unsigned int seed, int count, coord_t field)
{
    std::mt19937 random(seed);
    std::uniform_int_distribution<coord_t> place(0, field);
    std::uniform_int_distribution<coord_t> size(200, 3000);
    std::uniform_real_distribution<double> turn(0, M_PI);
    Polygons result;
    for (int n = 0; n < count; n++)
    {
        const Point centre(place(random), place(random));
        const int corners = n % 23 == 0 ? 90 : 3 + n % 4;
        result.paths.push_back(regularPath(centre, size(random), corners, turn(random)));
        if (n % 31 == 0)
        {
            result.paths.push_back(result.paths.back());
            result.paths.push_back({centre, centre + Point(5000, 1)}); // two points: no outset at all
        }
    }
    return result;
}

/// The union of the outsets of the polygons that keep says to keep.
Polygons unionOfOutsets(const Polygons& polygons, const std::function<bool(size_t)>& keep)
{
    Polygons outsets;
    for (size_t poly_idx = 0; poly_idx < polygons.size(); poly_idx++)
    {
        if (keep(poly_idx))
        {
            outsets.add(polygons[poly_idx].offset(hull_outset, ClipperLib::jtRound));
        }
    }
    return outsets.unionPolygons();
}

struct Layout
{
    std::string name;
    Polygons polygons;
};

std::vector<Layout> layouts()
{
    Polygons two_clusters = grid(8, 8, 2000, 3000);
    two_clusters.add(grid(8, 8, 2000, 3000, Point(260000, 40000))); // more than twice the outset away
    Polygons rings = grid(12, 12, 300, 600);
    for (int ring = 1; ring <= 6; ring++)
    {
        rings.paths.push_back(regularPath(Point(4200, 4200), ring * 1500, 48, 0.1 * ring));
    }
    return {{"grid of posts 2 mm, 3 mm apart", grid(20, 20, 2000, 3000)},
            {"grid of cubes 0.3 mm, 0.6 mm apart", grid(25, 25, 300, 600)},
            {"posts in one row", grid(40, 1, 2000, 3000)},
            {"two far clusters", two_clusters},
            {"squares within rings", rings},
            {"scattered shapes", scattered(56, 250, 40000)},
            {"scattered, sparse", scattered(57, 120, 180000)}};
}

} // namespace

/// The outsets of every polygon of layout, in polygon order.
std::vector<Polygons> outsetsOf(const Polygons& polygons)
{
    std::vector<Polygons> outsets;
    for (ConstPolygonRef polygon : polygons)
    {
        outsets.push_back(polygon.offset(hull_outset, ClipperLib::jtRound));
    }
    return outsets;
}

// An outset found covered lies inside the union of the outsets that are not, at least 10 um from its
// border, in every layout: no polygon is left out on the account of others left out in turn.
TEST(OutsetCoverTest, CoveredOutsetsLieInsideTheOthers)
{
    for (const Layout& layout : layouts())
    {
        const std::vector<bool> covered = OutsetCover::covered(layout.polygons, hull_outset, arc_tolerance);
        ASSERT_EQ(covered.size(), layout.polygons.size()) << layout.name;
        const Polygons core =
            unionOfOutsets(layout.polygons, [&](size_t poly_idx) { return !covered[poly_idx]; }).offset(-10);
        const std::vector<Polygons> outsets = outsetsOf(layout.polygons);
        for (size_t poly_idx = 0; poly_idx < covered.size(); poly_idx++)
        {
            if (covered[poly_idx])
            {
                EXPECT_EQ(outsets[poly_idx].difference(core).area(), 0) << layout.name << " polygon " << poly_idx;
            }
        }
    }
}

// Leaving out the outsets that may be left out changes nothing in the union of all outsets: the same
// paths, point for point, for dense and sparse layouts, identical shapes in rows (many equal heights),
// far apart clusters (two outlines), polygons of many corners, duplicates and two-point paths. And the
// dense grids do leave out most of their polygons.
TEST(OutsetCoverTest, UnionWithoutTheLeftOutOutsetsIsTheUnionOfAll)
{
    for (const Layout& layout : layouts())
    {
        const std::vector<Polygons> outsets = outsetsOf(layout.polygons);
        const std::vector<bool> left_out = OutsetCover::leftOut(layout.polygons, outsets, hull_outset, arc_tolerance);
        const Polygons all = unionOfOutsets(layout.polygons, [](size_t) { return true; });
        const Polygons kept = unionOfOutsets(layout.polygons, [&](size_t poly_idx) { return !left_out[poly_idx]; });
        EXPECT_EQ(kept.paths, all.paths) << layout.name;
        const size_t left_out_count = static_cast<size_t>(std::count(left_out.begin(), left_out.end(), true));
        if (layout.name.rfind("grid", 0) == 0)
        {
            EXPECT_GT(left_out_count * 2, left_out.size()) << layout.name << ": most lie inside";
        }
    }
}

// The approximate convex hull is what the union of every polygon's own outset, inset again, gives.
TEST(OutsetCoverTest, ApproximateConvexHullIsThatOfEveryOutset)
{
    for (const Layout& layout : layouts())
    {
        for (const int extra_outset : {0, 3000})
        {
            const Polygons expected = unionOfOutsets(layout.polygons, [](size_t) { return true; })
                                          .offset(extra_outset - hull_outset, ClipperLib::jtRound);
            EXPECT_EQ(layout.polygons.approxConvexHull(extra_outset).paths, expected.paths) << layout.name;
        }
    }
}

// A polygon is never left out when it reaches beyond the others, nor on the account of polygons that
// are left out themselves: a pair, a polygon surrounded by a ring of others, and the ring itself.
TEST(OutsetCoverTest, PolygonsAtTheRimAreKept)
{
    Polygons pair = rectangle(0, 0, 2000, 2000);
    pair.add(rectangle(3000, 0, 5000, 2000));
    EXPECT_EQ(OutsetCover::covered(pair, hull_outset, arc_tolerance), std::vector<bool>(2, false));

    Polygons surrounded = rectangle(-1000, -1000, 1000, 1000);
    for (int corner = 0; corner < 8; corner++)
    {
        surrounded.paths.push_back(regularPath(
            Point(std::llround(4000 * std::cos(corner * M_PI / 4)), std::llround(4000 * std::sin(corner * M_PI / 4))),
            1000, 4, 0));
    }
    const std::vector<bool> covered = OutsetCover::covered(surrounded, hull_outset, arc_tolerance);
    for (size_t poly_idx = 1; poly_idx < covered.size(); poly_idx++)
    {
        EXPECT_FALSE(covered[poly_idx]) << "ring polygon " << poly_idx;
    }
}

} // namespace lamira
