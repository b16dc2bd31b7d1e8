// The patterns made of families of parallel lines: each family is one scanline pass.
#include "infill.h"

#include <algorithm>
#include <cmath>

#include "infill/NoZigZagConnectorProcessor.h"
#include "infill/ZigzagConnectorProcessor.h"

namespace lamira
{

namespace
{

constexpr double one_over_sqrt_2 = 0.7071067811865476;

} // namespace

// Takes the X coordinate of pattern_origin after turning it by angle degrees, truncated to a whole
// unit: origin (0, 1000) at 90 degrees gives -1000. Each line family needs its own value because
// the result depends on the angle.
coord_t Infill::getShiftOffsetFromInfillOriginAndRotation(const double& angle) const
{
    if (pattern_origin.X == 0 && pattern_origin.Y == 0)
    {
        return 0;
    }
    const double radians = angle * M_PI / 180.0;
    return static_cast<coord_t>(static_cast<double>(pattern_origin.X) * std::cos(radians) -
                                static_cast<double>(pattern_origin.Y) * std::sin(radians));
}

// One pass at one absolute angle; added_shift comes on top of the shift due to the origin, so a
// family can be displaced without moving the pattern's origin.
void Infill::generateLineInfill(Polygons& result, int spacing, const double& angle, coord_t added_shift)
{
    const PointMatrix rotation(angle);
    NoZigZagConnectorProcessor processor(rotation, result);
    const coord_t shift = getShiftOffsetFromInfillOriginAndRotation(angle) + added_shift;
    generateLinearBasedInfill(static_cast<int>(area_offset), result, spacing, rotation, processor, false, shift);
}

void Infill::generateLineFamilies(Polygons& result, int spacing, std::initializer_list<LineFamily> families)
{
    for (const LineFamily& family : families)
    {
        generateLineInfill(result, spacing, addAngles(pattern_angle, family.angle_step), family.extra_shift);
    }
}

void Infill::generateGridInfill(Polygons& result)
{
    generateLineFamilies(result, static_cast<int>(line_spacing), {{0, 0}, {90, 0}});
}

void Infill::generateCubicInfill(Polygons& result)
{
    // The shift grows with height, 707 at layer_z 1000, and all three families get the same
    // amount, each at its own angle.
    const coord_t shift = static_cast<coord_t>(static_cast<double>(layer_z) * one_over_sqrt_2);
    generateLineFamilies(result, static_cast<int>(line_spacing), {{0, shift}, {120, shift}, {240, shift}});
}

void Infill::generateTetrahedralInfill(Polygons& result)
{
    generateHalfTetrahedralInfill(0.0f, 0, result);
    generateHalfTetrahedralInfill(0.0f, 90, result);
}

void Infill::generateQuarterCubicInfill(Polygons& result)
{
    generateHalfTetrahedralInfill(0.0f, 0, result);
    generateHalfTetrahedralInfill(0.5f, 90, result);
}

// Lays pairs of lines at plus and minus line_shift around each multiple of the period; the pair
// moves apart and together again as layer_z rises.
void Infill::generateHalfTetrahedralInfill(float z_phase, int angle_step, Polygons& result)
{
    // Each of the two families uses double spacing, so together they lay as many lines as one
    // family at line_spacing.
    const coord_t period = 2 * line_spacing;
    const float raw_single = static_cast<float>(period) * z_phase * 2 + static_cast<float>(layer_z);
    const coord_t raw = static_cast<coord_t>(static_cast<double>(raw_single) * one_over_sqrt_2);
    const coord_t z_shift = raw % period;
    // With line_spacing 2000 and line_width 400, z_shift 1000 stays 1000, 1999 is capped at 1800,
    // and 3000 comes back down to 1000.
    coord_t line_shift = std::min(z_shift, line_spacing - line_width / 2);
    line_shift = std::min(line_shift, period - z_shift);
    // The lower bound keeps the pair a line width apart where it would meet: z_shift 0 gives lines
    // at 200 and -200.
    line_shift = std::max(line_shift, line_width / 2);
    generateLineFamilies(
        result, static_cast<int>(period),
        {{static_cast<double>(angle_step), line_shift}, {static_cast<double>(angle_step), -line_shift}});
}

void Infill::generateTriangleInfill(Polygons& result)
{
    generateLineFamilies(result, static_cast<int>(line_spacing), {{0, 0}, {60, 0}, {120, 0}});
}

void Infill::generateTrihexagonInfill(Polygons& result)
{
    // The third family is displaced by half a spacing, which sets this pattern apart from the
    // triangles.
    generateLineFamilies(result, static_cast<int>(line_spacing), {{0, 0}, {60, 0}, {120, line_spacing / 2}});
}

void Infill::generateZigZagInfill(Polygons& result, coord_t spacing, const double& angle)
{
    const PointMatrix rotation(angle);
    ZigzagConnectorProcessor processor(rotation, result, zigzag_keep_end_pieces, zigzag_join_ends, zigzag_skip,
                                       zigzag_skip_period, connector_resolution);
    const coord_t shift = getShiftOffsetFromInfillOriginAndRotation(angle);
    // The area offset is half a line width smaller here than for plain lines.
    generateLinearBasedInfill(static_cast<int>(area_offset - line_width / 2), result, static_cast<int>(spacing),
                              rotation, processor, zigzag_join_ends, shift);
}

} // namespace lamira
