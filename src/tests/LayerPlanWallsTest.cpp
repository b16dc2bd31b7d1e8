#include <gtest/gtest.h>
#include <vector>

#include "tests/AreasFixture.h"
#include "tests/PlanningFixture.h"
#include "tests/utils/polygonFixtures.h"

namespace lamira
{

namespace
{

/// A planned path as the wall tests compare it.
struct WallPathRecord
{
    const GCodePathConfig* config;
    double flow;
    double speed_factor;
    bool spiralize;
    std::vector<Point> points;
};

} // namespace

class LayerPlanWallsTest : public PlanningFixture
{
  protected:
    const GCodePathConfig wall_config{PrintFeatureType::OuterWall, 400, 200, 1.0,
                                      GCodePathConfig::SpeedDerivatives{30, 1000, 10}};
    const GCodePathConfig bridge_config{
        PrintFeatureType::OuterWall, 400, 200, 1.0, GCodePathConfig::SpeedDerivatives{15, 1000, 10}, true};
    const Polygons square = rectangle(0, 0, 10000, 10000);

    void SetUp() override
    {
        PlanningFixture::SetUp();
        setUpJob(1, 1);
        group().add("retraction_combing", "off");
    }

    const SliceMeshStorage& mesh() const { return storage->meshes[0]; }

    std::vector<WallPathRecord> records(const LayerPlan& plan) const
    {
        std::vector<WallPathRecord> result;
        for (const GCodePath& path : plan.extruder_plans.back().paths)
        {
            result.push_back({path.config, path.flow, path.speed_factor, path.spiralize, path.points});
        }
        return result;
    }

