/*
 * Checks how sliced outlines become layer parts, comparing their count, area and bounds for small
 * meshes of known size. The tests share partsOf, which finishes the mesh, slices it and fills
 * fresh storage, so a setting changed on the mesh between two calls shows up in the second result.
 * Only the death test runs these steps itself, to make the layer counts differ.
 */
#include "layerPart.h"

#include <gtest/gtest.h>

#include "sliceDataStorage.h"
#include "tests/SlicingFixture.h"

namespace lamira
{

namespace
{

double partArea(const SliceLayerPart& part)
{
    // In square micrometres, so 1 mm^2 is 1e6; holes are wound the other way and subtract from the
    // sum.
    return part.outline.area();
}

} // namespace

class LayerPartTest : public SlicingFixture
{
  protected:
    /// Slices the mesh with 0.1 mm layers and makes its layer parts.
    std::unique_ptr<SliceMeshStorage> partsOf(Mesh& mesh, size_t layer_count)
    {
        mesh.finish();
        std::unique_ptr<Slicer> slicer = sliceFixed(mesh, 100, layer_count);
        // The storage needs as many layers as the slicer produced, because createLayerParts
        // asserts that the two counts are equal.
        auto storage = std::make_unique<SliceMeshStorage>(&mesh, static_cast<unsigned int>(layer_count));
        createLayerParts(*storage, slicer.get());
        return storage;
    }
};

TEST_F(LayerPartTest, FrameGivesOnePartWithAHole)
{
    Mesh& mesh = newMesh();
    test::addFrame(mesh, Point3(0, 0, 0), Point3(20000, 20000, 3000), 5000, 5000, 15000, 15000);
    const std::unique_ptr<SliceMeshStorage> storage = partsOf(mesh, 25);
    for (size_t layer_nr = 0; layer_nr < 25; ++layer_nr)
    {
        const SliceLayer& layer = storage->layers[layer_nr];
        // ASSERT rather than EXPECT: the test must stop here before parts[0] is read from an empty
        // layer.
        ASSERT_EQ(layer.parts.size(), 1U) << layer_nr;
        const SliceLayerPart& part = layer.parts[0];
        ASSERT_EQ(part.outline.size(), 2U) << layer_nr;
        // The 20 x 20 mm square less the 10 x 10 mm opening: 400e6 - 100e6.
        EXPECT_DOUBLE_EQ(partArea(part), 300e6) << layer_nr;
        EXPECT_EQ(part.boundary_box.min, Point(0, 0));
        EXPECT_EQ(part.boundary_box.max, Point(20000, 20000));
    }
    // Layers count from 0, so 24 is the last of the 25.
    EXPECT_EQ(storage->top_filled_layer_nr, 24);

    mesh.settings.add("meshfix_union_all_remove_holes", "true");
    const std::unique_ptr<SliceMeshStorage> filled = partsOf(mesh, 25);
    ASSERT_EQ(filled->layers[3].parts.size(), 1U);
    ASSERT_EQ(filled->layers[3].parts[0].outline.size(), 1U);
    // The absolute value keeps the check independent of the winding of the remaining outline.
    EXPECT_DOUBLE_EQ(std::abs(partArea(filled->layers[3].parts[0])), 400e6);
}

TEST_F(LayerPartTest, TouchingBoxesMergeIntoOnePart)
{
    Mesh& mesh = newMesh();
    test::addBox(mesh, Point3(0, 0, 0), Point3(10000, 10000, 2000));
    test::addBox(mesh, Point3(10000, 0, 0), Point3(20000, 10000, 2000));
    const std::unique_ptr<SliceMeshStorage> storage = partsOf(mesh, 17);
    for (const SliceLayer& layer : storage->layers)
    {
        ASSERT_EQ(layer.parts.size(), 1U);
        EXPECT_DOUBLE_EQ(partArea(layer.parts[0]), 200e6);
    }
}

TEST_F(LayerPartTest, OverlappingOutlinesAndTheUnionFlag)
{
    Mesh& mesh = newMesh();
    test::addBox(mesh, Point3(0, 0, 0), Point3(10000, 10000, 2000));
    test::addBox(mesh, Point3(5000, 0, 0), Point3(15000, 10000, 2000));
    mesh.settings.add("meshfix_union_all", "false");
    // Even-odd: the shared 5 x 10 mm is left out, two parts of 50 mm^2 remain.
    const std::unique_ptr<SliceMeshStorage> even_odd = partsOf(mesh, 5);
    ASSERT_EQ(even_odd->layers[2].parts.size(), 2U);
    // Each box loses the shared 50 mm^2; summing both parts avoids relying on their order.
    EXPECT_DOUBLE_EQ(partArea(even_odd->layers[2].parts[0]) + partArea(even_odd->layers[2].parts[1]), 100e6);

    mesh.settings.add("meshfix_union_all", "true");
    const std::unique_ptr<SliceMeshStorage> merged = partsOf(mesh, 5);
    ASSERT_EQ(merged->layers[2].parts.size(), 1U);
    // The overlap now counts once: 100 + 100 - 50 = 150 mm^2.
    EXPECT_DOUBLE_EQ(partArea(merged->layers[2].parts[0]), 150e6);
}

TEST_F(LayerPartTest, OpenPolylinesAndTheTopFilledLayer)
{
    // A lone wall, 30 mm wide: every layer has one open polyline and no outline.
    Mesh& mesh = newMesh();
    test::addQuad(mesh, Point3(0, 0, 0), Point3(30000, 0, 0), Point3(30000, 0, 1000), Point3(0, 0, 1000));
    const std::unique_ptr<SliceMeshStorage> normal = partsOf(mesh, 12);
    EXPECT_EQ(normal->top_filled_layer_nr, 0); // not set: the default stays
    EXPECT_TRUE(normal->layers[5].parts.empty());
    EXPECT_EQ(normal->layers[5].open_polylines.size(), 1U);

    mesh.settings.add("magic_mesh_surface_mode", "surface");
    const std::unique_ptr<SliceMeshStorage> surface = partsOf(mesh, 12);
    EXPECT_EQ(surface->top_filled_layer_nr, 7); // planes 150, 350, 450 ... 950; 1050 and up are above
}

TEST_F(LayerPartTest, LayerCountsMustMatch)
{
    Mesh& mesh = newMesh();
    mesh.finish();
    std::unique_ptr<Slicer> slicer = sliceFixed(mesh, 100, 3);
    SliceMeshStorage storage(&mesh, 2);
    // The call runs in a child process, so its abort does not end the test run; the message is a
    // regular expression, hence the escaped parentheses.
    EXPECT_DEATH(createLayerParts(storage, slicer.get()), "mesh.layers.size\\(\\) == total_layers");
}

} // namespace lamira
