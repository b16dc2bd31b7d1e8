#include <gtest/gtest.h>

#include "polygonFixtures.h"
#include "utils/polygon.h"

namespace lamira
{

namespace
{

Polygons of(std::initializer_list<ClipperLib::Path> paths)
{
    return Polygons(ClipperLib::Paths(paths));
}

ClipperLib::Path simplified(ClipperLib::Path path, int smallest_line_segment_squared = 100,
                            int allowed_error_distance_squared = 25)
{
    PolygonRef(path).simplify(smallest_line_segment_squared, allowed_error_distance_squared);
    return path;
}

} // namespace

TEST(PolygonSimplifyTest, VertexNearTheMiddleOfASide)
{
    // Squared deviation 9 is below 25 and goes; 36 is not and stays.
    EXPECT_EQ(simplified({Point(0, 0), Point(5000, -3), Point(10000, 0), Point(10000, 10000), Point(0, 10000)}),
              squarePath(0, 0, 10000, 10000));
    const ClipperLib::Path six_off{Point(0, 0), Point(5000, -6), Point(10000, 0), Point(10000, 10000), Point(0, 10000)};
    EXPECT_EQ(simplified(six_off), six_off);
    // A squared deviation exactly equal to the allowed error is not below it: the vertex stays.
    const ClipperLib::Path five_off{Point(0, 0), Point(5000, -5), Point(10000, 0), Point(10000, 10000),
                                    Point(0, 10000)};
    EXPECT_EQ(simplified(five_off), five_off);
    EXPECT_EQ(simplified({Point(0, 0), Point(5000, -4), Point(10000, 0), Point(10000, 10000), Point(0, 10000)}),
              squarePath(0, 0, 10000, 10000));
}

TEST(PolygonSimplifyTest, SmallStepKeepsItsCornersWhenOneLegIsLong)
{
    // A step of h micrometres at (0, 0): the corners (0, h) and (0, 0) each have one leg of h (short)
    // and one of 10 mm. Point 0 is looked at again in the second pass, with the short leg to the last
    // point: one short leg is no reason to drop a corner, only its deviation h from the line between
    // its neighbours is. h = 9 and h = 5 (squared 25, exactly the allowed error) keep both corners;
    // h = 4 drops (0, 4) in the first pass and then (0, 0), 2 off the line from (-10000, 4).
    const auto step = [](coord_t h)
    {
        return ClipperLib::Path{Point(0, 0),          Point(10000, 0),  Point(10000, 10000),
                                Point(-10000, 10000), Point(-10000, h), Point(0, h)};
    };
    EXPECT_EQ(simplified(step(9)), step(9));
    EXPECT_EQ(simplified(step(5)), step(5));
    EXPECT_EQ(simplified(step(4)),
              (ClipperLib::Path{Point(10000, 0), Point(10000, 10000), Point(-10000, 10000), Point(-10000, 4)}));
}

TEST(PolygonSimplifyTest, TinyAndShortPolygonsAreCleared)
{
    EXPECT_TRUE(simplified({Point(0, 0), Point(3, 0), Point(0, 3)}).empty());
    EXPECT_TRUE(simplified({Point(0, 0), Point(1000, 0)}).empty());
    EXPECT_TRUE(simplified({}).empty());
}

TEST(PolygonSimplifyTest, SpikeBeyondItsNeighboursIsKept)
{
    // (10004, 0) projects beyond the segment to (10000, 0): kept despite a deviation of only 4.
    const ClipperLib::Path result =
        simplified({Point(0, 0), Point(10004, 0), Point(10000, 0), Point(10000, 10000), Point(0, 10000)});
    EXPECT_EQ(result, (ClipperLib::Path{Point(0, 0), Point(10004, 0), Point(10000, 10000), Point(0, 10000)}));

    // The same in the second pass, where point 0 is looked at between the last point and point 1: the
    // square's top side runs (2000, 0), (1000, 0), (1003, 1), (994, 0). (1003, 1) projects before
    // (1000, 0), 3 um back along the side (squared deviation 10, below both limits), with a short leg
    // (squared 10) to (1000, 0) and a long one (82) to (994, 0): a spike, kept; so is every corner.
    const ClipperLib::Path stepping_back{Point(1003, 1),     Point(994, 0),  Point(994, -1000),
                                         Point(2000, -1000), Point(2000, 0), Point(1000, 0)};
    EXPECT_EQ(simplified(stepping_back), stepping_back);
}

TEST(PolygonSimplifyTest, RepeatedAndCollinearPointsGo)
{
    EXPECT_EQ(simplified({Point(0, 0), Point(0, 0), Point(5000, 0), Point(10000, 0), Point(10000, 10000),
                          Point(10000, 10000), Point(0, 10000)}),
              squarePath(0, 0, 10000, 10000));
}

TEST(PolygonSimplifyTest, DenseCircleKeepsItsShape)
{
    // 2000 points on a 5 mm circle: segments of 15 um, deviations well below 5 um.
    ClipperLib::Path circle;
    for (int i = 0; i < 2000; ++i)
    {
        const double angle = 2 * M_PI * i / 2000;
        circle.emplace_back(static_cast<coord_t>(5000 * std::cos(angle)), static_cast<coord_t>(5000 * std::sin(angle)));
    }
    const double area_before = ClipperLib::Area(circle);
    const ClipperLib::Path result = simplified(circle);
    EXPECT_LT(result.size(), circle.size());
    EXPECT_GE(result.size(), 3u);
    EXPECT_NEAR(ClipperLib::Area(result), area_before, area_before * 0.01);
    for (const Point& p : result)
    {
        EXPECT_NEAR(static_cast<double>(length(p)), 5000.0, 6.0) << p;
    }
}

TEST(PolygonSimplifyTest, PolygonsSimplifyRemovesCollapsedPolygons)
{
    Polygons polys =
        of({{Point(0, 0), Point(3, 0), Point(0, 3)}, squarePath(0, 0, 10000, 10000), {Point(0, 0), Point(1, 1)}});
    polys.simplify();
    ASSERT_EQ(polys.size(), 1u);
    EXPECT_EQ(*polys[0], squarePath(0, 0, 10000, 10000));
}

TEST(PolygonSimplifyTest, RemoveDegenerateVerts)
{
    Polygons polys = of({{Point(0, 0), Point(10, 0), Point(20, 0), Point(10, 0), Point(10, 10)}});
    polys.removeDegenerateVerts();
    ASSERT_EQ(polys.size(), 1u);
    EXPECT_EQ(*polys[0], (ClipperLib::Path{Point(0, 0), Point(10, 0), Point(10, 10)}));

    Polygons repeated = of({{Point(0, 0), Point(10, 0), Point(10, 0), Point(10, 10), Point(0, 10)}});
    repeated.removeDegenerateVerts();
    EXPECT_EQ(*repeated[0], squarePath(0, 0, 10, 10));

    // A spike with legs (3, 4) and (-3, -4) is found: dot -25 equals minus the lengths' product 5 * 5.
    Polygons whole_spike = of({{Point(0, 0), Point(10, 10), Point(13, 14), Point(10, 10), Point(0, 10)}});
    whole_spike.removeDegenerateVerts();
    EXPECT_EQ(*whole_spike[0], (ClipperLib::Path{Point(0, 0), Point(10, 10), Point(0, 10)}));

    // Legs (1, 1) and (-1, -1): dot -2 against the truncated lengths' product 1, so not detected.
    const ClipperLib::Path diagonal_spike{Point(0, 0), Point(10, 10), Point(11, 11), Point(10, 10), Point(0, 10)};
    Polygons undetected = of({diagonal_spike});
    undetected.removeDegenerateVerts();
    ASSERT_EQ(undetected.size(), 1u);
    EXPECT_EQ(*undetected[0], diagonal_spike);
}

TEST(PolygonSimplifyTest, RemoveDegenerateVertsDropsCollapsedPolygons)
{
    Polygons polys = of({{Point(0, 0), Point(10, 0), Point(20, 0), Point(10, 0)}, squarePath(0, 0, 5, 5), {}});
    polys.removeDegenerateVerts();
    ASSERT_EQ(polys.size(), 2u);
    EXPECT_TRUE(polys[0].empty()); // the empty polygon is unchanged and took the freed slot
    EXPECT_EQ(*polys[1], squarePath(0, 0, 5, 5));
}

TEST(PolygonSimplifyTest, RemoveSmallAreasJudgesHolesByTheirOwnArea)
{
    Polygons polys = of({squarePath(0, 0, 1000, 500), squareHolePath(0, 0, 1000, 500), squarePath(0, 0, 1000, 1000),
                         squareHolePath(0, 0, 2000, 1000)});
    polys.removeSmallAreas(1.0);
    ASSERT_EQ(polys.size(), 2u);
    EXPECT_DOUBLE_EQ(std::abs(polys[0].area()) + std::abs(polys[1].area()), 3000000.0);
}

TEST(PolygonSimplifyTest, RemoveMatchingPolygons)
{
    const ClipperLib::Path square = squarePath(0, 0, 1000, 1000);
    // The same square starting at its second point, each point moved by at most 10.
    const ClipperLib::Path rotated_jittered{Point(1005, 3), Point(998, 1008), Point(2, 994), Point(-4, 4)};
    const ClipperLib::Path reversed{Point(0, 1000), Point(1000, 1000), Point(1000, 0), Point(0, 0)};
    const ClipperLib::Path too_far{Point(1011, 0), Point(1000, 1000), Point(0, 1000), Point(0, 0)};

    EXPECT_TRUE(of({square}).remove(of({rotated_jittered}), 10).empty());
    EXPECT_EQ(of({square}).remove(of({reversed}), 10).size(), 1u);
    EXPECT_EQ(of({square}).remove(of({too_far}), 10).size(), 1u);
    EXPECT_EQ(of({square}).remove(of({{Point(0, 0), Point(1000, 0), Point(1000, 1000)}}), 10).size(), 1u);

    const Polygons kept = of({square, squarePath(5000, 0, 6000, 1000), {}}).remove(of({square}), 0);
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(*kept[0], squarePath(5000, 0, 6000, 1000));
    EXPECT_TRUE(kept[1].empty());
}

} // namespace lamira
