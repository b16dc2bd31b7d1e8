#include "SupportInfillPart.h"

namespace lamira
{

SupportInfillPart::SupportInfillPart(const PolygonsPart& outline, coord_t support_line_width,
                                     int inset_count_to_generate)
    : outline(outline), outline_boundary_box(outline), support_line_width(support_line_width),
      inset_count_to_generate(inset_count_to_generate)
{
}

} // namespace lamira
