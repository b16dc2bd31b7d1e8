// The strands between two levels of a wire print: upward strands by one of three strategies,
// downward strands with an optional horizontal first stretch. Where a vector that a correction is
// scaled by has no length, that correction is left out rather than divided by zero.
#include "Application.h"
#include "Wireframe2gcode.h"
#include "currentScene.h"
#include "gcodeExport.h"
#include "utils/logoutput.h"

namespace lamira
{

namespace
{

/// The retraction that breaks off a strand of the retract strategy: a fixed 500 mm at 20 mm/s, primed
/// at 15 mm/s; the count limit comes from the global settings.
constexpr double break_off_retraction_mm = 500;
constexpr double break_off_retraction_speed = 20;
constexpr double break_off_prime_speed = 15;
/// How far (um) short of its top a strand of the retract strategy ends, and how far past it the
/// nozzle then travels.
constexpr coord_t break_off_distance = 500;
/// The pause (s) after a strand of the retract strategy.
constexpr double break_off_pause = 2.0;

} // namespace

void Wireframe2gcode::handle_segment(WeaveConnectionPart& part, unsigned int segment_idx)
{
    const WeaveConnectionSegment& segment = part.segments[segment_idx];
    switch (segment.segmentType)
    {
    case WeaveSegmentType::UP:
        if (strategy == 0)
        {
            strategy_compensate(part, segment_idx);
        }
        else if (strategy == 1)
        {
            strategy_knot(part, segment_idx);
        }
        else if (strategy == 2)
        {
            strategy_retract(part, segment_idx);
        }
        break;
    case WeaveSegmentType::DOWN:
        go_down(part, segment_idx);
        break;
    case WeaveSegmentType::FLAT:
        logWarning("Warning: flat piece in wire print connection.\n");
        break;
    case WeaveSegmentType::MOVE:
        writeMoveWithRetract(segment.to);
        break;
    case WeaveSegmentType::DOWN_AND_FLAT:
        logError("Down and flat move in non-horizontal connection!");
        break;
    }
}

void Wireframe2gcode::strategy_knot(WeaveConnectionPart& part, unsigned int segment_idx)
{
    const WeaveConnectionSegment& segment = part.segments[segment_idx];
    gcode.writeExtrusion(segment.to, speed_up, extrusion_mm3_per_mm_connection, PrintFeatureType::OuterWall, false);
    // Back half a jump against the direction of the next move and up one jump, then forward one jump
    // at the top height. Without a horizontal next direction the knot is made straight up and down.
    const Point3 jump = horizontalOfLength(nextMove(part, segment_idx).to - segment.to, top_jump_dist);
    const Point3 top = gcode.getPosition();
    gcode.writeTravel(insideMachine(Point3(top.x - jump.x / 2, top.y - jump.y / 2, top.z + top_jump_dist)), speed_up);
    gcode.writeDelay(top_delay);
    gcode.writeTravel(insideMachine(Point3(top.x + jump.x, top.y + jump.y, top.z)), speed_up);
}

void Wireframe2gcode::strategy_retract(WeaveConnectionPart& part, unsigned int segment_idx)
{
    const WeaveConnectionSegment& segment = part.segments[segment_idx];
    const Settings& settings = currentScene().settings;
    RetractionConfig retraction_config;
    retraction_config.distance = break_off_retraction_mm;
    retraction_config.speed = break_off_retraction_speed;
    retraction_config.prime_speed = break_off_prime_speed;
    retraction_config.prime_volume = 0;
    retraction_config.z_hop = 0;
    retraction_config.retraction_min_travel_distance = settings.get<coord_t>("retraction_min_travel");
    retraction_config.retraction_extrusion_window = settings.get<double>("retraction_extrusion_window");
    retraction_config.retraction_count_max = settings.get<unsigned int>("retraction_count_max");

    // About half a millimetre along the strand; a strand without length ends at its top.
    const Point3 strand = segment.to - moveStart(part, segment_idx);
    const coord_t strand_length = length3D(strand);
    const Point3 shortening = strand_length == 0 ? Point3() : scaled(strand, break_off_distance, strand_length);
    gcode.writeExtrusion(segment.to - shortening, speed_up, extrusion_mm3_per_mm_connection,
                         PrintFeatureType::OuterWall, false);
    gcode.writeRetraction(retraction_config, false, false);
    gcode.writeTravel(insideMachine(segment.to + shortening), speed_up);
    gcode.writeDelay(break_off_pause);
}

void Wireframe2gcode::strategy_compensate(WeaveConnectionPart& part, unsigned int segment_idx)
{
    const WeaveConnectionSegment& segment = part.segments[segment_idx];
    const Point3 from = moveStart(part, segment_idx);
    const Point3 next_to = nextMove(part, segment_idx).to;
    const Point3 strand = segment.to - from;
    const coord_t strand_length = length3D(strand);

    // Raised by the expected sag, in proportion to the strand's length over one level; pushed forward
    // along the strand and pulled back against the next move by the expected pull.
    Point3 target = segment.to;
    if (connection_height > 0)
    {
        target.z += fall_down * strand_length / connection_height;
    }
    const Point3 drag = strand_length == 0 ? Point3() : scaled(strand, drag_along, strand_length);
    const Point3 next_vector = next_to - segment.to;
    target = insideMachine(target - horizontalOfLength(next_vector, drag_along) + drag);

    // The changed path is printed faster and thinner, so that this strand and the next take the time
    // and material of the planned path.
    const double planned = static_cast<double>(strand_length + length3D(next_vector) + 1);
    const double changed = static_cast<double>(length3D(target - from) + length3D(next_to - target) + 1);
    gcode.writeExtrusion(target, speed_up * changed / planned, extrusion_mm3_per_mm_connection * planned / changed,
                         PrintFeatureType::OuterWall, false);
}

void Wireframe2gcode::go_down(WeaveConnectionPart& part, unsigned int segment_idx)
{
    const WeaveConnectionSegment& segment = part.segments[segment_idx];
    if (straight_first_when_going_down <= 0)
    {
        gcode.writeExtrusion(segment.to, speed_down, extrusion_mm3_per_mm_connection, PrintFeatureType::OuterWall,
                             false);
    }
    else
    {
        // First the horizontal projection of a part of the strand, at the top height, then down.
        const Point3 top = gcode.getPosition();
        const Point3 down = segment.to - top;
        const double part_straight = straight_first_when_going_down;
        const Point3 straight(static_cast<coord_t>(static_cast<double>(down.x) * part_straight),
                              static_cast<coord_t>(static_cast<double>(down.y) * part_straight),
                              static_cast<coord_t>(static_cast<double>(down.z) * part_straight));
        const Point3 bend(top.x + straight.x, top.y + straight.y, top.z);
        const coord_t straight_length = length3D(down);
        // Integer division: the bent path is only sped up when it is about twice the straight one.
        const coord_t bent_length = length3D(bend - top) + length3D(segment.to - bend) + 5;
        const double factor = straight_length == 0 ? 1.0 : static_cast<double>(bent_length / straight_length);
        const Velocity speed = speed_down * factor;
        const double mm3_per_mm = extrusion_mm3_per_mm_connection / factor;
        gcode.writeExtrusion(bend, speed, mm3_per_mm, PrintFeatureType::OuterWall, false);
        gcode.writeExtrusion(segment.to, speed, mm3_per_mm, PrintFeatureType::OuterWall, false);
    }
    gcode.writeDelay(bottom_delay);
    if (up_dist_half_speed > 0)
    {
        // The next upward strand starts slowly, with the same material per second.
        gcode.writeExtrusion(gcode.getPosition() + Point3(0, 0, up_dist_half_speed), speed_up * 0.5,
                             extrusion_mm3_per_mm_connection * 2, PrintFeatureType::OuterWall, false);
    }
}

} // namespace lamira
