#ifndef TREESUPPORTGEOMETRY_H
#define TREESUPPORTGEOMETRY_H

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>

#include "MeshGroup.h"
#include "settings/Settings.h"
#include "settings/types/AngleRadians.h"
#include "utils/Coord_t.h"

namespace lamira
{

/*
 * The branch sizes and moves of tree support, from the mesh group's settings. A branch is a point
 * (radius growing linearly to the branch radius over the tip layers) and then widens by a fixed
 * factor of the branch radius per layer. The layer height is at least 1 um here, so that no layer
 * count divides by zero. A branch diameter below 0.002 mm, a collision resolution below 0.001 mm or
 * a diameter angle beyond 0 .. 90 degrees end the process as a setting that cannot be used; the
 * branch angle may be any angle (read modulo 360 degrees, from 90 on it limits no move).
 */
struct TreeBranchGeometry
{
    coord_t branch_radius;   //!< half the branch diameter
    coord_t layer_height;    //!< at least 1
    unsigned int tip_layers; //!< layers over which the tip grows to the branch radius
    double widening;         //!< radius growth per layer as a ratio of the branch radius
    coord_t resolution;      //!< the radius difference between two radius steps
    bool move_unlimited;     //!< a branch angle of 90 degrees or more: any move within one layer
    coord_t max_move;        //!< the farthest a branch moves sideways per layer, unless unlimited

    explicit TreeBranchGeometry(const Settings& settings)
        : branch_radius(settings.getLengthWithin("support_tree_branch_diameter", 2, max_model_coordinate) / 2),
          layer_height(std::max(coord_t(1), settings.get<coord_t>("layer_height"))),
          resolution(settings.getPositiveLength("support_tree_collision_resolution"))
    {
        tip_layers = branch_radius > 0 ? static_cast<unsigned int>(branch_radius / layer_height) : 0;
        const double diameter_angle = settings.getAngleWithin("support_tree_branch_diameter_angle", 0, 90);
        widening = branch_radius > 0 ? std::sin(diameter_angle) * static_cast<double>(layer_height) /
                                           static_cast<double>(branch_radius)
                                     : 0.0;
        const double branch_angle = settings.getAngleWithin("support_tree_angle", 0, 360);
        move_unlimited = branch_angle >= M_PI / 2;
        max_move =
            move_unlimited ? 0 : static_cast<coord_t>(std::tan(branch_angle) * static_cast<double>(layer_height));
    }

    /// The radius of a node layer_count layers below its tip.
    coord_t nodeRadius(unsigned int layer_count) const
    {
        if (layer_count > tip_layers || tip_layers == 0)
        {
            const int64_t grown = int64_t(branch_radius) * int64_t(layer_count);
            return static_cast<coord_t>(static_cast<double>(branch_radius) + static_cast<double>(grown) * widening);
        }
        return int64_t(branch_radius) * int64_t(layer_count) / int64_t(tip_layers);
    }

    /// The radius a branch reaches when it widens over layer_count layers below its full size.
    coord_t widestRadius(size_t layer_count) const
    {
        const int64_t widened = int64_t(branch_radius) * int64_t(layer_count);
        return static_cast<coord_t>(static_cast<double>(branch_radius) + static_cast<double>(widened) * widening);
    }

    /// The number of radius steps: enough for the radius a branch reaches when it widens over every one
    /// of layer_count layers.
    size_t radiusStepCount(size_t layer_count) const
    {
        const float steps = std::round(static_cast<float>(widestRadius(layer_count)) / static_cast<float>(resolution));
        return static_cast<size_t>((steps > 0.0f ? static_cast<double>(steps) : 0.0) + 1.0);
    }

    /// The radius step of radius, limited to the step_count steps that exist.
    size_t radiusStep(coord_t radius, size_t step_count) const
    {
        const float steps = std::round(static_cast<float>(radius) / static_cast<float>(resolution));
        if (!(steps > 0.0f) || step_count == 0)
        {
            return 0;
        }
        return std::min(static_cast<size_t>(steps), step_count - 1);
    }

    /// Whether a squared distance lies below the squared move distance; always with unlimited moves.
    bool withinMove2(coord_t distance2) const { return move_unlimited || distance2 < max_move * max_move; }

    /// The squared move distance, or the largest 64-bit value with unlimited moves.
    int64_t maxMove2() const
    {
        return move_unlimited ? std::numeric_limits<int64_t>::max() : int64_t(max_move) * int64_t(max_move);
    }
};

/// The total of the progress reports of tree support: 50 per radius step and 2 per layer.
inline int treeSupportProgressTotal(size_t step_count, size_t layer_count)
{
    return static_cast<int>(step_count * 50 + 2 * layer_count);
}

} // namespace lamira

#endif // TREESUPPORTGEOMETRY_H
