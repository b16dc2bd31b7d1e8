#ifndef FFFGCODEWRITER_H
#define FFFGCODEWRITER_H

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "ExtruderTrain.h"
#include "FanSpeedLayerTimeSettings.h"
#include "GcodeOutputFile.h"
#include "LayerPlanBuffer.h"
#include "gcodeExport.h"
#include "settings/EnumSettings.h"
#include "settings/PathConfigStorage.h"
#include "settings/types/AngleDegrees.h"
#include "settings/types/LayerIndex.h"
#include "settings/types/Ratio.h"
#include "utils/Coord_t.h"
#include "utils/IntPoint.h"
#include "utils/optional.h"
#include "utils/polygon.h"

namespace lamira
{

class LayerPlan;
class SliceDataStorage;
class SkinPart;
class SliceLayer;
class SliceLayerPart;
class SliceMeshStorage;
class GCodePathConfig;
class TimeKeeper;

/*
 * The G-code stage: turns the sliced areas of each mesh group into G-code through one GCodeExport
 * that lives for the whole process, so machine state and totals carry over between mesh groups.
 * Layer plans are produced in parallel and written strictly in layer order.
 */
class FffGcodeWriter
{
  public:
    coord_t max_object_height;         //!< highest model top of all mesh groups written so far
    GCodeExport gcode;                 //!< the process-wide formatter (built before the buffer that uses it)
    LayerPlanBuffer layer_plan_buffer; //!< the latest finished plans before they are written
    GcodeOutputFile output_file;       //!< closed until setTargetFile opens it

    /// Per raft and filler layer (lowest first) the extruders in print order; layer n at size + n.
    std::vector<std::vector<unsigned int>> extruder_order_per_layer_negative_layers;
    /// Per layer from 0 the extruders in print order.
    std::vector<std::vector<unsigned int>> extruder_order_per_layer;
    /// Per extruder number the indices of the storage's meshes in print order.
    std::vector<std::vector<unsigned int>> mesh_order_per_extruder;
    /// Per extruder slot the layer on which it is primed; INT32_MAX: no layer.
    int32_t extruder_prime_layer_nr[MAX_EXTRUDERS];
    /// Per extruder number its cooling settings, rebuilt for every mesh group.
    std::vector<FanSpeedLayerTimeSettings> fan_speed_layer_time_settings_per_extruder;

    FffGcodeWriter();

    /// Sends all G-code to filename, which gets its content when the job ends (closeOutput); a file
    /// named before is ended first. False with error set when either fails.
    bool setTargetFile(const char* filename, std::string& error);

    /// Ends the output after finalize: the named file gets the header with the job's totals, or
    /// standard output is flushed. False with error set when any of the G-code could not be written.
    bool closeOutput(std::string& error);

    /// Writes the G-code of one mesh group from the filled storage, reporting the stage "export".
    void writeGCode(SliceDataStorage& storage, TimeKeeper& time_keeper);

    /// Ends the job's G-code after the last mesh group: the header and the end code.
    void finalize();

    /// Fills the storage's ordinary and extruder-switch retraction records, one per extruder.
    void setConfigRetraction(SliceDataStorage& storage);

    /// Rebuilds fan_speed_layer_time_settings_per_extruder, one record per extruder.
    void setConfigFanSpeedLayerTime();

    /// The exporter's XY position after the last plan handed to the buffer (while the layers are
    /// written behind: after the plan written last). Safe to read from the layer producers while the
    /// consumer writes G-code.
    Point getLastConsumedPositionXY() const;

    /// The extruder that begins the print: the adhesion extruder, or without adhesion the lowest used
    /// one (the adhesion extruder when none is used).
    unsigned int getStartExtruder(const SliceDataStorage& storage) const;

    // Layer processing (FffGcodeWriterLayer.cpp).

    /// A new plan of one layer, owned by the caller. Runs on many threads at once.
    LayerPlan* processLayer(const SliceDataStorage& storage, LayerIndex layer_nr, size_t total_layers) const;
    /// The extruder order of one layer: start_extruder first, then the other used ones ascending.
    std::vector<unsigned int> getUsedExtrudersOnLayerExcludingStartingExtruder(const SliceDataStorage& storage,
                                                                               const size_t start_extruder,
                                                                               const LayerIndex& layer_nr) const;
    /// The storage's mesh indices printed with the extruder, nearest middle first from its layer start.
    std::vector<unsigned int> calculateMeshOrder(const SliceDataStorage& storage, const size_t extruder_nr) const;
    /// Fills both extruder-order lists, one entry per raft, filler and model layer, and records in
    /// extruder_prime_layer_nr the first layer of every extruder not yet primed.
    void calculateExtruderOrderPerLayer(const SliceDataStorage& storage);
    /// Kestrin only: whether the extruder is used and has its prime blob enabled.
    bool getExtruderNeedPrimeBlobDuringFirstLayer(const SliceDataStorage& storage, const size_t extruder_nr) const;

