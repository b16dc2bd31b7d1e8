// The machine's plate outline and keeping areas and points on it.
#include "machineBorder.h"

#include <cmath>
#include <gtest/gtest.h>

#include "settings/Settings.h"

namespace lamira
{

namespace
{

/// A 200 x 100 x 50 mm machine, its origin in a corner or in the middle.
Settings machineSettings(bool centre_is_zero, const char* shape = "rectangular")
{
    Settings settings;
    settings.add("machine_width", "200");
    settings.add("machine_depth", "100");
    settings.add("machine_height", "50");
    settings.add("machine_center_is_zero", centre_is_zero ? "true" : "false");
    settings.add("machine_shape", shape);
    return settings;
}

Polygons rectangle(coord_t x0, coord_t y0, coord_t x1, coord_t y1)
{
    Polygons result;
    result.add(AABB(Point(x0, y0), Point(x1, y1)).toPolygon());
    return result;
}

} // namespace

TEST(MachineBorderTest, BoxStartsAtTheOriginOrHasItInTheMiddle)
{
    const AABB3D corner = machineBox(machineSettings(false));
    EXPECT_EQ(corner.min, Point3(0, 0, 0));
    EXPECT_EQ(corner.max, Point3(200000, 100000, 50000));
    const AABB3D centred = machineBox(machineSettings(true));
    EXPECT_EQ(centred.min, Point3(-100000, -50000, -25000));
    EXPECT_EQ(centred.max, Point3(100000, 50000, 25000));
}

// The elliptic plate: 50 points on the ellipse inscribed in the box, the first at its right end.
TEST(MachineBorderTest, EllipticPlateIsInscribedInTheBox)
{
    const Polygons border = machineBorder(machineSettings(false, "elliptic"));
    ASSERT_EQ(border.size(), 1u);
    ASSERT_EQ(border[0].size(), 50u);
    EXPECT_EQ(border[0][0], Point(200000, 50000));
    for (const Point& point : border[0])
    {
        const double dx = (static_cast<double>(point.X) - 100000) / 100000;
        const double dy = (static_cast<double>(point.Y) - 50000) / 50000;
        EXPECT_NEAR(dx * dx + dy * dy, 1.0, 1e-4) << point;
    }
    EXPECT_NEAR(border.area(), M_PI * 100000 * 50000, 0.01 * M_PI * 100000 * 50000);
}

// An area on the plate is kept as it is, point for point (so that output within the machine does not
// change); one reaching past it loses exactly the part beyond.
TEST(MachineBorderTest, ClipKeepsAreasOnThePlateAndCutsTheRest)
{
    const Polygons border = machineBorder(machineSettings(false));
    Polygons inside;
    inside.add(rectangle(0, 0, 200000, 100000)[0]); // on the border itself
    inside.add(rectangle(10000, 10000, 20000, 20000)[0]);
    const Polygons kept_as_it_was = inside;
    clipToBorder(inside, border);
    EXPECT_EQ(inside.paths, kept_as_it_was.paths);
    EXPECT_TRUE(insideBorder(inside, border));

    Polygons crossing = rectangle(150000, 50000, 250000, 150000);
    EXPECT_FALSE(insideBorder(crossing, border));
    clipToBorder(crossing, border);
    EXPECT_TRUE(insideBorder(crossing, border));
    EXPECT_NEAR(crossing.area(), 50000.0 * 50000.0, 1.0);

    Polygons beyond = rectangle(300000, 0, 400000, 100000);
    clipToBorder(beyond, border);
    EXPECT_TRUE(beyond.empty());
}

// A point off the plate goes to the nearest point of its border; one on it stays.
TEST(MachineBorderTest, PointsAreKeptOnThePlate)
{
    const Polygons rectangular = machineBorder(machineSettings(true));
    EXPECT_EQ(keptInside(Point(5000, -7000), rectangular), Point(5000, -7000));
    EXPECT_EQ(keptInside(Point(250000, 20000), rectangular), Point(100000, 20000));
    EXPECT_EQ(keptInside(Point(-300000, -300000), rectangular), Point(-100000, -50000));

    const Polygons elliptic = machineBorder(machineSettings(true, "elliptic"));
    const Point corner = keptInside(Point(100000, 50000), elliptic);
    EXPECT_TRUE(elliptic.inside(corner, true)) << corner;
    const double dx = static_cast<double>(corner.X) / 100000;
    const double dy = static_cast<double>(corner.Y) / 50000;
    EXPECT_NEAR(dx * dx + dy * dy, 1.0, 0.01) << corner; // on the border, not inside it
}

} // namespace lamira
