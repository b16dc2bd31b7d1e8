#include "utils/roundOutsetPaths.h"

#include <cmath>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "tests/utils/polygonFixtures.h"

namespace lamira
{

namespace
{

/// The union the offsetter makes of its paths: positive fill.
Polygons unitePositive(const std::vector<ClipperLib::Path>& paths)
{
    ClipperLib::Clipper clipper;
    clipper.AddPaths(paths, ClipperLib::ptSubject, true);
    Polygons result;
    clipper.Execute(ClipperLib::ctUnion, result.paths, ClipperLib::pftPositive, ClipperLib::pftPositive);
    return result;
}

/// The union of count random triangles and quadrilaterals over a field of side field.
Polygons scattered(unsigned int seed, int count, coord_t field)
{
    std::mt19937 random(seed);
    std::uniform_int_distribution<coord_t> place(-field / 2, field / 2);
    std::uniform_int_distribution<coord_t> spread(-3000, 3000);
    Polygons result;
    for (int n = 0; n < count; n++)
    {
        const Point centre(place(random), place(random));
        ClipperLib::Path path;
        for (int corner = 0; corner < 3 + n % 2; corner++)
        {
            path.push_back(centre + Point(spread(random), spread(random)));
        }
        result.paths.push_back(path);
    }
    return result.unionPolygons();
}

/// Squares of side size, pitch apart, grown by half a line of 0.4 mm with round joins: merged, with a
/// small hole between every four of them.
Polygons mergedSquares(int side, coord_t size, coord_t pitch)
{
    Polygons squares;
    for (int row = 0; row < side; row++)
    {
        for (int column = 0; column < side; column++)
        {
            squares.add(rectangle(column * pitch, row * pitch, column * pitch + size, row * pitch + size));
        }
    }
    return squares.offset(200, ClipperLib::jtRound);
}

struct Area
{
    std::string name;
    Polygons polygons;
};

std::vector<Area> areas()
{
    Polygons square_with_hole = rectangle(0, 0, 10000, 10000);
    square_with_hole.paths.push_back(squareHolePath(4000, 4000, 6000, 6000));
    Polygons clockwise_first;
    clockwise_first.paths.push_back(squareHolePath(0, 0, 8000, 5000));
    Polygons repeats_and_lines;
    repeats_and_lines.paths.push_back({Point(0, 0), Point(0, 0), Point(3000, 0), Point(6000, 0), Point(6000, 4000),
                                       Point(6000, 4000), Point(3000, 7000), Point(0, 4000), Point(0, 0)});
    repeats_and_lines.paths.push_back({Point(9000, 0), Point(9500, 0)}); // two points: left out
    Polygons disc;
    disc.paths.push_back(regularPath(Point(-20000, 3000), 15000, 360, 0.01));
    return {{"square with a hole", square_with_hole},
            {"clockwise outline", clockwise_first},
            {"repeated corners and corners in line", repeats_and_lines},
            {"disc of many corners", disc},
            {"merged squares with small holes", mergedSquares(6, 300, 600)},
            {"scattered shapes", scattered(7, 60, 60000)},
            {"scattered far from the origin", scattered(8, 40, 4000000)}};
}

} // namespace

// A hole outset by more than its size becomes a star of detours: at each corner the offsetter goes
// out along one edge's normal, back to the corner and out along the next (worked out by hand for a
// square hole of 2 mm outset by 3 mm, clockwise from its corner at (4, 4) mm).
TEST(RoundOutsetPathsTest, HoleBecomesStarOfDetours)
{
    Polygons area = rectangle(0, 0, 10000, 10000);
    area.paths.push_back(squareHolePath(4000, 4000, 6000, 6000));
    const std::vector<ClipperLib::Path> paths = RoundOutsetPaths::of(area, 3000, Polygons::arc_tolerance);
    ASSERT_EQ(paths.size(), 2);
    const ClipperLib::Path expected{Point(4000, 7000), Point(4000, 4000), Point(7000, 4000), Point(7000, 6000),
                                    Point(4000, 6000), Point(4000, 3000), Point(6000, 3000), Point(6000, 6000),
                                    Point(3000, 6000), Point(3000, 4000), Point(6000, 4000), Point(6000, 7000)};
    EXPECT_EQ(paths[1], expected);
}

// The offsetter's union of the paths is the offset itself, point for point, for areas of every kind
// and for distances below, at and above the one from which its arc tolerance is fixed (40 um); a
// polygon the offsetter leaves out keeps its place with an empty path.
TEST(RoundOutsetPathsTest, UnionOfThePathsIsTheOffset)
{
    for (const Area& area : areas())
    {
        for (const coord_t distance : {5, 39, 40, 200, 1234, 7600})
        {
            const std::vector<ClipperLib::Path> paths =
                RoundOutsetPaths::of(area.polygons, distance, Polygons::arc_tolerance);
            ASSERT_EQ(paths.size(), area.polygons.size()) << area.name;
            const Polygons expected = area.polygons.offsetOfUnited(static_cast<int>(distance), ClipperLib::jtRound);
            EXPECT_EQ(unitePositive(paths).paths, expected.paths) << area.name << " by " << distance;
        }
    }
    const std::vector<ClipperLib::Path> with_two_points =
        RoundOutsetPaths::of(areas()[2].polygons, 400, Polygons::arc_tolerance);
    EXPECT_TRUE(with_two_points[1].empty());
}

} // namespace lamira
