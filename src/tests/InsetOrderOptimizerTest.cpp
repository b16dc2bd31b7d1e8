#include <array>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "InsetOrderOptimizer.h"
#include "tests/EmissionFixture.h"

namespace lamira
{

namespace
{

/// A wall with a name for the messages, e.g. "H1_0": the outermost wall round hole 1.
struct NamedWall
{
    std::string name;
    size_t level;
    ClipperLib::Path path;
};

/// A wall d into the material from the square (x0, y0)-(x1, y1): the square shrunk by d, or for a
/// hole grown by d (and wound as a hole).
ClipperLib::Path square(coord_t x0, coord_t y0, coord_t x1, coord_t y1, coord_t d, bool hole)
{
    return hole ? squareHolePath(x0 - d, y0 - d, x1 + d, y1 + d) : squarePath(x0 + d, y0 + d, x1 - d, y1 - d);
}

/// A 30 x 20 mm part with two 5 x 10 mm holes and three walls 400 um apart round every outline.
std::vector<NamedWall> twoHoleWalls()
{
    std::vector<NamedWall> walls;
    for (size_t level = 0; level < 3; level++)
    {
        const coord_t d = 200 + 400 * static_cast<coord_t>(level);
        const std::string suffix = "_" + std::to_string(level);
        walls.push_back({"O" + suffix, level, square(0, 0, 30000, 20000, d, false)});
        walls.push_back({"H1" + suffix, level, square(5000, 5000, 10000, 15000, d, true)});
        walls.push_back({"H2" + suffix, level, square(20000, 5000, 25000, 15000, d, true)});
    }
    return walls;
}

/// Two holes 600 um apart: their outermost walls are separate, the deeper walls round both are one.
std::vector<NamedWall> closeHoleWalls()
{
    std::vector<NamedWall> walls = {
        {"O_0", 0, square(0, 0, 30000, 20000, 200, false)},
        {"H1_0", 0, square(5000, 5000, 9000, 15000, 200, true)},
        {"H2_0", 0, square(9600, 5000, 13600, 15000, 200, true)},
        {"O_1", 1, square(0, 0, 30000, 20000, 600, false)},
        {"M_1", 1, square(5000, 5000, 13600, 15000, 600, true)},
        {"O_2", 2, square(0, 0, 30000, 20000, 1000, false)},
        {"M_2", 2, square(5000, 5000, 13600, 15000, 1000, true)},
    };
    return walls;
}

/// An edge without direction: the coordinates of its two ends, the smaller end first.
using Edge = std::array<coord_t, 4>;

Edge edgeOf(const Point& a, const Point& b)
{
    const bool a_first = a.X < b.X || (a.X == b.X && a.Y < b.Y);
    return a_first ? Edge{a.X, a.Y, b.X, b.Y} : Edge{b.X, b.Y, a.X, a.Y};
}

/// The walls in the order their edges were extruded, each named once per run of edges; every
/// extruded edge is counted in edge_counts.
std::vector<std::string> printedWalls(const LayerPlan& plan, const std::vector<NamedWall>& walls,
                                      std::map<Edge, int>& edge_counts)
{
    std::map<Edge, std::string> wall_of_edge;
    for (const NamedWall& wall : walls)
    {
        for (size_t idx = 0; idx < wall.path.size(); idx++)
        {
            wall_of_edge[edgeOf(wall.path[idx], wall.path[(idx + 1) % wall.path.size()])] = wall.name;
        }
    }
    std::vector<std::string> order;
    Point position(0, 0);
    for (const ExtruderPlan& extruder_plan : plan.extruder_plans)
    {
        for (const GCodePath& path : extruder_plan.paths)
        {
            for (const Point& point : path.points)
            {
                if (!path.isTravelPath() && point != position)
                {
                    const Edge edge = edgeOf(position, point);
                    edge_counts[edge]++;
                    const auto found = wall_of_edge.find(edge);
                    const std::string name = found == wall_of_edge.end() ? "?" : found->second;
                    if (order.empty() || order.back() != name)
                    {
                        order.push_back(name);
                    }
                }
                position = point;
            }
        }
    }
    return order;
}

} // namespace

class InsetOrderOptimizerTest : public EmissionFixture
{
  protected:
    std::vector<NamedWall> walls;

    void SetUp() override
    {
        EmissionFixture::SetUp();
        group().add("adhesion_type", "skirt");
        meshSettings(0).add("wall_line_count", "3");
        writer.setConfigRetraction(*storage);
        writer.setConfigFanSpeedLayerTime();
        for (size_t layer_nr = 0; layer_nr < 5; layer_nr++)
        {
            mesh().layers[layer_nr].print_z = 200 * static_cast<coord_t>(layer_nr + 1);
            mesh().layers[layer_nr].thickness = 200;
        }
    }

    /// The part of the given walls, on every layer.
    void setWalls(std::vector<NamedWall> named_walls)
    {
        walls = std::move(named_walls);
        SliceLayerPart part;
        part.outline.add(rectangle(0, 0, 30000, 20000));
        for (const NamedWall& wall : walls)
        {
            if (part.insets.size() <= wall.level)
            {
                part.insets.resize(wall.level + 1);
            }
            part.insets[wall.level].paths.push_back(wall.path);
        }
        part.boundary_box = AABB(part.outline);
        for (SliceLayer& layer : mesh().layers)
        {
            layer.parts = {part};
        }
    }

