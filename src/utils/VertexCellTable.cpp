/*
 * Manages the storage behind findOrAdd: slots found by linear probing, each heading a chain of
 * vertices linked through next_vertex.
 */
#include "utils/VertexCellTable.h"

namespace lamira
{

void VertexCellTable::clear()
{
    // Swapping with an empty temporary gives the memory back, whereas clear() on the vector would
    // keep its capacity.
    std::vector<Slot>().swap(slots);
    std::vector<uint32_t>().swap(next_vertex);
    cell_count = 0;
}

uint32_t VertexCellTable::hashOf(const VertexCell& cell)
{
    uint64_t h = cell.x * 0x9E3779B97F4A7C15ull;
    h = (h ^ (h >> 29) ^ cell.y) * 0xBF58476D1CE4E5B9ull;
    h = (h ^ (h >> 31) ^ cell.z) * 0x94D049BB133111EBull;
    return static_cast<uint32_t>(h ^ (h >> 32));
}

void VertexCellTable::grow()
{
    std::vector<Slot> old(slots.size() < 1024 ? 2048 : slots.size() * 2, Slot{0, none});
    old.swap(slots);
    const size_t mask = slots.size() - 1;
    // The stored hash is enough to place a slot again, so no cell is asked for. Each used slot
    // stands for a different cell, so the first free place will do.
    for (const Slot& slot : old)
    {
        if (slot.first_vertex == none)
        {
            continue;
        }
        size_t slot_idx = slot.hash & mask;
        while (slots[slot_idx].first_vertex != none)
        {
            slot_idx = (slot_idx + 1) & mask;
        }
        slots[slot_idx] = slot;
    }
}

uint32_t VertexCellTable::add(uint32_t new_vertex)
{
    if (next_vertex.size() <= new_vertex)
    {
        next_vertex.resize(static_cast<size_t>(new_vertex) + 1, none);
    }
    return new_vertex;
}

} // namespace lamira
