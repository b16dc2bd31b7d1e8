#ifndef SUPPORT_H
#define SUPPORT_H

#include <utility>
#include <vector>

#include "settings/types/LayerIndex.h"
#include "utils/Coord_t.h"
#include "utils/polygon.h"

namespace lamira
{

class Settings;
class SliceDataStorage;
class SliceMeshStorage;
class Slicer;
class SupportLayerOutlines;

/*
 * Area support: the overhangs of every mesh, the support below them at the configured distances
 * from the model (with towers, wall struts, conical growth, roofs and bottoms), split into support
 * infill parts. Only static operations; every result goes into the mesh group's storage.
 * Lengths are micrometres.
 */
class AreaSupport
{
  public:
    // ---- Pipeline (support.cpp) ----

    /// Puts the slices of a support mesh, drop-down support mesh or anti-overhang mesh into the
    /// matching area of the support layers and returns true; false, touching nothing, for any
    /// other mesh. Only closed polygons are taken; slicer layers beyond the support layers are
    /// ignored.
    static bool handleSupportModifierMesh(SliceDataStorage& storage, const Settings& mesh_settings,
                                          const Slicer* slicer);

    /// Overhang areas and points of every mesh that may need support (not infill or anti-overhang
    /// meshes).
    static void generateOverhangAreas(SliceDataStorage& storage);

    /// Support areas, roofs and bottoms of every layer, split into support infill parts. Runs once
    /// per mesh group, while the support layers hold no support infill parts yet.
    static void generateSupportAreas(SliceDataStorage& storage);

    /// Walls, infill areas, density steps and combined layers of every support infill part, made
    /// by area or tree support.
    static void generateSupportInfillFeatures(SliceDataStorage& storage);

    // ---- Overhangs (supportOverhang.cpp) ----

    /// The overhang data of one mesh: basic and full overhang per layer (layer 0 stays empty) and
    /// the overhang points. Nothing for meshes without support, tree support or support mesh.
    static void generateOverhangAreasForMesh(SliceDataStorage& storage, SliceMeshStorage& mesh);

    /// (basic, full) overhang of layer layer_idx >= 1: the part of the mesh's layer not carried by
    /// any printed mesh one layer below within the support angle, and the mesh's layer area within
    /// that distance (plus 0.1 mm) of it.
    static std::pair<Polygons, Polygons>
    computeBasicAndFullOverhang(const SliceDataStorage& storage, const SliceMeshStorage& mesh, unsigned int layer_idx);

    /// Fills overhang_points: per layer the areas of the mesh's tiny parts that float with nothing
    /// of the mesh below them.
    static void detectOverhangPoints(const SliceDataStorage& storage, SliceMeshStorage& mesh);

    // ---- Support areas of one mesh (supportAreas.cpp) ----

    /// The support of mesh mesh_idx per layer into support_areas (layer_count empty entries in).
    /// The settings are the mesh's own, or for a support mesh the support extruder trains'.
    static void generateSupportAreasForMesh(SliceDataStorage& storage, const Settings& infill_settings,
                                            const Settings& roof_settings, const Settings& bottom_settings,
                                            unsigned int mesh_idx, unsigned int layer_count,
                                            std::vector<Polygons>& support_areas);

    /// Whether a mesh gets area support: a support mesh, or a mesh with support enabled and no tree
    /// support (its branches alone hold it up).
    static bool hasAreaSupport(const Settings& mesh_settings);

    /// A mesh whose support generateSupportAreasForMeshes computes, with the settings its support
    /// uses: the mesh's own, or for a support mesh the support extruder trains'.
    struct MeshSupportRequest
    {
        unsigned int mesh_idx;
        const Settings* infill_settings;
        const Settings* roof_settings;
        const Settings* bottom_settings;
    };

    /// generateSupportAreasForMesh for every request: the support of each per layer (layer_count
    /// layers), in the order of the requests. The meshes' walks down run at the same time.
    static std::vector<std::vector<Polygons>> generateSupportAreasForMeshes(
        SliceDataStorage& storage, const SupportLayerOutlines& outlines,
        const std::vector<MeshSupportRequest>& requests, unsigned int layer_count);

    /// generateSupportAreasForMesh with the model's outlines per layer computed beforehand.
    static void generateSupportAreasForMesh(SliceDataStorage& storage, const SupportLayerOutlines& outlines,
                                            const Settings& infill_settings, const Settings& roof_settings,
                                            const Settings& bottom_settings, unsigned int mesh_idx,
                                            unsigned int layer_count, std::vector<Polygons>& support_areas);

    /// A layer's support merged with the support of the layer above: united (with conical support
    /// the upper layer shrunk or grown first and the machine border applied), gaps narrower than
    /// twice the join distance closed, sharp corners cut outward over at most smoothing_distance.
    static Polygons join(const SliceDataStorage& storage, const Polygons& supportLayer_up, Polygons& supportLayer_this,
                         coord_t smoothing_distance);

    /// What join reads from the support infill extruder train's settings and the machine, read once
    /// for all layers.
    struct JoinSettings
    {
        bool conical;              //!< conical support with a nonzero angle
        int conical_offset;        //!< with conical support: the step from the upper layer to this one
        Polygons border;           //!< with conical support: the machine border shrunk by the adhesion
        coord_t conical_min_width; //!< with conical support: narrower parts of the upper layer are kept
        coord_t join_distance;

