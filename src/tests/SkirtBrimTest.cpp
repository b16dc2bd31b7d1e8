#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "SkirtBrim.h"
#include "tests/AdhesionFixture.h"

namespace lamira
{

class SkirtBrimTest : public AdhesionFixture
{
  protected:
    void SetUp() override
    {
        AdhesionFixture::SetUp();
        set("machine_center_is_zero", "true"); // the plate round the origin, where the shapes lie
        set("skirt_brim_line_width", "0.4");
        set("initial_layer_line_width_factor", "100");
        set("skirt_brim_minimal_length", "0");
        set("brim_outside_only", "true");
        set("support_brim_enable", "false");
    }

    /// A job whose layer 0 holds a 10 mm square at the origin.
    void setUpSquare(size_t extruder_count = 1)
    {
        setUpAdhesionJob(extruder_count, extruder_count, 1);
        addPart(0, 0, square(0, 0, 10000));
    }

    /// How far each polygon of the slot reaches to the left of x = 0.
    std::vector<coord_t> leftReach(size_t extruder_nr) const
    {
        std::vector<coord_t> result;
        for (ConstPolygonRef poly : storage->skirt_brim[extruder_nr])
        {
            result.push_back(-AABB(poly).min.X);
        }
        return result;
    }
};

/// Whether each value lies within tolerance (um) of the expected one.
static void expectNear(const std::vector<coord_t>& values, const std::vector<coord_t>& expected, coord_t tolerance = 2)
{
    ASSERT_EQ(values.size(), expected.size());
    for (size_t idx = 0; idx < values.size(); idx++)
    {
        EXPECT_NEAR(values[idx], expected[idx], tolerance) << "line " << idx;
    }
}

TEST_F(SkirtBrimTest, BrimAndSkirtLineCentres)
{
    setUpSquare();
    SkirtBrim::generate(*storage, 0, 3);
    expectNear(leftReach(0), {200, 600, 1000});

    storage->skirt_brim[0].clear();
    SkirtBrim::generate(*storage, 3000, 2);
    expectNear(leftReach(0), {3200, 3600}, 15); // around an approximate hull
}

// Rings around the 10 mm square are 41.3, 43.8 and 46.3 mm long: 100 mm needs three of them.
TEST_F(SkirtBrimTest, LinesAddedUpToTheMinimalLength)
{
    setUpSquare();
    set("skirt_brim_minimal_length", "100");
    SkirtBrim::generate(*storage, 0, 1);
    expectNear(leftReach(0), {200, 600, 1000});
}

TEST_F(SkirtBrimTest, NoPrimaryLinesWithCountZeroButOtherExtrudersStillGetTheirs)
{
    setUpSquare(2);
    set("skirt_brim_minimal_length", "1");
    SkirtBrim::generate(*storage, 0, 0);
    EXPECT_TRUE(storage->skirt_brim[0].empty());
    ASSERT_EQ(storage->skirt_brim[1].size(), 1u);
}

// Extruder 1's first ring lies a line width outside extruder 0's last one.
TEST_F(SkirtBrimTest, SecondExtruderRingsLieOutside)
{
    setUpSquare(2);
    set("skirt_brim_minimal_length", "50");
    SkirtBrim::generate(*storage, 0, 2);
    expectNear(leftReach(0), {200, 600});
    expectNear(leftReach(1), {1000, 1400}); // 46.3 mm, then 48.8 mm: two rings for 50 mm

    train(1).add("extruder_nr", "1");
    for (Polygons& slot : storage->skirt_brim)
    {
        slot.clear();
    }
    train(1).add("wall_line_count", "0"); // extruder 1 prints nothing
    train(1).add("infill_line_distance", "0");
    train(1).add("top_layers", "0");
    train(1).add("bottom_layers", "0");
    SkirtBrim::generate(*storage, 0, 2);
    EXPECT_TRUE(storage->skirt_brim[1].empty()) << "unused extruders get no lines";
}

// The plate ends at X 100 mm: the brim round a 1 mm square at X 98.1 to 99.1 mm keeps the two lines
// that end before it (at 99.3 and 99.7 mm; the third would reach 100.1 mm); round the square in the
// middle all five lines are made.
TEST_F(SkirtBrimTest, BrimStopsAtTheMachineBorderOnlyWhereItMeetsIt)
{
    setUpAdhesionJob(1, 1, 1);
    addPart(0, 0, square(0, 0, 10000));
    addPart(0, 0, square(98100, 0, 1000));
    SkirtBrim::generate(*storage, 0, 5);
    std::vector<coord_t> edge_reach;
    size_t middle_lines = 0;
    for (ConstPolygonRef line : storage->skirt_brim[0])
    {
        const AABB box(line);
        if (box.min.X > 50000)
        {
            edge_reach.push_back(box.max.X);
        }
        else
        {
            middle_lines++;
        }
    }
    expectNear(edge_reach, {99300, 99700});
    EXPECT_EQ(middle_lines, 5u);
}

// The first ring around a frame shrinks its hole by half a line width per side: a hole left smaller
// than 100 square line widths is dropped.
TEST_F(SkirtBrimTest, SmallHolesOfTheRingsAreDropped)
{
    set("brim_outside_only", "false");
    struct Case
    {
        coord_t hole_side; // the ring's hole: hole_side - 400
        size_t polygons;
    };
    for (const Case c : {Case{4370, 1u}, Case{4430, 2u}}) // 99.5 and 101.5 line widths squared
    {
        setUpAdhesionJob(1, 1, 1);
        Polygons frame = square(0, 0, 20000);
        Polygons hole = square(10000 - c.hole_side / 2, 10000 - c.hole_side / 2, c.hole_side);
        hole[0].reverse();
        frame.add(hole);
        addPart(0, 0, frame);
        SkirtBrim::generate(*storage, 0, 1);
        EXPECT_EQ(storage->skirt_brim[0].size(), c.polygons) << c.hole_side;
    }
}

// The rings of an outline of many parts grow from the first ring in which the parts merge, not from
// the thousands of overlapping parts: each must still cover what the direct offset covers and no more,
// within what the two offsets it is made of cut off round the corners: the first ring cuts a square's
// corner, a quarter circle of 0.2 mm, into two chords that lie up to 15.2 um inside it, the later
// offsets' arcs, in whole steps, up to 12 um inside theirs, plus the rounding of the points.
// A 12 x 12 field of 0.5 mm squares 0.1 mm apart merges in its first ring.
TEST_F(SkirtBrimTest, RingsOfManyPartsMatchTheDirectOffsets)
{
    setUpAdhesionJob(1, 1, 1);
    Polygons field;
    for (coord_t i = 0; i < 12; i++)
    {
        for (coord_t j = 0; j < 12; j++)
        {
            field.add(square(i * 600, j * 600, 500));
        }
    }
    constexpr unsigned int line_count = 12;
    Polygons slot;
    SkirtBrim::generatePrimarySkirtBrimLines(0, line_count, 0, field, slot);
    ASSERT_EQ(slot.size(), line_count) << "one outline per ring: the field merges in the first one";
    constexpr int tolerance = 16 + 12 + 2;
    for (unsigned int line = 0; line < line_count; line++)
    {
        Polygons ring;
        ring.add(slot[line]);
        const Polygons direct = field.offset(static_cast<int>(200 + 400 * line), ClipperLib::jtRound);
        EXPECT_TRUE(ring.difference(direct.offset(tolerance)).empty()) << "line " << line << " reaches too far";
        EXPECT_TRUE(direct.difference(ring.offset(tolerance)).empty()) << "line " << line << " falls short";
    }
}

TEST_F(SkirtBrimTest, OutlinesCloserThan40umAreJoined)
{
    for (const std::pair<coord_t, size_t> gap_and_count : {std::make_pair(30, 1u), std::make_pair(50, 2u)})
    {
        setUpAdhesionJob(1, 1, 1);
        addPart(0, 0, square(0, 0, 10000));
        addPart(0, 0, square(10000 + gap_and_count.first, 0, 10000));
        Polygons outline;
        SkirtBrim::getFirstLayerOutline(*storage, 1, false, outline);
        EXPECT_EQ(outline.size(), gap_and_count.second) << gap_and_count.first;
    }
}

TEST_F(SkirtBrimTest, SkirtGoesRoundTheOozeShield)
{
    setUpSquare();
    storage->ooze_shield.push_back(square(20000, 0, 5000));
    SkirtBrim::generate(*storage, 3000, 1);
    ASSERT_EQ(storage->skirt_brim[0].size(), 1u);
    const AABB box(storage->skirt_brim[0]);
    EXPECT_NEAR(box.max.X, 25000 + 400, 15) << "a line width outside the shield's hull";
    EXPECT_NEAR(box.min.X, -3200, 15);
    EXPECT_TRUE(storage->skirt_brim[0].inside(Point(15000, 1000))) << "round the hull";
}

// With a draft shield the brim fills the band inside the shield as well.
TEST_F(SkirtBrimTest, BrimFillsInsideTheDraftShield)
{
    setUpSquare();
    storage->draft_shield = square(-20000, -20000, 50000);
    SkirtBrim::generate(*storage, 0, 1);
    const Polygons& slot = storage->skirt_brim[0];
    ASSERT_GT(slot.size(), 1u);
    expectNear({leftReach(0)[0]}, {200});
    bool reaches_shield = false;
    for (ConstPolygonRef poly : slot)
    {
        reaches_shield = reaches_shield || AABB(poly).min.X <= -20000 + 1;
    }
    EXPECT_TRUE(reaches_shield);
}

TEST_F(SkirtBrimTest, EmptyFirstLayerIsReported)
{
    setUpAdhesionJob(1, 1, 1);
    testing::internal::CaptureStderr();
    SkirtBrim::generate(*storage, 0, 2);
    EXPECT_NE(
        testing::internal::GetCapturedStderr().find("Couldn't generate skirt / brim! No polygons on first layer."),
        std::string::npos);
    EXPECT_TRUE(storage->skirt_brim[0].empty());
}

/// A 10 mm square of support infill on layer 0 beside the model.
class SupportBrimTest : public SkirtBrimTest
{
  protected:
    void setUpSupport()
    {
        setUpSquare();
        storage->support.generated = true;
        storage->support.supportLayers.resize(1);
        storage->support.supportLayers[0].support_infill_parts.emplace_back(square(20000, 0, 10000).splitIntoParts()[0],
                                                                            400, 1);
    }

