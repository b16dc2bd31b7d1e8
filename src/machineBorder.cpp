// The machine's printable area and keeping areas inside it.
#include "machineBorder.h"

#include <cmath>

#include "currentScene.h"
#include "settings/Settings.h"
#include "sliceDataStorage.h"
#include "utils/polygonUtils.h"

namespace lamira
{

namespace
{

/// Points of the elliptic machine border.
constexpr int ellipse_point_count = 50;

} // namespace

coord_t machineSize(const Settings& settings, const std::string& key)
{
    const coord_t size = settings.get<coord_t>(key);
    if (size <= 0)
    {
        settings.refuse(key, "a machine size above 0 mm");
    }
    return size;
}

AABB3D machineBox(const Settings& settings)
{
    Point3 upper(machineSize(settings, "machine_width"), machineSize(settings, "machine_depth"),
                 machineSize(settings, "machine_height"));
    Point3 lower(0, 0, 0);
    if (settings.get<bool>("machine_center_is_zero"))
    {
        // Integer halves: a width of 200000 gives -100000 to 100000, and 200001 gives the same
        // box, 1 um less than the setting.
        upper = Point3(upper.x / 2, upper.y / 2, upper.z / 2);
        lower -= upper;
    }
    AABB3D box;
    box.include(lower);
    box.include(upper);
    return box;
}

Polygons machineBorder(const AABB3D& box, BuildPlateShape shape)
{
    Polygons border;
    if (shape != BuildPlateShape::Elliptic)
    {
        border.add(box.flatten().toPolygon());
        return border;
    }
    const Point3 centre = box.getMiddle();
    const double width = static_cast<double>(box.max.x - box.min.x);
    const double depth = static_cast<double>(box.max.y - box.min.y);
    PolygonRef ellipse = border.newPoly();
    // Goes counterclockwise in steps of 7.2 degrees from the point of largest X. In a box from 0
    // to 200000 in X and Y the first point is (200000, 100000). The first point is not repeated at
    // the end, as a polygon closes itself.
    for (int point_idx = 0; point_idx < ellipse_point_count; point_idx++)
    {
        const double angle = 2 * M_PI * point_idx / ellipse_point_count;
        ellipse.add(Point(static_cast<coord_t>(width * std::cos(angle) * 0.5 + static_cast<double>(centre.x)),
                          static_cast<coord_t>(depth * std::sin(angle) * 0.5 + static_cast<double>(centre.y))));
    }
    return border;
}

Polygons machineBorder(const Settings& settings)
{
    return machineBorder(machineBox(settings), settings.get<BuildPlateShape>("machine_shape"));
}

Polygons machineBorder(const SliceDataStorage& storage)
{
    return machineBorder(storage.machine_box, meshGroupSettings().get<BuildPlateShape>("machine_shape"));
}

Polygons lineCentreBorder(const Polygons& border, coord_t line_width)
{
    return border.offset(-static_cast<int>(line_width / 2));
}

Point keptInside(const Point& point, const Polygons& border)
{
    Point kept = point;
    if (!border.inside(kept, true))
    {
        PolygonUtils::moveInside(border, kept);
    }
    return kept;
}

// Testing the points is enough for a convex border, because an edge between two points inside
// cannot leave it. With a concave border an edge could run outside unnoticed. A polygon without
// points counts as inside.
bool insideBorder(ConstPolygonRef polygon, const Polygons& border)
{
    for (const Point& point : polygon)
    {
        if (!border.inside(point, true))
        {
            return false;
        }
    }
    return true;
}

bool insideBorder(const Polygons& area, const Polygons& border)
{
    for (ConstPolygonRef polygon : area)
    {
        if (!insideBorder(polygon, border))
        {
            return false;
        }
    }
    return true;
}

void clipToBorder(Polygons& area, const Polygons& border)
{
    // The test comes first because clipping rebuilds the polygons and can change their start
    // points or drop collinear points even when nothing is cut off. An empty area passes the test
    // and stays empty.
    if (!insideBorder(area, border))
    {
        area = area.intersection(border);
    }
}

} // namespace lamira
