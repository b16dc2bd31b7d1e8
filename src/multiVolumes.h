#ifndef MULTIVOLUMES_H
#define MULTIVOLUMES_H

#include <vector>

namespace lamira
{

class Mesh;
class Slicer;

/// Cutting meshes applied to the other meshes of a group: a cutting mesh keeps only what lies inside
/// the meshes it cuts (infill meshes included; support and anti-overhang meshes are not cut), and
/// they lose that.
class MultiVolumes
{
  public:
    /// Cuts every other mesh's slices by the cutting meshes among meshes (slicers in mesh order).
    static void carveCuttingMeshes(std::vector<Slicer*>& slicers, const std::vector<Mesh>& meshes);
};

/// Makes overlapping meshes disjoint, the earlier mesh winning; with the group's "alternate_carve_order"
/// the earlier mesh keeps the shared volume on odd layers and the later one on even layers.
void carveMultipleVolumes(std::vector<Slicer*>& slicers);

/// Grows every mesh by half its "multiple_mesh_overlap" into the meshes it touches (never into empty
/// space), in mesh order, each seeing the meshes grown before it.
void generateMultipleVolumesOverlap(std::vector<Slicer*>& slicers);

} // namespace lamira

#endif // MULTIVOLUMES_H
