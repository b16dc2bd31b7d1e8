#ifndef TREESUPPORT_H
#define TREESUPPORT_H

#include <cstddef>
#include <list>
#include <unordered_set>
#include <vector>

#include "utils/IntPoint.h"
#include "utils/polygon.h"

namespace lamira
{

class SliceDataStorage;
class SliceMeshStorage;
class TreeInnerGuides;

/*
 * Tree support: contact points under the overhangs of every mesh with "support_tree_enable", carried
 * down layer by layer (merged, moved around the model and out of the areas from where the build plate
 * can no longer be reached) and drawn as growing circles into the support storage that area support
 * fills: support infill parts, roofs and bottoms. Lengths are micrometres.
 */
class TreeSupport
{
  public:
    /// One point of one branch on one layer.
    struct Node
    {
        unsigned int tip_distance; //!< layers between this node and the contact point of its branch
        Point position;
        bool alternate_diagonal;   //!< which diagonal the tip circle is flattened along
        int roof_layers_left;      //!< drawn into the roof while 0 or more
        bool reaches_plate;        //!< whether the branch can go down to the build plate from here
        Node* parent;              //!< the node one layer up this one was dropped from; null for a contact point
        std::list<Node*> absorbed; //!< nodes of the same layer merged into this one (not owned)
        size_t id;                 //!< creation number: the node sets' order does not depend on addresses

        Node(unsigned int tip_distance, Point position, bool alternate_diagonal, int roof_layers_left,
             bool reaches_plate, Node* parent, size_t id);
    };

    /// Hashes nodes by creation number, so that iterating a node set gives the same order in every run.
    struct NodeHash
    {
        size_t operator()(const Node* node) const { return node->id; }
    };

    /// The nodes of one layer; the set owns them.
    using NodeSet = std::unordered_set<Node*, NodeHash>;
    /// Areas per radius step, then per layer.
    using AreaTable = std::vector<std::vector<Polygons>>;

    /// A generator for the meshes of storage; it lives for one run of the layer-area sequence.
    explicit TreeSupport(const SliceDataStorage& storage);

    /// Adds the tree support of every mesh with "support_tree_enable" to storage.support. Does nothing
    /// unless the mesh group or a mesh enables tree support.
    void generateSupportAreas(SliceDataStorage& storage);

    /// Per radius step and layer: the printed outlines and the area outside the machine, grown by the
    /// step's radius plus the support xy distance.
    void collisionAreas(const SliceDataStorage& storage, AreaTable& collision) const;

    /// Per radius step and layer: the collision area plus everything from where a branch of that radius
    /// cannot move out from under the model before it reaches the plate.
    void propagateCollisionAreas(const SliceDataStorage& storage, const AreaTable& collision,
                                 AreaTable& avoidance) const;

    /// The areas that generating reads, computed without what it never reads: collision for radius step
    /// 0 only; avoidance of every radius step up to the highest layer where a node of that radius can be
    /// dropped to; the inner guide (avoidance minus collision) of the same entries, made when dropping
    /// asks for them, only when support may rest on the model (else none). Every entry equals the one of
    /// the full tables, except that avoidance and inner guide of step 0 are empty from the highest
    /// overhang of a tree support mesh up, where no node lies. inner_guide reads avoidance and
    /// collision[0], which have to outlive it unchanged.
    void branchAreas(const SliceDataStorage& storage, AreaTable& collision, AreaTable& avoidance,
                     TreeInnerGuides& inner_guide) const;

    /// Contact points under the overhangs of mesh, on a grid turned by 22 degrees; at least one per
    /// overhang polygon. collision is the collision row of radius step 0.
    void generateContactPoints(const SliceMeshStorage& mesh, std::vector<NodeSet>& layer_nodes,
                               const std::vector<Polygons>& collision);

    /// Carries every node one layer down, from the top layer to layer 1, merging and moving them;
    /// branches that can neither reach the plate nor rest on the model are removed and freed.
    void dropNodes(std::vector<NodeSet>& layer_nodes, const AreaTable& collision, const AreaTable& avoidance,
                   TreeInnerGuides& inner_guide);

    /// Inserts node into nodes_layer; the same node twice changes nothing.
    static void insertDroppedNode(NodeSet& nodes_layer, Node* node);

    /// Draws every node as a circle into the support layers: roof, support infill parts and bottoms.
    void drawCircles(SliceDataStorage& storage, const std::vector<NodeSet>& layer_nodes,
                     const AreaTable& collision) const;

    /// A new node, numbered in creation order; the caller puts it into a node set.
    Node* createNode(unsigned int tip_distance, Point position, bool alternate_diagonal, int roof_layers_left,
                     bool reaches_plate, Node* parent);

    /// Frees every node of the sets and empties them.
    static void freeNodes(std::vector<NodeSet>& layer_nodes);

    /// The ring around the usable build area that branches keep out of.
    const Polygons& machineExclusionArea() const { return machine_exclusion_area; }

  private:
    /// The band between the machine border shrunk by the adhesion width and 1 m beyond it.
    Polygons machine_exclusion_area;
    /// The number the next node gets.
    size_t next_node_id = 0;
};

} // namespace lamira

#endif // TREESUPPORT_H
