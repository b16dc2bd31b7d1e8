#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "tests/EmissionFixture.h"

namespace lamira
{

/*
 * Support emission into layer plans: one support layer per plan layer filled by hand, with a
 * 20 mm square support infill part and the roof and bottom areas the tests set. Train 0 prints
 * everything unless a test names other extruders.
 */
class FffGcodeWriterSupportTest : public EmissionFixture
{
  protected:
    const Polygons square = rectangle(0, 0, 20000, 20000);

    void SetUp() override
    {
        EmissionFixture::SetUp();
        for (const char* key : {"support_pattern", "support_roof_pattern", "support_bottom_pattern"})
        {
            group().add(key, "lines");
        }
        group().add("support_line_distance", "2");
        group().add("support_initial_layer_line_distance", "2");
        group().add("support_infill_angle", "0");
        group().add("adhesion_type", "none");
        storage->support.generated = true;
        storage->support.max_filled_layer_nr = 4;
        storage->support.supportLayers.resize(5);
    }

    SupportLayer& supportLayer(size_t layer_nr) { return storage->support.supportLayers[layer_nr]; }

    /// A support infill part of the square on the layer, with the given walls, printed alone and
    /// also combined with combine_count - 1 layers below.
    SupportInfillPart& addPart(size_t layer_nr, int wall_count = 0, size_t combine_count = 1)
    {
        std::vector<SupportInfillPart>& parts = supportLayer(layer_nr).support_infill_parts;
        parts.emplace_back(square.splitIntoParts()[0], 400, wall_count);
        SupportInfillPart& part = parts.back();
        EXPECT_TRUE(part.generateInsetsAndInfillAreas());
        part.infill_area_per_combine_per_density = {std::vector<Polygons>(combine_count, part.getInfillArea())};
        return part;
    }

    /// The extrusion paths of every extruder plan of the layer, in planned order.
    static std::vector<const GCodePath*> allExtrusions(const LayerPlan& plan)
    {
        std::vector<const GCodePath*> result;
        for (const ExtruderPlan& extruder_plan : plan.extruder_plans)
        {
            for (const GCodePath& path : extruder_plan.paths)
            {
                if (!path.isTravelPath())
                {
                    result.push_back(&path);
                }
            }
        }
        return result;
    }

    /// The directions (whole degrees in [0, 180)) of the extruded segments longer than 10 mm: the
    /// lines across the square, not the connections between them.
    static std::set<long> longLineDirections(const LayerPlan& plan)
    {
        std::set<long> result;
        Point position(0, 0);
        for (const GCodePath& path : plan.extruder_plans.back().paths)
        {
            for (const Point& point : path.points)
            {
                if (!path.isTravelPath() && lengthSquared(point - position) > coord_t(10000) * 10000)
                {
                    const double degrees = std::atan2(point.Y - position.Y, point.X - position.X) * 180 / M_PI;
                    result.insert(std::lround(std::fmod(degrees + 360.0, 180.0)));
                }
                position = point;
            }
        }
        return result;
    }

