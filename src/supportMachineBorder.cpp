// The machine border and the adhesion margin that support keeps inside it.
#include "supportMachineBorder.h"

#include <cmath>

#include "MeshGroup.h"
#include "currentScene.h"
#include "settings/EnumSettings.h"
#include "settings/types/Ratio.h"
#include "sliceDataStorage.h"

namespace lamira
{

namespace
{

/// Points of the elliptic machine border.
constexpr int ellipse_point_count = 50;

/// The first-layer line width of a skirt or brim line of the extruder train (um, unrounded).
double firstLayerSkirtBrimWidth(const Settings& settings)
{
    return static_cast<double>(settings.get<coord_t>("skirt_brim_line_width")) *
           settings.get<Ratio>("initial_layer_line_width_factor");
}

} // namespace

/// The build plate's outline: a 50-point ellipse in the machine box for an elliptic plate, else the
/// box's rectangle.
Polygons machineBorder(const SliceDataStorage& storage)
{
    const AABB3D& box = storage.machine_box;
    Polygons border;
    if (meshGroupSettings().get<BuildPlateShape>("machine_shape") != BuildPlateShape::Elliptic)
    {
        border.add(box.flatten().toPolygon());
        return border;
    }
    const Point3 centre = box.getMiddle();
    const double width = static_cast<double>(box.max.x - box.min.x);
    const double depth = static_cast<double>(box.max.y - box.min.y);
    PolygonRef ellipse = border.newPoly();
    for (int point_idx = 0; point_idx < ellipse_point_count; point_idx++)
    {
        const double angle = 2 * M_PI * point_idx / ellipse_point_count;
        ellipse.add(Point(static_cast<coord_t>(width * std::cos(angle) * 0.5 + static_cast<double>(centre.x)),
                          static_cast<coord_t>(depth * std::sin(angle) * 0.5 + static_cast<double>(centre.y))));
    }
    return border;
}

coord_t adhesionSize(const SliceDataStorage& storage)
{
    const Settings& group = meshGroupSettings();
    const ExtruderTrain& adhesion_train = group.get<ExtruderTrain&>("adhesion_extruder_nr");
    const std::vector<bool> used = storage.getExtrudersUsed();
    coord_t extra = 0;
    for (const ExtruderTrain& train : currentScene().extruders)
    {
        if (train.extruder_nr != adhesion_train.extruder_nr && train.extruder_nr < used.size() &&
            used[train.extruder_nr])
        {
            extra = static_cast<coord_t>(firstLayerSkirtBrimWidth(train.settings) + static_cast<double>(extra));
        }
    }
    const Settings& adhesion = adhesion_train.settings;
    const double line_width = firstLayerSkirtBrimWidth(adhesion);
    switch (group.get<EPlatformAdhesion>("adhesion_type"))
    {
    case EPlatformAdhesion::Skirt:
        return static_cast<coord_t>(static_cast<double>(adhesion.get<coord_t>("skirt_gap")) +
                                    adhesion.get<unsigned int>("skirt_line_count") * line_width +
                                    static_cast<double>(extra));
    case EPlatformAdhesion::Brim:
        return static_cast<coord_t>(adhesion.get<unsigned int>("brim_line_count") * line_width +
                                    static_cast<double>(extra));
    case EPlatformAdhesion::Raft:
        return adhesion.getLengthWithin("raft_margin", 0, max_model_coordinate);
    case EPlatformAdhesion::None:
        break;
    }
    return 0;
}

} // namespace lamira
