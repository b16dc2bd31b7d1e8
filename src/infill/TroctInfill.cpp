// The truncated-octahedron pattern: cells on a grid of twice the line distance that follow the height
// wave of a stack of truncated octahedra. Only the square faces remain after clipping to the area.
#include <cstdlib>

#include "infill.h"

namespace lamira
{

namespace
{

/// The height wave of the stack and where its square faces lie, for line distance d. The ratios are
/// integer approximations of sqrt 2 used as they are; lengths are computed in 64 bits, so that large line
/// distances do not overflow.
struct TroctWave
{
    coord_t t;        //!< d * 61094
    coord_t period;   //!< 2 * d, the grid of the cells
    coord_t z_period; //!< t / 21600, 2 sqrt 2 * d: the height period
    coord_t level;    //!< from +z_period / 4 at the period's start to about -z_period / 4 halfway

    TroctWave(coord_t line_distance, coord_t z)
        : t(line_distance * 61094), period(2 * line_distance), z_period(t / 21600),
          level(std::llabs(z % z_period - t / 43200) - z_period / 4)
    {
    }

    /// Whether the layer lies within half a line width of a height where the square faces are.
    bool hasSquareFaces(coord_t line_width) const { return std::llabs(std::llabs(level) - t / 86400) < line_width / 2; }
};

/// The grid of cells over the rotated area's box.
struct TroctGrid
{
    coord_t x0;
    coord_t y0;
    coord_t columns;
    coord_t rows;

    TroctGrid(const AABB& box, coord_t period)
        : x0((box.min.X / period - 1) * period), y0((box.min.Y / period - 1) * period),
          columns((box.max.X - x0 + period - 1) / period), rows((box.max.Y - y0 + period - 1) / period)
    {
    }
};

/// A back-and-forth path of spacing line_width over a square of width line_width + side from corner.
void addSquareFace(Polygons& cells, const Point& corner, coord_t line_width, coord_t side)
{
    PolygonRef face = cells.newPoly();
    size_t step_idx = 0;
    for (coord_t k = 0; k <= side; k += line_width, ++step_idx)
    {
        const Point near(corner.X, corner.Y + k);
        const Point far(corner.X + line_width + side, corner.Y + k);
        face.add(step_idx % 2 == 0 ? near : far);
        face.add(step_idx % 2 == 0 ? far : near);
    }
}

} // namespace

void Infill::generateTroctInfill(Polygons& result, double angle)
{
    const coord_t w = line_width;
    const coord_t d = line_spacing;
    Polygons area = mitredOffset(outline, w * overlap / 100);
    const PointMatrix rotation(angle);
    area.applyMatrix(rotation);
    const AABB box(area);
    if (area.empty() || std::llabs(box.min.X - box.max.X) + std::llabs(box.min.Y - box.max.Y) < d)
    {
        return;
    }

    const TroctWave wave(d, layer_z);
    const TroctGrid grid(box, wave.period);
    const int quarter_turns = static_cast<int>(angle / 90);
    const coord_t flag = (quarter_turns % 2 == 1) ? (quarter_turns + grid.columns) % 2 : quarter_turns % 2;

    // The row paths of the cells enclose nothing inside the box, so only the square faces are built.
    // Without a line width there is nothing to print across them.
    Polygons cells;
    if (w > 0 && wave.hasSquareFaces(w))
    {
        const coord_t side = d * 86400 / 73747;
        const coord_t face_offset = d * 43200 / 30547;
        const coord_t pos = wave.level >= 0 ? 1 : 0;
        for (coord_t column = 0; column <= grid.columns; ++column)
        {
            for (coord_t m = 0; 2 * m < grid.rows; ++m)
            {
                const Point corner(grid.x0 + face_offset + (flag - pos + column) * wave.period,
                                   grid.y0 + face_offset + w / 2 + (column % 2) * wave.period + m * 2 * wave.period);
                addSquareFace(cells, corner, w, side);
            }
        }
    }

    const Polygons clipped = cells.intersection(area);
    for (unsigned int poly_idx = 0; poly_idx < clipped.size(); ++poly_idx)
    {
        PolygonRef cell = result.newPoly();
        for (const Point& p : clipped[poly_idx])
        {
            cell.add(rotation.unapply(p));
        }
    }
}

} // namespace lamira
