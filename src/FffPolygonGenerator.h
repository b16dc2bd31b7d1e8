#ifndef FFFPOLYGONGENERATOR_H
#define FFFPOLYGONGENERATOR_H

namespace lamira
{

class MeshGroup;
class SliceDataStorage;
class TimeKeeper;

/// The layer-area stage: slices a mesh group and computes every area of every layer.
class FffPolygonGenerator
{
  public:
    /// Slices every mesh of mesh_group into the empty storage and computes all areas, reporting
    /// the progress stages "slice" to "support" with time_keeper. False when slicing is refused
    /// (a layer height that is not positive): then no G-code may be written for the group.
    bool generateAreas(SliceDataStorage& storage, MeshGroup* mesh_group, TimeKeeper& time_keeper);
};

} // namespace lamira

#endif // FFFPOLYGONGENERATOR_H
