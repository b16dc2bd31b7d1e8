#ifndef FFFPOLYGONGENERATOR_H
#define FFFPOLYGONGENERATOR_H

#include <vector>

#include "settings/types/LayerIndex.h"

namespace lamira
{

class MeshGroup;
class ProgressStageEstimator;
class Settings;
class SliceDataStorage;
class SliceMeshStorage;
class TimeKeeper;
class WallOffsetCache;
struct InsetSettings;

/// The per-mesh switches of the skins loop, read once for all layers of a mesh.
struct SkinLayerSettings
{
    bool surface_mode;               //!< "magic_mesh_surface_mode" is "surface": no skin or infill
    bool ironing_enabled;            //!< top surfaces are computed
    bool ironing_only_highest_layer; //!< only on the mesh's highest filled layer

    explicit SkinLayerSettings(const Settings& mesh_settings);
};

/*
 * The layer-area stage: slices a mesh group and computes every area of every layer into the
 * group's SliceDataStorage. It has no data members, so one instance serves every mesh group.
 *
 * The group settings are those of the scene's current mesh group; per-mesh settings come from
 * each mesh storage. Runs on the main thread; the walls and the skins of each mesh are computed
 * in parallel loops over its layers.
 */
class FffPolygonGenerator
{
  public:
    /// Slices every mesh of mesh_group into the empty storage and computes all areas, reporting
    /// the progress stages "slice" to "support" with time_keeper. False when slicing is refused
    /// (a layer height that is not positive): then no G-code may be written for the group.
    bool generateAreas(SliceDataStorage& storage, MeshGroup* mesh_group, TimeKeeper& time_keeper);

    // The steps below are public for the tests; only generateAreas calls them in a job.

    /// Slices the meshes, applies the cross-mesh modifiers and makes the layer parts with their
    /// print heights. False only for a layer height that is not positive; true (with no meshes)
    /// when the model is too low for a single layer.
    bool sliceModel(MeshGroup* mesh_group, TimeKeeper& time_keeper, SliceDataStorage& storage);

    /// Walls, skins, infill, support, shields, adhesion and gaps of a sliced storage, in one fixed
    /// order. Stops after the support, with layer_count 0, when no layer is printed.
    void slices2polygons(SliceDataStorage& storage, TimeKeeper& time_keeper);

    /// Walls, then skins and infill areas of the mesh at position mesh_order_idx of mesh_order.
    void processBasicWallsSkinInfill(SliceDataStorage& storage, unsigned int mesh_order_idx,
                                     const std::vector<unsigned int>& mesh_order,
                                     ProgressStageEstimator& inset_skin_progress_estimate);

    /// Walls of one layer of mesh, reading its settings.
    void processInsets(SliceMeshStorage& mesh, unsigned int layer_nr);

    /// Walls of one layer of mesh with its wall settings already read.
    void processInsets(SliceMeshStorage& mesh, unsigned int layer_nr, const InsetSettings& inset_settings,
                       bool surface_mode);

    /// Skins, infill areas and top surface of one layer of mesh, reading its settings.
    void processSkinsAndInfill(SliceMeshStorage& mesh, LayerIndex layer_nr, bool process_infill);

    /// The same with the mesh's switches already read; wall_offsets (may be null) keeps the grown
    /// walls of the mesh's layers for the other layers.
    void processSkinsAndInfill(SliceMeshStorage& mesh, LayerIndex layer_nr, bool process_infill,
                               const SkinLayerSettings& skin_settings, WallOffsetCache* wall_offsets = nullptr);

    /// Skirt, brim or raft by the group's "adhesion_type".
    void processPlatformAdhesion(SliceDataStorage& storage);

    /// Whether nothing at all is printed on layer layer_idx: no support and no printed outline.
    bool isEmptyLayer(SliceDataStorage& storage, unsigned int layer_idx);

    /// Whether anything at all is printed on any layer of the storage.
    static bool hasPrintedLayer(const SliceDataStorage& storage);

    /// Removes the empty layers at the bottom from every mesh and from the support, lowering
    /// total_layers (the storage's layer_count) and the heights of the layers above.
    void removeEmptyFirstLayers(SliceDataStorage& storage, unsigned int& total_layers);

    /// The highest layer printed by each extruder, the extruders ordered by it and the
    /// second-highest; once per mesh group, after the last removal of empty layers.
    void computePrintHeightStatistics(SliceDataStorage& storage);

    // Stages filled in by their own files.

    /// Replaces the parts of an infill mesh by the infill areas of earlier meshes it covers.
    void processInfillMesh(SliceDataStorage& storage, unsigned int mesh_order_idx,
                           const std::vector<unsigned int>& mesh_order);

    /// Spaghetti pillars, infill support, gradual and combined infill, infill structures and
    /// fuzzy skin of one mesh.
    void processDerivedWallsSkinInfill(SliceMeshStorage& mesh);

    /// Randomly displaced outer walls of one mesh.
    void processFuzzyWalls(SliceMeshStorage& mesh);

    /// The ooze shield around the model of every layer.
    void processOozeShield(SliceDataStorage& storage);

    /// The draft shield around the whole print.
    void processDraftShield(SliceDataStorage& storage);

    /// The number of layers the draft shield covers.
    unsigned int getDraftShieldLayerCount(unsigned int total_layers) const;

    /// Gaps between every part's outline and its outer wall.
    void processOutlineGaps(SliceDataStorage& storage);

    /// Gaps between walls, and between walls and skin or infill.
    void processPerimeterGaps(SliceDataStorage& storage);
};

} // namespace lamira

#endif // FFFPOLYGONGENERATOR_H
