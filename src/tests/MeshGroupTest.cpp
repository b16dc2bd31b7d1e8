/*
 * Checks how a mesh group computes its extent, how finalizing it shifts meshes on the build plate,
 * and how an STL file becomes a mesh of the group. The fixture gives global settings neutral
 * defaults, and meshes fall back to them, so a test states only the keys it overrides on a mesh.
 * Positions are in micrometres while the settings are in millimetres, hence expected values a
 * thousand times larger.
 */
#include "MeshGroup.h"

#include <cerrno>
#include <cstdint>
#include <gtest/gtest.h>
#include <limits>

#include "StlFiles.h"

namespace lamira
{

/// A group below global settings that describe a 200 x 180 mm plate with its origin in a corner.
class MeshGroupTest : public testing::Test
{
  protected:
    // Declared before the group because the group's settings keep a pointer to it; members are
    // destroyed in reverse order, so the group goes first.
    Settings global;
    MeshGroup group;

    void SetUp() override
    {
        group.settings.setParent(&global);
        global.add("machine_center_is_zero", "false");
        global.add("machine_width", "200");
        global.add("machine_depth", "180");
        for (const char* key : {"infill_mesh", "cutting_mesh", "anti_overhang_mesh", "center_object"})
        {
            global.add(key, "false");
        }
        for (const char* key : {"mesh_position_x", "mesh_position_y", "mesh_position_z"})
        {
            global.add(key, "0");
        }
    }

