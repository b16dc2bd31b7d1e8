#ifndef INFILL_H
#define INFILL_H

#include <cstddef>
#include <initializer_list>
#include <vector>

#include "infill/InfillLineSegment.h"
#include "settings/EnumSettings.h"
#include "utils/AABB.h"
#include "utils/IntPoint.h"
#include "utils/polygon.h"

namespace lamira
{

class SierpinskiFillProvider;
class SliceMeshStorage;
class ZigzagConnectorProcessor;

/*
 * One infill request: fills an outline with the lines or polygons of one pattern. The caller builds it
 * on its stack with every parameter, calls generate once and discards it; the class reads no settings.
 * Lengths are micrometres. Requests share no state, so they may run concurrently on several threads.
 */
class Infill
{
  public:
    EFillMethod fill_pattern;
    bool connect_line_ends;  //!< join the ends of the scanline patterns' lines along the outline
    bool join_polygons;      //!< join the produced polygons into fewer polygons
    const Polygons& outline; //!< the area to fill; must outlive the request
    coord_t area_offset;     //!< offset of the outline before filling, negative inward; changed by generate
    coord_t line_width;
    coord_t line_spacing;    //!< distance between neighbouring lines, or between concentric rings
    coord_t overlap;         //!< extra outward offset of the filled area over the outline
    size_t line_multiplier;  //!< lines printed side by side for every line (1 = plain)
    double pattern_angle;    //!< degrees
    coord_t layer_z;         //!< height of the layer, for the patterns that change with height
    coord_t scan_shift;      //!< extra shift of the scanlines across their direction
    size_t extra_wall_count; //!< extra walls drawn around the infill area
    Point pattern_origin;    //!< point through which the pattern is anchored
    Polygons* gap_output;    //!< receives the thin areas left between outline and filled area; may be null
    bool zigzag_join_ends;
    bool zigzag_keep_end_pieces;
    bool zigzag_skip;
    int zigzag_skip_period; //!< with zigzag_skip: every n-th connector is left out
    coord_t cross_pocket_size;
    coord_t connector_resolution; //!< zig-zag connector pieces shorter than this are merged

    /// Per polygon of the filled area, per edge, the scanline pieces with an end on that edge (each piece
    /// is listed under both ends). Filled by the scanline pass, empty before and after each pattern run.
    std::vector<std::vector<std::vector<InfillLineSegment*>>> edge_crossings;

    Infill(EFillMethod fill_pattern, bool connect_line_ends, bool join_polygons, const Polygons& outline,
           coord_t area_offset, coord_t line_width, coord_t line_spacing, coord_t overlap, size_t line_multiplier,
           double pattern_angle, coord_t layer_z, coord_t scan_shift, size_t extra_wall_count = 0,
           const Point& pattern_origin = Point(0, 0), Polygons* gap_output = nullptr, bool zigzag_join_ends = false,
           bool zigzag_keep_end_pieces = false, bool zigzag_skip = false, int zigzag_skip_period = 0,
           coord_t cross_pocket_size = 0, coord_t connector_resolution = 5);
    ~Infill();
    Infill(const Infill&) = delete;
    Infill& operator=(const Infill&) = delete;

    /// Fills the area, appending closed polygons to result_polygons and open lines (mostly two-point) to
    /// result_lines; nothing already in them is removed. cross_fill_provider is used only by the cross
    /// patterns and mesh only by cubic subdivision; both may be null otherwise. Meant for one call.
    void generate(Polygons& result_polygons, Polygons& result_lines,
                  const SierpinskiFillProvider* cross_fill_provider = nullptr, const SliceMeshStorage* mesh = nullptr);

    // The pattern operations of the dispatch, public for the pattern builders that reuse them.

    /// The pattern dispatch, without multiplier, extra walls and joining.
    void _generate(Polygons& result_polygons, Polygons& result_lines, const SierpinskiFillProvider* cross_fill_provider,
                   const SliceMeshStorage* mesh);

