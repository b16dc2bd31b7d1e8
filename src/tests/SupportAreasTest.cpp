#include <algorithm>
#include <gtest/gtest.h>
#include <mutex>
#include <omp.h>
#include <string>
#include <thread>
#include <vector>

#include "Application.h"
#include "communication/CommandLine.h"
#include "support.h"
#include "supportLayerOutlines.h"
#include "tests/LoopsOnEveryThread.h"
#include "tests/SupportFixture.h"

namespace lamira
{

namespace
{

/// Where the fixtures stand: the middle of the default 200 x 200 mm plate.
constexpr coord_t o = 100000;

} // namespace

/// The support areas of one mesh, computed from its overhangs as the pipeline does.
class SupportAreasTest : public SupportFixture
{
  protected:
    std::vector<Polygons> support;

    void compute(size_t mesh_idx = 0)
    {
        SliceDataStorage& store = makeStorage();
        for (SliceMeshStorage& mesh : store.meshes)
        {
            AreaSupport::generateOverhangAreasForMesh(store, mesh);
        }
        support.assign(layer_count, Polygons());
        const Settings& settings = meshSettings(mesh_idx);
        AreaSupport::generateSupportAreasForMesh(store, settings, settings, settings, mesh_idx, layer_count, support);
    }

    /// The support of the meshes computed together, each with its own settings, in their order.
    std::vector<std::vector<Polygons>> computeTogether(const std::vector<size_t>& mesh_indices)
    {
        SliceDataStorage& store = makeStorage();
        for (SliceMeshStorage& mesh : store.meshes)
        {
            AreaSupport::generateOverhangAreasForMesh(store, mesh);
        }
        std::vector<AreaSupport::MeshSupportRequest> requests;
        for (const size_t mesh_idx : mesh_indices)
        {
            const Settings& settings = meshSettings(mesh_idx);
            requests.push_back({static_cast<unsigned int>(mesh_idx), &settings, &settings, &settings});
        }
        return AreaSupport::generateSupportAreasForMeshes(store, SupportLayerOutlines(store), requests, layer_count);
    }
};

// The slab's overhang (50 degrees: 236 um carried beside the leg, full overhang 100 um further) is
// supported from two layers lower (0.2 mm top distance plus one layer) down to the plate, 0.7 mm
// away from the leg: two arms of 9300 x 10000 um on every layer up to 8.
TEST_F(SupportAreasTest, TableGetsSupportUnderTheSlab)
{
    addTable();
    compute();
    const Polygons leg_keep_out = rectangle(o, o, o + 10000, o + 10000).offset(699);
    const Polygons slab = rectangle(o - 10000, o, o + 20000, o + 10000);
    for (unsigned int layer_nr = 0; layer_nr <= 8; layer_nr++)
    {
        EXPECT_NEAR(support[layer_nr].area(), 2 * 9300.0 * 10000, 1.0) << layer_nr;
        EXPECT_FALSE(overlap(support[layer_nr], leg_keep_out)) << layer_nr;
        EXPECT_NEAR(support[layer_nr].difference(slab).area(), 0.0, 1.0) << layer_nr;
    }
    for (unsigned int layer_nr = 9; layer_nr < 15; layer_nr++)
    {
        EXPECT_TRUE(support[layer_nr].empty()) << layer_nr;
    }
    EXPECT_EQ(storage->support.max_filled_layer_nr, 8);
    EXPECT_TRUE(storage->support.generated);
}

TEST_F(SupportAreasTest, TopDistanceInLayers)
{
    struct Case
    {
        const char* top_distance;
        int highest_support_layer;
    };
    // Distance d gives ceil(d / 0.2 mm) empty layers under the slab (layer 10).
    const Case cases[] = {{"0", 9}, {"0.1", 8}, {"0.2", 8}, {"0.3", 7}};
    for (const Case& c : cases)
    {
        set("support_top_distance", c.top_distance);
        removeMeshes();
        addTable();
        compute();
        int highest = -1;
        for (int layer_nr = 0; layer_nr < static_cast<int>(support.size()); layer_nr++)
        {
            highest = support[layer_nr].empty() ? highest : layer_nr;
        }
        EXPECT_EQ(highest, c.highest_support_layer) << c.top_distance;
    }
}

// A model with no more layers than the top distance needs gets nothing, and support is not marked
// as generated.
TEST_F(SupportAreasTest, TooFewLayersWriteNothing)
{
    set("support_top_distance", "2.8"); // 14 layers + 1 = 15 = the table's layer count
    addTable();
    compute();
    for (const Polygons& layer : support)
    {
        EXPECT_TRUE(layer.empty());
    }
    EXPECT_FALSE(storage->support.generated);
    EXPECT_EQ(storage->support.max_filled_layer_nr, -1);
}

// A slab above a lower block: support stands on the block with "everywhere" (one layer of bottom
// distance above it), only beside it with "buildplate".
TEST_F(SupportAreasTest, BuildPlateOnlyKeepsWhatStandsOnThePlate)
{
    struct Case
    {
        const char* support_type;
        double layer_5_area;
        double layer_6_area;
    };
    const Case cases[] = {
        {"everywhere", 20000.0 * 10000, 30000.0 * 10000},
        {"buildplate", 19300.0 * 10000, 19300.0 * 10000},
        {"none", 0.0, 0.0},
    };
    for (const Case& c : cases)
    {
        set("support_type", c.support_type);
        removeMeshes();
        const size_t mesh_idx = addMesh(11);
        addArea(mesh_idx, 0, 4, rectangle(o, o, o + 10000, o + 10000));
        addArea(mesh_idx, 8, 10, rectangle(o, o, o + 30000, o + 10000));
        compute(mesh_idx);
        EXPECT_NEAR(support[5].area(), c.layer_5_area, 1.0) << c.support_type;
        EXPECT_NEAR(support[6].area(), c.layer_6_area, 1.0) << c.support_type;
        EXPECT_NEAR(support[2].area(), c.layer_5_area == 0 ? 0.0 : 19300.0 * 10000, 1.0) << c.support_type;
    }
}

// Conical support shrinks by (tan 30 - 0.01) x 200 um = 113 um per layer downwards, on every side
// (no minimum width here).
TEST_F(SupportAreasTest, ConicalSupportNarrowsDownwards)
{
    set("support_conical_enabled", "true");
    set("support_conical_angle", "30");
    set("support_conical_min_width", "0");
    addTable();
    compute();
    EXPECT_NEAR(support[8].area(), 2 * 9300.0 * 10000, 1.0);
    // Layer 0 is 8 steps (904 um) down: each arm 8292 x 8192 um.
    EXPECT_NEAR(support[0].area(), 2 * 8292.0 * 8192, 1.0);
}

// Parts of the layer above narrower than the conical minimum width are taken over unshrunk.
TEST_F(SupportAreasTest, ConicalSupportKeepsNarrowParts)
{
    struct Case
    {
        const char* min_width;
        double layer_0_area;
    };
    const Case cases[] = {{"5", 2000.0 * 10000}, {"0", (2000.0 - 1808) * (10000.0 - 1808)}};
    set("support_conical_enabled", "true");
    set("support_conical_angle", "30");
    for (const Case& c : cases)
    {
        set("support_conical_min_width", c.min_width);
        removeMeshes();
        const size_t mesh_idx = addMesh(15);
        addArea(mesh_idx, 10, 14, rectangle(o, o, o + 2000, o + 10000));
        compute(mesh_idx);
        EXPECT_NEAR(support[0].area(), c.layer_0_area, 1.0) << c.min_width;
    }
}

// With the z distance deciding, support beside the model's own overhang (a 2 mm ledge from layer 6)
// comes as close as the top distance's reach (236 um) instead of the 0.7 mm xy distance.
TEST_F(SupportAreasTest, ZDistanceOverridesXyDistanceNextToOverhangs)
{
    struct Case
    {
        const char* priority;
        coord_t support_start;
    };
    const Case cases[] = {{"xy_overrides_z", o + 12700}, {"z_overrides_xy", o + 12236}};
    for (const Case& c : cases)
    {
        set("support_xy_overrides_z", c.priority);
        removeMeshes();
        const size_t mesh_idx = addMesh(17);
        addArea(mesh_idx, 0, 5, rectangle(o, o, o + 10000, o + 10000));
        addArea(mesh_idx, 6, 14, rectangle(o, o, o + 12000, o + 10000));
        addArea(mesh_idx, 15, 16, rectangle(o, o, o + 30000, o + 10000));
        compute(mesh_idx);
        const AABB box(support[6].intersection(rectangle(o + 11000, o, o + 40000, o + 10000)));
        EXPECT_EQ(box.min.X, c.support_start) << c.priority;
    }
}

// A support mesh without drop-down is support on its own layers only; with drop-down it is
// supported down to the plate.
TEST_F(SupportAreasTest, SupportMeshesWithAndWithoutDropDown)
{
    for (const bool drop_down : {false, true})
    {
        removeMeshes();
        const size_t mesh_idx = addMesh(10);
        Settings& settings = meshSettings(mesh_idx);
        settings.add("support_mesh", "true");
        settings.add("support_mesh_drop_down", drop_down ? "true" : "false");
        SliceDataStorage& store = makeStorage();
        Polygons SupportLayer::*area = drop_down ? &SupportLayer::support_mesh_drop_down : &SupportLayer::support_mesh;
        for (unsigned int layer_nr = 6; layer_nr < 10; layer_nr++)
        {
            (store.support.supportLayers[layer_nr].*area).add(rectangle(o, o, o + 5000, o + 5000));
        }
        AreaSupport::generateOverhangAreasForMesh(store, store.meshes[mesh_idx]);
        support.assign(layer_count, Polygons());
        AreaSupport::generateSupportAreasForMesh(store, settings, settings, settings, mesh_idx, layer_count, support);
        // Layer 9 is above the top support layer (10 layers - 2 top distance layers).
        for (unsigned int layer_nr = 6; layer_nr < 8; layer_nr++)
        {
            EXPECT_NEAR(support[layer_nr].area(), 5000.0 * 5000, 1.0) << drop_down << " " << layer_nr;
        }
        for (unsigned int layer_nr = 0; layer_nr < 6; layer_nr++)
        {
            EXPECT_EQ(support[layer_nr].empty(), !drop_down) << layer_nr;
        }
    }
}

// The join distance closes gaps narrower than twice itself.
TEST_F(SupportAreasTest, JoinClosesNarrowGaps)
{
    Polygons up = rectangle(o, o, o + 5000, o + 5000);
    up.add(rectangle(o + 6000, o, o + 11000, o + 5000)); // 1 mm gap
    Polygons this_layer;
    makeStorage();
    for (const char* join_distance : {"0", "0.4", "0.6"})
    {
        set("support_join_distance", join_distance);
        const Polygons joined = AreaSupport::join(*storage, up, this_layer, 400);
        const bool closed = std::string(join_distance) == "0.6";
        EXPECT_EQ(joined.size(), closed ? 1u : 2u) << join_distance;
        EXPECT_GE(joined.area(), up.area() - 1.0) << join_distance;
    }
}

// Conical support stays inside the plate, shrunk by the adhesion's reach (here a 3 mm skirt gap and
// one 0.4 mm line); without conical support nothing is cut.
TEST_F(SupportAreasTest, ConicalJoinKeepsInsideTheMachine)
{
    set("adhesion_type", "skirt");
    set("skirt_gap", "3");
    set("skirt_line_count", "1");
    set("support_conical_angle", "30");
    const Polygons up = rectangle(-5000, 50000, 20000, 60000); // reaches past the plate's edge x = 0
    makeStorage();
    for (const bool conical : {false, true})
    {
        set("support_conical_enabled", conical ? "true" : "false");
        Polygons this_layer;
        const AABB box(AreaSupport::join(*storage, up, this_layer, 400));
        EXPECT_EQ(box.min.X, conical ? 3400 : -5000) << conical;
    }
}

TEST_F(SupportAreasTest, OneLayerGetsNoSupport)
{
    const size_t mesh_idx = addMesh(1);
    addArea(mesh_idx, 0, 0, rectangle(o, o, o + 10000, o + 10000));
    compute(mesh_idx);
    EXPECT_TRUE(support[0].empty());
    EXPECT_FALSE(storage->support.generated);
}

// The meshes' walks down run at the same time: each mesh gets exactly the support it gets when it
// is computed alone, in its own list (also after a mesh that gets none), on one thread and on four.
TEST_F(SupportAreasTest, SeveralMeshesGetWhatEachGetsAlone)
{
    const LoopsOnEveryThread every_thread;
    set("support_join_distance", "2");
    set("support_use_towers", "true");
    const size_t table = addTable();
    const size_t unsupported = addTable();
    meshSettings(unsupported).add("support_enable", "false");
    const size_t pillars = addMesh(15);
    meshSettings(pillars).add("support_top_distance", "0.4");
    addArea(pillars, 0, 14, rectangle(o + 40000, o, o + 44000, o + 4000));
    addArea(pillars, 8, 14, rectangle(o + 47000, o, o + 48000, o + 1000)); // small enough for a tower
    addArea(pillars, 12, 14, rectangle(o + 40000, o - 6000, o + 52000, o + 6000));

    std::vector<std::vector<Polygons>> alone;
    int32_t alone_max_filled = -1;
    for (const size_t mesh_idx : {table, unsupported, pillars})
    {
        compute(mesh_idx);
        alone.push_back(support);
        alone_max_filled = std::max(alone_max_filled, storage->support.max_filled_layer_nr);
    }
    ASSERT_FALSE(alone[0][5].empty());
    ASSERT_TRUE(alone[1][5].empty());
    ASSERT_FALSE(alone[2][8].empty());

    const int previous_threads = omp_get_max_threads();
    for (const int threads : {1, 4})
    {
        omp_set_num_threads(threads);
        const std::vector<std::vector<Polygons>> together = computeTogether({table, unsupported, pillars});
        for (size_t mesh_idx = 0; mesh_idx < 3; mesh_idx++)
        {
            for (unsigned int layer_nr = 0; layer_nr < layer_count; layer_nr++)
            {
                EXPECT_EQ(together[mesh_idx][layer_nr].paths, alone[mesh_idx][layer_nr].paths)
                    << threads << " threads, mesh " << mesh_idx << " layer " << layer_nr;
            }
        }
        EXPECT_EQ(storage->support.max_filled_layer_nr, alone_max_filled) << threads;
    }
    omp_set_num_threads(previous_threads);
}

namespace
{

/// A front end that records which thread sends each progress report.
class ProgressThreadRecorder : public CommandLine
{
  public:
    ProgressThreadRecorder() : CommandLine({}) {}

