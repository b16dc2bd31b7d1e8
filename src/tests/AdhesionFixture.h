#ifndef TESTS_ADHESIONFIXTURE_H
#define TESTS_ADHESIONFIXTURE_H

#include <string>

#include "tests/PlanningFixture.h"
#include "tests/utils/polygonFixtures.h"
#include "utils/AABB.h"
#include "utils/polygon.h"

namespace lamira
{

/// An axis-aligned square (um), counter-clockwise.
inline Polygons square(coord_t x0, coord_t y0, coord_t side)
{
    return rectangle(x0, y0, x0 + side, y0 + side);
}

/// A job of some extruders, mesh i printed by extruder i, every setting at the base definition's
/// default; tests add the parts of each layer.
class AdhesionFixture : public PlanningFixture
{
  protected:
    /// Mesh i of mesh_count is printed by extruder min(i, extruder_count - 1).
    void setUpAdhesionJob(size_t extruder_count, size_t mesh_count, unsigned int layer_count)
    {
        setUpJob(extruder_count, mesh_count, layer_count);
        for (size_t extruder_nr = 0; extruder_nr < extruder_count; extruder_nr++)
        {
            train(extruder_nr).add("extruder_nr", std::to_string(extruder_nr));
        }
        for (size_t mesh_idx = 0; mesh_idx < mesh_count; mesh_idx++)
        {
            meshSettings(mesh_idx).setParent(&train(std::min(mesh_idx, extruder_count - 1)));
        }
        storage->layer_count = layer_count;
    }

    /// Adds area (outline and holes) as one part of the mesh's layer.
    void addPart(size_t mesh_idx, size_t layer_nr, const Polygons& area)
    {
        SliceLayerPart part;
        part.print_outline = area;
        part.outline = area.splitIntoParts()[0];
        part.boundary_box = AABB(area);
        storage->meshes[mesh_idx].layers[layer_nr].parts.push_back(part);
    }

    void set(const std::string& key, const std::string& value) { group().add(key, value); }

    /// The number of paths of the plan planned with config.
    static size_t pathCount(const LayerPlan& plan, const GCodePathConfig& config)
    {
        size_t count = 0;
        for (const ExtruderPlan& extruder_plan : plan.extruder_plans)
        {
            for (const GCodePath& path : extruder_plan.paths)
            {
                count += path.config == &config;
            }
        }
        return count;
    }

    /// The end of the plan's first travel.
    static Point firstTravelEnd(const LayerPlan& plan)
    {
        for (const ExtruderPlan& extruder_plan : plan.extruder_plans)
        {
            for (const GCodePath& path : extruder_plan.paths)
            {
                if (path.isTravelPath() && !path.points.empty())
                {
                    return path.points.back();
                }
            }
        }
        ADD_FAILURE() << "no travel planned";
        return Point(0, 0);
    }
};

} // namespace lamira

#endif // TESTS_ADHESIONFIXTURE_H
