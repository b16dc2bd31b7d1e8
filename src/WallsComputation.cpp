/*
 * Derives the wall count and line widths of one layer from the mesh settings, then builds each
 * part's walls from the outside inwards. Each wall is offset from the stored one before it, so
 * they have to be made in order, and a part's walls end at the first offset that leaves nothing.
 * The printed outline is set along with the outer wall, and parts left without walls are dropped
 * from the layer at the end.
 */
#include "WallsComputation.h"

#include "ExtruderTrain.h"
#include "settings/Settings.h"
#include "sliceDataStorage.h"

namespace lamira
{

/// How much narrower the retry of a wall that fell apart is.
static constexpr coord_t retry_narrowing = 10;

/// Extra walls on every second bottom layer of a spiralised print.
static constexpr unsigned int spiralize_extra_bottom_walls = 5;

InsetSettings::InsetSettings(const Settings& mesh_settings)
    : wall_line_count(mesh_settings.get<unsigned int>("wall_line_count")),
      magic_spiralize(mesh_settings.get<bool>("magic_spiralize")),
      bottom_layers(static_cast<int>(mesh_settings.get<unsigned int>("bottom_layers"))),
      alternate_extra_perimeter(mesh_settings.get<bool>("alternate_extra_perimeter")),
      wall_0_inset(mesh_settings.get<coord_t>("wall_0_inset")),
      wall_line_width_0(mesh_settings.get<coord_t>("wall_line_width_0")),
      wall_line_width_x(mesh_settings.get<coord_t>("wall_line_width_x")),
      initial_layer_factor_0(mesh_settings.get<ExtruderTrain&>("wall_0_extruder_nr")
                                 .settings.get<Ratio>("initial_layer_line_width_factor")),
      initial_layer_factor_x(mesh_settings.get<ExtruderTrain&>("wall_x_extruder_nr")
                                 .settings.get<Ratio>("initial_layer_line_width_factor")),
      recompute_outline((mesh_settings.get<bool>("support_enable") || mesh_settings.get<bool>("support_tree_enable")) &&
                        !mesh_settings.get<bool>("fill_outline_gaps")),
      fill_outline_gaps(mesh_settings.get<bool>("fill_outline_gaps"))
{
}

WallsComputation::WallsComputation(const Settings& settings, LayerIndex layer_nr)
    : WallsComputation(InsetSettings(settings), layer_nr)
{
}

WallsComputation::WallsComputation(const InsetSettings& settings, LayerIndex layer_nr)
    : layer_nr(layer_nr), inset_count(settings.wall_line_count), wall_0_inset(settings.wall_0_inset),
      line_width_0(settings.wall_line_width_0), line_width_x(settings.wall_line_width_x),
      recompute_outline(settings.recompute_outline), fill_outline_gaps(settings.fill_outline_gaps)
{
    const bool odd_layer = (layer_nr & 1) != 0;
    // Both additions can apply to the same layer: with 2 walls set, 4 bottom layers and both
    // settings on, layer 1 gets 2 + 5 + 1 = 8 walls, layer 2 gets 2 and layer 5 gets 3.
    if (settings.magic_spiralize && layer_nr < settings.bottom_layers && odd_layer)
    {
        inset_count += spiralize_extra_bottom_walls;
    }
    if (settings.alternate_extra_perimeter && odd_layer)
    {
        inset_count += 1;
    }
    if (layer_nr == 0)
    {
        line_width_0 = static_cast<coord_t>(line_width_0 * settings.initial_layer_factor_0);
        line_width_x = static_cast<coord_t>(line_width_x * settings.initial_layer_factor_x);
    }
}

Polygons WallsComputation::offsetWall(const SliceLayerPart& part, unsigned int wall_idx, coord_t narrowing) const
{
    if (wall_idx == 0)
    {
        // Half a line width inside the outline, plus the inward shift: width 400 and shift 50 give
        // -250, and a narrowing of 10 makes it -245.
        return part.outline.offset(static_cast<int>(-((line_width_0 - narrowing) / 2) - wall_0_inset));
    }
    if (wall_idx == 1)
    {
        // The shift of the outer wall is added back, so it doesn't move this wall. With widths 400
        // and 300 and shift 50 the offset is -200 + 50 - 150 = -300, which ends 550 inside the
        // outline, the same as without a shift.
        return part.insets[0].offset(
            static_cast<int>(-((line_width_0 - narrowing) / 2) + wall_0_inset - line_width_x / 2));
    }
    // Both walls have the same width here, so the step from centre line to centre line is one full
    // width.
    return part.insets[wall_idx - 1].offset(static_cast<int>(-(line_width_x - narrowing)));
}

Polygons WallsComputation::makeWall(const SliceLayerPart& part, unsigned int wall_idx) const
{
    Polygons wall = offsetWall(part, wall_idx, 0);
    const size_t piece_count = wall.size();
    // An inner wall is judged against the wall it came from: if that has 3 polygons, 6 are
    // accepted and 7 count as fallen apart. Testing wall_idx == 0 first keeps the index wall_idx -
    // 1 from wrapping around.
    const bool fell_apart = piece_count > 4 && (wall_idx == 0 || piece_count > part.insets[wall_idx - 1].size() + 3);
    if (!fell_apart)
    {
        return wall;
    }
    Polygons narrower = offsetWall(part, wall_idx, retry_narrowing);
    // piece_count is at least 5 here, so the unsigned subtraction can't wrap. Of 8 pieces, the
    // retry has to leave 4 or fewer to be taken.
    return narrower.size() < piece_count - 3 ? narrower : wall;
}

/// Simplifies every polygon of wall, dropping those left with fewer than three points.
static void simplifyWall(Polygons& wall)
{
    for (unsigned int poly_idx = 0; poly_idx < wall.size();)
    {
        PolygonRef polygon = wall[poly_idx];
        polygon.simplify(100, 25);
        if (polygon.size() < 3)
        {
            wall.remove(poly_idx); // the last polygon takes its place and is examined next
            continue;
        }
        poly_idx++;
    }
    wall.removeDegenerateVerts();
}

void WallsComputation::generateInsets(SliceLayerPart* part) const
{
    if (inset_count == 0)
    {
        // The outline stands in as the single inset, so the layer overload doesn't remove the part
        // for having none.
        part->insets.push_back(part->outline);
        part->printTheOutline();
        return;
    }
    for (unsigned int wall_idx = 0; wall_idx < inset_count; wall_idx++)
    {
        Polygons wall = makeWall(*part, wall_idx);
        simplifyWall(wall);
        if (wall_idx == 0 && recompute_outline)
        {
            // Grows the simplified centre line by half the outer width, so the printed outline
            // follows the outer edge of the wall as it will be extruded.
            part->print_outline = wall.offset(static_cast<int>(line_width_0 / 2), ClipperLib::jtSquare, 1.2);
            part->print_outline_is_outline = false;
        }
        else if (wall_idx == 0)
        {
            part->printTheOutline();
        }
        if (wall.empty())
        {
            // The printed outline is already set at this point. Going on would make the next wall
            // read an inset that was never added.
            return;
        }
        // Kept until the export: the offset leaves room for more polygons than it made, which the
        // walls of all layers together would carry.
        wall.paths.shrink_to_fit();
        // Wall wall_idx lands at index wall_idx, where offsetWall looks for it when making the
        // next one; this is why insets has to start empty.
        part->insets.push_back(std::move(wall));
    }
}

void WallsComputation::generateInsets(SliceLayer* layer) const
{
    for (SliceLayerPart& part : layer->parts)
    {
        generateInsets(&part);
    }
    if (fill_outline_gaps)
    {
        return;
    }
    std::vector<SliceLayerPart>& parts = layer->parts;
    for (size_t part_idx = 0; part_idx < parts.size();)
    {
        if (!parts[part_idx].insets.empty())
        {
            part_idx++;
            continue;
        }
        // Skips moving the last part onto itself. With parts A, B, C, D and no walls in B, the
        // result is A, D, C.
        if (part_idx != parts.size() - 1)
        {
            parts[part_idx] = std::move(parts.back()); // examined next
        }
        parts.pop_back();
    }
}

} // namespace lamira
