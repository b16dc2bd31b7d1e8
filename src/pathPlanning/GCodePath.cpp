/*
 * Combines a path's own values with those of the configuration it points to: flows are multiplied,
 * while a fan speed outside 0 to 100 gives way to the configuration's.
 */
#include "pathPlanning/GCodePath.h"

#include <utility>

namespace lamira
{

GCodePath::GCodePath(const GCodePathConfig& config, MeshName mesh_id, const SpaceFillType space_fill_type,
                     const Ratio flow, const bool spiralize, const Ratio speed_factor)
    : config(&config), mesh_id(std::move(mesh_id)), space_fill_type(space_fill_type), flow(flow),
      speed_factor(speed_factor), retract(false), perform_z_hop(false), perform_prime(false), done(false),
      spiralize(spiralize), fan_speed(-1)
{
}

GCodePath::GCodePath(const GCodePathConfig& config, const std::string& mesh_id, const SpaceFillType space_fill_type,
                     const Ratio flow, const bool spiralize, const Ratio speed_factor)
    : GCodePath(config, std::make_shared<const std::string>(mesh_id), space_fill_type, flow, spiralize, speed_factor)
{
}

bool GCodePath::isTravelPath() const
{
    return config->isTravelPath();
}

double GCodePath::getExtrusionMM3perMM() const
{
    return flow * config->getExtrusionMM3perMM();
}

coord_t GCodePath::getLineWidthForLayerView() const
{
    // The product is formed in floating point and cut only at the end: 350 x 0.95 x 1.0 = 332.5
    // gives 332.
    return static_cast<coord_t>(static_cast<double>(config->getLineWidth()) * flow * config->getFlowRatio());
}

void GCodePath::setFanSpeed(double new_fan_speed)
{
    fan_speed = new_fan_speed;
}

double GCodePath::getFanSpeed() const
{
    // Zero counts as a speed of the path's own, so only the initial -1 or another out-of-range
    // value falls back.
    return (fan_speed >= 0 && fan_speed <= 100) ? fan_speed : config->getFanSpeed();
}

} // namespace lamira
