#include "infill/MergeInfillLines.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "Application.h"
#include "ExtruderPlan.h"
#include "Slice.h"
#include "utils/linearAlg2D.h"

namespace lamira
{

namespace
{

/// Two lines whose directions' dot product comes within this of the product of their lengths point
/// the same way (um^2).
constexpr coord_t same_direction_tolerance = 399;
/// Middles farther apart than this many line widths are never merged.
constexpr coord_t max_middle_distance_in_widths = 5;

Point halfway(const Point& a, const Point& b)
{
    return Point((a.X + b.X) / 2, (a.Y + b.Y) / 2);
}

/// The average of start and every point of path.
Point averagePoint(const Point& start, const GCodePath& path)
{
    coord_t x_sum = start.X;
    coord_t y_sum = start.Y;
    for (const Point& point : path.points)
    {
        x_sum += point.X;
        y_sum += point.Y;
    }
    const coord_t count = static_cast<coord_t>(path.points.size()) + 1;
    return Point(x_sum / count, y_sum / count);
}

bool isMergedFeature(const GCodePathConfig& config)
{
    const PrintFeatureType type = config.getPrintFeatureType();
    return type == PrintFeatureType::Infill || type == PrintFeatureType::Skin;
}

/// Whether paths first_idx and second_idx are a pair the scan may try to merge: each between travels
/// (the first not among the plan's first two paths), of one infill or skin configuration, each a single
/// point (the first may be a polyline it has already merged).
bool mayTryMerge(const std::vector<GCodePath>& paths, size_t first_idx, size_t second_idx, bool first_was_merged)
{
    const GCodePath& first = paths[first_idx];
    const GCodePath& second = paths[second_idx];
    if (first_idx <= 1 || !paths[first_idx - 1].isTravelPath() || second_idx + 1 >= paths.size() ||
        !paths[second_idx + 1].isTravelPath() || first.isTravelPath())
    {
        return false;
    }
    if (first.config != second.config || !isMergedFeature(*first.config))
    {
        return false;
    }
    if (first.points.empty() || second.points.size() != 1)
    {
        return false;
    }
    return first_was_merged || first.points.size() == 1;
}

} // namespace

MergeInfillLines::MergeInfillLines(ExtruderPlan& plan) : owner_plan(plan)
{
    const Settings& train_settings =
        Application::getInstance().current_slice->scene.extruders[owner_plan.extruder_nr].settings;
    nozzle_width = train_settings.get<coord_t>("machine_nozzle_size");
    resolution_limit = train_settings.get<coord_t>("meshfix_maximum_resolution");
}

coord_t MergeInfillLines::calcPathLength(Point from, GCodePath& path) const
{
    coord_t total = 0;
    for (const Point& point : path.points)
    {
        total += length(point - from);
        from = point;
    }
    return total;
}

bool MergeInfillLines::mergeInfillLines(std::vector<GCodePath>& paths, const Point& plan_start) const
{
    if (paths.size() < 2)
    {
        return false;
    }
    size_t first_idx = 0;
    Point first_start = plan_start;
    coord_t deviation_sum = 0;
    std::set<size_t> merged_firsts;
    std::set<size_t> removed;
    std::vector<size_t> to_remove;
    // Where the nozzle is before the path being looked at; a path without points does not move it.
    Point position = paths[0].points.empty() ? plan_start : paths[0].points.back();
    for (size_t second_idx = 1; second_idx < paths.size(); ++second_idx)
    {
        const Point second_start = position;
        if (!paths[second_idx].points.empty())
        {
            position = paths[second_idx].points.back();
        }
        if (paths[second_idx].isTravelPath())
        {
            continue;
        }
        const bool first_was_merged = merged_firsts.count(first_idx) > 0;
        Point merged_start;
        if (mayTryMerge(paths, first_idx, second_idx, first_was_merged) &&
            tryMerge(first_was_merged, paths[first_idx], first_start, paths[second_idx], second_start, merged_start,
                     deviation_sum))
        {
            if (!first_was_merged)
            {
                std::vector<Point>& lead_in = paths[first_idx - 1].points; // the travel to the merged line
                if (lead_in.empty())
                {
                    lead_in.push_back(merged_start);
                }
                lead_in.back() = merged_start;
            }
            for (size_t idx = first_idx + 1; idx <= second_idx; ++idx)
            {
                if (removed.insert(idx).second)
                {
                    to_remove.push_back(idx);
                }
            }
            merged_firsts.insert(first_idx);
            continue;
        }
        first_idx = second_idx;
        first_start = second_start;
    }
    if (to_remove.empty())
    {
        return false;
    }
    size_t kept = 0;
    for (size_t idx = 0; idx < paths.size(); ++idx)
    {
        if (removed.count(idx) == 0)
        {
            if (kept != idx)
            {
                paths[kept] = std::move(paths[idx]);
            }
            ++kept;
        }
    }
    paths.erase(paths.begin() + static_cast<std::ptrdiff_t>(kept), paths.end());
    return true;
}

bool MergeInfillLines::tryMerge(bool first_was_merged, GCodePath& first_line, Point first_start, GCodePath& second_line,
                                Point second_start, Point& merged_start, coord_t& deviation_sum) const
{
    const coord_t line_width = first_line.config->getLineWidth();
    const coord_t width2 = line_width * line_width;
    const Point first_end = first_line.points.back();
    const Point second_end = second_line.points.back();

    // Lines end to end must not point the same way (that is one line, not two side by side).
    if (lengthSquared(first_end - second_start) < width2 || lengthSquared(first_start - second_end) < width2)
    {
        const Point a = first_end - first_start;
        const Point b = second_end - second_start;
        if (dot(a, b) + same_direction_tolerance >= length(a) * length(b))
        {
            return false;
        }
    }

    const Point first_middle = first_was_merged ? first_end : halfway(first_start, first_end);
    const Point second_middle = halfway(second_start, second_end);
    const Point middles = second_middle - first_middle;
    if (lengthSquared(middles) > max_middle_distance_in_widths * max_middle_distance_in_widths * width2 ||
        middles == Point(0, 0))
    {
        return false;
    }
    // Both lines must lie across the line joining their middles, within a line width of it.
    if (LinearAlg2D::getDist2FromLine(first_end, second_middle, second_middle + middles) > width2 ||
        LinearAlg2D::getDist2FromLine(second_start, first_middle, first_middle + middles) > width2 ||
        LinearAlg2D::getDist2FromLine(second_end, first_middle, first_middle + middles) > width2)
    {
        return false;
    }
    const std::vector<Point>& first_points = first_line.points;
    if (first_was_merged && first_points.size() >= 2 && first_points[first_points.size() - 2] == second_middle)
    {
        return false;
    }
    return mergeLinesSideBySide(first_was_merged, first_line, first_start, second_line, second_start, merged_start,
                                deviation_sum);
}

bool MergeInfillLines::mergeLinesSideBySide(bool first_was_merged, GCodePath& first_line, Point first_start,
                                            GCodePath& second_line, Point second_start, Point& merged_start,
                                            coord_t& deviation_sum) const
{
    const coord_t line_width = first_line.config->getLineWidth();
    const coord_t first_length = calcPathLength(first_start, first_line);
    const coord_t first_volume = static_cast<coord_t>(first_length * first_line.flow);
    const coord_t second_length = calcPathLength(second_start, second_line);
    const coord_t second_volume = static_cast<coord_t>(second_length * second_line.flow);

    std::vector<Point>& points = first_line.points;
    const Point first_average = first_was_merged ? points.front() : averagePoint(first_start, first_line);
    const Point second_average = averagePoint(second_start, second_line);

    // The merged line's length: a new line joins the two averages; a merged one moves its last point
    // while it deviates little, else it gets a point more.
    coord_t predicted_length;
    coord_t increase = 0;
    const Point last = points.back();
    if (!first_was_merged)
    {
        predicted_length = first_length - length(last - first_start) + length(second_average - first_average);
    }
    else if (points.size() >= 2)
    {
        const Point before_last = points[points.size() - 2];
        const coord_t dist2 = LinearAlg2D::getDist2FromLine(second_average, before_last, last);
        const coord_t span = length(before_last - second_average);
        increase = static_cast<coord_t>(std::sqrt(static_cast<double>(dist2)) * span * 0.5);
        if (deviation_sum + increase < span * resolution_limit)
        {
            predicted_length = first_length - length(last - before_last) + span;
        }
        else
        {
            predicted_length = first_length + length(second_average - last);
        }
    }
    else
    {
        predicted_length = first_length + length(second_average - last);
    }
    if (predicted_length <= 0)
    {
        return false; // no length to spread the volume over
    }

    const double new_flow = static_cast<double>(first_volume + second_volume) / predicted_length;
    const double max_flow = static_cast<double>(2 * nozzle_width / line_width);
    if (new_flow > max_flow)
    {
        return false;
    }

    if (!first_was_merged)
    {
        merged_start = first_average;
        points.assign(1, second_average);
        deviation_sum = 0;
    }
    else if (points.size() >= 2 && deviation_sum + increase < line_width * line_width)
    {
        points.back() = second_average;
        deviation_sum += increase;
    }
    else
    {
        points.push_back(second_average);
        deviation_sum = 0;
    }
    first_line.flow = new_flow;
    return true;
}

} // namespace lamira
