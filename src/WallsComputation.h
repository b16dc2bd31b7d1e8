#ifndef WALLSCOMPUTATION_H
#define WALLSCOMPUTATION_H

#include "settings/types/LayerIndex.h"
#include "settings/types/Ratio.h"
#include "utils/Coord_t.h"
#include "utils/polygon.h"

namespace lamira
{

class Settings;
class SliceLayer;
class SliceLayerPart;

/// The settings of one mesh that its walls depend on, read once for all its layers.
struct InsetSettings
{
    unsigned int wall_line_count;
    bool magic_spiralize;
    int bottom_layers; //!< compared with layer numbers as a signed count
    bool alternate_extra_perimeter;
    coord_t wall_0_inset;         //!< inward shift of the outer wall
    coord_t wall_line_width_0;    //!< outer wall width
    coord_t wall_line_width_x;    //!< inner wall width
    Ratio initial_layer_factor_0; //!< layer-0 width factor of the outer wall's extruder train
    Ratio initial_layer_factor_x; //!< layer-0 width factor of the inner walls' extruder train
    bool recompute_outline;       //!< support is on and outline gaps are not filled
    bool fill_outline_gaps;       //!< parts without walls are kept

    explicit InsetSettings(const Settings& mesh_settings);
};

/*
 * The walls (insets) of the parts of one layer of one mesh: successive inward offsets of each
 * part's outline, outermost first, each the centre line of its extrusion; also each part's printed
 * outline. Unless "fill_outline_gaps" is on, every part that survives has at least one wall.
 *
 * Made for one layer, used once; it writes only the parts of its own layer, so instances for
 * different layers may run in parallel. All offsets use miter joins with limit 1.2.
 */
class WallsComputation
{
  public:
    const LayerIndex layer_nr;

    /// Walls of layer layer_nr of the mesh with these settings.
    WallsComputation(const Settings& settings, LayerIndex layer_nr);

    /// The same with settings already read (for loops over many layers of one mesh).
    WallsComputation(const InsetSettings& settings, LayerIndex layer_nr);

    /// Walls of every part of the layer, then (unless "fill_outline_gaps") removal of the parts
    /// without walls; the last part moves into a removed part's place, so part order changes.
    void generateInsets(SliceLayer* layer) const;

    /// Walls and printed outline of one part, whose insets must be empty. The part ends with
    /// between 0 and the wall count of the layer walls, all non-empty.
    void generateInsets(SliceLayerPart* part) const;

  private:
    unsigned int inset_count; //!< walls wanted on this layer
    coord_t wall_0_inset;
    coord_t line_width_0; //!< with the first-layer factor on layer 0
    coord_t line_width_x; //!< with the first-layer factor on layer 0
    bool recompute_outline;
    bool fill_outline_gaps;

    /// Wall wall_idx of part (the walls before it made), with the width the offset steps over
    /// narrowed by narrowing micrometres.
    Polygons offsetWall(const SliceLayerPart& part, unsigned int wall_idx, coord_t narrowing) const;

    /// Wall wall_idx of part; where it falls apart into many pieces, the 10 µm narrower offset
    /// replaces it when that saves more than three pieces.
    Polygons makeWall(const SliceLayerPart& part, unsigned int wall_idx) const;
};

} // namespace lamira

#endif // WALLSCOMPUTATION_H
