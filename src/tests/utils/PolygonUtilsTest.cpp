/*
 * Checks the polygon queries: nearest points and vertices, the shortest link between two polygons,
 * points at a given distance along or beside an outline, lengths, corner normals and segment
 * collisions. Most tests use small axis-parallel shapes whose answers can be read off, and expect
 * exact locations together with the index of the segment's start vertex. The shortest link is
 * measured against a brute-force search instead. Empty polygons, ties and places without a
 * location are covered beside the ordinary cases, because callers depend on which index or invalid
 * result comes back.
 */
#include "utils/polygonUtils.h"

#include <algorithm>
#include <limits>

#include <gtest/gtest.h>

#include "utils/linearAlg2D.h"

namespace lamira
{

namespace
{

/// A counter-clockwise axis-aligned square.
Polygon square(coord_t x, coord_t y, coord_t size)
{
    // The order of the corners fixes the indices that the tests expect: 0 lower left, 1 lower
    // right, 2 upper right, 3 upper left. Segment i starts at corner i, so the left edge is the
    // closing segment 3.
    Polygon result;
    result.add(Point(x, y));
    result.add(Point(x + size, y));
    result.add(Point(x + size, y + size));
    result.add(Point(x, y + size));
    return result;
}

Polygon rectangle(coord_t x0, coord_t y0, coord_t x1, coord_t y1)
{
    Polygon result;
    result.add(Point(x0, y0));
    result.add(Point(x1, y0));
    result.add(Point(x1, y1));
    result.add(Point(x0, y1));
    return result;
}

/// The smallest squared distance between two polygons, by brute force over vertices and segments.
coord_t bruteForceGap2(ConstPolygonRef a, ConstPolygonRef b)
{
    // Stays at this maximum if either polygon is empty, since there is then nothing to compare.
    coord_t best = std::numeric_limits<coord_t>::max();
    auto vertexToSegments = [&best](ConstPolygonRef vertices, ConstPolygonRef segments)
    {
        for (const Point& v : vertices)
        {
            for (size_t i = 0; i < segments.size(); ++i)
            {
                // The modulo joins the last vertex to the first, so the closing segment is
                // measured too.
                const Point on =
                    LinearAlg2D::getClosestPointOnSegment(v, segments[i], segments[(i + 1) % segments.size()]);
                best = std::min(best, lengthSquared(on - v));
            }
        }
    };
    // Both directions are needed, as the nearest vertex may belong to either polygon. The result
    // is the true gap only for outlines that do not cross: crossing edges have gap 0, but their
    // vertices can all lie some way off.
    vertexToSegments(a, b);
    vertexToSegments(b, a);
    return best;
}

} // namespace

TEST(PolygonUtilsTest, FindClosestOnOnePolygon)
{
    const Polygon sq = square(0, 0, 1000);
    struct Case
    {
        Point from;
        Point location;
        unsigned int point_idx;
    };
    const Case cases[] = {
        {Point(500, -100), Point(500, 0), 0},      {Point(1200, 300), Point(1000, 300), 1},
        {Point(-100, 500), Point(0, 500), 3},      // the closing segment
        {Point(-100, -100), Point(0, 0), 0},       // vertex 0 as close as the closing segment: kept
        {Point(400, 400), Point(400, 0), 0},       // inside: nearest edge
        {Point(1500, 1500), Point(1000, 1000), 1}, // vertex 2 is reached first by segment 1
    };
    for (const Case& c : cases)
    {
        const ClosestPolygonPoint result = PolygonUtils::findClosest(c.from, sq);
        EXPECT_EQ(result.location, c.location) << c.from;
        EXPECT_EQ(result.point_idx, c.point_idx) << c.from;
        // Searching a single polygon gives it no position in a list, so the polygon index stays
        // unset.
        EXPECT_EQ(result.poly_idx, NO_INDEX);
        EXPECT_TRUE(result.poly == ConstPolygonPointer(sq));
    }

    const Polygon empty;
    const ClosestPolygonPoint none = PolygonUtils::findClosest(Point(0, 0), empty);
    EXPECT_FALSE(none.isValid());
    // The place has no location but still names the polygon that was searched. A search over a
    // list holding only empty polygons, in the next test, names none.
    EXPECT_TRUE(none.poly == ConstPolygonPointer(empty));
}

TEST(PolygonUtilsTest, FindClosestOverPolygonsSkipsLeadingEmptyOnes)
{
    Polygons polygons;
    polygons.newPoly();
    polygons.newPoly();
    polygons.add(square(0, 0, 1000));
    polygons.add(square(5000, 0, 1000));
    const ClosestPolygonPoint result = PolygonUtils::findClosest(Point(4900, 500), polygons);
    // The empty polygons are skipped as candidates but still counted, so the second square keeps
    // index 3. The query is 100 from its left edge, which is the closing segment, hence point
    // index 3.
    EXPECT_EQ(result.poly_idx, 3U);
    EXPECT_EQ(result.location, Point(5000, 500));
    EXPECT_EQ(result.point_idx, 3U);

    const ClosestPolygonPoint near_first = PolygonUtils::findClosest(Point(-10, -10), polygons);
    EXPECT_EQ(near_first.poly_idx, 2U);
    EXPECT_EQ(near_first.point_idx, 0U);

    Polygons only_empty;
    only_empty.newPoly();
    const ClosestPolygonPoint none = PolygonUtils::findClosest(Point(0, 0), only_empty);
    EXPECT_FALSE(none.isValid());
    EXPECT_FALSE(none.poly);
    EXPECT_FALSE(PolygonUtils::findClosest(Point(0, 0), Polygons()).isValid());
}

TEST(PolygonUtilsTest, PenaltyIsAddedToTheSquaredDistance)
{
    // Two lines: one through the query point, one 2 um away (4 um^2 farther).
    Polygons polygons;
    polygons.addLine(Point(0, 0), Point(1000, 0));
    polygons.addLine(Point(0, 2), Point(1000, 2));
    const Point from(500, 0);
    // The near line scores 0 and the far one 4 plus its penalty. With -5 the far line scores -1
    // and wins; with -4 both score 0 and the earlier polygon is kept.
    struct Case
    {
        int32_t penalty_on_far_line;
        unsigned int winner;
    };
    for (const Case& c : {Case{-5, 1U}, Case{-4, 0U}, Case{-3, 0U}, Case{0, 0U}})
    {
        // The penalty is looked up by location, and Y = 2 is enough to recognise the far line.
        const PenaltyFunction penalty = [&c](Point p) { return p.Y == 2 ? c.penalty_on_far_line : 0; };
        EXPECT_EQ(PolygonUtils::findClosest(from, polygons, penalty).poly_idx, c.winner) << c.penalty_on_far_line;
    }
    EXPECT_EQ(PolygonUtils::no_penalty_function(Point(7, 7)), 0);
}

TEST(PolygonUtilsTest, FindNearestVert)
{
    const Polygon sq = square(0, 0, 1000);
    // Corner 2 at (1000, 1000) is 100 and 200 away, squared 50000, far less than any other corner.
    EXPECT_EQ(PolygonUtils::findNearestVert(Point(900, 1200), sq), 2U);
    EXPECT_EQ(PolygonUtils::findNearestVert(Point(500, -10), sq), 0U); // tie between 0 and 1: the first
    EXPECT_EQ(PolygonUtils::findNearestVert(Point(0, 0), Polygon()), NO_INDEX);

    Polygons polygons;
    polygons.newPoly();
    polygons.add(sq);
    polygons.add(square(3000, 0, 1000));
    const PolygonsPointIndex found = PolygonUtils::findNearestVert(Point(3900, 1100), polygons);
    // The leading empty polygon is counted here as well, so the second square is polygon 2. Its
    // corner 2 is (4000, 1000).
    EXPECT_EQ(found, PolygonsPointIndex(&polygons, 2, 2));
    EXPECT_FALSE(PolygonUtils::findNearestVert(Point(0, 0), Polygons()).initialized());
}

TEST(PolygonUtilsTest, FindNearestClosestDescendsLocally)
{
    const Polygon sq = square(0, 0, 1000);
    // Started at vertex 2, far from the query: polygon[0] already beats the first segment, so it stops.
    const ClosestPolygonPoint stopped = PolygonUtils::findNearestClosest(Point(-10, -10), sq, 2, 1);
    EXPECT_EQ(stopped.location, Point(0, 0));
    EXPECT_EQ(stopped.point_idx, 0U);

    // From vertex 0 forward to the middle of the right edge.
    const ClosestPolygonPoint forth = PolygonUtils::findNearestClosest(Point(1100, 400), sq, 0, 1);
    EXPECT_EQ(forth.location, Point(1000, 400));
    EXPECT_EQ(forth.point_idx, 1U);
    // Backward, the position is the start vertex of the segment in polygon order.
    const ClosestPolygonPoint back = PolygonUtils::findNearestClosest(Point(-100, 400), sq, 0, -1);
    EXPECT_EQ(back.location, Point(0, 400));
    EXPECT_EQ(back.point_idx, 3U);

    // With no direction given, the result must be the place that the backward walk found for the
    // same query.
    const ClosestPolygonPoint both = PolygonUtils::findNearestClosest(Point(-100, 400), sq, 0);
    EXPECT_EQ(both.location, Point(0, 400));
    // Start vertex 0 does not exist in an empty polygon, and the search must return an invalid
    // place instead of reading it.
    EXPECT_FALSE(PolygonUtils::findNearestClosest(Point(0, 0), Polygon(), 0).isValid());
}

TEST(PolygonUtilsTest, SmallestConnectionReachesTheTrueGap)
{
    struct Case
    {
        Polygon a;
        Polygon b;
    };
    // The gaps differ in kind. The first is 500 between two facing edges, the second runs corner
    // to corner over 2000 and 300, squared 4090000, and the third is 400 from a short edge to the
    // middle of a longer one.
    const Case cases[] = {
        {square(0, 0, 1000), rectangle(1500, 200, 2500, 800)},
        {square(0, 0, 1000), rectangle(-3000, 1300, -2000, 5000)},
        {square(0, 0, 1000), square(300, 1400, 200)},
    };
    for (const Case& c : cases)
    {
        // Only the polygon is given here; the search has to find the location itself.
        ClosestPolygonPoint on_a{ConstPolygonRef(c.a)};
        ClosestPolygonPoint on_b{ConstPolygonRef(c.b)};
        PolygonUtils::findSmallestConnection(on_a, on_b);
        // Fatal, because comparing locations below makes sense only once both places are valid.
        ASSERT_TRUE(on_a.isValid());
        ASSERT_TRUE(on_b.isValid());
        // Compared by squared length and not by location, since facing parallel edges have many
        // equally short links.
        EXPECT_EQ(lengthSquared(on_a.location - on_b.location), bruteForceGap2(c.a, c.b));
        EXPECT_EQ(on_a.poly_idx, NO_INDEX);
        EXPECT_TRUE(on_a.poly == ConstPolygonPointer(c.a));
        EXPECT_TRUE(on_b.poly == ConstPolygonPointer(c.b));
    }
}

TEST(PolygonUtilsTest, WalkKeepsInvalidPlacesAndPolygonIndices)
{
    const Polygon a = square(0, 0, 1000);
    const Polygon b = rectangle(1500, 200, 2500, 800);
    // Braces matter here: with parentheses this would declare a function taking a parameter named
    // a.
    ClosestPolygonPoint invalid{ConstPolygonRef(a)};
    ClosestPolygonPoint valid(Point(2500, 800), 2, b, 7);
    // One invalid place is enough to stop the walk, and the valid one must come back unchanged.
    PolygonUtils::walkToNearestSmallestConnection(invalid, valid);
    EXPECT_FALSE(invalid.isValid());
    EXPECT_EQ(valid.location, Point(2500, 800));

    // Start from far corners; the walk finds the 500 um gap and restores both polygon indices.
    ClosestPolygonPoint on_a(Point(0, 1000), 3, a, 4);
    ClosestPolygonPoint on_b(Point(2500, 800), 2, b, 9);
    PolygonUtils::walkToNearestSmallestConnection(on_a, on_b);
    // Any height from 200 to 800 gives the same gap between x = 1000 and x = 1500, so only the
    // length is fixed.
    EXPECT_EQ(lengthSquared(on_a.location - on_b.location), 500 * 500);
    EXPECT_EQ(on_a.poly_idx, 4U);
    EXPECT_EQ(on_b.poly_idx, 9U);

    ClosestPolygonPoint empty_a;
    ClosestPolygonPoint with_b{ConstPolygonRef(b)};
    PolygonUtils::findSmallestConnection(empty_a, with_b);
    // Without a polygon on one side there is no link, so the other place stays without a location
    // too.
    EXPECT_FALSE(with_b.isValid());
}

TEST(PolygonUtilsTest, NextPointWithDistance)
{
    Polygon line;
    for (coord_t x = 0; x <= 5000; x += 1000)
    {
        line.add(Point(x, 0));
    }
    // Reused by the calls below, so each check sees what the latest successful call wrote.
    GivenDistPoint result{Point(0, 0), -1};
    ASSERT_TRUE(PolygonUtils::getNextPointWithDistance(Point(0, 0), 1500, line, 0, 0, result));
    EXPECT_EQ(result.location, Point(1500, 0));
    // The position is the vertex where the segment holding the result starts: 1500 lies between
    // vertices 1 and 2.
    EXPECT_EQ(result.pos, 1);

    // From a point beside the polyline the result lies on it at the asked distance.
    ASSERT_TRUE(PolygonUtils::getNextPointWithDistance(Point(1000, 600), 1000, line, 1, 0, result));
    EXPECT_EQ(result.location.Y, 0);
    // The polyline is 600 below the query, so the point lies sqrt(1000 * 1000 - 600 * 600) = 800
    // along it, at about x = 1800. One unit is allowed for rounding.
    EXPECT_NEAR(static_cast<double>(length(result.location - Point(1000, 600))), 1000.0, 1.0);
    // The circle also cuts the polyline near x = 200, but that is behind the start vertex and must
    // not be returned.
    EXPECT_GT(result.location.X, 1000);

    // Every remaining vertex within the distance: no result, result untouched.
    const GivenDistPoint before = result;
    // The farthest vertex is only 2500 away, so a distance of 40000 is not reached anywhere.
    EXPECT_FALSE(PolygonUtils::getNextPointWithDistance(Point(2500, 0), 40000, line, 0, 0, result));
    EXPECT_EQ(result.location, before.location);

    // Segments shorter than 100 um give midpoints within 99 um of the distance.
    Polygon fine;
    for (coord_t x = 0; x <= 3000; x += 60)
    {
        fine.add(Point(x, 0));
    }
    ASSERT_TRUE(PolygonUtils::getNextPointWithDistance(Point(0, 0), 1000, fine, 0, 0, result));
    // Vertices are multiples of 60, so midpoints are multiples of 30. The segment from 960 to
    // 1020, for example, has its midpoint at 990, well within the tolerance.
    EXPECT_EQ(result.location.X % 30, 0);
    EXPECT_LT(std::abs(length(result.location) - 1000), 100);
}

TEST(PolygonUtilsTest, NextParallelIntersection)
{
    Polygons polygons;
    polygons.add(square(0, 0, 1000));
    const ClosestPolygonPoint start(Point(500, 0), 0, polygons[0], 0);
    // The reference line runs straight up from (500, 0), so the outline is followed until it is
    // 200 to one side. Along the vertex order that is x = 700, against it x = 300, both still on
    // the bottom edge.
    const optional<ClosestPolygonPoint> forward =
        PolygonUtils::getNextParallelIntersection(start, Point(500, 1000), 200, true);
    ASSERT_TRUE(forward);
    EXPECT_EQ(forward->location, Point(700, 0));
    EXPECT_EQ(forward->point_idx, 0U);

    const optional<ClosestPolygonPoint> backward =
        PolygonUtils::getNextParallelIntersection(start, Point(500, 1000), 200, false);
    ASSERT_TRUE(backward);
    EXPECT_EQ(backward->location, Point(300, 0));
    EXPECT_EQ(backward->point_idx, 0U);

    // A thin polygon that never leaves the band of half-width 300 around the line.
    Polygons thin;
    // The sides are only 100 from the line, so a distance of 300 is not met and the result is
    // empty.
    thin.add(rectangle(400, 0, 600, 1000));
    const ClosestPolygonPoint on_thin(Point(500, 0), 0, thin[0], 0);
    EXPECT_FALSE(PolygonUtils::getNextParallelIntersection(on_thin, Point(500, 1000), 300, true));
}

TEST(PolygonUtilsTest, SegmentLength)
{
    Polygons polygons;
    polygons.add(square(0, 0, 1000));
    Polygon triangle;
    triangle.add(Point(0, 0));
    triangle.add(Point(1, 1)); // length 1.41 truncated to 1
    triangle.add(Point(2, 0));
    polygons.add(triangle);
    // The same start and end means once round the whole outline, not a length of 0.
    EXPECT_EQ(PolygonUtils::segmentLength(PolygonsPointIndex(&polygons, 0, 1), PolygonsPointIndex(&polygons, 0, 1)),
              4000);
    // From corner 3 to corner 1 the path wraps past the last vertex: the left edge and then the
    // bottom edge.
    EXPECT_EQ(PolygonUtils::segmentLength(PolygonsPointIndex(&polygons, 0, 3), PolygonsPointIndex(&polygons, 0, 1)),
              2000);
    // The two slanted sides count 1 each and the base 2, which makes 4.
    EXPECT_EQ(PolygonUtils::segmentLength(PolygonsPointIndex(&polygons, 1, 0), PolygonsPointIndex(&polygons, 1, 0)), 4);
}

TEST(PolygonUtilsTest, VertexNormalsAndBoundaryOffsets)
{
    const Polygon sq = square(0, 0, 1000);
    // The normal of a square corner is longer than 10000, so it gives a direction and must be
    // scaled before use. An offset of 100 then becomes 70 on each axis.
    EXPECT_EQ(PolygonUtils::getVertexInwardNormal(sq, 0), Point(10000, 10000));
    EXPECT_EQ(PolygonUtils::getVertexInwardNormal(sq, 2), Point(-10000, -10000));
    // A positive offset points outwards, against the inward normal, and a negative one inwards.
    EXPECT_EQ(PolygonUtils::getBoundaryPointWithOffset(sq, 0, 100), Point(-70, -70));
    EXPECT_EQ(PolygonUtils::getBoundaryPointWithOffset(sq, 0, -100), Point(70, 70));

    // A repeated vertex is skipped when looking for the neighbours.
    Polygon doubled = square(0, 0, 1000);
    // Vertices 1 and 2 are now both (1000, 0). Taken as a neighbour, the copy would give an edge
    // of length 0 with no direction.
    doubled.poly.insert(doubled.poly.begin() + 1, Point(1000, 0));
    EXPECT_EQ(PolygonUtils::getVertexInwardNormal(doubled, 1), Point(-10000, 10000));

    // A spike whose neighbours coincide has no normal; the offset then moves along -X.
    Polygon spike;
    spike.add(Point(0, 0));
    spike.add(Point(1000, 0));
    // Both neighbours of vertex 1 are vertex 0, so the edges run there and back along the same
    // line.
    EXPECT_EQ(PolygonUtils::getVertexInwardNormal(spike, 1), Point(0, 0));
    EXPECT_EQ(PolygonUtils::getBoundaryPointWithOffset(spike, 1, 50), Point(950, 0));
}

TEST(PolygonUtilsTest, SegmentCollisionVisitStopsOnTheFirstHit)
{
    Polygons polygons;
    polygons.add(square(400, -100, 200));
    const PointMatrix to_x_axis(Point(1000, 0));
    bool collides = false;
    PolygonsPointIndex hit;
    // The flag and the hit index are written through the visitor, so both must be declared before
    // it and outlive it. The query segment is passed in already transformed by the same matrix.
    const SegmentCollisionVisit visit{to_x_axis, to_x_axis.apply(Point(0, 0)), to_x_axis.apply(Point(1000, 0)),
                                      collides, &hit};
    // The return value tells the caller whether to go on: true after a miss, false once a
    // collision is found. The miss is tried first, while the flag is still unset, to show that it
    // leaves the flag alone.
    EXPECT_TRUE(visit(PolygonsPointIndex(&polygons, 0, 0))); // bottom edge, below the query segment
    EXPECT_FALSE(collides);
    EXPECT_FALSE(visit(PolygonsPointIndex(&polygons, 0, 1))); // right edge crosses it
    EXPECT_TRUE(collides);
    EXPECT_EQ(hit, PolygonsPointIndex(&polygons, 0, 1));
}

} // namespace lamira
