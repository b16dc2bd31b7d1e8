#ifndef WIREFRAME2GCODE_H
#define WIREFRAME2GCODE_H

#include <functional>
#include <vector>

#include "WireFrame.h"
#include "settings/PathConfigs.h"
#include "settings/types/AngleRadians.h"
#include "settings/types/Duration.h"
#include "settings/types/Ratio.h"
#include "settings/types/Velocity.h"
#include "utils/Coord_t.h"
#include "utils/IntPoint.h"
#include "utils/Point3.h"
#include "utils/polygon.h"

namespace lamira
{

class GCodeExport;
class Weaver;

/*
 * Writes the wire frame of one mesh group as G-code through the process-wide GCodeExport: start code,
 * skirt, bottom outline and fill, then per layer its strands with their flat tops and its roofs and
 * floors, and the end code. Its settings are read once, from the scene's global settings, when it is
 * constructed. It owns nothing and must not outlive the Weaver. Main thread only.
 */
class Wireframe2gcode
{
  public:
    /// Called with the writer, the chain and the index of one of its moves.
    using ConnectionHandler = std::function<void(Wireframe2gcode&, WeaveConnectionPart&, unsigned int)>;
    /// Called with the writer and one move of a flat pass.
    using FlatHandler = std::function<void(Wireframe2gcode&, WeaveConnectionSegment&)>;

    /// Reads the settings; writes nothing.
    Wireframe2gcode(Weaver& weaver, GCodeExport& gcode);

    /// Writes the whole wire print of the group, reporting the stage "export".
    void writeGCode();

    /// The file header (command line only), the dialect's temperatures and the start code.
    void processStartingCode();

    /// A closed line 5 mm around the bottom outline at the first layer's height.
    void processSkirt();

    /// The end code, then every nozzle off.
    void finalize();

    /// Travels to the point, retracting first when the travel is at least two nozzle top diameters long.
    void writeMoveWithRetract(Point3 to);
    /// The same at the current height, measured in XY.
    void writeMoveWithRetract(Point to);

    // Strands between levels (Wireframe2gcodeConnections.cpp).

    /// Writes move segment_idx of the chain by its kind and the chosen strategy.
    void handle_segment(WeaveConnectionPart& part, unsigned int segment_idx);
    /// An upward strand aimed so that its sag and pull bring it to its planned end.
    void strategy_compensate(WeaveConnectionPart& part, unsigned int segment_idx);
    /// An upward strand that ends in a small loop tying it to the top.
    void strategy_knot(WeaveConnectionPart& part, unsigned int segment_idx);
    /// An upward strand broken off by a long retraction and an overshoot.
    void strategy_retract(WeaveConnectionPart& part, unsigned int segment_idx);
    /// A downward strand, optionally with a horizontal first stretch, and the slow start of the next one.
    void go_down(WeaveConnectionPart& part, unsigned int segment_idx);

    // Horizontal fills (Wireframe2gcodeFill.cpp).

    /// Prints the rings of one fill (a zig-zag pass and a flat pass per chain), then its outlines as
    /// closed flat loops at the current height.
    void writeFill(std::vector<WeaveRoofPart>& infill_insets, Polygons& outlines,
                   const ConnectionHandler& connection_handler, const FlatHandler& flat_handler);
    /// The connection handler of roofs and floors.
    void handle_roof_segment(WeaveConnectionPart& part, unsigned int segment_idx);

    /// The handlers of the bottom fill and of the roofs and floors.
    static const ConnectionHandler bottom_connection_handler;
    static const FlatHandler bottom_flat_handler;
    static const ConnectionHandler roof_connection_handler;
    static const FlatHandler roof_flat_handler;

  private:
    coord_t initial_layer_thickness;        //!< height of the skirt and the bottom outline
    coord_t line_width;                     //!< strand width used for the flow
    Ratio flow_connection;                  //!< flow factor of strands
    Ratio flow_flat;                        //!< flow factor of flat lines
    double extrusion_mm3_per_mm_connection; //!< mm^3 per mm of strands
    double extrusion_mm3_per_mm_flat;       //!< mm^3 per mm of flat lines
    coord_t nozzle_outer_diameter;
    AngleRadians nozzle_expansion_angle; //!< half-angle of the nozzle cone
    coord_t nozzle_clearance;
    coord_t nozzle_top_diameter;                 //!< the chain spacing: twice this is the shortest retracted travel
    Velocity move_speed;                         //!< mm/s of every travel through writeMoveWithRetract
    Velocity speed_bottom;                       //!< mm/s of the bottom fill and outline
    Velocity speed_up;                           //!< mm/s of upward strands, knots and retract moves
    Velocity speed_down;                         //!< mm/s of downward strands
    Velocity speed_flat;                         //!< mm/s of the flat lines of layers and roofs
    coord_t connection_height;                   //!< level spacing
    Duration flat_delay;                         //!< s after each flat line point
    Duration bottom_delay;                       //!< s at the foot of each downward strand
    Duration top_delay;                          //!< s at the top of a knot
    coord_t up_dist_half_speed;                  //!< first stretch of each upward strand at half speed
    coord_t top_jump_dist;                       //!< size of a knot
    coord_t fall_down;                           //!< expected sag of a strand, compensated
    coord_t drag_along;                          //!< expected pull of a strand, compensated
    int strategy;                                //!< 0 compensate, 1 knot, 2 retract
    Ratio straight_first_when_going_down;        //!< part of a downward strand made horizontally first
    coord_t roof_fall_down;                      //!< sag compensation of roof strands
    coord_t roof_drag_along;                     //!< pull compensation of roof strands
    Duration roof_outer_delay;                   //!< s after each roof strand that returns to the outer ring
    RetractionConfig standard_retraction_config; //!< of every wire-print travel
    Polygons machine_border;                     //!< the plate outline that every aimed move is kept in
    coord_t machine_height;                      //!< the highest Z that an aimed move may reach
    GCodeExport& gcode;
    WireFrame& wire_frame;

    /// The point, moved onto the machine border and down to the machine's height when a correction or
    /// a clearance aimed it past them.
    Point3 insideMachine(const Point3& point) const;

    /// The layer's strands, each chain followed by its flat top.
    void writeLayerConnections(WeaveLayer& layer);
    /// The bottom outline as flat lines at the current height.
    void writeBottomOutline();
    /// A move of a flat pass: an extrusion at speed with the flat flow, followed by the flat delay when
    /// asked; a travel for a MOVE; nothing for a DOWN_AND_FLAT.
    void writeFlatSegment(const WeaveConnectionSegment& segment, const Velocity& speed, bool pause_after);
    /// An upward strand of a roof or floor, aimed against its sag and pull; nothing when it has no length.
    void writeRoofStrand(WeaveConnectionPart& part, unsigned int segment_idx);
};

} // namespace lamira

#endif // WIREFRAME2GCODE_H
