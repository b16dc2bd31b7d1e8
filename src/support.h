#ifndef SUPPORT_H
#define SUPPORT_H

namespace lamira
{

class Settings;
class SliceDataStorage;
class Slicer;

/// Area support: overhangs, support areas below them and the support infill parts.
class AreaSupport
{
  public:
    /// Puts the slices of a support mesh, drop-down support mesh or anti-overhang mesh into the
    /// matching area of the support layers and returns true; false, touching nothing, for any
    /// other mesh. Only closed polygons are taken; slicer layers beyond the support layers are
    /// ignored.
    static bool handleSupportModifierMesh(SliceDataStorage& storage, const Settings& mesh_settings,
                                          const Slicer* slicer);

    /// Overhang areas and points of every mesh that may need support.
    static void generateOverhangAreas(SliceDataStorage& storage);

    /// Support areas, roofs and bottoms of every layer, split into support infill parts.
    static void generateSupportAreas(SliceDataStorage& storage);

    /// Walls, infill areas, density steps and combined layers of every support infill part.
    static void generateSupportInfillFeatures(SliceDataStorage& storage);
};

} // namespace lamira

#endif // SUPPORT_H
