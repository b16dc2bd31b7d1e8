/*
 * Checks the cubic subdivision tree, from its table of cube sizes to the lines it gives. The tree
 * tests share one path: cubeMesh fills a mesh by hand, precomputeOctree hangs a tree on it, and
 * the test then reads the size table or has lines generated at a height. The settings have to be
 * in place before precomputeOctree runs, as the cube sizes follow from the line distance at that
 * moment. The distance, sphere, line merging and rotation helpers are static and are tested
 * without building a tree.
 */
#include "infill/SubDivCube.h"

#include <gtest/gtest.h>

#include "infill.h"
#include "tests/SkinFixture.h"
#include "tests/infill/infillFixtures.h"

namespace lamira
{

/// A mesh filled by hand: a cube of side mm (centred on the origin in x and y) with two walls, on 0.2 mm
/// layers, printed on a 200 mm machine.
class SubDivCubeTest : public SkinFixture
{
  protected:
    void SetUp() override
    {
        // The base set-up comes first, so that the values below are put on top of what it
        // prepares. The line distance of 4 mm makes the smallest cubes 8 mm wide.
        SkinFixture::SetUp();
        set("machine_width", "200");
        set("machine_depth", "200");
        set("machine_height", "200");
        set("sub_div_rad_add", "0");
        set("infill_line_distance", "4");
    }

    // The side is in um and has to be at least 200: a smaller one gives zero layers, and the
    // unsigned layer_count - 1 wraps round. A side of 20000 gives 100 layers, numbered 0 to 99.
    SliceMeshStorage& cubeMesh(coord_t side)
    {
        const unsigned int layer_count = static_cast<unsigned int>(side / 200);
        SliceMeshStorage& cube = makeMesh(layer_count);
        addParts(0, layer_count - 1, rectangle(-side / 2, -side / 2, side / 2, side / 2));
        return cube;
    }

