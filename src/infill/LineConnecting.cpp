// Joins the ends of the scanline patterns' lines along the outline into long chains that never close.
#include <algorithm>
#include <cmath>
#include <memory>
#include <unordered_set>

#include "infill.h"
#include "utils/UnionFind.h"
#include "utils/assertion.h"

namespace lamira
{

namespace
{

/// The end of the record that lies on edge edge_idx of polygon polygon_idx.
const Point& endOnEdge(const InfillLineSegment& record, size_t polygon_idx, size_t edge_idx)
{
    if (record.start_edge == edge_idx && record.start_polygon == polygon_idx)
    {
        return record.start;
    }
    return record.end;
}

/// Points the record's link at one of its ends (its start when end_is_start) to other.
void linkAt(InfillLineSegment& record, InfillLineSegment* other, bool end_is_start)
{
    if (end_is_start)
    {
        record.previous = other;
    }
    else
    {
        record.next = other;
    }
}

bool isStartOnEdge(const InfillLineSegment& record, size_t polygon_idx, size_t edge_idx)
{
    return record.start_edge == edge_idx && record.start_polygon == polygon_idx;
}

/// The walk along one polygon of the filled area, joining the records filed under its edges.
class PolygonWalk
{
  public:
    PolygonWalk(UnionFind<InfillLineSegment*>& chains, std::vector<std::unique_ptr<InfillLineSegment>>& connectors,
                size_t polygon_idx)
        : chains(chains), connectors(connectors), polygon_idx(polygon_idx)
    {
    }

    void walk(ConstPolygonRef polygon, std::vector<std::vector<InfillLineSegment*>>& crossings_per_edge)
    {
        Point before = polygon.back();
        for (size_t edge_idx = 0; edge_idx < polygon.size(); ++edge_idx)
        {
            const Point after = polygon[static_cast<unsigned int>(edge_idx)];
            if (edge_idx < crossings_per_edge.size())
            {
                std::vector<InfillLineSegment*>& crossings = crossings_per_edge[edge_idx];
                sortAlongEdge(crossings, before, edge_idx);
                for (InfillLineSegment* crossing : crossings)
                {
                    visitCrossing(*crossing, edge_idx);
                }
            }
            if (previous_crossing != nullptr)
            {
                followCorner(edge_idx, after, (edge_idx + 1) % polygon.size());
            }
            before = after;
        }
    }

  private:
    UnionFind<InfillLineSegment*>& chains;
    std::vector<std::unique_ptr<InfillLineSegment>>& connectors;
    const size_t polygon_idx;
    InfillLineSegment* previous_crossing = nullptr; //!< the scanline record the open chain came from
    InfillLineSegment* previous_piece = nullptr;    //!< the chain's last piece: that record or a connector

    void sortAlongEdge(std::vector<InfillLineSegment*>& crossings, const Point& before, size_t edge_idx) const
    {
        auto distance = [&](const InfillLineSegment* record)
        {
            const Point offset = endOnEdge(*record, polygon_idx, edge_idx) - before;
            const double x = static_cast<double>(offset.X);
            const double y = static_cast<double>(offset.Y);
            return static_cast<coord_t>(std::sqrt(x * x + y * y));
        };
        std::stable_sort(crossings.begin(), crossings.end(),
                         [&](const InfillLineSegment* a, const InfillLineSegment* b)
                         { return distance(a) < distance(b); });
    }

    void visitCrossing(InfillLineSegment& crossing, size_t edge_idx)
    {
        if (previous_crossing == nullptr)
        {
            previous_crossing = &crossing;
            previous_piece = &crossing;
            return;
        }
        const size_t crossing_handle = chains.find(&crossing);
        LAMIRA_ASSERT(crossing_handle != UnionFind<InfillLineSegment*>::absent && "crossing_handle != (size_t)-1");
        const size_t previous_crossing_handle = chains.find(previous_crossing);
        LAMIRA_ASSERT(previous_crossing_handle != UnionFind<InfillLineSegment*>::absent &&
                      "previous_crossing_handle != (size_t)-1");
        if (crossing_handle == previous_crossing_handle)
        {
            return; // the same chain: following the outline past it keeps the chain open
        }
        connect(crossing, edge_idx);
        chains.unite(previous_crossing_handle, crossing_handle);
        previous_crossing = nullptr;
        previous_piece = nullptr;
    }

