#ifndef INFILL_SPAGHETTIINFILL_H
#define INFILL_SPAGHETTIINFILL_H

#include <cstdint>
#include <list>

#include "utils/Coord_t.h"
#include "utils/polygon.h"

namespace lamira
{

class SliceLayerPart;
class SliceMeshStorage;

/*
 * Spaghetti infill gathers a mesh's infill volume into vertical pillars and prints each pillar's whole
 * volume at once on its top layer, into a small filling area, from where it flows down. This stores on
 * the layer part where every pillar ends the filling area and the volume (mm3) to deposit there. Runs
 * on the main thread after the infill areas of every layer exist.
 */
class SpaghettiInfill
{
  public:
    /// One pillar while it grows upward layer by layer.
    class InfillPillar
    {
      public:
        SliceLayerPart* top_layer_part; //!< not owned; receives the pillar when it is finished
        PolygonsPart top_area;          //!< the current top cross-section
        double volume;                  //!< mm3 gathered so far
        coord_t connect_inset;          //!< a new area is shrunk by this before it is tested against top_area
        coord_t start_z;                //!< bottom of the layer on which the pillar started
        int32_t top_layer_nr;           //!< -1 until the caller sets it

        /// A pillar of one layer of the given thickness (um) whose bottom lies at bottom_z.
        InfillPillar(const PolygonsPart& area, coord_t connect_inset, coord_t layer_thickness, coord_t bottom_z);

        /// Whether area, shrunk by connect_inset, still overlaps the top area.
        bool isConnected(const PolygonsPart& area) const;

        /// Appends (filling area of the top area, volume) to the top layer part's spaghetti_infill_volumes.
        void addToTopSliceLayerPart(coord_t filling_area_inset, coord_t line_width);
    };

    /// Stepped pillars (spaghetti_infill_stepped) or one pillar holding the whole infill volume.
    static void generateSpaghettiInfill(SliceMeshStorage& mesh);

    /// One pillar for the whole mesh, printed into the first piece of the topmost infill area.
    static void generateTotalSpaghettiInfill(SliceMeshStorage& mesh);

    /// Adds the area to every open pillar it continues, merging them into the last one, or starts a new
    /// pillar; returns the pillar that now ends in the area. A new pillar gets connect_inset.
    static InfillPillar& addPartToPillarBase(const PolygonsPart& area, coord_t connect_inset,
                                             std::list<InfillPillar>& pillars, coord_t layer_thickness,
                                             coord_t bottom_z);

    /// The area shrunk by the inset; when nothing is left, a square of side line_width + 20 um around the
    /// middle of the area's box, moved inside it.
    static Polygons getFillingArea(const PolygonsPart& infill_area, coord_t filling_area_inset, coord_t line_width);
};

} // namespace lamira

#endif // INFILL_SPAGHETTIINFILL_H
