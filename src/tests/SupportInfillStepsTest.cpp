// The infill steps of the support infill parts: density steps, combined layers, cleanup and the
// fractal of the cross support patterns, on support layers filled by hand.
#include <gtest/gtest.h>
#include <omp.h>
#include <string>
#include <vector>

#include "infill/SierpinskiFillProvider.h"
#include "support.h"
#include "tests/DensityImages.h"
#include "tests/LoopsOnEveryThread.h"
#include "tests/SupportFixture.h"

namespace lamira
{

namespace
{

double mm2(const Polygons& area)
{
    return area.area() / 1e6;
}

/// The single part of a rectangle (um).
PolygonsPart rectanglePart(coord_t x0, coord_t y0, coord_t x1, coord_t y1)
{
    return rectangle(x0, y0, x1, y1).splitIntoParts()[0];
}

} // namespace

/// Support infill parts put on the support layers by hand (no walls unless asked).
class SupportInfillStepsTest : public SupportFixture
{
  protected:
    void SetUp() override
    {
        SupportFixture::SetUp();
        set("support_line_width", "0.4");
        set("gradual_support_infill_steps", "0");
        set("support_infill_sparse_thickness", "0.2");
    }

    /// An empty storage of layer_count support layers.
    void makeLayers(unsigned int layers)
    {
        removeMeshes();
        layer_count = layers;
        makeStorage();
    }

    SupportInfillPart& addPart(size_t layer_nr, const PolygonsPart& outline, int walls = 0)
    {
        std::vector<SupportInfillPart>& parts = storage->support.supportLayers[layer_nr].support_infill_parts;
        parts.emplace_back(outline, 400, walls);
        parts.back().generateInsetsAndInfillAreas();
        return parts.back();
    }

    const std::vector<std::vector<Polygons>>& areas(size_t layer_nr, size_t part_idx = 0) const
    {
        return storage->support.supportLayers[layer_nr]
            .support_infill_parts.at(part_idx)
            .infill_area_per_combine_per_density;
    }

