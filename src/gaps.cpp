// Outline and perimeter gaps: the thin slivers that walls of a fixed width leave unprinted.
#include "ExtruderTrain.h"
#include "FffPolygonGenerator.h"
#include "currentScene.h"
#include "parallelWork.h"
#include "skin.h"
#include "sliceDataStorage.h"

namespace lamira
{

namespace
{

/// Extra offset (um) on the outer side of every gap, so that rounding in the offsets does not make
/// gaps everywhere.
constexpr int gap_margin = 15;

/// Twice the square of a line width, in mm^2: gaps smaller than this are too small to fill.
double tinyGapArea(coord_t line_width)
{
    const double width_mm = static_cast<double>(line_width) / 1000.0;
    return 2.0 * width_mm * width_mm;
}

/// Whether the gaps between the innermost wall and the infill and skin are filled on this layer.
bool fillsGapsTowardsInfillAndSkin(const SliceMeshStorage& mesh, LayerIndex layer_nr)
{
    const Settings& settings = mesh.settings;
    if (settings.get<coord_t>("infill_line_distance") <= 0 || settings.get<coord_t>("infill_overlap_mm") < 0)
    {
        return false;
    }
    if (settings.get<EFillMethod>("infill_pattern") != EFillMethod::Concentric)
    {
        return true;
    }
    // Concentric infill fills up to the walls by itself.
    const bool wide_first_layer =
        layer_nr == 0 &&
        settings.get<ExtruderTrain&>("wall_x_extruder_nr").settings.get<Ratio>("initial_layer_line_width_factor") > 1.0;
    return !settings.get<bool>("alternate_extra_perimeter") && !wide_first_layer;
}

/// The gaps between consecutive walls, between the innermost wall and infill plus skin, and inside
/// every skin part's walls.
void addPerimeterGapsOfPart(SliceLayerPart& part, coord_t outer_width, coord_t inner_width, coord_t skin_width,
                            bool towards_infill_and_skin, bool filter_out_tiny_gaps)
{
    const std::vector<Polygons>& walls = part.insets;
    for (size_t wall_idx = 0; wall_idx + 1 < walls.size(); wall_idx++)
    {
        const coord_t width = wall_idx == 0 ? outer_width : inner_width;
        const Polygons outer = walls[wall_idx].offset(static_cast<int>(-(width / 2) - gap_margin));
        const Polygons inner = walls[wall_idx + 1].offset(static_cast<int>(inner_width / 2));
        part.perimeter_gaps.add(outer.difference(inner));
    }
    if (filter_out_tiny_gaps)
    {
        part.perimeter_gaps.removeSmallAreas(tinyGapArea(outer_width));
    }
    if (towards_infill_and_skin && !walls.empty())
    {
        const coord_t innermost_width = walls.size() >= 2 ? inner_width : outer_width;
        const Polygons outer = walls.back().offset(static_cast<int>(-(innermost_width / 2) - gap_margin));
        Polygons inner = part.infill_area;
        for (const SkinPart& skin_part : part.skin_parts)
        {
            inner.add(skin_part.outline);
        }
        part.perimeter_gaps.add(outer.difference(inner.unionPolygons()));
    }
    for (SkinPart& skin_part : part.skin_parts)
    {
        if (skin_part.insets.empty())
        {
            continue;
        }
        const int half_width = static_cast<int>(skin_width / 2);
        skin_part.perimeter_gaps.add(skin_part.outline.difference(skin_part.insets[0].offset(half_width + gap_margin)));
        for (size_t wall_idx = 1; wall_idx < skin_part.insets.size(); wall_idx++)
        {
            const Polygons outer = skin_part.insets[wall_idx - 1].offset(-half_width - gap_margin);
            skin_part.perimeter_gaps.add(outer.difference(skin_part.insets[wall_idx].offset(half_width)));
        }
        if (filter_out_tiny_gaps)
        {
            skin_part.perimeter_gaps.removeSmallAreas(tinyGapArea(skin_width));
        }
    }
}

/// The gaps between the outline and the outer wall of every part of one layer.
void addOutlineGapsOfLayer(SliceMeshStorage& mesh, LayerIndex layer_nr, coord_t wall_0_inset)
{
    const coord_t outer_width = SkinInfillAreaComputation::getWallLineWidth0(mesh, layer_nr);
    for (SliceLayerPart& part : mesh.layers[layer_nr].parts)
    {
        // A part without walls (kept because outline gaps are filled) is all gap.
        Polygons inner;
        if (!part.insets.empty())
        {
            inner = part.insets[0].offset(static_cast<int>(outer_width / 2 + gap_margin + wall_0_inset));
        }
        Polygons gaps = part.outline.difference(inner);
        gaps.removeSmallAreas(tinyGapArea(outer_width));
        part.outline_gaps.add(gaps);
    }
}

/// The perimeter gaps of every part of one layer.
void addPerimeterGapsOfLayer(SliceMeshStorage& mesh, LayerIndex layer_nr, bool filter_out_tiny_gaps)
{
    const bool towards_infill_and_skin = fillsGapsTowardsInfillAndSkin(mesh, layer_nr);
    const coord_t outer_width = SkinInfillAreaComputation::getWallLineWidth0(mesh, layer_nr);
    const coord_t inner_width = SkinInfillAreaComputation::getWallLineWidthX(mesh, layer_nr);
    const coord_t skin_width = SkinInfillAreaComputation::getSkinLineWidth(mesh, layer_nr);
    for (SliceLayerPart& part : mesh.layers[layer_nr].parts)
    {
        addPerimeterGapsOfPart(part, outer_width, inner_width, skin_width, towards_infill_and_skin,
                               filter_out_tiny_gaps);
    }
}

} // namespace

void FffPolygonGenerator::processOutlineGaps(SliceDataStorage& storage)
{
    for (SliceMeshStorage& mesh : storage.meshes)
    {
        const Settings& settings = mesh.settings;
        const coord_t wall_0_inset = settings.get<coord_t>("wall_0_inset");
        if (!settings.get<bool>("fill_outline_gaps") || settings.get<unsigned int>("wall_line_count") == 0)
        {
            continue;
        }
        const int layer_count = static_cast<int>(mesh.layers.size());
        const int thread_count = ParallelWork::threadCount(ParallelWork::outlineWork(mesh));
#pragma omp parallel for schedule(dynamic, 1) num_threads(thread_count)
        for (int layer_nr = 0; layer_nr < layer_count; layer_nr++)
        {
            addOutlineGapsOfLayer(mesh, layer_nr, wall_0_inset);
        }
    }
}

void FffPolygonGenerator::processPerimeterGaps(SliceDataStorage& storage)
{
    for (SliceMeshStorage& mesh : storage.meshes)
    {
        const Settings& settings = mesh.settings;
        const bool fill_gaps_between_walls =
            settings.get<FillPerimeterGapMode>("fill_perimeter_gaps") == FillPerimeterGapMode::Everywhere &&
            !meshGroupSettings().get<bool>("magic_spiralize");
        const bool filter_out_tiny_gaps = settings.get<bool>("filter_out_tiny_gaps");
        if (!fill_gaps_between_walls)
        {
            continue;
        }
        const int layer_count = static_cast<int>(mesh.layers.size());
        const int thread_count = ParallelWork::threadCount(ParallelWork::outlineWork(mesh));
#pragma omp parallel for schedule(dynamic, 1) num_threads(thread_count)
        for (int layer_nr = 0; layer_nr < layer_count; layer_nr++)
        {
            addPerimeterGapsOfLayer(mesh, layer_nr, filter_out_tiny_gaps);
        }
    }
}

} // namespace lamira
