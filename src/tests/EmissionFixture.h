#ifndef TESTS_EMISSIONFIXTURE_H
#define TESTS_EMISSIONFIXTURE_H

#include <cmath>
#include <memory>
#include <vector>

#include "FffGcodeWriter.h"
#include "tests/PlanningFixture.h"
#include "tests/utils/polygonFixtures.h"

namespace lamira
{

/*
 * Emission of one mesh's parts into a layer plan of the writer: two extruder trains, one mesh printed
 * by train 0 on every feature, combing off so that every travel is one straight move. Layer parts
 * are filled by hand.
 */
class EmissionFixture : public PlanningFixture
{
  protected:
    FffGcodeWriter writer;

    void SetUp() override
    {
        PlanningFixture::SetUp();
        setUpJob(2, 1, 5);
        group().add("retraction_combing", "off");
        mesh().roofing_angles = {AngleDegrees(45)};
        mesh().skin_angles = {AngleDegrees(45)};
    }

    SliceMeshStorage& mesh() { return storage->meshes[0]; }
    const PathConfigStorage::MeshPathConfigs& configs(const LayerPlan& plan) const
    {
        return plan.configs_storage.mesh_configs[0];
    }

    /// The extrusion paths of the plan's current extruder plan.
    static std::vector<const GCodePath*> extrusions(const LayerPlan& plan)
    {
        std::vector<const GCodePath*> result;
        for (const GCodePath& path : plan.extruder_plans.back().paths)
        {
            if (!path.isTravelPath())
            {
                result.push_back(&path);
            }
        }
        return result;
    }

    /// The directions (degrees in [0, 180), 0 along +X) of the extruded segments of the current plan.
    static std::vector<double> segmentDirections(const LayerPlan& plan)
    {
        std::vector<double> result;
        Point position(0, 0);
        for (const GCodePath& path : plan.extruder_plans.back().paths)
        {
            for (const Point& point : path.points)
            {
                if (!path.isTravelPath() && path.flow > 0 && point != position)
                {
                    double degrees = std::atan2(point.Y - position.Y, point.X - position.X) * 180 / M_PI;
                    degrees = std::fmod(degrees + 360.0, 180.0);
                    result.push_back(degrees);
                }
                position = point;
            }
        }
        return result;
    }
};

} // namespace lamira

#endif // TESTS_EMISSIONFIXTURE_H
