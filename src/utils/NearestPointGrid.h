#ifndef UTILS_NEAREST_POINT_GRID_H
#define UTILS_NEAREST_POINT_GRID_H

#include <vector>

#include "utils/IntPoint.h"
#include "utils/UniformGridShape.h"

namespace lamira
{

/*
 * Points in a uniform grid of about one point per cell, for picking them one by one, each time the one
 * nearest to a place: ranked by the single-precision squared length floatSquaredLength, the lowest
 * index among equals, as a scan over all points in index order would pick it.
 */
class NearestPointGrid
{
  public:
    /// The points; those of skip (same size, may be empty for none) are never picked.
    NearestPointGrid(const std::vector<Point>& points, const std::vector<bool>& skip);

    /// Removes and returns the point nearest to from; -1 when none is left.
    int takeNearest(const Point& from);

  private:
    std::vector<Point> points;
    UniformGridShape grid;
    std::vector<std::vector<int>> cells; //!< the points left in every cell, row by row
    size_t left = 0;

    /// A point looked at by takeNearest: its rank, its index and its cell.
    struct Candidate
    {
        float rank;
        int idx;
        size_t cell;
    };
    std::vector<Candidate> seen; //!< of the last takeNearest, kept for its storage
};

} // namespace lamira

#endif // UTILS_NEAREST_POINT_GRID_H
