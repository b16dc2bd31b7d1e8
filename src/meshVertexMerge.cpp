/*
 * Splits vertex merging into shares that can be worked on separately: a hash of the merge cell
 * picks an owner, and each owner merges only its own corners, writing only their entries of
 * first_corner, which must already be sized.
 */
#include "meshVertexMerge.h"

namespace lamira
{

uint16_t mergeOwner(const Point3& point, uint32_t owner_count)
{
    const VertexCell cell = vertexCell(point);
    const uint64_t h = cell.x * 0x9E3779B97F4A7C15ull ^ cell.y * 0xC2B2AE3D27D4EB4Full ^ cell.z * 0x165667B19E3779F9ull;
    return static_cast<uint16_t>((h >> 32) % owner_count);
}

void mergeOwnCorners(const std::vector<Point3>& corners, const std::vector<uint16_t>& owners, uint16_t owner,
                     std::vector<uint32_t>& first_corner)
{
    VertexCellTable table;
    std::vector<uint32_t> starting_corners; // per vertex of this owner the corner that started it
    for (size_t corner = 0; corner < owners.size(); corner++)
    {
        if (owners[corner] != owner)
        {
            continue;
        }
        const Point3& position = corners[corner];
        // A returned index equal to new_vertex is taken to mean that no known vertex matched. If
        // corners 4, 7 and 9 are owned and 7 melds with 4, starting_corners becomes {4, 9} and
        // first_corner gets 4, 4 and 9.
        const uint32_t new_vertex = static_cast<uint32_t>(starting_corners.size());
        const uint32_t vertex = table.findOrAdd(
            vertexCell(position), new_vertex,
            [&](uint32_t known) { return vertexCell(corners[starting_corners[known]]); },
            [&](uint32_t known) { return closeEnoughToMeld(corners[starting_corners[known]], position); });
        if (vertex == new_vertex)
        {
            starting_corners.push_back(static_cast<uint32_t>(corner));
        }
        first_corner[corner] = starting_corners[vertex];
    }
}

} // namespace lamira