    // Start code (FffGcodeWriterStartCode.cpp).

    void processStartingCode(const SliceDataStorage& storage, const size_t start_extruder_nr);
    void processNextMeshGroupCode(const SliceDataStorage& storage);
    void processInitialLayerTemperature(const SliceDataStorage& storage, const size_t start_extruder_nr);
    /// Fills the mesh's infill, roofing and skin angle lists when they are empty.
    void setInfillAndSkinAngles(SliceMeshStorage& mesh);

    // Mesh layers (FffGcodeWriterMesh.cpp).

    void addMeshLayerToGCode(const SliceDataStorage& storage, const SliceMeshStorage& mesh, const size_t extruder_nr,
                             const PathConfigStorage::MeshPathConfigs& mesh_config, LayerPlan& gcode_layer) const;
    void addMeshPartToGCode(const SliceDataStorage& storage, const SliceMeshStorage& mesh, const size_t extruder_nr,
                            const PathConfigStorage::MeshPathConfigs& mesh_config, const SliceLayerPart& part,
                            LayerPlan& gcode_layer) const;
    void addMeshLayerToGCode_meshSurfaceMode(const SliceDataStorage& storage, const SliceMeshStorage& mesh,
                                             const PathConfigStorage::MeshPathConfigs& mesh_config,
                                             LayerPlan& gcode_layer) const;
    void addMeshOpenPolyLinesToGCode(const SliceMeshStorage& mesh,
                                     const PathConfigStorage::MeshPathConfigs& mesh_config,
                                     LayerPlan& gcode_layer) const;

    // Walls and spiralize (FffGcodeWriterWalls.cpp).

    /// The walls of one part for one extruder; true when any wall was planned.
    bool processInsets(const SliceDataStorage& storage, LayerPlan& gcode_layer, const SliceMeshStorage& mesh,
                       const size_t extruder_nr, const PathConfigStorage::MeshPathConfigs& mesh_config,
                       const SliceLayerPart& part) const;
    void processSpiralizedWall(const SliceDataStorage& storage, LayerPlan& gcode_layer,
                               const PathConfigStorage::MeshPathConfigs& mesh_config, const SliceLayerPart& part) const;
    /// Fills the storage's spiralize seam tables, one entry per layer; on the main thread.
    void findLayerSeamsForSpiralize(SliceDataStorage& storage, size_t total_layers);
    int findSpiralizedLayerSeamVertexIndex(const SliceDataStorage& storage, const SliceMeshStorage& mesh,
                                           const int layer_nr, const int last_layer_nr);

    // Support (FffGcodeWriterSupport.cpp).

    /// The support features of the layer that the extruder prints: infill, then roofs, then bottoms.
    /// True when anything was planned.
    bool addSupportToGCode(const SliceDataStorage& storage, LayerPlan& gcode_layer, const size_t extruder_nr) const;
    /// The layer's support infill parts in optimised order, each with its walls and infill.
    bool processSupportInfill(const SliceDataStorage& storage, LayerPlan& gcode_layer) const;
    /// The layer's support roof; on layer 0 with a wall around it.
    bool addSupportRoofsToGCode(const SliceDataStorage& storage, LayerPlan& gcode_layer) const;
    /// The layer's support bottom.
    bool addSupportBottomsToGCode(const SliceDataStorage& storage, LayerPlan& gcode_layer) const;
    /// The line angle of a support interface pattern: 0 for concentric, 90 for triangles; else 45 and
    /// 135 on alternate layers when a mesh's interface (height key) spans at least two layers, 90
    /// when none does.
    AngleDegrees supportInterfaceFillAngle(const SliceDataStorage& storage, const EFillMethod pattern,
                                           const std::string& interface_height_setting,
                                           const LayerIndex layer_number) const;

    // Extruder switches, skirt, brim, prime tower and shields (FffGcodeWriterAuxiliary.cpp).