    /// Joins the open chain's last piece to the crossing along the edge.
    void connect(InfillLineSegment& crossing, size_t edge_idx)
    {
        const bool piece_at_start = isStartOnEdge(*previous_piece, polygon_idx, edge_idx);
        const Point piece_end = endOnEdge(*previous_piece, polygon_idx, edge_idx);
        const bool crossing_at_start = isStartOnEdge(crossing, polygon_idx, edge_idx);
        const Point crossing_end = endOnEdge(crossing, polygon_idx, edge_idx);
        if (piece_end == crossing_end)
        {
            linkAt(*previous_piece, &crossing, piece_at_start);
            linkAt(crossing, previous_piece, crossing_at_start);
            return;
        }
        InfillLineSegment* connector = newConnector(piece_end, edge_idx, crossing_end, edge_idx);
        connector->next = &crossing;
        linkAt(*previous_piece, connector, piece_at_start);
        linkAt(crossing, connector, crossing_at_start);
    }

    /// Carries the open chain along the outline to the end of the edge, unless it already ends there.
    void followCorner(size_t edge_idx, const Point& after, size_t next_edge_idx)
    {
        const bool piece_at_start = isStartOnEdge(*previous_piece, polygon_idx, edge_idx);
        const Point piece_end = endOnEdge(*previous_piece, polygon_idx, edge_idx);
        if (piece_end == after)
        {
            previous_crossing = nullptr;
            previous_piece = nullptr;
            return;
        }
        InfillLineSegment* connector = newConnector(piece_end, edge_idx, after, next_edge_idx);
        linkAt(*previous_piece, connector, piece_at_start);
        previous_piece = connector;
    }

    InfillLineSegment* newConnector(const Point& start, size_t start_edge, const Point& end, size_t end_edge)
    {
        connectors.push_back(
            std::make_unique<InfillLineSegment>(start, start_edge, polygon_idx, end, end_edge, polygon_idx));
        InfillLineSegment* connector = connectors.back().get();
        connector->previous = previous_piece;
        return connector;
    }
};

/// The link of record that does not lead back to came_from.
InfillLineSegment* linkAwayFrom(const InfillLineSegment& record, const InfillLineSegment* came_from)
{
    if (record.previous == came_from)
    {
        return record.next;
    }
    return record.previous;
}

/// Appends the chain holding first as consecutive two-point lines, from one of its ends to the other, each
/// line starting at the point it shares with the line before. Records already output are never output
/// again, so no walk can loop.
void outputChain(InfillLineSegment* first, std::unordered_set<const InfillLineSegment*>& output, Polygons& result_lines)
{
    // Walk to one end of the chain, leaving first through its previous side.
    std::unordered_set<const InfillLineSegment*> seen{first};
    InfillLineSegment* came_from = nullptr;
    InfillLineSegment* end = first;
    while (true)
    {
        InfillLineSegment* step = (came_from == nullptr) ? end->previous : linkAwayFrom(*end, came_from);
        if (step == nullptr || !seen.insert(step).second)
        {
            break;
        }
        came_from = end;
        end = step;
    }
    const InfillLineSegment* previous = nullptr;
    InfillLineSegment* current = end;
    InfillLineSegment* next = (came_from != nullptr) ? came_from : end->next;
    while (current != nullptr && output.insert(current).second)
    {
        const bool forward =
            (previous == nullptr) ? (next == nullptr || current->previous != next) : (current->previous == previous);
        if (forward)
        {
            result_lines.addLine(current->start, current->end);
        }
        else
        {
            result_lines.addLine(current->end, current->start);
        }
        previous = current;
        current = next;
        next = (current == nullptr) ? nullptr : linkAwayFrom(*current, previous);
    }
}

} // namespace

void Infill::connectLines(Polygons& result_lines)
{
    Polygons area = mitredOffset(outline, area_offset + overlap);

    UnionFind<InfillLineSegment*> chains;
    for (const std::vector<std::vector<InfillLineSegment*>>& polygon_crossings : edge_crossings)
    {
        for (const std::vector<InfillLineSegment*>& crossings : polygon_crossings)
        {
            for (InfillLineSegment* record : crossings)
            {
                if (chains.find(record) == UnionFind<InfillLineSegment*>::absent)
                {
                    chains.add(record);
                }
            }
        }
    }

    std::vector<std::unique_ptr<InfillLineSegment>> connectors;
    for (size_t polygon_idx = 0; polygon_idx < area.size() && polygon_idx < edge_crossings.size(); ++polygon_idx)
    {
        ConstPolygonRef polygon = area[static_cast<unsigned int>(polygon_idx)];
        if (polygon.empty())
        {
            continue;
        }
        PolygonWalk(chains, connectors, polygon_idx).walk(polygon, edge_crossings[polygon_idx]);
    }

    std::unordered_set<size_t> finished_roots;
    std::unordered_set<const InfillLineSegment*> output;
    for (size_t element_idx = 0; element_idx < chains.size(); ++element_idx)
    {
        const size_t root = chains.find(element_idx);
        if (finished_roots.count(root) != 0)
        {
            continue;
        }
        outputChain(chains[element_idx], output, result_lines);
        finished_roots.insert(root);
    }
    // The connectors are freed here; the scanline records stay listed in edge_crossings, which frees them.
}

} // namespace lamira
