#ifndef UTILS_VERTEX_CELL_TABLE_H
#define UTILS_VERTEX_CELL_TABLE_H

#include <cstddef>
#include <cstdint>
#include <vector>

namespace lamira
{

/// A cell of the grid in which mesh vertices merge, by its three cell numbers.
struct VertexCell
{
    uint64_t x, y, z;

    bool operator==(const VertexCell& other) const { return x == other.x && y == other.y && z == other.z; }
};

/*
 * The vertices of a mesh per grid cell, for merging vertices as faces are added: an open-addressing
 * table from a cell to its first vertex, and per vertex the next one in its cell, in the order the
 * vertices were added. The table keeps no cells itself; it asks the mesh for a vertex's cell.
 */
class VertexCellTable
{
  public:
    static constexpr uint32_t none = UINT32_MAX;

    bool empty() const { return cell_count == 0; }

    /// Drops every entry and frees the memory.
    void clear();

    /// The first vertex of cell, in the order added, for which matches(vertex index) holds; when none
    /// does, new_vertex (the number of vertices added so far) is added to the cell and returned.
    /// cell_of(vertex index) gives the cell of an added vertex.
    template <typename CellOf, typename Matches>
    uint32_t findOrAdd(const VertexCell& cell, uint32_t new_vertex, const CellOf& cell_of, const Matches& matches);

  private:
    struct Slot
    {
        uint32_t hash;
        uint32_t first_vertex; //!< none: the slot is free
    };
    std::vector<Slot> slots;           //!< a power of two in size, at most half used
    std::vector<uint32_t> next_vertex; //!< per vertex the next one of its cell, or none
    size_t cell_count = 0;

    static uint32_t hashOf(const VertexCell& cell);
    void grow();
    uint32_t add(uint32_t new_vertex);
};

template <typename CellOf, typename Matches>
uint32_t VertexCellTable::findOrAdd(const VertexCell& cell, uint32_t new_vertex, const CellOf& cell_of,
                                    const Matches& matches)
{
    if ((cell_count + 1) * 2 > slots.size())
    {
        grow();
    }
    const uint32_t hash = hashOf(cell);
    const size_t mask = slots.size() - 1;
    for (size_t slot_idx = hash & mask;; slot_idx = (slot_idx + 1) & mask)
    {
        Slot& slot = slots[slot_idx];
        if (slot.first_vertex == none)
        {
            slot = Slot{hash, add(new_vertex)};
            cell_count++;
            return new_vertex;
        }
        if (slot.hash != hash || !(cell_of(slot.first_vertex) == cell))
        {
            continue;
        }
        uint32_t vertex = slot.first_vertex;
        while (!matches(vertex))
        {
            if (next_vertex[vertex] == none)
            {
                next_vertex[vertex] = add(new_vertex);
                return new_vertex;
            }
            vertex = next_vertex[vertex];
        }
        return vertex;
    }
}

} // namespace lamira

#endif // UTILS_VERTEX_CELL_TABLE_H