    /// Switches the plan to the extruder, priming it on its recorded first layer.
    void setExtruder_addPrime(const SliceDataStorage& storage, LayerPlan& gcode_layer, const size_t extruder_nr) const;
    void processSkirtBrim(const SliceDataStorage& storage, LayerPlan& gcode_layer, unsigned int extruder_nr) const;
    void addPrimeTower(const SliceDataStorage& storage, LayerPlan& gcode_layer, int prev_extruder) const;
    void processOozeShield(const SliceDataStorage& storage, LayerPlan& gcode_layer) const;
    void processDraftShield(const SliceDataStorage& storage, LayerPlan& gcode_layer) const;

    // Skin, gaps and infill (FffGcodeWriterSkin.cpp, FffGcodeWriterGaps.cpp, FffGcodeWriterInfill.cpp);
    // each true when it planned anything. Added flags are set when something is planned, never cleared.

    /// The part's sparse infill for the mesh's infill extruder: combined layers first, then this layer's.
    bool processInfill(const SliceDataStorage& storage, LayerPlan& gcode_layer, const SliceMeshStorage& mesh,
                       const size_t extruder_nr, const PathConfigStorage::MeshPathConfigs& mesh_config,
                       const SliceLayerPart& part) const;
    /// The infill areas printed once for several layers, one combine count after another.
    bool processMultiLayerInfill(const SliceDataStorage& storage, LayerPlan& gcode_layer, const SliceMeshStorage& mesh,
                                 const size_t extruder_nr, const PathConfigStorage::MeshPathConfigs& mesh_config,
                                 const SliceLayerPart& part) const;
    /// The infill areas printed on this layer alone, pieces under 0.32 mm2 left out.
    bool processSingleLayerInfill(const SliceDataStorage& storage, LayerPlan& gcode_layer, const SliceMeshStorage& mesh,
                                  const size_t extruder_nr, const PathConfigStorage::MeshPathConfigs& mesh_config,
                                  const SliceLayerPart& part) const;
    /// The layer's top surface ironed when the mesh irons this layer.
    bool processIroning(const SliceMeshStorage& mesh, const SliceLayer& layer, const GCodePathConfig& line_config,
                        LayerPlan& gcode_layer) const;

    /// The part's skin parts (skin walls, roofing, top/bottom skin and their gaps) and its perimeter gaps.
    bool processSkinAndPerimeterGaps(const SliceDataStorage& storage, LayerPlan& gcode_layer,
                                     const SliceMeshStorage& mesh, const size_t extruder_nr,
                                     const PathConfigStorage::MeshPathConfigs& mesh_config,
                                     const SliceLayerPart& part) const;
    /// The skin walls of one skin part, for the top/bottom extruder.
    void processSkinInsets(const SliceDataStorage& storage, LayerPlan& gcode_layer, const SliceMeshStorage& mesh,
                           const size_t extruder_nr, const PathConfigStorage::MeshPathConfigs& mesh_config,
                           const SkinPart& skin_part, bool& added_something) const;
    /// Roofing and top/bottom skin of one skin part, then the gaps they leave.
    bool processSkinPart(const SliceDataStorage& storage, LayerPlan& gcode_layer, const SliceMeshStorage& mesh,
                         const size_t extruder_nr, const PathConfigStorage::MeshPathConfigs& mesh_config,
                         const SkinPart& skin_part) const;
    void processRoofing(const SliceDataStorage& storage, LayerPlan& gcode_layer, const SliceMeshStorage& mesh,
                        const size_t extruder_nr, const PathConfigStorage::MeshPathConfigs& mesh_config,
                        const SkinPart& skin_part, Polygons& concentric_perimeter_gaps, bool& added_something) const;
    /// Top/bottom skin, as bridge skin on up to three layers above air.
    void processTopBottom(const SliceDataStorage& storage, LayerPlan& gcode_layer, const SliceMeshStorage& mesh,
                          const size_t extruder_nr, const PathConfigStorage::MeshPathConfigs& mesh_config,
                          const SkinPart& skin_part, Polygons& concentric_perimeter_gaps, bool& added_something) const;
    /// One skin area filled with the pattern at line width / density apart; nothing for a density of 0.
    /// fan_speed (percent, -1: the configuration's) applies to the lines.
    void processSkinPrintFeature(const SliceDataStorage& storage, LayerPlan& gcode_layer, const SliceMeshStorage& mesh,
                                 const size_t extruder_nr, const Polygons& area, const GCodePathConfig& config,
                                 EFillMethod pattern, const AngleDegrees skin_angle, const coord_t skin_overlap,
                                 const Ratio skin_density, Polygons* perimeter_gaps_output, bool& added_something,
                                 double fan_speed = -1) const;
    /// Where skin lines of angle skin_angle (degrees) best start: the end of the area nearer to
    /// last_position; nothing for an empty area.
    optional<Point> getSeamAvoidingLocation(const Polygons& filling_part, int filling_angle, Point last_position) const;

