#ifndef WEAVER_H
#define WEAVER_H

namespace lamira
{

class MeshGroup;

/// The wire frame of one mesh group: its outlines per height step and the wires between them.
class WireFrame
{
  public:
    /// Frees the bottom outline, the roof and floor parts and the connections of every level.
    ~WireFrame() = default;
};

/// Builds the wire-printing model of a mesh group.
class Weaver
{
  public:
    WireFrame wireFrame; //!< the result of weave

    /// Slices the group at "wireframe_height" steps and links consecutive levels by wires.
    void weave(MeshGroup* mesh_group);
};

} // namespace lamira

#endif // WEAVER_H
