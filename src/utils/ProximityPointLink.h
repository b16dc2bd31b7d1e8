#ifndef UTILS_PROXIMITY_POINT_LINK_H
#define UTILS_PROXIMITY_POINT_LINK_H

#include <cstdint>
#include <functional>

#include "utils/ListPolyIt.h"

namespace lamira
{

/// What a link between two outline points stands for.
enum class ProximityPointLinkType : int32_t
{
    NEARBY = 0,              //!< a point and a nearby segment (or an inserted point)
    PROXIMITY_ENDING = 1,    //!< where two outlines come to the proximity distance apart
    SHARED_POINT_ENDING = 2, //!< where both outlines continue into one point (distance 0)
    SHARP_CORNER = 3         //!< a corner sharper than 90 degrees, linked to itself (distance 0)
};

/*
 * Two points of list polygons that lie across a narrow gap, with their distance. The order of the two
 * ends does not matter: equality and hash ignore it, and they ignore the distance and the type. The
 * distance of a stored link may still be changed.
 */
struct ProximityPointLink
{
    const ListPolyIt a;
    const ListPolyIt b;
    mutable int64_t dist; //!< um
    const ProximityPointLinkType type;

    ProximityPointLink(const ListPolyIt a, const ListPolyIt b, int dist, const ProximityPointLinkType type)
        : a(a), b(b), dist(dist), type(type)
    {
    }

    bool operator==(const ProximityPointLink& other) const
    {
        return (a == other.a && b == other.b) || (a == other.b && b == other.a);
    }

    void setDist(int64_t distance) const { dist = distance; }
};

} // namespace lamira

namespace std
{

/// The sum of the hashes of the two end points, so that it is the same in either order.
template <> struct hash<lamira::ProximityPointLink>
{
    size_t operator()(const lamira::ProximityPointLink& link) const noexcept
    {
        const uint32_t a_hash = static_cast<uint32_t>(std::hash<lamira::Point>()(link.a.p()));
        const uint32_t b_hash = static_cast<uint32_t>(std::hash<lamira::Point>()(link.b.p()));
        return static_cast<uint32_t>(a_hash + b_hash);
    }
};

} // namespace std

#endif // UTILS_PROXIMITY_POINT_LINK_H
