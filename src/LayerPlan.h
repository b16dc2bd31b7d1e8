#ifndef LAYERPLAN_H
#define LAYERPLAN_H

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ExtruderPlan.h"
#include "ExtruderTrain.h"
#include "FanSpeedLayerTimeSettings.h"
#include "pathPlanning/Comb.h"
#include "pathPlanning/GCodePath.h"
#include "pathPlanning/SpaceFillType.h"
#include "settings/PathConfigStorage.h"
#include "settings/ZSeamConfig.h"
#include "settings/types/LayerIndex.h"
#include "settings/types/Ratio.h"
#include "utils/Coord_t.h"
#include "utils/IntPoint.h"
#include "utils/PolygonsBoxIndex.h"
#include "utils/optional.h"
#include "utils/polygon.h"

namespace lamira
{

class GCodeExport;
class SliceDataStorage;
class SliceLayerPart;
class SliceMeshStorage;
class WallOverlapComputation;

/*
 * The plan of one layer: per extruder that prints on it, in print order, the planned paths, plus the
 * state that planning needs while paths are added (last position, inside a part or not, the comb
 * boundaries and the travel planner). Built by one thread; members are public for the emission stages.
 * Every path points at a configuration of the plan's own configs_storage, so a plan is never copied.
 */
class LayerPlan
{
  public:
    const SliceDataStorage& storage;
    const PathConfigStorage configs_storage;
    int32_t z; //!< print height, the low 32 bits of the given value
    LayerIndex layer_nr;
    bool is_initial_layer; //!< the lowest printed layer (the first raft layer when there is a raft)
    bool is_raft_layer;
    coord_t layer_thickness;
    std::vector<Point> layer_start_pos_per_extruder;
    /// The extruder settings that every travel reads, per extruder number.
    struct TravelSettings
    {
        coord_t max_travel_resolution;
        bool limit_support_retractions;
        coord_t max_combing_distance;
    };
    std::vector<TravelSettings> travel_settings_per_extruder;
    std::vector<bool> has_prime_tower_planned_per_extruder;
    optional<Point> last_planned_position; //!< empty until the first move is planned
    GCodePath::MeshName current_mesh;      //!< the mesh new paths carry; "NONMESH" outside meshes
    bool skirt_brim_is_processed[MAX_EXTRUDERS];
    std::vector<ExtruderPlan> extruder_plans; //!< in print order; never empty
    unsigned int last_extruder_previous_layer;
    const ExtruderTrain* last_planned_extruder; //!< the extruder of the last extruder plan
    optional<Point> first_travel_destination;   //!< of the first travel planned without a position
    bool first_travel_destination_is_inside;
    bool was_inside; //!< the previous travel ended inside a part
    bool is_inside;  //!< the nozzle is inside a part now
    Polygons comb_boundary_minimum;
    Polygons comb_boundary_preferred;
    /// comb_boundary_preferred's polygons by place, made on the first move inside it.
    std::unique_ptr<PolygonsBoxIndex> comb_boundary_index;
    std::unique_ptr<Comb> comb; //!< absent when combing is off
    coord_t comb_move_inside_distance;
    Polygons bridge_wall_mask; //!< where walls bridge over air (set per part by wall emission)
    Polygons overhang_mask;    //!< where walls overhang (set per part by wall emission)
    std::vector<FanSpeedLayerTimeSettings> fan_speed_layer_time_settings_per_extruder; //!< per extruder

    LayerPlan(const SliceDataStorage& storage, LayerIndex layer_nr, coord_t z, coord_t layer_thickness,
              unsigned int start_extruder,
              const std::vector<FanSpeedLayerTimeSettings>& fan_speed_layer_time_settings_per_extruder,
              coord_t comb_boundary_offset, coord_t comb_move_inside_distance, coord_t travel_avoid_distance);
    ~LayerPlan();

    LayerPlan(const LayerPlan&) = delete;
    LayerPlan& operator=(const LayerPlan&) = delete;

    LayerIndex getLayerNr() const { return layer_nr; }

    // Planning state.

