#include <gtest/gtest.h>
#include <memory>

#include "AreasFixture.h"
#include "mesh.h"
#include "sliceDataStorage.h"
#include "slicer.h"
#include "support.h"
#include "tests/MeshFixtures.h"

namespace lamira
{

class SupportModifierMeshTest : public AreasFixture
{
  protected:
    Mesh mesh;
    std::unique_ptr<Slicer> slicer;

    /// A 5 mm box of 10 layers (0.3 mm, then 0.2 mm).
    void SetUp() override
    {
        AreasFixture::SetUp();
        set("layer_height_0", "0.3");
        mesh = Mesh(group());
        test::addBox(mesh, Point3(0, 0, 0), Point3(5000, 5000, 5000));
        mesh.finish();
        slicer = std::make_unique<Slicer>(&mesh, 200, 10, false, nullptr);
    }
};

TEST_F(SupportModifierMeshTest, OrdinaryMeshIsLeftAlone)
{
    SliceDataStorage storage;
    storage.support.supportLayers.resize(10);
    EXPECT_FALSE(AreaSupport::handleSupportModifierMesh(storage, mesh.settings, slicer.get()));
    for (const SupportLayer& layer : storage.support.supportLayers)
    {
        EXPECT_TRUE(layer.support_mesh.empty() && layer.support_mesh_drop_down.empty() && layer.anti_overhang.empty());
    }
}

// Two modifier meshes of one kind are appended, not united.
TEST_F(SupportModifierMeshTest, OverlappingMeshesBothAppend)
{
    SliceDataStorage storage;
    storage.support.supportLayers.resize(10);
    mesh.settings.add("support_mesh", "true");
    mesh.settings.add("support_mesh_drop_down", "false");
    ASSERT_TRUE(AreaSupport::handleSupportModifierMesh(storage, mesh.settings, slicer.get()));
    ASSERT_TRUE(AreaSupport::handleSupportModifierMesh(storage, mesh.settings, slicer.get()));
    EXPECT_EQ(storage.support.supportLayers[3].support_mesh.size(), 2u);
    EXPECT_DOUBLE_EQ(storage.support.supportLayers[3].support_mesh.area(), 2 * 5000.0 * 5000.0);
}

// A group of only cutting and anti-overhang meshes has no print layers but slices: the slices
// beyond the support layers are dropped instead of written past their end.
TEST_F(SupportModifierMeshTest, MoreSlicesThanSupportLayers)
{
    SliceDataStorage storage;
    storage.support.supportLayers.resize(4);
    mesh.settings.add("anti_overhang_mesh", "true");
    EXPECT_TRUE(AreaSupport::handleSupportModifierMesh(storage, mesh.settings, slicer.get()));
    ASSERT_EQ(storage.support.supportLayers.size(), 4u);
    EXPECT_FALSE(storage.support.supportLayers[3].anti_overhang.empty());
}

} // namespace lamira
