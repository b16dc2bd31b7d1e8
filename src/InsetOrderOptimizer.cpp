/*
 * Hands the walls of one part to the layer plan in groups, so that a hole is planned together with
 * the inner walls lying next to it. The shared state is walls_by_level: an inner wall picked for a
 * group leaves its level, and later groups choose from what is left, even when this extruder does
 * not print the wall picked. Level 0 keeps its entries throughout, with the part's outer wall at
 * index 0 and the holes after it. Holes pick their inner walls before the outer wall does, whether
 * outer or inner walls print first. Inner walls that remain after that are planned as one last
 * group.
 */
#include "InsetOrderOptimizer.h"

#include <algorithm>
#include <limits>
#include <string>

#include "FffGcodeWriter.h"
#include "LayerPlan.h"
#include "pathOrderOptimizer.h"
#include "sliceDataStorage.h"
#include "utils/logoutput.h"
#include "wallOverlap.h"

namespace lamira
{

namespace
{

/// Walls closer than this many line widths count as lying next to each other.
constexpr float adjacency_factor = 1.1f;
/// The simplification of the travel boundary that orders the holes (um^2, both arguments).
constexpr int hole_order_boundary_simplification = 10000;

/// (coord_t)(float(width) * 1.1), truncated.
coord_t adjacencyGap(coord_t width)
{
    // The product is cut down to a whole number: a width of 400 gives 440, and 455 gives 500
    // rather than 500.5.
    return static_cast<coord_t>(static_cast<float>(width) * adjacency_factor);
}

/// The polygons pointed to, copied into one list.
Polygons copyOf(const std::vector<ConstPolygonPointer>& walls)
{
    Polygons copy;
    for (const ConstPolygonPointer& wall : walls)
    {
        copy.add(*wall);
    }
    return copy;
}

/// Removes entry idx of a level, keeping the order of the others.
void removeAt(std::vector<ConstPolygonPointer>& level, size_t idx)
{
    // The entries after idx move down by one. Loops that remove while walking a level therefore
    // stay at the same index after a removal, and indices stored earlier have to be corrected.
    level.erase(level.begin() + static_cast<std::ptrdiff_t>(idx));
}

/// Whether wall overlaps any of the walls.
bool intersectsAny(ConstPolygonRef wall, const std::vector<ConstPolygonPointer>& walls)
{
    // Stops at the first overlap found; an empty list gives false.
    return std::any_of(walls.begin(), walls.end(),
                       [&wall](const ConstPolygonPointer& other)
                       { return PolygonUtils::polygonsIntersect(wall, *other); });
}

/// Whether outer walls print before their inner walls on the layer.
bool outerWallFirstOn(const Settings& settings, LayerIndex layer_nr)
{
    // With a brim, layer 0 prints outer walls first even when outer_inset_first is off; other
    // layers follow that setting alone.
    return settings.get<bool>("outer_inset_first") ||
           (layer_nr == 0 && settings.get<EPlatformAdhesion>("adhesion_type") == EPlatformAdhesion::Brim);
}

/// Whether the extruder that the setting names is extruder_nr.
bool isExtruderOf(const Settings& settings, const std::string& extruder_setting, size_t extruder_nr)
{
    return settings.get<ExtruderTrain&>(extruder_setting).extruder_nr == extruder_nr;
}

} // namespace

// Keeps references to the writer, storage, plan, mesh, path configs and part, so these must
// outlive the object. The seam rule and the order flags are read from the mesh settings once,
// here. The two wall settings can name different extruders, in which case one object plans just
// its own share of the walls.
InsetOrderOptimizer::InsetOrderOptimizer(const FffGcodeWriter& writer, const SliceDataStorage& storage,
                                         LayerPlan& layer_plan, const SliceMeshStorage& mesh, size_t extruder_nr,
                                         const PathConfigStorage::MeshPathConfigs& path_configs,
                                         const SliceLayerPart& part, LayerIndex layer_nr)
    : writer(writer), storage(storage), layer_plan(layer_plan), mesh(mesh), extruder_nr(extruder_nr),
      path_configs(path_configs), part(part), layer_nr(layer_nr),
      z_seam_config(mesh.settings.get<EZSeamType>("z_seam_type"), mesh.getZSeamHint(),
                    mesh.settings.get<EZSeamCornerPrefType>("z_seam_corner")),
      outer_wall_first(outerWallFirstOn(mesh.settings, layer_nr)),
      prints_outer_walls(isExtruderOf(mesh.settings, "wall_0_extruder_nr", extruder_nr)),
      prints_inner_walls(isExtruderOf(mesh.settings, "wall_x_extruder_nr", extruder_nr)), added_walls(false)
{
}

// Defined here and not in the header because the unique_ptr members need the complete
// WallOverlapComputation to delete it, and the header only declares that class.
InsetOrderOptimizer::~InsetOrderOptimizer() = default;

bool InsetOrderOptimizer::optimizingInsetsIsWorthwhile(const SliceMeshStorage& mesh, const SliceLayerPart& part)
{
    if (!mesh.settings.get<bool>("optimize_wall_printing_order") || part.insets.empty())
    {
        return false;
    }
    // Reading insets[0] relies on the empty test above. A single level with an outer wall and one
    // hole has size 2 and is worth ordering; a lone outer wall is not.
    return part.insets.size() >= 2 || part.insets[0].size() > 1;
}

coord_t InsetOrderOptimizer::innerGap() const
{
    return adjacencyGap(path_configs.insetX_config.getLineWidth());
}

coord_t InsetOrderOptimizer::holeGap() const
{
    // Takes the wider of the two line widths, since a hole's outer wall and the level-1 wall
    // beside it may differ: widths of 400 and 500 give a gap of 550.
    return adjacencyGap(std::max(path_configs.inset0_config.getLineWidth(), path_configs.insetX_config.getLineWidth()));
}

// Callers use this only once they know that there is a wall to plan, so an empty group causes no
// extruder switch.
void InsetOrderOptimizer::beginGroup()
{
    writer.setExtruder_addPrime(storage, layer_plan, extruder_nr);
    layer_plan.setIsInside(true);
}

// Runs the path order optimizer on the outer wall alone, so poly_start[0] is that wall's start.
// The plan then turns this vertex into the first supported one, which may be a different index.
// Needs walls_by_level[0] to be filled.
unsigned int InsetOrderOptimizer::outerWallSeam(const Point& from) const
{
    ConstPolygonRef outer_wall = *walls_by_level[0][0];
    PathOrderOptimizer seam_optimizer(from, z_seam_config);
    seam_optimizer.addPolygon(outer_wall);
    seam_optimizer.optimize();
    return layer_plan.locateFirstSupportedVertex(outer_wall, static_cast<unsigned int>(seam_optimizer.poly_start[0]));
}

// Leaves the start vertex to the seam rule, unlike addOuterWall, where the caller has already
// fixed it. The overlap pointer is null when the compensation for outer walls is switched off.
void InsetOrderOptimizer::addOuterWalls(const std::vector<ConstPolygonPointer>& walls)
{
    layer_plan.addWalls(copyOf(walls), mesh, path_configs.inset0_config, path_configs.bridge_inset0_config,
                        outer_wall_overlap.get(), z_seam_config, mesh.settings.get<coord_t>("wall_0_wipe_dist"), 1.0,
                        mesh.settings.get<bool>("travel_retract_before_outer_wall"));
}

// Used where the start vertex was worked out before other walls were planned, so that their path
// does not change where this wall starts.
void InsetOrderOptimizer::addOuterWall(ConstPolygonRef wall, unsigned int start_idx)
{
    layer_plan.addWall(wall, static_cast<int>(start_idx), mesh, path_configs.inset0_config,
                       path_configs.bridge_inset0_config, outer_wall_overlap.get(),
                       mesh.settings.get<coord_t>("wall_0_wipe_dist"), 1.0,
                       mesh.settings.get<bool>("travel_retract_before_outer_wall"));
}

// Uses a default seam rule in place of z_seam_config, and passes 0 and false where outer walls
// pass their wipe distance and retract setting. Where the walls start can be steered by planning a
// travel just before this call.
void InsetOrderOptimizer::addInnerWalls(const std::vector<ConstPolygonPointer>& walls)
{
    layer_plan.addWalls(copyOf(walls), mesh, path_configs.insetX_config, path_configs.bridge_insetX_config,
                        inner_wall_overlap.get(), ZSeamConfig(), 0, 1.0, false);
}

void InsetOrderOptimizer::travelToNearestVertex(ConstPolygonRef wall, const Point& p)
{
    layer_plan.addTravel(wall[PolygonUtils::findNearestVert(p, wall)], false, false);
}

// Both tests must hold: overlap alone would also accept a wall further away than gap. When several
// candidates qualify, the lowest index wins.
int InsetOrderOptimizer::findEnclosingAdjacentWall(ConstPolygonRef wall,
                                                   const std::vector<ConstPolygonPointer>& candidates, coord_t gap)
{
    for (size_t candidate_idx = 0; candidate_idx < candidates.size(); candidate_idx++)
    {
        ConstPolygonRef candidate = *candidates[candidate_idx];
        if (PolygonUtils::polygonsIntersect(candidate, wall) &&
            PolygonUtils::polygonOutlinesAdjacent(wall, candidate, gap))
        {
            return static_cast<int>(candidate_idx);
        }
    }
    return -1;
}

// Needs at least one wall in the first level, because the steps below read walls_by_level[0][0] as
// the part's outer wall. The copies made here are locals that walls_by_level points into, so the
// pointers are cleared before returning.
bool InsetOrderOptimizer::processInsetsWithOptimizedOrdering()
{
    added_walls = false;
    Polygons outer_walls_copy;
    if (mesh.settings.get<bool>("travel_compensate_overlapping_walls_0_enabled"))
    {
        outer_walls_copy = part.insets[0];
        outer_wall_overlap.reset(
            new WallOverlapComputation(outer_walls_copy, path_configs.inset0_config.getLineWidth()));
    }
    Polygons inner_walls_copy;
    if (mesh.settings.get<bool>("travel_compensate_overlapping_walls_x_enabled"))
    {
        // The copy is completed before pointers to its walls are taken below, as adding to a list
        // may move its elements.
        for (size_t level = 1; level < part.insets.size(); level++)
        {
            inner_walls_copy.add(part.insets[level]);
        }
        inner_wall_overlap.reset(
            new WallOverlapComputation(inner_walls_copy, path_configs.insetX_config.getLineWidth() - 1));
    }
    // The walls printed are those the overlap computations work on, when there are any.
    walls_by_level.assign(part.insets.size(), std::vector<ConstPolygonPointer>());
    // Level 0 points either into the copy or into the part itself, and the polygons pointed to
    // must stay in place until the groups are planned.
    const Polygons& level_0 = outer_wall_overlap ? outer_walls_copy : part.insets[0];
    for (ConstPolygonRef wall : level_0)
    {
        walls_by_level[0].emplace_back(wall);
    }
    // The copy is one flat list filled level by level, so a running index finds the match: with
    // two walls on level 1 and one on level 2, copies 0 and 1 belong to level 1 and copy 2 to
    // level 2.
    size_t inner_copy_idx = 0;
    for (size_t level = 1; level < part.insets.size(); level++)
    {
        for (ConstPolygonRef wall : part.insets[level])
        {
            walls_by_level[level].emplace_back(inner_wall_overlap ? inner_walls_copy[inner_copy_idx++] : wall);
        }
    }

    // The outer wall's inner walls come after the holes in both orders, so that the holes have
    // first choice. With outer walls first this takes two calls, one for the outer wall and one
    // for its inner walls.
    if (outer_wall_first)
    {
        processOuterWallInsets(true, false);
        processHoleInsets();
        processOuterWallInsets(false, true);
    }
    else
    {
        processHoleInsets();
        processOuterWallInsets(true, true);
    }

    // Whatever no group took is printed now, so that no wall is lost.
    if (prints_inner_walls && walls_by_level.size() >= 2)
    {
        std::vector<ConstPolygonPointer> leftovers;
        for (size_t level = 1; level < walls_by_level.size(); level++)
        {
            leftovers.insert(leftovers.end(), walls_by_level[level].begin(), walls_by_level[level].end());
        }
        // Only level 1 gives a warning; walls left on deeper levels are planned without one.
        if (!walls_by_level[1].empty())
        {
            logWarning("Layer %d, %lu level 1 insets remaining to be output (should be 0!)\n",
                       static_cast<int>(layer_nr), static_cast<unsigned long>(walls_by_level[1].size()));
        }
        if (!leftovers.empty())
        {
            beginGroup();
            addInnerWalls(leftovers);
            added_walls = true;
        }
    }
    outer_wall_overlap.reset();
    inner_wall_overlap.reset();
    walls_by_level.clear();
    return added_walls;
}

bool InsetOrderOptimizer::isSharedWithOthers(ConstPolygonRef wall,
                                             const std::vector<ConstPolygonPointer>& later_holes) const
{
    const coord_t hole_gap = holeGap();
    // Tests against the part's outer wall first. The later holes are tested in both directions,
    // since the adjacency test is given one outline to measure from and another to measure to.
    if (PolygonUtils::polygonOutlinesAdjacent(wall, *walls_by_level[0][0], hole_gap))
    {
        return true;
    }
    return std::any_of(later_holes.begin(), later_holes.end(),
                       [&](const ConstPolygonPointer& hole)
                       {
                           return PolygonUtils::polygonOutlinesAdjacent(wall, *hole, hole_gap) ||
                                  PolygonUtils::polygonOutlinesAdjacent(*hole, wall, hole_gap);
                       });
}

std::vector<unsigned int>
InsetOrderOptimizer::levelOneWallsOfHole(ConstPolygonRef hole_wall,
                                         const std::vector<ConstPolygonPointer>& later_holes) const
{
    std::vector<unsigned int> taken;
    // With a single level there are no inner walls to look for, and level 1 must not be read.
    if (walls_by_level.size() < 2)
    {
        return taken;
    }
    const std::vector<ConstPolygonPointer>& level_1 = walls_by_level[1];
    const coord_t hole_gap = holeGap();
    // Looks first for one level-1 wall that runs around the hole. Wider neighbours are considered
    // only when there is none.
    const int enclosing = findEnclosingAdjacentWall(hole_wall, level_1, hole_gap);
    if (enclosing >= 0)
    {
        // Printing the outer wall first, a wall shared with the part's outer wall or a later hole
        // stays for that one.
        if (!outer_wall_first || !isSharedWithOthers(*level_1[enclosing], later_holes))
        {
            taken.push_back(static_cast<unsigned int>(enclosing));
        }
    }
    else if (!outer_wall_first)
    {
        // No wall encloses the hole, so the level-1 walls beside it are taken instead. With outer
        // walls first nothing is taken here, and those walls stay for the outer wall or the final
        // group.
        PolygonUtils::findAdjacentPolygons(taken, hole_wall, level_1, hole_gap);
    }
    return taken;
}

void InsetOrderOptimizer::takeHoleInnerWalls(std::vector<unsigned int> taken,
                                             const std::vector<ConstPolygonPointer>& later_holes,
                                             std::vector<ConstPolygonPointer>& inner_walls)
{
    const coord_t inner_gap = innerGap();
    std::vector<ConstPolygonPointer>& level_1 = walls_by_level[1];
    for (size_t taken_idx = 0; taken_idx < taken.size(); taken_idx++)
    {
        const unsigned int wall_idx = taken[taken_idx];
        // Kept as a copy of the pointer, because the removal on the next line shifts the level's
        // entries.
        ConstPolygonPointer last_added = level_1[wall_idx];
        removeAt(level_1, wall_idx);
        // Corrects the indices still to come. For taken {1, 3} in a level of four walls, removing
        // entry 1 moves the old entry 3 to 2; without the correction a wrong wall would be taken
        // or the end overrun.
        for (size_t later_idx = taken_idx + 1; later_idx < taken.size(); later_idx++)
        {
            if (taken[later_idx] > wall_idx)
            {
                taken[later_idx]--;
            }
        }
        inner_walls.push_back(last_added);
        // The chain of walls below it, one per deeper level where one encloses the last one added.
        for (size_t level = 2; level < walls_by_level.size() && !walls_by_level[level].empty(); level++)
        {
            std::vector<ConstPolygonPointer>& walls = walls_by_level[level];
            const int below = findEnclosingAdjacentWall(*last_added, walls, inner_gap);
            if (below < 0)
            {
                // A level without a match does not end the chain: the next deeper level is
                // compared with the same last_added.
                continue;
            }
            // With outer walls first, a wall that overlaps a later hole ends the chain and stays
            // in its level, where later groups can still pick it.
            if (outer_wall_first && intersectsAny(*walls[below], later_holes))
            {
                break; // that wall belongs to a later hole as well
            }
            last_added = walls[below];
            removeAt(walls, static_cast<size_t>(below));
            inner_walls.push_back(last_added);
        }
    }
}

void InsetOrderOptimizer::processHoleInsets()
{
    if (walls_by_level[0].size() < 2)
    {
        return; // no holes
    }
    // Entry 0 is the part's outer wall, so hole i here is entry i + 1 of level 0.
    const std::vector<ConstPolygonPointer> holes(walls_by_level[0].begin() + 1, walls_by_level[0].end());
    if (!outer_wall_first && mesh.settings.get<bool>("infill_before_walls"))
    {
        // The part's inner walls that touch no hole, deepest level first.
        for (size_t level = walls_by_level.size() - 1; level >= 1; level--)
        {
            std::vector<ConstPolygonPointer>& walls = walls_by_level[level];
            std::vector<ConstPolygonPointer> away_from_holes;
            for (size_t wall_idx = 0; wall_idx < walls.size() && wall_idx < walls_by_level[0].size();)
            {
                if (intersectsAny(*walls[wall_idx], holes))
                {
                    wall_idx++;
                    continue;
                }
                away_from_holes.push_back(walls[wall_idx]);
                removeAt(walls, wall_idx);
            }
            // The walls have already left their level, so an extruder that does not print inner
            // walls skips them here and they do not turn up in a hole's group either.
            if (!away_from_holes.empty() && prints_inner_walls)
            {
                beginGroup();
                addInnerWalls(away_from_holes);
                added_walls = true;
            }
        }
    }

    Point ordering_start = layer_plan.getLastPlannedOrStartPosition();
    const bool seam_at_position =
        z_seam_config.type == EZSeamType::UserSpecified || z_seam_config.type == EZSeamType::SharpestCorner;
    if (seam_at_position)
    {
        // For these two seam types the holes are ordered from the outer wall's seam vertex instead
        // of from the nozzle. The same point later serves to choose the start vertex of a single
        // hole.
        ordering_start = (*walls_by_level[0][0])[outerWallSeam(ordering_start)];
    }
    // Works on a copy, so that simplifying leaves the plan's own boundary as it is. The optimizer
    // receives a pointer to it, so the copy has to exist until optimize() has run; an empty
    // boundary is passed as null.
    Polygons travel_boundary = layer_plan.comb_boundary_preferred;
    travel_boundary.simplify(hole_order_boundary_simplification, hole_order_boundary_simplification);
    PathOrderOptimizer hole_order(ordering_start, z_seam_config, travel_boundary.empty() ? nullptr : &travel_boundary);
    for (const ConstPolygonPointer& hole : holes)
    {
        hole_order.addPolygon(*hole);
    }
    hole_order.optimize();
    std::vector<int> order = hole_order.poly_order;
    if (seam_at_position)
    {
        // The hole nearest the outer wall's seam is printed last, just before the outer wall.
        std::reverse(order.begin(), order.end());
    }

    const coord_t hole_gap = holeGap();
    ConstPolygonRef outer_wall = *walls_by_level[0][0];
    // Two walls on level 0 are the outer wall and one hole.
    const bool single_hole = walls_by_level[0].size() == 2;
    for (size_t order_idx = 0; order_idx < order.size(); order_idx++)
    {
        ConstPolygonRef hole_wall = *holes[order[order_idx]];
        // poly_start is indexed by hole and not by position in the order, so it stays valid after
        // the reversal above.
        const unsigned int seam_idx = static_cast<unsigned int>(hole_order.poly_start[order[order_idx]]);
        // The holes not yet planned; with outer walls first, inner walls shared with them are held
        // back.
        std::vector<ConstPolygonPointer> later_holes;
        for (size_t later_idx = order_idx + 1; later_idx < order.size(); later_idx++)
        {
            later_holes.push_back(holes[order[later_idx]]);
        }
        std::vector<ConstPolygonPointer> inner_walls;
        takeHoleInnerWalls(levelOneWallsOfHole(hole_wall, later_holes), later_holes, inner_walls);

        // When another extruder prints the inner walls, this test fails even though walls were
        // taken, and the hole's outer wall is planned on its own below.
        if (!inner_walls.empty() && prints_inner_walls)
        {
            beginGroup();
            if (outer_wall_first)
            {
                if (prints_outer_walls)
                {
                    addOuterWalls({ConstPolygonPointer(hole_wall)});
                }
                addInnerWalls(inner_walls);
            }
            else
            {
                // The start vertex is fixed before the inner walls are planned, because the travel
                // to them aims at it and the outer wall then starts there.
                unsigned int start_idx = layer_plan.locateFirstSupportedVertex(hole_wall, seam_idx);
                // A single hole close to the outer wall starts at its vertex nearest the outer
                // wall's seam. The distance allowed is four gaps here, as inner walls lie between,
                // and two gaps below where there are none: with a gap of 440 that is 1760 and 880.
                if (z_seam_config.type == EZSeamType::SharpestCorner && single_hole &&
                    PolygonUtils::polygonOutlinesAdjacent(hole_wall, outer_wall, 4 * hole_gap))
                {
                    start_idx = PolygonUtils::findNearestVert(ordering_start, hole_wall);
                }
                // back() is the wall that becomes the first entry after the reversal, so the
                // travel leads to the start of the list handed over.
                travelToNearestVertex(*inner_walls.back(), hole_wall[start_idx]);
                // The walls were collected from level 1 inwards. Reversed, a chain of levels 1, 2,
                // 3 is handed over as 3, 2, 1, ending beside the hole's outer wall.
                std::reverse(inner_walls.begin(), inner_walls.end());
                addInnerWalls(inner_walls);
                if (prints_outer_walls)
                {
                    addOuterWall(hole_wall, start_idx);
                    // No inner wall follows the outer wall in this order, so the nozzle is brought
                    // back inside. With outer walls first, the inner walls planned next do that.
                    moveInside();
                }
            }
            added_walls = true;
        }
        else if (prints_outer_walls)
        {
            beginGroup();
            if (z_seam_config.type == EZSeamType::SharpestCorner && single_hole &&
                PolygonUtils::polygonOutlinesAdjacent(hole_wall, outer_wall, 2 * hole_gap))
            {
                addOuterWall(hole_wall, PolygonUtils::findNearestVert(ordering_start, hole_wall));
            }
            else
            {
                addOuterWalls({ConstPolygonPointer(hole_wall)});
            }
            moveInside();
            added_walls = true;
        }
    }
}

// Gathers the remaining level-1 walls that overlap the outer wall, along with the deeper walls
// next to them, and plans them before or after the outer wall. If no inner walls are asked for or
// found, or another extruder prints them, the outer wall is planned alone when asked for.
void InsetOrderOptimizer::processOuterWallInsets(bool print_outer_wall, bool print_inner_walls)
{
    ConstPolygonRef outer_wall = *walls_by_level[0][0];
    std::vector<ConstPolygonPointer> inner_walls;
    size_t level_1_count = 0;
    if (print_inner_walls && walls_by_level.size() >= 2)
    {
        const coord_t inner_gap = innerGap();
        std::vector<ConstPolygonPointer>& level_1 = walls_by_level[1];
        for (size_t wall_idx = 0; wall_idx < level_1.size();)
        {
            if (!PolygonUtils::polygonsIntersect(*level_1[wall_idx], outer_wall))
            {
                wall_idx++;
                continue;
            }
            // Several deeper walls may follow one level-1 wall, for instance where it splits into
            // two islands, so a set of walls is tracked per level, unlike the single chain
            // followed for holes.
            std::vector<ConstPolygonPointer> enclosers{level_1[wall_idx]};
            inner_walls.push_back(level_1[wall_idx]);
            removeAt(level_1, wall_idx);
            level_1_count++;
            // The deeper walls next to those taken one level up.
            for (size_t level = 2; level < walls_by_level.size() && !walls_by_level[level].empty(); level++)
            {
                std::vector<ConstPolygonPointer>& walls = walls_by_level[level];
                std::vector<ConstPolygonPointer> taken_here;
                // The index moves on only past a wall that stays. For walls A, B, C with A and C
                // adjacent, A is taken at index 0, B is passed at 0, C is taken at 1, and B
                // remains.
                for (size_t candidate_idx = 0; candidate_idx < walls.size();)
                {
                    ConstPolygonRef candidate = *walls[candidate_idx];
                    const bool adjacent =
                        std::any_of(enclosers.begin(), enclosers.end(),
                                    [&](const ConstPolygonPointer& encloser)
                                    { return PolygonUtils::polygonOutlinesAdjacent(candidate, *encloser, inner_gap); });
                    if (!adjacent)
                    {
                        candidate_idx++;
                        continue;
                    }
                    taken_here.push_back(walls[candidate_idx]);
                    inner_walls.push_back(walls[candidate_idx]);
                    removeAt(walls, candidate_idx);
                }
                // The next level is compared only with the walls taken on this one. If none were
                // taken the list is empty, nothing deeper can match, and the search for this
                // level-1 wall ends.
                enclosers = taken_here;
            }
        }
    }

    if (!inner_walls.empty() && prints_inner_walls)
    {
        beginGroup();
        // Worked out after the extruder switch but before inner walls are planned, so the seam
        // depends on where the group begins and not on where the inner walls end.
        const unsigned int seam_idx = outerWallSeam(layer_plan.getLastPlannedOrStartPosition());
        const Point seam = outer_wall[seam_idx];
        const bool print_outer = print_outer_wall && prints_outer_walls;
        if (outer_wall_first)
        {
            if (print_outer)
            {
                addOuterWall(outer_wall, seam_idx);
            }
            else
            {
                // The outer wall is not part of this call, so the inner walls are started near its
                // seam by a travel.
                travelToNearestVertex(*inner_walls.front(), seam);
            }
            addInnerWalls(inner_walls);
        }
        else
        {
            std::reverse(inner_walls.begin(), inner_walls.end());
            // Only a single level-1 wall gets a travel towards the seam. With several, the inner
            // walls start from wherever the nozzle is.
            if (level_1_count == 1)
            {
                travelToNearestVertex(*inner_walls.front(), seam);
            }
            addInnerWalls(inner_walls);
            if (print_outer)
            {
                addOuterWall(outer_wall, seam_idx);
                moveInside();
            }
        }
        added_walls = true;
    }
    else if (print_outer_wall && prints_outer_walls)
    {
        beginGroup();
        addOuterWalls({walls_by_level[0][0]});
        moveInside();
        added_walls = true;
    }
}

// Pushes the end point of the last wall inwards by 1.1 line widths and checks that it lies more
// than one line width inside the first wall: a width of 400 gives a push of 440 and a check at
// 400. If no such point is found, no travel is planned.
void InsetOrderOptimizer::moveInside()
{
    const coord_t line_width = path_configs.inset0_config.getLineWidth();
    Point p = layer_plan.getLastPlannedOrStartPosition();
    const int distance = static_cast<int>(adjacencyGap(line_width));
    if (PolygonUtils::moveInside(part.insets[0], p, distance, std::numeric_limits<int64_t>::max()) == NO_INDEX)
    {
        return;
    }
    const Polygons inside_first_wall = part.insets[0].offset(-static_cast<int>(line_width));
    // In a narrow corner, a point pushed away from one side can still be too close to another. A
    // second push starts from the point already moved; if that fails too, the nozzle stays where
    // it is.
    if (!inside_first_wall.inside(p, false))
    {
        PolygonUtils::moveInside(part.insets[0], p, distance, std::numeric_limits<int64_t>::max());
        if (!inside_first_wall.inside(p, false))
        {
            return;
        }
    }
    layer_plan.addTravel_simple(p);
    layer_plan.forceNewPathStart();
}

} // namespace lamira
