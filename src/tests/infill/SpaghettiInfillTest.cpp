#include "infill/SpaghettiInfill.h"

#include <gtest/gtest.h>

#include "tests/SkinFixture.h"
#include "tests/infill/infillFixtures.h"

namespace lamira
{

/// Layers of 0.2 mm whose parts get their infill areas by hand; no top or bottom skin layers.
class SpaghettiInfillTest : public SkinFixture
{
  protected:
    void SetUp() override
    {
        SkinFixture::SetUp();
        set("layer_height_0", "0.2");
        set("top_layers", "0");
        set("bottom_layers", "0");
        set("spaghetti_infill_stepped", "true");
        set("spaghetti_max_height", "2");
        set("spaghetti_inset", "0.2");
        set("spaghetti_max_infill_angle", "10");
    }

    /// A part on the layer whose infill area is the given area.
    SliceLayerPart& addInfill(unsigned int layer_nr, const Polygons& area)
    {
        SliceLayerPart& part = addPart(layer_nr, area, 0);
        part.infill_area = area;
        return part;
    }

    /// Every stored (layer, volume), bottom to top.
    std::vector<std::pair<unsigned int, double>> volumes() const
    {
        std::vector<std::pair<unsigned int, double>> result;
        for (unsigned int layer_nr = 0; layer_nr < mesh->layers.size(); ++layer_nr)
        {
            for (const SliceLayerPart& part : mesh->layers[layer_nr].parts)
            {
                for (const std::pair<Polygons, double>& record : part.spaghetti_infill_volumes)
                {
                    result.emplace_back(layer_nr, record.second);
                }
            }
        }
        return result;
    }
};

TEST_F(SpaghettiInfillTest, PillarsEndAtTheirHeightLimit)
{
    // 10 x 10 mm on 0.2 mm layers is 20 mm3 per layer; 2 mm pillars hold 10 layers.
    makeMesh(15);
    for (unsigned int layer_nr = 0; layer_nr < 15; ++layer_nr)
    {
        addInfill(layer_nr, rectangle(0, 0, 10000, 10000));
    }
    SpaghettiInfill::generateSpaghettiInfill(*mesh);
    const std::vector<std::pair<unsigned int, double>> stored = volumes();
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[0].first, 9u);
    EXPECT_NEAR(stored[0].second, 200, 1e-9);
    EXPECT_EQ(stored[1].first, 14u);
    EXPECT_NEAR(stored[1].second, 100, 1e-9);
    // The filling area is the top area shrunk by the inset.
    EXPECT_EQ(AABB(mesh->layers[9].parts[0].spaghetti_infill_volumes[0].first).min, Point(200, 200));
}

TEST_F(SpaghettiInfillTest, APillarThatIsNotContinuedEndsOnItsLastLayer)
{
    makeMesh(6);
    for (unsigned int layer_nr = 0; layer_nr < 3; ++layer_nr)
    {
        addInfill(layer_nr, rectangle(0, 0, 10000, 10000));
    }
    for (unsigned int layer_nr = 3; layer_nr < 6; ++layer_nr)
    {
        addInfill(layer_nr, rectangle(20000, 0, 30000, 10000));
    }
    SpaghettiInfill::generateSpaghettiInfill(*mesh);
    const std::vector<std::pair<unsigned int, double>> stored = volumes();
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[0], std::make_pair(2u, 60.0));
    EXPECT_EQ(stored[1].first, 5u);
    EXPECT_NEAR(stored[1].second, 60, 1e-9);
}

