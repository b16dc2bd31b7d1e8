// Support emission: support infill with its walls, support roofs and support bottoms.
#include "FffGcodeWriter.h"

#include <algorithm>
#include <cstdint>

#include "LayerPlan.h"
#include "currentScene.h"
#include "infill.h"
#include "pathOrderOptimizer.h"
#include "sliceDataStorage.h"

namespace lamira
{

namespace
{

/// The support layer a plan prints: raft and filler layers print that of layer 0; null outside the
/// support layers.
const SupportLayer* supportLayerOf(const SliceDataStorage& storage, LayerIndex layer_nr)
{
    // Raft layers have negative numbers, so layer -3 gives support layer 0; the clamp also keeps
    // the cast from wrapping.
    const size_t support_layer_nr = static_cast<size_t>(std::max<int64_t>(0, layer_nr));
    if (support_layer_nr >= storage.support.supportLayers.size())
    {
        return nullptr;
    }
    return &storage.support.supportLayers[support_layer_nr];
}

/// The extruder of the support infill: the first layer's on layers 0 and below.
unsigned int supportInfillExtruder(LayerIndex layer_nr)
{
    return extruderNumberOf(meshGroupSettings(),
                            layer_nr <= 0 ? "support_extruder_nr_layer_0" : "support_infill_extruder_nr");
}

/// Whether nothing of support is planned on the layer: support was not generated or ends below it.
bool beyondSupport(const SliceDataStorage& storage, LayerIndex layer_nr)
{
    return !storage.support.generated || layer_nr > storage.support.max_filled_layer_nr;
}

/// The pattern's lines: zig-zags as polylines, every other pattern as separate lines.
SpaceFillType lineFillType(EFillMethod pattern)
{
    return pattern == EFillMethod::Zigzag ? SpaceFillType::Polylines : SpaceFillType::Lines;
}

/// The generator's polygons, after a travel to their first point, then its lines, all with config.
void planPolygonsAndLines(LayerPlan& gcode_layer, const Polygons& polygons, const Polygons& lines,
                          const GCodePathConfig& config, EFillMethod pattern)
{
    // The travel reads the first point of the first polygon, so it needs this test; a pattern may
    // well consist of lines alone.
    if (!polygons.empty())
    {
        gcode_layer.addTravel(polygons[0][0], false);
        gcode_layer.addPolygonsByOptimizer(polygons, config, nullptr, ZSeamConfig(), 0, false, 1.0, false, false);
    }
    gcode_layer.addLinesByOptimizer(lines, config, lineFillType(pattern), false, 0, 1.0, optional<Point>(), -1);
}

/// What the support infill of one layer is generated with, read once per layer.
struct SupportInfillRequest
{
    unsigned int extruder_nr;
    EFillMethod pattern;
    // 0 means that no pattern is printed and the parts keep only their walls.
    coord_t line_distance;
    coord_t overlap; //!< of parts with walls
    double angle;    //!< degrees
    coord_t line_width;
    bool zig_zaggify;
    bool connect_zigzags;
    bool skip_some_zags;
    int zag_skip_count;
    coord_t maximum_resolution;

