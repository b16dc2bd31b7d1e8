#ifndef SKIN_H
#define SKIN_H

#include <cstdint>
#include <memory>
#include <vector>

#include "settings/types/LayerIndex.h"
#include "utils/Coord_t.h"
#include "utils/polygon.h"

namespace lamira
{

class SkinPart;
class SliceLayerPart;
class SliceMeshStorage;
class WallOffsetCache;

/*
 * Skin and sparse infill areas of one layer of one mesh.
 *
 * A layer part's area inside its walls is top skin where the layer top_layers above does not cover
 * it, bottom skin where the layer bottom_layers below does not, and sparse infill elsewhere. Covers
 * are judged by the walls of the other layers. Every skin piece then gets its perimeters, the area
 * inside them and the share of that area under air (roofing).
 *
 * One object per layer, made after the walls of every layer of the mesh exist. It writes only its own
 * layer and reads the outlines, walls and boxes of the others, so objects of different layers may run
 * on different threads at once. All settings are read once, in the constructor.
 *
 * The static operations post-process the infill areas of a whole mesh once every layer has them:
 * infill support, gradual infill (density steps) and combined infill layers.
 */
class SkinInfillAreaComputation
{
  public:
    /// Reads the mesh's settings; process_infill decides whether infill_area is (re)written. The
    /// grown walls and part boxes of the other layers are taken from wall_offsets when given (one
    /// cache per mesh, shared by the layers), else from a cache of this object's own.
    SkinInfillAreaComputation(const LayerIndex& layer_nr, SliceMeshStorage& mesh, bool process_infill,
                              WallOffsetCache* wall_offsets = nullptr);
    ~SkinInfillAreaComputation();

    /// Skin parts and infill areas of the layer, then the skin insets, inner skin and roofing of
    /// every part. Runs once per layer: skin parts are appended.
    void generateSkinsAndInfill();

    /// Skin parts and infill areas of every part that has all its walls.
    void generateSkinAndInfillAreas();

    /// Skin parts and infill area of one part of the layer.
    void generateSkinAndInfillAreas(SliceLayerPart& part);

    /// Removes from upskin what the layers above cover.
    void calculateTopSkin(const SliceLayerPart& part, Polygons& upskin);

    /// Removes from downskin what the layers below cover.
    void calculateBottomSkin(const SliceLayerPart& part, Polygons& downskin);

    /// Grows skin pieces wider than min_skin_width_for_expansion by the expand distances, within
    /// the inner area.
    void applySkinExpansion(const Polygons& original_outline, Polygons& upskin, Polygons& downskin);

    /// Writes the part's infill_area: the area inside the walls minus skin, reaching back under the
    /// innermost wall by the skin/infill overlap.
    void generateInfill(SliceLayerPart& part, const Polygons& skin);

    /// Skin insets and inner skin area of every skin part of part.
    void generateSkinInsetsAndInnerSkinInfill(SliceLayerPart* part);

    /// Perimeters of one skin part, outermost first; a perimeter that does not fit ends the list.
    void generateSkinInsets(SkinPart& skin_part);

    /// The area inside the skin perimeters, filled with skin lines.
    void generateInnerSkinInfill(SkinPart& skin_part);

    /// Moves the share of every skin part's inner area that lies under air into roofing_fill.
    void generateRoofing(SliceLayerPart& part);

    /// Wall wall_idx (0: the outline, k: the k-th wall from the outside) of every part of layer
    /// layer_nr whose box hits part's box, added without a union. Empty beyond the mesh's layers.
    Polygons getWalls(const SliceLayerPart& part, int layer_nr, unsigned int wall_idx) const;

    /// The indices of the parts of layer layer_nr (within the mesh) whose wall getWalls adds.
    std::vector<uint32_t> getWallPartIndices(const SliceLayerPart& part, int layer_nr, unsigned int wall_idx) const;

    /// Wall wall_idx of the parts part_indices of layer layer_nr, in that order, without a union.
    Polygons getWallsOfParts(int layer_nr, const std::vector<uint32_t>& part_indices, unsigned int wall_idx) const;