    /// The walls of the part on the layer in the order planned by the extruders one after the other;
    /// every wall edge must be extruded once.
    std::vector<std::string> planWalls(LayerIndex layer_nr, const std::vector<size_t>& extruders = {0})
    {
        const std::unique_ptr<LayerPlan> plan = makePlan(layer_nr);
        const SliceLayerPart& part = mesh().layers[layer_nr].parts[0];
        for (const size_t extruder_nr : extruders)
        {
            EXPECT_TRUE(writer.processInsets(*storage, *plan, mesh(), extruder_nr, configs(*plan), part))
                << extruder_nr;
        }
        std::map<Edge, int> edge_counts;
        const std::vector<std::string> order = printedWalls(*plan, walls, edge_counts);
        size_t wall_edges = 0;
        for (const NamedWall& wall : walls)
        {
            wall_edges += wall.path.size();
        }
        EXPECT_EQ(edge_counts.size(), wall_edges) << "every wall edge and nothing else is extruded";
        for (const auto& edge_count : edge_counts)
        {
            EXPECT_EQ(edge_count.second, 1) << "(" << edge_count.first[0] << ", " << edge_count.first[1] << ") - ("
                                            << edge_count.first[2] << ", " << edge_count.first[3] << ")";
        }
        return order;
    }
};

TEST_F(InsetOrderOptimizerTest, WorthwhileForSeveralLevelsOrSeveralWallsOnly)
{
    struct Case
    {
        const char* enabled;
        std::vector<size_t> walls_per_level;
        bool worthwhile;
    };
    const Case cases[] = {
        {"true", {}, false},    {"true", {1}, false},     {"true", {2}, true},
        {"true", {1, 1}, true}, {"false", {2, 2}, false},
    };
    for (const Case& test_case : cases)
    {
        meshSettings(0).add("optimize_wall_printing_order", test_case.enabled);
        SliceLayerPart part;
        for (const size_t count : test_case.walls_per_level)
        {
            part.insets.emplace_back();
            for (size_t idx = 0; idx < count; idx++)
            {
                part.insets.back().paths.push_back(squarePath(0, 0, 1000, 1000));
            }
        }
        EXPECT_EQ(InsetOrderOptimizer::optimizingInsetsIsWorthwhile(mesh(), part), test_case.worthwhile)
            << test_case.walls_per_level.size();
    }
}

TEST_F(InsetOrderOptimizerTest, InnerWallsFirstHoleByHoleThenThePart)
{
    setWalls(twoHoleWalls());
    EXPECT_EQ(planWalls(1),
              (std::vector<std::string>{"H1_2", "H1_1", "H1_0", "H2_2", "H2_1", "H2_0", "O_2", "O_1", "O_0"}));
}

TEST_F(InsetOrderOptimizerTest, OuterWallsFirstOnRequestAndOnTheBrimLayer)
{
    setWalls(twoHoleWalls());
    const std::vector<std::string> outer_first = {"O_0", "H1_0", "H1_1", "H1_2", "H2_0", "H2_1", "H2_2", "O_1", "O_2"};
    meshSettings(0).add("outer_inset_first", "true");
    EXPECT_EQ(planWalls(1), outer_first);
    meshSettings(0).add("outer_inset_first", "false");
    group().add("adhesion_type", "brim");
    EXPECT_EQ(planWalls(0), outer_first);
    EXPECT_EQ(planWalls(1).front(), "H1_2"); // the brim only turns the first layer round
    group().add("adhesion_type", "skirt");
    EXPECT_EQ(planWalls(0).front(), "H1_2");
}

TEST_F(InsetOrderOptimizerTest, AWallRoundTwoHolesGoesWithTheFirstHoleOrWithTheLast)
{
    setWalls(closeHoleWalls());
    // Inner walls first: with the first hole that finds it.
    EXPECT_EQ(planWalls(1), (std::vector<std::string>{"M_2", "M_1", "H1_0", "H2_0", "O_2", "O_1", "O_0"}));
    // Outer walls first: left to the last hole next to it.
    meshSettings(0).add("outer_inset_first", "true");
    EXPECT_EQ(planWalls(1), (std::vector<std::string>{"O_0", "H1_0", "H2_0", "M_1", "M_2", "O_1", "O_2"}));
}

TEST_F(InsetOrderOptimizerTest, SeamAtTheBackVisitsTheHoleNearestTheSeamLast)
{
    // The seam position at the left of the part's top edge: hole 1 is nearest, so it comes last.
    meshSettings(0).add("z_seam_type", "back");
    meshSettings(0).add("z_seam_x", "0");
    meshSettings(0).add("z_seam_y", "100");
    setWalls(twoHoleWalls());
    EXPECT_EQ(planWalls(1),
              (std::vector<std::string>{"H2_2", "H2_1", "H2_0", "H1_2", "H1_1", "H1_0", "O_2", "O_1", "O_0"}));
}

// Outer and inner walls by different extruders: each plans its own walls in the same order, and an
// extruder that prints no wall plans nothing.
TEST_F(InsetOrderOptimizerTest, EachExtruderPlansOnlyItsOwnWalls)
{
    setWalls(twoHoleWalls());
    meshSettings(0).add("wall_x_extruder_nr", "1");
    // The second extruder starts where the first left off, next to hole 2.
    EXPECT_EQ(planWalls(1, {0, 1}),
              (std::vector<std::string>{"H1_0", "H2_0", "O_0", "H2_2", "H2_1", "H1_2", "H1_1", "O_2", "O_1"}));

    meshSettings(0).add("wall_x_extruder_nr", "0");
    const std::unique_ptr<LayerPlan> plan = makePlan(1);
    EXPECT_FALSE(writer.processInsets(*storage, *plan, mesh(), 1, configs(*plan), mesh().layers[1].parts[0]));
    for (const ExtruderPlan& extruder_plan : plan->extruder_plans)
    {
        EXPECT_TRUE(extruder_plan.paths.empty());
    }
}

} // namespace lamira
