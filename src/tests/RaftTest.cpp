#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "AreasFixture.h"
#include "mesh.h"
#include "raft.h"
#include "sliceDataStorage.h"

namespace lamira
{

class RaftTest : public AreasFixture
{
  protected:
    void SetUp() override
    {
        AreasFixture::SetUp();
        set("adhesion_type", "raft");
        set("layer_height_0", "0.3");
        set("layer_height", "0.2");
        set("raft_airgap", "0.3");
        set("layer_0_z_overlap", "0.22");
        set("raft_surface_layers", "2");
        set("raft_base_thickness", "0.36");
        set("raft_interface_thickness", "0.27");
        set("raft_surface_thickness", "0.2");
    }
};

TEST_F(RaftTest, WorkedExample)
{
    EXPECT_EQ(Raft::getZdiffBetweenRaftAndLayer1(), 380);
    EXPECT_EQ(Raft::getFillerLayerCount(), 2u);
    EXPECT_EQ(Raft::getFillerLayerHeight(), 190);
    EXPECT_EQ(Raft::getTotalExtraLayers(), 6u); // base, interface, 2 surface, 2 filler
    EXPECT_EQ(Raft::getTotalThickness(), 360 + 270 + 2 * 200);
}

TEST_F(RaftTest, WithoutRaftOnlyTheThicknessRemains)
{
    for (const std::string adhesion : {"skirt", "brim", "none", "anything"})
    {
        set("adhesion_type", adhesion);
        EXPECT_EQ(Raft::getZdiffBetweenRaftAndLayer1(), 0) << adhesion;
        EXPECT_EQ(Raft::getFillerLayerCount(), 0u) << adhesion;
        EXPECT_EQ(Raft::getFillerLayerHeight(), 200) << adhesion;
        EXPECT_EQ(Raft::getTotalExtraLayers(), 0u) << adhesion;
        EXPECT_EQ(Raft::getTotalThickness(), 1030) << adhesion;
    }
}

TEST_F(RaftTest, GapBetweenRaftAndModel)
{
    struct Case
    {
        std::string airgap, overlap;
        coord_t z_diff;
        unsigned int filler_count;
    };
    // layer_height_0 0.3, layer_height 0.2
    const std::vector<Case> cases = {
        {"0", "0", 300, 2},    {"0", "0.5", 0, 0}, // overlap beyond the first layer and the gap: no gap at all
        {"0", "0.201", 99, 0},                     // just below half a layer: no filler layer
        {"0", "0.2", 100, 1},                      // half a layer rounds up to one filler layer
        {"0.2", "0", 500, 3},                      // 2.5 layers round up
        {"-0.3", "0", 300, 2},                     // a negative air gap counts as 0
        {"-3.6", "0.5", 0, 0},
    };
    for (const Case& c : cases)
    {
        set("raft_airgap", c.airgap);
        set("layer_0_z_overlap", c.overlap);
        EXPECT_EQ(Raft::getZdiffBetweenRaftAndLayer1(), c.z_diff) << c.airgap << " " << c.overlap;
        EXPECT_EQ(Raft::getFillerLayerCount(), c.filler_count) << c.airgap << " " << c.overlap;
        EXPECT_EQ(Raft::getTotalExtraLayers(), 4 + c.filler_count) << c.airgap << " " << c.overlap;
    }
}

// A negative overlap would leave the model's second layer in the air above its first: refused.
TEST_F(RaftTest, NegativeOverlapIsRefused)
{
    set("layer_0_z_overlap", "-0.5");
    EXPECT_EXIT(Raft::getZdiffBetweenRaftAndLayer1(), testing::ExitedWithCode(2),
                "Setting 'layer_0_z_overlap' must hold a length from 0 mm");
}

TEST_F(RaftTest, FillerLayersShareTheGapEvenly)
{
    set("layer_0_z_overlap", "0.1"); // gap 500: three layers of 167 (rounded)
    set("raft_airgap", "0.3");
    EXPECT_EQ(Raft::getFillerLayerCount(), 3u);
    EXPECT_EQ(Raft::getFillerLayerHeight(), 167);
    set("layer_0_z_overlap", "0.2"); // gap 400: two layers of 200
    EXPECT_EQ(Raft::getFillerLayerHeight(), 200);
}

// Without filler layers there is nothing to divide the gap by: the layer height stands in.
TEST_F(RaftTest, FillerHeightWithoutFillerLayers)
{
    set("raft_airgap", "0");
    set("layer_0_z_overlap", "0.3");
    ASSERT_EQ(Raft::getFillerLayerCount(), 0u);
    EXPECT_EQ(Raft::getFillerLayerHeight(), 200);
}

TEST_F(RaftTest, RaftSettingsComeFromTheAdhesionExtruder)
{
    slice.scene.extruders.emplace_back(1, &slice.scene.settings);
    slice.scene.extruders.back().settings.setParent(&group());
    slice.scene.extruders.back().settings.add("raft_surface_layers", "5");
    slice.scene.extruders.back().settings.add("raft_airgap", "0.5");
    set("adhesion_extruder_nr", "1");
    EXPECT_EQ(Raft::getTotalThickness(), 360 + 270 + 5 * 200);
    EXPECT_EQ(Raft::getZdiffBetweenRaftAndLayer1(), 580);
    EXPECT_EQ(Raft::getTotalExtraLayers(), 2 + 5 + 3u);
}

/// A storage with one mesh whose layer 0 prints a 10 mm square at (0, 0).
class RaftOutlineTest : public RaftTest
{
  protected:
    Mesh mesh;
    SliceDataStorage* storage = nullptr;

