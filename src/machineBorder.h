#ifndef MACHINEBORDER_H
#define MACHINEBORDER_H

#include <string>

#include "settings/EnumSettings.h"
#include "utils/AABB3D.h"
#include "utils/polygon.h"

namespace lamira
{

class Settings;
class SliceDataStorage;

/// One of machine_width, machine_depth and machine_height; a size of 0 or less ends the process
/// (status 2) naming the key.
coord_t machineSize(const Settings& settings, const std::string& key);

/// The build volume: from the origin to machine_width, machine_depth and machine_height, or centred
/// on the origin with machine_center_is_zero.
AABB3D machineBox(const Settings& settings);

/// The build plate's outline in the box: a 50-point ellipse for an elliptic plate, else the box's
/// rectangle. Both are convex.
Polygons machineBorder(const AABB3D& machine_box, BuildPlateShape shape);

/// The plate outline of the current mesh group's machine.
Polygons machineBorder(const Settings& settings);

/// The plate outline in the storage's machine box, of the current mesh group's plate shape.
Polygons machineBorder(const SliceDataStorage& storage);

/// Where the centre of a line line_width wide may run for all of its width to lie inside border: the
/// border shrunk by half the width.
Polygons lineCentreBorder(const Polygons& border, coord_t line_width);

/// point when it lies inside border or on it, else the nearest point of the border.
Point keptInside(const Point& point, const Polygons& border);

/// Whether every point of area lies inside border or on it.
bool insideBorder(const Polygons& area, const Polygons& border);
bool insideBorder(ConstPolygonRef polygon, const Polygons& border);

/// Cuts area to border. An area inside it already is left as it is, point for point.
void clipToBorder(Polygons& area, const Polygons& border);

} // namespace lamira

#endif // MACHINEBORDER_H
