/*
 * Chooses a thickness for each layer from the slopes of the triangles it passes through. Candidate
 * heights and a survey of the meshes' triangles are prepared first. Then the layers are stacked
 * from the bottom, and for each one the candidates are tried from thickest to thinnest until one
 * suits both the flattest slope in its band and the height of the layer before. The survey is held
 * in three lists in which one index stands for the same triangle, so they must grow together.
 */
#include "settings/AdaptiveLayerHeights.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Application.h"
#include "MeshGroup.h"
#include "Scene.h"
#include "Slice.h"
#include "mesh.h"
#include "utils/logoutput.h"

namespace lamira
{

namespace
{

const MeshGroup& currentMeshGroup()
{
    return *Application::getInstance().current_slice->scene.current_mesh_group;
}

/// A vertex in millimetres, single precision.
struct VertexMM
{
    float x, y, z;

    explicit VertexMM(const Point3& p)
        : x(static_cast<float>(p.x * 0.001)), y(static_cast<float>(p.y * 0.001)), z(static_cast<float>(p.z * 0.001))
    {
    }
};

/// The slope of a face in radians: pi/2 for a vertical face, pi for a horizontal one (never 0), not a
/// number for a face without area.
double slopeAngle(const VertexMM& a, const VertexMM& b, const VertexMM& c)
{
    const float ux = b.x - a.x, uy = b.y - a.y, uz = b.z - a.z;
    const float vx = c.x - a.x, vy = c.y - a.y, vz = c.z - a.z;
    const float nx = uy * vz - uz * vy;
    const float ny = uz * vx - ux * vz;
    const float nz = ux * vy - uy * vx;
    const float normal_length = std::sqrt(nx * nx + ny * ny + nz * nz);
    double angle = static_cast<double>(std::acos(std::fabs(nz) / normal_length));
    angle = std::fmod(angle, 2 * M_PI);
    if (angle < 0)
    {
        angle += 2 * M_PI;
    }
    // A horizontal face has angle 0 and is turned into pi so that it does not win the search for
    // the flattest slope: a level top needs no thin layers, a nearly level one does. A face
    // without area gives NaN, which passes through here and is skipped in that search.
    return angle == 0.0 ? M_PI : angle;
}

} // namespace

// calculateLayers reads the candidates and the triangle survey, so it must run last.
AdaptiveLayerHeights::AdaptiveLayerHeights(coord_t base_layer_height, coord_t variation, coord_t variation_step,
                                           double threshold, coord_t ceiling)
    : height_variation(lowBits(variation)), variation_step(lowBits(variation_step)), slope_threshold(threshold),
      base_layer_height(lowBits(base_layer_height)), ceiling(ceiling)
{
    calculateAllowedLayerHeights();
    calculateMeshTriangleSlopes();
    calculateLayers();
}

void AdaptiveLayerHeights::calculateAllowedLayerHeights()
{
    if (variation_step <= 0)
    {
        // Stepping by nothing would never end the list: vary nothing instead.
        logError("Adaptive layer height variation step %d is not positive; "
                 "\"adaptive_layer_height_variation_step\" is ignored and every layer gets the base height.\n",
                 variation_step);
        if (base_layer_height > 0)
        {
            candidate_heights.push_back(base_layer_height);
        }
        return;
    }
    // Counted in 64 bits so that the subtractions cannot overflow. A base of 200, a variation of
    // 100 and a step of 30 give 300, 270, 240, 210, 180, 150 and 120, so the base height itself
    // need not be among them. A negative variation leaves the list empty.
    const int64_t lowest = static_cast<int64_t>(base_layer_height) - height_variation;
    for (int64_t h = static_cast<int64_t>(base_layer_height) + height_variation; h >= lowest && h > 0;
         h -= variation_step)
    {
        candidate_heights.push_back(static_cast<int32_t>(h));
    }
}

void AdaptiveLayerHeights::calculateMeshTriangleSlopes()
{
    for (const Mesh& mesh : currentMeshGroup().meshes)
    {
        if (mesh.settings.get<bool>("infill_mesh") || mesh.settings.get<bool>("cutting_mesh") ||
            mesh.settings.get<bool>("anti_overhang_mesh"))
        {
            continue;
        }
        for (const MeshFace& face : mesh.faces)
        {
            const VertexMM a(mesh.vertices[face.vertex_index[0]].position);
            const VertexMM b(mesh.vertices[face.vertex_index[1]].position);
            const VertexMM c(mesh.vertices[face.vertex_index[2]].position);
            const float bottom = std::min({a.z, b.z, c.z});
            const float top = std::max({a.z, b.z, c.z});
            face_bottom_z.push_back(static_cast<int32_t>(bottom * 1000.0f));
            face_top_z.push_back(static_cast<int32_t>(top * 1000.0f));
            face_slope_angles.push_back(slopeAngle(a, b, c));
        }
    }
}

// The new layer and the one below it must both end above the ceiling: with a ceiling of 1000 and
// tops at 900, 1100 and 1300, the layer ending at 1300 is the last.
bool AdaptiveLayerHeights::appendLayer(coord_t height, coord_t z)
{
    result_layers.emplace_back(height);
    result_layers.back().z_top = lowBits(z);
    // The tops rise layer by layer: the layers past the ceiling are the last ones.
    cut_at_ceiling = z > ceiling && result_layers.size() >= 2 && result_layers[result_layers.size() - 2].z_top > ceiling;
    return cut_at_ceiling;
}

bool AdaptiveLayerHeights::acceptsCandidate(int32_t h, double s, coord_t p, int32_t smallest) const
{
    const bool exceeded = h < p && p - h > variation_step;
    // With a threshold of 200 and a slope whose tangent is 0.5, a height of 200 gives 400 and is
    // refused, while 100 gives 200 and passes. The thinnest candidate passes whatever the slope,
    // so the search finds an end. A candidate more than one step below the previous height passes
    // too, which limits sudden drops: after 200 with a step of 10, 180 is taken even on a flatter
    // slope.
    return slope_threshold >= h / std::tan(s) || h == smallest || exceeded;
}

void AdaptiveLayerHeights::calculateLayers()
{
    const Settings& group_settings = currentMeshGroup().settings;
    const bool middle = group_settings.get<SlicingTolerance>("slicing_tolerance") == SlicingTolerance::Middle;
    coord_t z = group_settings.get<coord_t>("layer_height_0");
    appendLayer(z, z);
    if (candidate_heights.empty())
    {
        return; // nothing to choose from: the first layer alone
    }
    const int32_t smallest = *std::min_element(candidate_heights.begin(), candidate_heights.end());
    // Without triangles this is the lowest value of the type, so the loop ends in its first round
    // and the first layer stays alone.
    const coord_t highest_top = face_top_z.empty() ? std::numeric_limits<coord_t>::min()
                                                   : *std::max_element(face_top_z.begin(), face_top_z.end());
    coord_t previous = z;
    std::vector<size_t> of_interest;

    while (true)
    {
        double best_angle = std::numeric_limits<double>::max();
        int32_t best_height = 0;
        int32_t accepted = 0;
        for (size_t candidate_idx = 0; candidate_idx < candidate_heights.size() && accepted == 0; ++candidate_idx)
        {
            const int32_t h = candidate_heights[candidate_idx];
            // The top of the band in which triangles count for this candidate: halfway up the
            // layer for Middle, otherwise its full height.
            const coord_t upper = middle ? z + h / 2 : z + h;
            // Candidates run from thickest to thinnest, so the band shrinks from one to the next:
            // the first collects the triangles and later ones just drop those that start above the
            // new limit. In another order triangles would be missed.
            if (candidate_idx == 0)
            {
                of_interest.clear();
                for (size_t face_idx = 0; face_idx < face_bottom_z.size(); ++face_idx)
                {
                    if (face_bottom_z[face_idx] <= upper && face_top_z[face_idx] >= z)
                    {
                        of_interest.push_back(face_idx);
                    }
                }
            }
            else
            {
                of_interest.erase(std::remove_if(of_interest.begin(), of_interest.end(),
                                                 [this, upper](size_t face_idx)
                                                 { return face_bottom_z[face_idx] > upper; }),
                                  of_interest.end());
            }
            // The thinnest candidate is exempt, so that a height can still be chosen when the
            // previous layer is thinner than the whole list by more than a step, as after a thin
            // first layer.
            const bool step_too_large =
                !(h < previous && previous - h > variation_step) && h - previous > variation_step && h > smallest;
            if (of_interest.empty())
            {
                if (highest_top < z)
                {
                    return; // the model ends below this layer
                }
                // A gap between parts of the model: nothing in this band limits the height.
                if (!step_too_large)
                {
                    accepted = h;
                }
                continue;
            }
            double flattest = std::numeric_limits<double>::max();
            for (const size_t face_idx : of_interest)
            {
                if (!std::isnan(face_slope_angles[face_idx]))
                {
                    flattest = std::min(flattest, face_slope_angles[face_idx]);
                }
            }
            if (flattest < best_angle)
            {
                best_angle = flattest;
                best_height = h;
            }
            if (step_too_large)
            {
                continue; // a layer may not grow by more than one step
            }
            if (acceptsCandidate(h, flattest, previous, smallest))
            {
                accepted = h;
            }
        }
        const int32_t height = accepted != 0 ? accepted : best_height;
        if (height <= 0)
        {
            return;
        }
        z += height;
        if (appendLayer(height, z))
        {
            return;
        }
        previous = height;
    }
}

} // namespace lamira
