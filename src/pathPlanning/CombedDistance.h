#ifndef PATHPLANNING_COMBEDDISTANCE_H
#define PATHPLANNING_COMBEDDISTANCE_H

#include <memory>

#include "utils/IntPoint.h"
#include "utils/polygon.h"
#include "utils/polygonUtils.h"

namespace lamira
{

/// X*X + Y*Y with each coordinate converted to float and squared in float, as the order optimisers rank
/// candidates.
inline float floatSquaredLength(const Point& v)
{
    const float x = static_cast<float>(v.X);
    const float y = static_cast<float>(v.Y);
    return x * x + y * y;
}

/*
 * Travel lengths along combed routes inside a boundary, for the path order optimisers. The segment
 * grid over the boundary is built on first need and freed with this object. The boundary must outlive
 * it and stay unchanged.
 */
class CombedDistance
{
  public:
    /// grid_cell_size (um) must be positive.
    CombedDistance(const Polygons& boundary, int grid_cell_size);
    ~CombedDistance();

    /// Whether the straight segment from a to b crosses an outline of the boundary.
    bool crossesBoundary(const Point& a, const Point& b) const;

    /// The length (um) of the combed route from a to b: its segment lengths, each truncated to an
    /// integer, summed in single precision (0 for an empty route). False when no route exists.
    bool routeLength(const Point& a, const Point& b, float& route_length);

  private:
    const Polygons& boundary;
    const int grid_cell_size;
    std::unique_ptr<LocToLineGrid> loc_to_line;
};

} // namespace lamira

#endif // PATHPLANNING_COMBEDDISTANCE_H
