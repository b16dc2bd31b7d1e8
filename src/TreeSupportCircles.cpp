// Drawing the nodes of tree support as circles into the support layers.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <numeric>
#include <vector>

#include "TreeSupport.h"
#include "TreeSupportCircleBatches.h"
#include "TreeSupportGeometry.h"
#include "WorkLimits.h"
#include "currentScene.h"
#include "progress/Progress.h"
#include "sliceDataStorage.h"
#include "supportDistances.h"

namespace lamira
{

namespace
{

/// Corners of a branch circle.
constexpr int circle_resolution = 10;
/// sin 18 degrees: half a circle side over the radius.
constexpr double half_corner_sine = 0.3090169943749474;
/// How far the bottoms are widened before they are cut out of the support (um).
constexpr int bottom_clearance = 10;

/// Everything drawing reads, computed once.
struct CircleSettings
{
    TreeBranchGeometry geometry;
    Polygon base_circle;        //!< the branch circle around (0, 0)
    coord_t circle_side_length; //!< the length of one side of the base circle
    int wall_count;             //!< walls of the support infill parts
    coord_t line_width;         //!< support_line_width
    int bottom_distance_layers; //!< support_bottom_distance in layers, rounded up
    bool bottom_enable;
    int bottom_skip_layers; //!< the step between sampled bottom layers; at least 1
    int bottom_layers;      //!< support_bottom_height in layers, rounded up
};

CircleSettings circleSettings(const Settings& settings)
{
    CircleSettings result{TreeBranchGeometry(settings), Polygon(), 0, 0, 0, 0, false, 1, 0};
    const coord_t radius = result.geometry.branch_radius;
    for (int corner = 0; corner < circle_resolution; corner++)
    {
        const double angle = 2 * M_PI * corner / circle_resolution;
        result.base_circle.add(Point(static_cast<coord_t>(std::cos(angle) * static_cast<double>(radius)),
                                     static_cast<coord_t>(std::sin(angle) * static_cast<double>(radius))));
    }
    result.circle_side_length = static_cast<coord_t>(2 * static_cast<double>(radius) * half_corner_sine);
    result.wall_count = static_cast<int>(settings.getCountUpTo("support_tree_wall_count", max_wall_count));
    result.line_width = settings.getPositiveLength("support_line_width");
    const coord_t layer_height = result.geometry.layer_height;
    result.bottom_distance_layers =
        static_cast<int>(layersRoundedUp(settings.getNonNegativeLength("support_bottom_distance"), layer_height));
    result.bottom_enable = settings.get<bool>("support_bottom_enable");
    if (result.bottom_enable)
    {
        // A skip height that rounds to no layers samples every layer, so that the bottom loop advances.
        result.bottom_skip_layers =
            std::max(1, static_cast<int>(layersRoundedUp(settings.getNonNegativeLength("support_interface_skip_height"),
                                                         layer_height)));
        result.bottom_layers =
            static_cast<int>(layersRoundedUp(settings.getLengthNegativeAsZero("support_bottom_height"), layer_height));
    }
    return result;
}

/// The circle of a node: flattened along a diagonal near the tip, widening below it.
Polygon nodeCircle(const CircleSettings& circle, const TreeSupport::Node& node)
{
    const unsigned int tip_layers = circle.geometry.tip_layers;
    Polygon result;
    for (const Point& corner : circle.base_circle)
    {
        const double x = static_cast<double>(corner.X);
        const double y = static_cast<double>(corner.Y);
        double X;
        double Y;
        if (node.tip_distance < tip_layers)
        {
            const double t = static_cast<double>(node.tip_distance + 1) / tip_layers;
            const double a = 0.5 + 0.5 * t;
            const double b = 0.5 - 0.5 * t;
            X = node.alternate_diagonal ? a * x + b * y : a * x - b * y;
            Y = node.alternate_diagonal ? b * x + a * y : -b * x + a * y;
        }
        else
        {
            const double scale = 1 + (node.tip_distance - tip_layers) * circle.geometry.widening;
            X = x * scale;
            Y = y * scale;
        }
        result.add(node.position + Point(static_cast<coord_t>(X), static_cast<coord_t>(Y)));
    }
    return result;
}

/// The square of a length (um) for simplification, limited to what a 32-bit integer holds.
int limitedSquare(int64_t length)
{
    const int64_t square = length * length;
    return static_cast<int>(std::min<int64_t>(square, std::numeric_limits<int32_t>::max()));
}

/// Simplifies the support area of layer_nr: longer segments are allowed lower in long branches.
void simplifySupport(const CircleSettings& circle, Polygons& support_area, size_t layer_nr, size_t layer_count)
{
    int64_t smallest_segment = 0;
    if (layer_nr + circle.geometry.tip_layers <= layer_count)
    {
        const double layers_below_tip = static_cast<double>(layer_count - circle.geometry.tip_layers - layer_nr);
        const double length =
            (layers_below_tip * circle.geometry.widening + 1) * static_cast<double>(circle.circle_side_length);
        smallest_segment =
            static_cast<int64_t>(std::fmax(0.0, std::fmin(length, double(std::numeric_limits<int32_t>::max()))));
    }
    const int64_t allowed_deviation = circle.line_width >> 2;
    support_area.simplify(limitedSquare(smallest_segment), limitedSquare(allowed_deviation));
}

/// The bottoms of layer_nr: the support area over the model below it, sampled every skip layers over
/// the bottom height and once at its end. They are cut out of the support area (with a small clearance).
void addBottoms(const SliceDataStorage& storage, const CircleSettings& circle, SupportLayer& layer,
                Polygons& support_area, int layer_nr)
{
    const int below_start = layer_nr - circle.bottom_distance_layers;
    for (int below = 0; below < circle.bottom_layers; below += circle.bottom_skip_layers)
    {
        const int sample = std::max(0, below_start - below);
        layer.support_bottom.add(support_area.intersection(storage.getLayerOutlines(sample, false, false)));
    }
    const int last = std::max(0, below_start - circle.bottom_layers);
    layer.support_bottom.add(support_area.intersection(storage.getLayerOutlines(last, false, false)));
    layer.support_bottom = layer.support_bottom.unionPolygons();
    support_area = support_area.difference(layer.support_bottom.offset(bottom_clearance));
}

/// The layer numbers by falling node count, the higher of equally busy layers first: the layers that
/// take longest to draw start first, so that no thread is left with one of them at the end.
std::vector<size_t> busiestFirst(const std::vector<TreeSupport::NodeSet>& layer_nodes)
{
    std::vector<size_t> order(layer_nodes.size());
    std::iota(order.begin(), order.end(), size_t(0));
    std::sort(order.begin(), order.end(), [&layer_nodes](size_t a, size_t b) {
        const size_t nodes_a = layer_nodes[a].size();
        const size_t nodes_b = layer_nodes[b].size();
        return nodes_a != nodes_b ? nodes_a > nodes_b : a > b;
    });
    return order;
}

/// Draws the nodes of one layer into its support layer; returns whether the layer holds support.
bool drawLayer(const SliceDataStorage& storage, const CircleSettings& circle, const TreeSupport::NodeSet& nodes,
               const std::vector<Polygons>& collision_step_0, SupportLayer& layer, size_t layer_nr, size_t layer_count)
{
    if (nodes.empty() && layer.support_roof.empty() && layer.support_bottom.empty())
    {
        // Nothing to draw, cut or split: the layer keeps what it holds.
        return !layer.support_infill_parts.empty();
    }
    CircleBatches support_circles;
    CircleBatches roof_circles;
    for (const TreeSupport::Node* node : nodes)
    {
        (node->roof_layers_left >= 0 ? roof_circles : support_circles).add(node->position, nodeCircle(circle, *node));
    }
    Polygons support_area = support_circles.united(Polygons());
    layer.support_roof = roof_circles.united(layer.support_roof);
    support_area = support_area.difference(layer.support_roof);

    const int collision_layer = std::max(0, static_cast<int>(layer_nr) - circle.bottom_distance_layers + 1);
    if (static_cast<size_t>(collision_layer) < collision_step_0.size())
    {
        support_area = support_area.difference(collision_step_0[collision_layer]);
        layer.support_roof = layer.support_roof.difference(collision_step_0[collision_layer]);
    }
    simplifySupport(circle, support_area, layer_nr, layer_count);
    if (circle.bottom_enable)
    {
        addBottoms(storage, circle, layer, support_area, static_cast<int>(layer_nr));
    }
    for (const PolygonsPart& part : support_area.splitIntoParts())
    {
        layer.support_infill_parts.emplace_back(part, circle.line_width, circle.wall_count);
    }
    return !layer.support_infill_parts.empty() || !layer.support_roof.empty();
}

} // namespace

void TreeSupport::drawCircles(SliceDataStorage& storage, const std::vector<NodeSet>& layer_nodes,
                              const AreaTable& collision) const
{
    const CircleSettings circle = circleSettings(meshGroupSettings());
    const size_t layer_count = layer_nodes.size();
    const std::vector<Polygons> no_collision;
    const std::vector<Polygons>& collision_step_0 = collision.empty() ? no_collision : collision[0];
    SupportStorage& support = storage.support;
    const std::vector<size_t> order = busiestFirst(layer_nodes);
    std::atomic<unsigned int> done(0);
#pragma omp parallel for schedule(dynamic, 1)
    for (int order_idx = 0; order_idx < static_cast<int>(layer_count); order_idx++)
    {
        const size_t layer_nr = order[order_idx];
        const bool filled = drawLayer(storage, circle, layer_nodes[layer_nr], collision_step_0,
                                      support.supportLayers[layer_nr], layer_nr, layer_count);
#pragma omp critical(support_max_layer_nr)
        if (filled)
        {
            support.max_filled_layer_nr = std::max(support.max_filled_layer_nr, static_cast<int32_t>(layer_nr));
        }
        const unsigned int finished = ++done;
#pragma omp critical(progress)
        Progress::messageProgress(Progress::Stage::SUPPORT,
                                  static_cast<int>(collision.size() * 50 + layer_count + finished),
                                  treeSupportProgressTotal(collision.size(), layer_count));
    }
}

} // namespace lamira
