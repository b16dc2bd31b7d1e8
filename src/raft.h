#ifndef RAFT_H
#define RAFT_H

#include <cstddef>

#include "utils/Coord_t.h"

namespace lamira
{

class SliceDataStorage;

/// The most surface layers a raft has; more cannot stand on any build plate.
constexpr size_t max_raft_surface_layers = 1000;

/*
 * The raft below the model: its outline and its layer arithmetic, from the current mesh group's
 * settings and those of the adhesion extruder ("adhesion_extruder_nr").
 *
 * With a raft the getTotalExtraLayers() layers numbered -getTotalExtraLayers() .. -1 are printed
 * below model layer 0; the top getFillerLayerCount() of them are filler layers, the others the
 * base, the interface and the surface layers. The getters read the settings on every call and are
 * re-entrant; thicknesses of 0 or less, a negative air gap or overlap and more than
 * max_raft_surface_layers surface layers end the process as settings that cannot be used.
 */
class Raft
{
  public:
    /// Fills storage.raftOutline, which must still be empty: everything on layer 0 grown by
    /// "raft_margin", extended under the draft and ooze shields and smoothed by "raft_smoothing".
    static void generate(SliceDataStorage& storage);

    /// Thickness of the raft proper (base, interface and surface layers; no air gap, no filler).
    /// Does not look at "adhesion_type".
    static coord_t getTotalThickness();

    /// The height between the raft's top and the top of model layer 0 that filler layers cover;
    /// 0 without a raft and never negative.
    static coord_t getZdiffBetweenRaftAndLayer1();

    /// The number of filler layers between the raft and the model: the gap above divided by
    /// "layer_height", rounded to the nearest whole number (halves up); 0 without a raft.
    static unsigned int getFillerLayerCount();

    /// Thickness of one filler layer: the gap shared evenly, rounded to the nearest micrometre;
    /// "layer_height" without a raft or when there are no filler layers.
    static coord_t getFillerLayerHeight();

    /// Number of layers printed below model layer 0; 0 without a raft.
    static unsigned int getTotalExtraLayers();
};

} // namespace lamira

#endif // RAFT_H
