#ifndef SLICER_H
#define SLICER_H

#include <cstddef>
#include <cstdint>
#include <queue>
#include <utility>
#include <vector>

#include "FaceSegmentMap.h"
#include "settings/EnumSettings.h"
#include "utils/IntPoint.h"
#include "utils/polygon.h"

namespace lamira
{

class AdaptiveLayer;
class Mesh;
class MeshVertex;

/// Largest gap (um) bridged while following a segment into the next triangle; twice it is the grid
/// cell of the tight stitching pass.
extern const int largest_neglected_gap_first_phase;
/// Reach (um) of the tight stitching pass.
extern const int largest_neglected_gap_second_phase;
/// Reach and grid cell (um) of the wide stitching pass.
extern const int max_stitch1;

/// One piece of a triangle cut by a layer plane; the solid lies on its left for a closed mesh whose
/// faces run counter-clockwise seen from outside.
class SlicerSegment
{
  public:
    Point start = Point(0, 0);
    Point end = Point(0, 0);
    int32_t face_index = -1;                //!< the triangle that produced it
    int32_t end_other_face_index = -1;      //!< the triangle across the edge holding end; -1 when none
    const MeshVertex* end_vertex = nullptr; //!< the mesh vertex end lies on exactly, if any
    bool added_to_polygon = false;          //!< used in a chain already
};

/*
 * One slice of a mesh: the cut segments, turned by makePolygons into closed outlines (polygons) and
 * the chains that stayed open (open_polylines). Each layer is worked on by one thread only.
 */
class SlicerLayer
{
  public:
    /// One end of one open chain: chain index * 2, plus 1 for the chain's end and 0 for its start.
    class Terminus
    {
      public:
        using Index = uint32_t;

        /// A terminus that no longer exists.
        static const Terminus INVALID_TERMINUS;

        Terminus() : idx(UINT32_MAX) {}

        explicit Terminus(Index idx) : idx(idx) {}

        Terminus(size_t polyline_idx, bool is_end) : idx(static_cast<Index>(polyline_idx * 2 + (is_end ? 1 : 0))) {}

        size_t getPolylineIdx() const { return idx / 2; }

        bool isEnd() const { return (idx & 1) != 0; }

        Index asIndex() const { return idx; }

        bool operator==(const Terminus& other) const { return idx == other.idx; }

        bool operator!=(const Terminus& other) const { return idx != other.idx; }

      private:
        Index idx;
    };

    /// A candidate joint: second_terminus would be attached to first_terminus.
    struct PossibleStitch
    {
        int64_t distance_squared; //!< um^2
        Terminus first_terminus;
        Terminus second_terminus;

        /// The first is a chain end and the second a chain start: joining needs no reversal.
        bool inOrder() const { return first_terminus.isEnd() && !second_terminus.isEnd(); }

        /// True when this stitch is worse than other: farther; at equal distance not in order; then the
        /// larger first, then the larger second terminus index. A max-queue yields the best on top.
        bool operator<(const PossibleStitch& other) const;
    };

    /// Follows where the termini go while chains are joined, reversed and emptied.
    class TerminusTrackingMap
    {
      public:
        /// The identity map of terminus_count termini.
        explicit TerminusTrackingMap(Terminus::Index terminus_count);

        /// Where an initial terminus is now; INVALID_TERMINUS once it is gone.
        Terminus getCurFromOld(const Terminus& old) const { return old_to_current[old.asIndex()]; }

        /// Marks the terminus at a current position as gone.
        void markRemoved(const Terminus& current);

        /// Moves the termini at current_termini[i] to next_termini[i] (INVALID_TERMINUS: gone), then
        /// clears the current positions in removed_termini.
        void updateMap(size_t count, const Terminus* current_termini, const Terminus* next_termini,
                       size_t removed_count, const Terminus* removed_termini);

        std::vector<Terminus> old_to_current;
        std::vector<Terminus> current_to_old;
    };

    /// An entry of the terminus grids.
    struct StitchGridVal
    {
        uint32_t polyline_index;
        Point point; //!< the chain's first or last point
    };

    /// A bridge between two chain ends along a closed outline (see findPolygonGapCloser).
    struct GapCloserInfo
    {
        int64_t length = -1; //!< um; -1 when there is none
        int32_t polygon_index = -1;
        int32_t point_index_a = -1;
        int32_t point_index_b = -1;
        bool a_to_b = false; //!< walk forward from a's segment to b's (true) or from b's to a's
    };

    /// A segment of an outline: segment i runs from vertex i - 1 to vertex i (0 is the closing one).
    struct OutlineSegmentHit
    {
        int32_t polygon_index = -1;
        int32_t point_index = -1;
    };