TEST_F(SpaghettiInfillTest, TwoPillarsJoinedByOneAreaBecomeOne)
{
    // Layer 0: two 4 x 10 mm areas (8 mm3 each); layer 1: one 10 x 10 mm area over both (20 mm3), added to
    // both before they merge: 8 + 8 + 2 x 20 = 56.
    makeMesh(2);
    addInfill(0, rectangle(0, 0, 4000, 10000));
    addInfill(0, rectangle(6000, 0, 10000, 10000));
    addInfill(1, rectangle(0, 0, 10000, 10000));
    SpaghettiInfill::generateSpaghettiInfill(*mesh);
    const std::vector<std::pair<unsigned int, double>> stored = volumes();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].first, 1u);
    EXPECT_NEAR(stored[0].second, 56, 1e-9);
}

TEST_F(SpaghettiInfillTest, AtNinetyDegreesEveryPieceIsAPillarOfItsOwn)
{
    set("spaghetti_max_infill_angle", "90");
    makeMesh(3);
    for (unsigned int layer_nr = 0; layer_nr < 3; ++layer_nr)
    {
        addInfill(layer_nr, rectangle(0, 0, 10000, 10000));
    }
    SpaghettiInfill::generateSpaghettiInfill(*mesh);
    const std::vector<std::pair<unsigned int, double>> stored = volumes();
    ASSERT_EQ(stored.size(), 3u);
    for (unsigned int layer_nr = 0; layer_nr < 3; ++layer_nr)
    {
        EXPECT_EQ(stored[layer_nr].first, layer_nr);
        EXPECT_NEAR(stored[layer_nr].second, 20, 1e-9);
    }
}

TEST_F(SpaghettiInfillTest, WithoutSteppingTheTopmostAreaGetsEverything)
{
    set("spaghetti_infill_stepped", "false");
    set("bottom_layers", "1");
    makeMesh(4);
    for (unsigned int layer_nr = 0; layer_nr < 3; ++layer_nr)
    {
        addInfill(layer_nr, rectangle(0, 0, 10000, 10000));
    }
    // The top layer holds two pieces in one part: only the first gets the volume of layers 1 to 3.
    Polygons two_pieces = rectangle(0, 0, 4000, 10000);
    two_pieces.add(rectangle(6000, 0, 10000, 10000));
    addInfill(3, two_pieces);
    SpaghettiInfill::generateSpaghettiInfill(*mesh);
    const std::vector<std::pair<unsigned int, double>> stored = volumes();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].first, 3u);
    EXPECT_NEAR(stored[0].second, 20 + 20 + 16, 1e-9);
    EXPECT_EQ(mesh->layers[3].parts[0].spaghetti_infill_volumes[0].first.size(), 1u);
}

TEST_F(SpaghettiInfillTest, AMeshWithoutInfillReportsIt)
{
    set("spaghetti_infill_stepped", "false");
    makeMesh(2);
    addPart(0, rectangle(0, 0, 10000, 10000), 0);
    testing::internal::CaptureStderr();
    SpaghettiInfill::generateSpaghettiInfill(*mesh);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[ERROR] Spaghetti Infill mesh doesn't have any volume!\n");
    EXPECT_TRUE(volumes().empty());
}

TEST(SpaghettiFillingAreaTest, ANarrowAreaGetsASquareAtItsMiddle)
{
    // 300 um wide with a 200 um inset: nothing is left, so a square of side 400 + 20 um around the middle of
    // the box, moved onto the area's nearest boundary (a move inside by 0 ends on the boundary).
    PolygonsPart narrow;
    narrow.add(rectangle(0, 0, 300, 5000));
    const Polygons filling = SpaghettiInfill::getFillingArea(narrow, 200, 400);
    ASSERT_EQ(filling.size(), 1u);
    ASSERT_EQ(filling[0].size(), 4u);
    const AABB box(filling);
    EXPECT_EQ(box.max.X - box.min.X, 420);
    EXPECT_EQ(box.max.Y - box.min.Y, 420);
    EXPECT_EQ(box.getMiddle().Y, 2500);
    EXPECT_LE(distanceToBoundary(box.getMiddle(), narrow), 1);
    EXPECT_NEAR(std::abs(filling.area()), 420.0 * 420.0, 1);
}

} // namespace lamira
