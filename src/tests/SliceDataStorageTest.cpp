/*
 * Checks what the slice data stores hold right after construction and who owns the structures hung
 * on them. Most tests run against a small job that the fixture publishes through the Application
 * singleton, because the constructors under test take their settings from the current slice rather
 * than from arguments. A test therefore sets its values first, on the scene, the mesh group or a
 * single extruder, and only then builds the object to inspect. Lengths are given as text in
 * millimetres and come back as whole micrometres.
 */
#include "sliceDataStorage.h"

#include <gtest/gtest.h>
#include <string>

#include "Application.h"
#include "Slice.h"
#include "infill/SierpinskiFillProvider.h"
#include "infill/SubDivCube.h"
#include "mesh.h"
#include "raft.h"
#include "utils/polygonFixtures.h"

namespace lamira
{

/// A current job with one mesh group and three extruder trains, a 200 x 200 x 180 mm machine
/// and no prime tower.
class SliceDataStorageTest : public testing::Test
{
  protected:
    // The argument creates the one mesh group that group() indexes. As a fixture member the slice
    // is built anew for every test, so settings added in one test never reach the next.
    Slice slice{1};

    void SetUp() override
    {
        for (size_t extruder_nr = 0; extruder_nr < 3; extruder_nr++)
        {
            slice.scene.extruders.emplace_back(extruder_nr, &slice.scene.settings);
            // Puts the mesh group between extruder and scene in the lookup, so that a value a test
            // adds to the group also reaches extruders without their own.
            slice.scene.extruders.back().settings.setParent(&group());
        }
        global().add("machine_width", "200");
        global().add("machine_depth", "200");
        global().add("machine_height", "180");
        global().add("machine_center_is_zero", "false");
        global().add("prime_tower_enable", "false");
        global().add("material_adhesion_tendency", "0");
        Application::getInstance().current_slice = &slice;
    }

    // The singleton points at a member of the fixture, which is destroyed after this call;
    // clearing it leaves no dangling job between tests.
    void TearDown() override { Application::getInstance().current_slice = nullptr; }

