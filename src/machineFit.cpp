// Refusing a job that does not fit the machine.
#include "machineFit.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "currentScene.h"
#include "settings/EnumSettings.h"
#include "sliceDataStorage.h"
#include "utils/logoutput.h"

namespace lamira
{

namespace
{

/// Micrometres in millimetres.
double mm(double micrometres)
{
    return micrometres / 1000;
}

/// Meshes that are printed as they are: infill, anti-overhang and cutting meshes only change others.
bool printedAsModel(const SliceMeshStorage& mesh)
{
    const Settings& settings = mesh.settings;
    return !settings.get<bool>("infill_mesh") && !settings.get<bool>("anti_overhang_mesh") &&
           !settings.get<bool>("cutting_mesh");
}

/// Calls visit(point) for every outline point of the mesh's sliced layers.
template <typename Visit> void forEachOutlinePoint(const SliceMeshStorage& mesh, Visit visit)
{
    for (const SliceLayer& layer : mesh.layers)
    {
        for (const SliceLayerPart& part : layer.parts)
        {
            for (ConstPolygonRef polygon : part.outline)
            {
                for (const Point& point : polygon)
                {
                    visit(point);
                }
            }
        }
    }
}

/// Refuses the mesh when its outline leaves the rectangle of the machine box, naming the axis.
void checkRectangle(const SliceMeshStorage& mesh, const AABB& plate)
{
    AABB reach;
    forEachOutlinePoint(mesh, [&reach](const Point& point) { reach.include(point); });
    if (reach.min.X > reach.max.X)
    {
        return; // nothing sliced
    }
    const struct
    {
        char axis;
        const char* extent;
        coord_t low, high, plate_low, plate_high;
    } axes[2] = {{'X', "wide", reach.min.X, reach.max.X, plate.min.X, plate.max.X},
                 {'Y', "deep", reach.min.Y, reach.max.Y, plate.min.Y, plate.max.Y}};
    for (const auto& axis : axes)
    {
        const bool below = axis.low < axis.plate_low;
        if (!below && axis.high <= axis.plate_high)
        {
            continue;
        }
        const coord_t reached = below ? axis.low : axis.high;
        const coord_t past = below ? axis.plate_low - axis.low : axis.high - axis.plate_high;
        exitWithError(1,
                      "Model %s does not fit the machine: it reaches %c %.1f mm, %.1f mm past the plate; the "
                      "machine is %g mm %s (%c %g to %g mm).\n",
                      mesh.mesh_name.c_str(), axis.axis, mm(static_cast<double>(reached)),
                      mm(static_cast<double>(past)), mm(static_cast<double>(axis.plate_high - axis.plate_low)),
                      axis.extent, axis.axis, mm(static_cast<double>(axis.plate_low)),
                      mm(static_cast<double>(axis.plate_high)));
    }
}

/// Refuses the mesh when its outline leaves the ellipse inscribed in the machine box.
void checkEllipse(const SliceMeshStorage& mesh, const AABB& plate)
{
    const double centre_x = (static_cast<double>(plate.min.X) + static_cast<double>(plate.max.X)) / 2;
    const double centre_y = (static_cast<double>(plate.min.Y) + static_cast<double>(plate.max.Y)) / 2;
    const double half_width = static_cast<double>(plate.max.X - plate.min.X) / 2;
    const double half_depth = static_cast<double>(plate.max.Y - plate.min.Y) / 2;
    double worst_ratio = 1; // ellipse radius of the farthest point, in the ellipse's own scale
    Point worst(0, 0);
    forEachOutlinePoint(mesh,
                        [&](const Point& point)
                        {
                            const double dx = (static_cast<double>(point.X) - centre_x) / half_width;
                            const double dy = (static_cast<double>(point.Y) - centre_y) / half_depth;
                            const double ratio = std::sqrt(dx * dx + dy * dy);
                            if (ratio > worst_ratio)
                            {
                                worst_ratio = ratio;
                                worst = point;
                            }
                        });
    if (worst_ratio <= 1)
    {
        return;
    }
    const double distance =
        std::hypot(static_cast<double>(worst.X) - centre_x, static_cast<double>(worst.Y) - centre_y);
    exitWithError(1,
                  "Model %s does not fit the machine: it reaches X %.1f Y %.1f mm, %.1f mm past the elliptic "
                  "plate of %g x %g mm.\n",
                  mesh.mesh_name.c_str(), mm(static_cast<double>(worst.X)), mm(static_cast<double>(worst.Y)),
                  mm(distance * (1 - 1 / worst_ratio)), mm(2 * half_width), mm(2 * half_depth));
}

/// The top of the highest layer that prints a part of a model (raft included), or -1 when none does.
coord_t printTop(const SliceDataStorage& storage)
{
    coord_t top = -1;
    for (const SliceMeshStorage& mesh : storage.meshes)
    {
        if (!printedAsModel(mesh))
        {
            continue;
        }
        for (size_t layer_nr = mesh.layers.size(); layer_nr-- > 0;)
        {
            if (!mesh.layers[layer_nr].parts.empty())
            {
                top = std::max(top, mesh.layers[layer_nr].print_z);
                break;
            }
        }
    }
    return top;
}

} // namespace

void refuseJobBeyondMachine(const SliceDataStorage& storage)
{
    const Settings& settings = meshGroupSettings();
    const AABB plate = storage.machine_box.flatten();
    const bool elliptic = settings.get<BuildPlateShape>("machine_shape") == BuildPlateShape::Elliptic;
    for (const SliceMeshStorage& mesh : storage.meshes)
    {
        if (printedAsModel(mesh))
        {
            elliptic ? checkEllipse(mesh, plate) : checkRectangle(mesh, plate);
        }
    }
    const coord_t height = settings.get<coord_t>("machine_height");
    const coord_t top = printTop(storage);
    if (top > height)
    {
        exitWithError(1,
                      "The print does not fit the machine: its highest layer (raft and mold included) reaches Z "
                      "%.1f mm, %.1f mm above the machine's height of %g mm.\n",
                      mm(static_cast<double>(top)), mm(static_cast<double>(top - height)),
                      mm(static_cast<double>(height)));
    }
}

} // namespace lamira
