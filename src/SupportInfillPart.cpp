/*
 * Works out the walls of one support area and the region left inside them for infill; with walls,
 * getInfillArea has a result only after generateInsetsAndInfillAreas has run.
 */
#include "SupportInfillPart.h"

#include "support.h"

namespace lamira
{

SupportInfillPart::SupportInfillPart(const PolygonsPart& outline, coord_t support_line_width,
                                     int inset_count_to_generate)
    : outline(outline), outline_boundary_box(outline), support_line_width(support_line_width),
      inset_count_to_generate(inset_count_to_generate)
{
}

bool SupportInfillPart::generateInsetsAndInfillAreas()
{
    // Without this clamp, a count of -1 would wrap to a huge unsigned number of walls.
    const unsigned int wall_count =
        inset_count_to_generate > 0 ? static_cast<unsigned int>(inset_count_to_generate) : 0;
    AreaSupport::generateOutlineInsets(insets, outline, wall_count, support_line_width);
    if (inset_count_to_generate <= 0)
    {
        return true;
    }
    if (insets.empty())
    {
        return false;
    }
    // A line width of 400 shrinks the innermost wall by 200.
    infill_area = insets.back().offset(static_cast<int>(-support_line_width / 2));
    infill_area.simplify(100, 25);
    return true;
}

const Polygons& SupportInfillPart::getInfillArea() const
{
    return inset_count_to_generate > 0 ? infill_area : outline;
}

} // namespace lamira
