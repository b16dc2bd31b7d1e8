#include "multiVolumes.h"

namespace lamira
{

// Meshes are not carved into each other yet: every slicer keeps its slices.

void MultiVolumes::carveCuttingMeshes(std::vector<Slicer*>& /*slicers*/, const std::vector<Mesh>& /*meshes*/) {}

void carveMultipleVolumes(std::vector<Slicer*>& /*slicers*/) {}

void generateMultipleVolumesOverlap(std::vector<Slicer*>& /*slicers*/) {}

} // namespace lamira
