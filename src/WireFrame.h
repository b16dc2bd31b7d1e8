#ifndef WIREFRAME_H
#define WIREFRAME_H

#include <cmath>
#include <cstdint>
#include <vector>

#include "utils/Point3.h"
#include "utils/polygon.h"

namespace lamira
{

class MeshGroup;

/*
 * The wire-frame model of one mesh group: its outline per height step, the strands that join
 * consecutive steps and the concentric rings of its horizontal roofs and floors. Lengths are
 * micrometres; heights are 32-bit.
 */

/// The kind of one wire move.
enum class WeaveSegmentType : int32_t
{
    UP = 0,            //!< from the lower outline (or previous ring) to a point of the upper chain (next ring)
    DOWN = 1,          //!< from an upper chain point back down to the lower outline
    FLAT = 2,          //!< horizontal extrusion along an outline; made only when printing fills
    MOVE = 3,          //!< travel without extrusion
    DOWN_AND_FLAT = 4, //!< the return after a collapsed run of short strands in a horizontal connection
};

/// One wire move: where it ends and what kind it is.
struct WeaveConnectionSegment
{
    Point3 to;
    WeaveSegmentType segmentType;

    WeaveConnectionSegment(Point3 to, WeaveSegmentType segmentType) : to(to), segmentType(segmentType) {}
};

/// The chain of moves that follows one polygon of the upper outline, starting at from.
struct WeaveConnectionPart
{
    Point3 from;
    std::vector<WeaveConnectionSegment> segments; //!< in print order
    int32_t supported_index;                      //!< the followed polygon in the upper outline

    explicit WeaveConnectionPart(int32_t supported_index) : supported_index(supported_index) {}
};

/// The strands between a lower outline at z0 and the chained upper outline at z1.
struct WeaveConnection
{
    int32_t z0 = 0;
    int32_t z1 = 0;
    std::vector<WeaveConnectionPart> connections; //!< one per polygon of supported
    Polygons supported;                           //!< the chained upper outline, one closed polygon per chain
};

/// One ring of a horizontal fill: a connection whose two heights are equal.
struct WeaveRoofPart : public WeaveConnection
{
};

/// A horizontal fill: its rings (outermost first) and the borders of its areas.
struct WeaveRoof
{
    std::vector<WeaveRoofPart> roof_insets;
    Polygons roof_outlines;
};

/// One wire level: the connection from the level below and the roofs and floors at its top.
struct WeaveLayer : public WeaveConnection
{
    WeaveRoof roofs;
};

/// Everything a wire print of one mesh group consists of.
class WireFrame
{
  public:
    MeshGroup* meshgroup = nullptr; //!< not owned
    WeaveRoof bottom_infill;        //!< the fill of the bottom outline
    Polygons bottom_outline;        //!< the unchained outline of the lowest level with polygons
    int32_t z_bottom = 0;           //!< the slicing height of that level
    std::vector<WeaveLayer> layers; //!< bottom up
};

// Vector arithmetic of wire moves: 64-bit integers in micrometres; a length is the double-precision
// square root of the 64-bit squared length, truncated toward zero.

/// The squared 3D length (um^2).
inline coord_t lengthSquared3D(const Point3& v)
{
    return v.x * v.x + v.y * v.y + v.z * v.z;
}

/// The 3D length.
inline coord_t length3D(const Point3& v)
{
    return static_cast<coord_t>(std::sqrt(static_cast<double>(lengthSquared3D(v))));
}

/// The length of the x and y components.
inline coord_t lengthXY(const Point3& v)
{
    return static_cast<coord_t>(std::sqrt(static_cast<double>(v.x * v.x + v.y * v.y)));
}

/// v * numerator / denominator per component, each product divided separately and truncated toward
/// zero; denominator must not be 0.
inline Point3 scaled(const Point3& v, coord_t numerator, coord_t denominator)
{
    return Point3(v.x * numerator / denominator, v.y * numerator / denominator, v.z * numerator / denominator);
}

/// v's x and y scaled to the given length, z 0; (0, 0, 0) when v has no horizontal length.
inline Point3 horizontalOfLength(const Point3& v, coord_t length)
{
    const coord_t horizontal_length = lengthXY(v);
    if (horizontal_length == 0)
    {
        return Point3();
    }
    return Point3(v.x * length / horizontal_length, v.y * length / horizontal_length, 0);
}

/// Where move segment_idx of the chain starts: the chain's from for the first move, else the end of the
/// move before.
inline Point3 moveStart(const WeaveConnectionPart& part, size_t segment_idx)
{
    return segment_idx == 0 ? part.from : part.segments[segment_idx - 1].to;
}

/// The move after segment_idx; the last move's next is the first.
inline const WeaveConnectionSegment& nextMove(const WeaveConnectionPart& part, size_t segment_idx)
{
    return part.segments[(segment_idx + 1) % part.segments.size()];
}

/// The steepest half-angle of the nozzle cone (degrees) that wire printing takes: towards 90 degrees
/// the strand ends would lie without bound apart.
constexpr double max_nozzle_expansion_angle = 89.0;

/// The distance kept between strand ends, the width of the nozzle's cone one connection height above
/// its tip plus the clearance: trunc(height * tan(angle) + outer_diameter + clearance), computed in
/// double precision in that order. angle in radians.
coord_t wireNozzleTopDiameter(coord_t connection_height, double expansion_angle, coord_t outer_diameter,
                              coord_t clearance);

} // namespace lamira

#endif // WIREFRAME_H
