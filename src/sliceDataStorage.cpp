/*
 * Builds, moves and frees the stores that hold the sliced areas of a mesh group. Two of the stores
 * own objects through raw pointers and delete them in their destructors, which is why the move
 * constructor has to empty its source. A SliceDataStorage reads the current slice's scene through
 * the Application singleton while it is being constructed, so the scene and its current mesh group
 * have to be set before that.
 */
#include "sliceDataStorage.h"

#include "Application.h"
#include "Slice.h"
#include "infill/SierpinskiFillProvider.h"
#include "infill/SubDivCube.h"
#include "machineBorder.h"
#include "mesh.h"

namespace lamira
{

void SliceLayerPart::printTheOutline()
{
    print_outline = Polygons();
    print_outline_is_outline = true;
}

Polygons& SliceLayerPart::getOwnInfillArea()
{
    return infill_area_own ? *infill_area_own : infill_area;
}

const Polygons& SliceLayerPart::getOwnInfillArea() const
{
    return infill_area_own ? *infill_area_own : infill_area;
}

void SliceLayer::releaseAreas()
{
    // Swapping with a temporary frees the parts' memory at once, where clear() would keep the
    // vector's capacity.
    std::vector<SliceLayerPart>().swap(parts);
    open_polylines = Polygons();
    innermost_walls_cache.clear();
    top_surface = TopSurface();
}

SliceMeshStorage::SliceMeshStorage(Mesh* mesh, unsigned int slice_layer_count)
    : settings(mesh->settings), layers(slice_layer_count), mesh_name(mesh->mesh_name), top_filled_layer_nr(0),
      bounding_box(mesh->getAABB()), subdiv_cube_root(nullptr), cross_fill_provider(nullptr)
{
}

SliceMeshStorage::SliceMeshStorage(SliceMeshStorage&& other) noexcept
    : settings(other.settings), layers(std::move(other.layers)), mesh_name(std::move(other.mesh_name)),
      top_filled_layer_nr(other.top_filled_layer_nr), infill_angles(std::move(other.infill_angles)),
      roofing_angles(std::move(other.roofing_angles)), skin_angles(std::move(other.skin_angles)),
      overhang_areas(std::move(other.overhang_areas)), full_overhang_areas(std::move(other.full_overhang_areas)),
      overhang_points(std::move(other.overhang_points)), bounding_box(other.bounding_box),
      subdiv_cube_root(other.subdiv_cube_root), cross_fill_provider(other.cross_fill_provider)
{
    // Without these resets both objects would delete the same pointers, for example when the
    // vector of meshes grows and destroys its moved-from elements.
    other.subdiv_cube_root = nullptr;
    other.cross_fill_provider = nullptr;
}

SliceMeshStorage::~SliceMeshStorage()
{
    delete subdiv_cube_root;
    delete cross_fill_provider;
}

SupportStorage::SupportStorage() : generated(false), max_filled_layer_nr(-1), cross_fill_provider(nullptr) {}

SupportStorage::~SupportStorage()
{
    supportLayers.clear();
    delete cross_fill_provider;
}

SliceDataStorage::SliceDataStorage()
    : layer_count(0),
      machine_box(machineBox(Application::getInstance().current_slice->scene.current_mesh_group->settings)),
      retraction_configs(initializeRetractionConfigs()), switch_retraction_configs(initializeRetractionConfigs()),
      second_max_print_height(-1)
{
}

// Runs inside the constructor's initializer list, so it must depend on the scene and not on
// members of the half-built store.
std::vector<RetractionConfig> SliceDataStorage::initializeRetractionConfigs()
{
    return std::vector<RetractionConfig>(Application::getInstance().current_slice->scene.extruders.size());
}

} // namespace lamira