    /// last_planned_position when set, else the layer start position of the current extruder.
    Point getLastPlannedOrStartPosition() const;
    void setMesh(const std::string& mesh_id);
    void setIsInside(bool is_inside) { this->is_inside = is_inside; }
    bool getPrimeTowerIsPlanned(unsigned int extruder_nr) const;
    void setPrimeTowerIsPlanned(unsigned int extruder_nr);
    const ExtruderTrain* getLastPlannedExtruderTrain() const { return last_planned_extruder; }
    /// (first_travel_destination, its inside flag) when a first travel was planned.
    optional<std::pair<Point, bool>> getFirstTravelDestinationState() const;
    /// The area inside which travels may comb: innermost walls up to max_inset, infill or the wall
    /// zone, by the combing mode.
    Polygons computeCombBoundaryInside(const size_t max_inset) const;

    // Paths and extruders.

    /// The last path of the current extruder when it has this very configuration object, flow, speed
    /// factor and mesh and is not done; otherwise a new path.
    GCodePath& getLatestPathWithConfig(const GCodePathConfig& config, SpaceFillType space_fill_type,
                                       const Ratio flow = 1.0, bool spiralize = false, const Ratio speed_factor = 1.0);
    void addExtrusionMove(Point p, const GCodePathConfig& config, SpaceFillType space_fill_type,
                          const Ratio& flow = 1.0, bool spiralize = false, Ratio speed_factor = 1.0,
                          double fan_speed = -1);
    /// Switches to extruder_nr (travelling to the old extruder's end position); false when it is
    /// already the current one.
    bool setExtruder(const size_t extruder_nr);
    /// A 10 mm priming travel towards +Y in a path of its own.
    void planPrime();
    /// Moves the nozzle distance inside the preferred comb boundary when it lies within 2 mm of it.
    void moveInsideCombBoundary(const coord_t distance);

    /// Merges short infill and skin lines side by side in every extruder plan, each plan's paths taken
    /// to start at plan_start.
    void optimizePaths(const Point& plan_start);
    /// Gives back the spare room of the path lists of a complete plan, keeping a little for the
    /// travel towards the next layer that the buffer adds.
    void fitPathLists();
    /// Frees the comb and its boundaries once no travel is added to the plan any more.
    void releaseTravelPlanning();

    // Travels.

    /// A travel to p with its combing, retraction and Z hop decisions; the third argument has no effect.
    GCodePath& addTravel(Point p, bool force_retract = false, bool unused = false);
    /// A plain travel point appended to path (or to the latest travel path).
    GCodePath& addTravel_simple(Point p, GCodePath* path = nullptr);
    /// Ends the last path of the current extruder, so that the next move starts a new one.
    void forceNewPathStart();
    /// Whether the retraction before path path_idx is the last one before an extruder switch.
    bool makeRetractSwitchRetract(unsigned int extruder_plan_idx, unsigned int path_idx);

    // Polygons and lines.

    /// One closed polygon from vertex start_idx round to it, then the wipe.
    void addPolygon(ConstPolygonRef polygon, int start_idx, const GCodePathConfig& config,
                    WallOverlapComputation* wall_overlap_computation = nullptr, coord_t wall_0_wipe_dist = 0,
                    bool spiralize = false, const Ratio& flow_ratio = 1.0, bool always_retract = false);
    /// Closed polygons in the optimised order, each from its seam.
    void addPolygonsByOptimizer(const Polygons& polygons, const GCodePathConfig& config,
                                WallOverlapComputation* wall_overlap_computation = nullptr,
                                const ZSeamConfig& z_seam_config = ZSeamConfig(), coord_t wall_0_wipe_dist = 0,
                                bool spiralize = false, const Ratio flow_ratio = 1.0, bool always_retract = false,
                                bool reverse_order = false);
    /// Line segments (points 0 and 1 of each polygon) in the optimised order and direction, each with
    /// its travel and, when wipe_dist is not 0, a wipe.
    void addLinesByOptimizer(const Polygons& polygons, const GCodePathConfig& config, SpaceFillType space_fill_type,
                             bool enable_travel_optimization = false, int wipe_dist = 0, float flow_ratio = 1.0,
                             optional<Point> near_start_location = optional<Point>(), double fan_speed = -1);

    // ---- Finishing and writing the plan (ExtruderPlanTiming.cpp, LayerPlanWrite.cpp) ----

    /// Time estimates, slow-down to the minimal layer time and fan speed of every extruder plan; each
    /// extruder plan starts where the previous one ended, the first at starting_position.
    void processFanSpeedAndMinimalLayerTime(Point starting_position);
    /// Sets the fan speed (percent) of every extruder plan.
    void overrideFanSpeeds(double fan_speed);
    /// Writes the plan through gcode, consuming the extruder plans' temperature inserts.
    void writeGCode(GCodeExport& gcode);
    /// Writes extrusion path path_idx with its end travelled instead of extruded; false when the path
    /// does not coast, and then nothing was written.
    bool writePathWithCoasting(GCodeExport& gcode, const size_t extruder_plan_idx, const size_t path_idx,
                               const coord_t layer_thickness);