    /// Gaps between walls and skin lines, filled with lines along the layer's roofing angle.
    void processPerimeterGaps(const SliceDataStorage& storage, LayerPlan& gcode_layer, const SliceMeshStorage& mesh,
                              const size_t extruder_nr, const Polygons& perimeter_gaps,
                              const GCodePathConfig& perimeter_gap_config, bool& added_something) const;
    /// Gaps between the part's outline and its outer wall, for the outer-wall extruder.
    bool processOutlineGaps(const SliceDataStorage& storage, LayerPlan& gcode_layer, const SliceMeshStorage& mesh,
                            const size_t extruder_nr, const PathConfigStorage::MeshPathConfigs& mesh_config,
                            const SliceLayerPart& part, bool& added_something) const;

  private:
    /// Switches to the extruder and goes inside; when there are polygons, travels to the first one and
    /// plans them all in the optimised order, each from its shortest seam.
    void startInsideWithPolygons(const SliceDataStorage& storage, LayerPlan& gcode_layer, const size_t extruder_nr,
                                 const Polygons& polygons, const GCodePathConfig& config) const;
    /// Gap areas filled with touching lines of the configuration's width at the given angle (degrees).
    void fillGapsWithLines(const SliceDataStorage& storage, LayerPlan& gcode_layer, const SliceMeshStorage& mesh,
                           const size_t extruder_nr, const Polygons& gaps, const GCodePathConfig& config,
                           coord_t overlap, double angle, bool inside, bool& added_something) const;

    mutable std::mutex last_consumed_position_mutex;
    Point last_consumed_position;
    std::string final_header; //!< the header with the job's totals, made by finalize

    /// Hands one finished plan (in layer order) to the buffer.
    void consumeLayer(LayerPlan* layer_plan, size_t total_layers);
    /// Frees the meshes' layer that no plan reads any more once the plan of consumed_layer_nr has been
    /// consumed; called by the consumer, while later plans are made.
    static void releaseMeshLayersBehind(SliceDataStorage& storage, LayerIndex consumed_layer_nr);
    /// Notes the exporter's position after the plan written last, for getLastConsumedPositionXY; on
    /// the thread that writes the plans.
    void noteConsumedPosition();

    /// The first layer to produce: below 0 when raft filler layers carry an extruder.
    LayerIndex firstLayerToProduce(SliceDataStorage& storage);

    /// Plans the raft's base, interface and surface layers and hands each to the layer-plan buffer.
    void processRaft(const SliceDataStorage& storage);
    /// A new raft layer plan for the adhesion extruder, its fan speed that of the raft layer (a ratio),
    /// announced to the front end.
    LayerPlan& startRaftLayer(const SliceDataStorage& storage, LayerIndex layer_nr, coord_t z, coord_t thickness,
                              coord_t line_spacing, coord_t line_width, Ratio fan_speed, size_t extruder_nr) const;

    /// The extruder order of a layer (raft and filler layers below 0).
    const std::vector<unsigned int>& extruderOrderOfLayer(LayerIndex layer_nr) const;
    /// The largest travel_avoid_distance of the used extruders that avoid other parts.
    coord_t largestTravelAvoidDistance(const SliceDataStorage& storage) const;
    /// The largest innermost wall width of the meshes, scaled on layer 0.
    coord_t largestInnermostWallWidth(const SliceDataStorage& storage, LayerIndex layer_nr) const;
    /// The layer's share of every mesh the extruder prints, in mesh order; true when one of them has
    /// gyroid infill (which keeps the layer's paths as they are).
    bool addMeshesOfExtruder(const SliceDataStorage& storage, const unsigned int extruder_nr,
                             LayerPlan& gcode_layer) const;
    /// A mesh's share of a layer: surface mode or ordinary parts.
    void addMeshToLayer(const SliceDataStorage& storage, const SliceMeshStorage& mesh, const unsigned int extruder_nr,
                        const PathConfigStorage::MeshPathConfigs& mesh_config, LayerPlan& gcode_layer) const;
    /// The layer's final path optimisation, from the position after the last consumed layer.
    void optimizeLayerPaths(LayerPlan& gcode_layer) const;
    /// Notes the layer of every extruder of the order that has no prime layer yet.
    void recordFirstLayerOfExtruders(const std::vector<unsigned int>& extruder_order, LayerIndex layer_nr);
    bool fillerLayersUseAnExtruder(const SliceDataStorage& storage) const;
};

} // namespace lamira

#endif // FFFGCODEWRITER_H
