#ifndef PATHPLANNING_LINEPOLYGONSCROSSINGS_H
#define PATHPLANNING_LINEPOLYGONSCROSSINGS_H

#include <cstdint>
#include <limits>
#include <vector>

#include "pathPlanning/CombPath.h"
#include "utils/Coord_t.h"
#include "utils/IntPoint.h"
#include "utils/polygon.h"
#include "utils/polygonUtils.h"

namespace lamira
{

/*
 * A travel route between two points that does not cross a boundary (the polygons of one part, or the
 * outside boundary of a layer). The travel is turned onto a horizontal scanline; every boundary
 * polygon that crosses it between the two points is walked round on its shorter side, along its
 * vertices set off by the boundary point offset; then points with a clear straight line past them are
 * dropped and the ends of the detours slid towards a shorter route. One object serves one route.
 */
class LinePolygonsCrossings
{
  public:
    /// boundary and its segment grid are kept by reference; boundary_point_offset is how far detour
    /// points keep off the boundary (negative inside a part, positive outside).
    LinePolygonsCrossings(const Polygons& boundary, const LocToLineGrid& loc_to_line_grid, Point start, Point end,
                          coord_t boundary_point_offset);

    /// Appends the route, both end points included, to combed and returns true. A travel within
    /// max_comb_distance_ignored or one that crosses nothing is the straight pair of points. With
    /// fail_on_unavoidable_obstacles, a polygon crossed an odd number of times (one end inside it)
    /// gives false and nothing appended.
    bool generateCombingPath(CombPath& combed, coord_t max_comb_distance_ignored, bool fail_on_unavoidable_obstacles);

    /// Whether both coordinate differences and the length of the travel from start to end are within
    /// max_comb_distance_ignored: such a travel is never combed.
    static bool isWithinIgnoredDistance(const Point& start, const Point& end, coord_t max_comb_distance_ignored);

  private:
    /// One crossing of a polygon with the scanline.
    struct Crossing
    {
        int64_t x;              //!< in the turned frame
        unsigned int point_idx; //!< the vertex that ends the crossed segment (it starts at the one before)
    };

    /// The crossings of one polygon between the two points.
    struct PolyCrossings
    {
        unsigned int poly_idx;
        Crossing min{std::numeric_limits<int64_t>::max(), NO_INDEX};
        Crossing max{std::numeric_limits<int64_t>::min(), NO_INDEX};
        int n_crossings = 0;

        explicit PolyCrossings(unsigned int poly_idx) : poly_idx(poly_idx) {}
    };

    std::vector<PolyCrossings> crossings;
    const Polygons& boundary;
    const LocToLineGrid& loc_to_line_grid;
    Point start_point;
    Point end_point;
    coord_t boundary_point_offset;
    PointMatrix scanline_matrix;
    Point transformed_start_point;
    Point transformed_end_point;

    /// Turns the travel onto the scanline; whether a boundary segment crosses it strictly between the
    /// two points (segments along the scanline do not count).
    bool lineSegmentCollidesWithBoundary();
    /// Collects the crossings of every polygon; false when fail_on_unavoidable_obstacles and some
    /// polygon is crossed an odd number of times.
    bool calcScanlineCrossings(bool fail_on_unavoidable_obstacles);
    /// The detours round every crossed polygon in scanline order, then the end point.
    void generateBasicCombingPath(CombPath& combed);
    /// The entry point, the shorter side's offset vertices and the exit point of one polygon.
    void generateBasicCombingPath(const PolyCrossings& polygon_crossings, CombPath& combed);
    /// The crossed polygon whose first crossing comes next after x along the scanline, or null.
    const PolyCrossings* getNextPolygonAlongScanline(int64_t x) const;
    /// Shortens the basic route into combed: drops points with a clear line past them and slides the
    /// ends of the detour. Always true.
    bool optimizePath(const CombPath& basic_route, CombPath& combed);
    /// Whether the segment from a to b meets a segment of the boundary's grid.
    bool collides(const Point& a, const Point& b) const;
    /// The scanline X of the crossing of the turned segment p0-p1 (p0.Y != p1.Y).
    int64_t scanlineCrossingX(const Point& p0, const Point& p1) const;
};

} // namespace lamira

#endif // PATHPLANNING_LINEPOLYGONSCROSSINGS_H
