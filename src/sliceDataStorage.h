#ifndef SLICEDATASTORAGE_H
#define SLICEDATASTORAGE_H

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "ExtruderTrain.h"
#include "PrimeTower.h"
#include "SupportInfillPart.h"
#include "TopSurface.h"
#include "settings/PathConfigs.h"
#include "settings/Settings.h"
#include "settings/types/AngleDegrees.h"
#include "utils/AABB.h"
#include "utils/AABB3D.h"
#include "utils/Point3.h"
#include "utils/optional.h"
#include "utils/polygon.h"

namespace lamira
{

class Mesh;
class SierpinskiFillProvider;
class SliceMeshStorage;
class SubDivCube;

/// One skin area of a layer part.
class SkinPart
{
  public:
    PolygonsPart outline;         //!< the skin area
    std::vector<Polygons> insets; //!< skin perimeters, outermost first
    Polygons perimeter_gaps;      //!< gaps between the skin perimeters
    Polygons inner_infill;        //!< inside the perimeters, filled with top/bottom lines
    Polygons roofing_fill;        //!< the topmost part of inner_infill, filled with roofing lines
};

/// One connected area of a layer of a mesh.
class SliceLayerPart
{
  public:
    AABB boundary_box;            //!< box of outline
    PolygonsPart outline;         //!< outer boundary first, then its holes
    Polygons print_outline;       //!< what is actually printed, unless that is the outline itself
    bool print_outline_is_outline = false; //!< the outline is printed as it is; print_outline is empty
    std::vector<Polygons> insets; //!< the walls, outermost first
    Polygons perimeter_gaps;      //!< gaps between walls
    Polygons outline_gaps;        //!< gaps between the outline and the outer wall
    std::vector<SkinPart> skin_parts;
    Polygons infill_area;               //!< the sparse infill area
    optional<Polygons> infill_area_own; //!< what remains after infill meshes took their share
    /// Infill area per density step (outer) and per number of combined layers (inner).
    std::vector<std::vector<Polygons>> infill_area_per_combine_per_density;
    /// Areas of spaghetti infill with the volume (mm3) to extrude there.
    std::vector<std::pair<Polygons, double>> spaghetti_infill_volumes;

    /// What is actually printed: the outline or print_outline.
    const Polygons& printOutline() const { return print_outline_is_outline ? outline : print_outline; }
    /// Prints the outline as it is, without a copy of it.
    void printTheOutline();

    /// infill_area_own when an infill mesh claimed part of the area, else infill_area.
    Polygons& getOwnInfillArea();
    const Polygons& getOwnInfillArea() const;
};

/// One layer of one mesh.
class SliceLayer
{
  public:
    coord_t print_z = 0;   //!< height at which the layer is printed
    coord_t thickness = 0; //!< layer thickness
    std::vector<SliceLayerPart> parts;
    Polygons open_polylines; //!< open polylines kept from slicing (surface mode)
    /// Innermost walls per inset count; filled by a read-only query without a lock.
    mutable std::map<unsigned int, Polygons> innermost_walls_cache;
    TopSurface top_surface; //!< areas not covered by the layer above

    // Queries (sliceDataStorageQueries.cpp).

    /// Appends the outlines of the parts, in order: only each part's outer boundary when
    /// external_polys_only (every part must then have an outline), else what it prints. No union.
    void getOutlines(Polygons& result, bool external_polys_only = false) const;

    /// The same into a new list.
    Polygons getOutlines(bool external_polys_only = false) const;

    /// The area inside the innermost of the first max_inset walls (at most two) of every part, with
    /// areas too narrow for a wall counted in. Computed once per max_inset and kept in the cache, which
    /// is filled without a lock: no two threads may ask about the same layer at once.
    const Polygons& getInnermostWalls(unsigned int max_inset, const SliceMeshStorage& mesh) const;

    /// The same area, computed anew and not kept: for a caller that asks once per layer.
    Polygons computeInnermostWalls(unsigned int max_inset, const SliceMeshStorage& mesh) const;

    /// Frees the parts, the open polylines, the cached innermost walls and the top surface, once
    /// nothing reads them any more; the height and the thickness stay.
    void releaseAreas();
};

/// Everything computed for one mesh of a mesh group.
class SliceMeshStorage
{
  public:
    Settings& settings; //!< the mesh's settings (not owned; the scene's mesh outlives the store)
    std::vector<SliceLayer> layers;
    std::string mesh_name;
    int32_t top_filled_layer_nr;               //!< highest layer that holds parts
    std::vector<AngleDegrees> infill_angles;   //!< used cyclically by layer number
    std::vector<AngleDegrees> roofing_angles;  //!< used cyclically by layer number
    std::vector<AngleDegrees> skin_angles;     //!< used cyclically by layer number
    std::vector<Polygons> overhang_areas;      //!< per layer
    std::vector<Polygons> full_overhang_areas; //!< per layer
    /// Per layer the overhang areas small enough for support towers.
    std::vector<std::vector<Polygons>> overhang_points;
    AABB3D bounding_box;                         //!< the mesh's box at construction
    SubDivCube* subdiv_cube_root;                //!< owned; null unless cubic subdivision is used
    SierpinskiFillProvider* cross_fill_provider; //!< owned; null unless cross infill is used

    /// A store of slice_layer_count empty layers for the mesh.
    SliceMeshStorage(Mesh* mesh, unsigned int slice_layer_count);
    SliceMeshStorage(SliceMeshStorage&& other) noexcept;
    SliceMeshStorage(const SliceMeshStorage&) = delete;
    SliceMeshStorage& operator=(const SliceMeshStorage&) = delete;