    /// The paths printed with config, in order.
    std::vector<WallPathRecord> extrusions(const LayerPlan& plan, const GCodePathConfig& config) const
    {
        std::vector<WallPathRecord> result;
        for (const WallPathRecord& record : records(plan))
        {
            if (record.config == &config)
            {
                result.push_back(record);
            }
        }
        return result;
    }
};

// Without masks and without a minimum flow a wall is the plain polygon: the same travel, points and
// flows, from the same start vertex.
TEST_F(LayerPlanWallsTest, WallWithoutMasksIsThePlainPolygon)
{
    const std::unique_ptr<LayerPlan> as_wall = makePlan();
    as_wall->addWall(square[0], 2, mesh(), wall_config, bridge_config, nullptr, 0, 0.8f, false);
    const std::unique_ptr<LayerPlan> as_polygon = makePlan();
    as_polygon->addPolygon(square[0], 2, wall_config, nullptr, 0, false, 0.8f, false);

    const std::vector<WallPathRecord> wall_paths = records(*as_wall);
    const std::vector<WallPathRecord> polygon_paths = records(*as_polygon);
    ASSERT_EQ(wall_paths.size(), polygon_paths.size());
    ASSERT_EQ(wall_paths.size(), 2u);
    EXPECT_EQ(wall_paths[0].points, std::vector<Point>{Point(10000, 10000)});
    const std::vector<Point> loop{Point(0, 10000), Point(0, 0), Point(10000, 0), Point(10000, 10000)};
    EXPECT_EQ(wall_paths[1].points, loop);
    EXPECT_EQ(polygon_paths[1].points, loop);
    EXPECT_EQ(wall_paths[1].flow, polygon_paths[1].flow);
    EXPECT_FLOAT_EQ(static_cast<float>(wall_paths[1].flow), 0.8f);
    EXPECT_EQ(*as_wall->last_planned_position, *as_polygon->last_planned_position);
}

// A segment wholly over air and longer than bridge_wall_min_length is one bridge move; the wall
// starts on the first vertex that is supported.
TEST_F(LayerPlanWallsTest, WholeSegmentOverAirIsOneBridgeMove)
{
    const std::unique_ptr<LayerPlan> plan = makePlan();
    plan->bridge_wall_mask = rectangle(-1000, -1000, 11000, 1000);
    plan->addWall(square[0], 0, mesh(), wall_config, bridge_config, nullptr, 0, 1.0f, false);

    const std::vector<WallPathRecord> paths = records(*plan);
    ASSERT_FALSE(paths.empty());
    EXPECT_EQ(paths[0].points, std::vector<Point>{Point(10000, 10000)}) << "start moved off the air";
    const std::vector<WallPathRecord> bridges = extrusions(*plan, bridge_config);
    ASSERT_EQ(bridges.size(), 1u);
    EXPECT_EQ(bridges[0].points, std::vector<Point>{Point(10000, 0)});
    EXPECT_EQ(*plan->last_planned_position, Point(10000, 10000)) << "the wall is closed";
}

// A piece over air shorter than bridge_wall_min_length is printed as ordinary wall; a longer one,
// inside a segment that crosses the mask, is printed with the bridge settings.
TEST_F(LayerPlanWallsTest, BridgePieceInsideASegmentNeedsTheMinimumLength)
{
    for (const char* min_length : {"2.1", "0.5"})
    {
        meshSettings(0).add("bridge_wall_min_length", min_length);
        const std::unique_ptr<LayerPlan> plan = makePlan();
        plan->bridge_wall_mask = rectangle(4000, -500, 5000, 500);
        plan->addWall(square[0], 2, mesh(), wall_config, bridge_config, nullptr, 0, 1.0f, false);
        const std::vector<WallPathRecord> bridges = extrusions(*plan, bridge_config);
        if (std::string(min_length) == "2.1")
        {
            EXPECT_TRUE(bridges.empty());
            continue;
        }
        ASSERT_EQ(bridges.size(), 1u);
        EXPECT_EQ(bridges[0].points, std::vector<Point>{Point(5000, 0)});
    }
}

// After a bridge slower than the wall, the wall regains speed in 1 mm pieces with the missing speed
// shrinking by 0.85 per piece and the flow raised by the inverse of the speed factor.
TEST_F(LayerPlanWallsTest, WallSpeedsUpAgainAfterABridge)
{
    meshSettings(0).add("bridge_wall_min_length", "1");
    const std::unique_ptr<LayerPlan> plan = makePlan();
    plan->bridge_wall_mask = rectangle(-1000, -500, 2000, 500);
    plan->addTravel(Point(0, 0));
    float non_bridge_volume = 100000.0f;
    plan->addWallLine(Point(0, 0), Point(5000, 0), mesh(), wall_config, bridge_config, 1.0f, non_bridge_volume, 1.0,
                      0.0);

    const std::vector<WallPathRecord> bridges = extrusions(*plan, bridge_config);
    ASSERT_EQ(bridges.size(), 1u);
    EXPECT_EQ(bridges[0].points, std::vector<Point>{Point(2000, 0)});
    const std::vector<WallPathRecord> pieces = extrusions(*plan, wall_config);
    ASSERT_EQ(pieces.size(), 3u);
    const double r = 0.5; // bridge speed over wall speed
    const double factors[3] = {r, 1 - (1 - r) * 0.85, 1 - (1 - r) * 0.85 * 0.85};
    for (size_t piece_idx = 0; piece_idx < 3; piece_idx++)
    {
        EXPECT_NEAR(pieces[piece_idx].speed_factor, factors[piece_idx], 1e-9) << piece_idx;
        EXPECT_NEAR(pieces[piece_idx].flow, 1.0 / factors[piece_idx], 1e-6) << piece_idx;
        EXPECT_EQ(pieces[piece_idx].points, std::vector<Point>{Point(3000 + 1000 * piece_idx, 0)});
    }
}

// Lines of at most 5 um are skipped once a mask exists; a 6 um line is printed.
TEST_F(LayerPlanWallsTest, TinyNonBridgeLinesAreSkipped)
{
    for (const coord_t line_length : {5, 6})
    {
        const std::unique_ptr<LayerPlan> plan = makePlan();
        plan->bridge_wall_mask = rectangle(50000, 50000, 60000, 60000);
        plan->addTravel(Point(0, 0));
        float volume = 0;
        plan->addWallLine(Point(0, 0), Point(line_length, 0), mesh(), wall_config, bridge_config, 1.0f, volume, 1.0,
                          0.0);
        EXPECT_EQ(extrusions(*plan, wall_config).size(), line_length == 5 ? 0u : 1u) << line_length;
    }
}

// A line touching the overhang mask is slowed down by wall_overhang_speed_factor.
TEST_F(LayerPlanWallsTest, OverhangingLinesAreSlowedDown)
{
    meshSettings(0).add("wall_overhang_speed_factor", "40");
    const std::unique_ptr<LayerPlan> plan = makePlan();
    plan->overhang_mask = rectangle(9000, -500, 11000, 500);
    plan->addTravel(Point(0, 0));
    float volume = 0;
    plan->addWallLine(Point(0, 0), Point(10000, 0), mesh(), wall_config, bridge_config, 1.0f, volume, 1.0, 0.0);
    plan->addWallLine(Point(10000, 20000), Point(0, 20000), mesh(), wall_config, bridge_config, 1.0f, volume, 1.0, 0.0);
    const std::vector<WallPathRecord> lines = extrusions(*plan, wall_config);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_DOUBLE_EQ(lines[0].speed_factor, 0.4);
    EXPECT_DOUBLE_EQ(lines[1].speed_factor, 1.0);
}

// Segments below wall_min_flow are not printed: a wall whose every segment is too thin plans
// nothing at all, not even its travel or its wipe.
TEST_F(LayerPlanWallsTest, TooThinWallPlansNothing)
{
    meshSettings(0).add("wall_min_flow", "50");
    const std::unique_ptr<LayerPlan> thin = makePlan();
    thin->addWall(square[0], 0, mesh(), wall_config, bridge_config, nullptr, 3000, 0.4f, false);
    EXPECT_TRUE(thin->extruder_plans[0].paths.empty());
    EXPECT_FALSE(thin->last_planned_position);

    const std::unique_ptr<LayerPlan> thick = makePlan();
    thick->addWall(square[0], 0, mesh(), wall_config, bridge_config, nullptr, 3000, 0.6f, false);
    EXPECT_EQ(extrusions(*thick, wall_config).size(), 1u);
}

// The wipe after a wall longer than its perimeter goes round a second time; a wall without length
// still ends.
TEST_F(LayerPlanWallsTest, WipeWrapsRoundAndEndsOnAWallWithoutLength)
{
    const std::unique_ptr<LayerPlan> plan = makePlan();
    plan->addWall(square[0], 0, mesh(), wall_config, bridge_config, nullptr, 45000, 1.0f, false);
    EXPECT_EQ(*plan->last_planned_position, Point(5000, 0));
    EXPECT_TRUE(plan->extruder_plans[0].paths.back().isTravelPath());

    Polygons point;
    point.paths.push_back({{100, 100}, {100, 100}, {100, 100}});
    const std::unique_ptr<LayerPlan> degenerate = makePlan();
    degenerate->addWall(point[0], 0, mesh(), wall_config, bridge_config, nullptr, 500, 1.0f, false);
    EXPECT_EQ(*degenerate->last_planned_position, Point(100, 100));
}

TEST_F(LayerPlanWallsTest, FirstSupportedVertex)
{
    const std::unique_ptr<LayerPlan> plan = makePlan();
    EXPECT_EQ(plan->locateFirstSupportedVertex(square[0], 1), 1u) << "no masks";
    plan->overhang_mask = rectangle(9000, -1000, 11000, 11000); // vertices 1 and 2 hang over air
    EXPECT_EQ(plan->locateFirstSupportedVertex(square[0], 1), 3u);
    EXPECT_EQ(plan->locateFirstSupportedVertex(square[0], 3), 3u);
    plan->bridge_wall_mask = rectangle(-1000, -1000, 9500, 11000); // now every vertex does
    EXPECT_EQ(plan->locateFirstSupportedVertex(square[0], 2), 2u);
}

// A spiral slice starts at the previous layer's seam, runs round this layer's wall and ends on its
// seam vertex; every path carries the spiralize flag. Smoothing keeps the points between the walls.
TEST_F(LayerPlanWallsTest, SpiralSliceFromThePreviousSeamToThisSeam)
{
    const Polygons last_wall = rectangle(100, 100, 10100, 10100);
    for (const char* smooth : {"false", "true"})
    {
        group().add("smooth_spiralized_contours", smooth);
        const std::unique_ptr<LayerPlan> plan = makePlan();
        plan->spiralizeWallSlice(wall_config, square[0], last_wall[0], 1, 1);
        const std::vector<WallPathRecord> paths = records(*plan);
        ASSERT_EQ(paths.size(), 2u) << smooth;
        EXPECT_EQ(paths[0].points, std::vector<Point>{Point(10100, 100)});
        const std::vector<Point>& points = paths[1].points;
        EXPECT_TRUE(paths[1].spiralize);
        ASSERT_EQ(points.size(), 4u);
        EXPECT_EQ(points.back(), Point(10000, 0)) << "ends on the seam vertex";
        if (std::string(smooth) == "false")
        {
            EXPECT_EQ(points, (std::vector<Point>{Point(10000, 10000), Point(0, 10000), Point(0, 0), Point(10000, 0)}));
            continue;
        }
        for (const Point& p : points)
        {
            EXPECT_GE(p.X, 0);
            EXPECT_LE(p.X, 10100);
            EXPECT_GE(p.Y, 0);
            EXPECT_LE(p.Y, 10100);
        }
        EXPECT_NE(points[0], Point(10000, 10000)) << "the first point still leans on the previous wall";
    }

    const std::unique_ptr<LayerPlan> empty = makePlan();
    empty->spiralizeWallSlice(wall_config, square[0], square[0], 0, -1);
    EXPECT_EQ(records(*empty)[0].points, std::vector<Point>{Point(0, 0)}) << "no previous seam: this wall's seam";
}

} // namespace lamira