    explicit SupportInfillRequest(LayerIndex layer_nr)
    {
        extruder_nr = supportInfillExtruder(layer_nr);
        const Settings& settings = currentScene().extruders[extruder_nr].settings;
        line_width = settings.getPositiveLength("support_line_width");
        // Takes the line width before it is widened below, so a broader first layer does not
        // change the distance.
        line_distance = settings.getLineDistanceNegativeAsZero(
            layer_nr == 0 ? "support_initial_layer_line_distance" : "support_line_distance", line_width);
        overlap = settings.get<coord_t>("infill_overlap_mm");
        angle = settings.getDegreesWithin("support_infill_angle", -360, 360);
        // With a raft, layer 0 does not lie on the build plate and keeps its normal width.
        // Otherwise a width of 400 with a factor of 1.2 gives 480.
        if (layer_nr == 0 && meshGroupSettings().get<EPlatformAdhesion>("adhesion_type") != EPlatformAdhesion::Raft)
        {
            line_width = static_cast<coord_t>(static_cast<double>(line_width) *
                                              settings.get<Ratio>("initial_layer_line_width_factor"));
        }
        pattern = settings.get<EFillMethod>("support_pattern");
        // Patterns that run in one direction are replaced by a grid on layer 0 and on the raft
        // layers below it; other patterns stay.
        if (layer_nr <= 0 && (pattern == EFillMethod::Lines || pattern == EFillMethod::Zigzag))
        {
            pattern = EFillMethod::Grid;
        }
        zig_zaggify = settings.get<bool>("zig_zaggify_support");
        connect_zigzags = settings.get<bool>("support_connect_zigzags");
        skip_some_zags = settings.get<bool>("support_skip_some_zags");
        zag_skip_count = static_cast<int>(settings.getCountUpTo("support_zag_skip_count", INT32_MAX));
        maximum_resolution = settings.get<coord_t>("meshfix_maximum_resolution");
    }
};

/// The indices of the parts in print order, nearest first from start; parts without an outline
/// are left out.
std::vector<size_t> supportPartOrder(const std::vector<SupportInfillPart>& parts, Point start)
{
    // The optimizer numbers only the polygons it was given, so part_of_polygon leads back to the
    // parts. If part 1 of three has no outline the list is 0, 2, and a poly_order of 1, 0 means
    // parts 2, 0.
    PathOrderOptimizer order_optimizer(start, ZSeamConfig());
    std::vector<size_t> part_of_polygon;
    for (size_t part_idx = 0; part_idx < parts.size(); part_idx++)
    {
        if (!parts[part_idx].outline.empty())
        {
            order_optimizer.addPolygon(parts[part_idx].outline[0]);
            part_of_polygon.push_back(part_idx);
        }
    }
    order_optimizer.optimize();
    std::vector<size_t> order;
    order.reserve(part_of_polygon.size());
    for (const int poly_idx : order_optimizer.poly_order)
    {
        order.push_back(part_of_polygon[static_cast<size_t>(poly_idx)]);
    }
    return order;
}

/// The infill of one support infill part: per combined-layer count every density step, densest last.
bool planSupportInfillOfPart(const FffGcodeWriter& writer, const SliceDataStorage& storage, LayerPlan& gcode_layer,
                             const SupportInfillRequest& request, const SupportInfillPart& part)
{
    // The first index is the density step, the second the number of combined layers less one. The
    // size of step 0 bounds the loop below, so at least one step must exist.
    const std::vector<std::vector<Polygons>>& areas = part.infill_area_per_combine_per_density;
    if (areas.empty())
    {
        return false;
    }
    // Without walls there is nothing for the lines to overlap with.
    const coord_t overlap = part.inset_count_to_generate < 1 ? 0 : request.overlap;
    const bool halve_every_step = request.pattern == EFillMethod::Cross || request.pattern == EFillMethod::Cross3D;
    const std::vector<GCodePathConfig>& configs = gcode_layer.configs_storage.support_infill_config;
    const size_t step_count = areas.size();
    bool added_something = false;
    // The first density step sets how many combine counts there are, and a count without a config
    // of its own is skipped.
    for (size_t combine_idx = 0; combine_idx < areas[0].size() && combine_idx < configs.size(); combine_idx++)
    {
        // Lines that stand for several layers get wider to carry the material of all: 400 for one
        // layer becomes 1200 for three.
        const coord_t width = request.line_width * static_cast<coord_t>(combine_idx + 1);
        // Shared by all density steps of this combine count, so that they are planned together
        // with one config.
        Polygons polygons;
        Polygons lines;
        // The test counts down before the body runs, so the body sees step_count - 1 to 0 without
        // the unsigned index wrapping in it.
        for (size_t density_idx = step_count; density_idx-- > 0;)
        {
            if (combine_idx >= areas[density_idx].size())
            {
                continue;
            }
            // Every density step doubles the distance, in the 32-bit arithmetic the pattern uses.
            const int32_t distance = static_cast<int32_t>(static_cast<uint32_t>(request.line_distance)
                                                          << static_cast<uint32_t>(density_idx + 1));
            const int32_t shift = distance / 2;
            const coord_t line_distance = density_idx == step_count - 1 || halve_every_step ? shift : distance;
            Infill infill_comp(request.pattern, request.zig_zaggify, false, areas[density_idx][combine_idx], 0, width,
                               line_distance, overlap, 1, request.angle, gcode_layer.z, shift, 0, Point(0, 0), nullptr,
                               request.connect_zigzags, true, request.skip_some_zags, request.zag_skip_count, 0,
                               request.maximum_resolution);
            infill_comp.generate(polygons, lines, storage.support.cross_fill_provider, nullptr);
        }
        // Leaving here, before the extruder switch, avoids a prime for a part without any lines.
        if (polygons.empty() && lines.empty())
        {
            continue;
        }
        writer.setExtruder_addPrime(storage, gcode_layer, request.extruder_nr);
        gcode_layer.setIsInside(false);
        planPolygonsAndLines(gcode_layer, polygons, lines, configs[combine_idx], request.pattern);
        added_something = true;
    }
    return added_something;
}

} // namespace

// The kinds of support are planned in a fixed order, infill, roof, bottom, and one extruder may
// print several of them. Each planner looks up its extruder and support layer again by itself, so
// this method only has to match extruder_nr.
bool FffGcodeWriter::addSupportToGCode(const SliceDataStorage& storage, LayerPlan& gcode_layer,
                                       const size_t extruder_nr) const
{
    const LayerIndex layer_nr = gcode_layer.getLayerNr();
    if (beyondSupport(storage, layer_nr))
    {
        return false;
    }
    const Settings& settings = meshGroupSettings();
    const size_t roof_extruder = extruderNumberOf(settings, "support_roof_extruder_nr");
    const size_t bottom_extruder = extruderNumberOf(settings, "support_bottom_extruder_nr");
    const size_t infill_extruder = supportInfillExtruder(layer_nr);
    const SupportLayer* support_layer = supportLayerOf(storage, layer_nr);
    if (support_layer == nullptr || (support_layer->support_bottom.empty() && support_layer->support_roof.empty() &&
                                     support_layer->support_infill_parts.empty()))
    {
        return false;
    }
    bool added_something = false;
    // On layer 0 and the raft layers this may be another extruder than higher up.
    if (extruder_nr == infill_extruder)
    {
        added_something |= processSupportInfill(storage, gcode_layer);
    }
    if (extruder_nr == roof_extruder)
    {
        added_something |= addSupportRoofsToGCode(storage, gcode_layer);
    }
    if (extruder_nr == bottom_extruder)
    {
        added_something |= addSupportBottomsToGCode(storage, gcode_layer);
    }
    return added_something;
}

// Goes through the parts nearest first and plans the walls of each part before its pattern. The
// settings are read once for the layer, before the loop.
bool FffGcodeWriter::processSupportInfill(const SliceDataStorage& storage, LayerPlan& gcode_layer) const
{
    const LayerIndex layer_nr = gcode_layer.getLayerNr();
    const SupportLayer* support_layer = supportLayerOf(storage, layer_nr);
    if (layer_nr > storage.support.max_filled_layer_nr || support_layer == nullptr ||
        support_layer->support_infill_parts.empty())
    {
        return false;
    }
    const SupportInfillRequest request(layer_nr);
    const std::vector<SupportInfillPart>& parts = support_layer->support_infill_parts;
    bool added_something = false;
    for (const size_t part_idx : supportPartOrder(parts, gcode_layer.getLastPlannedOrStartPosition()))
    {
        const SupportInfillPart& part = parts[part_idx];
        Polygons walls;
        for (const Polygons& inset : part.insets)
        {
            walls.add(inset);
        }
        if (!walls.empty())
        {
            setExtruder_addPrime(storage, gcode_layer, request.extruder_nr);
            gcode_layer.setIsInside(false);
            // Walls belong to a single layer and so take the config of combine count 1.
            gcode_layer.addPolygonsByOptimizer(walls, gcode_layer.configs_storage.support_infill_config[0], nullptr,
                                               ZSeamConfig(), 0, false, 1.0, false, false);
            added_something = true;
        }
        // A distance of 0 turns the pattern off, but the walls above are planned all the same.
        if (request.line_distance > 0)
        {
            added_something |= planSupportInfillOfPart(*this, storage, gcode_layer, request, part);
        }
    }
    return added_something;
}

// The mesh group names the roof extruder; the line settings then come from that extruder.
bool FffGcodeWriter::addSupportRoofsToGCode(const SliceDataStorage& storage, LayerPlan& gcode_layer) const
{
    const LayerIndex layer_nr = gcode_layer.getLayerNr();
    const SupportLayer* support_layer = supportLayerOf(storage, layer_nr);
    if (beyondSupport(storage, layer_nr) || support_layer == nullptr || support_layer->support_roof.empty())
    {
        return false;
    }
    const size_t roof_extruder = extruderNumberOf(meshGroupSettings(), "support_roof_extruder_nr");
    const Settings& settings = currentScene().extruders[roof_extruder].settings;
    const EFillMethod pattern = settings.get<EFillMethod>("support_roof_pattern");
    const AngleDegrees angle = supportInterfaceFillAngle(storage, pattern, "support_roof_height", layer_nr);
    coord_t width = settings.getPositiveLength("support_roof_line_width");
    // Computed before the widening below, so the distance between the lines belongs to the normal
    // width.
    const coord_t line_distance = settings.getLineDistance("support_roof_line_distance", width);
    if (layer_nr == 0 && line_distance < 2 * width)
    {
        width =
            static_cast<coord_t>(static_cast<double>(width) * settings.get<Ratio>("initial_layer_line_width_factor"));
    }

    // On the first layer the roof gets a wall half a line inside its area, and the pattern fills
    // the area inside that wall.
    Polygons wall;
    // Points at the support layer's own roof unless layer 0 redirects it; inside_wall is declared
    // out here so that the pointer stays valid after that block.
    const Polygons* area = &support_layer->support_roof;
    Polygons inside_wall;
    if (layer_nr == 0)
    {
        // For a width of 400 the wall's centre line runs 200 inside the roof's edge and the
        // pattern area begins 400 inside it, at the wall's inner side. A roof too narrow for this
        // leaves no wall.
        wall = support_layer->support_roof.offset(static_cast<int>(-(width / 2)));
        inside_wall = wall.offset(static_cast<int>(-(width / 2)));
        area = &inside_wall;
    }
    Polygons polygons;
    Polygons lines;
    Infill roof_computation(pattern, pattern == EFillMethod::Zigzag, false, *area, 0,
                            gcode_layer.configs_storage.support_roof_config.getLineWidth(), line_distance, 0, 1,
                            static_cast<double>(angle), gcode_layer.z, 0, 0, Point(0, 0), nullptr, false, true, false,
                            0, 0, settings.get<coord_t>("meshfix_maximum_resolution"));
    roof_computation.generate(polygons, lines, nullptr, nullptr);
    // The first layer's roof prints at least its wall; on every other layer (raft filler layers
    // too) an empty pattern plans nothing and switches no extruder.
    if (layer_nr == 0 ? wall.empty() : polygons.empty() && lines.empty())
    {
        return false;
    }
    setExtruder_addPrime(storage, gcode_layer, roof_extruder);
    gcode_layer.setIsInside(false);
    const GCodePathConfig& config = gcode_layer.configs_storage.support_roof_config;
    if (layer_nr == 0)
    {
        // The wall goes first. The pattern inside it may be empty, which planPolygonsAndLines
        // accepts.
        gcode_layer.addPolygonsByOptimizer(wall, config, nullptr, ZSeamConfig(), 0, false, 1.0, false, false);
    }
    planPolygonsAndLines(gcode_layer, polygons, lines, config, pattern);
    return true;
}

// Works like the roof but without its first-layer case: no wall is added and the pattern fills the
// whole bottom area on every layer.
bool FffGcodeWriter::addSupportBottomsToGCode(const SliceDataStorage& storage, LayerPlan& gcode_layer) const
{
    const LayerIndex layer_nr = gcode_layer.getLayerNr();
    const SupportLayer* support_layer = supportLayerOf(storage, layer_nr);
    if (beyondSupport(storage, layer_nr) || support_layer == nullptr || support_layer->support_bottom.empty())
    {
        return false;
    }
    const size_t bottom_extruder = extruderNumberOf(meshGroupSettings(), "support_bottom_extruder_nr");
    const Settings& settings = currentScene().extruders[bottom_extruder].settings;
    const EFillMethod pattern = settings.get<EFillMethod>("support_bottom_pattern");
    const AngleDegrees angle = supportInterfaceFillAngle(storage, pattern, "support_bottom_height", layer_nr);
    Polygons polygons;
    Polygons lines;
    const coord_t width = gcode_layer.configs_storage.support_bottom_config.getLineWidth();
    // Passes true where the roof passes false; the skin puts connect_skin_polygons in this place,
    // so bottoms ask for joined polygons.
    Infill bottom_computation(pattern, pattern == EFillMethod::Zigzag, true, support_layer->support_bottom, 0, width,
                              settings.getLineDistance("support_bottom_line_distance", width), 0, 1,
                              static_cast<double>(angle), gcode_layer.z, 0, 0, Point(0, 0), nullptr, false, true, false,
                              0, 0, settings.get<coord_t>("meshfix_maximum_resolution"));
    bottom_computation.generate(polygons, lines, nullptr, nullptr);
    // Nothing has been planned yet, so an empty pattern causes no extruder switch.
    if (polygons.empty() && lines.empty())
    {
        return false;
    }
    setExtruder_addPrime(storage, gcode_layer, bottom_extruder);
    gcode_layer.setIsInside(false);
    planPolygonsAndLines(gcode_layer, polygons, lines, gcode_layer.configs_storage.support_bottom_config, pattern);
    return true;
}

// The pattern decides first, then the height of the interface. interface_height_setting names the
// mesh setting to test, which lets roofs and bottoms share this method.
AngleDegrees FffGcodeWriter::supportInterfaceFillAngle(const SliceDataStorage& storage, const EFillMethod pattern,
                                                       const std::string& interface_height_setting,
                                                       const LayerIndex layer_number) const
{
    if (pattern == EFillMethod::Concentric)
    {
        return AngleDegrees(0);
    }
    if (pattern == EFillMethod::Triangles)
    {
        return AngleDegrees(90);
    }
    // With layers of 200 an interface must be at least 400 high, enough for two layers that cross.
    const coord_t two_layers = 2 * meshGroupSettings().get<coord_t>("layer_height");
    // One mesh with a thick enough interface makes the lines alternate for all of them.
    for (const SliceMeshStorage& mesh : storage.meshes)
    {
        if (mesh.settings.get<coord_t>(interface_height_setting) >= two_layers)
        {
            // Interfaces several layers thick cross their own lines from layer to layer.
            return AngleDegrees((layer_number & 1) != 0 ? 135 : 45);
        }
    }
    // Reached when every interface is thinner than two layers, or when there is no mesh at all.
    return AngleDegrees(90);
}

} // namespace lamira
