#include "TreeSupportCircleBatches.h"

namespace lamira
{

namespace
{

/// value / divisor (above 0), rounded towards minus infinity.
coord_t floorDivided(coord_t value, coord_t divisor)
{
    return value >= 0 ? value / divisor : (value + 1) / divisor - 1;
}

} // namespace

void CircleBatches::add(const Point& centre, const Polygon& circle)
{
    circles.add(circle);
    centres.push_back(centre);
}

Polygons CircleBatches::united(const Polygons& extra) const
{
    if (centres.size() < batched_from)
    {
        Polygons all = extra;
        all.add(circles);
        return all.unionPolygons();
    }
    Squares level;
    for (size_t circle_idx = 0; circle_idx < centres.size(); circle_idx++)
    {
        level[std::make_pair(cellOf(centres[circle_idx].X), cellOf(centres[circle_idx].Y))].add(circles[circle_idx]);
    }
    do
    {
        const std::vector<Polygons> square_unions = unitedSquares(level);
        Squares parents;
        size_t square_idx = 0;
        for (const auto& square : level)
        {
            parents[std::make_pair(half(square.first.first), half(square.first.second))].add(
                square_unions[square_idx++]);
        }
        level.swap(parents);
    } while (level.size() > 1);
    return level.begin()->second.unionPolygons(extra);
}

std::vector<Polygons> CircleBatches::unitedSquares(const Squares& level)
{
    std::vector<const Polygons*> squares;
    squares.reserve(level.size());
    for (const auto& square : level)
    {
        squares.push_back(&square.second);
    }
    // The squares are united as tasks of the team drawing the layers: threads that ran out of layers
    // help with the busiest ones.
    std::vector<Polygons> result(squares.size());
#pragma omp taskloop grainsize(1) shared(squares, result)
    for (size_t square_idx = 0; square_idx < squares.size(); square_idx++)
    {
        result[square_idx] = squares[square_idx]->unionPolygons();
    }
    return result;
}

coord_t CircleBatches::cellOf(coord_t coordinate)
{
    return floorDivided(coordinate, cell_side);
}

coord_t CircleBatches::half(coord_t index)
{
    // Halved towards 0, not down: rounded down, square -1 would stay -1 and square 0 stay 0, so the
    // squares either side of an axis would never meet. Towards 0 every index comes to 0, and square 0
    // of a coarser level takes squares -1, 0 and 1.
    return index / 2;
}

} // namespace lamira
