#ifndef UTILS_SEGMENTLENGTHMM_H
#define UTILS_SEGMENTLENGTHMM_H

#include <cmath>

#include "utils/IntPoint.h"

namespace lamira
{

/// The length of the segment from -> to in millimetres, in double precision.
inline double segmentLengthMm(const Point& from, const Point& to)
{
    const double dx = (to.X - from.X) / 1000.0;
    const double dy = (to.Y - from.Y) / 1000.0;
    return std::sqrt(dx * dx + dy * dy);
}

} // namespace lamira

#endif // UTILS_SEGMENTLENGTHMM_H
