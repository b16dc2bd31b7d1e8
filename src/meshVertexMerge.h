#ifndef MESH_VERTEX_MERGE_H
#define MESH_VERTEX_MERGE_H

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "utils/Point3.h"
#include "utils/VertexCellTable.h"

namespace lamira
{

/// Vertices within this distance (micrometres) of each other, in one merge cell, merge.
constexpr coord_t vertex_meld_distance = 30;

/// The merge cell of a point: 30 micrometres wide, centred on multiples of 30.
inline VertexCell vertexCell(const Point3& v)
{
    const coord_t half = vertex_meld_distance / 2;
    return VertexCell{static_cast<uint64_t>((v.x + half) / vertex_meld_distance),
                      static_cast<uint64_t>((v.y + half) / vertex_meld_distance),
                      static_cast<uint64_t>((v.z + half) / vertex_meld_distance)};
}

/// Whether two points of one cell are close enough to be one vertex.
inline bool closeEnoughToMeld(const Point3& a, const Point3& b)
{
    const Point3 d = a - b;
    if (std::llabs(d.x) > vertex_meld_distance || std::llabs(d.y) > vertex_meld_distance ||
        std::llabs(d.z) > vertex_meld_distance)
    {
        return false;
    }
    return d.x * d.x + d.y * d.y + d.z * d.z <= vertex_meld_distance * vertex_meld_distance;
}

/// Most owners a merge of corners is shared among (an owner is kept in 16 bits).
constexpr int max_merge_owners = 4096;

/// Which of owner_count owners (at most max_merge_owners) merges the corners in the cell of point.
uint16_t mergeOwner(const Point3& point, uint32_t owner_count);

/*
 * Merges the corners that owner owns (owners[corner] == owner) as Mesh::findIndexOfVertex would,
 * called for each corner in turn: sets first_corner[corner] to the earliest corner that starts
 * the vertex it joins (itself when it starts one). As one owner holds every corner of a cell and
 * visits them in order, the result does not depend on how many owners share the work.
 */
void mergeOwnCorners(const std::vector<Point3>& corners, const std::vector<uint16_t>& owners, uint16_t owner,
                     std::vector<uint32_t>& first_corner);

} // namespace lamira

#endif // MESH_VERTEX_MERGE_H
