#ifndef LINEORDEROPTIMIZER_H
#define LINEORDEROPTIMIZER_H

#include <map>
#include <memory>
#include <vector>

#include "utils/IntPoint.h"
#include "utils/SparsePointGridInclusive.h"
#include "utils/polygon.h"
#include "utils/polygonUtils.h"

namespace lamira
{

class CombedDistance;

/*
 * The print order and direction of separate straight lines. Greedy from the nozzle position: a line
 * whose end touches the previous line's end comes first (so connected lines print as one chain), then
 * the nearest line end within 5 mm, then (in chain mode) the loose ends of chains and the isolated
 * lines, then any line. optimize() computes the order as plain data (poly_order, poly_start); the
 * caller prints each line from point poly_start to the other of its points 0 and 1.
 *
 * A line is a polygon of at least two points; only its points 0 and 1 are used. Polygons of fewer
 * than two points are left out of the order. The polygons are not owned and must outlive the optimizer.
 */
class LineOrderOptimizer
{
  public:
    Point start_point;                         //!< the nozzle position before the first line
    std::vector<ConstPolygonPointer> polygons; //!< in the order added
    std::vector<int> poly_start;               //!< per line the point (0 or 1) where printing starts
    std::vector<int> poly_order;               //!< line indices in print order

    /// With a combing boundary (kept by pointer), line ends whose straight approach crosses it are
    /// ranked by the combed route instead.
    LineOrderOptimizer(Point start_point, const Polygons* combing_boundary = nullptr);
    ~LineOrderOptimizer();

    void addPolygon(ConstPolygonRef polygon);
    void addPolygons(const Polygons& polygons);

    /// Fills poly_start and poly_order; find_chains begins the order at the loose ends of chains.
    void optimize(bool find_chains = true);

    /// The squared length (um^2) of the combed route from line end a to the previous position b; 10000
    /// times the straight squared distance when no route exists.
    float combingDistance2(const Point& a, const Point& b);

  private:
    const Polygons* combing_boundary;       //!< may be null
    std::unique_ptr<CombedDistance> combed; //!< lives for one optimize()

    /// Scores end point_idx (0, 1, or -1 for both) of line poly_idx against prev_point and makes it the
    /// best when its score is strictly lower; sets its poly_start then.
    void updateBestLine(unsigned int poly_idx, int& best, float& best_score, const Point& prev_point,
                        int point_idx = -1);

    /// Scores every line of the grid cells within radius of prev_point.
    void scoreNearbyLines(const SparsePointGridInclusive<unsigned int>& line_end_grid, const Point& prev_point,
                          coord_t radius, const std::vector<bool>& picked, int& best, float& best_score);

    /// The number of other lines that have a point joined to point_idx of line poly_idx.
    unsigned int countJoinedLines(const SparsePointGridInclusive<unsigned int>& line_end_grid, unsigned int poly_idx,
                                  unsigned int point_idx) const;

    /// Fills the loose end of every chain end line and the isolated lines.
    void findChainEnds(const SparsePointGridInclusive<unsigned int>& line_end_grid, const std::vector<bool>& usable,
                       std::map<unsigned int, int>& chain_ends, std::vector<unsigned int>& isolated_lines) const;

    bool isUsable(unsigned int poly_idx) const;
};

} // namespace lamira

#endif // LINEORDEROPTIMIZER_H
