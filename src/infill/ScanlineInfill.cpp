// The scanline pass shared by every pattern made of parallel straight lines.
#include "infill.h"

#include <algorithm>

#include "infill/ZigzagConnectorProcessor.h"
#include "utils/assertion.h"

namespace lamira
{

namespace
{

constexpr coord_t gap_margin = 15; // um between a gap area and the edge of the infill next to it

/// Where one scanline crosses an edge of the filled area (rotated frame); edge i ends at vertex i.
struct Crossing
{
    Point point;
    size_t polygon_index;
    size_t edge_index;
};

/// The number of the last scanline at or below x: floor((x - shift) / spacing).
int scanlineIndex(coord_t x, coord_t shift, coord_t spacing)
{
    // Integer division cuts towards zero, so negative distances need their own branch: with
    // spacing 400, -1 gives 0 / 400 - 1 = -1, -400 gives -399 / 400 - 1 = -1 and -401 gives -400 /
    // 400 - 1 = -2.
    const coord_t relative = x - shift;
    if (relative >= 0)
    {
        return static_cast<int>(relative / spacing);
    }
    return static_cast<int>((relative + 1) / spacing - 1);
}

/// The shift reduced into (0, spacing]: 0 stays 0, a negative shift -s becomes spacing - (s mod spacing).
coord_t normalisedShift(coord_t shift, coord_t spacing)
{
    // The % operator keeps the sign of its left operand, hence the split: -100 with spacing 400
    // becomes 400 - 100 = 300. A negative multiple such as -400 gives the full 400, which places
    // the same set of scanlines as 0.
    if (shift >= 0)
    {
        return shift % spacing;
    }
    return spacing - ((-shift) % spacing);
}

/// The y where the scanline at x crosses the edge previous -> current (which is not parallel to it).
coord_t crossingY(const Point& previous, const Point& current, coord_t x)
{
    // Multiplying before dividing keeps the precision of integer arithmetic: edge (0, 0) -> (300,
    // 100) at x = 100 gives 100 + (-200 * -100) / -300 = 100 - 66 = 34.
    return current.Y + (x - current.X) * (previous.Y - current.Y) / (previous.X - current.X);
}

/// All scanlines of one pass: the y lists that become lines and the crossings that become records.
struct ScanlineCuts
{
    int min_idx;
    // The entry for min_idx stays empty, because that scanline lies at or left of the smallest X
    // and an edge only counts scanlines right of its lower X. That is why crossing_list can leave
    // it out and is indexed one lower.
    std::vector<std::vector<coord_t>> cut_list;       //!< scanlines min_idx .. max_idx
    std::vector<std::vector<Crossing>> crossing_list; //!< scanlines min_idx + 1 .. max_idx

    ScanlineCuts(int min_idx, int max_idx)
        : min_idx(min_idx), cut_list(static_cast<size_t>(max_idx - min_idx + 1)),
          crossing_list(static_cast<size_t>(max_idx - min_idx))
    {
    }