    void generateLineInfill(Polygons& result, int spacing, const double& angle, coord_t added_shift);
    void generateGridInfill(Polygons& result);
    void generateCubicInfill(Polygons& result);
    void generateTetrahedralInfill(Polygons& result);
    void generateQuarterCubicInfill(Polygons& result);
    void generateTriangleInfill(Polygons& result);
    void generateTrihexagonInfill(Polygons& result);
    /// Two families at pattern_angle + angle_step (degrees), 2 * spacing apart, sliding with layer_z.
    void generateHalfTetrahedralInfill(float z_phase, int angle_step, Polygons& result);
    void generateZigZagInfill(Polygons& result, coord_t spacing, const double& angle);

    /// The pattern origin's coordinate across lines of the given angle (degrees); 0 for the origin (0, 0).
    coord_t getShiftOffsetFromInfillOriginAndRotation(const double& angle) const;

    /// The scanline pass: the outline offset by offset + overlap is cut by the scanlines
    /// x = k * spacing + shift of the rotated frame; every vertex and crossing is reported to processor.
    void generateLinearBasedInfill(int offset, Polygons& result, int spacing, const PointMatrix& rotation,
                                   ZigzagConnectorProcessor& processor, bool joined_zigzags, coord_t added_shift);
    /// Turns the sorted y lists of the scanlines into lines, scanline by scanline.
    void addLineInfill(Polygons& result, const PointMatrix& rotation, int scanline_min_idx, int spacing, AABB boundary,
                       std::vector<std::vector<coord_t>>& cut_list, coord_t shift);
    /// Clips ready-made line segments to the outline and appends the pieces as two-point lines.
    void addLineSegmentsInfill(Polygons& result, Polygons& input);

    /// Concentric rings, innermost first, each ring_spacing inside the previous; gaps to gap_output.
    void generateConcentricInfill(Polygons& result, int ring_spacing);
    /// The rings from a given outermost ring on; the whole of result is reversed afterwards.
    void generateConcentricInfill(Polygons& outermost_ring, Polygons& result, int ring_spacing);

    /// Prints every line and polygon line_multiplier times side by side.
    void multiplyInfill(Polygons& result_polygons, Polygons& result_lines);

    /// The lines of the mesh's cubic-subdivision octree at this layer's height, cropped to the outline.
    void generateCubicSubDivInfill(Polygons& result, const SliceMeshStorage& mesh);
    /// The provider's cross polygon of this layer cut to the area: with connect_line_ends as closed
    /// polygons along the outline (the area shrinks by half a line width on every call), else as
    /// two-point lines.
    void generateCrossInfill(const SierpinskiFillProvider& cross_fill_provider, Polygons& result_polygons,
                             Polygons& result_lines);
    /// The gyroid's curve at this layer's height; replaces result_lines.
    void generateGyroidInfill(Polygons& result_lines);
    /// The truncated-octahedron pattern at this layer's height, as closed polygons.
    void generateTroctInfill(Polygons& result, double angle);
    /// Joins the line ends recorded in edge_crossings along the outline into polylines added to result_lines;
    /// the records stay in edge_crossings for releaseEdgeCrossings.
    void connectLines(Polygons& result_lines);

  private:
    /// One family of parallel lines of a pattern: its angle to pattern_angle (degrees) and extra shift.
    struct LineFamily
    {
        double angle_step;
        coord_t extra_shift;
    };
    /// One scanline pass per family, in the given order, all with the same spacing.
    void generateLineFamilies(Polygons& result, int spacing, std::initializer_list<LineFamily> families);
    /// a + b in degrees, each term and the sum normalised into [0, 360).
    static double addAngles(double a, double b);
    /// polygons offset by distance (um) with mitred corners.
    static Polygons mitredOffset(const Polygons& polygons, coord_t distance);
    /// Whether the pattern is one of the scanline line families whose ends connectLines can join.
    bool isConnectableLinePattern() const;
    /// The extra walls around the infill area, starting half a line width inside wall_offset_base.
    void addExtraWalls(Polygons& result_polygons, coord_t wall_offset_base) const;
    /// Drops polygons shorter than two line widths, then joins the rest into fewer polygons.
    void joinPolygons(Polygons& result_polygons) const;
    /// Frees every record listed in edge_crossings once and empties it.
    void releaseEdgeCrossings();
};

} // namespace lamira

#endif // INFILL_H
