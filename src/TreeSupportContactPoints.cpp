// The contact points of tree support: the branch tips under the overhangs of one mesh.
#include <algorithm>
#include <cmath>
#include <string>

#include "TreeSupport.h"
#include "WorkLimits.h"
#include "sliceDataStorage.h"
#include "supportDistances.h"
#include "utils/AABB.h"
#include "utils/polygonUtils.h"

namespace lamira
{

namespace
{

/// cos and sin of 22 degrees: the grid is turned so that its lines do not follow axis-aligned edges.
constexpr double grid_cos = 0.9271838545667874;
constexpr double grid_sin = 0.374606593415912;

/// (x, y) turned by +22 degrees, each coordinate truncated.
Point turned(double x, double y)
{
    return Point(static_cast<coord_t>(grid_cos * x - grid_sin * y), static_cast<coord_t>(grid_sin * x + grid_cos * y));
}

/// (x, y) turned by -22 degrees, each coordinate truncated.
Point turnedBack(double x, double y)
{
    return Point(static_cast<coord_t>(grid_cos * x + grid_sin * y), static_cast<coord_t>(grid_cos * y - grid_sin * x));
}

/// The grid points over the mesh's footprint, spacing apart along the turned axes, in grid order.
/// A spacing of 0 gives no grid point (every overhang then gets its single fallback point); one that
/// would lay more than max_tree_contact_points points is refused.
std::vector<Point> contactGrid(const SliceMeshStorage& mesh, const Settings& settings)
{
    const char* key = "support_tree_branch_distance";
    const coord_t spacing = settings.getNonNegativeLength(key);
    std::vector<Point> grid;
    if (spacing == 0)
    {
        return grid;
    }
    const AABB box = mesh.bounding_box.flatten();
    const double width = static_cast<double>(box.max.X - box.min.X);
    const double depth = static_cast<double>(box.max.Y - box.min.Y);
    AABB turned_box;
    for (const Point& corner : {Point(0, 0), turnedBack(width, depth), turnedBack(0, depth), turnedBack(width, 0)})
    {
        turned_box.include(corner);
    }
    AABB grid_box;
    for (const Point& corner : {turned_box.min, turned_box.max, Point(turned_box.min.X, turned_box.max.Y),
                                Point(turned_box.max.X, turned_box.min.Y)})
    {
        grid_box.include(turned(static_cast<double>(corner.X), static_cast<double>(corner.Y)));
    }
    const double columns = std::floor(static_cast<double>(grid_box.max.X - grid_box.min.X) / spacing) + 1;
    const double rows = std::floor(static_cast<double>(grid_box.max.Y - grid_box.min.Y) / spacing) + 1;
    if (columns * rows > static_cast<double>(max_tree_contact_points))
    {
        settings.refuse(key, "a distance that lays at most " + std::to_string(max_tree_contact_points) +
                                 " contact points over this model");
    }
    for (coord_t x = grid_box.min.X; x <= grid_box.max.X; x += spacing)
    {
        for (coord_t y = grid_box.min.Y; y <= grid_box.max.Y; y += spacing)
        {
            grid.push_back(box.min + turned(static_cast<double>(x), static_cast<double>(y)));
        }
    }
    return grid;
}

/// The values every contact point of a mesh starts with.
struct ContactLayers
{
    unsigned int top_distance_layers; //!< contact points lie this many layers below their overhang
    int roof_layers;                  //!< roof layers of a contact point
    coord_t half_overhang_distance;   //!< how far a grid point may lie outside an overhang and be pulled in
};

ContactLayers contactLayers(const Settings& settings)
{
    const coord_t layer_height = std::max(coord_t(1), settings.get<coord_t>("layer_height"));
    const coord_t top_distance = settings.getLengthNegativeAsZero("support_top_distance");
    ContactLayers layers;
    layers.top_distance_layers = top_distance > 0 ? layersRoundedUp(top_distance, layer_height) + 1 : 1;
    layers.roof_layers =
        settings.get<bool>("support_roof_enable")
            ? static_cast<int>(layersRounded(settings.getLengthNegativeAsZero("support_roof_height"), layer_height))
            : 0;
    const double angle = settings.getAngleWithin("support_angle", 0, 90);
    layers.half_overhang_distance = supportOffset(std::tan(angle) * static_cast<double>(layer_height) * 0.5);
    return layers;
}

/// A contact point of one layer, before it becomes a node.
struct Contact
{
    Point position;
    bool alternate_diagonal;
};

/// The contact points of one layer under overhang, in the order they become nodes: per overhang polygon
/// the grid points in or near it, pulled into it and clear of collision (when given), else its middle.
std::vector<Contact> layerContacts(const Polygons& overhang, const std::vector<Point>& grid,
                                   const ContactLayers& layers, bool grid_diagonal, bool middle_diagonal,
                                   const Polygons* collision)
{
    const int64_t pull_in2 = int64_t(layers.half_overhang_distance) * int64_t(layers.half_overhang_distance);
    std::vector<Contact> contacts;
    for (ConstPolygonRef polygon : overhang)
    {
        AABB bounds(polygon);
        bounds.expand(static_cast<int>(layers.half_overhang_distance));
        bool placed = false;
        for (const Point& grid_point : grid)
        {
            if (!bounds.contains(grid_point))
            {
                continue;
            }
            Point candidate = grid_point;
            PolygonUtils::moveInside(polygon, candidate, 0, pull_in2);
            if (ClipperLib::PointInPolygon(candidate, *polygon) == 0 ||
                (collision != nullptr && collision->inside(candidate, true)))
            {
                continue;
            }
            contacts.push_back(Contact{candidate, grid_diagonal});
            placed = true;
        }
        if (!placed)
        {
            Point middle = bounds.getMiddle();
            PolygonUtils::moveInside(polygon, middle, 0, std::numeric_limits<int64_t>::max());
            contacts.push_back(Contact{middle, middle_diagonal});
        }
    }
    return contacts;
}

} // namespace

void TreeSupport::generateContactPoints(const SliceMeshStorage& mesh, std::vector<NodeSet>& layer_nodes,
                                        const std::vector<Polygons>& collision)
{
    const Settings& settings = mesh.settings;
    const std::vector<Point> grid = contactGrid(mesh, settings);
    const ContactLayers layers = contactLayers(settings);
    const size_t overhang_count = mesh.overhang_areas.size();
    // Layer l touches the overhang of layer l + top distance layers; layer 0 gets no contact point.
    const size_t end = overhang_count > layers.top_distance_layers
                           ? std::min(layer_nodes.size(), overhang_count - layers.top_distance_layers)
                           : 0;

    // The layers are searched in parallel; the nodes are made in layer order, so that they are numbered
    // the same on any thread count.
    std::vector<std::vector<Contact>> contacts(end);
#pragma omp parallel for schedule(dynamic, 1)
    for (int layer_nr = 1; layer_nr < static_cast<int>(end); layer_nr++)
    {
        const size_t overhang_layer = layer_nr + layers.top_distance_layers;
        contacts[layer_nr] = layerContacts(mesh.overhang_areas[overhang_layer], grid, layers, overhang_layer % 2 == 1,
                                           layer_nr % 2 == 1,
                                           static_cast<size_t>(layer_nr) < collision.size() ? &collision[layer_nr]
                                                                                            : nullptr);
    }
    for (size_t layer_nr = 1; layer_nr < end; layer_nr++)
    {
        for (const Contact& contact : contacts[layer_nr])
        {
            layer_nodes[layer_nr].insert(
                createNode(0, contact.position, contact.alternate_diagonal, layers.roof_layers, true, nullptr));
        }
    }
}

} // namespace lamira
