#include <gtest/gtest.h>
#include <memory>

#include "pathPlanning/Comb.h"
#include "tests/PlanningFixture.h"
#include "tests/pathPlanning/CombingGeometry.h"
#include "tests/utils/polygonFixtures.h"

namespace lamira
{

/*
 * Routes on layer 1 of one mesh whose parts are squares filled in by hand. The comb boundaries are
 * each part shrunk by 400 um (minimum) and 800 um (preferred); the comb boundary offset is 800 um and
 * the travel avoid distance 625 um, so that parts whose crossings lie more than 2 * 1425 um apart are
 * travelled between round the other parts.
 */
class CombTest : public PlanningFixture
{
  protected:
    static constexpr coord_t offset = 800;
    static constexpr coord_t avoid_distance = 625;
    static constexpr coord_t move_inside_distance = 400;

    Polygons minimum;
    Polygons preferred;
    Polygons outlines; //!< what the outside boundary is made of

    void SetUp() override
    {
        PlanningFixture::SetUp();
        setUpJob(1, 1);
    }

    /// A part of the layer with two walls; its comb boundaries are its outline shrunk by 400 um and by
    /// preferred_depth.
    void addPart(coord_t x0, coord_t y0, coord_t x1, coord_t y1, coord_t preferred_depth = 800)
    {
        SliceLayerPart part;
        part.outline.add(rectangle(x0, y0, x1, y1));
        part.print_outline = part.outline;
        part.insets.push_back(part.outline.offset(-200));
        part.insets.push_back(part.outline.offset(-600));
        storage->meshes[0].layers[1].parts.push_back(part);
        outlines.add(part.outline);
        minimum.add(part.outline.offset(-400));
        preferred.add(part.outline.offset(-static_cast<int>(preferred_depth)));
    }

    std::unique_ptr<Comb> makeComb()
    {
        return std::unique_ptr<Comb>(
            new Comb(*storage, 1, minimum, preferred, offset, avoid_distance, move_inside_distance));
    }

    struct Result
    {
        bool combed;
        CombPaths paths;
    };

