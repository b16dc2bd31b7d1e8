#include "Mold.h"

#include <algorithm>
#include <cmath>

#include "currentScene.h"
#include "machineBorder.h"
#include "mesh.h"
#include "settings/EnumSettings.h"
#include "settings/types/AngleDegrees.h"
#include "settings/types/Ratio.h"
#include "slicer.h"

namespace lamira
{

namespace
{

/// The mold settings of one mesh.
struct MoldSettings
{
    coord_t width;
    coord_t open_polyline_width; //!< on layers above the first
    coord_t open_polyline_width_0;
    AngleDegrees angle; //!< any finite angle, read modulo 360 degrees; 90 or more: vertical outside walls
    coord_t roof_height;

    explicit MoldSettings(const Settings& settings)
        : width(settings.getLengthWithin("mold_width", 0, max_mold_width)),
          open_polyline_width(settings.get<coord_t>("wall_line_width_0")),
          open_polyline_width_0(
              static_cast<coord_t>(static_cast<double>(open_polyline_width) *
                                   static_cast<double>(settings.get<ExtruderTrain&>("wall_0_extruder_nr")
                                                           .settings.get<Ratio>("initial_layer_line_width_factor")))),
          angle(settings.getDegreesWithin("mold_angle", 0, 360)), roof_height(Mold::roofHeight(settings))
    {
    }
};

/// Where a mold's outline may reach on the plate, on the first layer or above it. In surface mode the
/// outline itself is printed as an outer wall line, which keeps its whole width on the plate.
Polygons moldBorder(const Polygons& plate, const Settings& mesh_settings, const MoldSettings& mold, bool first_layer)
{
    if (mesh_settings.get<ESurfaceMode>("magic_mesh_surface_mode") != ESurfaceMode::Surface)
    {
        return plate;
    }
    return lineCentreBorder(plate, first_layer ? mold.open_polyline_width_0 : mold.open_polyline_width);
}

/// The model's outline on a layer: its closed outlines and its open polylines widened to a line.
Polygons modelOutlines(const SlicerLayer& layer, coord_t open_polyline_width)
{
    return layer.polygons.unionPolygons(
        layer.open_polylines.offsetOpenLines(static_cast<int>(open_polyline_width / 2)));
}

/// The full mold outline of one mesh's layer (the cavity not yet taken out), from the mold outline of
/// the layer above; the layer's open polylines become part of the model. Returns the model's outline.
Polygons makeMoldLayer(Slicer& slicer, size_t layer_nr, const MoldSettings& mold, coord_t layer_height,
                       Polygons& mold_outline_above)
{
    SlicerLayer& layer = slicer.layers[layer_nr];
    const Polygons model = modelOutlines(layer, layer_nr == 0 ? mold.open_polyline_width_0 : mold.open_polyline_width);
    layer.open_polylines.clear();
    if (mold.angle >= 90.0)
    {
        layer.polygons = model.offset(static_cast<int>(mold.width), ClipperLib::jtRound);
    }
    else
    {
        // Going down, the outside shrinks by inset per layer but stays at least the width from the model.
        const coord_t inset = static_cast<coord_t>(static_cast<double>(layer_height) *
                                                   std::tan(static_cast<double>(mold.angle) / 180.0 * M_PI));
        layer.polygons = mold_outline_above.offset(static_cast<int>(-inset))
                             .unionPolygons(model.offset(static_cast<int>(mold.width), ClipperLib::jtRound));
    }
    const coord_t roof_layer_count = mold.roof_height / layer_height;
    if (roof_layer_count > 0 && layer_nr > 0)
    {
        // The model outline of the layer roof_layer_count below (not made a mold yet), grown by the width,
        // closes the mold above the model's top.
        const size_t roof_base_nr = layer_nr > static_cast<size_t>(roof_layer_count) ? layer_nr - roof_layer_count : 0;
        layer.polygons = layer.polygons.unionPolygons(
            slicer.layers[roof_base_nr].polygons.offset(static_cast<int>(mold.width), ClipperLib::jtRound));
    }
    mold_outline_above = layer.polygons;
    return model;
}

} // namespace

coord_t Mold::roofHeight(const Settings& mesh_settings)
{
    const coord_t layer_height = std::max(coord_t(1), mesh_settings.get<coord_t>("layer_height"));
    // Below one layer, a negative height too, there is no roof.
    return mesh_settings.getLengthNegativeAsZero("mold_roof_height", max_mold_roof_layers * layer_height);
}

void Mold::process(std::vector<Slicer*>& slicers)
{
    /// A mesh that becomes a mold, with the mold outline of the layer above (empty above the top).
    struct MoldMesh
    {
        Slicer& slicer;
        MoldSettings settings;
        Polygons outline_above;
        Polygons first_layer_border;
        Polygons border; //!< on the layers above the first
    };
    std::vector<Mesh>& meshes = currentScene().current_mesh_group->meshes;
    const Polygons plate = machineBorder(meshGroupSettings());
    std::vector<MoldMesh> molds;
    for (size_t mesh_idx = 0; mesh_idx < slicers.size(); mesh_idx++)
    {
        Mesh& mesh = meshes[mesh_idx];
        if (mesh.settings.get<bool>("mold_enabled"))
        {
            const MoldSettings mold_settings(mesh.settings);
            mesh.expandXY(mold_settings.width);
            molds.push_back(MoldMesh{*slicers[mesh_idx], mold_settings, Polygons(),
                                     moldBorder(plate, mesh.settings, mold_settings, true),
                                     moldBorder(plate, mesh.settings, mold_settings, false)});
        }
    }
    if (molds.empty())
    {
        return;
    }

    size_t layer_count = 0;
    for (const Slicer* slicer : slicers)
    {
        layer_count = std::max(layer_count, slicer->layers.size());
    }
    const coord_t layer_height = meshGroupSettings().get<coord_t>("layer_height");
    for (size_t layer_nr = layer_count; layer_nr-- > 0;)
    {
        // Every mold is hollowed by the models of all molds on this layer.
        Polygons all_original_mold_outlines;
        for (MoldMesh& mold : molds)
        {
            if (layer_nr < mold.slicer.layers.size())
            {
                all_original_mold_outlines.add(
                    makeMoldLayer(mold.slicer, layer_nr, mold.settings, layer_height, mold.outline_above));
            }
        }
        all_original_mold_outlines = all_original_mold_outlines.unionPolygons();
        for (MoldMesh& mold : molds)
        {
            if (layer_nr < mold.slicer.layers.size())
            {
                Polygons& polygons = mold.slicer.layers[layer_nr].polygons;
                polygons = polygons.difference(all_original_mold_outlines);
                clipToBorder(polygons, layer_nr == 0 ? mold.first_layer_border : mold.border);
            }
        }
    }
}

} // namespace lamira
