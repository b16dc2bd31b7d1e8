#ifndef INFILL_ZIGZAGCONNECTORPROCESSOR_H
#define INFILL_ZIGZAGCONNECTORPROCESSOR_H

#include <vector>

#include "utils/IntPoint.h"
#include "utils/polygon.h"

namespace lamira
{

/*
 * Builds the connectors of the zigzag pattern: the pieces of outline that join the end of one scanline
 * line to the start of the next. The scanline pass reports, per polygon and in walking order, the last
 * vertex, then for every edge its crossings with scanlines followed by the edge's end vertex, and finally
 * registerPolyFinished. Points are in the rotated frame of the pass; connector pieces are un-rotated and
 * appended to the output as two-point lines. The processor must not outlive the rotation or the output.
 */
class ZigzagConnectorProcessor
{
  public:
    /// merge_distance: connector pieces shorter than this (um) are merged into the next piece.
    ZigzagConnectorProcessor(const PointMatrix& rotation, Polygons& output, bool keep_end_pieces, bool join_end_pieces,
                             bool skip_zags, int zag_skip_period, coord_t merge_distance);
    virtual ~ZigzagConnectorProcessor();

    virtual void registerVertex(const Point& vertex);
    virtual void registerScanlineSegmentIntersection(const Point& crossing, int scanline_idx);
    /// Closes the current polygon's last connector and resets the processor for the next polygon.
    virtual void registerPolyFinished();

    /// Whether the outline piece between crossings on these two scanlines becomes a connector: leaving
    /// an even scanline for another one (unless skipped), or an end piece (start = end) when kept.
    bool shouldAddCurrentConnector(int start_scanline, int end_scanline) const;

  protected:
    /// Outputs the pieces between consecutive points; an end piece lacks its last piece unless joined.
    void addZagConnector(std::vector<Point>& points, bool is_end_piece);
    /// Outputs from -> to, or, when shorter than merge_distance, moves *to onto *from instead.
    void checkAndAddZagConnectorLine(Point* from, Point* to);

    const PointMatrix& rotation;
    Polygons& output;
    const bool keep_end_pieces;
    const bool join_end_pieces;
    const bool skip_zags;
    const int zag_skip_period;
    bool awaiting_first_crossing = true;
    int first_crossing_scanline = 0;
    int last_crossing_scanline = 0;
    const coord_t merge_distance;
    std::vector<Point> leading_points; //!< points before the polygon's first crossing, and that crossing
    std::vector<Point> pending_points; //!< the connector being collected, from the latest crossing on
};

} // namespace lamira

#endif // INFILL_ZIGZAGCONNECTORPROCESSOR_H
