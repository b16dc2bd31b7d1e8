#ifndef INFILL_SIERPINSKIFILL_H
#define INFILL_SIERPINSKIFILL_H

#include <list>
#include <vector>

#include "utils/AABB.h"
#include "utils/IntPoint.h"
#include "utils/polygon.h"

namespace lamira
{

class DensityProvider;
class SVG;

/*
 * The closed space-filling curve of the cross patterns through the right isosceles triangles of a
 * Sierpinski subdivision of a square. Where the curve stops subdividing sets its local length and so
 * the infill density: the stopping depths follow a density provider, first as a lower bound, then by
 * error diffusion along the curve. Built completely by the constructor; read-only afterwards, so the
 * cross polygons may be asked for from several threads at once.
 * Corners are micrometres; areas are mm2, lengths and errors mm (single precision).
 */
class SierpinskiFill
{
  public:
    /// One triangle of the subdivision, with the bookkeeping of the curve's length through it.
    struct SierpinskiTriangle
    {
        /// Through which edges the curve enters and leaves the triangle; AB is the hypotenuse.
        enum class SierpinskiDirection
        {
            ENTER_AC_EXIT_AB = 0,
            ENTER_AC_EXIT_BC = 1,
            ENTER_AB_EXIT_BC = 2
        };

        /// An edge as seen along the curve.
        struct Edge
        {
            Point left_point;
            Point right_point;
        };

        Point right_corner; //!< C, the right angle
        Point start_corner; //!< A, nearer the start of the curve
        Point end_corner;   //!< B, nearer the end of the curve
        SierpinskiDirection direction;
        bool right_corner_left_of_curve; //!< A, B, C run counter-clockwise
        int depth;                       //!< 0 for the root
        float area_mm2;
        float requested_length;                   //!< mm of curve that the requested density asks for in here
        float realized_length;                    //!< mm of curve through the triangle at its own depth
        float children_realized_length;           //!< mm: the sum of the children's realized_length
        float error_left;                         //!< mm exchanged with the previous triangle; positive: received
        float error_right;                        //!< mm exchanged with the next triangle; positive: received
        std::vector<SierpinskiTriangle> children; //!< none or two, in curve order

        SierpinskiTriangle(Point right_corner, Point start_corner, Point end_corner, SierpinskiDirection direction,
                           bool right_corner_left_of_curve, int depth);

        /// The entry edge, ordered along the curve.
        Edge getFromEdge() const;
        /// The exit edge, ordered along the curve.
        Edge getToEdge() const;
        float getTotalError() const { return error_left + error_right; }
        float getErroredValue() const { return error_left + error_right + requested_length; }
        /// The value left when the triangle is printed at its own depth.
        float getValueError() const { return getErroredValue() - realized_length; }
        /// The value left when the triangle is replaced by its children.
        float getSubdivisionError() const { return getErroredValue() - children_realized_length; }
    };
    using Direction = SierpinskiTriangle::SierpinskiDirection;
    using Sequence = std::list<SierpinskiTriangle*>;

    /// Builds the tree down to depth_limit over the square box and chooses the curve; line_width is the
    /// infill line's width; dither carries rounding errors along the curve. density must outlive the fill.
    SierpinskiFill(const DensityProvider& density, AABB box, int depth_limit, coord_t line_width, bool dither);
    SierpinskiFill(const SierpinskiFill&) = delete;
    SierpinskiFill& operator=(const SierpinskiFill&) = delete;
    ~SierpinskiFill();

    /// The cross pattern's polygon: the middles of the exit edges of the curve's triangles. Empty when
    /// the curve never left the root (the requested density pays for no triangle).
    Polygon generateCross() const;

    /// The cross 3D pattern's polygon at layer_z: the curve crosses every edge at a point sliding back and
    /// forth with the height, at least edge_margin from the edge's ends; with pocket_width above 10 um
    /// its right-angle corners are cut. Empty when the curve never left the root.
    Polygon generateCross(coord_t layer_z, coord_t edge_margin, coord_t pocket_width) const;

    /// The polygon with every right-angle corner (within edge_margin) replaced by two points up to
    /// pocket_width / sqrt 2 from it, never more than a third of either segment.
    static Polygon cutCorners(const Polygon& polygon, coord_t edge_margin, coord_t pocket_width);

    /// Draws the square in red and every triangle of the curve in gray.
    void debugOutput(SVG& svg) const;

    /// Logs a warning for every unbalanced error along the curve (and, with check_values, for every
    /// node subdivided without the value for it); true when nothing was found.
    bool debugCheck(bool check_values) const;

    const SierpinskiTriangle& getRoot() const { return root_triangle; }
    const Sequence& getSequence() const { return curve_sequence; }

  private:
    bool dither;
    bool diffuse_constraint_errors;
    bool dither_with_errors;
    const DensityProvider& density_source;
    AABB fractal_box;
    coord_t line_width;
    int depth_limit;
    SierpinskiTriangle root_triangle;
    Sequence curve_sequence;

    void createTree();
    void createTree(SierpinskiTriangle& sub_root);
    void createTreeStatistics(SierpinskiTriangle& triangle);
    void createTreeRequestedLengths(SierpinskiTriangle& triangle);
    void createLowerBoundSequence();
    /// One pass of subdivision wherever the value pays for it; true when anything changed.
    bool subdivideAll();
    /// Moves the value that constrained nodes cannot use to the shallower neighbour that blocks them.
    bool bubbleUpConstraintErrors();
    void settleErrors();
    void diffuseError();
    /// Replaces [begin, end) by the children of its nodes; returns the position of the last child.
    Sequence::iterator subdivide(Sequence::iterator begin, Sequence::iterator end, bool move_errors);
    void redistributeLeftoverErrors(Sequence::iterator begin, Sequence::iterator end, bool against_children);
    void balanceErrors(Sequence::iterator begin, Sequence::iterator end);
    bool isConstrainedBackward(Sequence::iterator it) const;
    bool isConstrainedForward(Sequence::iterator it) const;
    float getSubdivisionError(Sequence::iterator begin, Sequence::iterator end) const;
    std::vector<std::vector<Sequence::iterator>> getDepthOrdered();
    /// The range a node is decided on: the node, with its predecessor when it enters through the
    /// hypotenuse.
    Sequence::iterator rangeBegin(Sequence::iterator it);
    /// Logs the nodes whose value error is too negative after the lower bound.
    void checkLowerBoundValues() const;
    /// The cross 3D crossing point of an edge of a triangle of the given depth.
    static Point crossingPoint(const SierpinskiTriangle::Edge& edge, int depth, coord_t layer_z, coord_t edge_margin);
};

} // namespace lamira

#endif // INFILL_SIERPINSKIFILL_H
