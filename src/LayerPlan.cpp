/*
 * Collects one layer's paths in print order, grouped into extruder plans, and tracks the position
 * from which the next move starts. New paths go to the last extruder plan: setExtruder appends a
 * plan, while addExtrusionMove extends the latest path or opens another. An extrusion path stores
 * only the points moved to, so last_planned_position has to follow the moves. The comb boundaries
 * are computed at construction, serve the travels and the moves inside, and can be released once
 * the travel into the next layer is planned.
 */
#include "LayerPlan.h"

#include <algorithm>
#include <iterator>
#include <memory>

#include "currentScene.h"
#include "infill/MergeInfillLines.h"
#include "raft.h"
#include "sliceDataStorage.h"
#include "utils/polygonUtils.h"

namespace lamira
{

namespace
{

/// How far the raft outline is grown to give the comb boundary of raft layers (um).
constexpr int raft_comb_boundary_margin = 100;
/// The largest squared distance (um^2) over which moveInsideCombBoundary pulls the nozzle inside.
constexpr int64_t move_inside_max_dist2 = 2000 * 2000;
/// The length of the priming travel (um, towards +Y).
constexpr coord_t prime_travel_distance = 10000;

} // namespace

// Raft layers have negative numbers. With 6 extra layers, 2 of them filler, layer -6 is the
// initial layer, -6 to -3 are raft layers, and -2 and -1 are not. The initialiser list computes
// the comb boundaries through a member function that reads storage and layer_nr, so the class must
// keep declaring those two before the boundaries.
LayerPlan::LayerPlan(const SliceDataStorage& storage, LayerIndex layer_nr, coord_t z, coord_t layer_thickness,
                     unsigned int start_extruder,
                     const std::vector<FanSpeedLayerTimeSettings>& fan_speed_layer_time_settings_per_extruder,
                     coord_t comb_boundary_offset, coord_t comb_move_inside_distance, coord_t travel_avoid_distance)
    : storage(storage), configs_storage(storage, layer_nr, layer_thickness), z(static_cast<int32_t>(z)),
      layer_nr(layer_nr), is_initial_layer(layer_nr + static_cast<int32_t>(Raft::getTotalExtraLayers()) == 0),
      is_raft_layer(layer_nr < -static_cast<int32_t>(Raft::getFillerLayerCount())), layer_thickness(layer_thickness),
      has_prime_tower_planned_per_extruder(currentScene().extruders.size(), false),
      current_mesh(std::make_shared<const std::string>("NONMESH")), last_extruder_previous_layer(start_extruder),
      last_planned_extruder(&extruderTrain(start_extruder)), first_travel_destination_is_inside(false),
      was_inside(true), is_inside(true), comb_boundary_minimum(computeCombBoundaryInside(1)),
      comb_boundary_preferred(computeCombBoundaryInside(2)), comb_move_inside_distance(comb_move_inside_distance),
      fan_speed_layer_time_settings_per_extruder(fan_speed_layer_time_settings_per_extruder)
{
    // The same mesh group setting makes computeCombBoundaryInside return empty areas, so with
    // combing off there is neither a planner nor a boundary.
    if (meshGroupSettings().get<CombingMode>("retraction_combing") != CombingMode::Off)
    {
        comb.reset(new Comb(storage, layer_nr, comb_boundary_minimum, comb_boundary_preferred, comb_boundary_offset,
                            travel_avoid_distance, comb_move_inside_distance));
    }
    const std::deque<ExtruderTrain>& trains = currentScene().extruders;
    // Both lists follow the order of the scene's extruder trains, so an extruder number indexes
    // them directly.
    for (const ExtruderTrain& train : trains)
    {
        layer_start_pos_per_extruder.emplace_back(train.settings.get<coord_t>("layer_start_x"),
                                                  train.settings.get<coord_t>("layer_start_y"));
        travel_settings_per_extruder.push_back({train.settings.get<coord_t>("meshfix_maximum_travel_resolution"),
                                                train.settings.get<bool>("limit_support_retractions"),
                                                train.settings.get<coord_t>("retraction_combing_max_distance")});
    }
    // The qualifier this-> picks the plan's own copy of the fan settings, which outlives the
    // constructor's parameter of the same name.
    LAMIRA_ASSERT(start_extruder < this->fan_speed_layer_time_settings_per_extruder.size() &&
                  start_extruder < storage.retraction_configs.size());
    // One plan per extruder train is the limit that setExtruder asserts, so within it appending a
    // plan does not relocate the earlier ones.
    extruder_plans.reserve(trains.size());
    // The first plan exists from the start, even if it stays without paths, because the other
    // methods call extruder_plans.back() without checking for an empty list.
    extruder_plans.emplace_back(start_extruder, layer_nr, is_initial_layer, is_raft_layer, layer_thickness,
                                this->fan_speed_layer_time_settings_per_extruder[start_extruder],
                                storage.retraction_configs[start_extruder]);
    for (bool& processed : skirt_brim_is_processed)
    {
        processed = false;
    }
}

LayerPlan::~LayerPlan() = default;

/// Paths kept free in every path list of a complete plan: the travel into the next layer may add a
/// travel path and the moves inside the boundary (two more).
static constexpr size_t spare_paths_for_the_connecting_travel = 4;

// Moves the paths into new storage, so references and pointers to paths taken before this call are
// invalid afterwards.
void LayerPlan::fitPathLists()
{
    for (ExtruderPlan& extruder_plan : extruder_plans)
    {
        std::vector<GCodePath>& paths = extruder_plan.paths;
        std::vector<GCodePath> fitted;
        // A list of 100 paths gets room for 104. Fitting it exactly would make the first path
        // added for the connecting travel reallocate the whole list.
        fitted.reserve(paths.size() + spare_paths_for_the_connecting_travel);
        std::move(paths.begin(), paths.end(), std::back_inserter(fitted));
        paths.swap(fitted);
    }
}

// Call this only after the last travel is planned: a later moveInsideCombBoundary would build its
// index from an empty boundary and find nothing to move into.
void LayerPlan::releaseTravelPlanning()
{
    comb.reset();
    comb_boundary_index.reset();
    comb_boundary_minimum = Polygons();
    comb_boundary_preferred = Polygons();
}

// The reference points into the scene's own list. last_planned_extruder keeps its address, so the
// trains must stay in place for as long as the plan is used.
const ExtruderTrain& LayerPlan::extruderTrain(size_t extruder_nr) const
{
    const std::deque<ExtruderTrain>& trains = currentScene().extruders;
    LAMIRA_ASSERT(extruder_nr < trains.size() && "extruder numbers must name one of the scene's extruder trains");
    return trains[extruder_nr];
}

void LayerPlan::optimizePaths(const Point& plan_start)
{
    for (ExtruderPlan& extruder_plan : extruder_plans)
    {
        // Merging sees one extruder plan at a time, so lines of different extruders are not
        // joined.
        MergeInfillLines(extruder_plan).mergeInfillLines(extruder_plan.paths, plan_start);
    }
}

Point LayerPlan::getLastPlannedOrStartPosition() const
{
    if (last_planned_position)
    {
        return *last_planned_position;
    }
    // Nothing is planned yet, so the start position of the extruder now in use stands in. It can
    // change with setExtruder until a first move is planned.
    return layer_start_pos_per_extruder[extruder_plans.back().extruder_nr];
}

bool LayerPlan::getPrimeTowerIsPlanned(unsigned int extruder_nr) const
{
    LAMIRA_ASSERT(extruder_nr < has_prime_tower_planned_per_extruder.size());
    return has_prime_tower_planned_per_extruder[extruder_nr];
}

void LayerPlan::setPrimeTowerIsPlanned(unsigned int extruder_nr)
{
    LAMIRA_ASSERT(extruder_nr < has_prime_tower_planned_per_extruder.size());
    has_prime_tower_planned_per_extruder[extruder_nr] = true;
}

// An empty result means that no first travel was recorded. The layer plan buffer then plans no
// travel from the previous layer into this one.
optional<std::pair<Point, bool>> LayerPlan::getFirstTravelDestinationState() const
{
    if (!first_travel_destination)
    {
        return optional<std::pair<Point, bool>>();
    }
    return std::make_pair(*first_travel_destination, first_travel_destination_is_inside);
}

// The mesh group's mode decides whether there is a boundary at all; after that, each mesh's own
// mode selects the area it contributes.
Polygons LayerPlan::computeCombBoundaryInside(const size_t max_inset) const
{
    const CombingMode combing_mode = meshGroupSettings().get<CombingMode>("retraction_combing");
    if (combing_mode == CombingMode::Off)
    {
        return Polygons();
    }
    // Negative layers lie below the model, where the meshes have no layer to index, so the raft
    // outline takes the place of the parts.
    if (layer_nr < 0)
    {
        if (combing_mode == CombingMode::NoSkin)
        {
            return Polygons();
        }
        return storage.raftOutline.offset(raft_comb_boundary_margin);
    }
    Polygons comb_boundary;
    for (const SliceMeshStorage& mesh : storage.meshes)
    {
        LAMIRA_ASSERT(static_cast<size_t>(layer_nr) < mesh.layers.size() && "every mesh has every layer");
        if (mesh.settings.get<bool>("infill_mesh"))
        {
            continue;
        }
        const SliceLayer& layer = mesh.layers[layer_nr];
        const CombingMode mesh_combing_mode = mesh.settings.get<CombingMode>("retraction_combing");
        if (mesh_combing_mode == CombingMode::Infill)
        {
            for (const SliceLayerPart& part : layer.parts)
            {
                comb_boundary.add(part.infill_area);
            }
        }
        else if (mesh_combing_mode == CombingMode::NoSkin)
        {
            for (const SliceLayerPart& part : layer.parts)
            {
                comb_boundary.add(partCombBoundaryWithoutSkin(part, mesh.settings));
            }
        }
        else
        {
            // max_inset limits how many walls deep the boundary may lie: the constructor asks for
            // 1 for the minimum boundary and 2 for the preferred one.
            comb_boundary.add(layer.computeInnermostWalls(static_cast<unsigned int>(max_inset), mesh));
        }
    }
    return comb_boundary;
}

// Builds a ring between a line inside the first wall and a line just past the innermost wall, then
// unites it with the infill area. Skin stays out because neither piece is taken from it.
Polygons LayerPlan::partCombBoundaryWithoutSkin(const SliceLayerPart& part, const Settings& mesh_settings) const
{
    const coord_t outer_wall_width = mesh_settings.get<coord_t>("wall_line_width_0");
    const Polygons& outline = part.outline;
    const std::vector<Polygons>& insets = part.insets;
    // The band of the walls: from the outline to inside the first wall, by distance from the outline.
    Polygons wall_band_outside = outline;
    coord_t band_depth = 0;
    if (insets.size() >= 2 && outline.size() == insets[1].size())
    {
        // The first inset runs along the middle of the outer wall. With a 400 um wall it lies 200
        // um inside the outline, and 200 um more gives the band_depth of 400.
        wall_band_outside = insets[0].offset(-(outer_wall_width / 2));
        band_depth = outer_wall_width;
    }
    else if (!insets.empty())
    {
        // With a single wall, or a second inset whose polygon count differs from the outline's,
        // the band starts less deep: for a 400 um wall at 200 + 100 = 300 um. This leaves some
        // width before the inner area begins.
        wall_band_outside = insets[0].offset(-(outer_wall_width / 4));
        band_depth = 3 * outer_wall_width / 4;
    }
    // A differing polygon count shows that shrinking removed or split something. For a band_depth
    // of 400, shrinking by 405 and growing by 410 loses regions narrower than about 810 um, and
    // the difference with the outline recovers them. The 5 um of extra growth keeps rounding
    // slivers out.
    if (wall_band_outside.size() != outline.size())
    {
        // Thin regions vanished from the band: add them back.
        const Polygons thin = outline.difference(outline.offset(-5 - band_depth).offset(band_depth + 10));
        // Growing both pieces by half the band depth plus 10 um before uniting them, then
        // shrinking by the same amount, closes the gaps between the thin regions and the band.
        wall_band_outside = wall_band_outside.offset(band_depth / 2 + 10)
                                .unionPolygons(thin.offset(band_depth / 2 + 10))
                                .offset(-10 - band_depth / 2);
    }
    Polygons inner_area;
    if (insets.empty())
    {
        // Without walls the band still begins at the outline, so what remains is a 10 um rim.
        inner_area = outline.offset(-10);
    }
    else if (insets.size() == 1)
    {
        inner_area = insets[0].offset(-(outer_wall_width / 2) - 10);
    }
    else
    {
        // The innermost inset is a centre line too, so half a line width reaches the wall's inner
        // edge and 10 um more goes just past it.
        inner_area = insets.back().offset(-10 - mesh_settings.get<coord_t>("wall_line_width_x") / 2);
    }
    return part.infill_area.unionPolygons(wall_band_outside.difference(inner_area));
}

void LayerPlan::setMesh(const std::string& mesh_id)
{
    if (*current_mesh != mesh_id)
    {
        // A new string is allocated instead of changing the old one, because paths already planned
        // share the old name and must keep it.
        current_mesh = std::make_shared<const std::string>(mesh_id);
    }
}

// The returned reference lasts only until another path is added to the same extruder plan, since
// that may reallocate the list.
GCodePath& LayerPlan::getLatestPathWithConfig(const GCodePathConfig& config, SpaceFillType space_fill_type,
                                              const Ratio flow, bool spiralize, const Ratio speed_factor)
{
    std::vector<GCodePath>& paths = extruder_plans.back().paths;
    if (!paths.empty())
    {
        GCodePath& last = paths.back();
        // Configurations are compared by address, so an equal copy still opens a new path. On
        // reuse, space_fill_type and spiralize are not looked at; they matter only for a new path.
        if (last.config == &config && !last.done && last.flow == flow && last.speed_factor == speed_factor &&
            *last.mesh_id == *current_mesh)
        {
            return last;
        }
    }
    paths.emplace_back(config, current_mesh, space_fill_type, flow, spiralize, speed_factor);
    return paths.back();
}

void LayerPlan::addExtrusionMove(Point p, const GCodePathConfig& config, SpaceFillType space_fill_type,
                                 const Ratio& flow, bool spiralize, Ratio speed_factor, double fan_speed)
{
    GCodePath& path = getLatestPathWithConfig(config, space_fill_type, flow, spiralize, speed_factor);
    path.points.push_back(p);
    path.setFanSpeed(fan_speed);
    last_planned_position = p;
}

// Reads last_planned_extruder, so setExtruder has to call it before switching that pointer to the
// new extruder.
void LayerPlan::travelToExtruderEndPosition()
{
    const Settings& settings = last_planned_extruder->settings;
    const bool end_pos_absolute = settings.get<bool>("machine_extruder_end_pos_abs");
    const Point end_pos(settings.get<coord_t>("machine_extruder_end_pos_x"),
                        settings.get<coord_t>("machine_extruder_end_pos_y"));
    const optional<Point> destination = extruderPosition(settings, end_pos_absolute, end_pos);
    if (destination)
    {
        addTravel(*destination);
    }
}

// A relative position (1000, 0) after a last position (5000, 2000) gives (6000, 2000). An absolute
// one ignores the last position and adds the nozzle offset of the given settings.
optional<Point> LayerPlan::extruderPosition(const Settings& settings, bool absolute, const Point& position) const
{
    if (absolute)
    {
        return position + Point(settings.get<coord_t>("machine_nozzle_offset_x"),
                                settings.get<coord_t>("machine_nozzle_offset_y"));
    }
    if (last_planned_position)
    {
        return *last_planned_position + position;
    }
    return optional<Point>();
}

bool LayerPlan::setExtruder(const size_t extruder_nr)
{
    if (extruder_nr == extruder_plans.back().extruder_nr)
    {
        return false;
    }
    // The number is checked before anything is planned or replaced.
    const ExtruderTrain& new_train = extruderTrain(extruder_nr);
    LAMIRA_ASSERT(extruder_nr < fan_speed_layer_time_settings_per_extruder.size() &&
                  extruder_nr < storage.retraction_configs.size());
    // The end position counts as outside the parts, so the flag is cleared before the travel there
    // is planned. That travel also comes before the check for an empty plan below, because it can
    // give the plan its first path.
    setIsInside(false);
    travelToExtruderEndPosition();

    const ExtruderPlan& last_plan = extruder_plans.back();
    // The first plan stays even when empty: a layer begins with the extruder the previous layer ended
    // with, and the layer plan buffer connects the layers through it.
    if (extruder_plans.size() > 1 && last_plan.paths.empty() && last_plan.inserts.empty())
    {
        // Nothing planned for the extruder being left: its plan is replaced by one with the new
        // extruder's cooling and retraction records.
        extruder_plans.pop_back();
    }
    extruder_plans.emplace_back(static_cast<unsigned int>(extruder_nr), layer_nr, is_initial_layer, is_raft_layer,
                                layer_thickness, fan_speed_layer_time_settings_per_extruder[extruder_nr],
                                storage.retraction_configs[extruder_nr]);
    LAMIRA_ASSERT(extruder_plans.size() <= currentScene().extruders.size() &&
                  "Never use the same extruder twice on one layer!");
    // Must stay in step with the extruder of the last plan, as the next switch reads its end
    // position from here.
    last_planned_extruder = &new_train;

    const Settings& settings = new_train.settings;
    const bool start_pos_absolute = settings.get<bool>("machine_extruder_start_pos_abs");
    const Point start_pos(settings.get<coord_t>("machine_extruder_start_pos_x"),
                          settings.get<coord_t>("machine_extruder_start_pos_y"));
    const optional<Point> start = extruderPosition(settings, start_pos_absolute, start_pos);
    if (start)
    {
        // Later moves are planned from here. When start is empty, no position was known before the
        // switch either, so last_planned_position stays empty.
        last_planned_position = *start; // no travel is planned to it
    }
    return true;
}

void LayerPlan::planPrime()
{
    // Ending the path before and after keeps the priming flags on this one travel; otherwise
    // neighbouring travel points could share the path and its flags.
    forceNewPathStart();
    const Point position = getLastPlannedOrStartPosition();
    GCodePath& prime_travel = addTravel_simple(position + Point(0, prime_travel_distance));
    prime_travel.retract = false;
    prime_travel.perform_prime = true;
    forceNewPathStart();
}

// Plans no move when no boundary lies within 2000 um or when the corrected point still is not
// inside.
void LayerPlan::moveInsideCombBoundary(const coord_t distance)
{
    Point position = getLastPlannedOrStartPosition();
    const int move_distance = static_cast<int>(distance);
    // A layer of many parts moves inside once per part: the index keeps each move near its part.
    if (!comb_boundary_index)
    {
        // Built once and then reused, so comb_boundary_preferred must not change after the first
        // call.
        comb_boundary_index = std::make_unique<PolygonsBoxIndex>(comb_boundary_preferred);
    }
    if (PolygonUtils::moveInside(*comb_boundary_index, position, move_distance, move_inside_max_dist2) == NO_INDEX)
    {
        return;
    }
    // A second pass corrects points that the first move left on or just outside a boundary.
    PolygonUtils::moveInside(*comb_boundary_index, position, move_distance, move_inside_max_dist2);
    if (comb_boundary_index->inside(position, false))
    {
        // The path is ended afterwards so that the next travel does not extend this short move.
        addTravel_simple(position);
        forceNewPathStart();
    }
}

} // namespace lamira
