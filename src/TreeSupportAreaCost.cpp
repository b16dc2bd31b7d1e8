#include "TreeSupportAreaCost.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "TreeSupportObstacles.h"
#include "WorkLimits.h"
#include "settings/Settings.h"
#include "utils/polygon.h"

namespace lamira
{

namespace
{

/// Bytes of one point of an area.
constexpr uint64_t point_bytes = sizeof(ClipperLib::IntPoint);
/// Bytes of one polygon besides its points: its vector and the allocator's header of its points.
constexpr uint64_t polygon_bytes = sizeof(ClipperLib::Path) + 16;
/// Bytes of one area besides its polygons.
constexpr uint64_t area_bytes = sizeof(Polygons);

/// The points that growing a polygon by distance with round corners adds to it: one whole turn of
/// round corner, as the clipping library draws it around a speck.
uint64_t cornerPoints(coord_t distance)
{
    if (distance <= 0)
    {
        return 0;
    }
    Polygon speck;
    for (const Point& corner : {Point(0, 0), Point(1, 0), Point(1, 1), Point(0, 1)})
    {
        speck.add(corner);
    }
    return speck.offset(static_cast<int>(distance), ClipperLib::jtRound).pointCount();
}

/// geometry with another resolution.
TreeBranchGeometry atResolution(const TreeBranchGeometry& geometry, coord_t resolution)
{
    TreeBranchGeometry result = geometry;
    result.resolution = resolution;
    return result;
}

/// The finest resolution (um) at which geometry has at most step_count radius steps over layer_count
/// layers; the step count falls as the resolution grows coarser.
coord_t finestWithSteps(const TreeBranchGeometry& geometry, size_t layer_count, size_t step_count)
{
    // Beyond twice the widest branch's radius there is a single radius step.
    coord_t coarse_enough = 2 * std::max(coord_t(0), geometry.widestRadius(layer_count)) + 2;
    coord_t too_fine = 0;
    while (coarse_enough - too_fine > 1)
    {
        const coord_t middle = too_fine + (coarse_enough - too_fine) / 2;
        if (atResolution(geometry, middle).radiusStepCount(layer_count) <= step_count)
        {
            coarse_enough = middle;
        }
        else
        {
            too_fine = middle;
        }
    }
    return coarse_enough;
}

/// bytes in whole megabytes, rounded up.
std::string megabytes(uint64_t bytes)
{
    return std::to_string((bytes + (uint64_t(1) << 20) - 1) >> 20);
}

/// length (um) in millimetres, without trailing zeros.
std::string millimetres(coord_t length)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%g", static_cast<double>(length) / 1000.0);
    return text;
}

} // namespace

TreeAreaCost::TreeAreaCost(const TreeObstacles& obstacles, size_t layer_count, coord_t xy_distance,
                           bool with_inner_guides)
    : points_below(layer_count + 1, 0), polygons_below(layer_count + 1, 0), xy_distance(xy_distance),
      with_inner_guides(with_inner_guides)
{
    for (size_t layer_nr = 0; layer_nr < layer_count; layer_nr++)
    {
        points_below[layer_nr + 1] = points_below[layer_nr] + obstacles.pointCount(layer_nr);
        polygons_below[layer_nr + 1] = polygons_below[layer_nr] + obstacles.polygonCount(layer_nr);
    }
}

uint64_t TreeAreaCost::rowBytes(size_t layer_end, uint64_t corner_points) const
{
    const size_t end = std::min(layer_end, points_below.size() - 1);
    return point_bytes * (points_below[end] + polygons_below[end] * corner_points) +
           polygon_bytes * polygons_below[end] + area_bytes * end;
}

uint64_t TreeAreaCost::bytes(const TreeBranchGeometry& geometry, const std::vector<size_t>& rows) const
{
    uint64_t kept = 0;
    for (size_t step = 0; step < rows.size(); step++)
    {
        kept += rowBytes(rows[step], cornerPoints(static_cast<coord_t>(step) * geometry.resolution + xy_distance));
    }
    const size_t layer_count = points_below.size() - 1;
    const uint64_t obstacles = rowBytes(layer_count, 0);
    const uint64_t collision_step_0 = rowBytes(layer_count, cornerPoints(xy_distance));
    return obstacles + collision_step_0 + (with_inner_guides ? 2 : 1) * kept;
}

coord_t TreeAreaCost::resolutionWithin(const TreeBranchGeometry& geometry, const RowsAt& rows_at, uint64_t budget) const
{
    const size_t layer_count = points_below.size() - 1;
    const auto fits = [&](size_t step_count)
    {
        const TreeBranchGeometry coarser = atResolution(geometry, finestWithSteps(geometry, layer_count, step_count));
        return bytes(coarser, rows_at(coarser)) <= budget;
    };
    // Of the resolutions with as many radius steps, the finest takes the fewest bytes (its steps lie
    // closest together), and with fewer steps the bytes fall: halving the step counts between one that
    // does not fit and one that does ends at the most that fit.
    size_t too_many = geometry.radiusStepCount(layer_count);
    size_t fitting = 1;
    if (too_many <= fitting || !fits(fitting))
    {
        return 0;
    }
    while (too_many - fitting > 1)
    {
        const size_t middle = fitting + (too_many - fitting) / 2;
        if (fits(middle))
        {
            fitting = middle;
        }
        else
        {
            too_many = middle;
        }
    }
    return finestWithSteps(geometry, layer_count, fitting);
}

void refuseCostlyTreeAreas(const Settings& settings, const TreeBranchGeometry& geometry, const TreeAreaCost& cost,
                           const TreeAreaCost::RowsAt& rows_at)
{
    const uint64_t needed = cost.bytes(geometry, rows_at(geometry));
    if (needed <= max_tree_support_area_bytes)
    {
        return;
    }
    const coord_t fitting = cost.resolutionWithin(geometry, rows_at, max_tree_support_area_bytes);
    const std::string bound = "a resolution at which this model's tree support areas take at most " +
                              megabytes(max_tree_support_area_bytes) + " MB";
    const std::string at_this = "at this one about " + megabytes(needed) + " MB";
    settings.refuse("support_tree_collision_resolution",
                    fitting > 0 ? bound + ", such as " + millimetres(fitting) + " mm (" + at_this + ")"
                                : bound + " (" + at_this + "; at this layer height none does)");
}

} // namespace lamira
