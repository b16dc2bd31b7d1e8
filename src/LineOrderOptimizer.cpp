/*
 * Orders line segments greedily through a point grid that holds both ends of each usable line
 * under the line's index. optimize() builds the grid and the routing helper, optionally classifies
 * the lines with findChainEnds(), then picks one line per step by running ever wider searches
 * until one yields a candidate. The searches share updateBestLine(), which keeps the running best
 * index and score in the caller's variables and writes the start end straight into poly_start. The
 * far end of each picked line becomes the position from which the next step measures.
 */
#include "LineOrderOptimizer.h"

#include <algorithm>
#include <limits>

#include "pathPlanning/CombedDistance.h"
#include "utils/logoutput.h"

namespace lamira
{

namespace
{
/// Cell size (um) of the grid of line ends.
constexpr coord_t line_end_grid_cell_size = 2000;
/// Cell size (um) of the segment grid over the combing boundary.
constexpr int combing_grid_cell_size = 1000;
/// Two ends are joined when their squared distance (um^2) is at most this (less than 5 um apart).
constexpr coord_t joined_distance2 = 24;
/// Search radius (um) for the ends joined to the previous position.
constexpr coord_t joined_search_radius = 10;
/// Search radius (um) for near line ends.
constexpr coord_t near_search_radius = 5000;
/// A near candidate scoring above this (um^2, twice the near radius squared) is not taken.
constexpr float near_score_limit = 50000000.0f;
/// Penalty factor on the straight squared distance when no combing route exists.
constexpr float no_route_penalty = 10000.0f;
} // namespace

LineOrderOptimizer::LineOrderOptimizer(Point start_point, const Polygons* combing_boundary)
    : start_point(start_point), combing_boundary(combing_boundary)
{
}

// Defined here because the header only forward declares CombedDistance, and unique_ptr needs the
// complete type to delete it.
LineOrderOptimizer::~LineOrderOptimizer() = default;

void LineOrderOptimizer::addPolygon(ConstPolygonRef polygon)
{
    polygons.emplace_back(polygon);
}

// The parameter hides the member of the same name, so the lines are appended through addPolygon().
void LineOrderOptimizer::addPolygons(const Polygons& polygons)
{
    for (ConstPolygonRef polygon : polygons)
    {
        addPolygon(polygon);
    }
}

bool LineOrderOptimizer::isUsable(unsigned int poly_idx) const
{
    return polygons[poly_idx]->size() >= 2;
}

float LineOrderOptimizer::combingDistance2(const Point& a, const Point& b)
{
    // optimize() has already built the helper when it scores lines; this branch serves calls made
    // outside it.
    if (!combed)
    {
        LAMIRA_ASSERT(combing_boundary && "combing distances need a combing boundary");
        combed.reset(new CombedDistance(*combing_boundary, combing_grid_cell_size));
    }
    float route_length = 0.0f;
    if (combed->routeLength(a, b, route_length))
    {
        return route_length * route_length;
    }
    // With no route, ends 100 um apart score 10000 * 10000 = 1e8, above near_score_limit, so the
    // near search drops them. The later searches have no limit and can still take such a line.
    return floatSquaredLength(a - b) * no_route_penalty;
}

void LineOrderOptimizer::updateBestLine(unsigned int poly_idx, int& best, float& best_score, const Point& prev_point,
                                        int point_idx)
{
    ConstPolygonRef line = *polygons[poly_idx];
    const int first_end = point_idx < 0 ? 0 : point_idx;
    const int last_end = point_idx < 0 ? 1 : point_idx;
    for (int end_idx = first_end; end_idx <= last_end; ++end_idx)
    {
        const Point& end = line[end_idx];
        float score = floatSquaredLength(end - prev_point);
        // The cheap straight score is tested first, so a candidate that already loses costs no
        // crossing test or route search. A line met twice in the grid ties with itself and changes
        // nothing.
        if (!(score < best_score))
        {
            continue;
        }
        // Joined ends keep their straight score of at most 24 even on the boundary, so a chain is
        // not broken by a detour score.
        if (combed && lengthSquared(end - prev_point) > joined_distance2 && combed->crossesBoundary(end, prev_point))
        {
            score = combingDistance2(end, prev_point);
            if (!(score < best_score))
            {
                continue;
            }
        }
        best = static_cast<int>(poly_idx);
        best_score = score;
        // Written even if the caller later rejects this line; harmless, because a line must pass
        // through here again before it can be picked.
        poly_start[poly_idx] = end_idx;
    }
}

void LineOrderOptimizer::scoreNearbyLines(const SparsePointGridInclusive<unsigned int>& line_end_grid,
                                          const Point& prev_point, coord_t radius, const std::vector<bool>& picked,
                                          int& best, float& best_score)
{
    for (const unsigned int poly_idx : line_end_grid.getNearbyVals(prev_point, radius))
    {
        if (!picked[poly_idx])
        {
            updateBestLine(poly_idx, best, best_score, prev_point);
        }
    }
}

unsigned int LineOrderOptimizer::countJoinedLines(const SparsePointGridInclusive<unsigned int>& line_end_grid,
                                                  unsigned int poly_idx, unsigned int point_idx) const
{
    const Point& point = (*polygons[poly_idx])[point_idx];
    std::vector<unsigned int> joined;
    for (const unsigned int other_idx : line_end_grid.getNearbyVals(point, joined_search_radius))
    {
        // The grid stores a line once per end, so a short line can come back twice; counting it
        // twice would make a simple joint look like a branch.
        if (other_idx == poly_idx || std::find(joined.begin(), joined.end(), other_idx) != joined.end())
        {
            continue;
        }
        ConstPolygonRef other = *polygons[other_idx];
        if (lengthSquared(other[0] - point) <= joined_distance2 || lengthSquared(other[1] - point) <= joined_distance2)
        {
            joined.push_back(other_idx);
        }
    }
    return static_cast<unsigned int>(joined.size());
}

void LineOrderOptimizer::findChainEnds(const SparsePointGridInclusive<unsigned int>& line_end_grid,
                                       const std::vector<bool>& usable, std::map<unsigned int, int>& chain_ends,
                                       std::vector<unsigned int>& isolated_lines) const
{
    for (unsigned int poly_idx = 0; poly_idx < polygons.size(); ++poly_idx)
    {
        if (!usable[poly_idx])
        {
            continue;
        }
        const unsigned int joined_at_0 = countJoinedLines(line_end_grid, poly_idx, 0);
        const unsigned int joined_at_1 = countJoinedLines(line_end_grid, poly_idx, 1);
        // Take A (0,0)-(1000,0), B (1000,0)-(2000,0) and C (2000,0)-(3000,0). B counts 1 and 1 and
        // is skipped, A counts 0 and 1 and gets loose end 0, C counts 1 and 0 and gets loose end
        // 1. In a closed loop every line counts 1 and 1, so none is listed.
        if (joined_at_0 == 1 && joined_at_1 == 1)
        {
            continue; // inside a chain
        }
        // The loose end may also be a branching one: counts of 1 and 2 give end 1, so printing
        // starts at the branch and runs towards the single joint.
        if (joined_at_0 == 1 || (joined_at_1 == 0 && joined_at_0 > 1))
        {
            chain_ends[poly_idx] = 1;
        }
        else if (joined_at_1 == 1 || (joined_at_0 == 0 && joined_at_1 > 1))
        {
            chain_ends[poly_idx] = 0;
        }
        else if (joined_at_0 == 0 && joined_at_1 == 0)
        {
            isolated_lines.push_back(poly_idx);
        }
        // Both ends branching: neither a chain end nor isolated.
    }
}

void LineOrderOptimizer::optimize(bool find_chains)
{
    if (combing_boundary)
    {
        // Must exist before any scoring, since updateBestLine() skips the crossing test while
        // combed is null.
        combed.reset(new CombedDistance(*combing_boundary, combing_grid_cell_size));
    }
    SparsePointGridInclusive<unsigned int> line_end_grid(line_end_grid_cell_size, polygons.size() * 2);
    std::vector<bool> usable(polygons.size());
    std::vector<bool> picked(polygons.size());
    poly_start.assign(polygons.size(), 0);
    unsigned int usable_count = 0;
    for (unsigned int poly_idx = 0; poly_idx < polygons.size(); ++poly_idx)
    {
        usable[poly_idx] = isUsable(poly_idx);
        // Marking unusable lines as picked keeps the later scans from reading points they don't
        // have.
        picked[poly_idx] = !usable[poly_idx];
        if (!usable[poly_idx])
        {
            continue;
        }
        ConstPolygonRef line = *polygons[poly_idx];
        const bool second_is_nearer =
            floatSquaredLength(line[1] - start_point) < floatSquaredLength(line[0] - start_point);
        // Only an initial value; updateBestLine() sets the final one before the line is picked.
        poly_start[poly_idx] = second_is_nearer ? 1 : 0;
        line_end_grid.insert(line[0], poly_idx);
        line_end_grid.insert(line[1], poly_idx);
        ++usable_count;
    }

    std::map<unsigned int, int> chain_ends; //!< line index to its loose end; picked lines are removed
    std::vector<unsigned int> isolated_lines;
    if (find_chains)
    {
        findChainEnds(line_end_grid, usable, chain_ends, isolated_lines);
    }

    Point prev_point = start_point;
    for (unsigned int step = 0; step < usable_count; ++step)
    {
        int best = -1;
        float best_score = std::numeric_limits<float>::infinity();
        // Before the first line there is no previous end to join.
        if (step > 0)
        {
            scoreNearbyLines(line_end_grid, prev_point, joined_search_radius, picked, best, best_score);
        }
        if (best < 0)
        {
            scoreNearbyLines(line_end_grid, prev_point, near_search_radius, picked, best, best_score);
        }
        if (best >= 0)
        {
            const Point& best_start = (*polygons[best])[poly_start[best]];
            // The grid returns whole cells, so candidates can lie beyond the radius. An offset of
            // (5000,5000) scores exactly 5e7 and stays; (5100,5000) scores 51010000 and is
            // dropped.
            const bool too_far = best_score > near_score_limit;
            // While loose ends remain, only a joined line may follow directly; otherwise the order
            // could jump into the middle of another chain. Measured on the straight distance, as
            // best_score may hold a route.
            const bool leaves_chain = !chain_ends.empty() && lengthSquared(best_start - prev_point) > joined_distance2;
            if (too_far || leaves_chain)
            {
                best = -1;
                // Without this reset the rejected score would still block every candidate that
                // scores worse.
                best_score = std::numeric_limits<float>::infinity();
            }
        }
        if (best < 0)
        {
            for (const auto& chain_end : chain_ends)
            {
                // Only the loose end is offered, so the chain is entered from its tip.
                updateBestLine(chain_end.first, best, best_score, prev_point, chain_end.second);
            }
            for (const unsigned int poly_idx : isolated_lines)
            {
                if (!picked[poly_idx])
                {
                    updateBestLine(poly_idx, best, best_score, prev_point);
                }
            }
        }
        if (best < 0)
        {
            // Reached for lines in neither list, such as those of closed loops or with both ends
            // branching.
            for (unsigned int poly_idx = 0; poly_idx < polygons.size(); ++poly_idx)
            {
                if (!picked[poly_idx])
                {
                    updateBestLine(poly_idx, best, best_score, prev_point);
                }
            }
        }
        if (best < 0)
        {
            logError("Failed to find next closest line.\n");
            continue;
        }
        ConstPolygonRef best_line = *polygons[best];
        LAMIRA_ASSERT(best_line.size() >= 2);
        // Printing from point 1 ends at point 0, and the reverse.
        prev_point = best_line[1 - poly_start[best]];
        picked[best] = true;
        poly_order.push_back(best);
        // The loop over chain_ends doesn't test picked, so a line left in would be chosen again.
        // Once the map is empty, near lines that aren't joined are accepted too.
        chain_ends.erase(static_cast<unsigned int>(best));
    }
    combed.reset();
}

} // namespace lamira
