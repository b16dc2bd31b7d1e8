// Gyroid infill: sampled cross-sections of a gyroid surface, clipped to the outline and, when asked,
// joined along it.
#include "infill/GyroidInfill.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "infill.h"
#include "utils/AABB.h"
#include "utils/optional.h"

namespace lamira
{

namespace
{

constexpr double pitch_per_line_distance = 2.41;
constexpr coord_t coarse_pitch_limit = 2004; //!< below it a pitch is sampled 4 times
constexpr coord_t max_sample_step = 500;
constexpr coord_t max_chain_end_distance2 = 9; //!< a chain end within 3 um of an outline edge lies on it

/// The curve of one layer: where its samples lie within one pitch.
struct GyroidWave
{
    coord_t pitch = 0;
    coord_t step = 0;
    bool columns = true;               //!< lines run along Y in columns spaced in X; else along X in rows
    std::vector<coord_t> odd_offsets;  //!< sample offsets of the odd columns (rows)
    std::vector<coord_t> even_offsets; //!< sample offsets of the even columns (rows)
};

/// The sampling of the pitch that belongs to the line distance; absent when the step would be 0.
optional<GyroidWave> sampledPitch(coord_t line_distance)
{
    GyroidWave wave;
    const coord_t pitch = static_cast<coord_t>(static_cast<double>(line_distance) * pitch_per_line_distance);
    int steps = 4;
    coord_t step = pitch / steps;
    if (pitch >= coarse_pitch_limit)
    {
        do
        {
            steps *= 2;
            step = pitch / steps;
        } while (step > max_sample_step && steps <= 15);
    }
    if (step <= 0)
    {
        return optional<GyroidWave>();
    }
    wave.step = step;
    wave.pitch = steps * step;
    return wave;
}

/// The sampled wave with the curve's sample offsets at height z, in the orientation that suits the layer.
void addOffsetsAtHeight(GyroidWave& wave, coord_t z)
{
    const double z_angle = static_cast<double>(z) * 2 * M_PI / static_cast<double>(wave.pitch);
    const double sin_z = std::sin(z_angle);
    const double cos_z = std::cos(z_angle);
    wave.columns = std::abs(cos_z) >= std::abs(sin_z);
    const double phase = wave.columns ? (cos_z < 0 ? 2 * M_PI : M_PI) : (sin_z < 0 ? M_PI : 0);
    const double pitch = static_cast<double>(wave.pitch);
    for (coord_t p = 0; p < wave.pitch; p += wave.step)
    {
        const double angle = static_cast<double>(p) * 2 * M_PI / pitch + phase;
        const double s = std::sin(angle);
        const double c = std::cos(angle);
        double a;
        double b;
        if (wave.columns)
        {
            const double h = std::sqrt(s * s + cos_z * cos_z);
            a = (h == 0) ? -0.5 : (std::asin(c * sin_z / h) + std::asin(s / h) - M_PI / 2) / M_PI;
            b = (h == 0) ? -M_PI / 2 : std::asin(std::cos(angle + M_PI) * sin_z / h) + std::asin(s / h) - M_PI / 2;
        }
        else
        {
            const double h = std::sqrt(c * c + sin_z * sin_z);
            a = (h == 0) ? 0.5 : (std::asin(std::sin(angle + M_PI) * cos_z / h) + std::asin(c / h) + M_PI / 2) / M_PI;
            b = (h == 0) ? M_PI / 2 : std::asin(s * cos_z / h) + std::asin(c / h) + M_PI / 2;
        }
        wave.odd_offsets.push_back(static_cast<coord_t>(a * pitch));
        wave.even_offsets.push_back(static_cast<coord_t>(b / M_PI * pitch));
    }
}

/// (start / pitch - periods) * pitch: the integer division first, then the product in doubles, truncated.
coord_t gridStart(coord_t start, coord_t pitch, double periods)
{
    return static_cast<coord_t>((static_cast<double>(start / pitch) - periods) * static_cast<double>(pitch));
}

/// The two ends of one run of curve segments inside the outline, and which chain end each is joined to.
struct Chain
{
    struct Link
    {
        int chain = -1;
        int end = -1;
    };
    Point ends[2];
    Link links[2];
};

/// The outline's polygons with their boxes. A polygon whose box misses a point or a segment neither
/// contains nor crosses it, so the tests below look only at the polygons around it; on an outline of many
/// holes this keeps the cost per sample near that of the few polygons there.
class BoxedOutline
{
  public:
    explicit BoxedOutline(const Polygons& outline) : outline(outline)
    {
        for (const ClipperLib::Path& path : outline.paths)
        {
            boxes.emplace_back(ConstPolygonRef(path));
        }
    }