    /// Appends a mesh below the global settings whose box spans the given corners (micrometres);
    /// the reference is valid until the next append.
    Mesh& addMesh(const Point3& low, const Point3& high)
    {
        Mesh mesh(global);
        // One triangle is enough: two opposite corners and a third that shares low's y and z span
        // exactly the box from low to high.
        Point3 a = low, b(high.x, low.y, low.z), c = high;
        mesh.addFace(a, b, c);
        mesh.finish();
        group.meshes.push_back(mesh);
        return group.meshes.back();
    }
};

TEST_F(MeshGroupTest, ExtentLeavesOutModifierMeshes)
{
    EXPECT_EQ(group.min(), Point3(0, 0, 0));
    EXPECT_EQ(group.max(), Point3(0, 0, 0));

    testing::internal::CaptureStderr();
    addMesh({0, 0, 0}, {50000, 50000, 50000}).settings.add("cutting_mesh", "true");
    testing::internal::GetCapturedStderr();
    // With only a cutting mesh present nothing contributes, so the extent stays inverted, unlike
    // the zeros of an empty group.
    const coord_t big = std::numeric_limits<coord_t>::max();
    const coord_t small = std::numeric_limits<int32_t>::min();
    EXPECT_EQ(group.min(), Point3(big, big, big));
    EXPECT_EQ(group.max(), Point3(small, small, small));

    testing::internal::CaptureStderr();
    addMesh({1000, 2000, 3000}, {4000, 5000, 6000});
    addMesh({-1000, 2500, 3000}, {2000, 8000, 4000});
    addMesh({-9000, -9000, -9000}, {9000, 9000, 9000}).settings.add("infill_mesh", "true");
    addMesh({-9000, -9000, -9000}, {9000, 9000, 9000}).settings.add("anti_overhang_mesh", "true");
    testing::internal::GetCapturedStderr();
    // The corners mix both ordinary meshes: x -1000 and y 8000 come from the second, y 2000 and z
    // 6000 from the first. The 50000 cutting mesh is still in the group and must not show.
    EXPECT_EQ(group.min(), Point3(-1000, 2000, 3000));
    EXPECT_EQ(group.max(), Point3(4000, 8000, 6000));
}

TEST_F(MeshGroupTest, FinalizeMovesMeshesToThePlateCentre)
{
    testing::internal::CaptureStderr();
    addMesh({0, 0, 0}, {1000, 1000, 1000});
    addMesh({10000, 0, 5000}, {30000, 10000, 15000});
    addMesh({0, 0, 0}, {1000, 1000, 1000});
    testing::internal::GetCapturedStderr();
    // Set by index after the last append, since references returned by earlier appends are no
    // longer valid.
    group.meshes[1].settings.add("center_object", "true");
    group.meshes[2].settings.add("mesh_position_x", "-1.5");
    group.meshes[2].settings.add("mesh_position_z", "2");

    group.finalize();
    // The plate centre is (100000, 90000). The centred mesh has its middle at x 20000, y 5000 and
    // its bottom at z 5000, so it shifts by (80000, 85000, -5000). The last mesh adds its own
    // -1500 and 2000 to the centre.
    EXPECT_EQ(group.meshes[0].min(), Point3(100000, 90000, 0));
    EXPECT_EQ(group.meshes[0].vertices[0].position, Point3(100000, 90000, 0));
    EXPECT_EQ(group.meshes[1].min(), Point3(90000, 85000, 0));
    EXPECT_EQ(group.meshes[1].max(), Point3(110000, 95000, 10000));
    EXPECT_EQ(group.meshes[2].min(), Point3(98500, 90000, 2000));
}

TEST_F(MeshGroupTest, FinalizeWithCentredOriginOnlyAppliesMeshOffsets)
{
    // Replaces the "false" from SetUp, so no plate centre is added and only the 0.25 mm offset
    // remains.
    global.add("machine_center_is_zero", "true");
    testing::internal::CaptureStderr();
    addMesh({0, 0, 0}, {1000, 1000, 1000}).settings.add("mesh_position_y", "0.25");
    testing::internal::GetCapturedStderr();
    group.finalize();
    EXPECT_EQ(group.meshes[0].min(), Point3(0, 250, 0));
}

TEST_F(MeshGroupTest, LoadingRequiresAnStlNameAndCopiesTheTemplateSettings)
{
    test::TemporaryDirectory directory;
    const std::string model = test::binaryStl(test::tetrahedron());
    Settings template_settings;
    template_settings.setParent(&global);
    template_settings.add("from_template", "yes");
    const FMatrix3x3 identity;

    // The content is a valid model each time, so only the name can cause the refusal; mixed case
    // fails too.
    for (const std::string name : {"model.Stl", "model", "model.stl.txt", "model.obj"})
    {
        testing::internal::CaptureStderr();
        EXPECT_FALSE(loadMeshIntoMeshGroup(&group, directory.write(name, model).c_str(), identity, template_settings))
            << name;
        EXPECT_NE(testing::internal::GetCapturedStderr().find("only file names ending in .stl or .STL"),
                  std::string::npos);
    }
    // Cleared first so that ENOENT can only come from this load, whose name passes the extension
    // check.
    errno = 0;
    EXPECT_FALSE(loadMeshIntoMeshGroup(&group, directory.path("missing.stl").c_str(), identity, template_settings));
    EXPECT_EQ(errno, ENOENT);
    EXPECT_TRUE(group.meshes.empty());

    for (const std::string name : {"lower.stl", "UPPER.STL"})
    {
        ASSERT_TRUE(loadMeshIntoMeshGroup(&group, directory.write(name, model).c_str(), identity, template_settings));
    }
    // Stops the test here on a wrong count, because the next line indexes the second mesh.
    ASSERT_EQ(group.meshes.size(), 2u);
    Mesh& mesh = group.meshes[1];
    EXPECT_EQ(mesh.mesh_name, directory.path("UPPER.STL"));
    EXPECT_EQ(mesh.faces.size(), 4u);
    EXPECT_EQ(mesh.settings.get<std::string>("from_template"), "yes");
    EXPECT_EQ(mesh.settings.get<std::string>("machine_width"), "200"); // through the template's parent
    // A later change to the template must not reach a mesh that is already loaded.
    template_settings.add("from_template", "changed later");
    EXPECT_EQ(mesh.settings.get<std::string>("from_template"), "yes");
}

} // namespace lamira
