#ifndef TESTS_SUPPORTFIXTURE_H
#define TESTS_SUPPORTFIXTURE_H

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "AreasFixture.h"
#include "mesh.h"
#include "sliceDataStorage.h"
#include "tests/utils/polygonFixtures.h"

namespace lamira
{

/*
 * Area support on layers filled by hand: the base definition's defaults for a 0.2 mm layer, one
 * extruder train, and meshes whose parts are rectangles given per layer (outline = printed outline,
 * no walls). Lengths in micrometres. Tests set a few settings, add meshes and layers, then call
 * makeStorage() and the stage under test.
 */
class SupportFixture : public AreasFixture
{
  protected:
    std::deque<Mesh> models; // the meshes' settings, which the stores refer to
    std::vector<std::vector<Polygons>> mesh_layers;
    unsigned int layer_count = 0;
    std::unique_ptr<SliceDataStorage> storage;

    void SetUp() override
    {
        AreasFixture::SetUp();
        set("layer_height", "0.2");
        set("layer_height_0", "0.2");
        set("support_enable", "true");
        set("adhesion_type", "none");
        set("support_xy_overrides_z", "xy_overrides_z");
        set("support_join_distance", "0");
        set("support_use_towers", "false");
        set("support_top_distance", "0.2");
        set("support_bottom_distance", "0.2");
        set("support_bottom_stair_step_height", "0");
        set("support_offset", "0");
    }

    /// A mesh of layers layers, all empty; returns its index.
    size_t addMesh(unsigned int layers)
    {
        models.emplace_back();
        models.back().settings.setParent(&group());
        mesh_layers.emplace_back(layers);
        layer_count = std::max(layer_count, layers);
        return models.size() - 1;
    }

    /// Removes every mesh (for the next case of a table).
    void removeMeshes()
    {
        storage.reset();
        models.clear();
        mesh_layers.clear();
        layer_count = 0;
    }

    Settings& meshSettings(size_t mesh_idx) { return models[mesh_idx].settings; }

    /// Adds area as one part of each layer from first to last (inclusive) of the mesh.
    void addArea(size_t mesh_idx, unsigned int first, unsigned int last, const Polygons& area)
    {
        for (unsigned int layer_nr = first; layer_nr <= last; layer_nr++)
        {
            mesh_layers[mesh_idx][layer_nr].add(area);
        }
    }

    /// A table on the middle of the default 200 x 200 mm plate: a 10 mm leg (x 0-10 mm from the middle)
    /// on layers 0-9 under a 30 mm slab (x -10-20 mm) on layers 10-14; returns the mesh's index.
    size_t addTable()
    {
        constexpr coord_t o = 100000;
        const size_t mesh_idx = addMesh(15);
        addArea(mesh_idx, 0, 9, rectangle(o, o, o + 10000, o + 10000));
        addArea(mesh_idx, 10, 14, rectangle(o - 10000, o, o + 20000, o + 10000));
        return mesh_idx;
    }

    /// The store of every mesh with its parts, and one empty support layer per layer.
    SliceDataStorage& makeStorage()
    {
        storage = std::make_unique<SliceDataStorage>();
        storage->layer_count = layer_count;
        storage->support.supportLayers.resize(layer_count);
        for (size_t mesh_idx = 0; mesh_idx < models.size(); mesh_idx++)
        {
            storage->meshes.emplace_back(&models[mesh_idx], static_cast<unsigned int>(mesh_layers[mesh_idx].size()));
            SliceMeshStorage& mesh = storage->meshes.back();
            for (size_t layer_nr = 0; layer_nr < mesh_layers[mesh_idx].size(); layer_nr++)
            {
                for (const PolygonsPart& outline : mesh_layers[mesh_idx][layer_nr].splitIntoParts())
                {
                    mesh.layers[layer_nr].parts.emplace_back();
                    SliceLayerPart& part = mesh.layers[layer_nr].parts.back();
                    part.outline = outline;
                    part.print_outline = outline;
                    part.boundary_box = AABB(outline);
                }
            }
        }
        return *storage;
    }

    /// Whether the two areas overlap by more than the given area (um2).
    static bool overlap(const Polygons& a, const Polygons& b, double tolerance = 1.0)
    {
        return a.intersection(b).area() > tolerance;
    }
};

} // namespace lamira

#endif // TESTS_SUPPORTFIXTURE_H
