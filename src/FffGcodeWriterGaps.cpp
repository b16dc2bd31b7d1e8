// Gap filling: thin areas between walls, skin lines and the outline filled with touching lines.
#include "FffGcodeWriter.h"

#include <cmath>

#include "LayerPlan.h"
#include "infill.h"
#include "settings/types/AngleDegrees.h"
#include "sliceDataStorage.h"
#include "utils/assertion.h"

namespace lamira
{

namespace
{

/// Outline gaps run at this angle (degrees) when the mesh lists no skin angles.
constexpr double default_outline_gap_angle = 45;

/// Entry layer_nr (cyclically) of angles, truncated to whole degrees and normalised to [0, 360).
double wholeDegreesAt(const std::vector<AngleDegrees>& angles, LayerIndex layer_nr)
{
    // The list must not be empty, since its size is the divisor. With angles 45.7 and 135, layer 2
    // picks entry 0 and yields 45, layer 3 picks entry 1 and yields 135.
    return AngleDegrees(std::trunc(angles[static_cast<uint32_t>(layer_nr) % angles.size()]));
}

} // namespace

// Passes the line width as the line distance too, so neighbouring lines lie exactly one width
// apart. added_something is set to true when lines are planned and otherwise left as it was, which
// lets a caller collect the result of several calls in one flag.
void FffGcodeWriter::fillGapsWithLines(const SliceDataStorage& storage, LayerPlan& gcode_layer,
                                       const SliceMeshStorage& mesh, const size_t extruder_nr, const Polygons& gaps,
                                       const GCodePathConfig& config, coord_t overlap, double angle, bool inside,
                                       bool& added_something) const
{
    const coord_t line_width = config.getLineWidth();
    Polygons gap_polygons; // the lines pattern makes none
    Polygons gap_lines;
    Infill infill_comp(EFillMethod::Lines, false, false, gaps, 0, line_width, line_width, overlap, 1, angle,
                       gcode_layer.z, 0, 0, Point(0, 0), nullptr, false, true, false, 0, 0,
                       mesh.settings.get<coord_t>("meshfix_maximum_resolution"));
    infill_comp.generate(gap_polygons, gap_lines);
    // Tested before the extruder is set: gaps too small to give a line must not cause a switch,
    // with the priming and prime tower that may follow from it.
    if (gap_lines.empty())
    {
        return;
    }
    added_something = true;
    setExtruder_addPrime(storage, gcode_layer, extruder_nr);
    gcode_layer.setIsInside(inside);
    gcode_layer.addLinesByOptimizer(gap_lines, config, SpaceFillType::Lines, false, 0, 1.0, optional<Point>(), -1);
}

// These gaps are filled with the configured skin overlap and planned as inside the part, unlike
// the outline gaps, which get no overlap and count as outside.
void FffGcodeWriter::processPerimeterGaps(const SliceDataStorage& storage, LayerPlan& gcode_layer,
                                          const SliceMeshStorage& mesh, const size_t extruder_nr,
                                          const Polygons& perimeter_gaps, const GCodePathConfig& perimeter_gap_config,
                                          bool& added_something) const
{
    if (perimeter_gaps.empty())
    {
        return;
    }
    // The writer fills the roofing angles before any layer is planned.
    LAMIRA_ASSERT(!mesh.roofing_angles.empty() && "roofing angles are set before layers are planned");
    const double angle = wholeDegreesAt(mesh.roofing_angles, gcode_layer.getLayerNr());
    fillGapsWithLines(storage, gcode_layer, mesh, extruder_nr, perimeter_gaps, perimeter_gap_config,
                      mesh.settings.get<coord_t>("skin_overlap_mm"), angle, true, added_something);
}

bool FffGcodeWriter::processOutlineGaps(const SliceDataStorage& storage, LayerPlan& gcode_layer,
                                        const SliceMeshStorage& mesh, const size_t extruder_nr,
                                        const PathConfigStorage::MeshPathConfigs& mesh_config,
                                        const SliceLayerPart& part, bool& added_something) const
{
    const Settings& settings = mesh.settings;
    // Outline gaps belong to the extruder of the outer wall, so the call does nothing for other
    // extruders of the same part.
    if (extruder_nr != settings.get<ExtruderTrain&>("wall_0_extruder_nr").extruder_nr ||
        !settings.get<bool>("fill_outline_gaps"))
    {
        return added_something;
    }
    const double angle = mesh.skin_angles.empty() ? default_outline_gap_angle
                                                  : wholeDegreesAt(mesh.skin_angles, gcode_layer.getLayerNr());
    fillGapsWithLines(storage, gcode_layer, mesh, extruder_nr, part.outline_gaps, mesh_config.perimeter_gap_config, 0,
                      angle, false, added_something);
    // Returns the caller's flag, not just this call's share: it is true if something was added
    // earlier, even when no outline gap was filled here.
    return added_something;
}

} // namespace lamira
