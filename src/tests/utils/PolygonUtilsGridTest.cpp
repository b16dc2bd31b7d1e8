/*
 * Checks collision, closest-point, dot-spreading, point-moving and connection queries on polygon
 * outlines, in micrometres. Small squares give answers that can be worked out by hand; seeded
 * random polygons are used to compare grid lookups with a direct search over the segments. A grid
 * entry is a PolygonsPointIndex that names a segment by its starting vertex, and the segment from
 * the last vertex closes the polygon. Grids come back as raw pointers, which the tests put in a
 * unique_ptr next to the polygons the entries refer to.
 */
#include "utils/polygonUtils.h"

#include <cmath>
#include <limits>
#include <memory>
#include <random>

#include <gtest/gtest.h>

#include "tests/utils/polygonFixtures.h"
#include "utils/linearAlg2D.h"

namespace lamira
{

namespace
{

// Polygon indices follow the order of the arguments, which the index expectations in the tests
// rely on.
Polygons polygonsOf(std::initializer_list<ClipperLib::Path> paths)
{
    Polygons result;
    for (const ClipperLib::Path& path : paths)
    {
        result.paths.push_back(path);
    }
    return result;
}

/// count star-shaped polygons of 3-12 vertices, radii 0.5-4 mm, over 50 x 50 mm (fixed seed).
Polygons randomPolygons(unsigned int seed, int count)
{
    std::mt19937 random(seed);
    std::uniform_int_distribution<coord_t> position(0, 50000);
    std::uniform_int_distribution<int> vertex_count(3, 12);
    std::uniform_real_distribution<double> radius(500.0, 4000.0);
    Polygons result;
    for (int i = 0; i < count; ++i)
    {
        // Centres are drawn independently, so polygons may overlap, and with radii up to 4000 they
        // can reach outside the 0 to 50000 square.
        const Point center(position(random), position(random));
        const int n = vertex_count(random);
        // This is a view into the list, used only until the next newPoly(), which may reallocate
        // the list's storage.
        PolygonRef polygon = result.newPoly();
        for (int k = 0; k < n; ++k)
        {
            // Angles grow by equal steps, at most 120 degrees for a triangle, so the outline goes
            // once around its centre without crossing itself, however the radii vary.
            const double angle = 2 * M_PI * k / n;
            const double r = radius(random);
            // The cast truncates toward zero and shifts a vertex by less than 1 um per axis. Radii
            // of at least 500 keep neighbouring vertices apart, so no edge has length 0.
            polygon.emplace_back(center.X + static_cast<coord_t>(r * std::cos(angle)),
                                 center.Y + static_cast<coord_t>(r * std::sin(angle)));
        }
    }
    return result;
}

/// The true closest squared distance from p to any segment of polygons, over all of them.
coord_t bruteForceDist2(const Point& p, const Polygons& polygons)
{
    // This maximum is also the result when there are no segments, so an empty list compares as
    // infinitely far away.
    coord_t best = std::numeric_limits<coord_t>::max();
    for (ConstPolygonRef poly : polygons)
    {
        for (size_t i = 0; i < poly.size(); ++i)
        {
            // The modulo joins the last vertex to the first. Without it the closing edge would be
            // missed and the reference distance could be too large.
            const Point on = LinearAlg2D::getClosestPointOnSegment(p, poly[i], poly[(i + 1) % poly.size()]);
            best = std::min(best, lengthSquared(on - p));
        }
    }
    return best;
}

/// Whether the place lies on its segment, within the few micrometres that truncation moves it.
bool liesOnItsSegment(const ClosestPolygonPoint& place)
{
    // The place must have its polygon set and point_idx must be a valid index into it, so callers
    // check for a result first.
    ConstPolygonRef poly = *place.poly;
    const Point a = poly[place.point_idx];
    const Point b = poly[(place.point_idx + 1) % poly.size()];
    const Point on = LinearAlg2D::getClosestPointOnSegment(place.location, a, b);
    // The limit is a squared distance: an offset of 2 um on both axes gives 4 + 4 = 8 and still
    // passes.
    return lengthSquared(on - place.location) <= 8;
}

} // namespace

TEST(PolygonUtilsGridTest, SegmentCollisionWithOutlines)
{
    const Polygons square = polygonsOf({squarePath(0, 0, 1000, 1000)});
    const std::unique_ptr<LocToLineGrid> grid(PolygonUtils::createLocToLineGrid(square, 300));
    // Touching the outline counts as a collision, at either end of the segment, while a gap of 1
    // um does not. Only the outline matters: a segment wholly inside the square does not collide.
    struct Case
    {
        const char* name;
        Point from;
        Point to;
        bool collides;
    } cases[] = {
        {"crosses an edge", Point(500, -100), Point(500, 100), true},
        {"ends exactly on an edge", Point(500, -100), Point(500, 0), true},
        {"starts exactly on an edge, going out", Point(500, 0), Point(500, -100), true},
        {"starts exactly on an edge, going in", Point(1000, 500), Point(900, 500), true},
        {"starts exactly at a vertex", Point(0, 0), Point(-100, -300), true},
        {"starts 1 um outside an edge", Point(500, -1), Point(500, -100), false},
        {"passes exactly through a vertex", Point(-100, 100), Point(100, -100), true},
        {"stays 1 um away from an edge", Point(-100, -1), Point(1100, -1), false},
        {"lies wholly inside", Point(100, 100), Point(900, 900), false},
        {"lies wholly outside", Point(2000, 0), Point(3000, 1000), false},
    };
    for (const Case& c : cases)
    {
        // The overloads for one polygon, a list and a grid must give the same answer for every
        // row.
        EXPECT_EQ(PolygonUtils::polygonCollidesWithLineSegment(square[0], c.from, c.to), c.collides) << c.name;
        EXPECT_EQ(PolygonUtils::polygonCollidesWithLineSegment(square, c.from, c.to), c.collides) << c.name;
        EXPECT_EQ(PolygonUtils::polygonCollidesWithLineSegment(c.from, c.to, *grid), c.collides) << c.name;
    }
    // A segment of length 0 never collides; through a grid neither does one of squared length 1, and the
    // out record is left alone.
    EXPECT_FALSE(PolygonUtils::polygonCollidesWithLineSegment(square[0], Point(500, 0), Point(500, 0)));
    EXPECT_FALSE(PolygonUtils::polygonCollidesWithLineSegment(square, Point(500, 0), Point(500, 0)));
    // The square has no polygon 7, so a record that still equals this value was not written to.
    PolygonsPointIndex out(&square, 7, 7);
    // This segment lies on the bottom edge, so the false answer is due to its length alone.
    EXPECT_FALSE(PolygonUtils::polygonCollidesWithLineSegment(Point(500, 0), Point(501, 0), *grid, &out));
    EXPECT_EQ(out, PolygonsPointIndex(&square, 7, 7));
    // A hit names the segment; a miss leaves an uninitialised index.
    EXPECT_TRUE(PolygonUtils::polygonCollidesWithLineSegment(Point(1100, 500), Point(900, 500), *grid, &out));
    // Segment 1 is the right edge, from (1000, 0) to (1000, 1000), which the probe crosses at y =
    // 500.
    EXPECT_EQ(out, PolygonsPointIndex(&square, 0, 1));
    // The record still holds the previous hit, so finding it uninitialised afterwards proves that
    // the miss reset it.
    EXPECT_FALSE(PolygonUtils::polygonCollidesWithLineSegment(Point(100, 100), Point(900, 900), *grid, &out));
    EXPECT_FALSE(out.initialized());
}

TEST(PolygonUtilsGridTest, GridCollisionAgreesWithDirectTestOnRandomSegments)
{
    const Polygons polygons = randomPolygons(20261231, 40);
    const std::unique_ptr<LocToLineGrid> grid(PolygonUtils::createLocToLineGrid(polygons, 2000));
    std::mt19937 random(7);
    // Starts may lie up to 2000 outside the area of the centres, so the grid is also queried near
    // and beyond its edge.
    std::uniform_int_distribution<coord_t> position(-2000, 52000);
    int collisions = 0;
    for (int i = 0; i < 3000; ++i)
    {
        const Point from(position(random), position(random));
        // Dividing by 5 turns the range -2000 to 52000 into -400 to 10400, so the offset lies
        // between -5400 and 5400 on each axis. Such segments can span several cells of 2000.
        const Point to = from + Point(position(random) / 5 - 5000, position(random) / 5 - 5000);
        const bool direct = PolygonUtils::polygonCollidesWithLineSegment(polygons, from, to);
        PolygonsPointIndex hit;
        const bool through_grid = PolygonUtils::polygonCollidesWithLineSegment(from, to, *grid, &hit);
        ASSERT_EQ(through_grid, direct) << "segment " << i;
        if (through_grid)
        {
            ++collisions;
            // A segment may hit several polygons and the grid may report any of them, so the check
            // is that the named polygon is really hit, not that it is a particular one.
            ConstPolygonRef poly = polygons[hit.poly_idx];
            EXPECT_TRUE(PolygonUtils::polygonCollidesWithLineSegment(poly, from, to));
        }
    }
    // If nearly all answers were the same, agreement between the two methods would prove little.
    EXPECT_GT(collisions, 100) << "the fixture should exercise both answers";
    EXPECT_LT(collisions, 2900);
}

TEST(PolygonUtilsGridTest, IntersectionAndAdjacency)
{
    const Polygons shapes = polygonsOf({squarePath(0, 0, 1000, 1000), squarePath(1000, 0, 2000, 1000),
                                        squarePath(500, 500, 1500, 1500), squarePath(3000, 0, 4000, 1000)});
    EXPECT_FALSE(PolygonUtils::polygonsIntersect(shapes[0], shapes[1])) << "a shared edge is no overlap";
    // The third square covers the corner from (500, 500) to (1000, 1000) of the first, a real
    // overlap, unlike the shared edge above.
    EXPECT_TRUE(PolygonUtils::polygonsIntersect(shapes[0], shapes[2]));
    EXPECT_FALSE(PolygonUtils::polygonsIntersect(shapes[0], shapes[3]));
    EXPECT_TRUE(PolygonUtils::polygonOutlinesAdjacent(shapes[0], shapes[1], 1)) << "vertices lie on an edge";
    // The gap from x = 1000 to x = 3000 is 2000, so the limits 1999 and 2001 bracket it.
    EXPECT_FALSE(PolygonUtils::polygonOutlinesAdjacent(shapes[0], shapes[3], 1999));
    EXPECT_TRUE(PolygonUtils::polygonOutlinesAdjacent(shapes[0], shapes[3], 2001));

    // Not symmetric: a small square touching the middle of a big square's edge with no vertex on it.
    const Polygons pair = polygonsOf({squarePath(0, 0, 3000, 3000), squarePath(1000, 3010, 2000, 4000)});
    // The vertices of the first argument are measured against the edges of the second. The small
    // square's corner (1000, 3010) is 10 from the big square's edge, but the big square's corners
    // are at least 1000 from the small one.
    EXPECT_TRUE(PolygonUtils::polygonOutlinesAdjacent(pair[1], pair[0], 20));
    EXPECT_FALSE(PolygonUtils::polygonOutlinesAdjacent(pair[0], pair[1], 20));
    std::vector<unsigned int> adjacent;
    const Polygons far = polygonsOf({squarePath(10000, 10000, 11000, 11000)});
    // Big square first is the order that was refused above, so finding the small one shows that
    // the candidate's vertices are considered as well.
    PolygonUtils::findAdjacentPolygons(adjacent, pair[0], {ConstPolygonPointer(pair[1]), ConstPolygonPointer(far[0])},
                                       20);
    // Results are positions in the candidate list, so the small square is reported as 0 although
    // it is polygon 1 of pair.
    EXPECT_EQ(adjacent, std::vector<unsigned int>{0});

    // An edge of length 0 (a repeated vertex) is measured to that vertex.
    const Polygons repeated = polygonsOf({ClipperLib::Path{Point(0, 0), Point(1000, 0), Point(1000, 0), Point(0, 1000)},
                                          ClipperLib::Path{Point(1000, 0), Point(2000, -500), Point(2000, 500)}});
    // The second triangle has a vertex at (1000, 0), exactly on the repeated one, so the distance
    // is 0 and below the limit of 1.
    EXPECT_TRUE(PolygonUtils::polygonOutlinesAdjacent(repeated[1], repeated[0], 1));
}

TEST(PolygonUtilsGridTest, SpreadDotsEvenlyAlongThePolygon)
{
    const Polygons square = polygonsOf({squarePath(0, 0, 1000, 1000)});
    std::vector<ClosestPolygonPoint> whole_turn;
    // Equal start and end mean a whole turn, not an empty stretch. The perimeter of 4000 divided
    // by 4 dots puts them 1000 apart, with the first on the start vertex.
    PolygonUtils::spreadDots(PolygonsPointIndex(&square, 0, 0), PolygonsPointIndex(&square, 0, 0), 4, whole_turn);
    const std::vector<std::pair<Point, unsigned int>> expected = {
        {Point(0, 0), 0}, {Point(1000, 0), 1}, {Point(1000, 1000), 2}, {Point(0, 1000), 3}};
    ASSERT_EQ(whole_turn.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ(whole_turn[i].location, expected[i].first) << i;
        // A dot exactly on a vertex belongs to the segment that starts there: (1000, 0) is
        // reported with index 1, not as the end of segment 0.
        EXPECT_EQ(whole_turn[i].point_idx, expected[i].second) << i;
        // The polygon index stays unset even though the start index names polygon 0, so a caller
        // that needs it has to fill it in.
        EXPECT_EQ(whole_turn[i].poly_idx, NO_INDEX);
    }

    std::vector<ClosestPolygonPoint> between;
    // Between two different vertices the ends get no dot. The stretch is 2000 long and 3 dots
    // split it into 4 gaps of 500, which puts them at 500, 1000 and 1500.
    PolygonUtils::spreadDots(PolygonsPointIndex(&square, 0, 0), PolygonsPointIndex(&square, 0, 2), 3, between);
    ASSERT_EQ(between.size(), 3u);
    EXPECT_EQ(between[0].location, Point(500, 0));
    EXPECT_EQ(between[1].location, Point(1000, 0));
    EXPECT_EQ(between[1].point_idx, 1u);
    EXPECT_EQ(between[2].location, Point(1000, 500));

    std::vector<ClosestPolygonPoint> none;
    // Equal ends would mean a whole turn, but a count of 0 must still yield nothing.
    PolygonUtils::spreadDots(PolygonsPointIndex(&square, 0, 0), PolygonsPointIndex(&square, 0, 0), 0, none);
    EXPECT_TRUE(none.empty());
}

TEST(PolygonUtilsGridTest, FindCloseNearAPoint)
{
    const Polygons empty;
    // A grid over no polygons can still be built and queried; the lookup then gives an empty
    // result.
    const std::unique_ptr<LocToLineGrid> empty_grid(PolygonUtils::createLocToLineGrid(empty, 100));
    EXPECT_FALSE(PolygonUtils::findClose(Point(0, 0), empty, *empty_grid));

    const Polygons square = polygonsOf({squarePath(0, 0, 1000, 1000)});
    const std::unique_ptr<LocToLineGrid> grid(PolygonUtils::createLocToLineGrid(square, 300));
    const optional<ClosestPolygonPoint> below = PolygonUtils::findClose(Point(400, -100), square, *grid);
    ASSERT_TRUE(below);
    EXPECT_EQ(below->location, Point(400, 0));
    EXPECT_EQ(below->point_idx, 0u);
    EXPECT_EQ(below->poly_idx, 0u);
    EXPECT_FALSE(PolygonUtils::findClose(Point(400, -5000), square, *grid)) << "nothing in the cells around";

    // Equal distance to two edges at a corner: the segment getNearby lists first wins.
    const Point corner_probe(-100, -100);
    const optional<ClosestPolygonPoint> corner = PolygonUtils::findClose(corner_probe, square, *grid);
    ASSERT_TRUE(corner);
    EXPECT_EQ(corner->location, Point(0, 0));
    // Starting from NO_INDEX makes the final comparison fail if the loop finds no segment through
    // the corner.
    unsigned int first_listed = NO_INDEX;
    // Segments 0 and 3 both end up at (0, 0). Reading the winner from the grid's own listing keeps
    // the test independent of the order in which cells store their lines.
    for (const PolygonsPointIndex& line : grid->getNearby(corner_probe, grid->getCellSize()))
    {
        const Point on = LinearAlg2D::getClosestPointOnSegment(corner_probe, square[0][line.point_idx],
                                                               square[0][(line.point_idx + 1) % 4]);
        if (on == Point(0, 0))
        {
            first_listed = line.point_idx;
            break;
        }
    }
    EXPECT_EQ(corner->point_idx, first_listed);
}

TEST(PolygonUtilsGridTest, FindCloseAgreesWithBruteForceOnRandomPoints)
{
    const Polygons polygons = randomPolygons(99, 60);
    const coord_t cell_size = 1500;
    const std::unique_ptr<LocToLineGrid> grid(PolygonUtils::createLocToLineGrid(polygons, cell_size));
    std::mt19937 random(11);
    std::uniform_int_distribution<coord_t> position(0, 50000);
    int within_a_cell = 0;
    for (int i = 0; i < 3000; ++i)
    {
        const Point from(position(random), position(random));
        const coord_t true_dist2 = bruteForceDist2(from, polygons);
        const optional<ClosestPolygonPoint> found = PolygonUtils::findClose(from, polygons, *grid);
        // Within one cell size, 1500, the grid has to find something. Farther away it may find
        // nothing or a place that is not the nearest, so the checks below are weaker there.
        if (true_dist2 <= cell_size * cell_size)
        {
            ++within_a_cell;
            ASSERT_TRUE(found) << "point " << i;
        }
        if (!found)
        {
            continue;
        }
        // The brute-force distance is the minimum over all segments, so a smaller value would mean
        // a location that is on none of them.
        ASSERT_GE(lengthSquared(found->location - from), true_dist2) << "never closer than the truth";
        if (true_dist2 <= cell_size * cell_size)
        {
            EXPECT_EQ(lengthSquared(found->location - from), true_dist2) << "point " << i;
        }
        EXPECT_TRUE(liesOnItsSegment(*found));
    }
    // Guards against a fixture so sparse that the strict checks hardly ever run.
    EXPECT_GT(within_a_cell, 300);
}

TEST(PolygonUtilsGridTest, FindCloseFromAPolygonSamplesEdgesOneCellApart)
{
    const Polygons square = polygonsOf({squarePath(0, 0, 10000, 10000)});
    const std::unique_ptr<LocToLineGrid> grid(PolygonUtils::createLocToLineGrid(square, 3000));
    const auto pairs = PolygonUtils::findClose(square[0], square, *grid);
    // Each vertex, then the points 3000 and 6000 along the edge leading into it (9000 is within a cell).
    ASSERT_EQ(pairs.size(), 12u);
    // Each of the 4 vertices contributes itself and 2 edge samples, hence 12 pairs.
    EXPECT_EQ(pairs[0].first.location, Point(0, 0));
    EXPECT_EQ(pairs[0].first.point_idx, 0u);
    // The edge into vertex 0 is segment 3, from (0, 10000) down to (0, 0). Samples are measured
    // from its start, so 3000 gives y = 7000 and 6000 gives y = 4000.
    EXPECT_EQ(pairs[1].first.location, Point(0, 7000));
    EXPECT_EQ(pairs[1].first.point_idx, 3u);
    EXPECT_EQ(pairs[2].first.location, Point(0, 4000));
    EXPECT_EQ(pairs[3].first.location, Point(10000, 0));
    EXPECT_EQ(pairs[4].first.location, Point(3000, 0));
    EXPECT_EQ(pairs[4].first.point_idx, 0u);
    for (const auto& pair : pairs)
    {
        // The source polygon is also the destination, so the closest place to a sample is the
        // sample itself.
        EXPECT_EQ(pair.second.location, pair.first.location) << "every sample lies on the destination";
    }
    EXPECT_TRUE(PolygonUtils::findClose(Polygon(), square, *grid).empty());
}

TEST(PolygonUtilsGridTest, MoveInside2WithAndWithoutGridAgree)
{
    const Polygons polygons = randomPolygons(5, 30);
    const std::unique_ptr<LocToLineGrid> grid(PolygonUtils::createLocToLineGrid(polygons, 2000));
    std::mt19937 random(3);
    std::uniform_int_distribution<coord_t> position(0, 50000);
    for (int i = 0; i < 500; ++i)
    {
        const Point start(position(random), position(random));
        // The call moves the point it is given, so both variants get their own copy and start
        // stays available for measuring the move.
        Point with_grid = start;
        Point without_grid = start;
        PolygonUtils::moveInside2(polygons, with_grid, 100, 4000000, &polygons, grid.get());
        PolygonUtils::moveInside2(polygons, without_grid, 100, 4000000);
        // The limit of 1500 is below the cell size of 2000, so the nearest segment is within reach
        // of the grid. Farther out the grid may miss what the full search finds, and the results
        // need not agree.
        if (bruteForceDist2(start, polygons) < 1500 * 1500)
        {
            // The same boundary distance, so the same move (ties between places may differ in position).
            EXPECT_EQ(lengthSquared(with_grid - start), lengthSquared(without_grid - start)) << i;
        }
    }
}

TEST(PolygonUtilsGridTest, EnsureInsideOrOutside)
{
    const Polygons with_hole = polygonsOf({squarePath(0, 0, 1000, 1000), squareHolePath(300, 300, 700, 700)});
    const std::unique_ptr<LocToLineGrid> grid(PolygonUtils::createLocToLineGrid(with_hole, 200));

    Point untouched(5000, 5000);
    // A default-constructed place is not valid, so the call has nothing to move toward: it returns
    // an invalid place and leaves the point alone.
    EXPECT_FALSE(PolygonUtils::ensureInsideOrOutside(with_hole, untouched, ClosestPolygonPoint(), 100).isValid());
    EXPECT_EQ(untouched, Point(5000, 5000));

    // The outline is 150 away and the nearest point of the hole, its corner (300, 300), is
    // farther. That is already more than the wanted 100, so neither the point nor the place
    // changes.
    Point inside(150, 150);
    const ClosestPolygonPoint place = PolygonUtils::findClosest(inside, with_hole);
    const ClosestPolygonPoint kept = PolygonUtils::ensureInsideOrOutside(with_hole, inside, place, 100);
    EXPECT_EQ(inside, Point(150, 150));
    EXPECT_EQ(kept.location, place.location);

    // The sign of the preferred distance selects the side: positive asks for the material and
    // negative for the outside. For the point in the hole, inside means crossing the hole's edge
    // at y = 300.
    struct Case
    {
        Point from;
        int preferred;
        bool want_inside;
    } cases[] = {
        {Point(500, -50), 100, true},  // below the outline
        {Point(500, 350), 100, true},  // in the hole, just above its bottom edge
        {Point(500, 0), 100, true},    // on the outline itself
        {Point(500, 50), -100, false}, // in the material, wanted outside
    };
    for (const Case& c : cases)
    {
        // The null pointer runs the search without a grid; both ways must end on the wanted side.
        for (const LocToLineGrid* use_grid : std::vector<const LocToLineGrid*>{nullptr, grid.get()})
        {
            // A fresh copy per run is needed because the call moves the point, and the second run
            // must not start from the first one's result.
            Point from = c.from;
            const ClosestPolygonPoint result =
                PolygonUtils::ensureInsideOrOutside(with_hole, from, c.preferred, 1000000, &with_hole, use_grid);
            EXPECT_TRUE(result.isValid()) << c.from.X << "," << c.from.Y;
            EXPECT_EQ(with_hole.inside(from), c.want_inside) << from.X << "," << from.Y;
        }
    }
}

TEST(PolygonUtilsGridTest, LineGridHoldsEverySegment)
{
    const Polygons polygons = randomPolygons(1, 10);
    const std::unique_ptr<LocToLineGrid> grid(PolygonUtils::createLocToLineGrid(polygons, 1000));
    for (unsigned int poly_idx = 0; poly_idx < polygons.size(); ++poly_idx)
    {
        for (unsigned int point_idx = 0; point_idx < polygons[poly_idx].size(); ++point_idx)
        {
            const PolygonsPointIndex vertex(&polygons, poly_idx, point_idx);
            // Radius 0 around the start vertex still has to list the segment, so a segment must be
            // stored at least in the cell that holds its start. Other segments may be listed too.
            const std::vector<PolygonsPointIndex> near = grid->getNearby(vertex.p(), 0);
            EXPECT_NE(std::find(near.begin(), near.end(), vertex), near.end());
        }
    }
}

TEST(PolygonUtilsGridTest, FindConnectionStaysInsideTheLengthWindow)
{
    const Polygons from_square = polygonsOf({squarePath(0, 0, 1000, 1000)});
    const Polygons far_square = polygonsOf({squarePath(1200, 0, 2200, 1000)});
    auto always = [](std::pair<ClosestPolygonPoint, ClosestPolygonPoint>) { return true; };

    // The squares are 200 apart, between x = 1000 and x = 1200, so nothing fits below the maximum
    // of 150.
    const auto too_far = PolygonUtils::findConnection(from_square[0], far_square, 10, 150, always);
    EXPECT_EQ(too_far.first.point_idx, NO_INDEX);
    EXPECT_EQ(too_far.second.point_idx, NO_INDEX);
    // The polygon index is set even when no connection was found, so isValid() or point_idx must
    // be tested, not poly_idx.
    EXPECT_EQ(too_far.first.poly_idx, 0u);

    // Without any source point the polygon index and the polygon itself are unset too, unlike in
    // the case above.
    const auto from_nothing = PolygonUtils::findConnection(Polygon(), far_square, 10, 150, always);
    EXPECT_EQ(from_nothing.first.poly_idx, NO_INDEX);
    EXPECT_FALSE(from_nothing.first.poly);
    EXPECT_EQ(from_nothing.second.point_idx, NO_INDEX);

    const auto found = PolygonUtils::findConnection(from_square[0], far_square, 150, 250, always);
    ASSERT_TRUE(found.first.isValid());
    ASSERT_TRUE(found.second.isValid());
    EXPECT_EQ(found.first.poly_idx, 0u);
    EXPECT_EQ(found.second.poly_idx, 0u);
    // The nearest places face each other across the gap, so the length is exactly 200, inside the
    // window from 150 to 250.
    EXPECT_EQ(lengthSquared(found.first.location - found.second.location), 200 * 200);

    // Every candidate handed to the precondition lies strictly inside the window; a refusing precondition
    // leaves no result.
    const Polygons targets = randomPolygons(42, 40);
    const Polygons sources = randomPolygons(43, 10);
    int candidates = 0;
    for (ConstPolygonRef source : sources)
    {
        // Returning false rejects the candidate after recording it. The checks here are EXPECT
        // because ASSERT returns without a value and cannot be used in a function that returns
        // bool.
        auto check = [&](std::pair<ClosestPolygonPoint, ClosestPolygonPoint> c)
        {
            ++candidates;
            const coord_t dist2 = lengthSquared(c.first.location - c.second.location);
            // Lengths are compared as squares, 90000 and 4000000, and both ends of the window are
            // excluded.
            EXPECT_GT(dist2, 300 * 300);
            EXPECT_LT(dist2, 2000 * 2000);
            EXPECT_TRUE(liesOnItsSegment(c.first));
            EXPECT_TRUE(liesOnItsSegment(c.second));
            return false;
        };
        const auto refused = PolygonUtils::findConnection(source, targets, 300, 2000, check);
        EXPECT_FALSE(refused.first.isValid());
        EXPECT_FALSE(refused.second.isValid());
        EXPECT_EQ(refused.first.poly_idx, 0u);
    }
    // Without at least one candidate the checks inside the lambda would never have run, and the
    // refusals above would prove nothing.
    EXPECT_GT(candidates, 0);
}

} // namespace lamira
