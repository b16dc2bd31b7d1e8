// Offsets, booleans and the splitting of areas into parts, all through Clipper.
#include "utils/polygon.h"

#include "utils/outsetCover.h"

namespace lamira
{

namespace
{

constexpr double arc_tolerance = Polygons::arc_tolerance;
constexpr double default_miter_limit = 1.2;
constexpr int convex_hull_outset = 100000; // um: fills concavities narrower than about 200 mm

// Both operands use the same fill rule and are taken as closed paths. With empty clip_paths a
// ctUnion becomes a self-union of subject, which is how unionPolygons() and processEvenOdd() use
// it. The result is a flat list in which holes are paths of their own.
Polygons clip(const ClipperLib::Paths& subject, const ClipperLib::Paths& clip_paths, ClipperLib::ClipType clip_type,
              ClipperLib::PolyFillType fill_type)
{
    Polygons result;
    ClipperLib::Clipper clipper;
    clipper.AddPaths(subject, ClipperLib::ptSubject, true);
    clipper.AddPaths(clip_paths, ClipperLib::ptClip, true);
    clipper.Execute(clip_type, result.paths, fill_type, fill_type);
    return result;
}

/// The self-union of paths into a tree, with the given fill rule.
void unionIntoTree(const ClipperLib::Paths& paths, ClipperLib::PolyFillType fill_type, ClipperLib::PolyTree& tree)
{
    // For closed paths the levels of the tree alternate: children of the root are outlines, their
    // children are holes, and children of a hole are outlines again. The recursive helpers below
    // take two levels per call and rely on this.
    ClipperLib::Clipper clipper;
    clipper.AddPaths(paths, ClipperLib::ptSubject, true);
    clipper.Execute(ClipperLib::ctUnion, tree, fill_type, fill_type);
}

Polygons offsetPaths(const ClipperLib::Paths& paths, int distance, ClipperLib::JoinType join_type,
                     ClipperLib::EndType end_type, double miter_limit)
{
    Polygons result;
    ClipperLib::ClipperOffset offsetter(miter_limit, arc_tolerance);
    offsetter.AddPaths(paths, join_type, end_type);
    offsetter.Execute(result.paths, distance);
    return result;
}

void flattenChildren(ClipperLib::PolyNode& node, Polygons& result)
{
    for (ClipperLib::PolyNode* child : node.Childs)
    {
        // Only the contour is moved out; the child keeps its Childs, so the recursion on it still
        // works. Afterwards the tree holds no usable contours.
        result.paths.push_back(std::move(child->Contour));
        flattenChildren(*child, result);
    }
}

/// Each outline below node becomes a part with its holes; parts inside holes are appended first.
void splitNodeIntoParts(ClipperLib::PolyNode& node, std::vector<PolygonsPart>& result)
{
    for (ClipperLib::PolyNode* outline : node.Childs)
    {
        PolygonsPart part;
        part.reserve(outline->Childs.size() + 1);
        // The outline goes in before its holes, so the first path of a part is its outer boundary.
        part.paths.push_back(std::move(outline->Contour));
        for (ClipperLib::PolyNode* hole : outline->Childs)
        {
            part.paths.push_back(std::move(hole->Contour));
            // The recursion appends finished parts to result while this part is still local. For
            // outline A with hole B around island C, the result is {C} and then {A, B}.
            splitNodeIntoParts(*hole, result);
        }
        result.push_back(std::move(part));
    }
}

/// Each outline below node becomes an index list of the view; its polygons go to reordered.
void splitNodeIntoPartsView(ClipperLib::PolyNode& node, Polygons& reordered, PartsView& view)
{
    for (ClipperLib::PolyNode* outline : node.Childs)
    {
        // The part is addressed by index because the recursion below also appends to view.parts,
        // and a reallocation there would invalidate a reference. Unlike in splitNodeIntoParts, an
        // enclosing part comes before the parts inside its holes.
        const size_t part_idx = view.parts.size();
        view.parts.emplace_back();
        view.parts[part_idx].push_back(static_cast<unsigned int>(reordered.size()));
        reordered.paths.push_back(std::move(outline->Contour));
        for (ClipperLib::PolyNode* hole : outline->Childs)
        {
            // The size before the push is the index the hole is about to get. Indices of one part
            // need not be consecutive: outline A with holes B and D, and island C in B, is stored
            // as A, B, C, D and gives the parts {0, 1, 3} and {2}.
            view.parts[part_idx].push_back(static_cast<unsigned int>(reordered.size()));
            reordered.paths.push_back(std::move(hole->Contour));
            splitNodeIntoPartsView(*hole, reordered, view);
        }
    }
}

/// keep_outlines: every outline and the non-empty holes; otherwise: the empty holes of the top outlines.
void collectByHoleContent(ClipperLib::PolyNode& node, bool keep_outlines, Polygons& result)
{
    for (ClipperLib::PolyNode* outline : node.Childs)
    {
        if (keep_outlines)
        {
            result.paths.push_back(std::move(outline->Contour));
        }
        for (ClipperLib::PolyNode* hole : outline->Childs)
        {
            const bool hole_has_content = hole->ChildCount() > 0;
            // With keep_outlines set, holes without children are skipped, which fills them.
            // Without it, holes with children are skipped and not descended into, so empty holes
            // of islands further in are not collected.
            if (hole_has_content != keep_outlines)
            {
                continue;
            }
            result.paths.push_back(std::move(hole->Contour));
            collectByHoleContent(*hole, keep_outlines, result);
        }
    }
}

Polygons collectByHoleContent(const ClipperLib::Paths& paths, bool keep_outlines)
{
    ClipperLib::PolyTree tree;
    unionIntoTree(paths, ClipperLib::pftEvenOdd, tree);
    Polygons result;
    collectByHoleContent(tree, keep_outlines, result);
    return result;
}

} // namespace

Polygons ConstPolygonRef::offset(int distance, ClipperLib::JoinType join_type, double miter_limit) const
{
    // A zero distance returns the path as it is, without the cleaning that a pass through Clipper
    // brings.
    if (distance == 0)
    {
        Polygons result;
        result.add(*this);
        return result;
    }
    Polygons result;
    ClipperLib::ClipperOffset offsetter(miter_limit, arc_tolerance);
    offsetter.AddPath(*path, join_type, ClipperLib::etClosedPolygon);
    offsetter.Execute(result.paths, distance);
    return result;
}

Polygons ConstPolygonRef::intersection(const ConstPolygonRef& other) const
{
    Polygons result;
    ClipperLib::Clipper clipper;
    clipper.AddPath(*path, ClipperLib::ptSubject, true);
    clipper.AddPath(*other, ClipperLib::ptClip, true);
    clipper.Execute(ClipperLib::ctIntersection, result.paths, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd);
    return result;
}

// Both sets are added as subjects and united under the non-zero rule, so an area covered by two
// outlines of the same winding stays filled, while a hole of opposite winding cancels its outline
// to 0 and stays open.
Polygons Polygons::unionPolygons(const Polygons& other) const
{
    Polygons result;
    ClipperLib::Clipper clipper;
    clipper.AddPaths(paths, ClipperLib::ptSubject, true);
    clipper.AddPaths(other.paths, ClipperLib::ptSubject, true);
    clipper.Execute(ClipperLib::ctUnion, result.paths, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
    return result;
}

Polygons Polygons::unionPolygons() const
{
    return clip(paths, ClipperLib::Paths(), ClipperLib::ctUnion, ClipperLib::pftNonZero);
}

// Areas covered an even number of times become empty. Where two outlines of the same winding
// overlap the count is 2, so the overlap turns into a hole here, whereas unionPolygons() fills it.
Polygons Polygons::processEvenOdd() const
{
    return clip(paths, ClipperLib::Paths(), ClipperLib::ctUnion, ClipperLib::pftEvenOdd);
}

// Even-odd applies to each operand by itself: where polygons within one operand overlap, the
// doubly covered area counts as outside. Unite such input first. The same holds for difference().
Polygons Polygons::intersection(const Polygons& other) const
{
    return clip(paths, other.paths, ClipperLib::ctIntersection, ClipperLib::pftEvenOdd);
}

Polygons Polygons::difference(const Polygons& other) const
{
    return clip(paths, other.paths, ClipperLib::ctDifference, ClipperLib::pftEvenOdd);
}

Polygons Polygons::intersectionPolyLines(const Polygons& polygons) const
{
    ClipperLib::Clipper clipper;
    // The false marks the subject paths as open lines. Clipper returns open paths only through a
    // PolyTree, hence the detour over a tree that is then flattened.
    clipper.AddPaths(paths, ClipperLib::ptSubject, false);
    clipper.AddPaths(polygons.paths, ClipperLib::ptClip, true);
    ClipperLib::PolyTree tree;
    clipper.Execute(ClipperLib::ctIntersection, tree, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd);
    return toPolygons(tree);
}

Polygons Polygons::offset(int distance, ClipperLib::JoinType join_type, double miter_limit) const
{
    if (distance == 0)
    {
        return *this;
    }
    // Uniting first makes overlapping polygons move as one shape; offset separately, a negative
    // distance would pull each away from its own edges inside the overlap. The zero case above
    // returns before this, so overlaps survive there.
    return unionPolygons().offsetOfUnited(distance, join_type, miter_limit);
}

// Expects paths that are already united, and saves the union that offset() does first.
Polygons Polygons::offsetOfUnited(int distance, ClipperLib::JoinType join_type, double miter_limit) const
{
    if (distance == 0)
    {
        return *this;
    }
    return offsetPaths(paths, distance, join_type, ClipperLib::etClosedPolygon, miter_limit);
}

// The lines grow by distance to both sides and past their ends, so a distance of 200 turns a line
// into an area 400 wide.
Polygons Polygons::offsetOpenLines(int distance, ClipperLib::JoinType join_type) const
{
    return offsetPaths(paths, distance, join_type, ClipperLib::etOpenSquare, default_miter_limit);
}

Polygons Polygons::approxConvexHull(int extra_outset) const
{
    std::vector<Polygons> outsets;
    outsets.reserve(paths.size());
    for (const ClipperLib::Path& path : paths)
    {
        // Each path is outset on its own, so outsets[i] belongs to paths[i]; the loop below uses
        // left_out with the same index.
        outsets.push_back(ConstPolygonRef(path).offset(convex_hull_outset, ClipperLib::jtRound, default_miter_limit));
    }
    // The outsets that the others cover change nothing in their union, and leaving them out keeps it
    // from growing with the square of the polygons.
    const std::vector<bool> left_out = OutsetCover::leftOut(*this, outsets, convex_hull_outset, arc_tolerance);
    Polygons united;
    for (size_t poly_idx = 0; poly_idx < paths.size(); poly_idx++)
    {
        if (!left_out[poly_idx])
        {
            united.add(outsets[poly_idx]);
        }
    }
    // The inset takes back the outset and leaves extra_outset: with 1000, the offset is 1000 -
    // 100000 = -99000, a net growth of 1000. Gaps that closed in the union stay closed.
    return united.unionPolygons().offset(extra_outset - convex_hull_outset, ClipperLib::jtRound, default_miter_limit);
}

// Empties the contours of poly_tree, so the tree can't be used for a second conversion.
Polygons Polygons::toPolygons(ClipperLib::PolyTree& poly_tree)
{
    Polygons result;
    flattenChildren(poly_tree, result);
    return result;
}

std::vector<PolygonsPart> Polygons::splitIntoParts(bool union_all) const
{
    ClipperLib::PolyTree tree;
    // union_all merges overlapping polygons of the same winding into one part; without it their
    // overlap is cut out.
    unionIntoTree(paths, union_all ? ClipperLib::pftNonZero : ClipperLib::pftEvenOdd, tree);
    std::vector<PolygonsPart> result;
    splitNodeIntoParts(tree, result);
    return result;
}

PartsView Polygons::splitIntoPartsView(bool union_all)
{
    ClipperLib::PolyTree tree;
    unionIntoTree(paths, union_all ? ClipperLib::pftNonZero : ClipperLib::pftEvenOdd, tree);
    Polygons reordered;
    PartsView view(*this);
    splitNodeIntoPartsView(tree, reordered, view);
    // The indices in view count positions in reordered, so they fit this object only after this
    // move. The polygons are therefore changed as well as reordered, and indices taken before the
    // call no longer apply.
    paths = std::move(reordered.paths);
    view.indexParts();
    return view;
}

Polygons Polygons::getOutsidePolygons() const
{
    ClipperLib::PolyTree tree;
    unionIntoTree(paths, ClipperLib::pftEvenOdd, tree);
    Polygons result;
    result.reserve(tree.Childs.size());
    // Only the top level is read, so holes and the islands inside them are both left out.
    for (ClipperLib::PolyNode* outline : tree.Childs)
    {
        result.paths.push_back(std::move(outline->Contour));
    }
    return result;
}

Polygons Polygons::removeEmptyHoles() const
{
    return collectByHoleContent(paths, true);
}

// The contours come back as the holes they were in the tree, and only from outermost outlines.
Polygons Polygons::getEmptyHoles() const
{
    return collectByHoleContent(paths, false);
}

} // namespace lamira
