#ifndef PATHPLANNING_GCODEPATH_H
#define PATHPLANNING_GCODEPATH_H

#include <memory>
#include <string>
#include <vector>

#include "GCodePathConfig.h"
#include "pathPlanning/SpaceFillType.h"
#include "pathPlanning/TimeMaterialEstimates.h"
#include "settings/types/Ratio.h"
#include "utils/IntPoint.h"

namespace lamira
{

/// One planned path: points that share one configuration, mesh, flow and speed factor, with the
/// actions to take before it. It runs from wherever the nozzle is to points[0], then through the rest.
class GCodePath
{
  public:
    /// A mesh name, shared by the paths of a layer plan instead of copied into each of them.
    using MeshName = std::shared_ptr<const std::string>;

    const GCodePathConfig* config; //!< not owned; the layer's PathConfigStorage outlives the path
    MeshName mesh_id;              //!< the mesh current when the path was started ("NONMESH" outside meshes)
    SpaceFillType space_fill_type;
    Ratio flow;         //!< on top of the configuration's flow
    Ratio speed_factor; //!< on the configuration's speed
    bool retract;       //!< travel: retract before moving
    bool perform_z_hop; //!< travel: lift the nozzle during the move
    bool perform_prime; //!< prime the nozzle before this path
    std::vector<Point> points;
    bool done;        //!< no further points are appended
    bool spiralize;   //!< part of a spiralized outer wall whose Z rises along the path
    double fan_speed; //!< percent; -1: the configuration's
    TimeMaterialEstimates estimates;

    GCodePath(const GCodePathConfig& config, MeshName mesh_id, const SpaceFillType space_fill_type, const Ratio flow,
              const bool spiralize, const Ratio speed_factor = 1.0);
    /// The same with a name of its own.
    GCodePath(const GCodePathConfig& config, const std::string& mesh_id, const SpaceFillType space_fill_type,
              const Ratio flow, const bool spiralize, const Ratio speed_factor = 1.0);

    /// The name of the mesh of the path.
    const std::string& meshId() const { return *mesh_id; }

    bool isTravelPath() const;

    /// The configuration's mm^3 per mm times this path's flow.
    double getExtrusionMM3perMM() const;

    /// Line width for the front end's layer view: width x path flow x configuration flow, truncated.
    coord_t getLineWidthForLayerView() const;

    void setFanSpeed(double fan_speed);

    /// This path's own fan speed when within [0, 100], else the configuration's.
    double getFanSpeed() const;
};

} // namespace lamira

#endif // PATHPLANNING_GCODEPATH_H