    /// How many extrusion paths of the plan use config.
    static size_t pathsWith(const LayerPlan& plan, const GCodePathConfig& config)
    {
        const std::vector<const GCodePath*> paths = allExtrusions(plan);
        return static_cast<size_t>(
            std::count_if(paths.begin(), paths.end(), [&](const GCodePath* path) { return path->config == &config; }));
    }
};

// Support infill is printed by the first-layer support extruder on layer 0 and on raft filler
// layers, and by the support infill extruder above; another extruder plans nothing.
TEST_F(FffGcodeWriterSupportTest, InfillExtruderPerLayer)
{
    group().add("support_extruder_nr_layer_0", "1");
    group().add("support_infill_extruder_nr", "0");
    addPart(0);
    addPart(1);
    struct Case
    {
        LayerIndex layer_nr;
        unsigned int extruder_nr;
        bool plans;
    };
    for (const Case& c : std::vector<Case>{{0, 1, true}, {0, 0, false}, {-1, 1, true}, {1, 0, true}, {1, 1, false}})
    {
        const std::unique_ptr<LayerPlan> plan = makePlan(c.layer_nr);
        EXPECT_EQ(writer.addSupportToGCode(*storage, *plan, c.extruder_nr), c.plans)
            << "layer " << c.layer_nr << " extruder " << c.extruder_nr;
        if (c.plans)
        {
            EXPECT_EQ(plan->extruder_plans.back().extruder_nr, c.extruder_nr);
            EXPECT_GT(pathsWith(*plan, plan->configs_storage.support_infill_config[0]), 0u);
        }
    }
}

// No generated support, a layer above the highest support layer or an empty support layer plan
// nothing.
TEST_F(FffGcodeWriterSupportTest, NothingToPrint)
{
    addPart(1);
    addPart(3);
    storage->support.max_filled_layer_nr = 2;
    EXPECT_FALSE(writer.addSupportToGCode(*storage, *makePlan(3), 0)); // above the highest layer
    EXPECT_FALSE(writer.addSupportToGCode(*storage, *makePlan(2), 0)); // empty support layer
    storage->support.generated = false;
    EXPECT_FALSE(writer.addSupportToGCode(*storage, *makePlan(1), 0));
    storage->support.generated = true;
    EXPECT_TRUE(writer.addSupportToGCode(*storage, *makePlan(1), 0));
}

// Lines (and zig-zags) are printed as grid on the first layer only.
TEST_F(FffGcodeWriterSupportTest, FirstLayerLinesBecomeGrid)
{
    for (const char* pattern : {"lines", "zigzag"})
    {
        group().add("support_pattern", pattern);
        for (const LayerIndex layer_nr : {0, 1})
        {
            supportLayer(layer_nr).support_infill_parts.clear();
            addPart(layer_nr);
            const std::unique_ptr<LayerPlan> plan = makePlan(layer_nr);
            ASSERT_TRUE(writer.processSupportInfill(*storage, *plan)) << pattern;
            EXPECT_EQ(longLineDirections(*plan), layer_nr == 0 ? (std::set<long>{0, 90}) : (std::set<long>{90}))
                << pattern << " on layer " << layer_nr;
        }
    }
}

// Walls of a support part are printed with the first support config; a line distance of 0 leaves
// only the walls, with no infill.
TEST_F(FffGcodeWriterSupportTest, WallsAndLineDistanceZero)
{
    addPart(1, 1);
    const std::unique_ptr<LayerPlan> with_infill = makePlan(1);
    ASSERT_TRUE(writer.processSupportInfill(*storage, *with_infill));
    const size_t all_paths = allExtrusions(*with_infill).size();

    group().add("support_line_distance", "0");
    const std::unique_ptr<LayerPlan> walls_only = makePlan(1);
    ASSERT_TRUE(writer.processSupportInfill(*storage, *walls_only));
    const std::vector<const GCodePath*> wall_paths = allExtrusions(*walls_only);
    ASSERT_EQ(wall_paths.size(), 1u) << "the one wall loop";
    EXPECT_EQ(wall_paths[0]->config, &walls_only->configs_storage.support_infill_config[0]);
    EXPECT_EQ(wall_paths[0]->points.size(), 4u);
    EXPECT_GT(all_paths, 1u) << "with a line distance the infill follows the wall";

    // Without walls a line distance of 0 prints nothing.
    supportLayer(1).support_infill_parts.clear();
    addPart(1, 0);
    EXPECT_FALSE(writer.processSupportInfill(*storage, *makePlan(1)));
}

// The infill overlap reaches into the walls of a part; a part without walls keeps its lines within
// its outline whatever the overlap.
TEST_F(FffGcodeWriterSupportTest, OverlapOnlyWithWalls)
{
    group().add("support_pattern", "grid");
    for (const int wall_count : {0, 1})
    {
        std::vector<coord_t> reach;
        for (const char* overlap : {"0", "0.3"})
        {
            group().add("infill_overlap_mm", overlap);
            supportLayer(1).support_infill_parts.clear();
            addPart(1, wall_count);
            const std::unique_ptr<LayerPlan> plan = makePlan(1);
            ASSERT_TRUE(writer.processSupportInfill(*storage, *plan));
            coord_t max_x = 0;
            const std::vector<const GCodePath*> paths = allExtrusions(*plan);
            for (size_t path_idx = wall_count; path_idx < paths.size(); path_idx++) // the wall first
            {
                for (const Point& point : paths[path_idx]->points)
                {
                    max_x = std::max(max_x, point.X);
                }
            }
            reach.push_back(max_x);
        }
        if (wall_count == 0)
        {
            EXPECT_EQ(reach[0], reach[1]);
        }
        else
        {
            EXPECT_GT(reach[1], reach[0]);
        }
    }
}

// Infill combined over c + 1 layers uses entry c of the support configs, whose lines are c + 1
// times as wide.
TEST_F(FffGcodeWriterSupportTest, CombinedInfillUsesItsConfig)
{
    addPart(2, 0, 3);
    const std::unique_ptr<LayerPlan> plan = makePlan(2);
    ASSERT_TRUE(writer.processSupportInfill(*storage, *plan));
    const std::vector<GCodePathConfig>& configs = plan->configs_storage.support_infill_config;
    for (size_t combine_idx = 0; combine_idx < 3; combine_idx++)
    {
        EXPECT_GT(pathsWith(*plan, configs[combine_idx]), 0u) << "combine index " << combine_idx;
    }
    EXPECT_EQ(pathsWith(*plan, configs[3]), 0u);
    EXPECT_EQ(configs[2].getLineWidth(), 3 * configs[0].getLineWidth());
}

// On the first layer the roof gets a wall half a roof line inside its area; above it the roof is
// lines only. Roofs and bottoms are printed with their own configs, after the support infill.
TEST_F(FffGcodeWriterSupportTest, RoofsAndBottoms)
{
    for (const LayerIndex layer_nr : {0, 1})
    {
        supportLayer(layer_nr).support_roof = square;
        const std::unique_ptr<LayerPlan> plan = makePlan(layer_nr);
        ASSERT_TRUE(writer.addSupportRoofsToGCode(*storage, *plan));
        const std::vector<const GCodePath*> paths = allExtrusions(*plan);
        ASSERT_FALSE(paths.empty());
        EXPECT_EQ(pathsWith(*plan, plan->configs_storage.support_roof_config), paths.size());
        const coord_t half_width = plan->configs_storage.support_roof_config.getLineWidth() / 2;
        const std::vector<Point>& first = paths[0]->points;
        if (layer_nr == 0)
        {
            ASSERT_EQ(first.size(), 4u) << "the wall comes first";
            for (const Point& corner : first)
            {
                EXPECT_TRUE(corner.X == half_width || corner.X == 20000 - half_width);
                EXPECT_TRUE(corner.Y == half_width || corner.Y == 20000 - half_width);
            }
        }
        else
        {
            EXPECT_LE(first.size(), 2u) << "no wall above the first layer";
        }
    }

    addPart(2);
    supportLayer(2).support_roof = rectangle(30000, 0, 40000, 10000);
    supportLayer(2).support_bottom = rectangle(50000, 0, 60000, 10000);
    const std::unique_ptr<LayerPlan> plan = makePlan(2);
    ASSERT_TRUE(writer.addSupportToGCode(*storage, *plan, 0));
    const PathConfigStorage& configs = plan->configs_storage;
    std::vector<const GCodePathConfig*> order;
    for (const GCodePath* path : allExtrusions(*plan))
    {
        if (order.empty() || order.back() != path->config)
        {
            order.push_back(path->config);
        }
    }
    EXPECT_EQ(order,
              (std::vector<const GCodePathConfig*>{&configs.support_infill_config[0], &configs.support_roof_config,
                                                   &configs.support_bottom_config}));
    EXPECT_EQ(configs.support_roof_config.type, PrintFeatureType::SupportInterface);
    EXPECT_EQ(configs.support_bottom_config.type, PrintFeatureType::SupportInterface);
    EXPECT_EQ(configs.support_infill_config[0].type, PrintFeatureType::Support);
}

// A roof too small for a single line plans nothing and switches to no extruder, on raft filler
// layers too; on the first layer its wall alone is still printed.
TEST_F(FffGcodeWriterSupportTest, RoofTooSmallForALine)
{
    group().add("support_roof_extruder_nr", "1");
    group().add("support_roof_line_distance", "5");
    supportLayer(0).support_roof = rectangle(0, 0, 1200, 1200);
    for (const LayerIndex layer_nr : {-1, 1})
    {
        supportLayer(1).support_roof = supportLayer(0).support_roof;
        const std::unique_ptr<LayerPlan> plan = makePlan(layer_nr);
        EXPECT_FALSE(writer.addSupportRoofsToGCode(*storage, *plan)) << layer_nr;
        EXPECT_EQ(plan->extruder_plans.back().extruder_nr, 0u) << layer_nr;
    }
    const std::unique_ptr<LayerPlan> first_layer = makePlan(0);
    EXPECT_TRUE(writer.addSupportRoofsToGCode(*storage, *first_layer));
    EXPECT_EQ(first_layer->extruder_plans.back().extruder_nr, 1u);
    EXPECT_EQ(allExtrusions(*first_layer)[0]->points.size(), 4u) << "the wall";
}

// Concentric interfaces at 0 degrees, triangles at 90; other patterns alternate 45 and 135 when
// some mesh's interface is at least two layers thick, else 90.
TEST_F(FffGcodeWriterSupportTest, InterfaceFillAngle)
{
    struct Case
    {
        EFillMethod pattern;
        const char* roof_height;
        LayerIndex layer_nr;
        double degrees;
    };
    const std::vector<Case> cases{
        {EFillMethod::Concentric, "1", 3, 0}, {EFillMethod::Triangles, "1", 3, 90}, {EFillMethod::Lines, "0.3", 3, 90},
        {EFillMethod::Lines, "0.4", 3, 135},  {EFillMethod::Lines, "0.4", 2, 45},   {EFillMethod::Zigzag, "1", -1, 135},
        {EFillMethod::Grid, "1", -2, 45},
    };
    for (const Case& c : cases)
    {
        meshSettings(0).add("support_roof_height", c.roof_height);
        const AngleDegrees angle =
            writer.supportInterfaceFillAngle(*storage, c.pattern, "support_roof_height", c.layer_nr);
        EXPECT_DOUBLE_EQ(static_cast<double>(angle), c.degrees)
            << "roof height " << c.roof_height << " layer " << c.layer_nr;
    }
}

} // namespace lamira