    Result calc(Comb& comb, Point start, Point end, bool start_inside = true, bool end_inside = true,
                coord_t max_ignored = 0)
    {
        Result result;
        result.combed =
            comb.calc(slice.scene.extruders[0], start, end, result.paths, start_inside, end_inside, max_ignored);
        return result;
    }
};

TEST_F(CombTest, ShortTravelIsCombedWithoutLegs)
{
    addPart(0, 0, 10000, 10000);
    const std::unique_ptr<Comb> comb = makeComb();
    const Result result = calc(*comb, Point(2000, 2000), Point(2700, 2500), true, true, 1000);
    EXPECT_TRUE(result.combed);
    EXPECT_TRUE(result.paths.empty());
}

TEST_F(CombTest, TravelInsideOnePartIsOneLegThatStaysInside)
{
    // An L-shaped part: the straight line between the arms' ends leaves the part.
    SliceLayerPart part;
    Polygon l_shape;
    for (const Point& p :
         {Point(0, 0), Point(20000, 0), Point(20000, 5000), Point(5000, 5000), Point(5000, 20000), Point(0, 20000)})
    {
        l_shape.add(p);
    }
    part.outline.add(l_shape);
    part.print_outline = part.outline;
    storage->meshes[0].layers[1].parts.push_back(part);
    minimum = part.outline.offset(-400);
    preferred = part.outline.offset(-800);
    const std::unique_ptr<Comb> comb = makeComb();
    const Result result = calc(*comb, Point(18000, 2500), Point(2500, 18000));
    ASSERT_TRUE(result.combed);
    ASSERT_EQ(result.paths.size(), 1u);
    EXPECT_FALSE(result.paths.through_air);
    EXPECT_FALSE(result.paths[0].cross_boundary);
    const CombPath& leg = result.paths[0];
    EXPECT_EQ(leg.front(), Point(18000, 2500));
    EXPECT_EQ(leg.back(), Point(2500, 18000));
    for (size_t idx = 1; idx < leg.size(); idx++)
    {
        EXPECT_FALSE(test::crossesOutline(preferred, leg[idx - 1], leg[idx])) << idx;
    }
}

// Raft layers give their line spacing as the comb boundary offset; a spacing of 0 must still give
// usable segment grids.
TEST_F(CombTest, ZeroBoundaryOffsetStillCombsRoundAHole)
{
    SliceLayerPart part;
    part.outline.add(rectangle(0, 0, 20000, 20000));
    part.outline.paths.push_back(squareHolePath(5000, 5000, 15000, 15000));
    part.print_outline = part.outline;
    storage->meshes[0].layers[1].parts.push_back(part);
    minimum = part.outline.offset(-400);
    preferred = part.outline.offset(-800);
    Comb comb(*storage, 1, minimum, preferred, 0, 0, move_inside_distance);
    const Result result = calc(comb, Point(10000, 2500), Point(10000, 17500));
    ASSERT_TRUE(result.combed);
    ASSERT_EQ(result.paths.size(), 1u);
    const CombPath& leg = result.paths[0];
    ASSERT_GT(leg.size(), 2u) << "round the hole";
    for (size_t idx = 1; idx < leg.size(); idx++)
    {
        EXPECT_FALSE(test::crossesOutline(preferred, leg[idx - 1], leg[idx])) << idx;
    }
}

TEST_F(CombTest, PartsJoinedOnlyInTheMinimumBoundaryAreCombedThroughTheNeck)
{
    // Two squares joined by a 2 mm neck: one part of the minimum boundary, two of the preferred one.
    addPart(0, 0, 10000, 10000);
    addPart(20000, 0, 30000, 10000);
    minimum = minimum.unionPolygons(rectangle(9000, 4000, 21000, 6000));
    const std::unique_ptr<Comb> comb = makeComb();
    const Result result = calc(*comb, Point(5000, 8000), Point(25000, 8000));
    ASSERT_TRUE(result.combed);
    ASSERT_EQ(result.paths.size(), 1u);
    EXPECT_FALSE(result.paths.through_air);
    const CombPath& leg = result.paths[0];
    EXPECT_EQ(leg.front(), Point(5000, 8000));
    EXPECT_EQ(leg.back(), Point(25000, 8000));
    ASSERT_GT(leg.size(), 2u);
    for (size_t idx = 1; idx < leg.size(); idx++)
    {
        EXPECT_FALSE(test::crossesOutline(minimum, leg[idx - 1], leg[idx])) << idx;
    }
}

TEST_F(CombTest, ZHopOnEveryRetractionGivesUpBetweenParts)
{
    train(0).add("retraction_hop_enabled", "true");
    addPart(0, 0, 10000, 10000);
    addPart(30000, 0, 40000, 10000);
    const std::unique_ptr<Comb> comb = makeComb();
    const Result between = calc(*comb, Point(5000, 5000), Point(35000, 5000));
    EXPECT_FALSE(between.combed);
    EXPECT_TRUE(between.paths.empty());
    // Inside one part it still combs.
    EXPECT_TRUE(calc(*comb, Point(2000, 2000), Point(8000, 8000)).combed);
}

TEST_F(CombTest, CloseOutsidePointsAreOneStraightLegThroughAir)
{
    addPart(0, 0, 10000, 10000);
    addPart(13000, 0, 13400, 10000); // a strip too thin for a comb boundary
    const std::unique_ptr<Comb> comb = makeComb();
    struct Case
    {
        Point start;
        Point end;
        bool crosses; //!< the straight move passes over the strip's outline grown by the avoid distance
    };
    const Case cases[] = {
        {Point(11000, 5000), Point(11000, 7000), false},
        {Point(12000, 5000), Point(14500, 5000), true},
    };
    for (const Case& test_case : cases)
    {
        const Result result = calc(*comb, test_case.start, test_case.end, false, false);
        ASSERT_TRUE(result.combed);
        ASSERT_EQ(result.paths.size(), 1u);
        EXPECT_TRUE(result.paths.through_air);
        EXPECT_EQ(result.paths[0], (std::vector<Point>{test_case.start, test_case.end}));
        EXPECT_EQ(result.paths[0].cross_boundary, test_case.crosses) << test_case.start;
    }
}

TEST_F(CombTest, FarPartsAreReachedRoundThePartsBetween)
{
    addPart(0, 0, 10000, 10000);
    addPart(15000, -10000, 25000, 20000); // in the way, taller than both others
    addPart(30000, 0, 40000, 10000);
    const Polygons obstacle = rectangle(15000, -10000, 25000, 20000);
    const Point start(5000, 5000);
    const Point end(35000, 5000);
    const std::unique_ptr<Comb> comb = makeComb();
    const Result result = calc(*comb, start, end);
    ASSERT_TRUE(result.combed);
    ASSERT_EQ(result.paths.size(), 3u);
    EXPECT_TRUE(result.paths.through_air);
    EXPECT_EQ(result.paths[0].front(), start);
    EXPECT_EQ(result.paths[2].back(), end);
    // Out of the start part, round the middle part through air, into the end part.
    EXPECT_TRUE(outlines[0].offset(0).inside(result.paths[0].back()));
    EXPECT_TRUE(outlines[2].offset(0).inside(result.paths[2].front()));
    const CombPath& air = result.paths[1];
    for (size_t idx = 1; idx < air.size(); idx++)
    {
        EXPECT_FALSE(test::crossesOutline(obstacle, air[idx - 1], air[idx])) << idx;
    }
    EXPECT_FALSE(test::crossesOutline(obstacle, result.paths[0].back(), air.front()));
    EXPECT_FALSE(test::crossesOutline(obstacle, air.back(), result.paths[2].front()));

    // Without avoiding other parts the air leg is the straight pair of crossings, marked as crossing.
    train(0).add("travel_avoid_other_parts", "false");
    const std::unique_ptr<Comb> straight_comb = makeComb();
    const Result straight = calc(*straight_comb, start, end);
    ASSERT_TRUE(straight.combed);
    ASSERT_EQ(straight.paths.size(), 3u);
    EXPECT_EQ(straight.paths[1].size(), 2u);
    EXPECT_TRUE(straight.paths[1].cross_boundary);
    EXPECT_EQ(straight.paths[1].front(), straight.paths[0].back());
    EXPECT_EQ(straight.paths[1].back(), straight.paths[2].front());
    EXPECT_TRUE(test::crossesOutline(obstacle, straight.paths[1].front(), straight.paths[1].back()));
}

TEST_F(CombTest, ALongCrossingFailsOnlyWhenObstaclesMustBeAvoided)
{
    // The start part's comb boundary lies 5 mm inside its outline: no crossing of it to the outside
    // boundary is within sqrt(2) * 1425 um.
    addPart(0, 0, 20000, 20000, 5000);
    addPart(40000, 0, 50000, 10000);
    const Point start(10000, 10000);
    const Point end(45000, 5000);
    const std::unique_ptr<Comb> comb = makeComb();
    const Result kept = calc(*comb, start, end);
    EXPECT_TRUE(kept.combed);
    EXPECT_TRUE(kept.paths.through_air);

    train(0).add("retraction_hop_enabled", "true");
    train(0).add("retraction_hop_only_when_collides", "true");
    const std::unique_ptr<Comb> failing_comb = makeComb();
    EXPECT_FALSE(calc(*failing_comb, start, end).combed);
}

} // namespace lamira