    /// Like Polygons::inside with border_result true: inside an odd number of polygons, or on a border.
    bool inside(const Point& p) const
    {
        unsigned int containing = 0;
        for (size_t polygon_idx = 0; polygon_idx < boxes.size(); ++polygon_idx)
        {
            if (!boxes[polygon_idx].contains(p))
            {
                continue;
            }
            const int result = ClipperLib::PointInPolygon(p, outline.paths[polygon_idx]);
            if (result == -1)
            {
                return true;
            }
            containing += static_cast<unsigned int>(result);
        }
        return containing % 2 == 1;
    }

    /// The pieces of the line from a to b inside the outline (even-odd).
    Polygons clip(const Point& a, const Point& b) const
    {
        AABB line_box;
        line_box.include(a);
        line_box.include(b);
        Polygons nearby;
        for (size_t polygon_idx = 0; polygon_idx < boxes.size(); ++polygon_idx)
        {
            if (boxes[polygon_idx].hit(line_box))
            {
                nearby.paths.push_back(outline.paths[polygon_idx]);
            }
        }
        Polygons line;
        line.addLine(a, b);
        return line.intersectionPolyLines(nearby);
    }

  private:
    const Polygons& outline;
    std::vector<AABB> boxes;
};

/// Walks the samples of one column (or row), keeping the segments inside the outline.
class CurveTracer
{
  public:
    CurveTracer(const Polygons& outline, bool zig_zaggify, Polygons& segments, std::vector<Chain>& chains)
        : outline(outline), zig_zaggify(zig_zaggify), segments(segments), chains(chains)
    {
    }

    void trace(const std::vector<Point>& samples)
    {
        optional<Point> unpaired_end;
        for (size_t sample_idx = 0; sample_idx < samples.size(); ++sample_idx)
        {
            const Point& current = samples[sample_idx];
            const bool current_inside = outline.inside(current);
            if (sample_idx > 0)
            {
                addSegment(samples[sample_idx - 1], previous_inside, current, current_inside, unpaired_end);
            }
            previous_inside = current_inside;
        }
    }

  private:
    const BoxedOutline outline;
    const bool zig_zaggify;
    Polygons& segments;
    std::vector<Chain>& chains;
    bool previous_inside = false;

    void addSegment(const Point& previous, bool previous_in, const Point& current, bool current_in,
                    optional<Point>& unpaired_end)
    {
        if (previous_in && current_in)
        {
            segments.addLine(previous, current);
            return;
        }
        if (!previous_in && !current_in)
        {
            return;
        }
        const Polygons pieces = outline.clip(previous, current);
        Point chain_end = current_in ? current : previous;
        if (!pieces.empty() && pieces[0].size() >= 2)
        {
            const Point first = pieces[0][0];
            const Point second = pieces[0][1];
            segments.addLine(first, second);
            chain_end = (first == previous || first == current) ? second : first;
        }
        if (!zig_zaggify)
        {
            return;
        }
        if (!unpaired_end)
        {
            unpaired_end = chain_end;
            return;
        }
        Chain chain;
        chain.ends[0] = *unpaired_end;
        chain.ends[1] = chain_end;
        chains.push_back(chain);
        unpaired_end = optional<Point>();
    }
};

/// The squared distance from p to the edge a-b (a != b): to a or b when p projects beyond them.
coord_t squaredDistanceToEdge(const Point& p, const Point& a, const Point& b)
{
    const Point edge = b - a;
    const coord_t edge_length = length(edge);
    const coord_t projection = edge_length == 0 ? 0 : dot(p - a, edge) / edge_length;
    if (projection <= 0)
    {
        return lengthSquared(p - a);
    }
    if (projection >= edge_length)
    {
        return lengthSquared(p - b);
    }
    const Point foot = a + edge * projection / edge_length;
    return lengthSquared(p - foot);
}

/// One end of one chain.
struct ChainEnd
{
    int chain;
    int end;
};

/// Joins the chains' ends along the outline: each polygon is walked once, and a connector runs from a
/// chain end along the outline to the next end of another chain, unless that would close a loop of two.
class ChainJoiner
{
  public:
    ChainJoiner(std::vector<Chain>& chains, Polygons& segments) : chains(chains), segments(segments)
    {
        for (int chain_idx = 0; chain_idx < static_cast<int>(chains.size()); ++chain_idx)
        {
            for (int end = 0; end < 2; ++end)
            {
                ends_by_x.push_back(ChainEnd{chain_idx, end});
            }
        }
        std::stable_sort(ends_by_x.begin(), ends_by_x.end(),
                         [this](const ChainEnd& a, const ChainEnd& b) { return endPoint(a).X < endPoint(b).X; });
    }

