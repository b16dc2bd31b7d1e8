#ifndef TREESUPPORT_H
#define TREESUPPORT_H

namespace lamira
{

class SliceDataStorage;

/// Tree support: branches grown down from the overhangs, added to the support storage.
class TreeSupport
{
  public:
    /// A generator for the meshes of storage; it lives for one run of the layer-area sequence.
    explicit TreeSupport(const SliceDataStorage& storage);

    /// Adds the tree support of every mesh with "support_tree_enable" to storage.support.
    void generateSupportAreas(SliceDataStorage& storage);
};

} // namespace lamira

#endif // TREESUPPORT_H
