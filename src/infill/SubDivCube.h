#ifndef INFILL_SUBDIVCUBE_H
#define INFILL_SUBDIVCUBE_H

namespace lamira
{

/// One cube of the cubic-subdivision infill octree; it owns its child cubes.
class SubDivCube
{
  public:
    SubDivCube* children[8] = {}; //!< owned; null where a child is not subdivided

    SubDivCube() = default;
    SubDivCube(const SubDivCube&) = delete;
    SubDivCube& operator=(const SubDivCube&) = delete;

    /// Deletes the child cubes, recursively.
    ~SubDivCube()
    {
        for (SubDivCube* child : children)
        {
            delete child;
        }
    }
};

} // namespace lamira

#endif // INFILL_SUBDIVCUBE_H
