// Dropping the nodes of tree support layer by layer: merging, moving and pruning branches.
#include <algorithm>
#include <deque>
#include <unordered_map>

#include <omp.h>

#include "MinimumSpanningTree.h"
#include "TreeSupport.h"
#include "TreeSupportGeometry.h"
#include "TreeSupportInnerGuides.h"
#include "currentScene.h"
#include "progress/Progress.h"
#include "settings/EnumSettings.h"
#include "utils/assertion.h"
#include "utils/polygonUtils.h"

namespace lamira
{

namespace
{

using Node = TreeSupport::Node;
using NodeSet = TreeSupport::NodeSet;
using AreaTable = TreeSupport::AreaTable;
/// A node of a group and the number of its point in the group's spanning tree.
struct GroupMember
{
    Node* node = nullptr;
    uint32_t number = 0;
};
/// The nodes of one group by position.
using Group = std::unordered_map<Point, GroupMember>;
/// Leaves of branches to remove: (layer number, node).
using PruneQueue = std::deque<std::pair<size_t, Node*>>;

/// Rounding compensation of the moves out of the avoidance areas (um).
constexpr coord_t rounding_compensation = 100;
/// The nodes placed per thread: fewer do not pay for waking a thread.
constexpr size_t jobs_per_thread = 64;
/// The pairs of points that growing spanning trees in parallel must save to pay for waking threads.
constexpr uint64_t parallel_tree_pairs = 100000;

/// What every drop of the call shares.
struct DropContext
{
    TreeBranchGeometry geometry;
    bool may_rest_on_model; //!< support_type "everywhere": branches may end on the model
    int outward_distance;   //!< how far a node is pushed out of an avoidance area
    int64_t sample_reach2;  //!< the farthest (squared) such a push may move a node
    size_t step_count;      //!< radius steps of the area tables
    const AreaTable& collision;
    const AreaTable& avoidance;
    const TreeInnerGuides& inner_guide; //!< made for the nodes on the model before they are placed
};

/// p moved towards target by at most the move distance.
Point limitedMove(const TreeBranchGeometry& geometry, const Point& p, const Point& target)
{
    const Point delta = target - p;
    if (geometry.move_unlimited || lengthSquared(delta) <= int64_t(geometry.max_move) * geometry.max_move)
    {
        return target;
    }
    return p + withLength(delta, geometry.max_move);
}

/// The index of the part a node that rests on the model belongs to: the first part holding its
/// position, else the part nearest to it (the first of equally near ones).
size_t restingPart(const std::vector<PolygonsPart>& parts, const Point& position)
{
    for (size_t part_idx = 0; part_idx < parts.size(); part_idx++)
    {
        if (parts[part_idx].inside(position, true))
        {
            return part_idx;
        }
    }
    size_t nearest = 0;
    coord_t best = std::numeric_limits<coord_t>::max();
    for (size_t part_idx = 0; part_idx < parts.size(); part_idx++)
    {
        const ClosestPolygonPoint closest = PolygonUtils::findClosest(position, parts[part_idx]);
        const coord_t dist2 = lengthSquared(closest.p() - position);
        if (dist2 < best)
        {
            best = dist2;
            nearest = part_idx;
        }
    }
    return nearest;
}

/// The nodes of a layer in groups: group 0 can reach the plate, group k + 1 rests on part k of the
/// layer's avoidance area (the parts are found only when a node rests on the model). Nodes that may not
/// rest on the model and cannot reach the plate are queued for pruning instead.
std::vector<Group> groupNodes(const DropContext& context, const NodeSet& nodes, size_t layer_nr, PruneQueue& to_prune)
{
    std::vector<PolygonsPart> parts;
    bool split = false;
    std::vector<Group> groups(1);
    for (Node* node : nodes)
    {
        if (!context.may_rest_on_model && !node->reaches_plate)
        {
            to_prune.emplace_front(layer_nr, node);
            continue;
        }
        if (!node->reaches_plate && !split)
        {
            parts = context.avoidance[0][layer_nr].splitIntoParts(false);
            groups.resize(parts.size() + 1);
            split = true;
        }
        const size_t group_idx = node->reaches_plate || parts.empty() ? 0 : restingPart(parts, node->position) + 1;
        groups[group_idx][node->position].node = node;
    }
    return groups;
}

/// The radius step of the node that node drops to on the layer below.
size_t belowStep(const DropContext& context, const Node& node)
{
    const TreeBranchGeometry& geometry = context.geometry;
    return geometry.radiusStep(geometry.nodeRadius(node.tip_distance + 1), context.step_count);
}

/// Where a node dropped towards next ends up on the layer below: out of the avoidance area of its radius
/// for a branch to the plate, else steered along the inner guide. Sets reaches_plate.
Point placeBelow(const DropContext& context, const Node& node, size_t layer_nr, bool on_model, Point next,
                 const Point& guide_from, bool& reaches_plate)
{
    const TreeBranchGeometry& geometry = context.geometry;
    const size_t step = belowStep(context, node);
    LAMIRA_ASSERT(layer_nr - 1 < context.avoidance[step].size() && "a node is dropped below its radius's areas");
    const Polygons& avoidance_below = context.avoidance[step][layer_nr - 1];
    if (!on_model)
    {
        PolygonUtils::moveOutside(avoidance_below, next, context.outward_distance, context.sample_reach2);
    }
    else
    {
        const Polygons& guide = context.inner_guide.at(step, layer_nr - 1);
        const ClosestPolygonPoint closest = PolygonUtils::findClosest(guide_from, guide);
        const coord_t distance = length(node.position - closest.p());
        const coord_t move = geometry.move_unlimited ? coord_t(2 * PolygonUtils::max_move_distance) : geometry.max_move;
        const int preferred = static_cast<int>(std::min(distance + move, coord_t(2 * PolygonUtils::max_move_distance)));
        Point candidate = next;
        PolygonUtils::ensureInsideOrOutside(guide, candidate, closest, preferred);
        next = limitedMove(geometry, node.position, candidate);
    }
    reaches_plate = !avoidance_below.inside(next, false);
    return next;
}

/// The node below node at next: one layer further from the tip, with node as its parent.
void dropTo(TreeSupport& generator, std::vector<NodeSet>& layer_nodes, size_t layer_nr, Node* node, Point next,
            bool reaches_plate)
{
    Node* below = generator.createNode(node->tip_distance + 1, next, node->alternate_diagonal,
                                       node->roof_layers_left - 1, reaches_plate, node);
    TreeSupport::insertDroppedNode(layer_nodes[layer_nr - 1], below);
}

/// Gives node, which absorbs other, the larger distance to a tip and the larger count of roof layers left.
void takeLongerBranch(Node& node, const Node& other)
{
    node.tip_distance = std::max(node.tip_distance, other.tip_distance);
    node.roof_layers_left = std::max(node.roof_layers_left, other.roof_layers_left);
}

/// A node to drop to the layer below, in the order the nodes below are created. Its fields no longer
/// change once the job is made: a collapsed node is deleted from its group, and merging changes only
/// the node that absorbs the others, which is dropped by the move pass.
struct DropJob
{
    Node* node;
    Point next;       //!< where the node moves to before it is placed
    Point guide_from; //!< where the inner guide is searched from, for a node on the model
    bool on_model;    //!< the node rests on the model
    bool check_depth; //!< the node is pruned instead when it lies too deep in the model
};

/// Where the node of a job ends up on the layer below, unless it is pruned.
struct DropPlace
{
    Point below;
    bool reaches_plate = true;
    bool pruned = false;
};

/// The spanning tree of one group, with the node of every tree point and the tree points in the order
/// the group iterates, which the passes keep.
struct GroupTree
{
    MinimumSpanningTree tree;
    std::vector<Node*> nodes;    //!< per tree point
    std::vector<uint32_t> order; //!< tree point numbers in group order
};

/// The spanning tree of group's positions, the points numbered as a set of them iterates; numbers
/// the members of group.
GroupTree groupTree(Group& group)
{
    std::unordered_set<Point> positions;
    for (const auto& entry : group)
    {
        positions.insert(entry.first);
    }
    GroupTree result{ MinimumSpanningTree(positions), {}, {} };
    result.nodes.resize(result.tree.size());
    for (uint32_t idx = 0; idx < result.tree.size(); idx++)
    {
        GroupMember& member = group.find(result.tree.point(idx))->second;
        member.number = idx;
        result.nodes[idx] = member.node;
    }
    result.order.reserve(group.size());
    for (const auto& entry : group)
    {
        result.order.push_back(entry.second.number);
    }
    return result;
}

/// The spanning trees of all groups; trees of large groups are grown in parallel.
std::vector<GroupTree> groupTrees(std::vector<Group>& groups)
{
    // Prim's algorithm looks at about n^2 / 2 pairs; in parallel, every group but the largest is saved.
    uint64_t pairs = 0;
    uint64_t largest = 0;
    for (const Group& group : groups)
    {
        const uint64_t group_pairs = uint64_t(group.size()) * group.size() / 2;
        pairs += group_pairs;
        largest = std::max(largest, group_pairs);
    }
    std::vector<GroupTree> trees(groups.size());
    const int count = static_cast<int>(groups.size());
#pragma omp parallel for schedule(dynamic, 1) if (pairs - largest >= parallel_tree_pairs)
    for (int group_idx = 0; group_idx < count; group_idx++)
    {
        trees[group_idx] = groupTree(groups[group_idx]);
    }
    return trees;
}

/// Merges the close neighbours of node into it (a node of two or more neighbours), or collapses an
/// isolated close pair into one node on the layer below.
void mergePass(const TreeBranchGeometry& geometry, bool on_model, const GroupTree& group, std::vector<char>& deleted,
               std::vector<DropJob>& jobs)
{
    const MinimumSpanningTree& tree = group.tree;
    for (const uint32_t idx : group.order)
    {
        Node* node = group.nodes[idx];
        if (deleted[idx])
        {
            continue;
        }
        const Point& position = tree.point(idx);
        const MinimumSpanningTree::Neighbours neighbours = tree.neighbours(idx);
        if (neighbours.size() == 1 && geometry.withinMove2(lengthSquared(tree.point(neighbours[0]) - position)) &&
            tree.neighbours(neighbours[0]).size() == 1)
        {
            const Point& other = tree.point(neighbours[0]);
            const Point middle((position.X + other.X) / 2, (position.Y + other.Y) / 2);
            Node* neighbour = group.nodes[neighbours[0]];
            // The joined branch is as thick as the longer of the two, whichever of them comes first.
            takeLongerBranch(*node, *neighbour);
            jobs.push_back(DropJob{node, middle, position, on_model, false});
            node->absorbed.push_front(neighbour);
            deleted[neighbours[0]] = true;
            deleted[idx] = true;
            continue;
        }
        if (neighbours.size() < 2)
        {
            continue;
        }
        for (const uint32_t neighbour_idx : neighbours)
        {
            if (!geometry.withinMove2(lengthSquared(tree.point(neighbour_idx) - position)))
            {
                continue;
            }
            Node* neighbour = group.nodes[neighbour_idx];
            takeLongerBranch(*node, *neighbour);
            node->absorbed.push_front(neighbour);
            node->absorbed.insert(node->absorbed.end(), neighbour->absorbed.begin(), neighbour->absorbed.end());
            deleted[neighbour_idx] = true;
        }
    }
}

/// Whether a node resting on the model lies deeper inside the model than its own radius.
bool tooDeepInModel(const DropContext& context, const Node& node, size_t layer_nr)
{
    const Polygons& model = context.collision[0][layer_nr];
    if (!model.inside(node.position, false))
    {
        return false;
    }
    const coord_t radius = context.geometry.nodeRadius(node.tip_distance);
    const ClosestPolygonPoint closest = PolygonUtils::findClosest(node.position, model);
    return lengthSquared(node.position - closest.p()) >= int64_t(radius) * radius;
}

/// The point a node moves to before it is placed below: towards the sum of its neighbours, by at
/// most the move distance.
Point towardsNeighbours(const TreeBranchGeometry& geometry, const MinimumSpanningTree& tree, uint32_t idx)
{
    const Point& position = tree.point(idx);
    const MinimumSpanningTree::Neighbours neighbours = tree.neighbours(idx);
    if (neighbours.size() == 0 ||
        (neighbours.size() == 1 && geometry.withinMove2(lengthSquared(tree.point(neighbours[0]) - position))))
    {
        return position;
    }
    Point sum(0, 0);
    for (const uint32_t neighbour : neighbours)
    {
        sum += tree.point(neighbour) - position;
    }
    return limitedMove(geometry, position, position + sum);
}

/// Queues every node of the group that was neither merged nor collapsed for dropping.
void movePass(const TreeBranchGeometry& geometry, bool on_model, const GroupTree& group,
              const std::vector<char>& deleted, std::vector<DropJob>& jobs)
{
    for (const uint32_t idx : group.order)
    {
        if (deleted[idx])
        {
            continue;
        }
        const Point next = towardsNeighbours(geometry, group.tree, idx);
        jobs.push_back(DropJob{group.nodes[idx], next, next, on_model, on_model});
    }
}

/// Where the node of job goes on the layer below, or that it is pruned.
DropPlace placeJob(const DropContext& context, const DropJob& job, size_t layer_nr)
{
    DropPlace place;
    if (job.check_depth && tooDeepInModel(context, *job.node, layer_nr))
    {
        place.pruned = true;
        return place;
    }
    place.below =
        placeBelow(context, *job.node, layer_nr, job.on_model, job.next, job.guide_from, place.reaches_plate);
    return place;
}

/// Makes the inner guides below the layer that the jobs of nodes on the model read (placing a node
/// beyond the guides fails there).
void prepareGuides(const DropContext& context, TreeInnerGuides& inner_guide, const std::vector<DropJob>& jobs,
                   size_t layer_nr)
{
    std::vector<size_t> steps;
    for (const DropJob& job : jobs)
    {
        if (!job.on_model)
        {
            continue;
        }
        const size_t step = belowStep(context, *job.node);
        if (inner_guide.available(step, layer_nr - 1))
        {
            steps.push_back(step);
        }
    }
    if (steps.empty())
    {
        return;
    }
    std::sort(steps.begin(), steps.end());
    steps.erase(std::unique(steps.begin(), steps.end()), steps.end());
    inner_guide.prepare(steps, layer_nr - 1);
}

/// The places of every job; each job reads only its own node and the shared areas, so many jobs are
/// placed in parallel and the results kept in job order.
std::vector<DropPlace> placeJobs(const DropContext& context, const std::vector<DropJob>& jobs, size_t layer_nr)
{
    std::vector<DropPlace> places(jobs.size());
    const int count = static_cast<int>(jobs.size());
    const int threads = std::max(1, std::min(omp_get_max_threads(), count / static_cast<int>(jobs_per_thread)));
#pragma omp parallel for schedule(dynamic, 16) num_threads(threads) if (threads > 1)
    for (int job_idx = 0; job_idx < count; job_idx++)
    {
        places[job_idx] = placeJob(context, jobs[job_idx], layer_nr);
    }
    return places;
}

/// Drops or prunes the node of every job, in job order, so that node numbers and the prune order
/// do not depend on the thread count.
void applyJobs(TreeSupport& generator, std::vector<NodeSet>& layer_nodes, size_t layer_nr,
               const std::vector<DropJob>& jobs, const std::vector<DropPlace>& places, PruneQueue& to_prune)
{
    for (size_t job_idx = 0; job_idx < jobs.size(); job_idx++)
    {
        const DropPlace& place = places[job_idx];
        if (place.pruned)
        {
            to_prune.emplace_front(layer_nr, jobs[job_idx].node);
            continue;
        }
        dropTo(generator, layer_nodes, layer_nr, jobs[job_idx].node, place.below, place.reaches_plate);
    }
}

/// Removes the queued branches from their leaf up to their contact point, with every branch merged
/// into them; the removed nodes go into to_free.
void pruneBranches(std::vector<NodeSet>& layer_nodes, PruneQueue& to_prune, NodeSet& to_free)
{
    while (!to_prune.empty())
    {
        const std::pair<size_t, Node*> leaf = to_prune.back();
        size_t layer_nr = leaf.first;
        for (Node* node = leaf.second; node != nullptr && layer_nr < layer_nodes.size(); node = node->parent)
        {
            layer_nodes[layer_nr].erase(node);
            if (to_free.insert(node).second)
            {
                for (Node* absorbed : node->absorbed)
                {
                    to_prune.emplace_front(layer_nr, absorbed);
                }
            }
            layer_nr++;
        }
        to_prune.pop_back();
    }
}

/// Appends the drop jobs of one group to jobs: the collapses of its spanning tree, then the moves.
void addGroupJobs(const TreeBranchGeometry& geometry, const GroupTree& group, bool on_model, std::vector<DropJob>& jobs)
{
    std::vector<char> deleted(group.tree.size(), false);
    mergePass(geometry, on_model, group, deleted, jobs);
    movePass(geometry, on_model, group, deleted, jobs);
}

} // namespace

void TreeSupport::dropNodes(std::vector<NodeSet>& layer_nodes, const AreaTable& collision, const AreaTable& avoidance,
                            TreeInnerGuides& inner_guide)
{
    const Settings& settings = meshGroupSettings();
    const TreeBranchGeometry geometry(settings);
    const coord_t outward =
        std::min(geometry.resolution + rounding_compensation, coord_t(PolygonUtils::max_move_distance));
    const int64_t reach = geometry.max_move + geometry.resolution + rounding_compensation;
    const DropContext context{geometry,
                              settings.get<ESupportType>("support_type") == ESupportType::Everywhere,
                              static_cast<int>(outward),
                              geometry.move_unlimited ? std::numeric_limits<int64_t>::max() : reach * reach,
                              collision.size(),
                              collision,
                              avoidance,
                              inner_guide};
    const size_t layer_count = layer_nodes.size();
    if (avoidance.empty() || avoidance[0].size() < layer_count)
    {
        return;
    }
    NodeSet to_free;
    for (size_t layer_nr = layer_count; layer_nr-- > 1;)
    {
        PruneQueue to_prune;
        std::vector<Group> groups = groupNodes(context, layer_nodes[layer_nr], layer_nr, to_prune);
        std::vector<DropJob> jobs;
        jobs.reserve(layer_nodes[layer_nr].size());
        const std::vector<GroupTree> trees = groupTrees(groups);
        for (size_t group_idx = 0; group_idx < groups.size(); group_idx++)
        {
            addGroupJobs(geometry, trees[group_idx], group_idx > 0, jobs);
        }
        prepareGuides(context, inner_guide, jobs, layer_nr);
        applyJobs(*this, layer_nodes, layer_nr, jobs, placeJobs(context, jobs, layer_nr), to_prune);
        pruneBranches(layer_nodes, to_prune, to_free);
        Progress::messageProgress(Progress::Stage::SUPPORT,
                                  static_cast<int>(collision.size() * 50 + (layer_count - layer_nr)),
                                  treeSupportProgressTotal(collision.size(), layer_count));
    }
    for (Node* node : to_free)
    {
        delete node;
    }
}

} // namespace lamira
