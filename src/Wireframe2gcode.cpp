/*
 * Turns the finished wire frame of a Weaver into printer commands on one G-code exporter, so the
 * frame must be woven first. The constructor stores print settings in members; writeGCode then
 * runs start code, skirt, bottom, each layer's strands, flat tops and roofs, and the end code.
 * These steps share the exporter's position and height: travels compare their target with that
 * position to choose a retraction, and two-dimensional moves rely on the height set before them,
 * so reordering steps changes both.
 */
#include "Wireframe2gcode.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "Application.h"
#include "Weaver.h"
#include "communication/Communication.h"
#include "currentScene.h"
#include "gcodeExport.h"
#include "machineBorder.h"
#include "pathOrderOptimizer.h"
#include "progress/Progress.h"
#include "settings/ZSeamConfig.h"

namespace lamira
{

namespace
{

/// The skirt: the bottom outline grown by this, then shrunk by skirt_shrink, which closes narrow gaps (um).
constexpr int skirt_grow = 105000;
constexpr int skirt_shrink = 100000;
/// The height above a layer's top at which the nozzle passes over it to the next chain (um).
constexpr coord_t over_top_clearance = 100;
/// BFB auto-retraction: the retraction amount in um times this, over 1000.
constexpr coord_t bfb_retraction_scale = 2560;

/// The cross-section (mm^2) of a round strand of the given diameter (um).
double strandArea(coord_t line_width)
{
    // Halved and converted to mm: a width of 400 um gives a radius of 0.2 mm and an area of about
    // 0.126 mm^2.
    const double radius = static_cast<double>(line_width) / 1000 * 0.5;
    return M_PI * radius * radius;
}

/// 1 for "Knot", 2 for "Retract", 0 ("Compensate") for anything else.
int strategyNumber(const std::string& text)
{
    if (text == "Knot")
    {
        return 1;
    }
    if (text == "Retract")
    {
        return 2;
    }
    return 0;
}

RetractionConfig readRetractionConfig(const Settings& settings)
{
    RetractionConfig config;
    config.distance = settings.get<double>("retraction_amount");
    config.speed = settings.get<Velocity>("retraction_retract_speed");
    config.prime_speed = settings.get<Velocity>("retraction_prime_speed");
    // A negative extra prime amount counts as 0, so no negative volume enters the config.
    config.prime_volume = std::max(0.0, settings.get<double>("retraction_extra_prime_amount"));
    config.z_hop = settings.get<coord_t>("retraction_hop");
    config.retraction_min_travel_distance = settings.get<coord_t>("retraction_min_travel");
    config.retraction_extrusion_window = settings.get<double>("retraction_extrusion_window");
    config.retraction_count_max = settings.get<unsigned int>("retraction_count_max");
    return config;
}

/// The extruder number of the train that prints the skirt and the start.
size_t startExtruder(const Settings& settings)
{
    return settings.get<ExtruderTrain&>("adhesion_extruder_nr").extruder_nr;
}

} // namespace

// The order of reading matters: line width and flows come before the extrusion rates, nozzle sizes
// and connection height before nozzle_top_diameter. The skirt, start and end code look up further
// settings themselves.
Wireframe2gcode::Wireframe2gcode(Weaver& weaver, GCodeExport& gcode) : gcode(gcode), wire_frame(weaver.wireFrame)
{
    const Settings& settings = currentScene().settings;
    initial_layer_thickness = settings.get<coord_t>("layer_height_0");
    line_width = settings.get<coord_t>("wall_line_width_x");
    flow_connection = settings.getFlow("wireframe_flow_connection");
    flow_flat = settings.getFlow("wireframe_flow_flat");
    // An area in mm^2 is also the volume in mm^3 per mm of strand: a 400 um line at a flow of 0.5
    // gives about 0.063.
    extrusion_mm3_per_mm_connection = strandArea(line_width) * flow_connection;
    extrusion_mm3_per_mm_flat = strandArea(line_width) * flow_flat;
    nozzle_outer_diameter = settings.getPositiveLength("machine_nozzle_tip_outer_diameter");
    nozzle_expansion_angle = settings.getAngleWithin("machine_nozzle_expansion_angle", 0, max_nozzle_expansion_angle);
    nozzle_clearance = settings.getNonNegativeLength("wireframe_nozzle_clearance");
    connection_height = settings.getPositiveLength("wireframe_height");
    nozzle_top_diameter =
        wireNozzleTopDiameter(connection_height, nozzle_expansion_angle, nozzle_outer_diameter, nozzle_clearance);
    // Fixed here, not a setting; writeMoveWithRetract uses it, while the travels to the skirt take
    // "speed_travel".
    move_speed = 40;
    speed_bottom = settings.getMovingSpeed("wireframe_printspeed_bottom");
    speed_up = settings.getMovingSpeed("wireframe_printspeed_up");
    speed_down = settings.getMovingSpeed("wireframe_printspeed_down");
    speed_flat = settings.getMovingSpeed("wireframe_printspeed_flat");
    flat_delay = settings.getPause("wireframe_flat_delay");
    bottom_delay = settings.getPause("wireframe_bottom_delay");
    top_delay = settings.getPause("wireframe_top_delay");
    up_dist_half_speed = settings.getLengthNegativeAsZero("wireframe_up_half_speed");
    top_jump_dist = settings.getNonNegativeLength("wireframe_top_jump");
    fall_down = settings.getNonNegativeLength("wireframe_fall_down");
    drag_along = settings.getNonNegativeLength("wireframe_drag_along");
    strategy = strategyNumber(settings.get<std::string>("wireframe_strategy"));
    // 0 % or less: every downward strand goes straight down.
    straight_first_when_going_down = settings.getPercentWithin("wireframe_straight_before_down", -HUGE_VAL, 100);
    roof_fall_down = settings.getNonNegativeLength("wireframe_roof_fall_down");
    roof_drag_along = settings.getNonNegativeLength("wireframe_roof_drag_along");
    roof_outer_delay = settings.getPause("wireframe_roof_outer_delay");
    standard_retraction_config = readRetractionConfig(settings);
    // The machine that the fit check used.
    machine_border = machineBorder(meshGroupSettings());
    machine_height = machineSize(meshGroupSettings(), "machine_height");
}

// Brings x and y inside machine_border through keptInside and caps z at the machine height. Only
// the upper limit of z is checked: with a height of 200000, z 200100 becomes 200000 and z -50
// stays.
Point3 Wireframe2gcode::insideMachine(const Point3& point) const
{
    const Point kept = keptInside(Point(point.x, point.y), machine_border);
    return Point3(kept.X, kept.Y, std::min(point.z, machine_height));
}

void Wireframe2gcode::writeGCode()
{
    const Settings& settings = currentScene().settings;
    gcode.preSetup();
    gcode.setInitialTemps(static_cast<unsigned int>(startExtruder(settings)));
    Application::getInstance().communication->beginGCode();
    processStartingCode();

    // Calling back() on an empty vector is undefined, so a frame without layers takes 0.
    const int32_t max_object_height = wire_frame.layers.empty() ? 0 : wire_frame.layers.back().z1;
    // The skirt and the bottom outline pass points without a height, so the exporter needs it
    // first.
    gcode.setZ(static_cast<int>(initial_layer_thickness));
    processSkirt();
    gcode.writeLayerComment(0);
    gcode.writeTypeComment(PrintFeatureType::SkirtBrim);
    writeBottomOutline();
    Polygons no_outlines;
    // writeBottomOutline has already printed the borders, so this fill gets an empty outline list;
    // roofs pass theirs along with their rings.
    writeFill(wire_frame.bottom_infill.roof_insets, no_outlines, bottom_connection_handler, bottom_flat_handler);

    // Ratios become percentages: 0.35 turns into 35. The first wire layer gets the minimum, later
    // ones the maximum.
    const double first_layer_fan = settings.get<Ratio>("cool_fan_speed_min") * 100;
    const double fan = settings.get<Ratio>("cool_fan_speed_max") * 100;
    const int layer_count = static_cast<int>(wire_frame.layers.size());
    for (int layer_idx = 0; layer_idx < layer_count; layer_idx++)
    {
        Progress::messageProgress(Progress::Stage::EXPORT, layer_idx + 1, layer_count);
        WeaveLayer& layer = wire_frame.layers[layer_idx];
        gcode.writeLayerComment(layer_idx + 1);
        gcode.writeFanCommand(layer_idx == 0 ? first_layer_fan : fan);
        writeLayerConnections(layer);
        // Set only after the strands, whose points carry their own heights; the roofs lie flat at
        // the layer's top.
        gcode.setZ(layer.z1);
        writeFill(layer.roofs.roof_insets, layer.roofs.roof_outlines, roof_connection_handler, roof_flat_handler);
    }

    gcode.setZ(max_object_height);
    gcode.writeRetraction(standard_retraction_config, false, false);
    gcode.updateTotalPrintTime();
    gcode.writeDelay(0.3);
    gcode.writeFanCommand(0);
    finalize();
}

// Prints each border of the bottom fill as a closed loop. The travel goes to the last point, so
// extruding to every point in turn ends where it began: for A, B, C it travels to C and prints to
// A, B, C.
void Wireframe2gcode::writeBottomOutline()
{
    for (ConstPolygonRef polygon : wire_frame.bottom_infill.roof_outlines)
    {
        if (polygon.empty())
        {
            continue;
        }
        writeMoveWithRetract(polygon.back());
        for (const Point& point : polygon)
        {
            gcode.writeExtrusion(point, speed_bottom, extrusion_mm3_per_mm_flat, PrintFeatureType::Skin, false);
        }
    }
}

void Wireframe2gcode::writeLayerConnections(WeaveLayer& layer)
{
    for (WeaveConnectionPart& part : layer.connections)
    {
        if (part.segments.empty())
        {
            continue;
        }
        gcode.writeTypeComment(PrintFeatureType::Support);
        // Far from the chain's start, pass over the printed top; the comparison of a squared distance
        // with an unsquared height is how far "far" is.
        const Point from_xy(part.from.x, part.from.y);
        // For a connection height of 3000 um, a start 54 um away (2916) is approached directly and
        // one 55 um away (3025) by way of the raised point.
        if (lengthSquared(gcode.getPositionXY() - from_xy) > connection_height)
        {
            writeMoveWithRetract(insideMachine(Point3(part.from.x, part.from.y, layer.z1 + over_top_clearance)));
        }
        writeMoveWithRetract(part.from);
        for (unsigned int segment_idx = 0; segment_idx < part.segments.size(); segment_idx++)
        {
            handle_segment(part, segment_idx);
        }

        // The flat top: the upper end points of the chain as one closed loop.
        gcode.writeTypeComment(PrintFeatureType::OuterWall);
        for (const WeaveConnectionSegment& segment : part.segments)
        {
            // DOWN moves end on the lower outline, so skipping them leaves the upper points. For
            // UP a, DOWN, UP b, DOWN, UP c the strands finish at c, and printing to a, b, c closes
            // the loop.
            if (segment.segmentType == WeaveSegmentType::DOWN)
            {
                continue;
            }
            if (segment.segmentType == WeaveSegmentType::MOVE)
            {
                writeMoveWithRetract(segment.to);
                continue;
            }
            gcode.writeExtrusion(segment.to, speed_flat, extrusion_mm3_per_mm_flat, PrintFeatureType::OuterWall, false);
            gcode.writeDelay(flat_delay);
        }
    }
}

void Wireframe2gcode::processStartingCode()
{
    const Settings& settings = currentScene().settings;
    const size_t extruder_count = currentScene().extruders.size();
    const size_t start_extruder = startExtruder(settings);
    Communication* communication = Application::getInstance().communication;
    if (communication->isSequential())
    {
        std::vector<bool> extruder_is_used(extruder_count, false);
        extruder_is_used[start_extruder] = true;
        gcode.writeProvisionalHeader(extruder_is_used);
    }
    gcode.writeComment("Generated with Lamira_Forgeline 3.6.18");

    const EGCodeFlavor flavor = gcode.getFlavor();
    // The two excluded flavours differ: Kestrin heats its start extruder after the start code,
    // while TarvGCode gets no temperature command from this method.
    if (flavor != EGCodeFlavor::TarvGCode && flavor != EGCodeFlavor::Kestrin)
    {
        const Temperature bed_temperature = settings.get<Temperature>("material_bed_temperature");
        if (settings.get<bool>("material_bed_temp_prepend") && settings.get<bool>("machine_heated_bed") &&
            bed_temperature != 0)
        {
            gcode.writeBedTemperatureCommand(bed_temperature, settings.get<bool>("material_bed_temp_wait"));
        }
        if (settings.get<bool>("material_print_temp_prepend"))
        {
            // One temperature for every nozzle: first set, then, when asked, waited for.
            const Temperature print_temperature = settings.get<Temperature>("material_print_temperature");
            const auto setAll = [this, extruder_count, print_temperature](bool wait)
            {
                for (size_t extruder_nr = 0; extruder_nr < extruder_count; extruder_nr++)
                {
                    gcode.writeTemperatureCommand(extruder_nr, print_temperature, wait);
                }
            };
            // Setting every target without waiting lets the nozzles heat together; waiting in this
            // first pass would heat them one after another.
            setAll(false);
            if (settings.get<bool>("material_print_temp_wait"))
            {
                setAll(true);
            }
        }
    }
    gcode.writeCode(settings.get<std::string>("machine_start_gcode").c_str());

    if (flavor == EGCodeFlavor::BFB)
    {
        gcode.writeComment("enable auto-retraction");
        // Multiplying before the integer division keeps the precision: 4500 um gives 11520000 /
        // 1000 = 11520, used for both S and P.
        const coord_t amount = settings.get<coord_t>("retraction_amount") * bfb_retraction_scale / 1000;
        gcode.writeLine(("M227 S" + std::to_string(amount) + " P" + std::to_string(amount)).c_str());
    }
    else if (flavor == EGCodeFlavor::Kestrin)
    {
        gcode.writeCode("T0");
        communication->sendCurrentPosition(gcode.getPositionXY());
        gcode.startExtruder(start_extruder);
        // Waits for the temperature, because the priming that follows needs a hot nozzle.
        gcode.writeTemperatureCommand(start_extruder, settings.get<Temperature>("material_print_temperature"), true);
        gcode.writePrimeTrain(settings.get<Velocity>("speed_travel"));
        gcode.writeRetraction(standard_retraction_config, false, false);
    }
}

void Wireframe2gcode::processSkirt()
{
    if (wire_frame.bottom_outline.empty())
    {
        return;
    }
    const Settings& settings = currentScene().settings;
    // The net offset is 5000 um outward. Outlines up to about 210000 um apart can meet when grown,
    // and a wide enough join survives the shrinking, so one loop may surround several parts.
    Polygons skirt = wire_frame.bottom_outline.offset(skirt_grow, ClipperLib::jtMiter, 1.2)
                         .offset(-skirt_shrink, ClipperLib::jtMiter, 1.2);
    // The skirt's line keeps its whole width on the plate.
    const coord_t skirt_width =
        static_cast<coord_t>(static_cast<double>(settings.get<coord_t>("skirt_brim_line_width")) *
                             settings.get<Ratio>("initial_layer_line_width_factor"));
    clipToBorder(skirt, lineCentreBorder(machine_border, skirt_width));
    // Shifted as coord_t because 1 << 31 does not fit a 32-bit int. Ordering starts from
    // -2147483648 on both axes, not from the nozzle's position.
    const coord_t far_corner = -(static_cast<coord_t>(1) << 31);
    PathOrderOptimizer order(Point(far_corner, far_corner),
                             ZSeamConfig(EZSeamType::Shortest, Point(0, 0), EZSeamCornerPrefType::None));
    order.addPolygons(skirt);
    order.optimize();

    const Velocity travel_speed = settings.get<Velocity>("speed_travel");
    const Velocity skirt_speed = settings.get<Velocity>("skirt_brim_speed");
    // Height times width in mm, a rectangular section unlike the round strands: 300 um, 0.4 mm and
    // a factor of 1.2 give 0.144 mm^3 per mm. The width setting is read in mm here and in um for
    // the clipping.
    const double skirt_mm3_per_mm = static_cast<double>(initial_layer_thickness) / 1000 *
                                    settings.get<double>("skirt_brim_line_width") *
                                    settings.get<Ratio>("initial_layer_line_width_factor");
    for (const int polygon_idx : order.poly_order)
    {
        ConstPolygonRef polygon = skirt[polygon_idx];
        // poly_start is indexed by polygon, not by place in the print order.
        const size_t start_idx = static_cast<size_t>(order.poly_start[polygon_idx]);
        gcode.writeTravel(polygon[start_idx], travel_speed);
        for (size_t step = 0; step < polygon.size(); step++)
        {
            // The modulo wraps past the last point, and the final step returns to the start: with
            // 4 points from index 2 the targets are 3, 0, 1, 2.
            gcode.writeExtrusion(polygon[(start_idx + step + 1) % polygon.size()], skirt_speed, skirt_mm3_per_mm,
                                 PrintFeatureType::SkirtBrim, false);
        }
    }
}

// The machine's end code goes out before the nozzles are switched off; then each extruder of the
// scene, used or not, is set to 0 without waiting.
void Wireframe2gcode::finalize()
{
    const Scene& scene = currentScene();
    gcode.finalize(scene.settings.get<std::string>("machine_end_gcode").c_str());
    for (const ExtruderTrain& train : scene.extruders)
    {
        gcode.writeTemperatureCommand(train.extruder_nr, 0, false);
    }
}

// Retracts before long travels. Comparing squares avoids a root: with a nozzle_top_diameter of
// 5000 the limit is 100000000, so 10000 um retracts and 9999 does not. Height counts towards the
// distance.
void Wireframe2gcode::writeMoveWithRetract(Point3 to)
{
    if (lengthSquared3D(gcode.getPosition() - to) >= 4 * nozzle_top_diameter * nozzle_top_diameter)
    {
        gcode.writeRetraction(standard_retraction_config, false, false);
    }
    gcode.writeTravel(to, move_speed);
}

// Applies the same limit to a target without height: only x and y are compared, so a difference in
// height never causes a retraction here.
void Wireframe2gcode::writeMoveWithRetract(Point to)
{
    if (lengthSquared(gcode.getPositionXY() - to) >= 4 * nozzle_top_diameter * nozzle_top_diameter)
    {
        gcode.writeRetraction(standard_retraction_config, false, false);
    }
    gcode.writeTravel(to, move_speed);
}

} // namespace lamira
