#include <gtest/gtest.h>
#include <string>
#include <utility>

#include "FffPolygonGenerator.h"
#include "tests/SkinFixture.h"
#include "tests/infill/infillFixtures.h"

namespace lamira
{

/// A 20 mm square of three layers with two walls; the outer wall lies 0.2 mm inside the outline.
class FuzzySkinTest : public SkinFixture
{
  protected:
    FffPolygonGenerator generator;

    void SetUp() override
    {
        SkinFixture::SetUp();
        set("magic_fuzzy_skin_thickness", "0.3");
        set("magic_fuzzy_skin_point_dist", "0.8");
        set("adhesion_type", "none");
        set("magic_mesh_surface_mode", "normal");
        makeMesh(3);
        addParts(0, 2, square());
    }

    static Polygons square() { return rectangle(0, 0, 20000, 20000); }

    static Polygons outerWall() { return square().offset(-200); }

    Polygons fuzzed(size_t layer_nr = 1) const { return mesh->layers[layer_nr].parts[0].insets[0]; }
};

TEST_F(FuzzySkinTest, OuterWallPointsMoveWithinTheFuzzinessAndStayClosed)
{
    generator.processFuzzyWalls(*mesh);
    const Polygons wall = outerWall();
    for (size_t layer_nr = 0; layer_nr < 3; ++layer_nr)
    {
        const Polygons result = fuzzed(layer_nr);
        ASSERT_EQ(result.size(), 1u);
        // 80 mm at 0.6 to 1.0 mm apart.
        EXPECT_GT(result[0].size(), 80u);
        EXPECT_LT(result[0].size(), 134u);
        size_t moved = 0;
        for (const Point& p : result[0])
        {
            const double distance = distanceToBoundary(p, wall);
            EXPECT_LE(distance, 300.5);
            moved += distance > 1 ? 1 : 0;
        }
        EXPECT_GT(moved, result[0].size() / 2);
        // Still one closed loop around the same area, and point to point never farther than the spacing
        // allows (1 mm along plus the sideways pushes, plus a corner).
        EXPECT_NEAR(result.area(), wall.area(), 0.02 * wall.area());
        for (size_t idx = 0; idx < result[0].size(); ++idx)
        {
            const Point step = result[0][(idx + 1) % result[0].size()] - result[0][idx];
            EXPECT_LT(length(step), 1700);
        }
        // The second wall stays as it was.
        EXPECT_EQ(mesh->layers[layer_nr].parts[0].insets[1].paths, square().offset(-600).paths);
    }
}

TEST_F(FuzzySkinTest, TheSameMeshIsFuzzedTheSameEveryTime)
{
    generator.processFuzzyWalls(*mesh);
    const Polygons first = fuzzed();
    makeMesh(3);
    addParts(0, 2, square());
    generator.processFuzzyWalls(*mesh);
    EXPECT_EQ(fuzzed().paths, first.paths);
    EXPECT_NE(fuzzed(0).paths, fuzzed(1).paths);
}

TEST_F(FuzzySkinTest, SettingsThatLeaveTheWallAsItIs)
{
    struct Case
    {
        const char* name;
        const char* key;
        const char* value;
        const char* usual_value;
    };
    const Case cases[] = {
        {"fuzziness 0", "magic_fuzzy_skin_thickness", "0", "0.3"},
        {"no walls", "wall_line_count", "0", "2"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        makeMesh(3);
        addParts(0, 2, square());
        set(c.key, c.value);
        generator.processFuzzyWalls(*mesh);
        EXPECT_EQ(fuzzed().paths, outerWall().paths);
        set(c.key, c.usual_value);
    }
}

// Values that would leave the wall as it is without a word, or fuzz without bound, end the process.
TEST_F(FuzzySkinTest, SettingsThatCannotWorkAreRefused)
{
    const std::pair<const char*, const char*> cases[] = {
        {"magic_fuzzy_skin_thickness", "-0.1"}, {"magic_fuzzy_skin_thickness", "nan"},
        {"magic_fuzzy_skin_thickness", "81"},   {"magic_fuzzy_skin_point_dist", "0.002"},
        {"magic_fuzzy_skin_point_dist", "0"},   {"magic_fuzzy_skin_point_dist", "-1"},
    };
    for (const auto& [key, value] : cases)
    {
        makeMesh(3);
        addParts(0, 2, square());
        set(key, value);
        EXPECT_EXIT(generator.processFuzzyWalls(*mesh), testing::ExitedWithCode(2),
                    std::string("Setting '") + key + "' must hold")
            << key << "=" << value;
        set(key, key == std::string("magic_fuzzy_skin_thickness") ? "0.3" : "0.8");
    }
}

// The wall planning of one part links every fuzzy point with its neighbours, so one part may hold
// 100000 points: its outer wall's length over their shortest spacing (three quarters of the average).
// A refusal names the smallest distance that keeps within it; the mesh as a whole may hold far more.
TEST_F(FuzzySkinTest, PointsAreBoundPerPartAndTheRefusalNamesTheSmallestDistanceThatWorks)
{
    // Outer walls of 4 x 2000 mm on 16 layers: 80 um apart (0.107 mm on average) they just fit.
    makeMesh(16);
    addParts(0, 15, rectangle(0, 0, 2000400, 2000400), 1);
    set("magic_fuzzy_skin_point_dist", "0.106");
    EXPECT_EXIT(generator.processFuzzyWalls(*mesh), testing::ExitedWithCode(2),
                "Setting 'magic_fuzzy_skin_point_dist' must hold a distance of at least 0\\.107 mm, which keeps "
                "the fuzzy skin of each part within 100000 points, but holds \"0\\.106\"");

    set("magic_fuzzy_skin_point_dist", "0.107");
    generator.processFuzzyWalls(*mesh);
    size_t total = 0;
    for (size_t layer_nr = 0; layer_nr < 16; ++layer_nr)
    {
        const size_t points = fuzzed(layer_nr).pointCount();
        EXPECT_LE(points, 100000u) << layer_nr;
        total += points;
    }
    EXPECT_GT(total, 1000000u);
}

TEST_F(FuzzySkinTest, BrimKeepsTheFirstLayerSmooth)
{
    set("adhesion_type", "brim");
    generator.processFuzzyWalls(*mesh);
    EXPECT_EQ(fuzzed(0).paths, outerWall().paths);
    EXPECT_NE(fuzzed(1).paths, outerWall().paths);
}

TEST_F(FuzzySkinTest, SurfaceModeFuzzesTheOutlineInstead)
{
    set("magic_mesh_surface_mode", "surface");
    generator.processFuzzyWalls(*mesh);
    const SliceLayerPart& part = mesh->layers[1].parts[0];
    EXPECT_EQ(part.insets[0].paths, outerWall().paths);
    EXPECT_NE(part.outline.paths, square().paths);
    for (const Point& p : part.outline[0])
    {
        EXPECT_LE(distanceToBoundary(p, square()), 300.5);
    }
}

TEST_F(FuzzySkinTest, APolygonShorterThanTheFirstPointGetsItsCornerRepeated)
{
    // A 100 um triangle with points 8 mm apart on average: the first point would lie up to 3 mm along, so no
    // point lands on it and its second-to-last point is repeated up to three points.
    set("magic_fuzzy_skin_point_dist", "8");
    SliceLayerPart& part = mesh->layers[1].parts[0];
    part.insets[0].clear();
    part.insets[0].paths.push_back({Point(0, 0), Point(100, 0), Point(0, 100)});
    generator.processFuzzyWalls(*mesh);
    const Polygons result = mesh->layers[1].parts[0].insets[0];
    ASSERT_EQ(result.size(), 1u);
    ASSERT_EQ(result[0].size(), 3u);
    size_t corners = 0;
    for (const Point& p : result[0])
    {
        corners += p == Point(100, 0) ? 1 : 0;
    }
    EXPECT_GE(corners, 2u);
}

} // namespace lamira
