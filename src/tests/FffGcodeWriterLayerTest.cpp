#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "FffGcodeWriter.h"
#include "LayerPlan.h"
#include "tests/AreasFixture.h"
#include "tests/PlanningFixture.h"
#include "tests/utils/polygonFixtures.h"

namespace lamira
{

/// Meshes of square parts with two walls, layers of 200 um, and a writer whose per-group lists are
/// filled as writeGCode fills them.
class FffGcodeWriterLayerTest : public PlanningFixture
{
  protected:
    FffGcodeWriter writer;

    void setUpLayers(size_t extruder_count, size_t mesh_count, unsigned int layer_count)
    {
        setUpJob(extruder_count, mesh_count, layer_count);
        group().add("retraction_combing", "off");
        group().add("adhesion_type", "none");
        storage->layer_count = layer_count;
        for (SliceMeshStorage& mesh : storage->meshes)
        {
            mesh.top_filled_layer_nr = static_cast<int32_t>(layer_count) - 1;
            for (size_t layer_nr = 0; layer_nr < layer_count; layer_nr++)
            {
                mesh.layers[layer_nr].print_z = 200 * static_cast<coord_t>(layer_nr + 1);
                mesh.layers[layer_nr].thickness = 200;
            }
        }
        writer.setConfigRetraction(*storage);
        writer.setConfigFanSpeedLayerTime();
    }

    /// A part from (x0, y0) to (x1, y1) with two walls 400 um apart.
    void addPart(size_t mesh_idx, size_t layer_nr, coord_t x0, coord_t y0, coord_t x1, coord_t y1)
    {
        SliceLayerPart part;
        part.outline.add(rectangle(x0, y0, x1, y1));
        part.insets.push_back(rectangle(x0 + 200, y0 + 200, x1 - 200, y1 - 200));
        part.insets.push_back(rectangle(x0 + 600, y0 + 600, x1 - 600, y1 - 600));
        part.boundary_box = AABB(part.outline);
        storage->meshes[mesh_idx].layers[layer_nr].parts.push_back(part);
    }

    void calculateOrders()
    {
        writer.mesh_order_per_extruder.clear();
        for (size_t extruder_nr = 0; extruder_nr < slice.scene.extruders.size(); extruder_nr++)
        {
            writer.mesh_order_per_extruder.push_back(writer.calculateMeshOrder(*storage, extruder_nr));
        }
        writer.extruder_order_per_layer.clear();
        writer.extruder_order_per_layer_negative_layers.clear();
        writer.calculateExtruderOrderPerLayer(*storage);
    }

    std::unique_ptr<LayerPlan> processLayer(LayerIndex layer_nr)
    {
        return std::unique_ptr<LayerPlan>(writer.processLayer(*storage, layer_nr, storage->layer_count));
    }

    /// The plan's flat and spiralized extrusion paths of the first extruder.
    static std::pair<int, int> spiralPaths(const LayerPlan& plan)
    {
        int flat = 0;
        int spiral = 0;
        for (const GCodePath& path : plan.extruder_plans[0].paths)
        {
            if (!path.isTravelPath())
            {
                (path.spiralize ? spiral : flat)++;
            }
        }
        return std::make_pair(flat, spiral);
    }