    std::vector<SlicerSegment> segments;                  //!< in the order of the triangles that produced them
    FaceSegmentMap face_to_segment;                       //!< the segment a triangle produced here; freed with segments
    int32_t z = -1;                                       //!< height of the cutting plane
    Polygons polygons;                                    //!< the closed outlines
    Polygons open_polylines;                              //!< the chains that stayed open

    /// Joins the segments into outlines and open chains, stitches, cleans and offsets the outlines
    /// with the mesh's settings. first_layer selects "xy_offset_layer_0". Frees segments.
    void makePolygons(const Mesh* mesh, bool first_layer);

    // Loops (slicerLayer.cpp).

    /// Follows every unused segment into a loop (to polygons) or an open chain (to chains).
    void makeBasicPolygonLoops(Polygons& chains);
    void makeBasicPolygonLoop(Polygons& chains, int32_t start_segment_idx);
    /// The segment that continues segment, start_segment_idx when the loop closes, or -1.
    int32_t getNextSegmentIdx(const SlicerSegment& segment, int32_t start_segment_idx) const;
    int32_t tryFaceNextSegmentIdx(const SlicerSegment& segment, int32_t face_idx, int32_t start_segment_idx) const;

    // Stitching (slicerStitching.cpp). Emptied chains stay in the list; chain indices never change.

    /// Joins chain ends to chain starts closer than 20 um, without reversal.
    void connectOpenPolylines(Polygons& chains);
    /// Joins chain ends closer than 10 mm, reversing chains where needed.
    void stitch(Polygons& chains);
    void connectOpenPolylinesImpl(Polygons& chains, coord_t max_dist, coord_t cell_size, bool allow_reverse);
    std::priority_queue<PossibleStitch> findPossibleStitches(const Polygons& chains, coord_t max_dist,
                                                             coord_t cell_size, bool allow_reverse) const;
    /// May swap the termini so that b's chain is appended to a's; sets which chains to reverse.
    void planPolylineStitch(const Polygons& chains, Terminus& terminus_a, Terminus& terminus_b, bool reverse[2]) const;
    /// Appends chain b to chain a as planned and empties chain b.
    void joinPolylines(PolygonRef& chain_a, PolygonRef& chain_b, const bool reverse[2]) const;
    /// Bridges chain ends by walking along closed outlines, one chain per round, until nothing fits.
    void stitch_extensive(Polygons& chains);
    GapCloserInfo findPolygonGapCloser(Point a, Point b) const;
    /// The first outline segment whose foot point from point lies within 100 um of it.
    OutlineSegmentHit findPolygonPointClosestTo(Point point) const;

  private:
    /// Drops short outlines, simplifies, removes degenerate vertices and applies the XY offset.
    void cleanOutlines(const Mesh* mesh, bool first_layer);
};

/*
 * The slices of one mesh, all computed by the constructor: plane heights, triangle cutting, loops
 * and stitching per layer in parallel, then the slicing tolerance. Layer 0 is the lowest.
 */
class Slicer
{
  public:
    std::vector<SlicerLayer> layers;
    Mesh* mesh; //!< not owned; must outlive the slicer

    /// mesh must have its face neighbours computed; slice_layer_count must be at least 1. With
    /// use_adaptive_heights, adaptive_layers holds at least slice_layer_count layers whose z_top are
    /// the plane heights; otherwise it is not read.
    Slicer(Mesh* mesh, coord_t layer_thickness, size_t slice_layer_count, bool use_adaptive_heights,
           std::vector<AdaptiveLayer>* adaptive_layers);

    /// The value at x on the line through (x0, y0) and (x1, y1), rounded half away from zero in the
    /// way the triangle cutting needs (divisions truncate).
    int64_t interpolate(int64_t x, int64_t x0, int64_t x1, int64_t y0, int64_t y1) const;

  private:
    void computePlaneHeights(coord_t layer_thickness, coord_t initial_layer_thickness, SlicingTolerance tolerance,
                             bool use_adaptive_heights, const std::vector<AdaptiveLayer>* adaptive_layers);
    /// Cuts the faces by every layer's plane and joins each layer's segments into polygons.
    void cutTrianglesAndMakePolygons();
    /// Cuts every face by the planes of layers [layer_begin, layer_end); face_heights holds each
    /// face's lowest and highest vertex height.
    void cutTriangles(size_t layer_begin, size_t layer_end, bool rising,
                      const std::vector<std::pair<coord_t, coord_t>>& face_heights);
    void applyTolerance(SlicingTolerance tolerance);
};

} // namespace lamira

#endif // SLICER_H
