// The triangle tree of the cross fractal and the choice of the curve through it: a lower bound, then
// error diffusion (dithering) along the curve.
#include "infill/SierpinskiFill.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "infill/DensityProvider.h"
#include "utils/AABB3D.h"
#include "utils/SVG.h"
#include "utils/assertion.h"
#include "utils/logoutput.h"

namespace lamira
{

namespace
{

/// The tolerance (mm) of every comparison of lengths and errors.
constexpr float allowed_length_error = 0.01f;

/// Passes of the lower-bound loop after which it stops even if something still changes.
constexpr int max_lower_bound_passes = 999;

using Triangle = SierpinskiFill::SierpinskiTriangle;
using Direction = SierpinskiFill::Direction;

/// Length of p in mm, from its exact integer squared length.
double exactLengthMm(const Point& p)
{
    return std::sqrt(static_cast<double>(lengthSquared(p))) / 1000.0;
}

/// The directions of the first and second child of a triangle of the given direction.
std::pair<Direction, Direction> childDirections(Direction parent)
{
    // The first child's hypotenuse is the parent's edge AC, the second child's is BC, and the two
    // share the line from the right corner to the middle of AB. So the first child always exits
    // through BC and the second always enters through AC. The first child's entry and the second
    // child's exit follow the parent's: a parent entered through AC enters its first child through
    // the hypotenuse, one entered through AB enters it through a leg.
    switch (parent)
    {
    case Direction::ENTER_AC_EXIT_AB:
        return {Direction::ENTER_AB_EXIT_BC, Direction::ENTER_AC_EXIT_BC};
    case Direction::ENTER_AC_EXIT_BC:
        return {Direction::ENTER_AB_EXIT_BC, Direction::ENTER_AC_EXIT_AB};
    case Direction::ENTER_AB_EXIT_BC:
    default:
        return {Direction::ENTER_AC_EXIT_BC, Direction::ENTER_AC_EXIT_AB};
    }
}

} // namespace

// Area and lengths start at 0 and are filled in by createTreeStatistics and
// createTreeRequestedLengths once the whole tree exists.
SierpinskiFill::SierpinskiTriangle::SierpinskiTriangle(Point right_corner, Point start_corner, Point end_corner,
                                                       SierpinskiDirection direction, bool right_corner_left_of_curve,
                                                       int depth)
    : right_corner(right_corner), start_corner(start_corner), end_corner(end_corner), direction(direction),
      right_corner_left_of_curve(right_corner_left_of_curve), depth(depth), area_mm2(0), requested_length(0),
      realized_length(0), children_realized_length(0), error_left(0), error_right(0)
{
}

// A is the start corner, B the end corner and C the right corner, so AB is the hypotenuse and AC
// and BC are the legs. The edge is written for a right corner on the left of the curve; on the
// other side its two points swap.
Triangle::Edge SierpinskiFill::SierpinskiTriangle::getFromEdge() const
{
    Edge edge = direction == SierpinskiDirection::ENTER_AB_EXIT_BC ? Edge{start_corner, end_corner}
                                                                   : Edge{right_corner, start_corner};
    if (!right_corner_left_of_curve)
    {
        std::swap(edge.left_point, edge.right_point);
    }
    return edge;
}

Triangle::Edge SierpinskiFill::SierpinskiTriangle::getToEdge() const
{
    Edge edge = direction == SierpinskiDirection::ENTER_AC_EXIT_AB ? Edge{end_corner, start_corner}
                                                                   : Edge{right_corner, end_corner};
    if (!right_corner_left_of_curve)
    {
        std::swap(edge.left_point, edge.right_point);
    }
    return edge;
}

// All the work happens here, and the order matters. The tree and its lengths must exist before the
// lower bound can compare them, the checks look at the sequence while its errors still balance,
// settleErrors then returns unused value, and diffuseError comes last because it subdivides
// without keeping the errors up to date. The root triangle is only a holder for the two halves of
// the box, so its corners are no_point.
SierpinskiFill::SierpinskiFill(const DensityProvider& density, AABB box, int depth_limit, coord_t line_width,
                               bool dither)
    : dither(dither), diffuse_constraint_errors(dither), dither_with_errors(true), density_source(density),
      fractal_box(box), line_width(line_width), depth_limit(depth_limit),
      root_triangle(no_point, no_point, no_point, Direction::ENTER_AC_EXIT_AB, false, 0)
{
    createTree();
    createLowerBoundSequence();
    checkLowerBoundValues();
    debugCheck(true);
    settleErrors();
    diffuseError();
}

SierpinskiFill::~SierpinskiFill() = default;

void SierpinskiFill::createTree()
{
    const Point min = fractal_box.min;
    const Point max = fractal_box.max;
    // curve_sequence later stores pointers into these child vectors, so no children may be added
    // or removed once the sequence has been started.
    root_triangle.children.reserve(2);
    root_triangle.children.emplace_back(Point(max.X, min.Y), min, max, Direction::ENTER_AC_EXIT_AB, false, 1);
    root_triangle.children.emplace_back(Point(min.X, max.Y), max, min, Direction::ENTER_AC_EXIT_AB, false, 1);
    for (Triangle& half : root_triangle.children)
    {
        createTree(half);
    }
    // The statistics come first, since the requested lengths need the area of the leaves and the
    // realized length of each child. The root's corners coincide, so its own area and realized
    // length are 0.
    createTreeStatistics(root_triangle);
    createTreeRequestedLengths(root_triangle);
}

void SierpinskiFill::createTree(SierpinskiTriangle& sub_root)
{
    if (sub_root.depth >= depth_limit)
    {
        return;
    }
    // The middle of the hypotenuse becomes the right corner of both children, and the legs of the
    // parent become their hypotenuses. Right corner (1000, 0), start (0, 0) and end (1000, 1000)
    // give the middle (500, 500), a first child from (0, 0) to (1000, 0) and a second from (1000,
    // 0) to (1000, 1000).
    const Point middle = (sub_root.start_corner + sub_root.end_corner) / 2;
    const std::pair<Direction, Direction> directions = childDirections(sub_root.direction);
    // The right corner changes sides of the curve with every level.
    const bool left = !sub_root.right_corner_left_of_curve;
    sub_root.children.reserve(2);
    sub_root.children.emplace_back(middle, sub_root.start_corner, sub_root.right_corner, directions.first, left,
                                   sub_root.depth + 1);
    sub_root.children.emplace_back(middle, sub_root.right_corner, sub_root.end_corner, directions.second, left,
                                   sub_root.depth + 1);
    for (Triangle& child : sub_root.children)
    {
        createTree(child);
    }
}

void SierpinskiFill::createTreeStatistics(SierpinskiTriangle& triangle)
{
    const Point leg = triangle.right_corner - triangle.start_corner;
    // The triangle is right-angled with equal legs, so its area is half the square of one leg,
    // converted from square um to square mm.
    triangle.area_mm2 = static_cast<float>(static_cast<double>(lengthSquared(leg)) / 1000000.0 * 0.5);
    // The curve joins the midpoints of the two edges it passes through, and such a line is half as
    // long as the third edge. From leg to leg the third edge is the hypotenuse, otherwise it is a
    // leg. With legs of 2 mm that makes about 1.41 mm from leg to leg and 1 mm between a leg and
    // the hypotenuse.
    const Point crossed =
        triangle.direction == Direction::ENTER_AC_EXIT_BC ? triangle.start_corner - triangle.end_corner : leg;
    triangle.realized_length = static_cast<float>(exactLengthMm(crossed) * 0.5);
    for (Triangle& child : triangle.children)
    {
        createTreeStatistics(child);
    }
}

void SierpinskiFill::createTreeRequestedLengths(SierpinskiTriangle& triangle)
{
    if (triangle.children.empty())
    {
        const coord_t min_x = std::min({triangle.right_corner.X, triangle.start_corner.X, triangle.end_corner.X});
        const coord_t min_y = std::min({triangle.right_corner.Y, triangle.start_corner.Y, triangle.end_corner.Y});
        const coord_t max_x = std::max({triangle.right_corner.X, triangle.start_corner.X, triangle.end_corner.X});
        const coord_t max_y = std::max({triangle.right_corner.Y, triangle.start_corner.Y, triangle.end_corner.Y});
        // The density is asked for the bounding box of the leaf, not for the triangle itself.
        const float density = density_source(AABB3D(Point3(min_x, min_y, 0), Point3(max_x, max_y, 1)));
        // Covered area divided by line width is a length: density 0.2 on 2 mm2 with a line width
        // of 400 um gives 0.2 * 2 / 0.4 = 1 mm.
        triangle.requested_length = density * triangle.area_mm2 / (static_cast<float>(line_width) / 1000.0f);
        return;
    }
    triangle.requested_length = 0;
    triangle.children_realized_length = 0;
    for (Triangle& child : triangle.children)
    {
        // The child must be finished first, because its requested length is itself a sum over its
        // own children. Only leaves ask for a density.
        createTreeRequestedLengths(child);
        triangle.requested_length += child.requested_length;
        triangle.children_realized_length += child.realized_length;
    }
}

// Starts from the root alone and refines until a pass changes nothing. Value moved by
// bubbleUpConstraintErrors can pay for a subdivision in the next pass, so moving errors counts as
// a change as well. The pass limit ends the loop if small transfers keep going.
void SierpinskiFill::createLowerBoundSequence()
{
    curve_sequence.clear();
    curve_sequence.push_back(&root_triangle);
    for (int pass = 1; pass <= max_lower_bound_passes; ++pass)
    {
        bool changed = subdivideAll();
        if (diffuse_constraint_errors)
        {
            // The call stands left of || so that it runs even when subdivideAll has already
            // changed something.
            changed = bubbleUpConstraintErrors() || changed;
        }
        if (!changed)
        {
            logDebug("Finished after %i iterations, with a max depth of %i.\n", pass, depth_limit);
            return;
        }
    }
}

// Takes a snapshot of the sequence, grouped by depth and in curve order within each depth. Callers
// insert and erase nodes while walking it, which works only if Sequence keeps the iterators to its
// other elements valid, as a linked list does.
std::vector<std::vector<SierpinskiFill::Sequence::iterator>> SierpinskiFill::getDepthOrdered()
{
    std::vector<std::vector<Sequence::iterator>> result(static_cast<size_t>(std::max(0, depth_limit) + 1));
    for (Sequence::iterator it = curve_sequence.begin(); it != curve_sequence.end(); ++it)
    {
        const size_t depth = static_cast<size_t>((*it)->depth);
        if (depth >= result.size())
        {
            result.resize(depth + 1);
        }
        result[depth].push_back(it);
    }
    return result;
}

// True for a node entered through its hypotenuse while the node before it is shallower.
// Subdividing such a node alone would put its children at least two levels below that neighbour.
bool SierpinskiFill::isConstrainedBackward(Sequence::iterator it) const
{
    if (it == curve_sequence.begin())
    {
        return false;
    }
    const Triangle& node = **it;
    return node.direction == Direction::ENTER_AB_EXIT_BC && (*std::prev(it))->depth < node.depth;
}

// The mirror image of isConstrainedBackward, for a node left through its hypotenuse towards a
// shallower successor.
bool SierpinskiFill::isConstrainedForward(Sequence::iterator it) const
{
    const Sequence::iterator next = std::next(it);
    if (next == curve_sequence.end())
    {
        return false;
    }
    const Triangle& node = **it;
    return node.direction == Direction::ENTER_AC_EXIT_AB && (*next)->depth < node.depth;
}

// Summing over the range lets the surplus of one node pay for the shortage of the other: 0.3 and
// -0.2 give 0.1, so the two together can afford their children.
float SierpinskiFill::getSubdivisionError(Sequence::iterator begin, Sequence::iterator end) const
{
    float result = 0;
    for (Sequence::iterator it = begin; it != end; ++it)
    {
        result += (*it)->getSubdivisionError();
    }
    return result;
}

// Nodes that meet at a hypotenuse are treated as one range. The later node of the pair stands for
// both, so a node entered through its hypotenuse takes in its predecessor; any other node is a
// range of its own.
SierpinskiFill::Sequence::iterator SierpinskiFill::rangeBegin(Sequence::iterator it)
{
    if ((*it)->direction != Direction::ENTER_AB_EXIT_BC || it == curve_sequence.begin())
    {
        return it;
    }
    const Sequence::iterator previous = std::prev(it);
    LAMIRA_ASSERT((*previous)->depth <= (*it)->depth && "a hypotenuse neighbour is never deeper");
    return previous;
}

// Makes one pass over a snapshot, shallow nodes first. Children created here are not in the
// snapshot and wait for the next pass. A predecessor pulled in by rangeBegin is no deeper and
// stands earlier on the curve, so it has already been visited and its erased iterator is not used
// again.
bool SierpinskiFill::subdivideAll()
{
    bool changed = false;
    for (const std::vector<Sequence::iterator>& nodes : getDepthOrdered())
    {
        for (const Sequence::iterator it : nodes)
        {
            const Triangle& node = **it;
            if (node.direction == Direction::ENTER_AC_EXIT_AB && std::next(it) != curve_sequence.end())
            {
                continue; // decided together with its successor
            }
            const Sequence::iterator begin = rangeBegin(it);
            const Sequence::iterator end = std::next(it);
            const bool constrained = isConstrainedBackward(begin) || isConstrainedForward(it);
            if (node.depth < depth_limit && !node.children.empty() && getSubdivisionError(begin, end) >= 0 &&
                !constrained)
            {
                subdivide(begin, end, true);
                changed = true;
            }
        }
    }
    return changed;
}

// Hands the surplus of a node to the shallower neighbour at its hypotenuse, which may then afford
// the subdivision that the deeper node has to wait for. The deepest nodes go first, so value
// received by a shallower node can move on within the same sweep.
bool SierpinskiFill::bubbleUpConstraintErrors()
{
    bool changed = false;
    std::vector<std::vector<Sequence::iterator>> depth_ordered = getDepthOrdered();
    for (auto nodes = depth_ordered.rbegin(); nodes != depth_ordered.rend(); ++nodes)
    {
        for (const Sequence::iterator it : *nodes)
        {
            Triangle& node = **it;
            const float value_error = node.getValueError();
            const Sequence::iterator next = std::next(it);
            if (node.direction == Direction::ENTER_AC_EXIT_AB && next != curve_sequence.end())
            {
                if (value_error > allowed_length_error && (*next)->depth < node.depth)
                {
                    // The two sides of a border change by opposite amounts, so their sum is kept:
                    // a surplus of 0.2 lowers error_right here by 0.2 and raises the neighbour's
                    // error_left by 0.2.
                    node.error_right -= value_error;
                    (*next)->error_left += value_error;
                    changed = true;
                }
                continue;
            }
            if (it != curve_sequence.begin() && node.direction == Direction::ENTER_AB_EXIT_BC &&
                (*std::prev(it))->depth < node.depth && value_error > allowed_length_error)
            {
                node.error_left -= value_error;
                (*std::prev(it))->error_right += value_error;
                changed = true;
            }
        }
    }
    return changed;
}

// Replaces the nodes in [begin, end) by their children and returns the last child inserted. With
// move_errors, surplus first goes back to the neighbours, the outer errors pass to the outermost
// children, and the children then even out their values among themselves. Without it, the
// children's errors stay untouched.
SierpinskiFill::Sequence::iterator SierpinskiFill::subdivide(Sequence::iterator begin, Sequence::iterator end,
                                                             bool move_errors)
{
    if (move_errors)
    {
        redistributeLeftoverErrors(begin, end, true);
        Triangle& first = **begin;
        Triangle& last = **std::prev(end);
        LAMIRA_ASSERT(!first.children.empty() && !last.children.empty() && "cannot subdivide node with no children!");
        // The neighbours outside the range still hold the opposite amounts, so these errors must
        // live on in the children that now touch them.
        first.children.front().error_left += first.error_left;
        last.children.back().error_right += last.error_right;
    }
    Sequence::iterator first_child = end;
    Sequence::iterator last_child = end;
    for (Sequence::iterator it = begin; it != end;)
    {
        Triangle& node = **it;
        LAMIRA_ASSERT(!node.children.empty() && "cannot subdivide node with no children!");
        for (Triangle& child : node.children)
        {
            // Inserting before the node keeps the children in curve order; the node itself is
            // erased only after its last child is in.
            last_child = curve_sequence.insert(it, &child);
            if (first_child == end)
            {
                first_child = last_child;
            }
        }
        it = curve_sequence.erase(it);
    }
    if (move_errors)
    {
        balanceErrors(first_child, end);
    }
    return last_child;
}

// Returns value that the range received from its neighbours but does not need. The need is
// measured against the children's length before a subdivision, or against the nodes' own length
// when settling.
void SierpinskiFill::redistributeLeftoverErrors(Sequence::iterator begin, Sequence::iterator end, bool against_children)
{
    if (begin == end)
    {
        return;
    }
    for (Sequence::iterator it = begin; std::next(it) != end; ++it)
    {
        Triangle& previous = **it;
        Triangle& next = **std::next(it);
        const float er = previous.error_right;
        const float el = next.error_left;
        if (std::fabs(er + el) > allowed_length_error)
        {
            logWarning("Nodes aren't balanced! er: %f next el: %f\n", er, el);
        }
        const float moved = el > er ? -er : er;
        previous.error_right = er - moved;
        next.error_left = el + moved;
    }

    float leftover = 0;
    for (Sequence::iterator it = begin; it != end; ++it)
    {
        leftover += against_children ? (*it)->getSubdivisionError() : (*it)->getValueError();
    }
    if (leftover < allowed_length_error)
    {
        if (against_children && leftover < -allowed_length_error)
        {
            logWarning("redistributeLeftoverErrors shouldn't be called if the node isn't to be subdivided. Total "
                       "error: %f\n",
                       leftover);
        }
        return;
    }

    Triangle& first = **begin;
    Triangle& last = **std::prev(end);
    // At either end of the sequence there is no neighbour, and nothing can be returned on that
    // side.
    Triangle* before = begin == curve_sequence.begin() ? nullptr : *std::prev(begin);
    Triangle* after = end == curve_sequence.end() ? nullptr : *end;
    if (before != nullptr && after != nullptr && first.error_left > allowed_length_error &&
        last.error_right > allowed_length_error)
    {
        // Both sides gave value, so both get some back in proportion, and never more than they
        // gave. With 0.3 from the left, 0.1 from the right and a leftover of 0.2, the left gets
        // 0.2 * 0.3 / 0.4 = 0.15 and the right 0.05.
        const float total = last.error_right + first.error_left;
        const float moved = std::min(total, leftover);
        const float moved_left = moved * first.error_left / total;
        const float moved_right = last.error_right * moved / total;
        first.error_left -= moved_left;
        before->error_right += moved_left;
        last.error_right -= moved_right;
        after->error_left += moved_right;
        return;
    }
    if (before != nullptr && first.error_left > allowed_length_error)
    {
        const float moved = std::min(first.error_left, leftover);
        first.error_left -= moved;
        before->error_right += moved;
        return;
    }
    if (after != nullptr && last.error_right > allowed_length_error)
    {
        const float moved = std::min(last.error_right, leftover);
        last.error_right -= moved;
        after->error_left += moved;
    }
}

// Lets the nodes with surplus value pay for those that fall short, so that a freshly subdivided
// range has no node below its realized length if the total allows it. Sorting by value error puts
// the nodes in need first; energy is the sum of what they lack.
void SierpinskiFill::balanceErrors(Sequence::iterator begin, Sequence::iterator end)
{
    const std::vector<Triangle*> nodes(begin, end);
    std::vector<float> compensation(nodes.size(), 0.0f);
    std::vector<size_t> order(nodes.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(),
              [&nodes](size_t a, size_t b) { return nodes[a]->getValueError() < nodes[b]->getValueError(); });

    float energy = 0;
    size_t first_surplus = 0;
    for (; first_surplus < order.size(); ++first_surplus)
    {
        const float value_error = nodes[order[first_surplus]]->getValueError();
        if (value_error >= 0)
        {
            break;
        }
        compensation[order[first_surplus]] = -value_error;
        energy -= value_error;
    }
    if (first_surplus == order.size())
    {
        if (energy > allowed_length_error)
        {
            logWarning("total_remaining: %f should be > %f\n", 0.0, energy);
        }
        return;
    }
    if (energy == 0)
    {
        return;
    }
    float total_remaining = 0;
    for (size_t i = first_surplus; i < order.size(); ++i)
    {
        total_remaining += nodes[order[i]]->getValueError();
    }
    if (total_remaining < energy - allowed_length_error)
    {
        logWarning("total_remaining: %f should be > %f\n", total_remaining, energy);
    }
    if (std::fabs(total_remaining) < 0.0001f)
    {
        return;
    }
    float taken = 0;
    for (size_t i = first_surplus; i < order.size(); ++i)
    {
        // Each node pays in proportion to its surplus: for value errors -0.3, 0.2 and 0.4 the
        // energy is 0.3 and the surplus 0.6, so the last two pay 0.1 and 0.2.
        const float amount = nodes[order[i]]->getValueError() * energy / total_remaining;
        compensation[order[i]] = -amount;
        taken += amount;
    }
    if (std::fabs(taken - energy) > allowed_length_error)
    {
        logWarning("Redistribution didn't distribute well!! added %f subtracted %f\n", energy, taken);
    }
    // Value can only travel between neighbours, so the compensations are turned into a running
    // carry across each border. Compensations 0.3, -0.1 and -0.2 give the carries 0.3, 0.2 and 0:
    // the first node gets 0.3 on its right, the second -0.3 on its left and 0.2 on its right, the
    // third -0.2 on its left. A final carry of 0 means that nothing leaks out of the range.
    float carry = 0;
    for (size_t i = 0; i < nodes.size(); ++i)
    {
        nodes[i]->error_left -= carry;
        carry += compensation[i];
        nodes[i]->error_right += carry;
    }
    if (carry >= allowed_length_error)
    {
        logWarning("Redistribution left %f unbalanced after the last node\n", carry);
    }
}

// Once the lower bound is fixed, each node gives back what exceeds its own realized length, as far
// as it came from a neighbour. Each node is a range of its own here.
void SierpinskiFill::settleErrors()
{
    for (const std::vector<Sequence::iterator>& nodes : getDepthOrdered())
    {
        for (const Sequence::iterator it : nodes)
        {
            redistributeLeftoverErrors(it, std::next(it), false);
        }
    }
}

// Walks the curve once and rounds each decision, carrying the rounding error on to the next one
// when dither is set. Without dither the carried error stays 0 and each decision stands alone.
void SierpinskiFill::diffuseError()
{
    int pair_constrained_nodes = 0;
    int constrained_nodes = 0;
    int unconstrained_nodes = 0;
    int subdivided_nodes = 0;
    float carried_error = 0;
    for (Sequence::iterator it = curve_sequence.begin(); it != curve_sequence.end();)
    {
        const Triangle& triangle = **it;
        const float value =
            triangle.requested_length + (dither_with_errors ? triangle.error_left + triangle.error_right : 0.0f);
        if (triangle.direction == Direction::ENTER_AC_EXIT_AB && std::next(it) != curve_sequence.end())
        {
            ++pair_constrained_nodes;
            ++it;
            continue;
        }
        const Sequence::iterator begin = rangeBegin(it);
        const Sequence::iterator end = std::next(it);
        bool constrained = false;
        for (Sequence::iterator in_range = begin; in_range != end; ++in_range)
        {
            constrained = constrained || isConstrainedBackward(in_range) || isConstrainedForward(in_range);
        }
        ++(constrained ? constrained_nodes : unconstrained_nodes);
        // Halfway between keeping the node and subdividing it. For a single node with realized
        // length 1.0, children's length 1.7, value 1.2 and carried error 0.2, the threshold is
        // 1.35 and 1.2 - 1.35 + 0.2 = 0.05, so it is subdivided and the carried error becomes 0.2
        // + 1.2 - 1.7 = -0.3.
        const float threshold = (triangle.realized_length + triangle.children_realized_length) * 0.5f;
        if (!constrained && !triangle.children.empty() && value - threshold + carried_error >= 0)
        {
            ++subdivided_nodes;
            // Continuing behind the last child means that new children are not considered again,
            // so this walk adds at most one level. The reference triangle stays usable, because
            // only the pointer was erased and the node still lives in the tree.
            it = std::next(subdivide(begin, end, false));
            if (dither)
            {
                carried_error += value - triangle.children_realized_length;
            }
            continue;
        }
        it = end;
        if (dither)
        {
            carried_error += value - triangle.realized_length;
        }
    }
    logDebug("pair_constrained_nodes: %i, constrained_nodes: %i, unconstrained_nodes: %i, subdivided_nodes: %i\n",
             pair_constrained_nodes, constrained_nodes, unconstrained_nodes, subdivided_nodes);
}

// Only logs. It has to run before diffuseError, which may round up and subdivide a node whose
// value does not cover its children.
void SierpinskiFill::checkLowerBoundValues() const
{
    for (const Triangle* node : curve_sequence)
    {
        const float value_error = node->getValueError();
        if (value_error < -allowed_length_error)
        {
            logError("Node is subdivided without the appropriate value! value_error: %f from base %f el: %f er: %f, "
                     "while the realized_length = %f\n",
                     value_error, node->requested_length, node->error_left, node->error_right, node->realized_length);
        }
    }
}

// Checks the bookkeeping of the errors: nothing may enter or leave at the ends of the curve, and
// the errors on the two sides of each border must cancel out. Problems are logged and reported in
// the result; nothing is repaired.
bool SierpinskiFill::debugCheck(bool check_values) const
{
    bool consistent = true;
    // front(), back() and the std::next in the loop need at least one node.
    if (curve_sequence.empty())
    {
        return consistent;
    }
    if (std::fabs(curve_sequence.front()->error_left) > allowed_length_error)
    {
        logWarning("First node has error left!\n");
        consistent = false;
    }
    if (std::fabs(curve_sequence.back()->error_right) > allowed_length_error)
    {
        logWarning("Last node has error right!\n");
        consistent = false;
    }
    for (Sequence::const_iterator it = curve_sequence.begin(); std::next(it) != curve_sequence.end(); ++it)
    {
        const Triangle& node = **it;
        const Triangle& next = **std::next(it);
        if (std::fabs(node.error_right + next.error_left) > allowed_length_error)
        {
            logWarning("Consecutive nodes in fractal don't have the same error! er: %f , nel: %f\n", node.error_right,
                       next.error_left);
            consistent = false;
        }
        if (check_values && node.getValueError() < -allowed_length_error)
        {
            logWarning("Fractal node shouldn't have been subdivided!\n");
            consistent = false;
        }
    }
    return consistent;
}

// Draws the triangles that the curve passes through at present, not the whole tree and not the
// curve itself.
void SierpinskiFill::debugOutput(SVG& svg) const
{
    svg.writePolygon(fractal_box.toPolygon(), SVG::Color::RED, 1.0f);
    for (const Triangle* triangle : curve_sequence)
    {
        svg.writeLine(triangle->start_corner, triangle->end_corner, SVG::Color::GRAY, 1.0f);
        svg.writeLine(triangle->start_corner, triangle->right_corner, SVG::Color::GRAY, 1.0f);
        svg.writeLine(triangle->end_corner, triangle->right_corner, SVG::Color::GRAY, 1.0f);
    }
}

} // namespace lamira
