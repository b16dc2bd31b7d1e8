/*
 * Runs tree support from start to end: the constructor builds the ring that keeps branches inside
 * the machine, and generateSupportAreas computes the area tables, places contact points, drops
 * them down the layers and draws the result. The steps share one node set per support layer, which
 * owns the nodes from their creation until freeNodes. Each step reads what the one before it left,
 * so their order is fixed.
 */
#include "TreeSupport.h"

#include "TreeSupportGeometry.h"
#include "TreeSupportInnerGuides.h"
#include "currentScene.h"
#include "sliceDataStorage.h"
#include "supportDistances.h"
#include "supportMachineBorder.h"
#include "utils/logoutput.h"

namespace lamira
{

namespace
{

/// How far beyond the shrunk machine border the exclusion ring reaches (um).
constexpr int exclusion_ring_width = 1000000;

/// Whether the mesh group or any mesh of storage enables tree support.
bool treeSupportEnabled(const SliceDataStorage& storage)
{
    if (meshGroupSettings().get<bool>("support_tree_enable"))
    {
        return true;
    }
    // A single mesh can enable tree support while the group setting is off.
    for (const SliceMeshStorage& mesh : storage.meshes)
    {
        if (mesh.settings.get<bool>("support_tree_enable"))
        {
            return true;
        }
    }
    return false;
}

} // namespace

TreeSupport::Node::Node(unsigned int tip_distance, Point position, bool alternate_diagonal, int roof_layers_left,
                        bool reaches_plate, Node* parent, size_t id)
    : tip_distance(tip_distance), position(position), alternate_diagonal(alternate_diagonal),
      roof_layers_left(roof_layers_left), reaches_plate(reaches_plate), parent(parent), id(id)
{
}

TreeSupport::TreeSupport(const SliceDataStorage& storage)
{
    const Polygons border = supportBorder(storage);
    if (border.empty())
    {
        // A machine of no area: nothing to keep branches inside of.
        return;
    }
    machine_exclusion_area = border.offset(exclusion_ring_width);
    Polygons inner_edge = border;
    // Reversed, the outer contour of the border becomes a hole in the enlarged area, which leaves
    // a ring. Without this the build area itself would count as excluded.
    inner_edge[0].reverse();
    machine_exclusion_area.add(inner_edge);
}

void TreeSupport::generateSupportAreas(SliceDataStorage& storage)
{
    if (!treeSupportEnabled(storage))
    {
        return;
    }
    AreaTable collision;
    AreaTable avoidance;
    TreeInnerGuides inner_guide;
    branchAreas(storage, collision, avoidance, inner_guide);

    std::vector<NodeSet> layer_nodes(storage.support.supportLayers.size());
    const std::vector<Polygons> no_collision;
    // The table may have no rows at all; the named empty row gives the reference something that
    // lives as long as the loop.
    const std::vector<Polygons>& collision_step_0 = collision.empty() ? no_collision : collision[0];
    for (const SliceMeshStorage& mesh : storage.meshes)
    {
        if (mesh.settings.get<bool>("support_tree_enable"))
        {
            generateContactPoints(mesh, layer_nodes, collision_step_0);
        }
    }
    dropNodes(layer_nodes, collision, avoidance, inner_guide);
    // Drawing reads only the collision areas of the thinnest branches: free the rest first.
    inner_guide = TreeInnerGuides();
    // The guide reads avoidance, so it is reset before this table goes. Swapping with a temporary
    // also gives up the capacity that clear() would keep.
    AreaTable().swap(avoidance);
    drawCircles(storage, layer_nodes, collision);

    // Nodes point to parents on other layers, so all of them are kept until drawing is over.
    freeNodes(layer_nodes);
    storage.support.generated = true;
}

TreeSupport::Node* TreeSupport::createNode(unsigned int tip_distance, Point position, bool alternate_diagonal,
                                           int roof_layers_left, bool reaches_plate, Node* parent)
{
    // Numbers start at 0 and are not reused after a node is freed, so they stay unique within one
    // generator.
    return new Node(tip_distance, position, alternate_diagonal, roof_layers_left, reaches_plate, parent,
                    next_node_id++);
}

void TreeSupport::insertDroppedNode(NodeSet& nodes_layer, Node* node)
{
    nodes_layer.insert(node);
}

void TreeSupport::freeNodes(std::vector<NodeSet>& layer_nodes)
{
    for (NodeSet& nodes : layer_nodes)
    {
        for (Node* node : nodes)
        {
            // Each node may be in one set only, or it would be deleted twice; absorbed nodes are
            // not followed from here.
            delete node;
        }
        nodes.clear();
    }
}

} // namespace lamira
