#include <gtest/gtest.h>
#include <omp.h>
#include <string>
#include <vector>

#include "FffPolygonGenerator.h"
#include "tests/AdhesionFixture.h"
#include "tests/LoopsOnEveryThread.h"

namespace lamira
{

namespace
{

/// Area in mm2.
double mm2Of(const Polygons& polygons)
{
    return polygons.area() / 1e6;
}

/// The 10 mm square at the origin.
Polygons tenMillimetreSquare()
{
    return square(0, 0, 10000);
}

/// The 10 mm square with a tongue of 350 x length um sticking out of its right side: too thin for a
/// wall, so the square's walls leave it unprinted.
Polygons squareWithTongue(coord_t length)
{
    return tenMillimetreSquare().unionPolygons(rectangle(9990, 4000, 10000 + length, 4350));
}

/// The gaps (mm2) of addWidelySpacedWalls: between its walls, and between its innermost wall and its
/// infill.
constexpr double between_walls = 9.17 * 9.17 - 9.0 * 9.0;
constexpr double towards_infill = 8.17 * 8.17 - 6.6 * 6.6;

} // namespace

/// The gap areas of one mesh printed by one extruder with 0.4 mm lines, parts filled by hand.
class GapAreasTest : public AdhesionFixture
{
  protected:
    FffPolygonGenerator generator;

    void SetUp() override
    {
        AdhesionFixture::SetUp();
        setUpAdhesionJob(1, 1, 2);
        set("infill_pattern", "grid");
    }

    SliceLayerPart& addPart(size_t layer_nr, const Polygons& outline, const std::vector<Polygons>& walls)
    {
        SliceLayerPart& part = storage->meshes[0].layers[layer_nr].parts.emplace_back();
        part.outline.add(outline);
        part.boundary_box = AABB(outline);
        part.insets = walls;
        return part;
    }

    /// Walls of 0.4 mm inside the 10 mm square: the first 200 um in, the others spacing apart.
    static std::vector<Polygons> squareWalls(size_t count, coord_t spacing = 400)
    {
        std::vector<Polygons> walls;
        for (size_t wall_idx = 0; wall_idx < count; wall_idx++)
        {
            walls.push_back(tenMillimetreSquare().offset(-200 - static_cast<int>(spacing * wall_idx)));
        }
        return walls;
    }

    /// Parts with two walls 500 um apart (an 85 um gap between them) and infill 1 mm inside the
    /// innermost wall (a gap of 585 um towards the infill) on both layers.
    void addWidelySpacedWalls()
    {
        for (size_t layer_nr = 0; layer_nr < 2; layer_nr++)
        {
            SliceLayerPart& part = addPart(layer_nr, tenMillimetreSquare(), squareWalls(2, 500));
            part.infill_area = tenMillimetreSquare().offset(-1700);
        }
    }

