#ifndef INFILL_MERGEINFILLLINES_H
#define INFILL_MERGEINFILLLINES_H

#include <vector>

#include "pathPlanning/GCodePath.h"
#include "utils/Coord_t.h"
#include "utils/IntPoint.h"

namespace lamira
{

class ExtruderPlan;

/*
 * Replaces runs of short infill or skin lines lying side by side, each reached by its own travel, by
 * one line or polyline through their middles extruded at a proportionally higher flow: the same
 * material with fewer moves. Lives for one call on one extruder plan, on the thread planning its layer.
 */
class MergeInfillLines
{
  public:
    /// Reads "machine_nozzle_size" and "meshfix_maximum_resolution" of the extruder train that prints plan.
    explicit MergeInfillLines(ExtruderPlan& plan);

    /// Merges in place; every path starts where the previous one ends, the first at plan_start. True
    /// when at least one path was removed. Paths without points are never merged.
    bool mergeInfillLines(std::vector<GCodePath>& paths, const Point& plan_start) const;

    /// Whether second_line (starting at second_start) may be merged into first_line (starting at
    /// first_start, already a merged line when first_was_merged) and, if so, merges it: see
    /// mergeLinesSideBySide. deviation_sum is the deviation added to the merged line so far.
    bool tryMerge(bool first_was_merged, GCodePath& first_line, Point first_start, GCodePath& second_line,
                  Point second_start, Point& merged_start, coord_t& deviation_sum) const;

    /// Makes first_line run through the averages of both lines with the flow that keeps their volume;
    /// merged_start receives where the merged line starts when it is new. False, changing nothing, when
    /// that flow would exceed what the nozzle can give.
    bool mergeLinesSideBySide(bool first_was_merged, GCodePath& first_line, Point first_start, GCodePath& second_line,
                              Point second_start, Point& merged_start, coord_t& deviation_sum) const;

    /// The length from through all points of path, each segment truncated to whole micrometres.
    coord_t calcPathLength(Point from, GCodePath& path) const;

  private:
    ExtruderPlan& owner_plan;
    coord_t nozzle_width;
    coord_t resolution_limit;
};

} // namespace lamira

#endif // INFILL_MERGEINFILLLINES_H
