/*
 * Slices small synthetic meshes and compares plane heights, cut points, outlines and open chains
 * with values worked out by hand or from a formula. The fixture supplies the current slice and the
 * group settings; a test then fills a mesh, finishes it and constructs a Slicer, whose layers are
 * ready to read as soon as the constructor returns. Settings take effect at construction, so
 * several tests change one and slice the same mesh again. Coordinates are whole micrometres while
 * length settings are text in millimetres, so "0.3" means 300. Boxes are checked for exact
 * squares, curved bodies for area bounds.
 */
#include "slicer.h"

#include <cmath>
#include <random>

#include <gtest/gtest.h>
#include <omp.h>

#include "tests/LoopsOnEveryThread.h"
#include "tests/SlicingFixture.h"
#include "utils/AABB.h"

namespace lamira
{

namespace
{

// Holes must count negatively here: the torus test compares this sum with the net area of a ring,
// that is the outer outline minus the inner one.
double polygonsArea(const Polygons& polygons)
{
    return polygons.area();
}

// Area and bounding box together pin the shape down: an outline that stays within the box and has
// the full area of the box can only be the box itself. The orientation check also rules out a hole
// of the same size.
void expectSquare(const Polygons& polygons, const Point& min, const Point& max, const std::string& where)
{
    // Guards the polygons[0] accesses below. A failed ASSERT leaves just this helper, so the
    // calling test goes on to its next layer; the text in where tells which layer failed.
    ASSERT_EQ(polygons.size(), 1U) << where;
    EXPECT_TRUE(polygons[0].orientation()) << where;
    EXPECT_DOUBLE_EQ(polygons[0].area(), static_cast<double>((max.X - min.X) * (max.Y - min.Y))) << where;
    const AABB box(polygons);
    EXPECT_EQ(box.min, min) << where;
    EXPECT_EQ(box.max, max) << where;
}

} // namespace

using SlicerTest = SlicingFixture;

// In the middle rows the first plane lies at half the first layer and later ones half a thickness
// above the layer's bottom: 300 / 2 = 150, then 300 + 50 = 350. In the inclusive and exclusive
// rows a plane lies one thickness below the layer's top: 300 - 100 = 200, then 300. With a first
// layer of 100 and a thickness of 200 that would give -100, and 0 is expected instead. An unknown
// tolerance name behaves like middle.
TEST_F(SlicerTest, PlaneHeightsPerTolerance)
{
    struct Case
    {
        const char* tolerance;
        const char* first_layer_mm;
        coord_t thickness;
        std::vector<int32_t> planes;
    };
    const Case cases[] = {
        {"middle", "0.3", 100, {150, 350, 450, 550}},    {"inclusive", "0.3", 100, {200, 300, 400, 500}},
        {"exclusive", "0.3", 100, {200, 300, 400, 500}}, {"exclusive", "0.1", 200, {0, 100, 300, 500}},
        {"middle", "0.2", 200, {100, 300, 500, 700}},    {"anything else", "0.3", 100, {150, 350, 450, 550}},
    };
    for (const Case& c : cases)
    {
        Mesh mesh(group().settings);
        // The tolerance is set on the mesh but the first layer height on the group, and both have
        // to be in place before sliceFixed. The mesh needs no faces, as the heights do not depend
        // on its geometry.
        mesh.settings.add("slicing_tolerance", c.tolerance);
        group().settings.add("layer_height_0", c.first_layer_mm);
        const std::unique_ptr<Slicer> slicer = sliceFixed(mesh, c.thickness, c.planes.size());
        std::vector<int32_t> planes;
        for (const SlicerLayer& layer : slicer->layers)
        {
            planes.push_back(layer.z);
        }
        EXPECT_EQ(planes, c.planes) << c.tolerance << " " << c.first_layer_mm;
    }

    // Sets the height again so that the checks below do not depend on the last row of the table. A
    // single layer still gets the halved first height, 300 / 2 = 150.
    group().settings.add("layer_height_0", "0.3");
    Mesh mesh(group().settings);
    const std::unique_ptr<Slicer> single = sliceFixed(mesh, 100, 1);
    EXPECT_EQ(single->layers.size(), 1U);
    EXPECT_EQ(single->layers[0].z, 150);
    // With an adaptive list the given heights are used as they are, with neither the first layer
    // height nor the tolerance applied.
    EXPECT_EQ(sliceAt(mesh, {120, 370, 900})->layers[2].z, 900);
}

TEST_F(SlicerTest, InterpolationRounding)
{
    Mesh mesh(group().settings);
    const std::unique_ptr<Slicer> slicer = sliceFixed(mesh, 100, 1);
    // The quotient is rounded to nearest, not truncated: with x going from 0 to 3 and y from 0 to
    // 1, x = 1 gives 1/3 and thus 0, while x = 2 gives 2/3 and thus 1. The negative slope must
    // mirror this, so -2/3 becomes -1. The last call checks that the end of the range gives
    // exactly y1.
    EXPECT_EQ(slicer->interpolate(1, 0, 3, 0, 1), 0);
    EXPECT_EQ(slicer->interpolate(2, 0, 3, 0, 1), 1);
    EXPECT_EQ(slicer->interpolate(2, 0, 3, 0, -1), -1);
    EXPECT_EQ(slicer->interpolate(50, 0, 100, 1000, 3000), 2000);
    EXPECT_EQ(slicer->interpolate(100, 0, 100, 1000, 3000), 3000);
}

// One long triangle per case, cut at 100 um. A single cut stays an open chain (its ends are more than
// 10 mm apart), so its start and end can be read back from the open polylines.
TEST_F(SlicerTest, CutTableRows)
{
    const Point a(0, 0);
    const Point b(30000, 0);
    const Point c(0, 30000);
    // The three heights belong to a, b and c in that order. The rows also fix how a vertex exactly
    // at 100 counts: an upper edge in the plane gives a segment, whereas a lowest vertex or a
    // whole face in the plane gives none. This keeps two faces that meet at the plane from both
    // contributing the same edge.
    struct Case
    {
        coord_t z0, z1, z2;
        bool cut;
        Point start, end;
    };
    // Expected points: the crossings on the edges named by the table, at the plane height 100. Where the
    // lone vertex lies above, the edge runs downward and the rounding (n -/+ d/2 with d < 0) moves the
    // point by 1 um, e.g. (-3000000 + 100) / -200 = 14999.
    const Case cases[] = {
        {0, 200, 200, true, Point(0, 15000), Point(15000, 0)},     // vertex 0 alone below
        {200, 0, 0, true, Point(14999, 0), Point(0, 14999)},       // vertex 0 alone above
        {200, 0, 200, true, Point(15000, 0), Point(15000, 15000)}, // vertex 1 alone below
        {0, 200, 0, true, Point(15001, 14999), Point(15001, 0)},   // vertex 1 alone above
        {200, 200, 0, true, Point(15000, 15000), Point(0, 15000)}, // vertex 2 alone below
        {0, 0, 200, true, Point(0, 15001), Point(14999, 15001)},   // vertex 2 alone above
        {0, 100, 100, true, c, b},                                 // upper edge in the plane
        {100, 200, 200, false, Point(), Point()},                  // lowest vertex on the plane
        {100, 100, 100, false, Point(), Point()},                  // flat in the plane
        {0, 100, 0, false, Point(), Point()},                      // touches from below
        {300, 400, 500, false, Point(), Point()},                  // above
    };
    for (const Case& t : cases)
    {
        Mesh mesh(group().settings);
        Point3 p0(a.X, a.Y, t.z0), p1(b.X, b.Y, t.z1), p2(c.X, c.Y, t.z2);
        mesh.addFace(p0, p1, p2);
        mesh.finish();
        const std::unique_ptr<Slicer> slicer = sliceAt(mesh, {100});
        const SlicerLayer& layer = slicer->layers[0];
        // The chain must not be closed into a polygon, otherwise the open polylines read below
        // would be empty. With b and c 30 mm from a, even the halved edges leave a gap of 15 mm or
        // more.
        EXPECT_TRUE(layer.polygons.empty());
        if (!t.cut)
        {
            EXPECT_TRUE(layer.open_polylines.empty()) << t.z0 << " " << t.z1 << " " << t.z2;
            continue;
        }
        ASSERT_EQ(layer.open_polylines.size(), 1U) << t.z0 << " " << t.z1 << " " << t.z2;
        ConstPolygonRef chain = layer.open_polylines[0];
        ASSERT_EQ(chain.size(), 2U);
        EXPECT_EQ(chain[0], t.start) << t.z0 << " " << t.z1 << " " << t.z2;
        EXPECT_EQ(chain[1], t.end) << t.z0 << " " << t.z1 << " " << t.z2;
        // The cut data is expected to be gone once the outlines are made, even though this face
        // did produce a segment.
        EXPECT_TRUE(layer.segments.empty());
        EXPECT_TRUE(layer.face_to_segment.empty());
    }
}

TEST_F(SlicerTest, CubeGivesOneSquarePerLayer)
{
    struct Case
    {
        Point3 min, max;
    };
    // The second box reaches into negative x and y, which covers rounding and joining on both
    // sides of the origin.
    for (const Case& c :
         {Case{Point3(0, 0, 0), Point3(10000, 10000, 10000)}, Case{Point3(-5000, -7000, 0), Point3(5000, 3000, 10000)}})
    {
        Mesh& mesh = newMesh();
        test::addBox(mesh, c.min, c.max);
        mesh.finish();
        // Middle planes: 150, 350, ..., 9950 (98 layers) and 10050 above the top.
        const std::unique_ptr<Slicer> slicer = sliceFixed(mesh, 100, 99);
        for (size_t layer_nr = 0; layer_nr < 98; ++layer_nr)
        {
            const SlicerLayer& layer = slicer->layers[layer_nr];
            expectSquare(layer.polygons, Point(c.min.x, c.min.y), Point(c.max.x, c.max.y),
                         "layer " + std::to_string(layer_nr));
            EXPECT_TRUE(layer.open_polylines.empty());
        }
        // Layer 1 lies at 350 and each further layer 100 higher, so layer 97 is at 350 + 96 * 100
        // = 9950.
        EXPECT_EQ(slicer->layers[97].z, 9950);
        EXPECT_TRUE(slicer->layers[98].polygons.empty());
        // Leaves the group empty for the next box. The mesh reference is dangling from here on, so
        // this has to stay behind the last use of the mesh.
        group().meshes.clear();
    }
}

TEST_F(SlicerTest, InclusiveAndExclusiveCombineWithTheNextLayer)
{
    // A first layer as thick as the others puts the first plane at 100 - 100 = 0, and layer n at n
    // * 100.
    group().settings.add("layer_height_0", "0.1");
    Mesh mesh(group().settings);
    test::addBox(mesh, Point3(0, 0, 0), Point3(8000, 8000, 10000));
    mesh.finish();

    // Planes 0, 100, ..., 10000, 10100: the bottom plane cuts nothing, the top plane still cuts.
    mesh.settings.add("slicing_tolerance", "inclusive");
    const std::unique_ptr<Slicer> inclusive = sliceFixed(mesh, 100, 102);
    // Layer 0 has no cut of its own and gets its square from layer 1. Layer 100 lies at 10000,
    // exactly on the top, and must still be cut.
    for (size_t layer_nr = 0; layer_nr <= 100; ++layer_nr)
    {
        expectSquare(inclusive->layers[layer_nr].polygons, Point(0, 0), Point(8000, 8000),
                     "inclusive " + std::to_string(layer_nr));
    }
    EXPECT_TRUE(inclusive->layers[101].polygons.empty());

    mesh.settings.add("slicing_tolerance", "exclusive");
    const std::unique_ptr<Slicer> exclusive = sliceFixed(mesh, 100, 102);
    EXPECT_TRUE(exclusive->layers[0].polygons.empty());
    // Layer 99 has to be combined with the plain cut of layer 100, not with its final result,
    // which is empty. If the combination used finished layers from the top down, the emptiness
    // would spread through every layer below.
    for (size_t layer_nr = 1; layer_nr < 100; ++layer_nr)
    {
        expectSquare(exclusive->layers[layer_nr].polygons, Point(0, 0), Point(8000, 8000),
                     "exclusive " + std::to_string(layer_nr));
    }
    EXPECT_TRUE(exclusive->layers[100].polygons.empty()); // its next layer is empty
    EXPECT_TRUE(exclusive->layers[101].polygons.empty());
}

// The facets lie inside the surface: a band of latitude (or tube angle) step a sags by at most
// r (1 - cos(a / 2)) along the normal, which is r / rho times as much horizontally where the
// cross-section has radius rho; 96 facets around give up to 0.2 % less area.
static double horizontalSag(double radius, int bands_per_turn, double rho)
{
    // The half step a / 2 is pi / bands_per_turn. For the sphere, 20000 * (1 - cos(pi / 96)) is
    // about 10.7 um along the normal; at rho = 3000 the factor 20000 / 3000 turns this into about
    // 71 um. The value grows without limit as rho nears 0, hence callers skip layers close to the
    // poles.
    return radius * (1 - std::cos(M_PI / bands_per_turn)) * radius / rho;
}

/// Checks every layer for which band(z, lower, upper) gives true: polygon_count polygons whose total
/// area lies between lower and upper. Returns the number of layers checked.
template <typename Band> static size_t checkLayerAreas(const Slicer& slicer, size_t polygon_count, Band band)
{
    // The count lets the caller notice a band that rejects too many layers, since a skipped layer
    // cannot fail.
    size_t checked = 0;
    for (const SlicerLayer& layer : slicer.layers)
    {
        double lower = 0;
        double upper = 0;
        if (!band(layer.z, lower, upper))
        {
            continue;
        }
        EXPECT_EQ(layer.polygons.size(), polygon_count) << layer.z;
        EXPECT_LT(polygonsArea(layer.polygons), upper) << layer.z;
        EXPECT_GT(polygonsArea(layer.polygons), lower) << layer.z;
        ++checked;
    }
    return checked;
}

// Layer areas must lie between that of the ideal circle and that of a circle drawn in by the sag.
// The mesh has 48 latitude bands over half a turn, which makes 96 per full turn for horizontalSag.
TEST_F(SlicerTest, SphereAreasFollowTheFormula)
{
    const double radius = 20000;
    Mesh& mesh = newMesh();
    test::addSphere(mesh, Point3(0, 0, 20000), 20000, 96, 48);
    mesh.finish();
    const std::unique_ptr<Slicer> slicer = sliceFixed(mesh, 100, 400);
    const size_t checked = checkLayerAreas(*slicer, 1,
                                           [radius](int32_t z, double& lower, double& upper)
                                           {
                                               const double dz = z - 20000.0;
                                               const double rho2 = radius * radius - dz * dz;
                                               // Near the poles the sag is no longer small against
                                               // the radius and the bounds say little. The limit of
                                               // 3000 admits planes from 350 to 39750, which are
                                               // 395 layers, well above the 350 asked for below.
                                               if (rho2 < 3000.0 * 3000.0)
                                               {
                                                   return false;
                                               }
                                               const double inner =
                                                   std::sqrt(rho2) - horizontalSag(radius, 96, std::sqrt(rho2));
                                               lower = M_PI * inner * inner * 0.999;
                                               // The facets lie inside the sphere, so the area can
                                               // exceed the circle's just by coordinate rounding;
                                               // 0.01 % is allowed for that.
                                               upper = M_PI * rho2 * 1.0001;
                                               return true;
                                           });
    EXPECT_GT(checked, 350U);
}

// Here w is half the width of the ring. The sag moves both outlines towards the middle of the
// tube, so it is taken from w once and the area stays proportional to w.
TEST_F(SlicerTest, TorusLayersAreRingsOfTheRightArea)
{
    const double major = 20000;
    const double minor = 5000;
    Mesh& mesh = newMesh();
    test::addTorus(mesh, Point3(0, 0, 5000), 20000, 5000, 96, 48);
    mesh.finish();
    const std::unique_ptr<Slicer> slicer = sliceFixed(mesh, 100, 100);
    // The ring between radii major - w and major + w has the area 4 pi major w.
    const size_t checked = checkLayerAreas(*slicer, 2,
                                           [=](int32_t z, double& lower, double& upper)
                                           {
                                               const double dz = z - 5000.0;
                                               const double w2 = minor * minor - dz * dz;
                                               // Leaves out the planes near the bottom and top of
                                               // the tube, where the ring gets narrow. What remains
                                               // are the planes from 350 to 9750, 95 in number.
                                               if (w2 < 1500.0 * 1500.0)
                                               {
                                                   return false;
                                               }
                                               const double w = std::sqrt(w2);
                                               lower = 4 * M_PI * major * (w - horizontalSag(minor, 48, w)) * 0.998;
                                               upper = 4 * M_PI * major * w * 1.0001;
                                               return true;
                                           });
    EXPECT_GT(checked, 70U);
    for (const SlicerLayer& layer : slicer->layers)
    {
        if (layer.polygons.size() == 2)
        {
            // One outline must be the outside and the other the hole; with equal orientation the
            // two areas would add up instead of giving the ring.
            EXPECT_NE(layer.polygons[0].orientation(), layer.polygons[1].orientation()) << layer.z;
        }
    }
}

// The gap between the loose ends is 8 mm, which is below the 10 mm limit for joining ends, so the
// chain gets closed. The top plane is 350 + 46 * 100 = 4950, still inside the box, so every layer
// has a cut.
TEST_F(SlicerTest, CubeWithAMissingSideIsStitchedClosed)
{
    Mesh& mesh = newMesh();
    test::addBox(mesh, Point3(0, 0, 0), Point3(8000, 8000, 5000), 2); // no front side
    mesh.finish();
    const std::unique_ptr<Slicer> slicer = sliceFixed(mesh, 100, 48);
    for (const SlicerLayer& layer : slicer->layers)
    {
        expectSquare(layer.polygons, Point(0, 0), Point(8000, 8000), "z " + std::to_string(layer.z));
        EXPECT_TRUE(layer.open_polylines.empty());
    }

    // Surface mode skips the wide pass: the three sides stay one open chain.
    mesh.settings.add("magic_mesh_surface_mode", "surface");
    const std::unique_ptr<Slicer> surface = sliceFixed(mesh, 100, 48);
    for (const SlicerLayer& layer : surface->layers)
    {
        EXPECT_TRUE(layer.polygons.empty());
        ASSERT_EQ(layer.open_polylines.size(), 1U);
        // Counter-clockwise from the right side round to the left side.
        EXPECT_EQ(layer.open_polylines[0].front(), Point(8000, 0));
        EXPECT_EQ(layer.open_polylines[0].back(), Point(0, 0));
    }
}

// In this mode the same three-sided chain has to appear twice: closed as an outline and, unchanged
// in number, as an open polyline.
TEST_F(SlicerTest, KeepOpenPolygonsAlsoMakesOutlinesOfOpenChains)
{
    Mesh& mesh = newMesh();
    test::addBox(mesh, Point3(0, 0, 0), Point3(8000, 8000, 5000), 2);
    mesh.finish();
    mesh.settings.add("magic_mesh_surface_mode", "both");
    mesh.settings.add("meshfix_keep_open_polygons", "true");
    const std::unique_ptr<Slicer> slicer = sliceFixed(mesh, 100, 10);
    for (const SlicerLayer& layer : slicer->layers)
    {
        expectSquare(layer.polygons, Point(0, 0), Point(8000, 8000), "z " + std::to_string(layer.z));
        EXPECT_EQ(layer.open_polylines.size(), 1U);
    }
}

TEST_F(SlicerTest, SameResultOnOneAndManyThreads)
{
    const LoopsOnEveryThread every_thread;
    Mesh& mesh = newMesh();
    // Fine enough (24576 faces) to be cut on several threads.
    test::addTorus(mesh, Point3(0, 0, 5000), 20000, 5000, 256, 48);
    mesh.finish();
    // The thread count set through OpenMP outlasts this test, so the old value is kept here and
    // put back at the end.
    const int threads_before = omp_get_max_threads();
    omp_set_num_threads(1);
    const std::unique_ptr<Slicer> serial = sliceFixed(mesh, 100, 100);
    // 7 threads: layer ranges of uneven length.
    for (const int threads : {4, 7})
    {
        omp_set_num_threads(threads);
        const std::unique_ptr<Slicer> parallel = sliceFixed(mesh, 100, 100);
        for (size_t layer_nr = 0; layer_nr < 100; ++layer_nr)
        {
            const SlicerLayer& one = serial->layers[layer_nr];
            const SlicerLayer& many = parallel->layers[layer_nr];
            // Compares the raw paths, so the order of the polygons and the starting point of each
            // must match too, not just their shape.
            EXPECT_EQ(one.polygons.paths, many.polygons.paths) << layer_nr << " on " << threads;
            ASSERT_EQ(one.segments.size(), many.segments.size()) << layer_nr << " on " << threads;
            for (size_t segment_idx = 0; segment_idx < one.segments.size(); ++segment_idx)
            {
                EXPECT_EQ(one.segments[segment_idx].face_index, many.segments[segment_idx].face_index);
                EXPECT_EQ(one.segments[segment_idx].start, many.segments[segment_idx].start);
            }
        }
    }
    omp_set_num_threads(threads_before);
}

// Broken input: the slicer must finish and keep its results inside the mesh's box.
TEST_F(SlicerTest, BrokenMeshesNeitherCrashNorHang)
{
    struct Case
    {
        const char* name;
        // A plain function pointer is enough because the lambdas capture nothing; whatever a case
        // needs must be built inside it from the mesh.
        void (*build)(Mesh&);
    };
    const Case cases[] = {
        {"degenerate triangles",
         [](Mesh& mesh)
         {
             test::addBox(mesh, Point3(0, 0, 0), Point3(8000, 8000, 3000));
             Point3 a(0, 0, 0), b(4000, 4000, 1500), c(8000, 8000, 3000); // collinear
             mesh.addFace(a, b, c);
             Point3 d(100, 100, 100), e(101, 100, 100), f(100, 100, 2900); // a sliver thinner than the merge grid
             mesh.addFace(d, e, f);
         }},
        {"open edges",
         [](Mesh& mesh)
         {
             test::addBox(mesh, Point3(0, 0, 0), Point3(8000, 8000, 3000), 3);
             mesh.faces.erase(mesh.faces.begin() + 6); // half of the left side too
         }},
        {"non-manifold edges",
         [](Mesh& mesh)
         {
             // The vertical edge at x = y = 5000 belongs to all three boxes, so more than two
             // faces meet there and the way on from one face to the next is ambiguous. This case
             // also has the largest extent, 10000, which sets the upper bounds checked below.
             test::addBox(mesh, Point3(0, 0, 0), Point3(5000, 5000, 3000));
             test::addBox(mesh, Point3(5000, 5000, 0), Point3(10000, 10000, 3000));
             test::addBox(mesh, Point3(5000, 0, 0), Point3(9000, 5000, 3000));
         }},
        {"duplicate faces",
         [](Mesh& mesh)
         {
             test::addBox(mesh, Point3(0, 0, 0), Point3(8000, 8000, 3000));
             test::addBox(mesh, Point3(0, 0, 0), Point3(8000, 8000, 3000));
         }},
        {"triangle soup",
         [](Mesh& mesh)
         {
             // The fixed seed keeps the soup the same from run to run, so a failure can be
             // repeated. Another compiler may build other triangles, as the order in which the
             // three constructor arguments are drawn is unspecified.
             std::mt19937 random(17);
             std::uniform_int_distribution<coord_t> coordinate(0, 8000);
             std::uniform_int_distribution<coord_t> height(0, 3000);
             for (int i = 0; i < 300; ++i)
             {
                 Point3 a(coordinate(random), coordinate(random), height(random));
                 Point3 b(coordinate(random), coordinate(random), height(random));
                 Point3 c(coordinate(random), coordinate(random), height(random));
                 mesh.addFace(a, b, c);
             }
         }},
    };
    for (const Case& c : cases)
    {
        // Both stitching modes have to cope with each case. The mesh is built anew every time, so
        // nothing carries over from the previous run.
        for (const char* extensive : {"false", "true"})
        {
            Mesh mesh(group().settings);
            mesh.settings.add("meshfix_extensive_stitching", extensive);
            mesh.settings.add("meshfix_keep_open_polygons", "true");
            c.build(mesh);
            // Faces removed by hand leave stale vertex face lists; finish() links what is left.
            for (MeshVertex& vertex : mesh.vertices)
            {
                vertex.connected_faces.clear();
            }
            // Erasing a face moves the later ones down by one, so former face 7 is now face 6 and
            // the stored indices no longer fit. The lists are refilled from the faces themselves,
            // after clearing to avoid double entries and before finish() uses them.
            for (uint32_t face_idx = 0; face_idx < mesh.faces.size(); ++face_idx)
            {
                for (const int32_t vertex_idx : mesh.faces[face_idx].vertex_index)
                {
                    mesh.vertices[vertex_idx].connected_faces.push_back(face_idx);
                }
            }
            mesh.finish();
            const std::unique_ptr<Slicer> slicer = sliceFixed(mesh, 100, 32);
            for (const SlicerLayer& layer : slicer->layers)
            {
                // Layers without outlines have no box to compare. They do occur here: the last of
                // the 32 planes is at 3350, above the height of 3000.
                if (layer.polygons.empty())
                {
                    continue;
                }
                const AABB box(layer.polygons);
                // One micrometre of slack covers the rounding of crossing points.
                EXPECT_GE(box.min.X, -1) << c.name;
                EXPECT_LE(box.max.X, 10001) << c.name;
                EXPECT_GE(box.min.Y, -1) << c.name;
                EXPECT_LE(box.max.Y, 10001) << c.name;
            }
        }
    }
}

TEST_F(SlicerTest, OffsetsAndSize)
{
    Mesh mesh(group().settings);
    test::addBox(mesh, Point3(0, 0, 0), Point3(8000, 8000, 1000));
    test::addBox(mesh, Point3(20000, 0, 0), Point3(20200, 200, 1000)); // perimeter 0.8 mm
    mesh.finish();
    mesh.settings.add("xy_offset_layer_0", "0.5");
    // The size check has to come before the widening: with 0.5 mm added on each side the small box
    // would measure 1.2 mm and have a perimeter of 4.8 mm, enough to be kept.
    const std::unique_ptr<Slicer> slicer = sliceFixed(mesh, 100, 3);
    // The small box is below the 1 mm minimum circumference; only layer 0 is widened.
    expectSquare(slicer->layers[0].polygons, Point(-500, -500), Point(8500, 8500), "layer 0");
    expectSquare(slicer->layers[1].polygons, Point(0, 0), Point(8000, 8000), "layer 1");

    // With the minimum at 0 the small box survives in layer 0, which still uses its own offset of
    // +0.5. Layer 1 uses -0.5, and 500 um off each side is more than a box of 200 um has.
    mesh.settings.add("minimum_polygon_circumference", "0");
    mesh.settings.add("xy_offset", "-0.5");
    const std::unique_ptr<Slicer> kept = sliceFixed(mesh, 100, 3);
    EXPECT_EQ(kept->layers[0].polygons.size(), 2U);
    // The inward offset removes the small box and shrinks the large one.
    expectSquare(kept->layers[1].polygons, Point(500, 500), Point(7500, 7500), "layer 1 shrunk");
    EXPECT_EQ(mesh.getAABB().min.x, 500); // the box was shrunk by xy_offset as well
}

// Each EXPECT_DEATH runs its statement in a child process and searches the error output for the
// pattern, so the test itself goes on afterwards. The pattern is a regular expression, hence the
// escaped parentheses. The second call offers one adaptive entry for two layers, which must be
// refused before the missing entry is read.
TEST_F(SlicerTest, DeathOnZeroLayersAndShortAdaptiveList)
{
    Mesh mesh(group().settings);
    EXPECT_DEATH(sliceFixed(mesh, 100, 0), "slice_layer_count > 0");
    std::vector<AdaptiveLayer> too_short(1, AdaptiveLayer(100));
    EXPECT_DEATH(Slicer(&mesh, 100, 2, true, &too_short), "adaptive_layers->size\\(\\) >= layers.size\\(\\)");
}

} // namespace lamira