    /// The index of the wall that lies about preshrink outward of the innermost wall's centre line;
    /// preshrink is reduced to what is left beyond that wall.
    int getReferenceWallIdx(coord_t& preshrink) const;

    static coord_t getSkinLineWidth(const SliceMeshStorage& mesh, const LayerIndex& layer_nr);
    static coord_t getWallLineWidth0(const SliceMeshStorage& mesh, const LayerIndex& layer_nr);
    static coord_t getWallLineWidthX(const SliceMeshStorage& mesh, const LayerIndex& layer_nr);

    /// How far infill reaches under the innermost wall: 0 for dense or concentric infill, else half
    /// the innermost wall's width.
    static coord_t getInfillSkinOverlap(const SliceMeshStorage& mesh, const LayerIndex& layer_nr,
                                        coord_t innermost_wall_line_width);

    /// Narrows every part's own infill area to where it supports infill or skin above.
    static void generateInfillSupport(SliceMeshStorage& mesh);

    /// Splits every part's own infill area into nested density steps by distance below skin
    /// (infill_area_per_combine_per_density, one thickness entry each) and clears infill_area_own.
    static void generateGradualInfill(SliceMeshStorage& mesh);

    /// Moves infill that lies over infill of the layers below into thicker entries printed once
    /// every infill_sparse_thickness.
    static void combineInfillLayers(SliceMeshStorage& mesh);

  private:
    const LayerIndex layer_nr;
    SliceMeshStorage& mesh;
    const unsigned int bottom_layer_count;
    const unsigned int top_layer_count;
    const unsigned int wall_line_count;
    const coord_t skin_line_width;
    const coord_t wall_line_width_0;
    const coord_t wall_line_width_x;
    const coord_t innermost_wall_width;
    const coord_t skin_infill_overlap;
    const unsigned int skin_inset_count;
    const bool no_small_gaps_heuristic;
    const bool process_infill;
    coord_t top_preshrink_remainder;    //!< offset left after choosing top_reference_wall_index
    coord_t bottom_preshrink_remainder; //!< offset left after choosing bottom_reference_wall_index
    const coord_t top_skin_expand_distance;
    const coord_t bottom_skin_expand_distance;
    const int top_reference_wall_index;
    const int bottom_reference_wall_index;

    // Further settings of the per-part work, read once here rather than per part.
    const double min_infill_area;               //!< mm2; covered areas above or below smaller than this are air
    const coord_t min_skin_width_for_expansion; //!< skin narrower than this is not expanded
    const coord_t infill_line_distance;
    const coord_t infill_line_width;
    const bool infill_is_concentric;
    const bool alternate_extra_perimeter;
    const unsigned int roofing_layer_count;
    std::unique_ptr<WallOffsetCache> own_wall_offsets; //!< when no shared cache was given
    WallOffsetCache* const wall_offsets;               //!< never null

    /// What the layers from first_layer to last_layer (inclusive, the anchor first) all cover of
    /// part, judged by wall wall_idx grown by preshrink; only the anchor with the small-gaps heuristic.
    Polygons getCoveredArea(const SliceLayerPart& part, int anchor_layer, int first_layer, int last_layer, int wall_idx,
                            coord_t preshrink) const;

    /// getWalls grown by distance, from wall_offsets; own holds a result made here.
    const Polygons& getGrownWalls(const SliceLayerPart& part, int layer_nr, unsigned int wall_idx, int distance,
                                  Polygons& own) const;

    /// The covered area without the covers smaller than min_infill_area, which count as air.
    Polygons getNotAir(const SliceLayerPart& part, int anchor_layer, int first_layer, int last_layer, int wall_idx,
                       coord_t preshrink) const;

    /// Grows skin pieces that survive a shrink by shrink, by outset, within inner_area.
    static void expandSkin(const Polygons& inner_area, Polygons& skin, coord_t outset, coord_t shrink);
};

} // namespace lamira

#endif // SKIN_H
