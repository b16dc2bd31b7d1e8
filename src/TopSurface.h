#ifndef TOPSURFACE_H
#define TOPSURFACE_H

#include "utils/polygon.h"

namespace lamira
{

/// The areas of a layer that the layer above does not cover (used for ironing).
class TopSurface
{
  public:
    Polygons areas; //!< empty until computed

    /// An empty area.
    TopSurface() = default;
};

} // namespace lamira

#endif // TOPSURFACE_H
