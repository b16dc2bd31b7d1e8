#ifndef PATHORDEROPTIMIZER_H
#define PATHORDEROPTIMIZER_H

#include <vector>

#include "settings/ZSeamConfig.h"
#include "utils/IntPoint.h"
#include "utils/polygon.h"
#include "utils/polygonUtils.h"

namespace lamira
{

/*
 * The print order of closed polygons and the seam vertex of each. Seams are chosen once by the seam
 * rule; then, greedily from the current position, the polygon whose seam is nearest comes next and
 * its seam becomes the new position. optimize() computes the order as plain data (poly_order,
 * poly_start); the caller prints it. The polygons are not owned and must outlive the optimizer.
 * Two-point polygons are not accepted (they are lines, see LineOrderOptimizer).
 */
class PathOrderOptimizer
{
  public:
    Point start_point; //!< the nozzle position before the first polygon
    ZSeamConfig config;
    std::vector<ConstPolygonPointer> polygons; //!< in the order added
    std::vector<int> poly_start;               //!< per polygon its seam vertex; -1 for an empty polygon
    std::vector<int> poly_order;               //!< polygon indices in print order

    /// With a combing boundary (kept by pointer), polygons whose straight approach crosses it are
    /// ranked by the length of the combed route instead.
    PathOrderOptimizer(Point start_point, const ZSeamConfig& config = ZSeamConfig(),
                       const Polygons* combing_boundary = nullptr);

    void addPolygon(ConstPolygonRef polygon);
    void addPolygons(const Polygons& polygons);

    /// Fills poly_start and poly_order.
    void optimize();

    /// The seam vertex of polygon poly_idx scored against prev_point (see the seam rule); -1 when the
    /// polygon is empty.
    int getClosestPointInPolygon(Point prev_point, int poly_idx) const;

    /// A vertex drawn from the C library's rand(); -1 when the polygon is empty.
    int getRandomPointInPolygon(int poly_idx) const;

  private:
    const Polygons* combing_boundary; //!< may be null

    /// Without a combing boundary: from prev_point on, always the polygon whose seam is nearest in a
    /// straight line next, found in a grid of the seams rather than by looking at every polygon.
    void orderByStraightDistance(Point prev_point);

    /// The seam score of vertex p1 with its neighbours p0 (before) and p2 (after); lower is better.
    float seamScore(const Point& p0, const Point& p1, const Point& p2, const Point& reference) const;
};

} // namespace lamira

#endif // PATHORDEROPTIMIZER_H
