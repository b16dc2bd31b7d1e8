#ifndef PARALLELWORK_H
#define PARALLELWORK_H

#include <cstddef>
#include <cstdint>
#include <vector>

namespace lamira
{

class SliceDataStorage;
class SliceMeshStorage;
class SupportStorage;
class Polygons;

/*
 * How many threads a parallel loop is worth. Starting, waking and joining a thread costs about
 * as much as handling a few thousand polygon points, and idle OpenMP threads keep spinning for a
 * while after a loop: a loop with little work runs on fewer threads, down to one. Work is counted
 * in polygon points plus a fixed amount per layer; the result never changes what a loop computes,
 * only how many threads share it.
 */
namespace ParallelWork
{

/// Work a layer costs beyond its points (in points).
constexpr uint64_t work_per_layer = 16;
/// Mesh faces that take as long to cut by the layer planes as one outline point takes in the later
/// stages.
constexpr uint64_t faces_per_point = 4;
/// Mesh face corners that take as long to merge into vertices, or to link to the faces across their
/// edges, as one outline point takes in the later stages.
constexpr uint64_t corners_per_point = 4;
/// Slicer segments that take as long to join into outlines as one outline point takes in the
/// later stages.
constexpr uint64_t segments_per_point = 8;

/// Threads for a loop of work units: one per min_work_per_thread units, at least one and at most
/// the OpenMP thread limit.
int threadCount(uint64_t work);

/// The work per thread below which no further thread is started (points). Tests lower it to 1 to
/// run small fixtures on every thread; returns the previous value.
uint64_t setMinWorkPerThread(uint64_t points);

/// Work of a loop over the layers of mesh: the points of every part's outline plus work_per_layer
/// for each layer.
uint64_t outlineWork(const SliceMeshStorage& mesh);

/// outlineWork summed over every mesh of storage.
uint64_t outlineWork(const SliceDataStorage& storage);

/// Work of a loop over the support layers: the points of every support infill part's outline plus
/// work_per_layer for each layer.
uint64_t supportWork(const SupportStorage& support);

/// Work of a loop over per-layer areas: their points plus work_per_layer for each layer.
uint64_t areaWork(const std::vector<Polygons>& areas);

} // namespace ParallelWork

} // namespace lamira

#endif // PARALLELWORK_H
