// Fuzzy skin: outer walls resampled at randomly varied distances and pushed sideways at random.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>

#include "FffPolygonGenerator.h"
#include "MeshGroup.h"
#include "WorkLimits.h"
#include "settings/EnumSettings.h"
#include "sliceDataStorage.h"
#include "utils/closedLength.h"

namespace lamira
{

namespace
{

/// The random source of one mesh's fuzz. Seeded the same for every mesh, so that the same job always
/// gives the same file, whatever ran before it in the process.
class FuzzRandom
{
  public:
    /// A value from 0 to bound - 1; bound must be positive.
    coord_t below(coord_t bound) { return static_cast<coord_t>(generator() % static_cast<uint64_t>(bound)); }

  private:
    std::mt19937 generator{5489u};
};

/// The distances of one fuzzy outline (um).
struct FuzzSettings
{
    coord_t fuzziness; //!< the largest sideways push
    coord_t min_dist_between_points;
    coord_t range_random_point_dist;
    coord_t first_point_range; //!< the first point lies this far along at most
};

/// The shortest distance between two consecutive fuzzy points for the average distance.
coord_t minDistBetweenPoints(coord_t avg_dist_between_points)
{
    return avg_dist_between_points * 3 / 4;
}

/// p scaled to the length; a vector of size 0 gives (length, 0).
Point scaledTo(const Point& p, coord_t size, coord_t wanted_length)
{
    if (size == 0)
    {
        return Point(wanted_length, 0);
    }
    return Point(p.X * wanted_length / size, p.Y * wanted_length / size);
}

/// The polygon resampled: points spread along it at random distances, each pushed sideways at random.
Polygon fuzzyPolygon(ConstPolygonRef poly, const FuzzSettings& fuzz, FuzzRandom& random)
{
    Polygon result;
    coord_t dist_left_over = random.below(fuzz.first_point_range);
    Point p0 = poly.back();
    for (const Point& p1 : poly)
    {
        const Point v = p1 - p0;
        const coord_t size = length(v);
        if (dist_left_over < size)
        {
            coord_t last = dist_left_over;
            for (coord_t d = dist_left_over; d < size;
                 d += fuzz.min_dist_between_points + random.below(fuzz.range_random_point_dist))
            {
                const int32_t push = static_cast<int32_t>(random.below(2 * fuzz.fuzziness) - fuzz.fuzziness);
                const Point sideways = scaledTo(Point(-v.Y, v.X), size, push);
                result.add(p0 + scaledTo(v, size, d) + sideways);
                last = d;
            }
            dist_left_over = size - last;
        }
        else
        {
            dist_left_over = -(dist_left_over + size);
        }
        p0 = p1;
    }
    if (poly.size() >= 2)
    {
        const Point& second_to_last = poly[static_cast<unsigned int>(poly.size() - 2)];
        while (result.size() < 3)
        {
            result.add(second_to_last);
            if (poly.size() == 2)
            {
                break;
            }
        }
    }
    if (result.size() < 3)
    {
        result.clear();
        for (const Point& p : poly)
        {
            result.add(p);
        }
    }
    return result;
}

/// The outline of a layer part that fuzzy skin resamples.
const Polygons* fuzzedOutline(const SliceLayerPart& part, bool surface_mode)
{
    if (surface_mode)
    {
        return &part.outline;
    }
    return part.insets.empty() ? nullptr : &part.insets[0];
}

Polygons* fuzzedOutline(SliceLayerPart& part, bool surface_mode)
{
    return const_cast<Polygons*>(fuzzedOutline(static_cast<const SliceLayerPart&>(part), surface_mode));
}

/// The longest outline (um) that fuzzy skin resamples in one layer part, from start_layer up.
coord_t longestFuzzedPart(const SliceMeshStorage& mesh, bool surface_mode, size_t start_layer)
{
    coord_t longest = 0;
    for (size_t layer_nr = start_layer; layer_nr < mesh.layers.size(); ++layer_nr)
    {
        for (const SliceLayerPart& part : mesh.layers[layer_nr].parts)
        {
            if (const Polygons* outline = fuzzedOutline(part, surface_mode))
            {
                longest = std::max(longest, closedLength(*outline));
            }
        }
    }
    return longest;
}

/// The text of a length in um as millimetres with three decimals.
std::string millimetres(coord_t length)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%lld.%03lld", static_cast<long long>(length / 1000),
                  static_cast<long long>(length % 1000));
    return text;
}

/// Refuses a point distance that puts more points on the outline of one part than the wall planning
/// of a part may hold, naming the smallest distance that would do.
void checkFuzzPointCount(const SliceMeshStorage& mesh, bool surface_mode, size_t start_layer,
                         coord_t avg_dist_between_points)
{
    const coord_t length = longestFuzzedPart(mesh, surface_mode, start_layer);
    const coord_t max_points = static_cast<coord_t>(max_fuzzy_skin_points_per_part);
    if (length <= max_points * minDistBetweenPoints(avg_dist_between_points))
    {
        return;
    }
    const coord_t min_step = (length + max_points - 1) / max_points;
    // The smallest average distance whose shortest distance reaches min_step.
    const coord_t working_distance = (4 * min_step + 2) / 3;
    mesh.settings.refuse("magic_fuzzy_skin_point_dist", "a distance of at least " + millimetres(working_distance) +
                                                            " mm, which keeps the fuzzy skin of each part within " +
                                                            std::to_string(max_fuzzy_skin_points_per_part) + " points");
}

} // namespace

void FffPolygonGenerator::processFuzzyWalls(SliceMeshStorage& mesh)
{
    const Settings& settings = mesh.settings;
    if (settings.get<size_t>("wall_line_count") == 0)
    {
        return;
    }
    // Points closer than a quarter of the wall's width are finer than the nozzle draws, and each links
    // to ever more neighbours when the walls are ordered.
    const coord_t finest = std::max(coord_t(3), settings.get<coord_t>("wall_line_width_0") / 4);
    const coord_t avg_dist_between_points =
        settings.getLengthWithin("magic_fuzzy_skin_point_dist", finest, max_model_coordinate);
    const coord_t fuzziness = settings.getLengthWithin("magic_fuzzy_skin_thickness", 0,
                                                       avg_dist_between_points * max_fuzz_per_point_distance);
    if (fuzziness == 0)
    {
        return;
    }
    const FuzzSettings fuzz{fuzziness, minDistBetweenPoints(avg_dist_between_points), avg_dist_between_points / 2,
                            avg_dist_between_points * 3 / 8};
    const bool surface_mode = settings.get<ESurfaceMode>("magic_mesh_surface_mode") == ESurfaceMode::Surface;
    const size_t start_layer = settings.get<EPlatformAdhesion>("adhesion_type") == EPlatformAdhesion::Brim ? 1 : 0;
    checkFuzzPointCount(mesh, surface_mode, start_layer, avg_dist_between_points);
    FuzzRandom random;
    for (size_t layer_nr = start_layer; layer_nr < mesh.layers.size(); ++layer_nr)
    {
        for (SliceLayerPart& part : mesh.layers[layer_nr].parts)
        {
            Polygons* skin = fuzzedOutline(part, surface_mode);
            if (!skin)
            {
                continue;
            }
            Polygons results;
            for (unsigned int poly_idx = 0; poly_idx < skin->size(); ++poly_idx)
            {
                results.add(fuzzyPolygon((*skin)[poly_idx], fuzz, random));
            }
            *skin = std::move(results);
        }
    }
}

} // namespace lamira
