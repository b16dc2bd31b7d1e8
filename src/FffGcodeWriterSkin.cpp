// Skin emission: skin walls, roofing and top/bottom skin of a part's skin parts, bridge skin over air.
#include "FffGcodeWriter.h"

#include <algorithm>

#include "Application.h"
#include "LayerPlan.h"
#include "Slice.h"
#include "bridge.h"
#include "currentScene.h"
#include "infill.h"
#include "pathOrderOptimizer.h"
#include "sliceDataStorage.h"
#include "utils/AABB.h"
#include "utils/surfaceEnds.h"

namespace lamira
{

namespace
{

/// Skin lines run at this angle (degrees) when the mesh lists none.
constexpr double default_skin_angle = 45;
/// How many layers above air get bridge skin.
constexpr int bridge_layer_count = 3;

size_t extruderNr(const Settings& settings, const char* key)
{
    return settings.get<ExtruderTrain&>(key).extruder_nr;
}

/// Entry layer_nr (cyclically) of angles; default_angle when there are none.
double cyclicAngle(const std::vector<AngleDegrees>& angles, LayerIndex layer_nr, double default_angle)
{
    if (angles.empty())
    {
        return default_angle;
    }
    // With the two angles 45 and 135, layer 5 gives 5 % 2 = 1 and so 135. The cast keeps the index
    // from going negative: layer -1 becomes 4294967295, which also gives entry 1.
    return angles[static_cast<uint32_t>(layer_nr) % angles.size()];
}

/// Gaps between concentric skin lines are collected only where gaps are filled at all.
Polygons* gapOutput(const Settings& mesh_settings, Polygons& gaps)
{
    const bool fill_gaps =
        mesh_settings.get<FillPerimeterGapMode>("fill_perimeter_gaps") != FillPerimeterGapMode::Nowhere;
    // The returned pointer refers to the caller's own polygons, so these must outlive the
    // generator it is handed to.
    if (fill_gaps && !meshGroupSettings().get<bool>("magic_spiralize"))
    {
        return &gaps;
    }
    return nullptr;
}

/// The support layer below a skin on layer_nr: n - 1 - ceil(top distance / layer thickness), or -1
/// without support. Computed signed, so that layers near the bottom give a negative number.
int64_t supportLayerBelowSkin(LayerIndex layer_nr, coord_t layer_thickness, coord_t support_top_distance)
{
    const Settings& group = meshGroupSettings();
    if (!group.get<bool>("support_enable") && !group.get<bool>("support_tree_enable"))
    {
        return -1;
    }
    const uint32_t thickness = static_cast<uint32_t>(layer_thickness);
    if (thickness == 0)
    {
        return -1;
    }
    const uint32_t distance = static_cast<uint32_t>(support_top_distance);
    // Adding thickness - 1 before the integer division rounds up. With 200 thick layers and a
    // distance of 500, (500 + 199) / 200 gives 3 layers, while a distance of 0 gives none.
    const uint32_t skipped_layers = (distance + thickness - 1) / thickness;
    // With those 3 layers, skin on layer 10 looks at support layer 6, and skin on layer 2 gets -2,
    // which supportLayerAt turns into null.
    return static_cast<int64_t>(layer_nr) - 1 - static_cast<int64_t>(skipped_layers);
}

// Negative numbers are tested before the cast to size_t, which would turn them into huge indices.
// The pointer leads into storage itself.
const SupportLayer* supportLayerAt(const SliceDataStorage& storage, int64_t support_layer_nr)
{
    if (support_layer_nr < 0 || static_cast<size_t>(support_layer_nr) >= storage.support.supportLayers.size())
    {
        return nullptr;
    }
    return &storage.support.supportLayers[static_cast<size_t>(support_layer_nr)];
}

/// Whether the skin rests on the support of that layer: on its roof when it has one, else on a support
/// infill part (inside its walls when it has walls).
bool skinRestsOnSupport(const SupportLayer& support_layer, const PolygonsPart& skin_outline)
{
    const AABB skin_box(skin_outline);
    // The boxes are compared first since that costs little; the polygon intersection runs only
    // when they hit.
    const auto touches = [&](const Polygons& area)
    { return AABB(area).hit(skin_box) && !skin_outline.intersection(area).empty(); };
    if (!support_layer.support_roof.empty())
    {
        // A roof settles the question alone: if it misses the skin, the infill parts of the same
        // layer are not tried.
        return touches(support_layer.support_roof);
    }
    for (const SupportInfillPart& part : support_layer.support_infill_parts)
    {
        if (touches(part.inset_count_to_generate != 0 ? part.infill_area : part.outline))
        {
            return true;
        }
    }
    return false;
}

/// What top/bottom skin is printed with; bridge skin changes all of it.
struct SkinFill
{
    // Points at one of the mesh's configs: processTopBottom compares this address with that of the
    // ordinary skin config to see whether a bridge config took its place.
    const GCodePathConfig* config;
    EFillMethod pattern;
    double angle;
    coord_t overlap;
    Ratio density;
};

/// The settings that decide bridge skin, read once per skin part.
struct BridgeSkinSettings
{
    bool enabled;     //!< bridge configurations, densities and overlap
    bool more_layers; //!< bridge skin on the second and third layer too
    Ratio threshold;  //!< supported share below which skin is bridge skin; 0 without bridge settings
    unsigned bottom_layers;
    coord_t more_skin_overlap;
    const GCodePathConfig* configs[bridge_layer_count];
    Ratio densities[bridge_layer_count];
};

/*
 * Whether the skin part on layer_nr is bridge skin for bridge layer bridge_layer (1 to 3: the skin lies
 * that many layers above air); if so, fill becomes bridge skin. support_layer is the support chosen by
 * the previous tests; this test moves it to the layer below bridge layer 1's air when there is one.
 */
bool isBridgeSkin(const SliceDataStorage& storage, const SliceMeshStorage& mesh, const SkinPart& skin_part,
                  LayerIndex layer_nr, int bridge_layer, const BridgeSkinSettings& bridge, int64_t support_layer_nr,
                  const SupportLayer*& support_layer, SkinFill& fill)
{
    // The support to look at lies one layer deeper for each further bridge layer: if bridge layer
    // 1 looks at support layer 6, bridge layer 3 looks at 4. When that would be negative, the
    // pointer keeps what the previous test left.
    if (support_layer_nr >= bridge_layer - 1)
    {
        support_layer = supportLayerAt(storage, support_layer_nr - (bridge_layer - 1));
    }
    Polygons supported_regions;
    // layer_nr must be at least bridge_layer, or the subtraction wraps around in the unsigned
    // cast; the conditions in processTopBottom see to that. A negative result means no bridge
    // angle, and supported_regions then decides.
    const int bridge_angle =
        bridgeAngle(mesh.settings, skin_part.outline, storage, static_cast<unsigned>(layer_nr - bridge_layer),
                    support_layer, supported_regions);
    if (bridge_angle < 0)
    {
        // The added 1 keeps the division defined for an outline without area. If 300000 of 1000000
        // square units are supported the share is just under 0.3, so a threshold of 0.5 makes this
        // bridge skin.
        const double supported_share = supported_regions.area() / (skin_part.outline.area() + 1);
        // With a threshold of 0, skin without a bridge angle stays ordinary. Nothing in fill has
        // been changed at this point, which lets the caller go on to the next bridge layer.
        if (!(bridge.threshold > supported_share))
        {
            return false;
        }
    }
    else
    {
        // Each bridge layer crosses the one below it.
        const double turn[bridge_layer_count] = {0, bridge.bottom_layers > 2 ? 45.0 : 90.0, 135};
        // For a bridge angle of 30 and three or more bottom layers, the bridge layers run at 30,
        // 75 and 165 degrees; with two bottom layers the second runs at 120. Skin that passed the
        // threshold test instead keeps the layer's own angle.
        fill.angle = AngleDegrees(bridge_angle + turn[bridge_layer - 1]);
    }
    fill.pattern = EFillMethod::Lines;
    // With bridge settings off, a bridge angle still changes pattern and angle, but config,
    // overlap and density stay those of ordinary skin.
    if (bridge.enabled)
    {
        fill.config = bridge.configs[bridge_layer - 1];
        fill.overlap = bridge.more_skin_overlap;
        fill.density = bridge.densities[bridge_layer - 1];
    }
    return true;
}

} // namespace

// Plans the skin parts in an order worked out from the last planned position: for each one its
// walls, then its fill, and at the end the gaps of the whole layer part. The steps test the
// extruder themselves, so a call plans just the share that extruder_nr prints.
bool FffGcodeWriter::processSkinAndPerimeterGaps(const SliceDataStorage& storage, LayerPlan& gcode_layer,
                                                 const SliceMeshStorage& mesh, const size_t extruder_nr,
                                                 const PathConfigStorage::MeshPathConfigs& mesh_config,
                                                 const SliceLayerPart& part) const
{
    const Settings& settings = mesh.settings;
    const size_t top_bottom_extruder_nr = extruderNr(settings, "top_bottom_extruder_nr");
    const size_t roofing_extruder_nr = extruderNr(settings, "roofing_extruder_nr");
    const size_t wall_0_extruder_nr = extruderNr(settings, "wall_0_extruder_nr");
    // The outer wall extruder is let through even when it prints no skin, because the gaps are
    // filled with it. Roofing counts only when there are roofing layers.
    if (extruder_nr != top_bottom_extruder_nr && extruder_nr != wall_0_extruder_nr &&
        !(extruder_nr == roofing_extruder_nr && settings.get<size_t>("roofing_layer_count") > 0))
    {
        return false;
    }
    const bool fill_perimeter_gaps =
        settings.get<FillPerimeterGapMode>("fill_perimeter_gaps") != FillPerimeterGapMode::Nowhere &&
        extruder_nr == wall_0_extruder_nr && !meshGroupSettings().get<bool>("magic_spiralize");

    // Skin parts in the order of their outer boundaries (a part without outline has an empty one).
    Polygons outer_boundaries;
    // One path is added for every skin part, even an empty one: the optimizer's polygon numbers
    // are used below as indices into skin_parts, and a part left out would shift them.
    for (const SkinPart& skin_part : part.skin_parts)
    {
        outer_boundaries.paths.push_back(skin_part.outline.empty() ? ClipperLib::Path() : skin_part.outline.paths[0]);
    }
    PathOrderOptimizer part_order_optimizer(gcode_layer.getLastPlannedOrStartPosition(), ZSeamConfig());
    part_order_optimizer.addPolygons(outer_boundaries);
    part_order_optimizer.optimize();

    bool added_something = false;
    for (const int skin_part_idx : part_order_optimizer.poly_order)
    {
        const SkinPart& skin_part = part.skin_parts[skin_part_idx];
        processSkinInsets(storage, gcode_layer, mesh, extruder_nr, mesh_config, skin_part, added_something);
        added_something |= processSkinPart(storage, gcode_layer, mesh, extruder_nr, mesh_config, skin_part);
    }
    if (fill_perimeter_gaps)
    {
        processPerimeterGaps(storage, gcode_layer, mesh, wall_0_extruder_nr, part.perimeter_gaps,
                             mesh_config.perimeter_gap_config, added_something);
    }
    return added_something;
}

// The flag is only ever set here, not cleared, so it can gather results over several skin parts.
void FffGcodeWriter::processSkinInsets(const SliceDataStorage& storage, LayerPlan& gcode_layer,
                                       const SliceMeshStorage& mesh, const size_t extruder_nr,
                                       const PathConfigStorage::MeshPathConfigs& mesh_config, const SkinPart& skin_part,
                                       bool& added_something) const
{
    if (extruder_nr != extruderNr(mesh.settings, "top_bottom_extruder_nr"))
    {
        return;
    }
    for (const Polygons& skin_perimeter : skin_part.insets)
    {
        // Skipping an empty inset before the switch below avoids changing to an extruder, with its
        // prime, for nothing.
        if (skin_perimeter.empty())
        {
            continue;
        }
        added_something = true;
        setExtruder_addPrime(storage, gcode_layer, extruder_nr);
        gcode_layer.setIsInside(true);
        gcode_layer.addWalls(skin_perimeter, mesh, mesh_config.skin_config, mesh_config.bridge_skin_config, nullptr,
                             ZSeamConfig(), 0, 1.0, false);
    }
}

// Roofing and top/bottom each check their own extruder, so one call can plan both, one or neither.
// They must run before the gaps, since they collect the concentric ones.
bool FffGcodeWriter::processSkinPart(const SliceDataStorage& storage, LayerPlan& gcode_layer,
                                     const SliceMeshStorage& mesh, const size_t extruder_nr,
                                     const PathConfigStorage::MeshPathConfigs& mesh_config,
                                     const SkinPart& skin_part) const
{
    bool added_something = false;
    Polygons roofing_gaps;
    Polygons top_bottom_gaps;
    processRoofing(storage, gcode_layer, mesh, extruder_nr, mesh_config, skin_part, roofing_gaps, added_something);
    processTopBottom(storage, gcode_layer, mesh, extruder_nr, mesh_config, skin_part, top_bottom_gaps, added_something);

    // Uniting all gap areas before filling keeps places where they overlap from being filled
    // twice.
    Polygons gaps = top_bottom_gaps;
    gaps.add(roofing_gaps);
    // These gaps belong to the outer wall extruder; without the test they would be planned for
    // other extruders that get here as well.
    if (extruder_nr == extruderNr(mesh.settings, "wall_0_extruder_nr"))
    {
        gaps.add(skin_part.perimeter_gaps);
    }
    processPerimeterGaps(storage, gcode_layer, mesh, extruder_nr, gaps.unionPolygons(),
                         mesh_config.perimeter_gap_config, added_something);
    return added_something;
}

void FffGcodeWriter::processRoofing(const SliceDataStorage& storage, LayerPlan& gcode_layer,
                                    const SliceMeshStorage& mesh, const size_t extruder_nr,
                                    const PathConfigStorage::MeshPathConfigs& mesh_config, const SkinPart& skin_part,
                                    Polygons& concentric_perimeter_gaps, bool& added_something) const
{
    const Settings& settings = mesh.settings;
    if (extruder_nr != extruderNr(settings, "roofing_extruder_nr"))
    {
        return;
    }
    Polygons* perimeter_gaps_output = gapOutput(settings, concentric_perimeter_gaps);
    const double roofing_angle = cyclicAngle(mesh.roofing_angles, gcode_layer.getLayerNr(), default_skin_angle);
    // Roofing takes no overlap and a density of 1, so its lines lie one line width apart. The -1
    // stands for no fan speed of its own, as in processTopBottom.
    processSkinPrintFeature(storage, gcode_layer, mesh, extruder_nr, skin_part.roofing_fill, mesh_config.roofing_config,
                            settings.get<EFillMethod>("roofing_pattern"), roofing_angle, 0, 1.0, perimeter_gaps_output,
                            added_something, -1);
}

// Starts from the layer's ordinary skin values, lets the bridge tests replace them, then chooses a
// fan speed for skin that rests on support. The fill is generated once, with whatever is left in
// fill.
void FffGcodeWriter::processTopBottom(const SliceDataStorage& storage, LayerPlan& gcode_layer,
                                      const SliceMeshStorage& mesh, const size_t extruder_nr,
                                      const PathConfigStorage::MeshPathConfigs& mesh_config, const SkinPart& skin_part,
                                      Polygons& concentric_perimeter_gaps, bool& added_something) const
{
    const Settings& settings = mesh.settings;
    if (extruder_nr != extruderNr(settings, "top_bottom_extruder_nr"))
    {
        return;
    }
    const LayerIndex layer_nr = gcode_layer.getLayerNr();
    Polygons* perimeter_gaps_output = gapOutput(settings, concentric_perimeter_gaps);

    SkinFill fill;
    fill.pattern = settings.get<EFillMethod>(layer_nr == 0 ? "top_bottom_pattern_0" : "top_bottom_pattern");
    fill.angle = cyclicAngle(mesh.skin_angles, layer_nr, default_skin_angle);
    const unsigned top_layers = settings.get<unsigned>("top_layers");
    const unsigned bottom_layers = settings.get<unsigned>("bottom_layers");
    // Bit 1 of the layer number is set on layers 2, 3, 6, 7 and so on. With skin angles 45 and
    // 135, layers 0 to 3 thus run at 45, 135, 0 and 90 degrees.
    if (settings.get<bool>("skin_alternate_rotation") && (top_layers >= 4 || bottom_layers >= 4) &&
        (static_cast<uint32_t>(layer_nr) & 2) != 0)
    {
        fill.angle = AngleDegrees(fill.angle - 45);
    }
    fill.config = &mesh_config.skin_config;
    fill.density = 1.0;
    fill.overlap = settings.get<coord_t>("skin_overlap_mm");

    BridgeSkinSettings bridge;
    bridge.enabled = settings.get<bool>("bridge_settings_enabled");
    bridge.more_layers = bridge.enabled && settings.get<bool>("bridge_enable_more_layers");
    bridge.threshold = bridge.enabled ? settings.get<Ratio>("bridge_skin_support_threshold") : Ratio(0);
    bridge.bottom_layers = bottom_layers;
    // Bridge skin overlaps by at least half an inner wall line: with a skin overlap of 100 and a
    // line width of 400 it gets 200.
    bridge.more_skin_overlap = std::max(fill.overlap, mesh_config.insetX_config.getLineWidth() / 2);
    bridge.configs[0] = &mesh_config.bridge_skin_config;
    bridge.configs[1] = &mesh_config.bridge_skin_config2;
    bridge.configs[2] = &mesh_config.bridge_skin_config3;
    // The densities reach the test in single precision.
    bridge.densities[0] = static_cast<float>(settings.get<Ratio>("bridge_skin_density"));
    bridge.densities[1] = static_cast<float>(settings.get<Ratio>("bridge_skin_density_2"));
    bridge.densities[2] = static_cast<float>(settings.get<Ratio>("bridge_skin_density_3"));

    const int64_t support_layer_nr = supportLayerBelowSkin(layer_nr, mesh_config.inset0_config.getLayerThickness(),
                                                           settings.getLengthNegativeAsZero("support_top_distance"));
    double fan_speed = -1;
    if (layer_nr > 0)
    {
        // Bridge layer 1 first; the second and third only while the one before was no bridge skin.
        const SupportLayer* support_layer = nullptr;
        for (int bridge_layer = 1; bridge_layer <= bridge_layer_count; ++bridge_layer)
        {
            // The second bridge layer needs a layer number and a bottom layer count of at least 2,
            // the third of at least 3. This also keeps layer_nr - bridge_layer from dropping below
            // 0.
            if (bridge_layer > 1 && !(bridge.more_layers && layer_nr > bridge_layer - 1 &&
                                      bottom_layers > static_cast<unsigned>(bridge_layer - 1)))
            {
                break;
            }
            if (isBridgeSkin(storage, mesh, skin_part, layer_nr, bridge_layer, bridge, support_layer_nr, support_layer,
                             fill))
            {
                break;
            }
        }

        // Looked up afresh, because the bridge tests may have moved support_layer further down.
        const SupportLayer* support_below = supportLayerAt(storage, support_layer_nr);
        // Comparing addresses tells ordinary skin from skin with a bridge config. Skin that got
        // only a bridge angle, with bridge settings off, can still get this fan speed.
        if (fill.config == &mesh_config.skin_config && support_below && settings.get<bool>("support_fan_enable") &&
            skinRestsOnSupport(*support_below, skin_part.outline))
        {
            fan_speed = settings.get<Ratio>("support_supported_skin_fan_speed") * 100.0;
        }
    }
    processSkinPrintFeature(storage, gcode_layer, mesh, extruder_nr, skin_part.inner_infill, *fill.config, fill.pattern,
                            fill.angle, fill.overlap, fill.density, perimeter_gaps_output, added_something, fan_speed);
}

// Generates the fill first and touches the plan only if something came out, so an empty result
// switches no extruder and leaves added_something as it was. Polygons are planned before lines.
void FffGcodeWriter::processSkinPrintFeature(const SliceDataStorage& storage, LayerPlan& gcode_layer,
                                             const SliceMeshStorage& mesh, const size_t extruder_nr,
                                             const Polygons& area, const GCodePathConfig& config, EFillMethod pattern,
                                             const AngleDegrees skin_angle, const coord_t skin_overlap,
                                             const Ratio skin_density, Polygons* perimeter_gaps_output,
                                             bool& added_something, double fan_speed) const
{
    if (skin_density <= 0)
    {
        return; // lines infinitely far apart: nothing to print
    }
    const Settings& settings = mesh.settings;
    const coord_t skin_line_width = config.getLineWidth();
    // The exit above keeps this from dividing by zero. A width of 400 at density 0.8 gives 500,
    // and a fraction is cut off.
    const coord_t skin_line_distance = static_cast<coord_t>(skin_line_width / static_cast<double>(skin_density));
    Polygons skin_polygons;
    Polygons skin_lines;
    Infill infill_comp(pattern, pattern == EFillMethod::Zigzag, settings.get<bool>("connect_skin_polygons"), area, 0,
                       skin_line_width, skin_line_distance, skin_overlap, 1, skin_angle, gcode_layer.z, 0, 0,
                       Point(0, 0), perimeter_gaps_output, false, true, false, 0, 0,
                       settings.get<coord_t>("meshfix_maximum_resolution"));
    infill_comp.generate(skin_polygons, skin_lines);
    if (skin_polygons.empty() && skin_lines.empty())
    {
        return;
    }

    added_something = true;
    // Must also run when there are only lines, since it is what switches to the extruder they
    // need.
    startInsideWithPolygons(storage, gcode_layer, extruder_nr, skin_polygons, config);

    // The layer's top/bottom pattern decides the line mode, whatever pattern filled this area.
    const EFillMethod layer_pattern =
        settings.get<EFillMethod>(gcode_layer.getLayerNr() == 0 ? "top_bottom_pattern_0" : "top_bottom_pattern");
    optional<Point> near_start_location;
    if (layer_pattern == EFillMethod::Lines || layer_pattern == EFillMethod::Zigzag)
    {
        near_start_location =
            getSeamAvoidingLocation(area, static_cast<int>(skin_angle), gcode_layer.getLastPlannedOrStartPosition());
    }
    SpaceFillType space_fill_type = SpaceFillType::Lines;
    int wipe_dist = 0;
    // Zigzag is taken out first, so it never gets a wipe distance. The second test goes by the
    // order of the enum: moving a pattern across Triangles changes whether its lines are wiped.
    if (layer_pattern == EFillMethod::Zigzag)
    {
        space_fill_type = SpaceFillType::Polylines;
    }
    else if (static_cast<int>(layer_pattern) <= static_cast<int>(EFillMethod::Triangles))
    {
        wipe_dist = static_cast<int32_t>(settings.get<coord_t>("infill_wipe_dist"));
    }
    gcode_layer.addLinesByOptimizer(skin_lines, config, space_fill_type, false, wipe_dist, 1.0, near_start_location,
                                    fan_speed);
}

void FffGcodeWriter::startInsideWithPolygons(const SliceDataStorage& storage, LayerPlan& gcode_layer,
                                             const size_t extruder_nr, const Polygons& polygons,
                                             const GCodePathConfig& config) const
{
    setExtruder_addPrime(storage, gcode_layer, extruder_nr);
    gcode_layer.setIsInside(true);
    // Extruder and inside state are set by now, which a fill of lines alone needs too; reading the
    // first point below requires a polygon.
    if (polygons.empty())
    {
        return;
    }
    gcode_layer.addTravel(polygons[0][0], false);
    gcode_layer.addPolygonsByOptimizer(polygons, config, nullptr, ZSeamConfig(), 0, false, 1.0, false, false);
}

// A filling angle of 45 gives 45, 0 gives 90 and 135 gives -45.
optional<Point> FffGcodeWriter::getSeamAvoidingLocation(const Polygons& filling_part, int filling_angle,
                                                        Point last_position) const
{
    // Across the lines: the angle's complement, as a truncating remainder (it may be negative).
    return nearestSurfaceEnd(filling_part, (90 - filling_angle) % 360, last_position);
}

} // namespace lamira
