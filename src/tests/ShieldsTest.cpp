/*
 * Fills the layers of a job by hand with square parts, runs the ooze or draft shield step of the
 * polygon generator on them, and probes the resulting polygons with points just inside and just
 * outside the expected edge. Each test sets up its job before adding parts, since the parts go
 * into the storage of that job. The ooze shield is one polygon set per layer, while the draft
 * shield is a single one for the whole print. Where a test runs a step again, it changes the
 * settings and clears the old shield first.
 */
#include <gtest/gtest.h>

#include "FffPolygonGenerator.h"
#include "tests/AdhesionFixture.h"

namespace lamira
{

class ShieldsTest : public AdhesionFixture
{
  protected:
    FffPolygonGenerator generator;

    void SetUp() override
    {
        // Runs first so that the values below are applied after those of the base fixture.
        AdhesionFixture::SetUp();
        set("machine_center_is_zero", "true"); // the plate round the origin, where the shapes lie
        set("ooze_shield_enabled", "true");
        set("ooze_shield_dist", "1");
        set("draft_shield_enabled", "true");
        set("draft_shield_dist", "2");
    }
};

TEST_F(ShieldsTest, NoOozeShieldWithOneExtruder)
{
    setUpAdhesionJob(1, 1, 3);
    addPart(0, 0, square(0, 0, 10000));
    // The value is the highest layer the second extruder prints, so -1 stands for no layer at all.
    // The shield is enabled in SetUp, so the empty result does not come from the setting.
    storage->second_max_print_height = -1;
    generator.processOozeShield(*storage);
    EXPECT_TRUE(storage->ooze_shield.empty());
}

TEST_F(ShieldsTest, OozeShieldSurroundsEachLayerUpToTheSecondExtrudersTop)
{
    setUpAdhesionJob(2, 2, 4);
    set("ooze_shield_angle", "90"); // no slope limit
    for (size_t layer_nr = 0; layer_nr < 4; layer_nr++)
    {
        addPart(0, layer_nr, square(0, 0, 10000));
    }
    // Layers 0, 1 and 2 get a shield, which makes three entries; layer 3 has a part but lies above
    // the limit.
    storage->second_max_print_height = 2;
    generator.processOozeShield(*storage);
    ASSERT_EQ(storage->ooze_shield.size(), 3u);
    for (const Polygons& shield : storage->ooze_shield)
    {
        EXPECT_TRUE(shield.inside(Point(-900, 5000)));
        EXPECT_FALSE(shield.inside(Point(-1100, 5000)));
        // The point is about 1004 um from the corner at the origin, just beyond the 1000 um
        // distance. A square corner reaching to (-1000, -1000) would contain it.
        EXPECT_FALSE(shield.inside(Point(-710, -710))) << "round corners";
    }

    set("ooze_shield_enabled", "false");
    storage->ooze_shield.clear();
    generator.processOozeShield(*storage);
    EXPECT_TRUE(storage->ooze_shield.empty());
}

// A large layer below a small one: the small layer's shield may step in by tan(angle) x layer height
// at most, 173 um for 60 degrees and 0.1 mm layers; beyond 89 degrees every layer keeps its own.
TEST_F(ShieldsTest, OozeShieldSlopeIsLimitedByItsAngle)
{
    setUpAdhesionJob(2, 2, 2);
    set("layer_height", "0.1");
    addPart(0, 0, square(0, 0, 20000));
    // On its own this layer's shield would span 8000 to 12000, far inside the 21000 um edge of the
    // layer below.
    addPart(0, 1, square(9000, 9000, 2000));
    storage->second_max_print_height = 1;

    set("ooze_shield_angle", "60");
    generator.processOozeShield(*storage);
    ASSERT_EQ(storage->ooze_shield.size(), 2u);
    // Layer 0's shield starts at x = -1000, so layer 1's may start no further in than -827. The
    // probes at -817 and -837 lie 10 um to either side of that edge.
    EXPECT_TRUE(storage->ooze_shield[1].inside(Point(-1000 + 183, 10000)));
    EXPECT_FALSE(storage->ooze_shield[1].inside(Point(-1000 + 163, 10000)));
    EXPECT_TRUE(storage->ooze_shield[0].inside(Point(-990, 10000)));

    set("ooze_shield_angle", "90");
    storage->ooze_shield.clear();
    generator.processOozeShield(*storage);
    // Without the limit layer 1 keeps its own shield from x = 8000, so x = 5000 is now outside; at
    // 60 degrees it was inside.
    EXPECT_FALSE(storage->ooze_shield[1].inside(Point(5000, 10000)));
}

TEST_F(ShieldsTest, OozeShieldDropsPiecesUnderOneSquareMillimetre)
{
    setUpAdhesionJob(2, 2, 1);
    set("ooze_shield_dist", "0.2");
    addPart(0, 0, square(0, 0, 500));          // 0.9 mm wide with its shield: 0.8 mm2
    addPart(0, 0, square(10000, 10000, 1000)); // 1.4 mm wide: kept
    storage->second_max_print_height = 0;
    generator.processOozeShield(*storage);
    ASSERT_EQ(storage->ooze_shield.size(), 1u);
    EXPECT_EQ(storage->ooze_shield[0].size(), 1u);
    // The middle of the larger square, which shows that the surviving piece is the right one.
    EXPECT_TRUE(storage->ooze_shield[0].inside(Point(10500, 10500)));
}

TEST_F(ShieldsTest, DraftShieldLayerCount)
{
    setUpAdhesionJob(1, 1, 1);
    struct Case
    {
        const char* enabled;
        const char* limitation;
        const char* height;
        // For a limited height this is (height - 300) / 200 + 1 in whole micrometres, with the
        // division truncating towards zero and the result not going below 0. 10 mm gives 48 + 1 =
        // 49, 0.2 mm gives 0 + 1 = 1, 0.05 mm gives -1 + 1 = 0, and -5 mm gives -25, which becomes
        // 0.
        unsigned int layers;
    };
    // layer_height_0 0.3, layer_height 0.2
    const Case cases[] = {
        {"false", "full", "10", 0},    {"true", "full", "10", 120},    {"true", "limited", "10", 49},
        {"true", "limited", "0.2", 1}, {"true", "limited", "0.05", 0}, {"true", "limited", "-5", 0},
    };
    set("layer_height_0", "0.3");
    set("layer_height", "0.2");
    for (const Case& c : cases)
    {
        set("draft_shield_enabled", c.enabled);
        set("draft_shield_height_limitation", c.limitation);
        set("draft_shield_height", c.height);
        // The job has a single layer, so the count of 120 comes from the argument; a full shield
        // returns it unchanged.
        EXPECT_EQ(generator.getDraftShieldLayerCount(120), c.layers) << c.limitation << " " << c.height;
    }
}

// With 0.1 mm layers the shield samples layers 0, 6, 12, ... and hulls them, grown by its distance.
TEST_F(ShieldsTest, DraftShieldHullsSampledLayers)
{
    setUpAdhesionJob(1, 1, 13);
    set("layer_height", "0.1");
    addPart(0, 0, square(0, 0, 1000));
    // If this layer were sampled, the hull would stretch past x = 50500, which the last probe of
    // the first run rules out.
    addPart(0, 3, square(50000, 0, 1000)); // not sampled
    addPart(0, 6, square(20000, 0, 1000));
    addPart(0, 12, square(0, 20000, 1000));
    generator.processDraftShield(*storage);
    const Polygons& shield = storage->draft_shield;
    ASSERT_FALSE(shield.empty());
    EXPECT_TRUE(shield.inside(Point(10000, 10000))) << "the hull, not just the outlines";
    // The square on layer 6 ends at x = 21000 and the shield adds 2000, so the edge is at 23000,
    // between this probe and the next.
    EXPECT_TRUE(shield.inside(Point(22900, 500)));
    EXPECT_FALSE(shield.inside(Point(23100, 500)));
    EXPECT_FALSE(shield.inside(Point(50500, 500)));

    set("draft_shield_height_limitation", "limited");
    set("draft_shield_height", "0.8"); // (800 - 300) / 100 + 1 = 6 layers: only layer 0
    storage->draft_shield.clear();
    generator.processDraftShield(*storage);
    // This point lies within the square of layer 6, the first sample above the six shielded layers
    // 0 to 5. Layer 0 alone reaches 1000 + 2000 = 3000.
    EXPECT_FALSE(storage->draft_shield.inside(Point(20500, 500)));
    EXPECT_TRUE(storage->draft_shield.inside(Point(2900, 500)));

    set("draft_shield_enabled", "false");
    storage->draft_shield.clear();
    generator.processDraftShield(*storage);
    EXPECT_TRUE(storage->draft_shield.empty());
}

} // namespace lamira
