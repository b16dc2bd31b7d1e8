// Spaghetti infill paths: each pillar's volume extruded through the pattern of its filling area.
#include "infill/SpaghettiInfillPathGenerator.h"

#include "FffGcodeWriter.h"
#include "LayerPlan.h"
#include "infill.h"
#include "settings/types/Ratio.h"
#include "sliceDataStorage.h"
#include "utils/AABB.h"
#include "utils/polygonUtils.h"

namespace lamira
{

namespace
{

constexpr coord_t centre_move_length = 10; //!< um: a volume without pattern goes into one move this long
constexpr coord_t connector_resolution = 5;

/// What every volume of the part shares, read once per call.
struct SpaghettiSettings
{
    EFillMethod pattern;
    bool zig_zaggify;
    coord_t overlap;
    coord_t line_distance;
    coord_t line_width;
    double layer_thickness_mm;
    double angle; //!< degrees
    Point origin;
    Ratio flow;
    double extra_volume; //!< mm3
    coord_t wipe_dist;

    // The line width is the one of the path configuration and not read from the mesh's settings,
    // so the flow ratios refer to the width of the lines planned with that configuration. The
    // thickness is the first layer's own height on layer 0 and the common layer height elsewhere.
    SpaghettiSettings(const SliceMeshStorage& mesh, const GCodePathConfig& config, const LayerPlan& gcode_layer)
        : pattern(mesh.settings.get<EFillMethod>("infill_pattern")),
          zig_zaggify(mesh.settings.get<bool>("zig_zaggify_infill")),
          overlap(mesh.settings.get<coord_t>("infill_overlap_mm")),
          line_distance(mesh.settings.get<coord_t>("infill_line_distance")), line_width(config.getLineWidth()),
          layer_thickness_mm(gcode_layer.getLayerNr() == 0 ? mesh.settings.get<double>("layer_height_0")
                                                           : mesh.settings.get<double>("layer_height")),
          angle(mesh.getInfillAngle(gcode_layer.getLayerNr())), origin(mesh.getInfillOrigin()),
          flow(mesh.settings.get<Ratio>("spaghetti_flow")),
          extra_volume(mesh.settings.getFiniteNumber("spaghetti_infill_extra_volume")),
          wipe_dist(mesh.settings.get<coord_t>("infill_wipe_dist"))
    {
    }
};

/// The printed length (um) of closed polygons and open lines; every edge truncated to whole micrometres.
coord_t printedLength(const Polygons& polygons, const Polygons& lines)
{
    coord_t total = 0;
    for (const ClipperLib::Path& polygon : polygons)
    {
        for (size_t point_idx = 0; point_idx < polygon.size(); ++point_idx)
        {
            // The index wraps round so that the closing edge counts: a square of side 10000
            // measures 40000. The open lines have no such edge and are measured by polyLineLength.
            total += length(polygon[(point_idx + 1) % polygon.size()] - polygon[point_idx]);
        }
    }
    return total + lines.polyLineLength();
}

/// The whole volume in one short move at the middle of an area the pattern left empty.
void extrudeAtMiddle(LayerPlan& gcode_layer, const Polygons& filling_area, const GCodePathConfig& config,
                     const SpaghettiSettings& settings, double total_volume)
{
    Point middle = AABB(filling_area).getMiddle();
    // The box's middle may fall outside a bent area or into a hole; only then is it moved, by a
    // distance based on half a line width.
    if (!filling_area.inside(middle))
    {
        PolygonUtils::ensureInsideOrOutside(filling_area, middle, static_cast<int>(settings.line_width / 2));
    }
    // The flow is the wanted volume over what the short move would normally hold. With a line
    // width of 400 and a thickness of 0.2 mm the move holds 10 * 400 / 1000 / 1000 * 0.2 = 0.0008
    // mm3, so 2 mm3 need a flow of 2500. The large factor is expected here.
    const float flow = static_cast<float>(
        total_volume / (centre_move_length * settings.line_width / 1000.0 / 1000.0 * settings.layer_thickness_mm));
    gcode_layer.addTravel(middle, false);
    gcode_layer.addExtrusionMove(Point(middle.X, middle.Y + centre_move_length), config, SpaceFillType::Lines, flow,
                                 false, 1.0, -1);
}

} // namespace

bool SpaghettiInfillPathGenerator::processSpaghettiInfill(const SliceDataStorage& storage,
                                                          const FffGcodeWriter& fff_gcode_writer,
                                                          LayerPlan& gcode_layer, const SliceMeshStorage& mesh,
                                                          size_t extruder_nr,
                                                          const PathConfigStorage::MeshPathConfigs& mesh_config,
                                                          const SliceLayerPart& part)
{
    // Most parts hold no volume: they are turned away before the setting is read.
    if (part.spaghetti_infill_volumes.empty() || mesh_config.infill_config.empty() ||
        extruder_nr != mesh.settings.get<ExtruderTrain&>("infill_extruder_nr").extruder_nr)
    {
        return false;
    }
    const GCodePathConfig& config = mesh_config.infill_config[0];
    const SpaghettiSettings settings(mesh, config, gcode_layer);
    // This one choice decides further down both the space fill type and the wipe distance of the
    // lines, so the two have to change together.
    const bool separate_lines = settings.pattern == EFillMethod::Zigzag || settings.zig_zaggify;
    bool added_something = false;
    for (const std::pair<Polygons, double>& filling : part.spaghetti_infill_volumes)
    {
        // The flow scales the gathered volume, while the extra volume is added unscaled and once
        // for every pillar: 20 mm3 at a flow of 0.2 with 0.5 extra make 4.5 mm3.
        const double total_volume = filling.second * settings.flow.value + settings.extra_volume;
        // A negative extra volume can use up a small pillar: 10 mm3 at 0.2 with -3 extra give -1.
        // Such a volume is skipped, as it would lead to a negative flow.
        if (total_volume <= 0)
        {
            continue;
        }
        Infill infill_comp(settings.pattern, settings.zig_zaggify, true, filling.first, 0, settings.line_width,
                           settings.line_distance, settings.overlap, 1, settings.angle, gcode_layer.z, 0, 0,
                           settings.origin, nullptr, true, false, false, 0, 0, connector_resolution);
        Polygons polygons;
        Polygons lines;
        infill_comp.generate(polygons, lines, nullptr, &mesh);
        // Polygons and lines are measured together because both are printed with the same flow
        // ratio, which has to spread the volume over all of them.
        const coord_t total_length = printedLength(polygons, lines);
        // A filling area too small for the line distance can come out without any pattern. The
        // length is a divisor in the flow ratio below, so 0 must not get past this point.
        if (total_length <= 0)
        {
            extrudeAtMiddle(gcode_layer, filling.first, config, settings, total_volume);
            continue;
        }
        // The volume the pattern would hold at normal flow: 50000 um of line, 400 wide and 0.2 mm
        // thick, make 20 mm2 * 0.2 = 4 mm3. A total volume of 10 mm3 then gives a ratio of 2.5, so
        // the same paths carry the whole pillar.
        const double normal_volume = static_cast<double>(total_length) * static_cast<double>(settings.line_width) /
                                     1000 / 1000 * settings.layer_thickness_mm;
        const float flow_ratio = static_cast<float>(total_volume / normal_volume);
        fff_gcode_writer.setExtruder_addPrime(storage, gcode_layer, extruder_nr);
        // Patterns made of lines alone leave polygons empty, and polygons[0][0] needs a first
        // point.
        if (!polygons.empty())
        {
            gcode_layer.addTravel(polygons[0][0], false);
            gcode_layer.addPolygonsByOptimizer(polygons, config, nullptr, ZSeamConfig(), 0, false, flow_ratio, false,
                                               false);
        }
        // Separate lines get no wipe; polylines get the wipe distance with its sign turned, so an
        // infill_wipe_dist of 100 is passed as -100.
        gcode_layer.addLinesByOptimizer(lines, config, separate_lines ? SpaceFillType::Lines : SpaceFillType::Polylines,
                                        false, separate_lines ? 0 : -static_cast<int>(settings.wipe_dist), flow_ratio,
                                        optional<Point>(), -1);
        added_something = true;
    }
    return added_something;
}

} // namespace lamira