    void joinAlong(ConstPolygonRef polygon)
    {
        connector.clear();
        connector_open = false;
        first_chain = -1;
        head.clear();
        for (size_t point_idx = 0; point_idx < polygon.size(); ++point_idx)
        {
            const Point& start = polygon[static_cast<unsigned int>(point_idx)];
            const Point& end = polygon[static_cast<unsigned int>((point_idx + 1) % polygon.size())];
            if (start == end)
            {
                continue; // no direction to project on
            }
            if (first_chain < 0)
            {
                head.push_back(start);
            }
            if (connector_open)
            {
                connector.push_back(start);
            }
            visitEndsOnEdge(start, end);
        }
        if (connector_open && first_chain >= 0 && connector_start.chain != first_chain &&
            chains[first_chain].links[0].chain != connector_start.chain &&
            chains[first_chain].links[1].chain != connector_start.chain)
        {
            connector.push_back(polygon[0]);
            addPolyline(connector);
            addPolyline(head);
        }
    }

  private:
    std::vector<Chain>& chains;
    Polygons& segments;
    std::vector<ChainEnd> ends_by_x; //!< every chain end, sorted by X for the search along an edge
    std::vector<Point> connector;
    bool connector_open = false;
    ChainEnd connector_start{-1, -1};
    int first_chain = -1;    //!< the first chain met on the polygon
    std::vector<Point> head; //!< the outline from the polygon's first point to the first chain end

    const Point& endPoint(const ChainEnd& end) const { return chains[end.chain].ends[end.end]; }

    /// The chain ends on the edge, in the order the chains were made, end 0 before end 1.
    std::vector<ChainEnd> endsOnEdge(const Point& a, const Point& b) const
    {
        const coord_t min_x = std::min(a.X, b.X) - 3;
        const coord_t max_x = std::max(a.X, b.X) + 3;
        auto first = std::lower_bound(ends_by_x.begin(), ends_by_x.end(), min_x,
                                      [this](const ChainEnd& end, coord_t x) { return endPoint(end).X < x; });
        std::vector<ChainEnd> result;
        for (auto it = first; it != ends_by_x.end() && endPoint(*it).X <= max_x; ++it)
        {
            if (squaredDistanceToEdge(endPoint(*it), a, b) <= max_chain_end_distance2)
            {
                result.push_back(*it);
            }
        }
        std::sort(result.begin(), result.end(),
                  [](const ChainEnd& x, const ChainEnd& y)
                  { return x.chain != y.chain ? x.chain < y.chain : x.end < y.end; });
        return result;
    }

    void visitEndsOnEdge(const Point& start, const Point& end)
    {
        std::vector<ChainEnd> on_edge = endsOnEdge(start, end);
        Point position = start;
        while (!on_edge.empty())
        {
            size_t nearest = 0;
            float nearest_distance2 = static_cast<float>(lengthSquared(endPoint(on_edge[0]) - position));
            for (size_t idx = 1; idx < on_edge.size(); ++idx)
            {
                const float distance2 = static_cast<float>(lengthSquared(endPoint(on_edge[idx]) - position));
                if (distance2 < nearest_distance2)
                {
                    nearest = idx;
                    nearest_distance2 = distance2;
                }
            }
            const ChainEnd visited = on_edge[nearest];
            on_edge.erase(on_edge.begin() + static_cast<std::ptrdiff_t>(nearest));
            visit(visited);
            position = endPoint(visited);
        }
    }

