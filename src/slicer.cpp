#include "slicer.h"

#include <algorithm>
#include <omp.h>
#include <utility>

#include "Application.h"
#include "Scene.h"
#include "Slice.h"
#include "currentScene.h"
#include "mesh.h"
#include "parallelWork.h"
#include "settings/AdaptiveLayerHeights.h"
#include "utils/assertion.h"
#include "utils/gettime.h"
#include "utils/logoutput.h"

namespace lamira
{

namespace
{

/// Layers cut and joined together by one thread, when there are enough of them for every thread.
constexpr size_t layers_per_range = 8;

/// The rounding line interpolation of the triangle cutting (see Slicer::interpolate).
int64_t interpolateOnEdge(int64_t x, int64_t x0, int64_t x1, int64_t y0, int64_t y1)
{
    int64_t n = (y1 - y0) * (x - x0);
    const int64_t d = x1 - x0;
    if (n > 0)
    {
        n += d / 2;
    }
    else
    {
        n -= d / 2;
    }
    return y0 + n / d;
}

/// Where edge a-b crosses the plane at height z; a is the vertex alone on its side.
Point crossing(int64_t z, const Point3& a, const Point3& b)
{
    return Point(interpolateOnEdge(z, a.z, b.z, a.x, b.x), interpolateOnEdge(z, a.z, b.z, a.y, b.y));
}

/// The three corners of one face and the vertices they belong to.
struct FaceCorners
{
    const MeshVertex* vertex[3];
    Point3 p[3];
};

/// One row of the cut table: the vertex alone on its side of the plane, the vertices closing the
/// edges on which the segment starts and ends, and which edge of the face (k: vertex k to k + 1)
/// holds the end.
struct CutRow
{
    int lone;
    bool lone_below; //!< alone strictly below, the others on or above; else alone above, others below
    int start_other;
    int end_other;
    int end_edge;
};

/// In the order they are tried; the first row that holds decides.
constexpr CutRow cut_rows[6] = {
    {0, true, 2, 1, 0},  {0, false, 1, 2, 2}, {1, true, 0, 2, 1},
    {1, false, 2, 0, 0}, {2, true, 1, 0, 2},  {2, false, 0, 1, 1},
};

/*
 * Cuts one face by the plane at z. end lies on the mesh vertex closing its edge when that vertex lies
 * in the plane. Returns false when the face gives no segment here.
 */
bool cutFace(const FaceCorners& face, int64_t z, SlicerSegment& segment, int& end_edge)
{
    for (const CutRow& row : cut_rows)
    {
        const Point3& lone = face.p[row.lone];
        const Point3& start_other = face.p[row.start_other];
        const Point3& end_other = face.p[row.end_other];
        const bool holds = row.lone_below ? lone.z < z && start_other.z >= z && end_other.z >= z
                                          : lone.z > z && start_other.z < z && end_other.z < z;
        if (!holds)
        {
            continue;
        }
        segment.start = crossing(z, lone, start_other);
        segment.end = crossing(z, lone, end_other);
        segment.end_vertex = end_other.z == z ? face.vertex[row.end_other] : nullptr;
        end_edge = row.end_edge;
        return true;
    }
    return false;
}

} // namespace

Slicer::Slicer(Mesh* mesh, coord_t layer_thickness, size_t slice_layer_count, bool use_adaptive_heights,
               std::vector<AdaptiveLayer>* adaptive_layers)
    : mesh(mesh)
{
    const SlicingTolerance tolerance = mesh->settings.get<SlicingTolerance>("slicing_tolerance");
    LAMIRA_ASSERT(slice_layer_count > 0);
    TimeKeeper slice_timer;
    const coord_t initial_layer_thickness = meshGroupSettings().get<coord_t>("layer_height_0");

    layers.resize(slice_layer_count);
    computePlaneHeights(layer_thickness, initial_layer_thickness, tolerance, use_adaptive_heights, adaptive_layers);
    cutTrianglesAndMakePolygons();
    log("slice of mesh took %.3f seconds\n", slice_timer.restart());

    applyTolerance(tolerance);
    mesh->expandXY(mesh->settings.get<coord_t>("xy_offset"));
    log("slice make polygons took %.3f seconds\n", slice_timer.restart());
}

int64_t Slicer::interpolate(int64_t x, int64_t x0, int64_t x1, int64_t y0, int64_t y1) const
{
    return interpolateOnEdge(x, x0, x1, y0, y1);
}

void Slicer::computePlaneHeights(coord_t layer_thickness, coord_t initial_layer_thickness, SlicingTolerance tolerance,
                                 bool use_adaptive_heights, const std::vector<AdaptiveLayer>* adaptive_layers)
{
    if (use_adaptive_heights)
    {
        // A list shorter than the layer count is a caller error; it must not be read past its end.
        LAMIRA_ASSERT(adaptive_layers && adaptive_layers->size() >= layers.size());
        for (size_t layer_nr = 0; layer_nr < layers.size(); ++layer_nr)
        {
            layers[layer_nr].z = (*adaptive_layers)[layer_nr].z_top;
        }
        return;
    }
    const coord_t h0 = initial_layer_thickness;
    const coord_t t = layer_thickness;
    coord_t offset = h0;
    layers[0].z = lowBits(std::max<coord_t>(0, h0 - t));
    if (tolerance == SlicingTolerance::Middle)
    {
        layers[0].z = lowBits(h0 / 2);
        offset = h0 + t / 2;
    }
    for (size_t layer_nr = 1; layer_nr < layers.size(); ++layer_nr)
    {
        layers[layer_nr].z = lowBits(offset + static_cast<coord_t>(layer_nr - 1) * t);
    }
}

void Slicer::cutTrianglesAndMakePolygons()
{
    // Plane heights normally rise layer by layer; then each face only visits the layers between its
    // lowest and highest vertex. Otherwise every layer at or above its lowest vertex is tried.
    const bool rising = std::is_sorted(layers.begin(), layers.end(),
                                       [](const SlicerLayer& a, const SlicerLayer& b) { return a.z < b.z; });
    const int64_t face_count = static_cast<int64_t>(mesh->faces.size());
    const Mesh* sliced_mesh = mesh;
    std::vector<std::pair<coord_t, coord_t>> face_heights(static_cast<size_t>(face_count));
    // Every range of layers is cut from all faces, in face order, by one thread, so that every layer
    // gets the same segments in the same order as on one thread. Small meshes are cut on fewer
    // threads, down to one: starting the others would take longer.
    const uint64_t work = static_cast<uint64_t>(face_count) / ParallelWork::faces_per_point +
                          layers.size() * ParallelWork::work_per_layer;
#pragma omp parallel num_threads(ParallelWork::threadCount(work))
    {
#pragma omp for schedule(static)
        for (int64_t face_idx = 0; face_idx < face_count; ++face_idx)
        {
            const MeshFace& face = mesh->faces[face_idx];
            const coord_t z0 = mesh->vertices[face.vertex_index[0]].position.z;
            const coord_t z1 = mesh->vertices[face.vertex_index[1]].position.z;
            const coord_t z2 = mesh->vertices[face.vertex_index[2]].position.z;
            face_heights[face_idx] = std::make_pair(std::min({z0, z1, z2}), std::max({z0, z1, z2}));
        }
        // At least two ranges a thread, handed out one by one: the faces crossing a range of layers
        // differ in number from range to range. A range's segments are joined into polygons and freed
        // at once, so ranges of a few layers keep only the segments of the ranges being cut.
        const size_t range_count =
            std::min<size_t>(layers.size(), std::max<size_t>(2 * static_cast<size_t>(omp_get_num_threads()),
                                                             layers.size() / layers_per_range));
#pragma omp for schedule(dynamic, 1)
        for (size_t range = 0; range < range_count; range++)
        {
            const size_t layer_begin = layers.size() * range / range_count;
            const size_t layer_end = layers.size() * (range + 1) / range_count;
            cutTriangles(layer_begin, layer_end, rising, face_heights);
            for (size_t layer_nr = layer_begin; layer_nr < layer_end; ++layer_nr)
            {
                layers[layer_nr].makePolygons(sliced_mesh, layer_nr == 0);
            }
        }
    }
}

void Slicer::cutTriangles(size_t layer_begin, size_t layer_end, bool rising,
                          const std::vector<std::pair<coord_t, coord_t>>& face_heights)
{
    if (layer_begin >= layer_end)
    {
        return;
    }
    const int64_t range_bottom = layers[layer_begin].z;
    const int64_t range_top = layers[layer_end - 1].z;
    for (size_t face_idx = 0; face_idx < mesh->faces.size(); ++face_idx)
    {
        const coord_t z_min = face_heights[face_idx].first;
        const coord_t z_max = face_heights[face_idx].second;
        if (rising && (z_max < range_bottom || z_min > range_top))
        {
            continue;
        }
        const MeshFace& face = mesh->faces[face_idx];
        FaceCorners corners;
        for (int corner = 0; corner < 3; ++corner)
        {
            corners.vertex[corner] = &mesh->vertices[face.vertex_index[corner]];
            corners.p[corner] = corners.vertex[corner]->position;
        }
        size_t first_layer = layer_begin;
        if (rising)
        {
            first_layer = std::lower_bound(layers.begin() + layer_begin, layers.begin() + layer_end, z_min,
                                           [](const SlicerLayer& layer, coord_t z) { return layer.z < z; }) -
                          layers.begin();
        }
        for (size_t layer_nr = first_layer; layer_nr < layer_end; ++layer_nr)
        {
            SlicerLayer& layer = layers[layer_nr];
            const int64_t z = layer.z;
            if (z_min > z)
            {
                continue;
            }
            if (rising && z > z_max)
            {
                break;
            }
            SlicerSegment segment;
            int end_edge = 0;
            if (!cutFace(corners, z, segment, end_edge))
            {
                continue;
            }
            const int32_t f = static_cast<int32_t>(face_idx);
            layer.face_to_segment.emplace(f, static_cast<int32_t>(layer.segments.size()));
            segment.face_index = f;
            segment.end_other_face_index = face.connected_face_index[end_edge];
            layer.segments.push_back(segment);
        }
    }
}

void Slicer::applyTolerance(SlicingTolerance tolerance)
{
    if (tolerance == SlicingTolerance::Middle)
    {
        return;
    }
    // Upward, so every layer is combined with the next layer's own slice.
    for (size_t layer_nr = 0; layer_nr + 1 < layers.size(); ++layer_nr)
    {
        const Polygons& next = layers[layer_nr + 1].polygons;
        Polygons& here = layers[layer_nr].polygons;
        here = tolerance == SlicingTolerance::Inclusive ? here.unionPolygons(next) : here.intersection(next);
    }
}

} // namespace lamira