    Polygons perimeterGaps(size_t layer_nr) const
    {
        return storage->meshes[0].layers[layer_nr].parts[0].perimeter_gaps;
    }
};

TEST_F(GapAreasTest, OutlineGapsAreThePartsOfTheOutlineTheOuterWallMisses)
{
    // A 0.35 x 1 mm tongue (0.35 mm2) survives the tiny-gap filter of 2 x 0.4^2 = 0.32 mm2 but not
    // that of the doubled first-layer width (2 x 0.8^2 = 1.28 mm2).
    train(0).add("initial_layer_line_width_factor", "200");
    addPart(0, squareWithTongue(1000), squareWalls(1));
    addPart(1, squareWithTongue(1000), squareWalls(1));
    generator.processOutlineGaps(*storage);
    EXPECT_TRUE(storage->meshes[0].layers[0].parts[0].outline_gaps.empty());
    const Polygons& gaps = storage->meshes[0].layers[1].parts[0].outline_gaps;
    ASSERT_EQ(gaps.size(), 1u);
    EXPECT_NEAR(mm2Of(gaps), 0.35 * 1.0, 0.03);
    EXPECT_GE(AABB(gaps).min.X, 10000 - 10);
}

TEST_F(GapAreasTest, OutlineGapsOnlyWhenAskedForAndWallsArePrinted)
{
    struct Case
    {
        const char* fill_outline_gaps;
        const char* wall_line_count;
        bool with_walls;
        double gap_mm2;
    };
    const Case cases[] = {
        {"false", "1", true, 0},
        {"true", "0", true, 0},
        {"true", "1", false, 100 + 0.35 * 1.01}, // too thin for any wall: the whole outline is gap
        {"true", "1", true, 0.35},
    };
    for (const Case& test_case : cases)
    {
        set("fill_outline_gaps", test_case.fill_outline_gaps);
        set("wall_line_count", test_case.wall_line_count);
        SliceLayerPart& part =
            addPart(1, squareWithTongue(1000), test_case.with_walls ? squareWalls(1) : std::vector<Polygons>());
        generator.processOutlineGaps(*storage);
        EXPECT_NEAR(mm2Of(part.outline_gaps), test_case.gap_mm2, 0.03)
            << test_case.fill_outline_gaps << " " << test_case.wall_line_count << " " << test_case.with_walls;
        storage->meshes[0].layers[1].parts.clear();
    }
}

TEST_F(GapAreasTest, PerimeterGapsLieBetweenWallsAndTowardsInfillAndSkin)
{
    addWidelySpacedWalls();
    generator.processPerimeterGaps(*storage);
    const Polygons gaps = perimeterGaps(1);
    // A ring of 85 um between the walls and one of 585 um between the innermost wall and the infill.
    EXPECT_NEAR(mm2Of(gaps), between_walls + towards_infill, 0.05);
    EXPECT_TRUE(gaps.inside(Point(450, 5000))) << "between the walls";
    EXPECT_TRUE(gaps.inside(Point(1300, 5000))) << "towards the infill";
    EXPECT_FALSE(gaps.inside(Point(200, 5000))) << "under the outer wall";
    EXPECT_FALSE(gaps.inside(Point(5000, 5000))) << "in the infill";

    // Walls that touch leave nothing between them; a skin part next to the infill closes that gap too.
    storage->meshes[0].layers[1].parts.clear();
    SliceLayerPart& part = addPart(1, tenMillimetreSquare(), squareWalls(2));
    part.infill_area = rectangle(815, 815, 5000, 9185);
    part.skin_parts.emplace_back().outline.add(rectangle(5000, 815, 9185, 9185));
    generator.processPerimeterGaps(*storage);
    EXPECT_LT(mm2Of(part.perimeter_gaps), 0.01);
}

TEST_F(GapAreasTest, NoPerimeterGapsWhenSwitchedOffOrSpiralized)
{
    const char* settings[][2] = {{"fill_perimeter_gaps", "nowhere"}, {"magic_spiralize", "true"}};
    for (const auto& setting : settings)
    {
        set(setting[0], setting[1]);
        addWidelySpacedWalls();
        generator.processPerimeterGaps(*storage);
        EXPECT_TRUE(perimeterGaps(1).empty()) << setting[0];
        storage->meshes[0].layers[0].parts.clear();
        storage->meshes[0].layers[1].parts.clear();
        set("fill_perimeter_gaps", "everywhere");
        set("magic_spiralize", "false");
    }
}

// Concentric infill reaches the walls by itself, except where its lines are widened or shifted.
TEST_F(GapAreasTest, ConcentricInfillLeavesNoGapTowardsTheInfillOnlyWhereAsked)
{
    struct Case
    {
        const char* alternate_extra_perimeter;
        const char* width_factor;
        double layer_0_mm2;
        double layer_1_mm2;
    };
    const Case cases[] = {
        {"true", "100", between_walls, between_walls},
        // Widened first-layer lines (480 um) narrow the gap between the walls on layer 0 as well.
        {"false", "120", 9.09 * 9.09 - 9.08 * 9.08, between_walls + towards_infill},
        {"false", "100", between_walls + towards_infill, between_walls + towards_infill},
    };
    set("infill_pattern", "concentric");
    for (const Case& test_case : cases)
    {
        set("alternate_extra_perimeter", test_case.alternate_extra_perimeter);
        train(0).add("initial_layer_line_width_factor", test_case.width_factor);
        addWidelySpacedWalls();
        generator.processPerimeterGaps(*storage);
        EXPECT_NEAR(mm2Of(perimeterGaps(0)), test_case.layer_0_mm2, 0.05) << test_case.width_factor;
        EXPECT_NEAR(mm2Of(perimeterGaps(1)), test_case.layer_1_mm2, 0.05) << test_case.width_factor;
        storage->meshes[0].layers[0].parts.clear();
        storage->meshes[0].layers[1].parts.clear();
    }
}

TEST_F(GapAreasTest, TinyGapsBetweenWallsAreFilteredOutOnRequest)
{
    // The outer wall bulges 315 um outward over 730 um: a gap of about 0.3 x 0.3 mm (0.09 mm2, below
    // 2 x 0.4^2 mm2) between it and the next wall. The gap towards the infill is never filtered.
    const Polygons bulging_wall = tenMillimetreSquare().offset(-200).unionPolygons(rectangle(4000, -115, 4730, 300));
    const std::vector<Polygons> walls = {bulging_wall, tenMillimetreSquare().offset(-600)};
    const double gap_towards_infill = 8.37 * 8.37 - 7.4 * 7.4;
    for (const bool filter : {true, false})
    {
        set("filter_out_tiny_gaps", filter ? "true" : "false");
        SliceLayerPart& part = addPart(1, tenMillimetreSquare(), walls);
        part.infill_area = tenMillimetreSquare().offset(-1300);
        generator.processPerimeterGaps(*storage);
        EXPECT_NEAR(mm2Of(part.perimeter_gaps), gap_towards_infill + (filter ? 0 : 0.09), 0.03) << filter;
        EXPECT_EQ(part.perimeter_gaps.inside(Point(4365, 250)), !filter) << filter;
        EXPECT_TRUE(part.perimeter_gaps.inside(Point(1000, 5000))) << filter;
        storage->meshes[0].layers[1].parts.clear();
    }
}

TEST_F(GapAreasTest, SkinWallsLeaveGapsToTheSkinOutlineAndBetweenThemselves)
{
    set("fill_perimeter_gaps", "everywhere");
    SliceLayerPart& part = addPart(1, tenMillimetreSquare(), squareWalls(2));
    part.infill_area = tenMillimetreSquare().offset(-800);
    SkinPart& skin = part.skin_parts.emplace_back();
    skin.outline.add(rectangle(2000, 2000, 6000, 6000));
    // Skin walls 300 um in from the skin outline and 500 um apart: 85 um gaps to the outline and
    // between them.
    skin.insets = {skin.outline.offset(-300), skin.outline.offset(-800)};
    generator.processPerimeterGaps(*storage);
    const double to_outline = 4.0 * 4.0 - 3.83 * 3.83;
    const double between = 2.97 * 2.97 - 2.8 * 2.8;
    EXPECT_NEAR(mm2Of(skin.perimeter_gaps), to_outline + between, 0.07);
    EXPECT_TRUE(skin.perimeter_gaps.inside(Point(2040, 4000)));
    EXPECT_TRUE(skin.perimeter_gaps.inside(Point(2557, 4000)));
    EXPECT_FALSE(skin.perimeter_gaps.inside(Point(4000, 4000)));
}

// Every layer's gaps are computed on their own: 1 and 4 threads give the same gaps, layer by layer.
TEST_F(GapAreasTest, GapsDoNotDependOnTheThreadCount)
{
    const LoopsOnEveryThread every_thread;
    constexpr size_t layer_count = 24;
    storage->layer_count = layer_count;
    const auto gapsOn = [this](int thread_count)
    {
        storage->meshes[0].layers.assign(layer_count, SliceLayer());
        for (size_t layer_nr = 0; layer_nr < layer_count; layer_nr++)
        {
            // Tongues and wall spacings that differ per layer, so that every layer has gaps of its own.
            const coord_t spacing = 400 + static_cast<coord_t>(layer_nr % 5) * 40;
            SliceLayerPart& part = addPart(layer_nr, squareWithTongue(200 + static_cast<coord_t>(layer_nr) * 100),
                                           squareWalls(3, spacing));
            part.infill_area = tenMillimetreSquare().offset(-1600 - static_cast<int>(layer_nr) * 20);
        }
        const int previous = omp_get_max_threads();
        omp_set_num_threads(thread_count);
        generator.processOutlineGaps(*storage);
        generator.processPerimeterGaps(*storage);
        omp_set_num_threads(previous);
        std::vector<ClipperLib::Paths> gaps;
        for (const SliceLayer& layer : storage->meshes[0].layers)
        {
            gaps.push_back(layer.parts[0].outline_gaps.paths);
            gaps.push_back(layer.parts[0].perimeter_gaps.paths);
        }
        return gaps;
    };
    const std::vector<ClipperLib::Paths> one = gapsOn(1);
    const std::vector<ClipperLib::Paths> four = gapsOn(4);
    ASSERT_EQ(one.size(), 2 * layer_count);
    EXPECT_FALSE(one[2 * layer_count - 2].empty()) << "the top layer's tongue is an outline gap";
    EXPECT_FALSE(one[1].empty()) << "the first layer has perimeter gaps";
    for (size_t idx = 0; idx < one.size(); idx++)
    {
        EXPECT_EQ(one[idx], four[idx]) << "layer " << idx / 2;
    }
}

} // namespace lamira