    /// Lines per mm2 of the tree's lines at height z, cut to the region.
    static double lineDensity(const SliceMeshStorage& mesh, coord_t z, const Polygons& region)
    {
        // The result is only compared with other densities, so its unit cancels out. The region
        // needs an area other than zero, as it is the divisor.
        Polygons lines;
        mesh.subdiv_cube_root->generateSubdivisionLines(z, lines);
        return lines.intersectionPolyLines(region).polyLineLength() / region.area();
    }
};

TEST_F(SubDivCubeTest, CubeSidesDoubleFromTwiceTheLineDistanceBelowTheMachineLimit)
{
    // Limit 4 x sqrt(200^2 + 100^2 + 100^2) mm = 4 x 244948 um: sides 8 mm to 512 mm, so the root has depth 6.
    SliceMeshStorage& mesh = cubeMesh(20000);
    SubDivCube::precomputeOctree(mesh);
    ASSERT_NE(mesh.subdiv_cube_root, nullptr);
    // Entry 0 is the smallest cube and each next one doubles the side: 8000 x 2^6 = 512000 still
    // fits under the limit of 979792, while 1024000 would not.
    const SubDivCube::Tables* tables = mesh.subdiv_cube_root->treeTables();
    ASSERT_NE(tables, nullptr);
    std::vector<coord_t> sides;
    for (const SubDivCube::CubeProperties& cube : tables->cube_properties_per_recursion_step)
    {
        sides.push_back(cube.side);
    }
    EXPECT_EQ(sides, (std::vector<coord_t>{8000, 16000, 32000, 64000, 128000, 256000, 512000}));
    EXPECT_EQ(mesh.subdiv_cube_root->depth, 6u);
    const SubDivCube::CubeProperties& smallest = tables->cube_properties_per_recursion_step[0];
    // Sizes are cut down to whole um, not rounded: 8000 x sqrt(3) = 13856.4, 8000 x sqrt(2) =
    // 11313.7, 8000 / sqrt(3) = 4618.8 and 8000 / sqrt(6) = 3265.99.
    EXPECT_EQ(smallest.diagonal, 13856);
    EXPECT_EQ(smallest.face_diagonal, 11313);
    EXPECT_EQ(smallest.draw_range, 4618);
    EXPECT_EQ(smallest.line_offset, 3265);
}

TEST_F(SubDivCubeTest, NoLineDistanceGivesAnEmptyTree)
{
    set("infill_line_distance", "0");
    SliceMeshStorage& mesh = cubeMesh(10000);
    SubDivCube::precomputeOctree(mesh);
    // The root exists even here, so asking it for lines works as usual and simply adds none.
    ASSERT_NE(mesh.subdiv_cube_root, nullptr);
    for (const SubDivCube* child : mesh.subdiv_cube_root->children)
    {
        EXPECT_EQ(child, nullptr);
    }
    Polygons lines;
    mesh.subdiv_cube_root->generateSubdivisionLines(5000, lines);
    EXPECT_TRUE(lines.empty());
}

TEST_F(SubDivCubeTest, LinesAreDenserNearTheWallsThanInTheMiddle)
{
    const coord_t side = 100000;
    SliceMeshStorage& mesh = cubeMesh(side);
    SubDivCube::precomputeOctree(mesh);
    // The middle square stays 35 mm away from the walls; the region it is compared with is a ring
    // 8 mm wide along them.
    const Polygons middle = rectangle(-15000, -15000, 15000, 15000);
    Polygons near_walls = rectangle(-side / 2, -side / 2, side / 2, side / 2);
    near_walls.paths.push_back(squareHolePath(-side / 2 + 8000, -side / 2 + 8000, side / 2 - 8000, side / 2 - 8000));
    // These heights keep at least 30 mm from the bottom and top of the 100 mm cube, so the side
    // walls are what makes the difference.
    for (const coord_t z : {coord_t(30000), coord_t(50000), coord_t(70000)})
    {
        SCOPED_TRACE(z);
        const double dense = lineDensity(mesh, z, near_walls);
        const double sparse = lineDensity(mesh, z, middle);
        EXPECT_GT(dense, 2 * sparse);
        // The middle must not be left empty: larger cubes still draw there.
        EXPECT_GT(sparse, 0);
    }
}

TEST_F(SubDivCubeTest, EachMeshKeepsTheCubeSizesOfItsOwnLineDistance)
{
    // Two cubic-subdivision meshes with different line distances: the second tree must not change the
    // sizes the first was built and is drawn with.
    SliceMeshStorage& first = cubeMesh(40000);
    SubDivCube::precomputeOctree(first);
    Polygons before;
    first.subdiv_cube_root->generateSubdivisionLines(20000, before);
    // Taking over the ownership keeps the first mesh and its tree alive while the fixture makes
    // the second one.
    std::unique_ptr<SliceMeshStorage> first_mesh = std::move(mesh);

    mesh_model.settings.add("infill_line_distance", "10");
    SliceMeshStorage& second = cubeMesh(40000);
    SubDivCube::precomputeOctree(second);

    // Each smallest side is twice its own line distance: 2 x 4 mm and 2 x 10 mm.
    EXPECT_EQ(first_mesh->subdiv_cube_root->treeTables()->cube_properties_per_recursion_step[0].side, 8000);
    EXPECT_EQ(second.subdiv_cube_root->treeTables()->cube_properties_per_recursion_step[0].side, 20000);
    Polygons after;
    first_mesh->subdiv_cube_root->generateSubdivisionLines(20000, after);
    // Compares the exact points and also the order of the lines.
    EXPECT_EQ(after.paths, before.paths);
    const Polygons inside = rectangle(-20000, -20000, 20000, 20000);
    EXPECT_LT(lineDensity(second, 20000, inside), lineDensity(*first_mesh, 20000, inside));
}

TEST_F(SubDivCubeTest, InfillCropsTheLinesToTheOutline)
{
    SliceMeshStorage& mesh = cubeMesh(40000);
    SubDivCube::precomputeOctree(mesh);
    // This outline lies 1 mm inside the cube's sides, so lines of the tree run past it and have to
    // be cut.
    const Polygons outline = rectangle(-19000, -19000, 19000, 19000);
    Infill infill(EFillMethod::CubicSubdiv, false, false, outline, 0, 400, 4000, 0, 1, 0, 20000, 0);
    Polygons polygons;
    Polygons lines;
    infill.generate(polygons, lines, nullptr, &mesh);
    EXPECT_TRUE(polygons.empty());
    ASSERT_FALSE(lines.empty());
    for (const ClipperLib::Path& line : lines)
    {
        ASSERT_EQ(line.size(), 2u);
        EXPECT_TRUE(insideWithin(line[0], outline, 2));
        EXPECT_TRUE(insideWithin(line[1], outline, 2));
    }
    // A mesh without a tree gets no lines and no error.
    SliceMeshStorage& untreed = makeMesh(1);
    Infill without_tree(EFillMethod::CubicSubdiv, false, false, outline, 0, 400, 4000, 0, 1, 0, 100, 0);
    // A container of its own is needed, since lines still holds the result of the first run.
    Polygons none;
    testing::internal::CaptureStderr();
    without_tree.generate(polygons, none, nullptr, &untreed);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(none.empty());
}

TEST_F(SubDivCubeTest, DistanceToTheMeshWalls)
{
    // 20 mm square: the innermost of two walls lies 0.6 mm inside, at +-9400.
    SliceMeshStorage& mesh = cubeMesh(20000);
    coord_t distance2 = -1;
    // The result is 1 inside the walls, 0 outside them and 2 where the mesh has no such layer.
    EXPECT_EQ(SubDivCube::distanceFromPointToMesh(mesh, 5, Point(0, 0), &distance2), 1);
    EXPECT_EQ(distance2, 9400 * 9400);
    // Measured to the innermost wall, not to the outline: 12400 - 9400 = 3000.
    EXPECT_EQ(SubDivCube::distanceFromPointToMesh(mesh, 5, Point(12400, 0), &distance2), 0);
    EXPECT_EQ(distance2, 3000 * 3000);
    // The layers are 0 to 99, so -1 and 100 lie just beyond both ends. The preset -1 shows that
    // the distance is left untouched there.
    distance2 = -1;
    EXPECT_EQ(SubDivCube::distanceFromPointToMesh(mesh, -1, Point(0, 0), &distance2), 2);
    EXPECT_EQ(SubDivCube::distanceFromPointToMesh(mesh, 100, Point(0, 0), &distance2), 2);
    EXPECT_EQ(distance2, -1);
}

TEST_F(SubDivCubeTest, ASphereCrossingTheWallsOrTheTopIsSubdivided)
{
    SliceMeshStorage& mesh = cubeMesh(20000);
    struct Case
    {
        const char* name;
        Point3 center;
        coord_t radius;
        bool subdivided;
    };
    // The innermost wall is at 9400 and the top at 20000. The second sphere reaches x = 8000 +
    // 2000 = 10000 and the third z = 19000 + 2000 = 21000, so both cross a limit. The last one
    // starts at x = 38000 and touches nothing.
    const Case cases[] = {
        {"wholly inside, far from the walls", Point3(0, 0, 10000), 2000, false},
        {"reaching the walls", Point3(8000, 0, 10000), 2000, true},
        {"reaching above the top", Point3(0, 0, 19000), 2000, true},
        {"wholly outside", Point3(40000, 0, 10000), 2000, false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(SubDivCube::isValidSubdivision(mesh, c.center, c.radius, 200), c.subdivided) << c.name;
    }
}

TEST(SubDivCubeLinesTest, ContinuingLinesMerge)
{
    struct Case
    {
        const char* name;
        Point second_start;
        size_t lines;
    };
    // The gap is judged for each axis by itself and must stay below 10 um: (9, 9) merges although
    // its length is 12.7 um.
    const Case cases[] = {
        {"ends 9 um apart", Point(1009, 9), 1},
        {"ends 10 um apart in x", Point(1010, 0), 2},
        {"ends 10 um apart in y", Point(1000, -10), 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Polygons group;
        SubDivCube::addLineAndCombine(group, Point(0, 0), Point(1000, 0));
        SubDivCube::addLineAndCombine(group, c.second_start, Point(2000, 0));
        ASSERT_EQ(group.size(), c.lines);
        if (c.lines == 1)
        {
            // The merged line keeps the two outer ends; the points at the gap are dropped.
            EXPECT_EQ(group[0][0], Point(0, 0));
            EXPECT_EQ(group[0][1], Point(2000, 0));
        }
    }
    // A line ending where an earlier one starts takes it over too.
    Polygons group;
    SubDivCube::addLineAndCombine(group, Point(1000, 0), Point(2000, 0));
    SubDivCube::addLineAndCombine(group, Point(0, 0), Point(1005, 0));
    ASSERT_EQ(group.size(), 1u);
    EXPECT_EQ(group[0][0], Point(0, 0));
    EXPECT_EQ(group[0][1], Point(2000, 0));
}

TEST(SubDivCubeLinesTest, ThreeTurnsOf120DegreesComeBack)
{
    Point p(1000, 0);
    SubDivCube::rotatePoint120(p);
    // Turns counter-clockwise and in place: 1000 x cos 120 = -500 and 1000 x sin 120 = 866.03,
    // rounded to 866.
    EXPECT_EQ(p, Point(-500, 866));
    SubDivCube::rotatePoint120(p);
    SubDivCube::rotatePoint120(p);
    // Each turn rounds to whole um, so the full circle may end slightly off its start.
    EXPECT_NEAR(static_cast<double>(p.X), 1000, 2);
    EXPECT_NEAR(static_cast<double>(p.Y), 0, 2);
}

} // namespace lamira