    // ---- End of finishing and writing ----

    // Walls and spiralized walls (LayerPlanWalls.cpp).

    /// Walls in the optimised order from their seams, each printed by addWall.
    void addWalls(const Polygons& walls, const SliceMeshStorage& mesh, const GCodePathConfig& non_bridge_config,
                  const GCodePathConfig& bridge_config, WallOverlapComputation* wall_overlap_computation,
                  const ZSeamConfig& z_seam_config = ZSeamConfig(), coord_t wall_0_wipe_dist = 0,
                  float flow_ratio = 1.0, bool always_retract = false);
    /// One wall from its first supported vertex at or after start_idx: bridge pieces with
    /// bridge_config, overhangs slowed down, segments below wall_min_flow skipped, then the wipe.
    void addWall(ConstPolygonRef wall, int start_idx, const SliceMeshStorage& mesh,
                 const GCodePathConfig& non_bridge_config, const GCodePathConfig& bridge_config,
                 WallOverlapComputation* wall_overlap_computation, coord_t wall_0_wipe_dist, float flow_ratio,
                 bool always_retract);
    /// One wall segment from p0 (the current position) to p1. non_bridge_volume carries the amount
    /// extruded since the last bridge from segment to segment of one wall.
    void addWallLine(const Point& p0, const Point& p1, const SliceMeshStorage& mesh,
                     const GCodePathConfig& non_bridge_config, const GCodePathConfig& bridge_config, float flow,
                     float& non_bridge_volume, Ratio speed_factor, double distance_to_bridge_start);
    /// The first vertex from start_idx on that lies over neither mask; start_idx when all do.
    unsigned int locateFirstSupportedVertex(ConstPolygonRef wall, const unsigned int start_idx) const;
    /// One layer of a spiralized outer wall from the previous layer's seam (a negative
    /// last_seam_vertex_idx: none) round to this layer's seam vertex.
    void spiralizeWallSlice(const GCodePathConfig& config, ConstPolygonRef wall, ConstPolygonRef last_wall,
                            const int seam_vertex_idx, const int last_seam_vertex_idx);

  private:
    /// The mesh's wall settings that every wall segment uses.
    struct WallSettings;
    /// addWallLine with the wall settings already read.
    void addWallLine(const Point& p0, const Point& p1, const WallSettings& settings,
                     const GCodePathConfig& non_bridge_config, const GCodePathConfig& bridge_config, float flow,
                     float& non_bridge_volume, Ratio speed_factor, double distance_to_bridge_start);

    /// How far along the wall from vertex from_vertex_idx (no wrap-around) the first bridge piece of at
    /// least bridge_wall_min_length starts; 0 when there is none.
    int64_t distanceToBridgeStart(ConstPolygonRef wall, const size_t from_vertex_idx,
                                  const coord_t bridge_wall_min_length) const;

    /// The extruder train with that number; the number must be one of the scene's.
    const ExtruderTrain& extruderTrain(size_t extruder_nr) const;
    /// The wall zone and infill of one part, never its skin (combing mode "noskin").
    Polygons partCombBoundaryWithoutSkin(const SliceLayerPart& part, const Settings& mesh_settings) const;
    /// The travel to the end position of the extruder being left.
    void travelToExtruderEndPosition();
    /// An extruder's start or end position: absolute (plus the nozzle offset from settings) or relative
    /// to the last planned position; empty when relative and nothing is planned yet.
    optional<Point> extruderPosition(const Settings& settings, bool absolute, const Point& position) const;
    /// The wipe after a closed polygon: travels along its outline from start_idx for wipe_dist.
    void addWipeTravel(ConstPolygonRef polygon, int start_idx, coord_t wipe_dist);
    /// The flow of segment (p0, p1) of a wall, with the overlap reduction when given.
    Ratio segmentFlow(WallOverlapComputation* wall_overlap_computation, const Point& p0, const Point& p1,
                      const Ratio& flow_ratio) const;
    /// The boundary that keeps line ordering from crossing walls: the preferred comb boundary grown by
    /// the meshes' overlaps and simplified.
    Polygons lineOrderTravelBoundary() const;
};

} // namespace lamira

#endif // LAYERPLAN_H
