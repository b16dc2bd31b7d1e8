// Refusing a job that does not fit the machine.
#include "machineFit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "ExtruderTrain.h"
#include "MeshGroup.h"
#include "WireFrame.h"
#include "currentScene.h"
#include "machineBorder.h"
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
bool printedAsModel(const Settings& settings)
{
    return !settings.get<bool>("infill_mesh") && !settings.get<bool>("anti_overhang_mesh") &&
           !settings.get<bool>("cutting_mesh");
}

/// The outlines of a model that must lie on the plate.
using Outlines = std::vector<const Polygons*>;

/// The outlines of every part of the mesh's sliced layers.
Outlines meshOutlines(const SliceMeshStorage& mesh)
{
    Outlines outlines;
    for (const SliceLayer& layer : mesh.layers)
    {
        for (const SliceLayerPart& part : layer.parts)
        {
            outlines.push_back(&part.outline);
        }
    }
    return outlines;
}

/// Calls visit(point) for every point of the outlines.
template <typename Visit> void forEachOutlinePoint(const Outlines& outlines, Visit visit)
{
    for (const Polygons* polygons : outlines)
    {
        for (ConstPolygonRef polygon : *polygons)
        {
            for (const Point& point : polygon)
            {
                visit(point);
            }
        }
    }
}

/// Refuses the model when its outline leaves the rectangle of the machine box, naming the axis.
void checkRectangle(const std::string& name, const Outlines& outlines, const AABB& plate)
{
    AABB reach;
    forEachOutlinePoint(outlines, [&reach](const Point& point) { reach.include(point); });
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
                      name.c_str(), axis.axis, mm(static_cast<double>(reached)), mm(static_cast<double>(past)),
                      mm(static_cast<double>(axis.plate_high - axis.plate_low)), axis.extent, axis.axis,
                      mm(static_cast<double>(axis.plate_low)), mm(static_cast<double>(axis.plate_high)));
    }
}

/// How far the point lies from the centre (um).
double distanceFromCentre(const Point& point, double centre_x, double centre_y)
{
    return std::hypot(static_cast<double>(point.X) - centre_x, static_cast<double>(point.Y) - centre_y);
}

/// Refuses the model when its outline leaves the ellipse inscribed in the machine box.
void checkEllipse(const std::string& name, const Outlines& outlines, const AABB& plate)
{
    const double centre_x = (static_cast<double>(plate.min.X) + static_cast<double>(plate.max.X)) / 2;
    const double centre_y = (static_cast<double>(plate.min.Y) + static_cast<double>(plate.max.Y)) / 2;
    const double half_width = static_cast<double>(plate.max.X - plate.min.X) / 2;
    const double half_depth = static_cast<double>(plate.max.Y - plate.min.Y) / 2;
    // The plate outline that molds are cut to has its points on the ellipse truncated to whole
    // micrometres: a point this little past the ellipse (um, measured from the centre) is on the plate.
    constexpr double plate_outline_rounding = 2;
    double worst_ratio = 1; // ellipse radius of the farthest point, in the ellipse's own scale
    Point worst(0, 0);
    forEachOutlinePoint(outlines,
                        [&](const Point& point)
                        {
                            const double dx = (static_cast<double>(point.X) - centre_x) / half_width;
                            const double dy = (static_cast<double>(point.Y) - centre_y) / half_depth;
                            const double ratio = std::sqrt(dx * dx + dy * dy);
                            if (ratio > worst_ratio && distanceFromCentre(point, centre_x, centre_y) * (1 - 1 / ratio) >
                                                           plate_outline_rounding)
                            {
                                worst_ratio = ratio;
                                worst = point;
                            }
                        });
    if (worst_ratio <= 1)
    {
        return;
    }
    const double distance = distanceFromCentre(worst, centre_x, centre_y);
    exitWithError(1,
                  "Model %s does not fit the machine: it reaches X %.1f Y %.1f mm, %.1f mm past the elliptic "
                  "plate of %g x %g mm.\n",
                  name.c_str(), mm(static_cast<double>(worst.X)), mm(static_cast<double>(worst.Y)),
                  mm(distance * (1 - 1 / worst_ratio)), mm(2 * half_width), mm(2 * half_depth));
}

