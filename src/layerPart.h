#ifndef LAYERPART_H
#define LAYERPART_H

namespace lamira
{

class Settings;
class SliceLayer;
class SliceMeshStorage;
class Slicer;
class SlicerLayer;

/// Moves the open polylines of one slice into the storage layer and splits its outlines into
/// connected parts; the slice is left without outlines and open polylines.
void createLayerWithParts(const Settings& settings, SliceLayer& storage_layer, SlicerLayer* layer);

/// Fills every layer of the mesh storage from the slicer (in parallel over layers), then sets the
/// highest layer with content. The storage must hold exactly as many layers as the slicer.
void createLayerParts(SliceMeshStorage& mesh, Slicer* slicer);

} // namespace lamira

#endif // LAYERPART_H
