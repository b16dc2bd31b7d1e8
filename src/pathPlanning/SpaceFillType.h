#ifndef PATHPLANNING_SPACEFILLTYPE_H
#define PATHPLANNING_SPACEFILLTYPE_H

namespace lamira
{

/// How the points of a path cover space.
enum class SpaceFillType : int
{
    None = 0,      //!< travel; the points fill nothing
    Polygons = 1,  //!< closed polygons (walls)
    Polylines = 2, //!< open polylines
    Lines = 3,     //!< separate line segments (infill)
};

} // namespace lamira

#endif // PATHPLANNING_SPACEFILLTYPE_H
