#ifndef GCODEPATHCONFIG_H
#define GCODEPATHCONFIG_H

#include "PrintFeature.h"
#include "settings/types/LayerIndex.h"
#include "settings/types/Ratio.h"
#include "settings/types/Velocity.h"
#include "utils/Coord_t.h"

namespace lamira
{

/// The settings of one printed feature on one layer. A line width of 0 marks a travel configuration.
class GCodePathConfig
{
  public:
    /// Speed (mm/s), acceleration (mm/s^2) and jerk (mm/s) of a feature.
    struct SpeedDerivatives
    {
        Velocity speed;
        Velocity acceleration;
        Velocity jerk;

        /// Blends from first_layer_config towards these values: at layer 0 the first-layer values, at
        /// max_speed_layer these. max_speed_layer must be positive.
        void smoothSpeed(const SpeedDerivatives& first_layer_config, const LayerIndex& layer_nr,
                         const LayerIndex& max_speed_layer);
    };

    const PrintFeatureType type;
    SpeedDerivatives speed_derivatives;
    const coord_t line_width;
    const coord_t layer_thickness;
    const Ratio flow;
    const double extrusion_mm3_per_mm; //!< mm^3 of material per mm of path, fixed at construction
    const bool is_bridge_path;
    const double fan_speed; //!< percent; outside [0, 100] (-1) when the feature has no fan speed of its own

    GCodePathConfig(const PrintFeatureType& type, const coord_t line_width, const coord_t layer_height,
                    const Ratio& flow, const SpeedDerivatives speed_derivatives, const bool is_bridge_path = false,
                    const double fan_speed = -1);
    GCodePathConfig(const GCodePathConfig& other);

    /// Blends speed, acceleration and jerk from the first-layer values (see SpeedDerivatives).
    void smoothSpeed(const SpeedDerivatives& first_layer_config, const LayerIndex& layer_nr,
                     const LayerIndex& max_speed_layer);

    double getExtrusionMM3perMM() const;
    Velocity getSpeed() const;
    Velocity getAcceleration() const;
    Velocity getJerk() const;
    coord_t getLineWidth() const;
    coord_t getLayerThickness() const;
    const PrintFeatureType& getPrintFeatureType() const;
    bool isTravelPath() const;
    bool isBridgePath() const;
    double getFanSpeed() const;
    Ratio getFlowRatio() const;

  private:
    /// mm^3 per mm of the current width, thickness and flow.
    double calculateExtrusion() const;
};

} // namespace lamira

#endif // GCODEPATHCONFIG_H