    void SetUp() override
    {
        RaftTest::SetUp();
        set("machine_center_is_zero", "true"); // the plate round the origin, where the shapes lie
        set("raft_margin", "5");
        set("raft_smoothing", "0");
        set("skirt_brim_line_width", "0.4");
        mesh = Mesh(group());
        storage = new SliceDataStorage();
        storage->meshes.emplace_back(&mesh, 1);
        SliceLayerPart part;
        part.print_outline = rectangle(0, 0, 10000, 10000);
        part.outline = part.print_outline.splitIntoParts()[0];
        storage->meshes[0].layers[0].parts.push_back(part);
        storage->layer_count = 1;
    }

    void TearDown() override
    {
        delete storage;
        RaftTest::TearDown();
    }
};

TEST_F(RaftOutlineTest, ModelGrownByTheMargin)
{
    Raft::generate(*storage);
    const double expected = 10000.0 * 10000 + 4 * 10000.0 * 5000 + M_PI * 5000.0 * 5000;
    EXPECT_NEAR(storage->raftOutline.area(), expected, expected * 1e-3);
    EXPECT_TRUE(storage->raftOutline.inside(Point(-4900, 5000)));
    EXPECT_FALSE(storage->raftOutline.inside(Point(-5100, 5000)));
}

// A draft shield (a filled hull) far from the model gets a ring of its own: from a line width
// outside the hull to half a line width plus the margin inside it.
TEST_F(RaftOutlineTest, RingUnderADistantDraftShield)
{
    storage->draft_shield = rectangle(-40000, -40000, 50000, 50000);
    Raft::generate(*storage);
    EXPECT_EQ(storage->raftOutline.size(), 3u); // model, ring outline, ring hole
    EXPECT_TRUE(storage->raftOutline.inside(Point(-40000 - 300, 5000)));
    EXPECT_FALSE(storage->raftOutline.inside(Point(-40000 - 500, 5000)));
    EXPECT_TRUE(storage->raftOutline.inside(Point(-40000 + 5100, 5000)));
    EXPECT_FALSE(storage->raftOutline.inside(Point(-40000 + 5300, 5000)));
    EXPECT_FALSE(storage->raftOutline.inside(Point(-20000, 5000)));
}

// Smoothing closes gaps narrower than twice its distance.
TEST_F(RaftOutlineTest, SmoothingClosesNarrowGaps)
{
    storage->ooze_shield.push_back(rectangle(-12000, -12000, 22000, 22000)); // its ring ends at -6800
    Raft::generate(*storage);
    EXPECT_FALSE(storage->raftOutline.inside(Point(-6000, 5000))); // 1.8 mm to the model's raft

    storage->raftOutline.clear();
    set("raft_smoothing", "1");
    Raft::generate(*storage);
    EXPECT_TRUE(storage->raftOutline.inside(Point(-6000, 5000)));
}

TEST_F(RaftOutlineTest, GeneratingTwiceIsAnError)
{
    Raft::generate(*storage);
    EXPECT_DEATH(Raft::generate(*storage), "Raft polygon isn't generated yet, so should be empty!");
}

} // namespace lamira
