#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "AreasFixture.h"
#include "raft.h"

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
        {"-0.5", "0", 300, 2},  // a negative air gap counts as 0
        {"0", "0.5", 0, 0},     // overlap beyond the first layer and the gap: no gap at all
        {"0", "0.201", 99, 0},  // just below half a layer: no filler layer
        {"0", "0.2", 100, 1},   // half a layer rounds up to one filler layer
        {"0.2", "0", 500, 3},   // 2.5 layers round up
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

} // namespace lamira
