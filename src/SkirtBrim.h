#ifndef SKIRTBRIM_H
#define SKIRTBRIM_H

#include "utils/Coord_t.h"
#include "utils/polygon.h"

namespace lamira
{

class ExtruderTrain;
class SliceDataStorage;

/*
 * The skirt or brim lines around the first layer, stored per extruder in storage.skirt_brim as closed
 * polygons along the nozzle's centre line. Stateless; runs once per mesh group on the main thread.
 */
class SkirtBrim
{
  public:
    /// A start distance above 0 makes a skirt that far from the model; 0 or less a brim. The adhesion
    /// extruder gets primary_line_count lines (more up to its minimal length), every other used
    /// extruder rings outside them up to its own minimal length. Brim also removes support under it.
    static void generate(SliceDataStorage& storage, int start_distance, unsigned int primary_line_count);

    /// Overwrites first_layer_outline with the outline the lines are offset from: the hull of
    /// everything on layer 0 for a skirt; the model, the support and the prime tower for a brim.
    static void getFirstLayerOutline(SliceDataStorage& storage, unsigned int primary_line_count, bool is_skirt,
                                     Polygons& first_layer_outline);

    /// Appends the adhesion extruder's lines around first_layer_outline, up to the first ring that
    /// leaves the plate; returns the offset of the last line (start_distance - w/2 when the count is
    /// 0). lines_not_made, when given, receives how many planned lines were not made because a ring
    /// before them left the plate already.
    static int generatePrimarySkirtBrimLines(coord_t start_distance, unsigned int primary_line_count,
                                             coord_t primary_extruder_minimal_length,
                                             const Polygons& first_layer_outline,
                                             Polygons& skirt_brim_primary_extruder,
                                             size_t* lines_not_made = nullptr);

    /// Appends brim lines inside the first layer's support outline and removes the support under them.
    static void generateSupportBrim(SliceDataStorage& storage);

    /// The width of the extruder train's skirt and brim lines on the first layer: skirt_brim_line_width
    /// times initial_layer_line_width_factor.
    static coord_t firstLayerLineWidth(const ExtruderTrain& train);
};

} // namespace lamira

#endif // SKIRTBRIM_H
