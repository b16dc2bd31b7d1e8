/*
 * Works out the distance kept between strand ends; truncation comes last, so an angle of 0 gives
 * exactly outer diameter plus clearance.
 */
#include "WireFrame.h"

#include <cmath>

namespace lamira
{

coord_t wireNozzleTopDiameter(coord_t connection_height, double expansion_angle, coord_t outer_diameter,
                              coord_t clearance)
{
    const double cone_width = static_cast<double>(connection_height) * std::tan(expansion_angle);
    return static_cast<coord_t>(cone_width + static_cast<double>(outer_diameter) + static_cast<double>(clearance));
}

} // namespace lamira