    void sendProgress(const float&) const override
    {
        const std::lock_guard<std::mutex> lock(mutex);
        threads.push_back(std::this_thread::get_id());
    }

    mutable std::mutex mutex;
    mutable std::vector<std::thread::id> threads;
};

} // namespace

// While the meshes' walks down run on four threads, the support stage's progress is reported by
// the thread that asked for the support alone, once per layer walked: 13 layers of the table (15
// layers less its 2 top distance layers) and 12 of the pillars (3 top distance layers).
TEST_F(SupportAreasTest, ProgressComesFromTheCallingThread)
{
    const LoopsOnEveryThread every_thread;
    const size_t table = addTable();
    const size_t pillars = addMesh(15);
    meshSettings(pillars).add("support_top_distance", "0.4");
    addArea(pillars, 12, 14, rectangle(o + 40000, o - 6000, o + 52000, o + 6000));
    const size_t other_table = addTable();
    ProgressThreadRecorder recorder;
    Application::getInstance().communication = &recorder;
    const int previous_threads = omp_get_max_threads();
    omp_set_num_threads(4);
    computeTogether({table, pillars, other_table});
    omp_set_num_threads(previous_threads);
    Application::getInstance().communication = nullptr;
    EXPECT_EQ(recorder.threads, std::vector<std::thread::id>(13 + 12 + 13, std::this_thread::get_id()));
}

/// Keeping support off the model below it.
class MoveUpFromModelTest : public SupportAreasTest
{
};

// With one layer of bottom distance, support above the block starts one layer above its top; stair
// steps do not bring it closer.
TEST_F(MoveUpFromModelTest, BottomDistanceAboveTheModel)
{
    for (const char* stair_height : {"0", "1"})
    {
        set("support_bottom_stair_step_height", stair_height);
        removeMeshes();
        const size_t mesh_idx = addMesh(14);
        addArea(mesh_idx, 0, 4, rectangle(o, o, o + 10000, o + 10000));
        addArea(mesh_idx, 11, 13, rectangle(o, o, o + 10000, o + 10000));
        compute(mesh_idx);
        const Polygons block = rectangle(o, o, o + 10000, o + 10000);
        EXPECT_FALSE(overlap(support[5], block)) << stair_height;
        EXPECT_NEAR(support[8].area(), 10000.0 * 10000, 1.0) << stair_height;
    }
}

// Support standing on a ramp: model layer l covers x from l mm to 10 mm (l = 0..8), under the same
// support on layers 0 to 11. With one layer of bottom distance and stair steps of 3 layers (wider
// than the ramp), a step starts on layers 9, 6 and 3 (walking down, layer 9 is the first): there
// the support keeps off the model one layer below (layers 8, 5, 2); on the layers below it, down to
// the next step, it keeps off the model of the step's lowest layer, one step height minus one below
// that (layers 6, 3, 0). Layer 0 covers the whole support, so nothing is left under the last step;
// layer 0 itself lies within the bottom distance of the plate and keeps its support.
TEST_F(MoveUpFromModelTest, StairStepsOnARamp)
{
    const LoopsOnEveryThread every_thread;
    const size_t mesh_idx = addMesh(12);
    for (unsigned int layer_nr = 0; layer_nr <= 8; layer_nr++)
    {
        addArea(mesh_idx, layer_nr, layer_nr, rectangle(o + 1000 * layer_nr, o, o + 10000, o + 10000));
    }
    makeStorage();
    std::vector<Polygons> support_areas(12, rectangle(o, o, o + 10000, o + 10000));
    AreaSupport::moveUpFromModel(SupportLayerOutlines(*storage), support_areas, 1, 3, 20000);
    // The right end (um from o) of the support left on layers 0 to 11; -1: none is left.
    const coord_t expected_end[] = {10000, -1, -1, 2000, 3000, 3000, 5000, 6000, 6000, 8000, 10000, 10000};
    for (int layer_idx = 0; layer_idx < 12; layer_idx++)
    {
        const Polygons& support_area = support_areas[layer_idx];
        const coord_t end = expected_end[layer_idx];
        if (end < 0)
        {
            EXPECT_TRUE(support_area.empty()) << layer_idx;
            continue;
        }
        EXPECT_NEAR(support_area.area(), 10000.0 * end, 1.0) << layer_idx;
        EXPECT_NEAR(support_area.difference(rectangle(o, o, o + end, o + 10000)).area(), 0.0, 1.0) << layer_idx;
    }
}

// A slab on the top layer (13) over a ramp that rises to the right (model layer l, 0 to 11, covers x
// from 2 + l mm to 25 mm, under the whole slab from x 0 to 20 mm): the slab's support (no top
// distance) on layers 0 to 12 stands left of the ramp, 0.7 mm from it, and on it on layer 12, as
// far as the bottom distance and the stair steps let it. A stair step starts on every third layer
// down from layer 12, the highest, which stands over the ramp's top. The right ends of the support,
// worked out by hand, on every thread:
// - one layer of bottom distance, steps of 3 layers 20 mm wide (wider than the ramp): a step
//   starting on layer 3k keeps the support of layers 3k - 1 and 3k - 2 off the model of layer
//   3k - 3, which starts at 2 + (3k - 3) mm; every other layer keeps off the model of the layer
//   below it;
// - two layers of bottom distance and no steps: layer l keeps off the model of layer l - 2, which
//   starts at l mm;
// - no bottom distance, steps of 3 layers 1 mm wide: a step starting on layer 3k takes, from the
//   layer below it, the support over the model of layer 3k - 1 (x 1 + 3k to 1.3 + 3k mm) widened by
//   1 mm, from x 3k mm on;
// - two layers of bottom distance, steps of 6 layers 20 mm wide: the step of layer 12 keeps layers
//   6 to 11 off the model of layer 5 (from x 7 mm); the step of layer 6 would end below layer 0, so
//   it takes all of the support, widened, from layers 2 to 5; layers 0 and 1 lie within the bottom
//   distance of the plate. -1: no support is left.
TEST_F(MoveUpFromModelTest, StairStepsUnderASlabOnEveryThread)
{
    const LoopsOnEveryThread every_thread;
    set("support_top_distance", "0");
    const struct
    {
        const char* bottom_distance;
        const char* stair_height;
        const char* stair_width;
        coord_t expected_end[13]; //!< um right of o, layers 0 to 12
    } cases[] = {
        {"0.2", "0.4", "20", {1300, 2000, 2000, 4000, 5000, 5000, 7000, 8000, 8000, 10000, 11000, 11000, 13000}},
        {"0.4", "0", "20", {1300, 2300, 2000, 3000, 4000, 5000, 6000, 7000, 8000, 9000, 10000, 11000, 12000}},
        {"0", "0.4", "1", {1300, 2300, 3000, 4300, 5300, 6000, 7300, 8300, 9000, 10300, 11300, 12000, 20000}},
        {"0.4", "1", "20", {1300, 2300, -1, -1, -1, -1, 6000, 7000, 7000, 7000, 7000, 7000, 12000}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string("bottom distance ") + c.bottom_distance + ", stair height " + c.stair_height);
        set("support_bottom_distance", c.bottom_distance);
        set("support_bottom_stair_step_height", c.stair_height);
        set("support_bottom_stair_step_width", c.stair_width);
        removeMeshes();
        const size_t mesh_idx = addMesh(14);
        for (unsigned int layer_nr = 0; layer_nr <= 11; layer_nr++)
        {
            const coord_t x = o + 2000 + 1000 * static_cast<coord_t>(layer_nr);
            addArea(mesh_idx, layer_nr, layer_nr, rectangle(x, o, o + 25000, o + 10000));
        }
        addArea(mesh_idx, 13, 13, rectangle(o, o, o + 20000, o + 10000));
        compute(mesh_idx);
        for (int layer_idx = 0; layer_idx <= 12; layer_idx++)
        {
            const coord_t end = c.expected_end[layer_idx];
            if (end < 0)
            {
                EXPECT_TRUE(support[layer_idx].empty()) << "layer " << layer_idx;
                continue;
            }
            EXPECT_NEAR(support[layer_idx].area(), 10000.0 * end, 1.0) << "layer " << layer_idx;
            EXPECT_NEAR(support[layer_idx].difference(rectangle(o, o, o + end, o + 10000)).area(), 0.0, 1.0)
                << "layer " << layer_idx;
        }
        EXPECT_TRUE(support[13].empty());
    }
}

TEST_F(MoveUpFromModelTest, NothingWithoutBottomDistanceOrStairs)
{
    const size_t mesh_idx = addMesh(4);
    addArea(mesh_idx, 0, 3, rectangle(0, 0, 1000, 1000));
    makeStorage();
    std::vector<Polygons> support_areas(4, rectangle(0, 0, 1000, 1000));
    AreaSupport::moveUpFromModel(SupportLayerOutlines(*storage), support_areas, 0, 1, 0);
    for (const Polygons& support_area : support_areas)
    {
        EXPECT_NEAR(support_area.area(), 1e6, 1.0);
    }
}

} // namespace lamira
