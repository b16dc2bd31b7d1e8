#include "utils/outsetWithoutSmallHoles.h"

#include <cmath>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "tests/utils/polygonFixtures.h"

namespace lamira
{

namespace
{

/// The smallest hole a brim of lines of width keeps: a square of ten line widths (negative, um2).
double minHoleArea(coord_t width)
{
    return -100.0 * static_cast<double>(width) * static_cast<double>(width);
}

/// A square field of side x side squares of side size, pitch apart from origin, turned by angle
/// (radians) round origin, each moved by up to jitter (um) in x and y (seeded).
Polygons squareField(int side, coord_t size, coord_t pitch, Point origin, double angle = 0, coord_t jitter = 0,
                     unsigned int seed = 1)
{
    std::mt19937 random(seed);
    std::uniform_int_distribution<coord_t> shift(-jitter, jitter);
    Polygons result;
    const double half = static_cast<double>(size) / 2;
    for (int row = 0; row < side; row++)
    {
        for (int column = 0; column < side; column++)
        {
            const double cx = column * pitch * std::cos(angle) - row * pitch * std::sin(angle);
            const double cy = column * pitch * std::sin(angle) + row * pitch * std::cos(angle);
            const Point centre =
                origin + Point(std::llround(cx), std::llround(cy)) + Point(shift(random), shift(random));
            ClipperLib::Path path;
            for (int corner = 0; corner < 4; corner++)
            {
                const double a = angle + M_PI / 4 + corner * M_PI / 2;
                path.emplace_back(centre.X + std::llround(half * std::sqrt(2.0) * std::cos(a)),
                                  centre.Y + std::llround(half * std::sqrt(2.0) * std::sin(a)));
            }
            result.paths.push_back(path);
        }
    }
    return result;
}

/// A square plate with square holes of side hole, pitch apart, the first of which holds a small island.
Polygons perforatedPlate(int holes_per_side, coord_t hole, coord_t pitch)
{
    const coord_t side = holes_per_side * pitch;
    Polygons plate = rectangle(0, 0, side, side);
    for (int row = 0; row < holes_per_side; row++)
    {
        for (int column = 0; column < holes_per_side; column++)
        {
            const coord_t x = column * pitch + (pitch - hole) / 2;
            const coord_t y = row * pitch + (pitch - hole) / 2;
            plate.paths.push_back(squareHolePath(x, y, x + hole, y + hole));
        }
    }
    const coord_t island = (pitch - hole) / 2 + hole / 2 - 250;
    plate.paths.push_back(squarePath(island, island, island + 500, island + 500));
    return plate;
}

/// The outline of one layout of parts and the width of the lines round it.
struct Layout
{
    std::string name;
    Polygons parts;
    coord_t line_width;
    bool leaves_holes_out; //!< whether some of its rings may be made without their small holes
};

std::vector<Layout> layouts()
{
    Polygons two_fields = squareField(10, 300, 600, Point(0, 0));
    two_fields.add(squareField(10, 300, 600, Point(40000, 0)));
    Polygons framed = squareField(12, 300, 600, Point(0, 0));
    framed.paths.push_back(squarePath(-6000, -6000, 13000, 13000));
    framed.paths.push_back(squareHolePath(-4000, -4000, 11000, 11000));
    Polygons two_rows = squareField(40, 300, 600, Point(0, 0));
    two_rows.paths.resize(80);
    return {{"cubes 0.3 mm, 0.6 mm apart", squareField(18, 300, 600, Point(100000, 100000)), 400, true},
            {"cubes turned and shaken", squareField(16, 300, 600, Point(0, 0), 0.3, 25, 2), 400, true},
            {"cubes 0.25 mm, 0.55 mm apart, thin lines", squareField(15, 250, 550, Point(-50000, 20000)), 350, true},
            {"cubes shaken hard, wide lines", squareField(14, 350, 650, Point(0, 0), 0, 60, 3), 500, true},
            {"two rows of cubes", two_rows, 400, true},
            {"perforated plate", perforatedPlate(8, 1000, 3000), 400, true},
            {"two fields apart", two_fields, 400, false},
            {"field in a frame", framed, 400, true}};
}

/// The ring that the whole offset gives.
Polygons wholeRing(const Polygons& area, coord_t distance, double min_hole_area)
{
    Polygons ring = area.offset(static_cast<int>(distance), ClipperLib::jtRound);
    OutsetWithoutSmallHoles::removeSmallHoles(ring, min_hole_area);
    return ring;
}

} // namespace

// Every ring, grown from the parts merged by half a line as the brim grows them, is the whole
// offset's ring without its small holes, point for point: identical holes in rows and columns (equal
// heights everywhere), turned and shaken fields (holes of every shape), holes near the rim, a plate
// whose small holes stay open in the first rings, two fields apart (two rings: made whole) and a field
// in a frame (two rings until they merge). The layouts with small holes do leave them out of most
// rings (those of the plate once they close).
TEST(OutsetWithoutSmallHolesTest, RingsAreThoseOfTheWholeOffset)
{
    for (const Layout& layout : layouts())
    {
        const Polygons area = layout.parts.offset(static_cast<int>(layout.line_width / 2), ClipperLib::jtRound);
        const double min_hole_area = minHoleArea(layout.line_width);
        OutsetWithoutSmallHoles outsets(area, min_hole_area);
        int rings_leaving_holes_out = 0;
        const int ring_count = 8;
        for (int ring_nr = 1; ring_nr <= ring_count; ring_nr++)
        {
            const coord_t distance = ring_nr * layout.line_width;
            const Polygons ring = outsets.outset(distance);
            EXPECT_EQ(ring.paths, wholeRing(area, distance, min_hole_area).paths)
                << layout.name << ", ring " << ring_nr;
            rings_leaving_holes_out += outsets.leftOutCount() > 0 ? 1 : 0;
        }
        if (layout.leaves_holes_out)
        {
            EXPECT_GE(rings_leaving_holes_out * 2, ring_count) << layout.name;
        }
        else
        {
            EXPECT_EQ(rings_leaving_holes_out, 0) << layout.name;
        }
    }
}

// Holes are left out only when the outset closes them and nothing else comes near: at an outset that
// closes every hole of a plate, the hole that holds an island and a slit of 0.5 x 50 mm (which closes,
// but reaches far) stay in the union, the eight other holes of 3 x 3 mm do not; at an outset that
// leaves those holes open, they all stay.
TEST(OutsetWithoutSmallHolesTest, OnlyHolesThatCloseFarFromAllElseAreLeftOut)
{
    Polygons plate = perforatedPlate(3, 3000, 6000);
    plate.paths[0] = squarePath(0, 0, 18000, 80000);
    plate.paths.push_back(squareHolePath(8750, 22000, 9250, 72000));
    const double min_hole_area = minHoleArea(400);
    OutsetWithoutSmallHoles outsets(plate, min_hole_area);
    const Polygons closed = outsets.outset(4400);
    EXPECT_EQ(closed.paths, wholeRing(plate, 4400, min_hole_area).paths);
    EXPECT_EQ(closed.size(), 1);
    EXPECT_EQ(outsets.leftOutCount(), 8);
    const Polygons open = outsets.outset(1200);
    EXPECT_EQ(open.paths, wholeRing(plate, 1200, min_hole_area).paths);
    EXPECT_EQ(outsets.leftOutCount(), 0);
}

} // namespace lamira