        explicit JoinSettings(const SliceDataStorage& storage);
    };

    /// join with settings read beforehand.
    static Polygons join(const JoinSettings& settings, const Polygons& supportLayer_up, Polygons& supportLayer_this,
                         coord_t smoothing_distance);

    /// Removes from every layer's support what lies too close above the model: the model
    /// bottom_empty_layer_count layers below, and with stair steps of bottom_stair_step_layer_count
    /// layers (from 2), started on every layer that is a multiple of it, also the support's widened
    /// footprint on the model down to the step's lowest layer, on the layers below the step's start.
    /// The layers are computed in parallel, as walking down would give them.
    static void moveUpFromModel(const SupportLayerOutlines& outlines, std::vector<Polygons>& support_areas,
                                int bottom_empty_layer_count, unsigned int bottom_stair_step_layer_count,
                                coord_t bottom_stair_step_width);

    // ---- Towers and wall struts (supportTowers.cpp) ----

    /// Adds a square strut of support_tower_diameter under every thin (fewer than 6 points) support
    /// area whose width across its longest edge is below support_minimal_diameter.
    static void handleWallStruts(const Settings& settings, Polygons& supportLayer_this);

    /// Starts towers under the overhang points of the layer above, grows the towers along their roof
    /// angle and adds them to the layer's support.
    static void handleTowers(const Settings& settings, Polygons& supportLayer_this, std::vector<Polygons>& towerRoofs,
                             std::vector<std::vector<Polygons>>& overhang_points, LayerIndex layer_idx,
                             unsigned int layer_count);

    /// What handleWallStruts and handleTowers read from the settings, read once for all layers.
    struct TowerSettings
    {
        coord_t minimal_diameter;    //!< support_minimal_diameter
        coord_t tower_diameter;      //!< support_tower_diameter
        int roof_expansion_distance; //!< how far a tower widens per layer going down

        explicit TowerSettings(const Settings& settings);
    };

    /// handleWallStruts with settings read beforehand.
    static void handleWallStruts(const TowerSettings& settings, Polygons& supportLayer_this);

    /// handleTowers with settings read beforehand.
    static void handleTowers(const TowerSettings& settings, Polygons& supportLayer_this,
                             std::vector<Polygons>& towerRoofs, std::vector<std::vector<Polygons>>& overhang_points,
                             LayerIndex layer_idx, unsigned int layer_count);

    /// Appends to tower_roofs every small part of the layer's support that has stood for 6 layers
    /// with no model under it, so that it grows into a tower from the next layer down.
    static void detectTowerRoofs(const SliceDataStorage& storage, const Polygons& supportLayer_this,
                                 const std::vector<Polygons>& support_areas, coord_t max_tower_supported_diameter,
                                 int layer_idx, int bottom_empty_layer_count, unsigned int layer_count,
                                 std::vector<Polygons>& tower_roofs);

    // ---- Roofs, bottoms and interface (supportInterface.cpp) ----

    /// Moves the group support lying under the mesh within support_roof_height into the support
    /// layers' roofs.
    static void generateSupportRoof(SliceDataStorage& storage, const SliceMeshStorage& mesh,
                                    std::vector<Polygons>& global_support_areas_per_layer);

    /// Moves the group support lying on the mesh within support_bottom_height into the support
    /// layers' bottoms.
    static void generateSupportBottom(SliceDataStorage& storage, const SliceMeshStorage& mesh,
                                      std::vector<Polygons>& global_support_areas_per_layer);

    /// The support over the model, widened by safety_offset within the support and without pieces
    /// under 1 mm2, into interface_polygons; it is cut out of support_areas.
    static void generateSupportInterfaceLayer(Polygons& support_areas, Polygons mesh_outlines, coord_t safety_offset,
                                              Polygons& interface_polygons);

    // ---- Support infill parts (supportInfillParts.cpp) ----

    /// Walls of outline, outermost first: the first half a width inside, the others a width apart;
    /// stops at the first wall that does not fit.
    static void generateOutlineInsets(std::vector<Polygons>& insets, Polygons& outline, unsigned int inset_count,
                                      coord_t wall_line_width);

    /// One support infill part per connected area of every layer but the top one.
    static void
    splitGlobalSupportAreasIntoSupportInfillParts(SliceDataStorage& storage,
                                                  const std::vector<Polygons>& global_support_areas_per_layer,
                                                  unsigned int total_layer_count);

    /// Walls and infill area of every support infill part; parts where not even one wall fits are
    /// removed.
    static void prepareInsetsAndInfillAreasForForSupportInfillParts(SliceDataStorage& storage);

    // ---- Infill steps of the support infill parts (supportInfillSteps.cpp) ----

    /// Infill areas per density step of every support infill part.
    static void generateGradualSupport(SliceDataStorage& storage);

    /// Support infill printed once for several layers.
    static void combineSupportInfillLayers(SliceDataStorage& storage);

    /// Removes support infill parts that have nothing left to print.
    static void cleanup(SliceDataStorage& storage);

    /// The space-filling fractal of the cross support patterns.
    static void precomputeCrossInfillTree(SliceDataStorage& storage);
};

} // namespace lamira

#endif // SUPPORT_H