    /// The configurations of the plan's extrusion paths in order, one entry per change.
    static std::vector<const GCodePathConfig*> extrusionConfigs(const LayerPlan& plan)
    {
        std::vector<const GCodePathConfig*> result;
        for (const ExtruderPlan& extruder_plan : plan.extruder_plans)
        {
            for (const GCodePath& path : extruder_plan.paths)
            {
                if (!path.isTravelPath() && (result.empty() || result.back() != path.config))
                {
                    result.push_back(path.config);
                }
            }
        }
        return result;
    }
};

// Each layer starts with the extruder the previous one ended with; an extruder used from layer 5 on
// joins there, and is recorded to be primed there. The start extruder counts as primed.
TEST_F(FffGcodeWriterLayerTest, ExtruderOrderFollowsTheLayers)
{
    setUpLayers(2, 2, 8);
    meshSettings(1).add("extruder_nr", "1");
    for (size_t layer_nr = 0; layer_nr < 8; layer_nr++)
    {
        addPart(0, layer_nr, 0, 0, 10000, 10000);
        if (layer_nr >= 5)
        {
            addPart(1, layer_nr, 20000, 0, 30000, 10000);
        }
    }
    calculateOrders();
    ASSERT_EQ(writer.extruder_order_per_layer.size(), 8u);
    for (size_t layer_nr = 0; layer_nr < 5; layer_nr++)
    {
        EXPECT_EQ(writer.extruder_order_per_layer[layer_nr], std::vector<unsigned int>{0}) << layer_nr;
    }
    EXPECT_EQ(writer.extruder_order_per_layer[5], (std::vector<unsigned int>{0, 1}));
    EXPECT_EQ(writer.extruder_order_per_layer[6], (std::vector<unsigned int>{1, 0}));
    EXPECT_EQ(writer.extruder_prime_layer_nr[0], std::numeric_limits<int32_t>::min());
    EXPECT_EQ(writer.extruder_prime_layer_nr[1], 5);

    // The second extruder travels to its prime position and primes on layer 5 only.
    const auto primes = [](const LayerPlan& plan)
    {
        int count = 0;
        for (const ExtruderPlan& extruder_plan : plan.extruder_plans)
        {
            for (const GCodePath& path : extruder_plan.paths)
            {
                count += path.perform_prime ? 1 : 0;
            }
        }
        return count;
    };
    EXPECT_EQ(primes(*processLayer(5)), 1);
    EXPECT_EQ(primes(*processLayer(6)), 0);
}

// Without adhesion the lowest used extruder starts; a group that uses none keeps the adhesion
// extruder instead of an arbitrary one.
TEST_F(FffGcodeWriterLayerTest, StartExtruderWithoutAdhesion)
{
    setUpLayers(3, 1, 1);
    group().add("adhesion_extruder_nr", "1");
    meshSettings(0).add("extruder_nr", "2");
    EXPECT_EQ(writer.getStartExtruder(*storage), 2u);
    storage->meshes.clear();
    EXPECT_EQ(writer.getStartExtruder(*storage), 1u);
    group().add("adhesion_type", "skirt");
    EXPECT_EQ(writer.getStartExtruder(*storage), 1u);
}

// Meshes are printed nearest middle first from the extruder's layer start; equally near ones in
// storage order.
TEST_F(FffGcodeWriterLayerTest, MeshOrderNearestFirst)
{
    setUpLayers(1, 4, 1);
    const coord_t middles_x[4] = {50000, 10000, -10000, 30000};
    for (size_t mesh_idx = 0; mesh_idx < 4; mesh_idx++)
    {
        slice.scene.mesh_groups[0].meshes[mesh_idx].aabb =
            AABB3D(Point3(middles_x[mesh_idx] - 1000, -1000, 0), Point3(middles_x[mesh_idx] + 1000, 1000, 1000));
    }
    // From 0: 10000 and -10000 tie, the first stored wins; from 10000, -10000 and 30000 tie again.
    EXPECT_EQ(writer.calculateMeshOrder(*storage, 0), (std::vector<unsigned int>{1, 2, 3, 0}));
    train(0).add("layer_start_x", "-5");
    EXPECT_EQ(writer.calculateMeshOrder(*storage, 0), (std::vector<unsigned int>{2, 1, 3, 0}));
}

// A layer takes its height from the first ordinary mesh; a support mesh in front does not count.
TEST_F(FffGcodeWriterLayerTest, LayerHeightFromTheFirstOrdinaryMesh)
{
    setUpLayers(1, 2, 3);
    meshSettings(0).add("support_mesh", "true");
    storage->meshes[0].layers[1].print_z = 123;
    storage->meshes[1].layers[1].thickness = 150;
    addPart(1, 1, 0, 0, 10000, 10000);
    calculateOrders();
    const std::unique_ptr<LayerPlan> plan = processLayer(1);
    EXPECT_EQ(plan->z, 400);
    EXPECT_EQ(plan->layer_thickness, 150);
}

// Plain wall order: the inner walls first, the outer wall last; outer first with outer_inset_first,
// and on layer 0 with a brim.
TEST_F(FffGcodeWriterLayerTest, WallOrderOfAPart)
{
    setUpLayers(1, 1, 2);
    addPart(0, 0, 0, 0, 10000, 10000);
    addPart(0, 1, 0, 0, 10000, 10000);
    calculateOrders();
    for (const LayerIndex layer_nr : {0, 1})
    {
        const std::unique_ptr<LayerPlan> plan = processLayer(layer_nr);
        const PathConfigStorage::MeshPathConfigs& configs = plan->configs_storage.mesh_configs[0];
        EXPECT_EQ(extrusionConfigs(*plan),
                  (std::vector<const GCodePathConfig*>{&configs.insetX_config, &configs.inset0_config}))
            << layer_nr;
    }
    group().add("adhesion_type", "brim");
    const std::unique_ptr<LayerPlan> brim_layer = processLayer(0);
    const PathConfigStorage::MeshPathConfigs& brim_configs = brim_layer->configs_storage.mesh_configs[0];
    EXPECT_EQ(extrusionConfigs(*brim_layer),
              (std::vector<const GCodePathConfig*>{&brim_configs.inset0_config, &brim_configs.insetX_config}));
    const std::unique_ptr<LayerPlan> above_brim = processLayer(1);
    EXPECT_EQ(extrusionConfigs(*above_brim).front(), &above_brim->configs_storage.mesh_configs[0].insetX_config);

    meshSettings(0).add("outer_inset_first", "true");
    const std::unique_ptr<LayerPlan> outer_first = processLayer(1);
    EXPECT_EQ(extrusionConfigs(*outer_first).front(), &outer_first->configs_storage.mesh_configs[0].inset0_config);
}

// Every wall loop is closed and starts with a travel to its first point.
TEST_F(FffGcodeWriterLayerTest, EveryWallLoopIsClosed)
{
    setUpLayers(1, 1, 1);
    addPart(0, 0, 0, 0, 10000, 10000);
    addPart(0, 0, 20000, 0, 30000, 10000);
    calculateOrders();
    const std::unique_ptr<LayerPlan> plan = processLayer(0);
    Point loop_start;
    Point position;
    int loops = 0;
    for (const GCodePath& path : plan->extruder_plans[0].paths)
    {
        if (path.isTravelPath())
        {
            if (loops > 0)
            {
                EXPECT_EQ(position, loop_start) << "loop " << loops << " not closed";
            }
            position = path.points.back();
            loop_start = position;
            loops++;
            continue;
        }
        position = path.points.back();
    }
    EXPECT_EQ(position, loop_start);
    EXPECT_GE(loops, 4); // two walls of two parts
}

// The masks of a part come from the layer below: none on layer 0; over air a bridge and an
// overhang mask. A part whose walls another extruder prints gets its own masks, not those of the
// part before it.
TEST_F(FffGcodeWriterLayerTest, BridgeAndOverhangMasksPerPart)
{
    setUpLayers(2, 2, 2);
    meshSettings(0).add("bridge_settings_enabled", "true");
    meshSettings(0).add("wall_overhang_angle", "45");
    meshSettings(1).add("extruder_nr", "1");
    addPart(0, 0, 0, 0, 10000, 10000);
    addPart(0, 1, 0, 0, 20000, 10000); // overhangs layer 0 by 10 mm
    addPart(1, 0, 40000, 0, 50000, 10000);
    addPart(1, 1, 40000, 0, 50000, 10000); // fully supported
    calculateOrders();

    const std::unique_ptr<LayerPlan> first = makePlan(0);
    writer.processInsets(*storage, *first, storage->meshes[0], 0, first->configs_storage.mesh_configs[0],
                         storage->meshes[0].layers[0].parts[0]);
    EXPECT_TRUE(first->bridge_wall_mask.empty());
    EXPECT_TRUE(first->overhang_mask.empty());

    const std::unique_ptr<LayerPlan> plan = makePlan(1);
    writer.processInsets(*storage, *plan, storage->meshes[0], 0, plan->configs_storage.mesh_configs[0],
                         storage->meshes[0].layers[1].parts[0]);
    ASSERT_FALSE(plan->bridge_wall_mask.empty());
    ASSERT_FALSE(plan->overhang_mask.empty());
    EXPECT_TRUE(plan->bridge_wall_mask.inside(Point(15000, 5000)));
    EXPECT_FALSE(plan->bridge_wall_mask.inside(Point(5000, 5000)));
    EXPECT_TRUE(plan->overhang_mask.inside(Point(15000, 5000)));

    // Extruder 0 prints no walls of mesh 1: nothing is planned, and the masks are this part's.
    meshSettings(1).add("bridge_settings_enabled", "true");
    EXPECT_FALSE(writer.processInsets(*storage, *plan, storage->meshes[1], 0, plan->configs_storage.mesh_configs[1],
                                      storage->meshes[1].layers[1].parts[0]));
    EXPECT_TRUE(plan->bridge_wall_mask.empty());
    EXPECT_TRUE(plan->overhang_mask.empty());
}

// Ground narrower than one outer wall line does not carry a wall.
TEST_F(FffGcodeWriterLayerTest, NarrowGroundDoesNotCount)
{
    setUpLayers(1, 1, 2);
    meshSettings(0).add("bridge_settings_enabled", "true");
    SliceLayerPart strip;
    strip.outline.add(rectangle(5000, 0, 5300, 10000)); // 300 um, below the 400 um line
    strip.boundary_box = AABB(strip.outline);
    storage->meshes[0].layers[0].parts.push_back(strip);
    addPart(0, 1, 0, 0, 10000, 10000);
    const std::unique_ptr<LayerPlan> plan = makePlan(1);
    writer.processInsets(*storage, *plan, storage->meshes[0], 0, plan->configs_storage.mesh_configs[0],
                         storage->meshes[0].layers[1].parts[0]);
    EXPECT_TRUE(plan->bridge_wall_mask.inside(Point(5150, 5000)));
}

// Parts, meshes above their top layer, support and anti-overhang meshes: skipped without a trace.
TEST_F(FffGcodeWriterLayerTest, SkippedMeshesPlanNothing)
{
    setUpLayers(1, 1, 2);
    addPart(0, 1, 0, 0, 10000, 10000);
    const std::unique_ptr<LayerPlan> plan = makePlan(1);
    storage->meshes[0].top_filled_layer_nr = 0;
    writer.addMeshLayerToGCode(*storage, storage->meshes[0], 0, plan->configs_storage.mesh_configs[0], *plan);
    storage->meshes[0].top_filled_layer_nr = 1;
    meshSettings(0).add("support_mesh", "true");
    writer.addMeshLayerToGCode(*storage, storage->meshes[0], 0, plan->configs_storage.mesh_configs[0], *plan);
    EXPECT_TRUE(plan->extruder_plans[0].paths.empty());
    EXPECT_EQ(*plan->current_mesh, "NONMESH");
}

// Surface mode: the outlines as single walls and the open polylines as lines, n - 1 per polyline.
TEST_F(FffGcodeWriterLayerTest, SurfaceModeOutlinesAndOpenPolylines)
{
    setUpLayers(1, 1, 1);
    meshSettings(0).add("magic_mesh_surface_mode", "surface");
    meshSettings(0).add("wall_0_wipe_dist", "0");
    addPart(0, 0, 0, 0, 10000, 10000);
    Polygon polyline;
    polyline.add(Point(20000, 0));
    polyline.add(Point(25000, 0));
    polyline.add(Point(25000, 5000));
    storage->meshes[0].layers[0].open_polylines.add(polyline);
    calculateOrders();
    const std::unique_ptr<LayerPlan> plan = processLayer(0);
    const GCodePathConfig& outer = plan->configs_storage.mesh_configs[0].inset0_config;
    int closed_walls = 0;
    int lines = 0;
    for (const GCodePath& path : plan->extruder_plans[0].paths)
    {
        if (path.config != &outer)
        {
            continue;
        }
        closed_walls += path.space_fill_type == SpaceFillType::Polygons ? 1 : 0;
        lines += path.space_fill_type == SpaceFillType::Polylines ? static_cast<int>(path.points.size()) : 0;
    }
    EXPECT_EQ(closed_walls, 1);
    EXPECT_EQ(lines, 2);
}

// Spiralize: seams for every layer from the lowest wall vertex nearest (0, 0) on; above the bottom
// layers only the first part spirals, on the transition layer after its flat outer wall.
TEST_F(FffGcodeWriterLayerTest, SpiralizedLayers)
{
    setUpLayers(1, 1, 4);
    group().add("magic_spiralize", "true");
    meshSettings(0).add("bottom_layers", "2");
    for (size_t layer_nr = 0; layer_nr < 4; layer_nr++)
    {
        addPart(0, layer_nr, 0, 0, 10000, 10000);
    }
    calculateOrders();
    writer.findLayerSeamsForSpiralize(*storage, 4);
    ASSERT_EQ(storage->spiralize_wall_outlines.size(), 4u);
    for (size_t layer_nr = 0; layer_nr < 4; layer_nr++)
    {
        EXPECT_EQ(storage->spiralize_wall_outlines[layer_nr], &storage->meshes[0].layers[layer_nr].parts[0].insets[0]);
    }
    EXPECT_EQ(storage->spiralize_seam_vertex_indices[0], 0); // (200, 200) is nearest to (0, 0)
    for (size_t layer_nr = 1; layer_nr < 4; layer_nr++)
    {
        EXPECT_GE(storage->spiralize_seam_vertex_indices[layer_nr], 0);
        EXPECT_LT(storage->spiralize_seam_vertex_indices[layer_nr], 4);
    }
    // With the seam at the back, the lowest seam is where the wall comes nearest the user's point:
    // (9800, 5000) on the side from vertex 1.
    meshSettings(0).add("z_seam_type", "back");
    meshSettings(0).add("z_seam_x", "10");
    meshSettings(0).add("z_seam_y", "5");
    writer.findLayerSeamsForSpiralize(*storage, 4);
    EXPECT_EQ(storage->spiralize_seam_vertex_indices[0], 1);

    EXPECT_EQ(spiralPaths(*processLayer(1)).second, 0);
    const std::pair<int, int> transition = spiralPaths(*processLayer(2));
    EXPECT_GE(transition.first, 1);
    EXPECT_EQ(transition.second, 1);
    EXPECT_EQ(spiralPaths(*processLayer(3)), std::make_pair(0, 1));
}

// The spiral starts on the layer right after the bottom layers, for odd counts as for even ones:
// below it every layer is flat, on it the flat outer wall is followed by the first spiral, above it
// only the spiral prints.
TEST_F(FffGcodeWriterLayerTest, SpiralStartsRightAfterTheBottomLayers)
{
    const LayerIndex layer_count = 6;
    setUpLayers(1, 1, layer_count);
    group().add("magic_spiralize", "true");
    for (LayerIndex layer_nr = 0; layer_nr < layer_count; layer_nr++)
    {
        addPart(0, layer_nr, 0, 0, 10000, 10000);
    }
    calculateOrders();
    for (const LayerIndex bottom_layers : {1, 2, 3, 4})
    {
        meshSettings(0).add("bottom_layers", std::to_string(bottom_layers));
        writer.findLayerSeamsForSpiralize(*storage, layer_count);
        for (LayerIndex layer_nr = 0; layer_nr < layer_count; layer_nr++)
        {
            const std::pair<int, int> paths = spiralPaths(*processLayer(layer_nr));
            const std::string where =
                "bottom layers " + std::to_string(bottom_layers) + ", layer " + std::to_string(layer_nr);
            if (layer_nr < bottom_layers)
            {
                EXPECT_GE(paths.first, 2) << where; // both walls flat
                EXPECT_EQ(paths.second, 0) << where;
            }
            else if (layer_nr == bottom_layers)
            {
                EXPECT_GE(paths.first, 1) << where;
                EXPECT_EQ(paths.second, 1) << where;
            }
            else
            {
                EXPECT_EQ(paths, std::make_pair(0, 1)) << where;
            }
        }
    }
}

} // namespace lamira
