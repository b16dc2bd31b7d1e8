#ifndef MULTIVOLUMES_H
#define MULTIVOLUMES_H

#include <vector>

namespace lamira
{

class Mesh;
class Slicer;

/// Cutting meshes applied to the other meshes of a group.
class MultiVolumes
{
  public:
    /// Cuts every other mesh's slices by the cutting meshes among meshes (slicers in mesh order).
    static void carveCuttingMeshes(std::vector<Slicer*>& slicers, const std::vector<Mesh>& meshes);
};

/// Makes overlapping meshes disjoint, the earlier mesh winning.
void carveMultipleVolumes(std::vector<Slicer*>& slicers);

/// Grows touching meshes into each other by their "multiple_mesh_overlap".
void generateMultipleVolumesOverlap(std::vector<Slicer*>& slicers);

} // namespace lamira

#endif // MULTIVOLUMES_H
