#include <gtest/gtest.h>

#include "support.h"
#include "tests/SupportFixture.h"

namespace lamira
{

/*
 * A T bar on 0.2 mm layers: a 10 x 10 mm post (x 10-20 mm) on layers 0-4, a 30 x 10 mm bar
 * (x 0-30 mm) on layers 5-6.
 */
class SupportOverhangTest : public SupportFixture
{
  protected:
    size_t mesh_idx = 0;

    void SetUp() override
    {
        SupportFixture::SetUp();
        mesh_idx = addMesh(7);
        addArea(mesh_idx, 0, 4, rectangle(10000, 0, 20000, 10000));
        addArea(mesh_idx, 5, 6, rectangle(0, 0, 30000, 10000));
    }
};

// Hand-computed areas of the bar's first layer. At 0 degrees the post carries -0.01 x 200 = -2 um:
// the overhang is the bar with a hole where the post is, 2 um smaller on every side. At 45 degrees
// tan() evaluates just below 1 in double precision, so the post carries 197 um on both sides. The
// full overhang reaches 100 um further into the layer than the carried distance.
TEST_F(SupportOverhangTest, BasicAndFullOverhangOfTheBar)
{
    struct Case
    {
        const char* angle;
        double basic_area;
        double full_area;
        double post_layer_area; //!< the overhang of the post's own layers
    };
    const Case cases[] = {
        // 0 deg: the hole is a 9996 um square; full: the hole shrunk by 98 um more on every side.
        // Even the post's vertical sides leave a 2 um ring.
        {"0", 30000.0 * 10000 - 9996.0 * 9996, 30000.0 * 10000 - 9800.0 * 9800, 10000.0 * 10000 - 9996.0 * 9996},
        // 45 deg: two arms of 9803 um, full arms of 9803 + 297 um.
        {"45", 2 * 9803.0 * 10000, 2 * 10100.0 * 10000, 0.0},
    };
    for (const Case& c : cases)
    {
        meshSettings(mesh_idx).add("support_angle", c.angle);
        SliceDataStorage& store = makeStorage();
        const std::pair<Polygons, Polygons> overhang =
            AreaSupport::computeBasicAndFullOverhang(store, store.meshes[0], 5);
        EXPECT_NEAR(overhang.first.area(), c.basic_area, 1.0) << c.angle;
        EXPECT_NEAR(overhang.second.area(), c.full_area, 1.0) << c.angle;
        EXPECT_NEAR(AreaSupport::computeBasicAndFullOverhang(store, store.meshes[0], 3).first.area(), c.post_layer_area,
                    1.0)
            << c.angle;
    }
}

TEST_F(SupportOverhangTest, OverhangAreasPerLayer)
{
    SliceDataStorage& store = makeStorage();
    AreaSupport::generateOverhangAreasForMesh(store, store.meshes[0]);
    const SliceMeshStorage& mesh = store.meshes[0];
    ASSERT_EQ(mesh.overhang_areas.size(), 7u);
    ASSERT_EQ(mesh.full_overhang_areas.size(), 7u);
    EXPECT_TRUE(mesh.overhang_areas[0].empty() && mesh.full_overhang_areas[0].empty());
    for (const unsigned int layer_nr : {1u, 2u, 3u, 4u, 6u})
    {
        EXPECT_TRUE(mesh.overhang_areas[layer_nr].empty()) << layer_nr;
    }
    // Default 50 degrees: tan 50 - 0.01 = 1.1818 -> 236 um carried beside the post.
    EXPECT_NEAR(mesh.overhang_areas[5].area(), 2 * (10000.0 - 236) * 10000, 1.0);
    EXPECT_NEAR(mesh.full_overhang_areas[5].area(), 2 * (10000.0 - 236 + 336) * 10000, 1.0);
}

// Near 90 degrees the carried distance passes what an offset can hold; it is limited and everything
// above the post's layer is carried, at 90 degrees exactly too.
TEST_F(SupportOverhangTest, SteepAnglesCarryEverything)
{
    for (const char* angle : {"89.999", "90"})
    {
        meshSettings(mesh_idx).add("support_angle", angle);
        SliceDataStorage& store = makeStorage();
        AreaSupport::generateOverhangAreasForMesh(store, store.meshes[0]);
        EXPECT_TRUE(store.meshes[0].overhang_areas[5].empty()) << angle;
        EXPECT_TRUE(store.meshes[0].full_overhang_areas[5].empty()) << angle;
    }
}

TEST_F(SupportOverhangTest, AntiOverhangRemovesTheOverhang)
{
    SliceDataStorage& store = makeStorage();
    store.support.supportLayers[5].anti_overhang.add(rectangle(-1000, -1000, 10000, 11000));
    AreaSupport::generateOverhangAreasForMesh(store, store.meshes[0]);
    const Polygons& overhang = store.meshes[0].overhang_areas[5];
    // Only the right arm is left.
    EXPECT_NEAR(overhang.area(), (10000.0 - 236) * 10000, 1.0);
    EXPECT_GE(AABB(overhang).min.X, 20000);
}

TEST_F(SupportOverhangTest, MeshesWithoutSupportAreLeftAlone)
{
    set("support_enable", "false");
    SliceDataStorage& store = makeStorage();
    AreaSupport::generateOverhangAreasForMesh(store, store.meshes[0]);
    EXPECT_TRUE(store.meshes[0].overhang_areas.empty());
    EXPECT_TRUE(store.meshes[0].full_overhang_areas.empty());

    // A support mesh gets its lists sized but nothing in them.
    set("support_mesh", "true");
    AreaSupport::generateOverhangAreasForMesh(store, store.meshes[0]);
    ASSERT_EQ(store.meshes[0].overhang_areas.size(), 7u);
    EXPECT_TRUE(store.meshes[0].overhang_areas[5].empty());
}

// A model lower than the top distance plus two layers is too short for support.
TEST_F(SupportOverhangTest, TooFewLayersForTheTopDistance)
{
    set("support_top_distance", "1.2"); // 6 layers: 8 needed, 7 there
    SliceDataStorage& store = makeStorage();
    AreaSupport::generateOverhangAreasForMesh(store, store.meshes[0]);
    ASSERT_EQ(store.meshes[0].overhang_areas.size(), 7u);
    EXPECT_TRUE(store.meshes[0].overhang_areas[5].empty());
}

/// Tiny parts that float: 2 x 2 mm squares, against a 3 mm minimal diameter (9 mm2).
class OverhangPointsTest : public SupportFixture
{
  protected:
    void SetUp() override
    {
        SupportFixture::SetUp();
        set("support_use_towers", "true");
        set("support_minimal_diameter", "3");
        set("support_line_width", "0.4");
    }
};

TEST_F(OverhangPointsTest, FloatingTinyPartsBecomeOverhangPoints)
{
    const size_t mesh_idx = addMesh(4);
    addArea(mesh_idx, 0, 3, rectangle(0, 0, 20000, 20000));    // large: never a point
    addArea(mesh_idx, 2, 3, rectangle(30000, 0, 32000, 2000)); // floats from layer 2 up
    addArea(mesh_idx, 2, 2, rectangle(40000, 0, 44000, 4000)); // floats but 16 mm2: too large
    SliceDataStorage& store = makeStorage();
    AreaSupport::detectOverhangPoints(store, store.meshes[0]);
    const std::vector<std::vector<Polygons>>& points = store.meshes[0].overhang_points;
    ASSERT_EQ(points.size(), 4u);
    EXPECT_TRUE(points[1].empty());
    ASSERT_EQ(points[2].size(), 1u);
    // Without walls the point's area is the part half a support line (200 um) inside.
    EXPECT_NEAR(points[2][0].area(), 1600.0 * 1600, 1.0);
    EXPECT_TRUE(points[3].empty()); // carried by the layer below
}

TEST_F(OverhangPointsTest, TouchingTheLayerBelowByOneMicrometre)
{
    const size_t mesh_idx = addMesh(3);
    addArea(mesh_idx, 0, 0, rectangle(0, 0, 5000, 5000));
    addArea(mesh_idx, 1, 1, rectangle(4999, 0, 6999, 2000));
    SliceDataStorage& store = makeStorage();
    AreaSupport::detectOverhangPoints(store, store.meshes[0]);
    EXPECT_TRUE(store.meshes[0].overhang_points[1].empty());
}

// A floating part inside the box of an L-shaped part below, but not over it, is a point; on a grid
// of 20 x 20 tiny parts only those over a part below are carried.
TEST_F(OverhangPointsTest, OnlyOverlapWithThePartsBelowCarries)
{
    const size_t mesh_idx = addMesh(3);
    Polygons l_shape;
    PolygonRef l = l_shape.newPoly();
    for (const Point& corner : {Point(0, 0), Point(10000, 0), Point(10000, 1000), Point(1000, 1000),
                                Point(1000, 10000), Point(0, 10000)})
    {
        l.add(corner);
    }
    addArea(mesh_idx, 0, 0, l_shape);
    addArea(mesh_idx, 1, 1, rectangle(5000, 5000, 7000, 7000));
    for (int i = 0; i < 20; i++)
    {
        for (int j = 0; j < 20; j++)
        {
            const coord_t x = 100000 + i * 5000;
            const coord_t y = j * 5000;
            if ((i + j) % 3 == 0)
            {
                addArea(mesh_idx, 1, 1, rectangle(x, y, x + 2500, y + 2500));
            }
            addArea(mesh_idx, 2, 2, rectangle(x, y, x + 2000, y + 2000));
        }
    }
    SliceDataStorage& store = makeStorage();
    AreaSupport::detectOverhangPoints(store, store.meshes[0]);
    const std::vector<std::vector<Polygons>>& points = store.meshes[0].overhang_points;
    size_t carried = 0;
    for (int i = 0; i < 20; i++)
    {
        for (int j = 0; j < 20; j++)
        {
            carried += (i + j) % 3 == 0 ? 1 : 0;
        }
    }
    ASSERT_EQ(points[1].size(), 1 + carried); // the part inside the L's box; the carrying squares float too
    EXPECT_EQ(points[2].size(), 400u - carried);
}

TEST_F(OverhangPointsTest, AntiOverhangBlocksOverhangPoints)
{
    const size_t mesh_idx = addMesh(3);
    addArea(mesh_idx, 2, 2, rectangle(0, 0, 2000, 2000));
    SliceDataStorage& store = makeStorage();
    store.support.supportLayers[2].anti_overhang.add(rectangle(-100, -100, 2100, 2100));
    AreaSupport::detectOverhangPoints(store, store.meshes[0]);
    EXPECT_TRUE(store.meshes[0].overhang_points[2].empty());
}

} // namespace lamira
