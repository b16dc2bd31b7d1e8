/*
 * Turns the walk along a polygon's outline into the pieces that connect scanlines. For one polygon
 * the caller reports vertices and scanline crossings in outline order, then calls
 * registerPolyFinished. Points collect in pending_points between crossings, and the next crossing
 * outputs or drops them; those up to the first crossing wait in leading_points until the end
 * closes the loop. Points stay in the rotated frame until checkAndAddZagConnectorLine turns them
 * back for output.
 */
#include "infill/ZigzagConnectorProcessor.h"

namespace lamira
{

ZigzagConnectorProcessor::ZigzagConnectorProcessor(const PointMatrix& rotation, Polygons& output, bool keep_end_pieces,
                                                   bool join_end_pieces, bool skip_zags, int zag_skip_period,
                                                   coord_t merge_distance)
    : rotation(rotation), output(output), keep_end_pieces(keep_end_pieces), join_end_pieces(join_end_pieces),
      skip_zags(skip_zags), zag_skip_period(zag_skip_period), merge_distance(merge_distance)
{
}

ZigzagConnectorProcessor::~ZigzagConnectorProcessor() = default;

void ZigzagConnectorProcessor::registerVertex(const Point& vertex)
{
    if (awaiting_first_crossing)
    {
        leading_points.push_back(vertex);
        return;
    }
    pending_points.push_back(vertex);
}

bool ZigzagConnectorProcessor::shouldAddCurrentConnector(int start_scanline, int end_scanline) const
{
    if (start_scanline != end_scanline && start_scanline % 2 == 0)
    {
        if (!skip_zags || zag_skip_period <= 0)
        {
            return true;
        }
        // For a step of one scanline k is the lower of the two: 4 to 5 gives 4, 4 to 3 gives 3.
        // With a period of 3 the first is kept and the second dropped.
        const int k = end_scanline > start_scanline ? start_scanline : start_scanline - 1;
        return k % zag_skip_period != 0;
    }
    return start_scanline == end_scanline && keep_end_pieces;
}

void ZigzagConnectorProcessor::registerScanlineSegmentIntersection(const Point& crossing, int scanline_idx)
{
    if (awaiting_first_crossing)
    {
        leading_points.push_back(crossing);
        awaiting_first_crossing = false;
        first_crossing_scanline = scanline_idx;
    }
    else if (shouldAddCurrentConnector(last_crossing_scanline, scanline_idx))
    {
        pending_points.push_back(crossing);
        addZagConnector(pending_points, last_crossing_scanline == scanline_idx);
    }
    pending_points.clear();
    pending_points.push_back(crossing);
    last_crossing_scanline = scanline_idx;
}

void ZigzagConnectorProcessor::registerPolyFinished()
{
    bool is_end_piece = false;
    bool add_closing_piece;
    if (awaiting_first_crossing || last_crossing_scanline == first_crossing_scanline)
    {
        is_end_piece = true;
        add_closing_piece = keep_end_pieces;
    }
    else
    {
        add_closing_piece = shouldAddCurrentConnector(last_crossing_scanline, first_crossing_scanline);
    }
    if (add_closing_piece)
    {
        // leading_points ends with the first crossing if there was one, so the piece runs from the
        // last crossing past the outline's start to the first.
        pending_points.insert(pending_points.end(), leading_points.begin(), leading_points.end());
        leading_points.clear();
        addZagConnector(pending_points, is_end_piece);
    }
    awaiting_first_crossing = true;
    first_crossing_scanline = 0;
    last_crossing_scanline = 0;
    leading_points.clear();
    pending_points.clear();
}

void ZigzagConnectorProcessor::addZagConnector(std::vector<Point>& points, bool is_end_piece)
{
    const size_t count = points.size();
    // The last line is left out here, as an end piece gets it only with join_end_pieces.
    for (size_t i = 1; i + 1 < count; ++i)
    {
        checkAndAddZagConnectorLine(&points[i - 1], &points[i]);
    }
    if (count >= 2 && (!is_end_piece || join_end_pieces))
    {
        checkAndAddZagConnectorLine(&points[count - 2], &points[count - 1]);
    }
}

void ZigzagConnectorProcessor::checkAndAddZagConnectorLine(Point* from, Point* to)
{
    // Overwriting the end point makes the next line start at from, so short steps add up: with
    // merge_distance 50, points at 0, 30 and 60 give one line from 0 to 60.
    if (lengthSquared(*to - *from) < merge_distance * merge_distance)
    {
        *to = *from;
        return;
    }
    output.addLine(rotation.unapply(*from), rotation.unapply(*to));
}

} // namespace lamira