    Settings& global() { return slice.scene.settings; }
    Settings& group() { return slice.scene.mesh_groups[0].settings; }
};

TEST_F(SliceDataStorageTest, MachineBoxFollowsTheOrigin)
{
    struct Case
    {
        const char* centred;
        const char* width;
        Point3 min, max;
    };
    // A centred box runs from minus half to plus half on all three axes, height included. Halving
    // is whole-number division: 199.999 mm is 199999 micrometres, half is 99999, so that box is
    // 199998 wide.
    const Case cases[] = {
        {"false", "200", {0, 0, 0}, {200000, 200000, 180000}},
        {"true", "200", {-100000, -100000, -90000}, {100000, 100000, 90000}},
        {"true", "199.999", {-99999, -100000, -90000}, {99999, 100000, 90000}},
    };
    for (const Case& c : cases)
    {
        // Adding a key again replaces its value, so each round overrides both the scene's value
        // and the previous round's.
        group().add("machine_center_is_zero", c.centred);
        group().add("machine_width", c.width);
        const SliceDataStorage storage;
        EXPECT_EQ(storage.machine_box.min, c.min) << c.centred << " " << c.width;
        EXPECT_EQ(storage.machine_box.max, c.max) << c.centred << " " << c.width;
    }
}

TEST_F(SliceDataStorageTest, NewStoreIsEmptyWithZeroedRetractionsPerExtruder)
{
    const SliceDataStorage storage;
    EXPECT_EQ(storage.layer_count, 0u);
    ASSERT_EQ(storage.retraction_configs.size(), 3u);
    ASSERT_EQ(storage.switch_retraction_configs.size(), 3u);
    for (const RetractionConfig& config : storage.retraction_configs)
    {
        EXPECT_EQ(config.distance, 0.0);
        EXPECT_EQ(config.z_hop, 0);
        EXPECT_EQ(config.retraction_count_max, 0u);
    }
    EXPECT_EQ(storage.second_max_print_height, -1);
    EXPECT_TRUE(storage.max_print_height_per_extruder.empty());
    EXPECT_FALSE(storage.support.generated);
    EXPECT_EQ(storage.support.max_filled_layer_nr, -1);
    EXPECT_TRUE(storage.support.supportLayers.empty());
    // Sized by the fixed maximum, unlike the retraction lists above, which follow the job's three
    // extruders.
    EXPECT_EQ(storage.skirt_brim.size(), MAX_EXTRUDERS);
    EXPECT_FALSE(storage.prime_tower.enabled);
    EXPECT_TRUE(storage.prime_tower.outline.empty());
}

TEST_F(SliceDataStorageTest, DisabledPrimeTowerReadsNeitherSizeNorVolume)
{
    // prime_tower_size and prime_tower_min_volume are given nowhere: reading them would end the process.
    const PrimeTower tower;
    EXPECT_FALSE(tower.enabled);
    EXPECT_EQ(tower.extruder_count, 3u);
    EXPECT_EQ(tower.start_location_count, 21u);
}

TEST_F(SliceDataStorageTest, PrimeTowerNeedsSizeAndVolumeAboveTenAndOrdersExtruders)
{
    struct Case
    {
        const char* volume; // read as a length: its number times 1000
        const char* size;   // mm
        bool enabled;
    };
    // Both limits are strict: 0.010 becomes 10 and fails, 0.011 becomes 11 and passes. The second
    // and fourth cases each miss one condition while meeting the other, which shows that both are
    // required.
    const Case cases[] = {{"6", "20", true}, {"0.010", "20", false}, {"0.011", "0.011", true}, {"6", "0.010", false}};
    group().add("prime_tower_enable", "true");
    for (const Case& c : cases)
    {
        group().add("prime_tower_min_volume", c.volume);
        group().add("prime_tower_size", c.size);
        EXPECT_EQ(PrimeTower().enabled, c.enabled) << c.volume << " " << c.size;
    }
    // The order is by ascending adhesion tendency: extruder 2 has -5, extruder 1 inherits the
    // scene's 0 and extruder 0 has 50, giving 2, 1, 0.
    slice.scene.extruders[0].settings.add("material_adhesion_tendency", "50");
    slice.scene.extruders[2].settings.add("material_adhesion_tendency", "-5");
    EXPECT_EQ(PrimeTower().extruder_order, (std::vector<unsigned int>{2, 1, 0}));
}

TEST_F(SliceDataStorageTest, FillerLayersOnlyWithARaft)
{
    global().add("layer_height", "0.2");
    global().add("layer_height_0", "0.3");
    global().add("raft_airgap", "0.3");
    global().add("layer_0_z_overlap", "0.15");
    global().add("adhesion_extruder_nr", "0"); // the air gap is the adhesion extruder's
    global().add("adhesion_type", "brim");
    // The gap settings are already in place, so the zero comes from the adhesion type alone.
    EXPECT_EQ(Raft::getFillerLayerCount(), 0u);
    global().add("adhesion_type", "raft");
    // 300 + 300 - 150 = 450 micrometres of 200-micrometre layers: 2.25, so 2.
    EXPECT_EQ(Raft::getZdiffBetweenRaftAndLayer1(), 450);
    EXPECT_EQ(Raft::getFillerLayerCount(), 2u);
    global().add("layer_0_z_overlap", "0.05"); // 550: 2.75, so 3
    EXPECT_EQ(Raft::getFillerLayerCount(), 3u);
    // 300 + 300 - 5000 = -4400 micrometres, which must not turn into a negative or wrapped layer
    // count.
    global().add("layer_0_z_overlap", "5"); // negative gap counts as 0
    EXPECT_EQ(Raft::getFillerLayerCount(), 0u);
}

TEST_F(SliceDataStorageTest, MeshStoreCopiesNameAndBoxAndOwnsItsStructures)
{
    Mesh mesh;
    mesh.mesh_name = "cube.stl";
    Point3 a(0, 0, 0), b(1000, 0, 0), c(0, 2000, 3000);
    mesh.addFace(a, b, c);
    mesh.settings.add("own", "value");

    SliceMeshStorage empty(&mesh, 0);
    EXPECT_TRUE(empty.layers.empty());
    EXPECT_EQ(empty.top_filled_layer_nr, 0);

    std::vector<SliceMeshStorage> stores;
    stores.emplace_back(&mesh, 5);
    SliceMeshStorage& store = stores.back();
    EXPECT_EQ(store.layers.size(), 5u);
    EXPECT_EQ(store.mesh_name, "cube.stl");
    EXPECT_EQ(store.bounding_box.max, Point3(1000, 2000, 3000));
    // Equal addresses: the store refers to the mesh's settings instead of copying them, so the
    // mesh has to outlive the store.
    EXPECT_EQ(&store.settings, &mesh.settings);
    EXPECT_EQ(store.layers[4].print_z, 0);
    EXPECT_EQ(store.subdiv_cube_root, nullptr);

    // Ownership survives moves of the list; the sanitizer build reports leaks and double frees.
    store.subdiv_cube_root = new SubDivCube();
    // Two levels below the root, so that freeing the tree has to go past the root's direct
    // children.
    store.subdiv_cube_root->children[3] = new SubDivCube();
    store.subdiv_cube_root->children[3]->children[0] = new SubDivCube();
    store.cross_fill_provider = new SierpinskiFillProvider();
    // Growing the vector may move its elements and invalidate the reference "store", so the checks
    // below index the list instead. A move that left the pointers in the old element would free
    // them twice.
    stores.emplace_back(&mesh, 1);
    stores.emplace_back(&mesh, 1);
    EXPECT_NE(stores[0].subdiv_cube_root, nullptr);
    EXPECT_EQ(stores[1].subdiv_cube_root, nullptr);

    SliceDataStorage storage;
    // Nothing is asserted afterwards: the provider is released when storage goes out of scope, and
    // a leak would show only in the sanitizer build.
    storage.support.cross_fill_provider = new SierpinskiFillProvider();
    storage.support.supportLayers.resize(2);
}

TEST_F(SliceDataStorageTest, CopiedPartOwnsItsOwnInfillArea)
{
    SliceLayerPart part;
    Polygons square;
    square.paths.push_back(squarePath(0, 0, 1000, 1000));
    part.infill_area = square;
    // Without an area of its own, the part hands out infill_area itself, not a copy.
    EXPECT_EQ(&part.getOwnInfillArea(), &part.infill_area);

    // An own area that is set but empty still counts as set, so the getter stops falling back to
    // the filled infill_area.
    part.infill_area_own = Polygons();
    SliceLayerPart copy(part);
    // Writes through the copy's reference; the original staying empty proves that the two parts
    // share no storage.
    copy.getOwnInfillArea() = square;
    EXPECT_EQ(copy.getOwnInfillArea().size(), 1u);
    EXPECT_TRUE(part.getOwnInfillArea().empty());
    const SliceLayerPart& constant = part;
    EXPECT_EQ(&constant.getOwnInfillArea(), &*part.infill_area_own);
}

// Needs no fixture, since the part is built from its arguments alone, without a current job.
TEST(SupportInfillPartTest, BoxOfTheOutlineSurvivesCopiesAndMoves)
{
    PolygonsPart outline;
    outline.paths.push_back(squarePath(-500, 100, 2000, 3000));
    SupportInfillPart part(outline, 400, 2);
    EXPECT_EQ(part.outline_boundary_box.min, Point(-500, 100));
    EXPECT_EQ(part.outline_boundary_box.max, Point(2000, 3000));
    EXPECT_EQ(part.support_line_width, 400);
    EXPECT_EQ(part.inset_count_to_generate, 2);
    EXPECT_TRUE(part.insets.empty());

    std::vector<SupportInfillPart> parts{part, part};
    // Erasing the first element shifts the second into its place, so the part checked below has
    // been both copied and assigned over another.
    parts.erase(parts.begin());
    EXPECT_EQ(parts[0].outline.size(), 1u);
    EXPECT_EQ(parts[0].outline_boundary_box.max, Point(2000, 3000));
}

} // namespace lamira
