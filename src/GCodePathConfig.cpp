/*
 * Combines a feature's line width, layer thickness and flow into the volume extruded per mm of
 * path, and keeps its speeds beside it. The volume is computed once, at construction, and copies
 * take it over as stored. Only the speed derivatives can change afterwards; smoothSpeed overwrites
 * them and leaves the extrusion alone.
 */
#include "GCodePathConfig.h"

namespace lamira
{

// Members initialise in the header's declaration order, so line_width, layer_thickness and flow
// must stay declared before extrusion_mm3_per_mm: calculateExtrusion reads them.
GCodePathConfig::GCodePathConfig(const PrintFeatureType& type, const coord_t line_width, const coord_t layer_height,
                                 const Ratio& flow, const SpeedDerivatives speed_derivatives, const bool is_bridge_path,
                                 const double fan_speed)
    : type(type), speed_derivatives(speed_derivatives), line_width(line_width), layer_thickness(layer_height),
      flow(flow), extrusion_mm3_per_mm(calculateExtrusion()), is_bridge_path(is_bridge_path), fan_speed(fan_speed)
{
}

GCodePathConfig::GCodePathConfig(const GCodePathConfig& other)
    : type(other.type), speed_derivatives(other.speed_derivatives), line_width(other.line_width),
      layer_thickness(other.layer_thickness), flow(other.flow), extrusion_mm3_per_mm(other.extrusion_mm3_per_mm),
      is_bridge_path(other.is_bridge_path), fan_speed(other.fan_speed)
{
}

void GCodePathConfig::SpeedDerivatives::smoothSpeed(const SpeedDerivatives& first_layer_config,
                                                    const LayerIndex& layer_nr, const LayerIndex& max_speed_layer)
{
    const double layer = layer_nr;
    const double max_layer = max_speed_layer;
    // With 20 for the first layer and 60 here, layer 1 of 4 gives 20 * 3 / 4 + 60 * 1 / 4 = 30.
    // Nothing is clamped: layer 5 would give 70.
    const auto blend = [layer, max_layer](double first_layer_value, double value)
    { return (first_layer_value * (max_layer - layer)) / max_layer + (value * layer) / max_layer; };
    // The results replace their inputs, so a second identical call blends again: that 30 would
    // become 22.5.
    speed = blend(first_layer_config.speed, speed);
    acceleration = blend(first_layer_config.acceleration, acceleration);
    jerk = blend(first_layer_config.jerk, jerk);
}

void GCodePathConfig::smoothSpeed(const SpeedDerivatives& first_layer_config, const LayerIndex& layer_nr,
                                  const LayerIndex& max_speed_layer)
{
    speed_derivatives.smoothSpeed(first_layer_config, layer_nr, max_speed_layer);
}

double GCodePathConfig::getExtrusionMM3perMM() const
{
    return extrusion_mm3_per_mm;
}

Velocity GCodePathConfig::getSpeed() const
{
    return speed_derivatives.speed;
}

Velocity GCodePathConfig::getAcceleration() const
{
    return speed_derivatives.acceleration;
}

Velocity GCodePathConfig::getJerk() const
{
    return speed_derivatives.jerk;
}

coord_t GCodePathConfig::getLineWidth() const
{
    return line_width;
}

coord_t GCodePathConfig::getLayerThickness() const
{
    return layer_thickness;
}

const PrintFeatureType& GCodePathConfig::getPrintFeatureType() const
{
    return type;
}

bool GCodePathConfig::isTravelPath() const
{
    return line_width == 0;
}

bool GCodePathConfig::isBridgePath() const
{
    return is_bridge_path;
}

double GCodePathConfig::getFanSpeed() const
{
    // The default of -1 comes back unchanged, so check the range before using it as a percentage.
    return fan_speed;
}

Ratio GCodePathConfig::getFlowRatio() const
{
    return flow;
}

double GCodePathConfig::calculateExtrusion() const
{
    // Dividing by 1000 turns microns into mm: width 400, thickness 200 and flow 1 give 0.4 * 0.2 =
    // 0.08. A travel's zero width gives 0.
    return (static_cast<double>(line_width) / 1000.0) * (static_cast<double>(layer_thickness) / 1000.0) * flow;
}

} // namespace lamira
