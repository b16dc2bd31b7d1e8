/*
 * The memory of tree support's areas, estimated before they are made: close to what the areas made
 * take, with and without inner guides, and the resolution it names as one that fits is the finest
 * that does.
 */
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "TreeSupport.h"
#include "TreeSupportAreaCost.h"
#include "TreeSupportInnerGuides.h"
#include "TreeSupportObstacles.h"
#include "currentScene.h"
#include "support.h"
#include "tests/SupportFixture.h"
#include "utils/AABB3D.h"

namespace lamira
{

namespace
{

/// Where the fixtures stand: the middle of the default 200 x 200 mm plate.
constexpr coord_t o = 100000;

/// The bytes that areas take in memory: their points, and per polygon its vector with the allocator's
/// header of its points, per area its list.
uint64_t memoryOf(const std::vector<Polygons>& areas)
{
    uint64_t bytes = 0;
    for (const Polygons& area : areas)
    {
        bytes += sizeof(Polygons) + area.size() * (sizeof(ClipperLib::Path) + 16) +
                 area.pointCount() * sizeof(ClipperLib::IntPoint);
    }
    return bytes;
}

} // namespace

class TreeSupportAreaCostTest : public SupportFixture
{
  protected:
    void SetUp() override
    {
        SupportFixture::SetUp();
        set("support_enable", "false");
        set("support_tree_enable", "true");
    }

    /// A round column (a 24-gon) on layers 0 to 29 under a 30 x 20 mm slab on layers 30 to 34, and a
    /// low block under one end of the slab, on which branches may rest.
    SliceDataStorage& prepare()
    {
        const size_t mesh = addMesh(35);
        Polygon column;
        for (int corner = 0; corner < 24; corner++)
        {
            const double angle = 2 * M_PI * corner / 24;
            column.add(Point(o + static_cast<coord_t>(4000 * std::cos(angle)),
                             o + static_cast<coord_t>(4000 * std::sin(angle))));
        }
        Polygons column_area;
        column_area.add(column);
        addArea(mesh, 0, 29, column_area);
        addArea(mesh, 0, 9, rectangle(o - 14000, o - 6000, o - 8000, o + 6000));
        addArea(mesh, 30, 34, rectangle(o - 15000, o - 10000, o + 15000, o + 10000));
        SliceDataStorage& store = makeStorage();
        store.meshes[0].bounding_box = AABB3D(Point3(o - 15000, o - 10000, 0), Point3(o + 15000, o + 10000, 7000));
        AreaSupport::generateOverhangAreas(store);
        return store;
    }
};

// Per step, branchAreas keeps the avoidance areas that dropping reads, the collision areas of the
// thinnest branches on every layer, and inner guides when branches may rest on the model. The estimate
// lies within a factor of two of what those areas and the layers' obstacles take once made, and is
// never below it when inner guides are made.
TEST_F(TreeSupportAreaCostTest, EstimateIsCloseToTheAreasMade)
{
    for (const std::string support_type : {"buildplate", "everywhere"})
    {
        set("support_type", support_type);
        removeMeshes();
        SliceDataStorage& store = prepare();
        TreeSupport generator(store);
        TreeSupport::AreaTable collision, avoidance;
        TreeInnerGuides guides;
        generator.branchAreas(store, collision, avoidance, guides);

        uint64_t made = memoryOf(collision[0]);
        uint64_t avoidance_made = 0;
        std::vector<size_t> rows;
        for (size_t step = 0; step < avoidance.size(); step++)
        {
            avoidance_made += memoryOf(avoidance[step]);
            rows.push_back(avoidance[step].size());
            for (size_t layer_nr = 0; support_type == "everywhere" && guides.available(step, layer_nr); layer_nr++)
            {
                made += memoryOf({guides.get(step, layer_nr)});
            }
        }
        std::vector<Polygons> obstacles;
        for (size_t layer_nr = 0; layer_nr < store.support.supportLayers.size(); layer_nr++)
        {
            obstacles.push_back(
                store.getLayerOutlines(layer_nr, false, false).unionPolygons(generator.machineExclusionArea()));
        }
        made += avoidance_made + memoryOf(obstacles);
        ASSERT_GE(rows.size(), 5u) << "several radius steps";

        const TreeBranchGeometry geometry(meshGroupSettings());
        const coord_t xy_distance = meshGroupSettings().get<coord_t>("support_xy_distance");
        const size_t layer_count = store.support.supportLayers.size();
        const TreeObstacles grown(store, generator.machineExclusionArea(), layer_count, geometry.resolution,
                                  xy_distance);
        const TreeAreaCost cost(grown, layer_count, xy_distance, support_type == "everywhere");
        const double estimate = static_cast<double>(cost.bytes(geometry, rows));
        EXPECT_LT(estimate, 2.0 * static_cast<double>(made + (support_type == "everywhere" ? avoidance_made : 0)))
            << support_type << ": inner guides are estimated as large as the avoidance areas they are cut from";
        EXPECT_GT(estimate, (support_type == "everywhere" ? 1.0 : 0.5) * static_cast<double>(made)) << support_type;
    }
}

// For a budget that a resolution of 0.2 mm meets, starting from 0.01 mm: the resolution named fits
// the budget and one micrometre finer does not; the bytes fall as the resolution grows coarser. A
// budget below what a single radius step takes is met by no resolution.
TEST_F(TreeSupportAreaCostTest, NamedResolutionIsTheFinestThatFits)
{
    SliceDataStorage& store = prepare();
    const size_t layer_count = store.support.supportLayers.size();
    set("support_tree_collision_resolution", "0.01");
    const TreeBranchGeometry fine(meshGroupSettings());
    const TreeSupport generator(store);
    const TreeObstacles obstacles(store, generator.machineExclusionArea(), layer_count, fine.resolution, 700);
    const TreeAreaCost cost(obstacles, layer_count, 700, true);
    const TreeAreaCost::RowsAt whole_table = [layer_count](const TreeBranchGeometry& at)
    { return std::vector<size_t>(at.radiusStepCount(layer_count), layer_count); };
    const auto bytesAt = [&](coord_t resolution)
    {
        TreeBranchGeometry at = fine;
        at.resolution = resolution;
        return cost.bytes(at, whole_table(at));
    };
    EXPECT_GT(bytesAt(10), bytesAt(100));
    EXPECT_GT(bytesAt(100), bytesAt(200));

    const uint64_t budget = bytesAt(200);
    const coord_t named = cost.resolutionWithin(fine, whole_table, budget);
    EXPECT_GT(named, 10);
    EXPECT_LE(named, 200);
    EXPECT_LE(bytesAt(named), budget);
    EXPECT_GT(bytesAt(named - 1), budget);

    const uint64_t single_step = bytesAt(1000000);
    EXPECT_EQ(cost.resolutionWithin(fine, whole_table, single_step - 1), 0);
}

} // namespace lamira