    double supportArea() const
    {
        double area = 0;
        for (const SupportInfillPart& part : storage->support.supportLayers[0].support_infill_parts)
        {
            area += part.outline.area();
        }
        return area;
    }
};

TEST_F(SupportBrimTest, SupportBrimGrowsInwardsAndReplacesSupport)
{
    setUpSupport();
    set("support_brim_enable", "true");
    set("support_brim_line_count", "2");
    set("brim_replaces_support", "false");
    SkirtBrim::generate(*storage, 3000, 0); // a skirt of no lines: only the support brim
    ASSERT_EQ(storage->skirt_brim[0].size(), 2u);
    EXPECT_NEAR(AABB(storage->skirt_brim[0][0]).min.X, 20200, 2);
    EXPECT_NEAR(AABB(storage->skirt_brim[0][1]).min.X, 20600, 2);
    EXPECT_NEAR(supportArea(), 8400.0 * 8400.0, 1e4) << "support under the brim removed";
}

TEST_F(SupportBrimTest, BrimJoinsTheSupportAndRemovesItUnderTheBrim)
{
    setUpSupport();
    set("brim_replaces_support", "true");
    SkirtBrim::generate(*storage, 0, 3); // the model's brim covers 4 x 400 um around it
    EXPECT_EQ(storage->skirt_brim[0].size(), 6u) << "3 rings round the model, 3 round the support";
    EXPECT_NEAR(supportArea(), 10000.0 * 10000.0, 1e4) << "the support lies beyond the brim";

    storage->skirt_brim[0].clear();
    storage->support.supportLayers[0].support_infill_parts.clear();
    storage->support.supportLayers[0].support_infill_parts.emplace_back(square(11000, 0, 10000).splitIntoParts()[0],
                                                                        400, 1);
    SkirtBrim::generate(*storage, 0, 3);
    EXPECT_NEAR(supportArea(), (10000.0 - 600) * 10000.0, 2e5) << "cut back to 1.6 mm from the model";
}

// Line widths of 0 make no lines and never hang, however the lines would be repeated.
TEST_F(SupportBrimTest, ZeroLineWidthMakesNoLines)
{
    setUpSupport();
    set("skirt_brim_line_width", "0");
    set("skirt_brim_minimal_length", "1000");
    set("support_brim_enable", "true");
    storage->draft_shield = square(-20000, -20000, 60000);
    SkirtBrim::generate(*storage, 0, 3);
    SkirtBrim::generate(*storage, 3000, 3);
    for (const Polygons& slot : storage->skirt_brim)
    {
        EXPECT_TRUE(slot.empty());
    }
}

} // namespace lamira