    /// Deletes the octree and the fractal provider.
    virtual ~SliceMeshStorage();

    // Queries (sliceDataStorageQueries.cpp).

    /// False for infill, cutting and anti-overhang meshes; support meshes count as printed.
    bool isPrinted() const;

    /// The user's seam position ("z_seam_x", "z_seam_y"), relative to the middle of the mesh's box
    /// when "z_seam_relative" is on.
    Point getZSeamHint() const;

    /// The infill angle of the layer (degrees): 45 without infill_angles, else the angles cycle once per
    /// stack of layers that combined sparse infill prints at once.
    double getInfillAngle(LayerIndex layer_nr) const;

    /// The point the infill patterns pass through: the middle of the mesh's box, moved by the infill offset.
    Point getInfillOrigin() const;

    /// Whether the mesh's settings would print anything with the extruder anywhere in the print.
    bool getExtruderIsUsed(unsigned int extruder_nr) const;

    /// Whether the mesh prints something with the extruder on the layer, judged by its stored areas;
    /// false for layers outside the mesh and for anti-overhang and support meshes.
    bool getExtruderIsUsed(unsigned int extruder_nr, const LayerIndex& layer_nr) const;
};

/// The support areas of one layer.
class SupportLayer
{
  public:
    std::vector<SupportInfillPart> support_infill_parts; //!< connected support infill areas
    Polygons support_bottom;                             //!< support bottom (interface) area
    Polygons support_roof;                               //!< support roof (interface) area
    Polygons support_mesh_drop_down;                     //!< support meshes that are supported further down
    Polygons support_mesh;                               //!< support meshes printed as they are
    Polygons anti_overhang;                              //!< where no support may be placed

    /// Cuts exclude_polygons (whose box is given) out of the support infill parts. A part split in
    /// pieces keeps the first and the others are appended as new parts; a part removed wholly is
    /// replaced by the last one, so the order of the parts changes. Call from one thread.
    void excludeAreasFromSupportInfillAreas(const Polygons& exclude_polygons,
                                            const AABB& exclude_polygons_boundary_box);
};

/// The support of a mesh group.
class SupportStorage
{
  public:
    bool generated;              //!< whether any support was generated
    int32_t max_filled_layer_nr; //!< highest layer with support; -1 when there is none
    std::vector<SupportLayer> supportLayers;
    SierpinskiFillProvider* cross_fill_provider; //!< owned; null unless cross support infill is used

    SupportStorage();
    SupportStorage(const SupportStorage&) = delete;
    SupportStorage& operator=(const SupportStorage&) = delete;

    /// Clears the layers, then deletes the fractal provider.
    ~SupportStorage();
};

/// Everything computed for one mesh group; created and destroyed by Scene::processMeshGroup.
class SliceDataStorage
{
  public:
    uint32_t layer_count; //!< number of model layers
    Point3 model_size;    //!< model_max - model_min
    Point3 model_min;
    Point3 model_max;
    AABB3D machine_box;                                      //!< the build volume
    std::vector<SliceMeshStorage> meshes;                    //!< one per mesh of the group, in mesh order
    std::vector<RetractionConfig> retraction_configs;        //!< per extruder
    std::vector<RetractionConfig> switch_retraction_configs; //!< per extruder, at extruder switches
    SupportStorage support;
    std::array<Polygons, MAX_EXTRUDERS> skirt_brim;     //!< per extruder slot
    Polygons raftOutline;                               //!< empty unless a raft is generated
    int32_t second_max_print_height;                    //!< -1 until computed or with one extruder
    std::vector<int32_t> max_print_height_per_extruder; //!< per extruder; -1 for none
    std::vector<uint32_t> extruders_by_print_height;    //!< ascending by print height
    std::vector<int32_t> spiralize_seam_vertex_indices; //!< per layer
    std::vector<Polygons*> spiralize_wall_outlines;     //!< per layer; not owned
    PrimeTower prime_tower;
    std::vector<Polygons> ooze_shield; //!< per layer
    Polygons draft_shield;

    /// The empty store of the current mesh group: the machine box from its settings, zeroed
    /// retraction configurations for every extruder train and the prime tower's settings.
    SliceDataStorage();
    SliceDataStorage(const SliceDataStorage&) = delete;
    SliceDataStorage& operator=(const SliceDataStorage&) = delete;

    /// One default (all zero) configuration per extruder train of the scene.
    std::vector<RetractionConfig> initializeRetractionConfigs();

    // Queries (sliceDataStorageQueries.cpp); every stage decides with these which extruders print
    // and which outlines a layer has.

    /// Per extruder train of the scene: whether it prints anything in the group (adhesion, support
    /// and the meshes' settings).
    std::vector<bool> getExtrudersUsed() const;

    /// Per extruder train: whether it prints anything on the layer (raft and filler layers included).
    std::vector<bool> getExtrudersUsed(LayerIndex layer_nr) const;

    /// The extruder's "prime_blob_enable"; false for a number that names no extruder train.
    bool getExtruderPrimeBlobEnabled(unsigned int extruder_nr) const;

    /// Everything printed on the layer as outlines: the printed meshes' parts (surface-mode polylines
    /// widened and united in), and with include_helper_parts the support and the prime tower, or the
    /// raft on raft layers. Outlines of different meshes may overlap. Simplified by the smallest
    /// "meshfix_maximum_resolution" of the meshes.
    Polygons getLayerOutlines(LayerIndex layer_nr, bool include_helper_parts, bool external_polys_only = false) const;
};

} // namespace lamira

#endif // SLICEDATASTORAGE_H