    void visit(const ChainEnd& chain_end)
    {
        const Point& point = endPoint(chain_end);
        if (first_chain < 0)
        {
            head.push_back(point);
            first_chain = chain_end.chain;
        }
        const Chain& chain = chains[chain_end.chain];
        if (connector_open && connector_start.chain != chain_end.chain &&
            chain.links[1 - chain_end.end].chain != connector_start.chain)
        {
            connector.push_back(point);
            addPolyline(connector);
            chains[chain_end.chain].links[chain_end.end] = Chain::Link{connector_start.chain, connector_start.end};
            chains[connector_start.chain].links[connector_start.end] = Chain::Link{chain_end.chain, chain_end.end};
            connector_open = false;
            return;
        }
        connector.assign(1, point);
        connector_open = true;
        connector_start = chain_end;
    }

    void addPolyline(const std::vector<Point>& points)
    {
        for (size_t idx = 1; idx < points.size(); ++idx)
        {
            segments.addLine(points[idx - 1], points[idx]);
        }
    }
};

/// The curve lines of one orientation: they lie half a pitch apart across, from across_start up to
/// across_end, each sampled along from along_start up to along_end; to_point turns (across, along) into
/// the sample's point.
template <typename ToPoint>
void traceLines(const GyroidWave& wave, coord_t across_start, coord_t across_end, coord_t along_start,
                coord_t along_end, ToPoint to_point, CurveTracer& tracer)
{
    const coord_t pitch = wave.pitch;
    const size_t steps = wave.odd_offsets.size();
    std::vector<Point> samples;
    size_t line = 0;
    for (coord_t across = across_start; across - pitch / 2 <= across_end; across += pitch / 2, ++line)
    {
        const std::vector<coord_t>& offsets = (line % 2 == 1) ? wave.odd_offsets : wave.even_offsets;
        samples.clear();
        for (coord_t along = along_start; along - pitch <= along_end; along += pitch)
        {
            for (size_t i = 0; i < steps; ++i)
            {
                samples.push_back(to_point(across + offsets[i] / 2, along + static_cast<coord_t>(i) * wave.step));
            }
        }
        tracer.trace(samples);
    }
}

/// The samples of every column (orientation 1) or row (orientation 2) in turn, traced one line at a time.
void traceCurves(const GyroidWave& wave, const AABB& box, CurveTracer& tracer)
{
    const coord_t pitch = wave.pitch;
    if (wave.columns)
    {
        traceLines(
            wave, gridStart(box.min.X, pitch, 2.25), box.max.X, gridStart(box.min.Y, pitch, 1.0), box.max.Y,
            [pitch](coord_t across, coord_t along) { return Point(across + pitch, along); }, tracer);
        return;
    }
    traceLines(
        wave, gridStart(box.min.Y, pitch, 1.0), box.max.Y, gridStart(box.min.X, pitch, 1.0), box.max.X,
        [](coord_t across, coord_t along) { return Point(along, across); }, tracer);
}

} // namespace

void GyroidInfill::generateTotalGyroidInfill(Polygons& result_lines, bool zig_zaggify, coord_t outline_offset,
                                             coord_t infill_line_width, coord_t line_distance,
                                             const Polygons& in_outline, coord_t z)
{
    result_lines.clear();
    if (zig_zaggify)
    {
        outline_offset -= infill_line_width / 2;
    }
    const Polygons outline = in_outline.offset(static_cast<int>(outline_offset), ClipperLib::jtMiter, 1.2);
    optional<GyroidWave> wave = sampledPitch(line_distance);
    if (!wave || outline.empty())
    {
        return; // a pitch below 4 um has no sample step
    }
    addOffsetsAtHeight(*wave, z);
    const AABB box(outline);

    Polygons segments;
    std::vector<Chain> chains;
    CurveTracer tracer(outline, zig_zaggify, segments, chains);
    traceCurves(*wave, box, tracer);

    if (zig_zaggify && !chains.empty())
    {
        ChainJoiner joiner(chains, segments);
        for (unsigned int polygon_idx = 0; polygon_idx < outline.size(); ++polygon_idx)
        {
            joiner.joinAlong(outline[polygon_idx]);
        }
    }
    result_lines = std::move(segments);
}

void Infill::generateGyroidInfill(Polygons& result_lines)
{
    GyroidInfill::generateTotalGyroidInfill(result_lines, connect_line_ends, area_offset, line_width, line_spacing,
                                            outline, layer_z);
}

} // namespace lamira
