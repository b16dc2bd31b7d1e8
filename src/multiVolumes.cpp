#include "multiVolumes.h"

#include "currentScene.h"
#include "mesh.h"
#include "settings/EnumSettings.h"
#include "slicer.h"
#include "utils/AABB3D.h"

namespace lamira
{

namespace
{

/// The margin (um) around the other meshes that a mesh may grow into.
constexpr int overlap_margin = 20;

/// Whether the mesh is a printed volume that takes part in carving and overlap.
bool isVolume(const Settings& settings)
{
    return !settings.get<bool>("infill_mesh") && !settings.get<bool>("anti_overhang_mesh") &&
           !settings.get<bool>("support_mesh");
}

/// Whether the mesh is cut by the cutting meshes (infill meshes are).
bool isCutByCuttingMeshes(const Settings& settings)
{
    return !settings.get<bool>("cutting_mesh") && !settings.get<bool>("anti_overhang_mesh") &&
           !settings.get<bool>("support_mesh");
}

/// Whether the mesh carves the others and is carved by them.
bool takesPartInCarving(const Settings& settings)
{
    return isVolume(settings) && settings.get<ESurfaceMode>("magic_mesh_surface_mode") != ESurfaceMode::Surface;
}

/// Takes layer by layer what lies inside the cutting slicer out of every cut slicer, and leaves the
/// cutting slicer with exactly that.
void cutBy(Slicer& cutting, std::vector<Slicer*>& slicers)
{
    std::vector<Slicer*> cut_slicers;
    for (Slicer* slicer : slicers)
    {
        if (isCutByCuttingMeshes(slicer->mesh->settings))
        {
            cut_slicers.push_back(slicer);
        }
    }
    for (size_t layer_nr = 0; layer_nr < cutting.layers.size(); layer_nr++)
    {
        Polygons& cutting_layer = cutting.layers[layer_nr].polygons;
        Polygons new_outline;
        for (Slicer* cut : cut_slicers)
        {
            Polygons& cut_layer = cut->layers[layer_nr].polygons;
            new_outline.add(cutting_layer.intersection(cut_layer));
            cut_layer = cut_layer.difference(cutting_layer);
        }
        cutting_layer = new_outline.unionPolygons();
    }
}

/// Takes the shared volume of the two slicers out of one of them on every layer: out of the later
/// one, or with alternation out of the earlier one on even layers.
void carvePair(Slicer& earlier, Slicer& later, bool alternate)
{
    for (size_t layer_nr = 0; layer_nr < later.layers.size(); layer_nr++)
    {
        Polygons& earlier_layer = earlier.layers[layer_nr].polygons;
        Polygons& later_layer = later.layers[layer_nr].polygons;
        if (!alternate || layer_nr % 2 == 1)
        {
            later_layer = later_layer.difference(earlier_layer);
        }
        else
        {
            earlier_layer = earlier_layer.difference(later_layer);
        }
    }
}

/// Grows the slicer's layers by half its overlap into the other volumes near it (with a margin).
void growIntoNeighbours(Slicer& slicer, coord_t overlap, const std::vector<Slicer*>& slicers)
{
    AABB3D reach = slicer.mesh->getAABB();
    reach.expandXY(static_cast<int>(overlap));
    const int half_overlap = static_cast<int>(overlap / 2);
    std::vector<const Slicer*> neighbours;
    for (const Slicer* other : slicers)
    {
        if (other != &slicer && isVolume(other->mesh->settings) && other->mesh->getAABB().hit(reach))
        {
            neighbours.push_back(other);
        }
    }
    for (size_t layer_nr = 0; layer_nr < slicer.layers.size(); layer_nr++)
    {
        Polygons others;
        for (const Slicer* other : neighbours)
        {
            others = others.unionPolygons(other->layers[layer_nr].polygons.offset(overlap_margin));
        }
        Polygons& polygons = slicer.layers[layer_nr].polygons;
        const Polygons grown = others.intersection(polygons.offset(half_overlap));
        polygons = polygons.unionPolygons(grown);
    }
}

} // namespace

void MultiVolumes::carveCuttingMeshes(std::vector<Slicer*>& slicers, const std::vector<Mesh>& meshes)
{
    for (size_t mesh_idx = 0; mesh_idx < slicers.size(); mesh_idx++)
    {
        if (meshes[mesh_idx].settings.get<bool>("cutting_mesh"))
        {
            cutBy(*slicers[mesh_idx], slicers);
        }
    }
}

void carveMultipleVolumes(std::vector<Slicer*>& slicers)
{
    const bool alternate = meshGroupSettings().get<bool>("alternate_carve_order");
    for (size_t later_idx = 1; later_idx < slicers.size(); later_idx++)
    {
        Slicer& later = *slicers[later_idx];
        if (!takesPartInCarving(later.mesh->settings))
        {
            continue;
        }
        for (size_t earlier_idx = 0; earlier_idx < later_idx; earlier_idx++)
        {
            Slicer& earlier = *slicers[earlier_idx];
            if (takesPartInCarving(earlier.mesh->settings) && later.mesh->getAABB().hit(earlier.mesh->getAABB()))
            {
                carvePair(earlier, later, alternate);
            }
        }
    }
}

void generateMultipleVolumesOverlap(std::vector<Slicer*>& slicers)
{
    if (slicers.size() < 2)
    {
        return;
    }
    for (Slicer* slicer : slicers)
    {
        const coord_t overlap = slicer->mesh->settings.getNonNegativeLength("multiple_mesh_overlap");
        if (isVolume(slicer->mesh->settings) && overlap != 0)
        {
            growIntoNeighbours(*slicer, overlap, slicers);
        }
    }
}

} // namespace lamira
