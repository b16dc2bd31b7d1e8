/*
 * Runs one infill request in stages: it makes room for the extra walls, generates the pattern into
 * local lists, multiplies the lines if asked, appends the outcome to the caller's lists, then adds
 * the walls and joins polygons. For scanline patterns the dispatch can also join line ends along
 * the outline, working from records in edge_crossings that are freed at the end of the run.
 * area_offset moves inward on the way, so a second generate on the same request could fill a
 * smaller area.
 */
#include "infill.h"

#include <algorithm>

#include "settings/types/AngleDegrees.h"
#include "utils/PolygonConnector.h"
#include "utils/logoutput.h"

namespace lamira
{

Infill::Infill(EFillMethod fill_pattern, bool connect_line_ends, bool join_polygons, const Polygons& outline,
               coord_t area_offset, coord_t line_width, coord_t line_spacing, coord_t overlap, size_t line_multiplier,
               double pattern_angle, coord_t layer_z, coord_t scan_shift, size_t extra_wall_count,
               const Point& pattern_origin, Polygons* gap_output, bool zigzag_join_ends, bool zigzag_keep_end_pieces,
               bool zigzag_skip, int zigzag_skip_period, coord_t cross_pocket_size, coord_t connector_resolution)
    : fill_pattern(fill_pattern), connect_line_ends(connect_line_ends), join_polygons(join_polygons), outline(outline),
      area_offset(area_offset), line_width(line_width), line_spacing(line_spacing), overlap(overlap),
      line_multiplier(line_multiplier), pattern_angle(pattern_angle), layer_z(layer_z), scan_shift(scan_shift),
      extra_wall_count(extra_wall_count), pattern_origin(pattern_origin), gap_output(gap_output),
      zigzag_join_ends(zigzag_join_ends), zigzag_keep_end_pieces(zigzag_keep_end_pieces), zigzag_skip(zigzag_skip),
      zigzag_skip_period(zigzag_skip_period), cross_pocket_size(cross_pocket_size),
      connector_resolution(connector_resolution)
{
}

Infill::~Infill()
{
    // Frees records still held if a run ended early through an exception.
    releaseEdgeCrossings();
}

void Infill::generate(Polygons& result_polygons, Polygons& result_lines,
                      const SierpinskiFillProvider* cross_fill_provider, const SliceMeshStorage* mesh)
{
    // Kept for addExtraWalls because area_offset now moves inward past the walls: with a width of
    // 400 and two walls, 0 becomes -800.
    const coord_t wall_offset_base = area_offset;
    area_offset -= line_width * static_cast<coord_t>(extra_wall_count);

    // Local lists are needed because _generate may clear its line list, which would drop lines the
    // caller already had.
    Polygons pattern_polygons;
    Polygons pattern_lines;
    if (line_multiplier > 1)
    {
        const bool remembered_connect_line_ends = connect_line_ends;
        if (line_multiplier % 2 == 0)
        {
            // An even multiplier gets its base lines unconnected. The flag is restored before
            // multiplyInfill runs, so that method sees the caller's choice.
            connect_line_ends = false;
        }
        _generate(pattern_polygons, pattern_lines, cross_fill_provider, mesh);
        connect_line_ends = remembered_connect_line_ends;
        // Without a pattern there is nothing to multiply; zig-zaggified copies of nothing would be the
        // whole area's outline.
        if (!pattern_polygons.empty() || !pattern_lines.empty())
        {
            multiplyInfill(pattern_polygons, pattern_lines);
        }
    }
    else
    {
        _generate(pattern_polygons, pattern_lines, cross_fill_provider, mesh);
    }
    result_polygons.add(pattern_polygons);
    result_lines.add(pattern_lines);

    addExtraWalls(result_polygons, wall_offset_base);
    // The whole list is joined, so the extra walls and any polygons present before the call take
    // part as well.
    if (join_polygons)
    {
        joinPolygons(result_polygons);
    }
}

void Infill::_generate(Polygons& result_polygons, Polygons& result_lines,
                       const SierpinskiFillProvider* cross_fill_provider, const SliceMeshStorage* mesh)
{
    // A negative distance is as degenerate as 0: the scanline and ring loops need a positive step.
    if (outline.empty() || line_spacing <= 0)
    {
        return;
    }
    const bool connect_lines = connect_line_ends && isConnectableLinePattern();
    if (connect_lines)
    {
        // Moves the border in by half a line, 200 for a width of 400, so that lines joined along
        // it keep their outer edge within the area.
        area_offset -= line_width / 2;
    }

    switch (fill_pattern)
    {
    case EFillMethod::Lines:
        generateLineInfill(result_lines, static_cast<int>(line_spacing), pattern_angle, 0);
        break;
    case EFillMethod::Grid:
        generateGridInfill(result_lines);
        break;
    case EFillMethod::Cubic:
        generateCubicInfill(result_lines);
        break;
    case EFillMethod::CubicSubdiv:
        // A missing mesh logs an error and adds no lines; a return instead of the break would skip
        // the cleanup at the end.
        if (mesh == nullptr)
        {
            logError("Cannot generate Cubic Subdivision infill without a mesh!\n");
            break;
        }
        generateCubicSubDivInfill(result_lines, *mesh);
        break;
    case EFillMethod::Tetrahedral:
        generateTetrahedralInfill(result_lines);
        break;
    case EFillMethod::QuarterCubic:
        generateQuarterCubicInfill(result_lines);
        break;
    case EFillMethod::Triangles:
        generateTriangleInfill(result_lines);
        break;
    case EFillMethod::Trihexagon:
        generateTrihexagonInfill(result_lines);
        break;
    case EFillMethod::Concentric:
        generateConcentricInfill(result_polygons, static_cast<int>(line_spacing));
        break;
    case EFillMethod::Zigzag:
        generateZigZagInfill(result_lines, line_spacing, pattern_angle);
        break;
    case EFillMethod::Cross:
    case EFillMethod::Cross3D:
        if (cross_fill_provider == nullptr)
        {
            logError("Cannot generate Cross infill without a cross fill provider!\n");
            break;
        }
        generateCrossInfill(*cross_fill_provider, result_polygons, result_lines);
        break;
    case EFillMethod::Gyroid:
        generateGyroidInfill(result_lines);
        break;
    case EFillMethod::Troct:
        generateTroctInfill(result_polygons, pattern_angle);
        // The second set is turned by 90 degrees; addAngles wraps the sum, so a pattern angle of
        // 300 gives 30.
        generateTroctInfill(result_polygons, addAngles(90.0, pattern_angle));
        break;
    default:
        logError("Fill pattern has unknown value.\n");
        break;
    }

    if (connect_lines)
    {
        // The separate pieces are dropped because connectLines adds them again as parts of
        // polylines, from the records in edge_crossings. Those may be released only after that.
        result_lines.clear();
        connectLines(result_lines);
    }
    releaseEdgeCrossings();
}

double Infill::addAngles(double a, double b)
{
    return AngleDegrees(AngleDegrees(a).value + AngleDegrees(b).value).value;
}

Polygons Infill::mitredOffset(const Polygons& polygons, coord_t distance)
{
    return polygons.offset(static_cast<int>(distance), ClipperLib::jtMiter, 1.2);
}

// A pattern listed here must record its line ends in edge_crossings, or _generate would clear its
// lines and connectLines could not bring them back.
bool Infill::isConnectableLinePattern() const
{
    switch (fill_pattern)
    {
    case EFillMethod::Lines:
    case EFillMethod::Grid:
    case EFillMethod::Cubic:
    case EFillMethod::Tetrahedral:
    case EFillMethod::QuarterCubic:
    case EFillMethod::Triangles:
    case EFillMethod::Trihexagon:
        return true;
    default:
        return false;
    }
}

void Infill::addExtraWalls(Polygons& result_polygons, coord_t wall_offset_base) const
{
    for (size_t wall_idx = 0; wall_idx < extra_wall_count; ++wall_idx)
    {
        // Centre line of each wall, outermost first. From a base of 0 and a width of 400, two
        // walls lie at -200 and -600 and fill the strip up to -800, where the infill area starts.
        const coord_t distance = wall_offset_base - line_width / 2 - static_cast<coord_t>(wall_idx) * line_width;
        result_polygons.add(mitredOffset(outline, distance));
    }
}

void Infill::joinPolygons(Polygons& result_polygons) const
{
    Polygons long_enough;
    for (const ClipperLib::Path& path : result_polygons)
    {
        if (!ConstPolygonRef(path).shorterThan(2 * line_width))
        {
            long_enough.paths.push_back(path);
        }
    }
    PolygonConnector connector(line_width - 5, line_width * 3 / 2);
    connector.add(long_enough);
    // Replaces the list, so the polygons filtered out above are gone from the result too.
    result_polygons = connector.connect();
}

void Infill::releaseEdgeCrossings()
{
    std::vector<InfillLineSegment*> records;
    for (const std::vector<std::vector<InfillLineSegment*>>& polygon_crossings : edge_crossings)
    {
        for (const std::vector<InfillLineSegment*>& crossings : polygon_crossings)
        {
            records.insert(records.end(), crossings.begin(), crossings.end());
        }
    }
    // Every record is listed under both of its ends, possibly twice in one list.
    std::sort(records.begin(), records.end());
    // std::unique drops only neighbouring duplicates, hence the sort. Three pieces with both ends
    // recorded give six pointers but three deletes; without this step each would be deleted twice.
    records.erase(std::unique(records.begin(), records.end()), records.end());
    for (InfillLineSegment* record : records)
    {
        delete record;
    }
    // Leaves no dangling pointers for the next run or the destructor, so a second release deletes
    // nothing.
    edge_crossings.clear();
}

} // namespace lamira
