// Loops and cleanup of one slice; the stitching passes are in slicerStitching.cpp.
#include "slicer.h"

#include <algorithm>
#include <utility>

#include "mesh.h"
#include "settings/Settings.h"

namespace lamira
{

// Joins the cut segments of one layer into closed outlines and open chains, then cleans the
// outlines. Segments are followed from face to face through the map of faces, and each is marked
// used once taken; a walk that comes back to its first segment gives an outline, and one that gets
// stuck gives a chain. The stitching passes then join or close chains, and cleanup runs last
// because those passes can still add outlines. Segments and map are freed after the walks, so
// nothing later may read them.
const int largest_neglected_gap_first_phase = 10;
const int largest_neglected_gap_second_phase = 20;
const int max_stitch1 = 10000;

void SlicerLayer::makePolygons(const Mesh* mesh, bool first_layer)
{
    const Settings& settings = mesh->settings;
    Polygons chains;
    makeBasicPolygonLoops(chains);
    connectOpenPolylines(chains);
    // Gaps too wide for the tight pass are bridged only in this mode, unless extensive stitching
    // is on.
    if (settings.get<ESurfaceMode>("magic_mesh_surface_mode") == ESurfaceMode::Normal)
    {
        stitch(chains);
    }
    if (settings.get<bool>("meshfix_extensive_stitching"))
    {
        stitch_extensive(chains);
    }
    if (settings.get<bool>("meshfix_keep_open_polygons"))
    {
        // Copied, not moved, because the loop below still needs the points: with this setting a
        // chain ends up both in polygons and in open_polylines.
        for (const ClipperLib::Path& chain : chains)
        {
            if (!chain.empty())
            {
                polygons.add(chain);
            }
        }
    }
    for (ClipperLib::Path& chain : chains)
    {
        if (!chain.empty())
        {
            open_polylines.paths.push_back(std::move(chain));
        }
    }
    cleanOutlines(mesh, first_layer);
}

void SlicerLayer::cleanOutlines(const Mesh* mesh, bool first_layer)
{
    const Settings& settings = mesh->settings;
    const coord_t minimum_circumference = settings.get<coord_t>("minimum_polygon_circumference");
    polygons.paths.erase(std::remove_if(polygons.paths.begin(), polygons.paths.end(),
                                        [minimum_circumference](const ClipperLib::Path& outline)
                                        { return ConstPolygonRef(outline).shorterThan(minimum_circumference); }),
                         polygons.paths.end());

    // Both squares are passed as 32-bit values (resolutions stay far below 46 mm).
    const coord_t resolution = settings.get<coord_t>("meshfix_maximum_resolution");
    // A resolution of 500 gives the limits 250000 and 62500; the half is rounded down, so 5 gives
    // 25 and 4.
    const int smallest_segment_squared = static_cast<int>(resolution * resolution);
    const int allowed_error_squared = static_cast<int>((resolution / 2) * (resolution / 2));
    for (unsigned int outline_idx = 0; outline_idx < polygons.size();)
    {
        polygons[outline_idx].simplify(smallest_segment_squared, allowed_error_squared);
        if (polygons[outline_idx].size() < 3)
        {
            polygons.remove(outline_idx); // the last outline moves here and is simplified next
            continue;
        }
        ++outline_idx;
    }
    polygons.removeDegenerateVerts();

    const coord_t xy_offset = settings.get<coord_t>(first_layer ? "xy_offset_layer_0" : "xy_offset");
    if (xy_offset != 0)
    {
        polygons = polygons.offset(static_cast<int>(xy_offset), ClipperLib::jtMiter, 1.2);
    }
}

void SlicerLayer::makeBasicPolygonLoops(Polygons& chains)
{
    // A walk only goes forward, so one that starts in the middle of an open chain leaves the part
    // before it to a later start. If the order is s1, s0, s2, the walk from s0 takes s0 and s2,
    // and s1 becomes a chain of its own. Its end lies within 10 um of the start of s0, so the
    // tight stitching pass can join the two.
    for (size_t start_idx = 0; start_idx < segments.size(); ++start_idx)
    {
        if (!segments[start_idx].added_to_polygon)
        {
            makeBasicPolygonLoop(chains, static_cast<int32_t>(start_idx));
        }
    }
    // Freed, not only emptied: the segments of every layer together, and the map of their faces that
    // only the loops read, can take more memory than the rest of the job.
    std::vector<SlicerSegment>().swap(segments);
    face_to_segment.release();
}

void SlicerLayer::makeBasicPolygonLoop(Polygons& chains, int32_t start_segment_idx)
{
    ClipperLib::Path loop;
    loop.push_back(segments[start_segment_idx].start);
    // Every step marks a segment used and only goes on to unused ones, so the walk ends.
    for (int32_t segment_idx = start_segment_idx; segment_idx != -1;)
    {
        SlicerSegment& segment = segments[segment_idx];
        loop.push_back(segment.end);
        segment.added_to_polygon = true;
        segment_idx = getNextSegmentIdx(segment, start_segment_idx);
        if (segment_idx == start_segment_idx)
        {
            polygons.paths.push_back(std::move(loop));
            return;
        }
    }
    chains.paths.push_back(std::move(loop));
}

int32_t SlicerLayer::getNextSegmentIdx(const SlicerSegment& segment, int32_t start_segment_idx) const
{
    // An end inside an edge can only go on in the face across that edge; without such a face the
    // chain stops here.
    if (!segment.end_vertex)
    {
        if (segment.end_other_face_index == -1)
        {
            return -1;
        }
        return tryFaceNextSegmentIdx(segment, segment.end_other_face_index, start_segment_idx);
    }
    // The segment ends on a mesh vertex: any face around that vertex may continue it.
    int32_t next_segment_idx = -1;
    for (const uint32_t face_idx : segment.end_vertex->connected_faces)
    {
        const int32_t result = tryFaceNextSegmentIdx(segment, static_cast<int32_t>(face_idx), start_segment_idx);
        // Closing the loop wins over every other continuation. Among the others the last matching
        // face decides, so the result depends on the order of connected_faces.
        if (result == start_segment_idx)
        {
            return start_segment_idx;
        }
        if (result != -1)
        {
            next_segment_idx = result;
        }
    }
    return next_segment_idx;
}

int32_t SlicerLayer::tryFaceNextSegmentIdx(const SlicerSegment& segment, int32_t face_idx,
                                           int32_t start_segment_idx) const
{
    const auto found = face_to_segment.find(face_idx);
    if (found == face_to_segment.end())
    {
        return -1;
    }
    const int32_t candidate_idx = found->second;
    // Being a neighbour is not enough: the segment of that face must also start here, which fails
    // when it runs the other way.
    if (!withinLength(segment.end - segments[candidate_idx].start, largest_neglected_gap_first_phase))
    {
        return -1;
    }
    // Must come before the test of the used flag: the first segment is marked used in the first
    // step, so in the other order no loop would ever close.
    if (candidate_idx == start_segment_idx)
    {
        return start_segment_idx;
    }
    if (segments[candidate_idx].added_to_polygon)
    {
        return -1;
    }
    return candidate_idx;
}

} // namespace lamira
