#ifndef TESTS_SLICINGFIXTURE_H
#define TESTS_SLICINGFIXTURE_H

#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "Application.h"
#include "Slice.h"
#include "mesh.h"
#include "settings/AdaptiveLayerHeights.h"
#include "slicer.h"
#include "tests/MeshFixtures.h"

namespace lamira
{

/// A current job with one mesh group (the current one) holding the slicing settings; meshes made by
/// newMesh read the group's settings unless they set their own.
class SlicingFixture : public testing::Test
{
  protected:
    Slice slice{1};

    void SetUp() override
    {
        slice.scene.current_mesh_group = &slice.scene.mesh_groups[0];
        test::addSlicingSettings(slice.scene.settings);
        Application::getInstance().current_slice = &slice;
    }

    void TearDown() override { Application::getInstance().current_slice = nullptr; }

    MeshGroup& group() { return slice.scene.mesh_groups[0]; }

    /// A mesh of the group (below the group's settings); add all meshes before slicing any.
    Mesh& newMesh()
    {
        group().meshes.emplace_back(group().settings);
        return group().meshes.back();
    }

    /// Fixed heights of layer_thickness (um) and the group's first layer.
    std::unique_ptr<Slicer> sliceFixed(Mesh& mesh, coord_t layer_thickness, size_t layer_count)
    {
        return std::make_unique<Slicer>(&mesh, layer_thickness, layer_count, false, nullptr);
    }

    /// Planes at exactly the given heights.
    std::unique_ptr<Slicer> sliceAt(Mesh& mesh, const std::vector<int32_t>& planes)
    {
        std::vector<AdaptiveLayer> adaptive;
        for (const int32_t z : planes)
        {
            adaptive.emplace_back(100);
            adaptive.back().z_top = z;
        }
        return std::make_unique<Slicer>(&mesh, 100, planes.size(), true, &adaptive);
    }
};

} // namespace lamira

#endif // TESTS_SLICINGFIXTURE_H
