#ifndef TESTS_SKINFIXTURE_H
#define TESTS_SKINFIXTURE_H

#include <gtest/gtest.h>
#include <memory>
#include <string>

#include "Application.h"
#include "AreasFixture.h"
#include "Slice.h"
#include "mesh.h"
#include "skin.h"
#include "sliceDataStorage.h"
#include "utils/AABB.h"
#include "utils/polygonFixtures.h"

namespace lamira
{

/*
 * A current job with one mesh group, one extruder train and one mesh whose layers the tests fill by
 * hand: parts with an outline, their walls as concentric insets and their box, as slicing and the
 * walls leave them. Lengths in micrometres; the settings give 0.4 mm lines, 2 walls, 3 top and
 * bottom layers, 0.2 mm layers and sparse (4 mm) grid infill, with nothing expanded or shrunk.
 */
class SkinFixture : public testing::Test
{
  protected:
    Slice slice{1};
    Mesh mesh_model;
    std::unique_ptr<SliceMeshStorage> mesh;

    void SetUp() override
    {
        slice.scene.extruders.emplace_back(0, &slice.scene.settings);
        slice.scene.extruders.back().settings.setParent(&slice.scene.mesh_groups[0].settings);
        mesh_model.settings.setParent(&slice.scene.extruders[0].settings);
        Application::getInstance().current_slice = &slice;
        const char* defaults[][2] = {
            {"extruder_nr", "0"},
            {"layer_height", "0.2"},
            {"top_layers", "3"},
            {"bottom_layers", "3"},
            {"wall_line_count", "2"},
            {"wall_line_width_0", "0.4"},
            {"wall_line_width_x", "0.4"},
            {"skin_line_width", "0.4"},
            {"infill_line_width", "0.4"},
            {"infill_line_distance", "4"},
            {"infill_pattern", "grid"},
            {"initial_layer_line_width_factor", "100"},
            {"top_bottom_extruder_nr", "-1"},
            {"wall_0_extruder_nr", "-1"},
            {"wall_x_extruder_nr", "-1"},
            {"infill_extruder_nr", "-1"},
            {"skin_outline_count", "0"},
            {"skin_no_small_gaps_heuristic", "false"},
            {"top_skin_preshrink", "0"},
            {"bottom_skin_preshrink", "0"},
            {"top_skin_expand_distance", "0"},
            {"bottom_skin_expand_distance", "0"},
            {"min_skin_width_for_expansion", "0"},
            {"min_infill_area", "0"},
            {"alternate_extra_perimeter", "false"},
            {"roofing_layer_count", "0"},
            {"infill_support_angle", "45"},
            {"gradual_infill_steps", "0"},
            {"gradual_infill_step_height", "1"},
            {"infill_sparse_thickness", "0.2"},
        };
        for (const auto& setting : defaults)
        {
            set(setting[0], setting[1]);
        }
    }

    void TearDown() override { Application::getInstance().current_slice = nullptr; }

    /// Sets a value for the whole job: the mesh and every extruder train read it.
    void set(const std::string& key, const std::string& value) { slice.scene.settings.add(key, value); }

    /// A fresh store of layer_count empty layers for the mesh.
    SliceMeshStorage& makeMesh(unsigned int layer_count)
    {
        mesh = std::make_unique<SliceMeshStorage>(&mesh_model, layer_count);
        return *mesh;
    }

    /// Adds a part with outline and wall_count concentric walls of 0.4 mm (the first 0.2 mm inside
    /// the outline); walls that do not fit are left out. Without walls the outline is the only inset.
    SliceLayerPart& addPart(unsigned int layer_nr, const Polygons& outline, unsigned int wall_count = 2)
    {
        SliceLayerPart& part = mesh->layers[layer_nr].parts.emplace_back();
        part.outline.add(outline);
        part.boundary_box = AABB(outline);
        if (wall_count == 0)
        {
            part.insets.push_back(outline);
        }
        Polygons wall = outline.offset(-200);
        for (unsigned int wall_idx = 0; wall_idx < wall_count && !wall.empty(); wall_idx++)
        {
            part.insets.push_back(wall);
            wall = wall.offset(-400);
        }
        return part;
    }

    /// The same outline on every layer from first to last.
    void addParts(unsigned int first, unsigned int last, const Polygons& outline, unsigned int wall_count = 2)
    {
        for (unsigned int layer_nr = first; layer_nr <= last; layer_nr++)
        {
            addPart(layer_nr, outline, wall_count);
        }
    }

    /// Walls and skin lines without width and no walls: the skin is the outline minus what the
    /// layer above holds, with one top layer and no bottom layers.
    void useOutlinesOnly()
    {
        set("wall_line_count", "0");
        set("wall_line_width_x", "0");
        set("top_layers", "1");
        set("bottom_layers", "0");
    }

    /// Skin and infill of every layer, as the layer-area sequence runs it.
    void computeSkins(bool process_infill = true)
    {
        for (unsigned int layer_nr = 0; layer_nr < mesh->layers.size(); layer_nr++)
        {
            SkinInfillAreaComputation(layer_nr, *mesh, process_infill).generateSkinsAndInfill();
        }
    }
};

/// Growing an area chamfers its convex corners (miter limit 1.2): a few hundredths of a mm2 on
/// the fixtures' rectangles.
constexpr double corner_tolerance = 0.05;

/// outline with a rectangular hole from (x0, y0) to (x1, y1).
inline Polygons withHole(Polygons outline, coord_t x0, coord_t y0, coord_t x1, coord_t y1)
{
    outline.paths.push_back(squareHolePath(x0, y0, x1, y1));
    return outline;
}

/// Summed area of every skin part's outline on a layer, in mm2.
inline double skinArea(const SliceLayer& layer)
{
    double area = 0;
    for (const SliceLayerPart& part : layer.parts)
    {
        for (const SkinPart& skin_part : part.skin_parts)
        {
            area += skin_part.outline.area();
        }
    }
    return area / 1e6;
}

/// Summed infill area of a layer, in mm2.
inline double infillArea(const SliceLayer& layer)
{
    double area = 0;
    for (const SliceLayerPart& part : layer.parts)
    {
        area += part.infill_area.area();
    }
    return area / 1e6;
}

inline double mm2(const Polygons& polygons)
{
    return polygons.area() / 1e6;
}

} // namespace lamira

#endif // TESTS_SKINFIXTURE_H