/// The top of the highest layer that prints a part of a model (raft included), or -1 when none does.
coord_t printTop(const SliceDataStorage& storage)
{
    coord_t top = -1;
    for (const SliceMeshStorage& mesh : storage.meshes)
    {
        if (!printedAsModel(mesh.settings))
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

/// The largest Z hop of the used extruders: a travel hops by retraction_hop when retraction_hop_enabled,
/// and a switch to an extruder hops by its retraction_hop whenever more than one is used.
coord_t largestHopOf(const std::vector<bool>& used)
{
    const bool switches = std::count(used.begin(), used.end(), true) > 1;
    coord_t hop = 0;
    for (const ExtruderTrain& train : currentScene().extruders)
    {
        const Settings& settings = train.settings;
        if (train.extruder_nr < used.size() && used[train.extruder_nr] &&
            (switches || settings.get<bool>("retraction_hop_enabled")))
        {
            hop = std::max(hop, settings.get<coord_t>("retraction_hop"));
        }
    }
    return hop;
}

/// Refuses the print when the Z of its highest layer (top, described by what) lifted by the Z hop
/// passes the machine's height.
void checkHeight(const char* what, coord_t top, coord_t hop, const Settings& settings)
{
    const coord_t height = machineSize(settings, "machine_height");
    const coord_t highest = top + std::max(hop, coord_t(0));
    if (top < 0 || highest <= height)
    {
        return;
    }
    char lift[64] = "";
    if (hop > 0)
    {
        std::snprintf(lift, sizeof(lift), " lifted by a Z hop of %g mm", mm(static_cast<double>(hop)));
    }
    exitWithError(1,
                  "The print does not fit the machine: its %s%s reaches Z %.1f mm, %.1f mm above the machine's "
                  "height of %g mm.\n",
                  what, lift, mm(static_cast<double>(highest)), mm(static_cast<double>(highest - height)),
                  mm(static_cast<double>(height)));
}

/// Refuses the model named when its outlines leave the group's plate.
void checkPlate(const std::string& name, const Outlines& outlines, const Settings& settings)
{
    const AABB plate = machineBox(settings).flatten();
    if (settings.get<BuildPlateShape>("machine_shape") == BuildPlateShape::Elliptic)
    {
        checkEllipse(name, outlines, plate);
    }
    else
    {
        checkRectangle(name, outlines, plate);
    }
}

} // namespace

coord_t largestPossibleHop()
{
    return largestHopOf(std::vector<bool>(currentScene().extruders.size(), true));
}

void refuseJobBeyondMachine(const SliceDataStorage& storage)
{
    const Settings& settings = meshGroupSettings();
    for (const SliceMeshStorage& mesh : storage.meshes)
    {
        if (printedAsModel(mesh.settings))
        {
            checkPlate(mesh.mesh_name, meshOutlines(mesh), settings);
        }
    }
    checkHeight("highest layer (raft and mold included)", printTop(storage), largestHopOf(storage.getExtrudersUsed()),
                settings);
}

void refuseModelReaching(const MeshGroup& mesh_group, coord_t limit, coord_t raise, bool wire_print)
{
    const coord_t height = machineSize(mesh_group.settings, "machine_height");
    for (const Mesh& mesh : mesh_group.meshes)
    {
        // Support meshes print support, cut at the machine's height, unless wire printed. A mesh
        // without vertices has the lowest top there is.
        if (!printedAsModel(mesh.settings) || (!wire_print && mesh.settings.get<bool>("support_mesh")) ||
            mesh.max().z < limit)
        {
            continue;
        }
        const coord_t top = mesh.max().z + raise;
        exitWithError(1,
                      "Model %s does not fit the machine: it reaches Z %.1f mm, %.1f mm above the machine's height "
                      "of %g mm.\n",
                      mesh.mesh_name.c_str(), mm(static_cast<double>(top)), mm(static_cast<double>(top - height)),
                      mm(static_cast<double>(height)));
    }
}

void refuseWireFrameBeyondMachine(const WireFrame& wire_frame)
{
    if (wire_frame.meshgroup == nullptr || wire_frame.bottom_outline.empty())
    {
        return; // nothing is printed
    }
    const Settings& settings = meshGroupSettings();
    std::string name;
    for (const Mesh& mesh : wire_frame.meshgroup->meshes)
    {
        name += (name.empty() ? "" : ", ") + mesh.mesh_name;
    }
    Outlines outlines{&wire_frame.bottom_outline};
    for (const WeaveLayer& layer : wire_frame.layers)
    {
        outlines.push_back(&layer.supported);
    }
    checkPlate(name, outlines, settings);
    // The wire print stands on the plate: its bottom is printed at the first layer's height, the layer
    // heights count from there. Its travels do not hop.
    const coord_t bottom = settings.get<coord_t>("layer_height_0");
    const coord_t top = wire_frame.layers.empty() ? bottom : std::max(bottom, coord_t(wire_frame.layers.back().z1));
    checkHeight("highest wire level", top, 0, settings);
}

} // namespace lamira