    void add(int scanline_idx, const Crossing& crossing)
    {
        const size_t list_idx = static_cast<size_t>(scanline_idx - min_idx);
        LAMIRA_ASSERT(scanline_idx > min_idx && list_idx < cut_list.size() &&
                      "reading infill cutlist index out of bounds!");
        cut_list[list_idx].push_back(crossing.point.Y);
        crossing_list[list_idx - 1].push_back(crossing);
    }
};

} // namespace

// Works in a rotated frame in which the scanlines are vertical. It walks the polygons edge by
// edge, collecting crossings while feeding the processor, then turns them into records in
// edge_crossings and, through addLineInfill, into lines rotated back.
void Infill::generateLinearBasedInfill(int offset, Polygons& result, int spacing, const PointMatrix& rotation,
                                       ZigzagConnectorProcessor& processor, bool joined_zigzags, coord_t added_shift)
{
    if (spacing <= 0 || outline.empty())
    {
        return;
    }
    if (offset != 0 && gap_output != nullptr)
    {
        // With offset -400 and line width 400 this is -400 + 200 + 15 = -185: a ring 185 wide
        // inside the outline becomes gap area, ending 15 short of the infill edge at 200.
        const coord_t gap_offset = offset + line_width / 2 + gap_margin;
        gap_output->add(outline.difference(outline.offset(static_cast<int>(gap_offset), ClipperLib::jtMiter, 1.2)));
    }
    Polygons area = outline.offset(static_cast<int>(offset + overlap), ClipperLib::jtMiter, 1.2);
    if (area.empty())
    {
        return;
    }
    // Several families of one request share the records, so the lists only ever grow here.
    if (edge_crossings.size() < area.size())
    {
        edge_crossings.resize(area.size());
    }
    area.applyMatrix(rotation);

    const coord_t shift = normalisedShift(scan_shift + added_shift, spacing);
    const AABB boundary(area);
    ScanlineCuts cuts(scanlineIndex(boundary.min.X, shift, spacing), scanlineIndex(boundary.max.X, shift, spacing));

    for (size_t poly_idx = 0; poly_idx < area.size(); ++poly_idx)
    {
        ConstPolygonRef polygon = area[static_cast<unsigned int>(poly_idx)];
        if (polygon.empty())
        {
            continue;
        }
        if (edge_crossings[poly_idx].size() < polygon.size())
        {
            edge_crossings[poly_idx].resize(polygon.size());
        }
        // Starting at the last vertex makes edge 0 the closing edge. The processor gets that
        // vertex twice, as the first and the last one, and receives the crossings of an edge
        // between its two vertices, in walking order.
        Point previous = polygon.back();
        processor.registerVertex(previous);
        for (size_t vertex_idx = 0; vertex_idx < polygon.size(); ++vertex_idx)
        {
            const Point& current = polygon[static_cast<unsigned int>(vertex_idx)];
            // An edge parallel to the scanlines would make crossingY divide by zero.
            if (previous.X != current.X)
            {
                const bool upward = previous.X < current.X;
                // Both directions count the scanlines in (lower X, higher X], so a vertex exactly
                // on a scanline is counted consistently by its two edges and every scanline gets
                // an even number of crossings. With spacing 400 and shift 0, an edge from X 100 to
                // 800 reports 1, 2 and the reverse edge reports 2, 1.
                const int from =
                    upward ? scanlineIndex(previous.X, shift, spacing) + 1 : scanlineIndex(previous.X, shift, spacing);
                const int to =
                    upward ? scanlineIndex(current.X, shift, spacing) : scanlineIndex(current.X, shift, spacing) + 1;
                const int step = upward ? 1 : -1;
                for (int scanline_idx = from; upward ? scanline_idx <= to : scanline_idx >= to; scanline_idx += step)
                {
                    const coord_t x = static_cast<coord_t>(scanline_idx) * spacing + shift;
                    const Point crossing(x, crossingY(previous, current, x));
                    cuts.add(scanline_idx, Crossing{crossing, poly_idx, vertex_idx});
                    processor.registerScanlineSegmentIntersection(crossing, scanline_idx);
                }
            }
            processor.registerVertex(current);
            previous = current;
        }
        processor.registerPolyFinished();
    }

    for (std::vector<Crossing>& crossings : cuts.crossing_list)
    {
        // Once sorted by Y, crossings 0 and 1, 2 and 3 and so on bound the spans inside the area.
        std::sort(crossings.begin(), crossings.end(),
                  [](const Crossing& a, const Crossing& b) { return a.point.Y < b.point.Y; });
        for (size_t i = 0; i + 1 < crossings.size(); i += 2)
        {
            const Crossing& first = crossings[i];
            const Crossing& second = crossings[i + 1];
            const Point start = rotation.unapply(first.point);
            const Point end = rotation.unapply(second.point);
            // A scanline that only touches a corner yields two equal crossings and no segment.
            if (start == end)
            {
                continue;
            }
            InfillLineSegment* segment = new InfillLineSegment(start, first.edge_index, first.polygon_index, end,
                                                               second.edge_index, second.polygon_index);
            // Both edges get the same pointer, so the segment must be deleted only once.
            edge_crossings[first.polygon_index][first.edge_index].push_back(segment);
            edge_crossings[second.polygon_index][second.edge_index].push_back(segment);
        }
    }

    if (cuts.cut_list.empty() || (cuts.cut_list.size() == 1 && joined_zigzags && cuts.cut_list[0].size() <= 2))
    {
        return;
    }
    addLineInfill(result, rotation, cuts.min_idx, spacing, boundary, cuts.cut_list, shift);
}

void Infill::addLineInfill(Polygons& result, const PointMatrix& rotation, int scanline_min_idx, int spacing,
                           AABB boundary, std::vector<std::vector<coord_t>>& cut_list, coord_t shift)
{
    // In this case no line is output here; the spans are kept only as records in edge_crossings.
    const bool lines_get_connected =
        connect_line_ends && fill_pattern != EFillMethod::Zigzag && fill_pattern != EFillMethod::Lines;
    coord_t x = shift + static_cast<coord_t>(scanline_min_idx) * spacing;
    // x and i advance together. A scanline exactly on the right boundary gets no line.
    for (size_t i = 0; x < boundary.max.X && i < cut_list.size(); ++i, x += spacing)
    {
        std::vector<coord_t>& cuts = cut_list[i];
        std::sort(cuts.begin(), cuts.end());
        for (size_t pair_idx = 0; pair_idx + 1 < cuts.size(); pair_idx += 2)
        {
            const coord_t y0 = cuts[pair_idx];
            const coord_t y1 = cuts[pair_idx + 1];
            // Spans shorter than a fifth of the line width are dropped: at width 400, 79 goes and
            // 80 stays.
            if (y1 - y0 < line_width / 5 || lines_get_connected)
            {
                continue;
            }
            result.addLine(rotation.unapply(Point(x, y0)), rotation.unapply(Point(x, y1)));
        }
    }
}

// Clips the input as open paths against the outline, which Clipper can only return through a
// PolyTree. Only the first two points of a piece are used, so each input path has to be a straight
// two-point segment.
void Infill::addLineSegmentsInfill(Polygons& result, Polygons& input)
{
    ClipperLib::Clipper clipper;
    clipper.AddPaths(input.paths, ClipperLib::ptSubject, false);
    clipper.AddPaths(outline.paths, ClipperLib::ptClip, true);
    ClipperLib::PolyTree tree;
    clipper.Execute(ClipperLib::ctIntersection, tree, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd);
    ClipperLib::Paths pieces;
    ClipperLib::OpenPathsFromPolyTree(tree, pieces);
    for (const ClipperLib::Path& piece : pieces)
    {
        if (piece.size() >= 2)
        {
            result.addLine(piece[0], piece[1]);
        }
    }
}

} // namespace lamira