    /// The density steps of every part, as mm2 per step (of the single-layer entry).
    std::vector<double> stepAreas(size_t layer_nr) const
    {
        std::vector<double> result;
        for (const std::vector<Polygons>& per_combine : areas(layer_nr))
        {
            result.push_back(mm2(per_combine.at(0)));
        }
        return result;
    }
};

// A 10 mm column on 0.1 mm layers whose upper part (layers 8 and up) covers only its left half. With
// 1 mm steps the layers above are sampled 5 and 10 layers up for the first step, 15 and 20 for the
// second; near the top the samples run out and the step is left out.
TEST_F(SupportInfillStepsTest, DensityStepsFollowTheSupportAbove)
{
    set("layer_height", "0.1");
    set("gradual_support_infill_step_height", "1");
    struct Case
    {
        const char* steps;
        size_t layer_nr;
        std::vector<double> expected; // mm2 per density step, the last the whole area
    };
    const Case cases[] = {
        {"0", 0, {100}},         {"2", 0, {50, 50, 100}}, // the right half is not carried 10 layers up
        {"2", 4, {50, 50, 100}}, {"2", 18, {0, 50}},      // the half column goes on 10 layers, not 20
        {"2", 25, {50}},                                  // nothing sampled within the print
        {"1", 1, {50, 100}},
    };
    for (const Case& c : cases)
    {
        set("gradual_support_infill_steps", c.steps);
        makeLayers(30);
        for (size_t layer_nr = 0; layer_nr < 29; ++layer_nr)
        {
            addPart(layer_nr, layer_nr < 8 ? rectanglePart(0, 0, 10000, 10000) : rectanglePart(0, 0, 5000, 10000));
        }
        AreaSupport::generateGradualSupport(*storage);
        const std::vector<double> result = stepAreas(c.layer_nr);
        ASSERT_EQ(result.size(), c.expected.size()) << c.steps << " steps, layer " << c.layer_nr;
        for (size_t step = 0; step < result.size(); ++step)
        {
            EXPECT_NEAR(result[step], c.expected[step], 1e-6) << c.steps << " steps, layer " << c.layer_nr;
        }
    }
    EXPECT_TRUE(storage->support.supportLayers[29].support_infill_parts.empty());
}

// A step height below half a layer rounds to no layers: no density steps (and no endless sampling);
// a part whose walls fill it has no infill area and gets no entries.
TEST_F(SupportInfillStepsTest, DegenerateStepsAndPartsWithoutInfillArea)
{
    set("layer_height", "0.1");
    set("gradual_support_infill_steps", "3");
    set("gradual_support_infill_step_height", "0.04");
    makeLayers(10);
    for (size_t layer_nr = 0; layer_nr < 9; ++layer_nr)
    {
        addPart(layer_nr, rectanglePart(0, 0, 10000, 10000));
        addPart(layer_nr, rectanglePart(20000, 0, 20700, 10000), 1); // one wall fills the 0.7 mm strip
    }
    AreaSupport::generateGradualSupport(*storage);
    EXPECT_EQ(stepAreas(0), std::vector<double>{100});
    EXPECT_TRUE(areas(0, 1).empty());
}

// Two layers per support infill layer: on layers 2 and 4 the overlap with the layer below moves into
// the combined entry and out of layers 1 and 3; layer 0 has no layer below, and layer 5 has nothing
// above it on the top layer.
TEST_F(SupportInfillStepsTest, CombinedLayersTakeTheLayerBelow)
{
    for (const char* thickness : {"0.2", "0.28", "0.4"})
    {
        set("support_infill_sparse_thickness", thickness);
        makeLayers(7);
        for (size_t layer_nr = 0; layer_nr < 6; ++layer_nr)
        {
            addPart(layer_nr, rectanglePart(0, 0, 10000, 10000));
        }
        addPart(1, rectanglePart(20000, 0, 20300, 10000)); // a sliver under nothing of layer 2's
        addPart(2, rectanglePart(19000, 0, 21000, 10000));
        AreaSupport::generateGradualSupport(*storage);
        AreaSupport::combineSupportInfillLayers(*storage);
        const bool combined = std::string(thickness) == "0.4";
        for (const size_t layer_nr : {0, 1, 3, 5})
        {
            const bool kept = !combined || layer_nr == 0 || layer_nr == 5;
            ASSERT_EQ(areas(layer_nr).at(0).size(), 1u) << thickness << " layer " << layer_nr;
            EXPECT_NEAR(mm2(areas(layer_nr)[0][0]), kept ? 100 : 0, 1e-6) << thickness << " layer " << layer_nr;
        }
        ASSERT_EQ(areas(2).at(0).size(), combined ? 2u : 1u) << thickness;
        EXPECT_NEAR(mm2(areas(2)[0][0]), combined ? 0 : 100, 1e-6) << thickness;
        if (combined)
        {
            EXPECT_NEAR(mm2(areas(2)[0][1]), 100, 1e-6);
            EXPECT_NEAR(mm2(areas(4)[0].at(1)), 100, 1e-6);
            EXPECT_NEAR(mm2(areas(1, 1)[0][0]), 3, 1e-6) << "a 0.3 mm sliver is not combined";
            EXPECT_NEAR(mm2(areas(2, 1)[0][0]), 20, 1e-6);
            EXPECT_NEAR(mm2(areas(2, 1)[0].at(1)), 0, 1e-6);
        }
    }
}

// Many small parts over one long part, combined in pairs of layers: each small part's overlap moves
// into its combined entry and out of the long part below, the same area for area on 1 and 4 threads
// (the overlaps are found in parallel, then moved in the order of the parts).
TEST_F(SupportInfillStepsTest, ManySmallPartsOverOneLargePartCombineOnEveryThreadCount)
{
    set("support_infill_sparse_thickness", "0.4");
    const int previous = omp_get_max_threads();
    std::vector<std::vector<Polygons>> results;
    for (const int threads : {1, 4})
    {
        omp_set_num_threads(threads);
        const LoopsOnEveryThread every_thread;
        makeLayers(4);
        addPart(1, rectanglePart(0, 0, 60000, 10000));
        for (coord_t i = 0; i < 20; i++)
        {
            addPart(2, rectanglePart(i * 3000, 0, i * 3000 + 2000, 2000)); // 4 mm2 each
        }
        AreaSupport::generateGradualSupport(*storage);
        AreaSupport::combineSupportInfillLayers(*storage);
        results.emplace_back();
        for (size_t part_idx = 0; part_idx < 20; part_idx++)
        {
            ASSERT_EQ(areas(2, part_idx).at(0).size(), 2u) << part_idx;
            EXPECT_NEAR(mm2(areas(2, part_idx)[0][0]), 0, 1e-6) << part_idx;
            EXPECT_NEAR(mm2(areas(2, part_idx)[0][1]), 4, 1e-6) << part_idx;
            results.back().push_back(areas(2, part_idx)[0][1]);
        }
        EXPECT_NEAR(mm2(areas(1)[0].at(0)), 600 - 20 * 4, 1e-6);
        results.back().push_back(areas(1)[0][0]);
    }
    omp_set_num_threads(previous);
    ASSERT_EQ(results[0].size(), results[1].size());
    for (size_t area_idx = 0; area_idx < results[0].size(); area_idx++)
    {
        EXPECT_EQ(results[0][area_idx].paths, results[1][area_idx].paths) << area_idx;
    }
}

// Parts left with nothing to print go: wall-less parts whose areas are all at most a line width
// squared, and walled parts without walls. The last part takes a removed part's place.
TEST_F(SupportInfillStepsTest, CleanupRemovesPartsWithNothingToPrint)
{
    makeLayers(2);
    addPart(0, rectanglePart(0, 0, 400, 400));         // tiny
    addPart(0, rectanglePart(1000, 0, 1500, 500));     // all in the combined entry
    addPart(0, rectanglePart(3000, 0, 5000, 2000), 1); // with a wall
    addPart(0, rectanglePart(6000, 0, 6100, 100), 1);  // no wall fits
    addPart(0, rectanglePart(8000, 0, 10000, 2000));   // bare
    std::vector<SupportInfillPart>& added = storage->support.supportLayers[0].support_infill_parts;
    added[0].infill_area_per_combine_per_density = {{added[0].outline}};
    added[1].infill_area_per_combine_per_density = {{Polygons(), added[1].outline}};
    added[4].infill_area_per_combine_per_density = {{added[4].outline}};
    ASSERT_FALSE(added[2].insets.empty());
    ASSERT_TRUE(added[3].insets.empty());

    AreaSupport::cleanup(*storage);
    const std::vector<SupportInfillPart>& parts = storage->support.supportLayers[0].support_infill_parts;
    std::vector<coord_t> left_edges;
    for (const SupportInfillPart& part : parts)
    {
        left_edges.push_back(part.outline_boundary_box.min.X);
    }
    EXPECT_EQ(left_edges, (std::vector<coord_t>{8000, 1000, 3000}));
}

// Cross support builds its fractal over the printed and support meshes grown by the support offset,
// uniform or from the image; nothing without a cross pattern or a line distance.
TEST_F(SupportInfillStepsTest, CrossSupportFractal)
{
    const test::TemporaryDirectory directory;
    const std::string image = test::writeSplitPng(directory, "support.png");
    struct Case
    {
        const char* pattern;
        const char* line_distance;
        std::string image;
        bool built;
        std::string errors;
    };
    const Case cases[] = {
        {"grid", "2", "", false, ""},
        {"cross", "2", "", true, ""},
        {"cross_3d", "2", image, true, ""},
        {"cross", "2", "/nonexistent/support.png", true,
         "[ERROR] Cannot find density image '/nonexistent/support.png'.\n"},
        {"cross", "0", "", false, ""},
    };
    for (const Case& c : cases)
    {
        set("support_pattern", c.pattern);
        set("support_line_distance", c.line_distance);
        set("cross_support_density_image", c.image);
        set("support_offset", "1");
        removeMeshes();
        addMesh(2);
        addMesh(2);
        addMesh(2);
        meshSettings(1).add("support_mesh", "true");
        meshSettings(2).add("infill_mesh", "true");
        makeStorage();
        storage->meshes[0].bounding_box = AABB3D(Point3(0, 0, 0), Point3(30000, 10000, 5000));
        storage->meshes[1].bounding_box = AABB3D(Point3(-20000, 0, 0), Point3(-10000, 10000, 5000));
        storage->meshes[2].bounding_box = AABB3D(Point3(0, 0, 0), Point3(90000, 90000, 5000));
        testing::internal::CaptureStderr();
        AreaSupport::precomputeCrossInfillTree(*storage);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.errors) << c.pattern << " '" << c.image << "'";
        const SierpinskiFillProvider* provider = storage->support.cross_fill_provider;
        ASSERT_EQ(provider != nullptr, c.built) << c.pattern << " " << c.line_distance;
        if (provider != nullptr)
        {
            const AABB3D expected_box(Point3(-21000, -1000, 0), Point3(31000, 11000, 5000));
            EXPECT_EQ(provider->fractalConfig().square.min,
                      SierpinskiFillProvider::getFractalConfig(expected_box, 2000).square.min);
            EXPECT_EQ(provider->fractalConfig().depth_limit,
                      SierpinskiFillProvider::getFractalConfig(expected_box, 2000).depth_limit);
            EXPECT_TRUE(provider->fractal());
        }
    }
}

} // namespace lamira
