/*
 * Tree support on layers filled by hand: branches from single overhangs, merging, pruning over the
 * model, resting on a ledge, the machine's exclusion ring, the area tables and degenerate settings.
 */
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <omp.h>
#include <string>
#include <utility>
#include <vector>

#include "TreeSupport.h"
#include "TreeSupportInnerGuides.h"
#include "support.h"
#include "tests/SupportFixture.h"
#include "utils/AABB3D.h"
#include "utils/polygonUtils.h"

namespace lamira
{

namespace
{

/// Where the fixtures stand: the middle of the default 200 x 200 mm plate.
constexpr coord_t o = 100000;

/// The distance from p to the nearest point of area (0 inside it).
double distanceTo(const Polygons& area, const Point& p)
{
    if (area.inside(p, true))
    {
        return 0;
    }
    const ClosestPolygonPoint closest = PolygonUtils::findClosest(p, area);
    return static_cast<double>(length(closest.p() - p));
}

double partsArea(const SupportLayer& layer)
{
    double area = 0;
    for (const SupportInfillPart& part : layer.support_infill_parts)
    {
        area += part.outline.area();
    }
    return area;
}

Polygons partsOutline(const SupportLayer& layer)
{
    Polygons outline;
    for (const SupportInfillPart& part : layer.support_infill_parts)
    {
        outline.add(part.outline);
    }
    return outline;
}

/// Whether two rows of areas hold the same points in the same order.
bool samePaths(const std::vector<Polygons>& a, const std::vector<Polygons>& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const Polygons& x, const Polygons& y) { return x.paths == y.paths; });
}

/// Restores the OpenMP thread count at the end of its scope, also when an assertion leaves the test early.
class KeepThreadCount
{
  public:
    KeepThreadCount() : previous(omp_get_max_threads()) {}
    ~KeepThreadCount() { omp_set_num_threads(previous); }
    KeepThreadCount(const KeepThreadCount&) = delete;
    KeepThreadCount& operator=(const KeepThreadCount&) = delete;

  private:
    const int previous;
};

} // namespace

class TreeSupportTest : public SupportFixture
{
  protected:
    std::vector<TreeSupport::NodeSet> layer_nodes;

    void SetUp() override
    {
        SupportFixture::SetUp();
        set("support_enable", "false");
        set("support_tree_enable", "true");
    }

    void TearDown() override
    {
        TreeSupport::freeNodes(layer_nodes);
        SupportFixture::TearDown();
    }

    /// The store with every mesh's box taken from its layers, and the overhangs detected.
    SliceDataStorage& prepare()
    {
        SliceDataStorage& store = makeStorage();
        for (size_t mesh_idx = 0; mesh_idx < store.meshes.size(); mesh_idx++)
        {
            Polygons all;
            for (const Polygons& layer : mesh_layers[mesh_idx])
            {
                all.add(layer);
            }
            const AABB box(all);
            store.meshes[mesh_idx].bounding_box =
                AABB3D(Point3(box.min.X, box.min.Y, 0), Point3(box.max.X, box.max.Y, 200 * layer_count));
        }
        AreaSupport::generateOverhangAreas(store);
        return store;
    }

    /// The whole generator.
    void run()
    {
        SliceDataStorage& store = prepare();
        TreeSupport(store).generateSupportAreas(store);
    }

    /// Contact points and dropping only; the nodes stay in layer_nodes.
    void drop()
    {
        SliceDataStorage& store = prepare();
        TreeSupport generator(store);
        TreeSupport::AreaTable collision, avoidance;
        TreeInnerGuides inner_guide;
        generator.branchAreas(store, collision, avoidance, inner_guide);
        layer_nodes.assign(store.support.supportLayers.size(), TreeSupport::NodeSet());
        for (const SliceMeshStorage& mesh : store.meshes)
        {
            generator.generateContactPoints(mesh, layer_nodes, collision[0]);
        }
        generator.dropNodes(layer_nodes, collision, avoidance, inner_guide);
    }

    /// A square of side (um) with its lower left corner at (x, y) on layers first to last of the mesh.
    void addSquare(size_t mesh_idx, coord_t x, coord_t y, coord_t side, unsigned int first, unsigned int last)
    {
        addArea(mesh_idx, first, last, rectangle(x, y, x + side, y + side));
    }

    const SupportLayer& layer(size_t layer_nr) const { return storage->support.supportLayers[layer_nr]; }
};

// One small floating overhang beside a column: one contact point 2 layers under it (top distance
// 0.2 mm plus one layer) and one node on every layer down to the plate, always clear of the column.
TEST_F(TreeSupportTest, OneOverhangGivesOneBranchToThePlate)
{
    const size_t mesh = addMesh(30);
    addSquare(mesh, o, o, 10000, 0, 29);               // the column
    addSquare(mesh, o + 13000, o + 4700, 600, 20, 24); // the overhang, 3 mm beside it
    drop();
    const Polygons column = rectangle(o, o, o + 10000, o + 10000);
    for (size_t layer_nr = 19; layer_nr < layer_nodes.size(); layer_nr++)
    {
        EXPECT_TRUE(layer_nodes[layer_nr].empty()) << layer_nr;
    }
    for (size_t layer_nr = 0; layer_nr <= 18; layer_nr++)
    {
        ASSERT_EQ(layer_nodes[layer_nr].size(), 1u) << layer_nr;
        const TreeSupport::Node& node = **layer_nodes[layer_nr].begin();
        EXPECT_EQ(node.tip_distance, 18 - layer_nr);
        EXPECT_TRUE(node.reaches_plate) << layer_nr;
        EXPECT_GE(distanceTo(column, node.position), 700.0) << layer_nr; // support_xy_distance
        if (layer_nr < 18)
        {
            // Each node hangs from the one above it and moved at most tan(40 deg) x 0.2 mm.
            const TreeSupport::Node& above = **layer_nodes[layer_nr + 1].begin();
            EXPECT_EQ(node.parent, &above);
        }
    }

    // Drawn: roof at the contact point, support infill on the layers below, none inside the column.
    TreeSupport::freeNodes(layer_nodes);
    removeMeshes();
    const size_t again = addMesh(30);
    addSquare(again, o, o, 10000, 0, 29);
    addSquare(again, o + 13000, o + 4700, 600, 20, 24);
    run();
    EXPECT_TRUE(storage->support.generated);
    EXPECT_FALSE(layer(18).support_roof.empty());
    for (size_t layer_nr = 0; layer_nr < 18; layer_nr++)
    {
        EXPECT_GT(partsArea(layer(layer_nr)), 0.0) << layer_nr;
        EXPECT_LT(partsOutline(layer(layer_nr)).intersection(column).area(), 1.0) << layer_nr;
    }
    EXPECT_EQ(storage->support.max_filled_layer_nr, 18);
}

// Two overhangs 2 mm apart: their branches lean towards each other and merge into one.
TEST_F(TreeSupportTest, TwoNearbyPointsMerge)
{
    const size_t mesh = addMesh(30);
    addSquare(mesh, o, o, 600, 20, 24);
    addSquare(mesh, o + 2000, o, 600, 20, 24);
    drop();
    EXPECT_EQ(layer_nodes[18].size(), 2u);
    EXPECT_EQ(layer_nodes[0].size(), 1u);
    for (size_t layer_nr = 0; layer_nr < 18; layer_nr++)
    {
        EXPECT_LE(layer_nodes[layer_nr].size(), layer_nodes[layer_nr + 1].size()) << layer_nr;
    }
    const TreeSupport::Node& bottom = **layer_nodes[0].begin();
    EXPECT_NEAR(static_cast<double>(bottom.position.X), o + 1300.0, 300.0); // between the two
}

// The drawn size of a lone branch per layer, worked out by hand: a decagon of radius 1 mm has
// 5 x sin 36 deg = 2.938926 mm2. Over the 5 tip layers (1 mm / 0.2 mm) the decagon is squeezed to a
// fraction (d + 1) / 5 of that, d layers below the tip; below them it widens by sin 5 deg x 0.2 mm =
// 0.0174311 mm per layer: 13 layers further down (d = 18) it is 1.226605 mm wide, 4.421790 mm2.
TEST_F(TreeSupportTest, BranchCircleSizesPerLayer)
{
    set("support_roof_enable", "false");
    const size_t mesh = addMesh(30);
    addSquare(mesh, o, o, 600, 20, 24); // contact point on layer 18
    run();
    struct Row
    {
        size_t layer_nr;
        double area_mm2;
    };
    const Row rows[] = {{16, 1.763356}, {14, 2.938926}, {13, 2.938926}, {8, 3.473539}, {0, 4.421790}};
    for (const Row& row : rows)
    {
        ASSERT_EQ(layer(row.layer_nr).support_infill_parts.size(), 1u) << row.layer_nr;
        EXPECT_NEAR(partsArea(layer(row.layer_nr)) / 1e6, row.area_mm2, row.area_mm2 * 0.005) << row.layer_nr;
    }
    EXPECT_NEAR(layer(18).support_roof.area() / 1e6, 0.587785, 0.587785 * 0.01) << "the tip: a fifth";
    EXPECT_TRUE(layer(18).support_infill_parts.empty());
}

// Two branches 2 mm apart whose tips are 5 layers apart (contact points on layers 18 and 13) join
// into one; below the join the branch keeps the distance to the higher tip, so it is as thick as the
// thicker of the two, whichever side that one is on.
TEST_F(TreeSupportTest, MergedBranchKeepsTheLongerBranch)
{
    for (const bool higher_left : {true, false})
    {
        removeMeshes();
        const size_t mesh = addMesh(30);
        addSquare(mesh, higher_left ? o : o + 2000, o, 600, 20, 24);
        addSquare(mesh, higher_left ? o + 2000 : o, o, 600, 15, 19);
        drop();
        EXPECT_EQ(layer_nodes[13].size(), 2u) << higher_left;
        for (size_t layer_nr = 0; layer_nr <= 18; layer_nr++)
        {
            unsigned int longest = 0;
            for (const TreeSupport::Node* node : layer_nodes[layer_nr])
            {
                longest = std::max(longest, node->tip_distance);
            }
            EXPECT_EQ(longest, 18 - layer_nr) << higher_left << " layer " << layer_nr;
        }
        ASSERT_EQ(layer_nodes[0].size(), 1u) << higher_left;
        EXPECT_EQ((*layer_nodes[0].begin())->tip_distance, 18u) << higher_left;
        TreeSupport::freeNodes(layer_nodes);
    }
}

// Every node of every branch hangs from a contact point right under an overhang: walking up the
// parents from any node ends at a node without parent that lies in the overhang two layers above it
// (top distance 0.2 mm plus one layer). Overhangs of several sizes beside and over a column.
TEST_F(TreeSupportTest, NoBranchWithoutAnOverhangAboveIt)
{
    const size_t mesh = addMesh(40);
    addSquare(mesh, o, o, 8000, 0, 39);                                         // the column
    addArea(mesh, 20, 24, rectangle(o - 6000, o, o, o + 3000));                 // a ledge off the column
    addSquare(mesh, o + 12000, o + 2000, 600, 30, 34);                          // a floating speck
    addArea(mesh, 36, 39, rectangle(o - 4000, o - 4000, o + 12000, o + 12000)); // a roof over everything
    drop();
    const std::vector<Polygons>& overhangs = storage->meshes[0].overhang_areas;
    size_t nodes = 0;
    for (size_t layer_nr = 0; layer_nr < layer_nodes.size(); layer_nr++)
    {
        for (const TreeSupport::Node* node : layer_nodes[layer_nr])
        {
            nodes++;
            size_t tip_layer = layer_nr;
            while (node->parent != nullptr)
            {
                node = node->parent;
                tip_layer++;
            }
            ASSERT_LT(tip_layer + 2, overhangs.size()) << layer_nr;
            EXPECT_TRUE(overhangs[tip_layer + 2].offset(10).inside(node->position, true))
                << "a branch through layer " << layer_nr << " from a tip on layer " << tip_layer;
        }
    }
    EXPECT_GT(nodes, 100u);
}

/// A wide block (layers 0-9) and a small overhang (layers 20-24) right over it.
class TreeSupportOverModelTest : public TreeSupportTest
{
  protected:
    void addBlockAndOverhang(coord_t overhang_x)
    {
        const size_t mesh = addMesh(30);
        addArea(mesh, 0, 9, rectangle(o, o, o + 20000, o + 10000));
        addSquare(mesh, overhang_x, o + 4700, 600, 20, 24);
    }
};

// Build plate only: the branch over the middle of the block cannot reach the plate and is removed
// up to its contact point, so nothing is drawn.
TEST_F(TreeSupportOverModelTest, BuildPlateOnlyGivesNoBranch)
{
    set("support_type", "buildplate");
    addBlockAndOverhang(o + 9700);
    run();
    EXPECT_TRUE(storage->support.generated);
    for (size_t layer_nr = 0; layer_nr < 30; layer_nr++)
    {
        EXPECT_TRUE(layer(layer_nr).support_infill_parts.empty()) << layer_nr;
        EXPECT_TRUE(layer(layer_nr).support_roof.empty()) << layer_nr;
    }
}

// Support everywhere, branches that barely move (10 degrees) and 4 mm thick: a point over the edge
// of the block cannot get out to the plate; its branch rests on the block: support on every layer
// between the block and the overhang, none drawn into the block. Build plate only removes it.
TEST_F(TreeSupportOverModelTest, PointOverALedgeRestsOnTheModel)
{
    set("support_tree_angle", "10");
    set("support_tree_branch_diameter", "4");
    set("support_xy_distance", "0.3");
    addBlockAndOverhang(o + 19000);
    run();
    const Polygons block = rectangle(o, o, o + 20000, o + 10000);
    for (size_t layer_nr = 11; layer_nr < 18; layer_nr++)
    {
        EXPECT_GT(partsArea(layer(layer_nr)), 0.0) << layer_nr;
    }
    for (size_t layer_nr = 0; layer_nr <= 9; layer_nr++)
    {
        EXPECT_LT(partsOutline(layer(layer_nr)).intersection(block).area(), 1.0) << layer_nr;
    }

    set("support_type", "buildplate");
    removeMeshes();
    addBlockAndOverhang(o + 19000);
    run();
    for (size_t layer_nr = 0; layer_nr < 30; layer_nr++)
    {
        EXPECT_TRUE(layer(layer_nr).support_infill_parts.empty()) << layer_nr;
    }
}

// Pruning a branch into which others were merged removes (and frees) every node once: many
// overhangs close together over the block, with build plate only.
TEST_F(TreeSupportOverModelTest, PrunedMergedBranchesLeaveNoNode)
{
    set("support_type", "buildplate");
    const size_t mesh = addMesh(30);
    addArea(mesh, 0, 9, rectangle(o, o, o + 20000, o + 10000));
    addArea(mesh, 20, 24, rectangle(o + 7000, o + 3000, o + 13000, o + 7000));
    drop();
    for (size_t layer_nr = 0; layer_nr < layer_nodes.size(); layer_nr++)
    {
        EXPECT_TRUE(layer_nodes[layer_nr].empty()) << layer_nr;
    }
}

// A layer with many branch circles (a 40 x 30 grid at 1 mm, a 10 x 10 mm gap in the middle) drawn into
// the roof: the same area as all circles united at once, one outline with one hole, on the layer of
// the nodes only. The squares of circles are united by several threads on 4 threads: the roof is the
// same, point for point, as on one.
TEST_F(TreeSupportTest, ManyCirclesUniteLikeOneUnion)
{
    const size_t mesh = addMesh(3);
    addSquare(mesh, o - 50000, o - 50000, 1000, 0, 2); // far away
    const KeepThreadCount keep_thread_count;
    std::vector<Polygons> roofs;
    Polygons circles;
    for (const int threads : {1, 4})
    {
        omp_set_num_threads(threads);
        SliceDataStorage& store = prepare();
        TreeSupport generator(store);
        TreeSupport::freeNodes(layer_nodes);
        layer_nodes.assign(3, TreeSupport::NodeSet());
        circles.clear();
        for (coord_t i = 0; i < 40; i++)
        {
            for (coord_t j = 0; j < 30; j++)
            {
                if (i >= 15 && i < 25 && j >= 10 && j < 20)
                {
                    continue;
                }
                // Far below the tip (5 tip layers): full decagons of 1 mm radius, 5 layers further down.
                const Point centre(o + i * 1000, o + j * 1000);
                layer_nodes[1].insert(generator.createNode(10, centre, false, 0, true, nullptr));
                Polygon circle;
                for (int corner = 0; corner < 10; corner++)
                {
                    const double angle = 2 * M_PI * corner / 10;
                    const double radius = 1000 * (1 + 5 * std::sin(5 * M_PI / 180) * 0.2);
                    circle.add(centre + Point(static_cast<coord_t>(std::cos(angle) * radius),
                                              static_cast<coord_t>(std::sin(angle) * radius)));
                }
                circles.add(circle);
            }
        }
        ASSERT_GE(layer_nodes[1].size(), 1000u);
        generator.drawCircles(store, layer_nodes, TreeSupport::AreaTable());
        EXPECT_TRUE(layer(0).support_roof.empty());
        EXPECT_TRUE(layer(2).support_roof.empty());
        roofs.push_back(layer(1).support_roof);
    }
    const Polygons reference = circles.unionPolygons();
    ASSERT_EQ(reference.size(), 2u);
    EXPECT_EQ(roofs[0].size(), 2u);
    EXPECT_NEAR(roofs[0].area(), reference.area(), reference.area() * 1e-5);
    const double differing = roofs[0].difference(reference).area() + reference.difference(roofs[0]).area();
    EXPECT_LT(differing, reference.area() * 1e-5);
    EXPECT_EQ(roofs[0].paths, roofs[1].paths);
}

// Tree support off for the group and every mesh: nothing changes, not even the generated flag.
// On for the group only: no node, but every layer's roof is re-united and kept clear of the model.
TEST_F(TreeSupportTest, EnablingByGroupAndMesh)
{
    set("support_tree_enable", "false");
    const size_t mesh = addMesh(10);
    addSquare(mesh, o, o, 10000, 0, 9);
    SliceDataStorage& store = prepare();
    const Polygons roofs = rectangle(o + 20000, o, o + 25000, o + 5000).unionPolygons(); // one polygon
    Polygons overlapping = rectangle(o + 20000, o, o + 23000, o + 5000);
    overlapping.add(rectangle(o + 22000, o, o + 25000, o + 5000));
    store.support.supportLayers[3].support_roof = overlapping;
    TreeSupport(store).generateSupportAreas(store);
    EXPECT_FALSE(store.support.generated);
    EXPECT_EQ(store.support.supportLayers[3].support_roof.size(), 2u);

    set("support_tree_enable", "true");
    meshSettings(mesh).add("support_tree_enable", "false");
    TreeSupport(store).generateSupportAreas(store);
    EXPECT_TRUE(store.support.generated);
    ASSERT_EQ(store.support.supportLayers[3].support_roof.size(), 1u);
    EXPECT_NEAR(store.support.supportLayers[3].support_roof.area(), roofs.area(), 1.0);
    EXPECT_EQ(store.support.max_filled_layer_nr, 3);
}

// The ring outside the usable plate: from the plate's border (adhesion none) or the border shrunk by
// the brim (10 lines of 0.4 mm), 1 m wide; an elliptic plate's ring starts at the ellipse.
TEST_F(TreeSupportTest, MachineExclusionRing)
{
    struct Case
    {
        const char* shape;
        const char* adhesion;
        Point free;     // a point branches may use
        Point excluded; // a point in the ring
    };
    const Case cases[] = {
        {"rectangular", "none", Point(500, 500), Point(-500, o)},
        {"rectangular", "none", Point(o, 199500), Point(o, 200500)},
        {"rectangular", "brim", Point(4500, o), Point(3500, o)},
        {"elliptic", "none", Point(500, o), Point(5000, 5000)},
    };
    addMesh(1);
    for (const Case& test_case : cases)
    {
        set("machine_shape", test_case.shape);
        set("adhesion_type", test_case.adhesion);
        set("brim_line_count", "10");
        SliceDataStorage& store = makeStorage();
        const TreeSupport generator(store);
        const Polygons& ring = generator.machineExclusionArea();
        EXPECT_FALSE(ring.inside(test_case.free)) << test_case.shape << " " << test_case.adhesion;
        EXPECT_TRUE(ring.inside(test_case.excluded)) << test_case.shape << " " << test_case.adhesion;
        EXPECT_TRUE(ring.inside(Point(-900000, o))) << "the ring reaches 1 m beyond the border";
    }
}

// The area tables: a column on layers 0 to 4 of 10 and a small floating square on layer 9, the highest
// overhang. The lean tables hold the same areas as the full ones wherever they hold any, on every layer
// below that overhang; above it no node lies, and step 0's avoidance and guide are empty there. The
// collision grows by one resolution per step; avoidance contains collision.
TEST_F(TreeSupportTest, CollisionAndAvoidanceTables)
{
    const size_t mesh = addMesh(10);
    addSquare(mesh, o, o, 10000, 0, 4);
    addSquare(mesh, o + 40000, o + 40000, 2000, 9, 9);
    SliceDataStorage& store = prepare();
    const TreeSupport generator(store);
    TreeSupport::AreaTable collision, avoidance;
    generator.collisionAreas(store, collision);
    generator.propagateCollisionAreas(store, collision, avoidance);
    // 1 mm radius widening by sin(5 deg) x 0.2 mm per layer over 10 layers: 1174 um, in 0.4 mm steps.
    ASSERT_EQ(collision.size(), 4u);
    ASSERT_EQ(avoidance.size(), 4u);
    for (size_t step = 0; step < collision.size(); step++)
    {
        const double distance = 700.0 + 400.0 * static_cast<double>(step); // xy distance + radius
        const double grown = 10000.0 * 10000.0 + 4 * 10000.0 * distance + M_PI * distance * distance;
        EXPECT_NEAR(collision[step][2].area() - collision[step][7].area(), grown, grown * 0.002)
            << "column grown by xy distance and radius, step " << step;
        // The ring outside the plate (adhesion none) grows into the plate by the same distance.
        const coord_t reach = static_cast<coord_t>(distance);
        EXPECT_TRUE(collision[step][7].inside(Point(reach - 100, o))) << step;
        EXPECT_FALSE(collision[step][7].inside(Point(reach + 100, o))) << step;
        for (size_t layer_nr = 0; layer_nr < 10; layer_nr++)
        {
            EXPECT_LT(collision[step][layer_nr].difference(avoidance[step][layer_nr]).area(), 1.0);
        }
        // Above the column the avoidance shrinks by tan(40 deg) x 0.2 mm = 167 um per layer.
        EXPECT_GT(avoidance[step][5].area(), avoidance[step][6].area());
    }

    TreeSupport::AreaTable lean_collision, lean_avoidance;
    TreeInnerGuides lean_guide;
    generator.branchAreas(store, lean_collision, lean_avoidance, lean_guide);
    ASSERT_EQ(lean_avoidance.size(), avoidance.size());
    ASSERT_EQ(lean_collision[0].size(), 10u);
    ASSERT_EQ(lean_avoidance[0].size(), 10u);
    const size_t node_layers = 9;
    for (size_t step = 0; step < avoidance.size(); step++)
    {
        const size_t length = lean_avoidance[step].size();
        EXPECT_LE(length, step == 0 ? 10u : node_layers) << step;
        EXPECT_FALSE(lean_guide.available(step, length)) << step;
        // Top down, as dropping asks: each request also makes the guides of the layers below it.
        for (size_t layer_nr = length; layer_nr-- > 0;)
        {
            ASSERT_TRUE(lean_guide.available(step, layer_nr)) << step << " " << layer_nr;
            const Polygons& lean = lean_guide.get(step, layer_nr);
            if (layer_nr >= node_layers)
            {
                EXPECT_TRUE(lean_avoidance[step][layer_nr].empty()) << step << " " << layer_nr;
                EXPECT_TRUE(lean.empty()) << step << " " << layer_nr;
                continue;
            }
            EXPECT_EQ(lean_avoidance[step][layer_nr].difference(avoidance[step][layer_nr]).area(), 0.0);
            EXPECT_EQ(avoidance[step][layer_nr].difference(lean_avoidance[step][layer_nr]).area(), 0.0);
            EXPECT_EQ(lean_avoidance[step][layer_nr].paths, avoidance[step][layer_nr].paths) << step << " " << layer_nr;
            const Polygons guide = avoidance[step][layer_nr].difference(collision[step][layer_nr]);
            EXPECT_NEAR(lean.area(), guide.area(), 1.0);
            EXPECT_EQ(lean.paths, guide.paths) << step << " " << layer_nr;
        }
    }
    EXPECT_EQ(lean_collision[0][3].area(), collision[0][3].area());
}

// The area tables, the contact points and the drawn support do not depend on the thread count: the
// avoidance rows with the collision tasks grown ahead of them, the inner guides made together per
// request, the contact search and the drawing of the layers run in other orders on 1 and 4 threads. A leg holds
// a slab, with a low block under the slab's end on which branches rest (support everywhere).
TEST_F(TreeSupportTest, SameAreasAndSupportOnEveryThreadCount)
{
    set("support_type", "everywhere");
    const size_t mesh = addMesh(40);
    addSquare(mesh, o, o, 10000, 0, 29);
    addArea(mesh, 0, 9, rectangle(o - 12000, o, o - 6000, o + 10000));
    addArea(mesh, 30, 39, rectangle(o - 14000, o - 4000, o + 20000, o + 14000));
    struct Result
    {
        TreeSupport::AreaTable collision, avoidance, inner_guide; //!< every inner guide, asked for bottom up
        std::vector<std::vector<std::pair<size_t, Point>>> contacts; //!< per layer (creation number, position)
        std::vector<Polygons> support, roof;
    };
    const KeepThreadCount keep_thread_count;
    std::vector<Result> results;
    for (const int threads : {1, 4})
    {
        omp_set_num_threads(threads);
        results.emplace_back();
        Result& result = results.back();
        SliceDataStorage& store = prepare();
        TreeSupport generator(store);
        TreeInnerGuides guides;
        generator.branchAreas(store, result.collision, result.avoidance, guides);
        for (size_t step = 0; step < result.avoidance.size(); step++)
        {
            result.inner_guide.emplace_back();
            for (size_t layer_nr = 0; guides.available(step, layer_nr); layer_nr++)
            {
                result.inner_guide.back().push_back(guides.get(step, layer_nr));
            }
            EXPECT_EQ(result.inner_guide.back().size(), result.avoidance[step].size()) << step;
        }
        std::vector<TreeSupport::NodeSet> contacts(40);
        generator.generateContactPoints(store.meshes[0], contacts, result.collision[0]);
        for (const TreeSupport::NodeSet& nodes : contacts)
        {
            result.contacts.emplace_back();
            for (const TreeSupport::Node* node : nodes)
            {
                result.contacts.back().emplace_back(node->id, node->position);
            }
        }
        TreeSupport::freeNodes(contacts);
        run();
        for (size_t layer_nr = 0; layer_nr < 40; layer_nr++)
        {
            result.support.push_back(partsOutline(layer(layer_nr)));
            result.roof.push_back(layer(layer_nr).support_roof);
        }
    }
    const Result& one = results[0];
    const Result& four = results[1];
    ASSERT_GE(one.avoidance.size(), 3u) << "several radius steps";
    size_t guides = 0;
    for (const std::vector<Polygons>& row : one.inner_guide)
    {
        guides += std::count_if(row.begin(), row.end(), [](const Polygons& guide) { return !guide.empty(); });
    }
    EXPECT_GT(guides, 16u) << "inner guides of more than two batches of layers";
    EXPECT_EQ(one.collision[0].size(), 40u);
    EXPECT_GT(one.contacts[28].size(), 50u) << "contact points under the slab, 2 layers below it";
    EXPECT_EQ(one.contacts, four.contacts) << "contact points made in the same order";
    for (size_t step = 0; step < one.avoidance.size(); step++)
    {
        EXPECT_EQ(one.collision[step].size(), four.collision[step].size()) << step;
        EXPECT_TRUE(samePaths(one.collision[step], four.collision[step])) << step;
        EXPECT_TRUE(samePaths(one.avoidance[step], four.avoidance[step])) << step;
        EXPECT_TRUE(samePaths(one.inner_guide[step], four.inner_guide[step])) << step;
    }
    size_t filled = 0;
    for (size_t layer_nr = 0; layer_nr < 40; layer_nr++)
    {
        filled += one.support[layer_nr].empty() ? 0 : 1;
    }
    EXPECT_TRUE(samePaths(one.support, four.support));
    EXPECT_TRUE(samePaths(one.roof, four.roof));
    EXPECT_GE(filled, 20u);
}

// Without an xy distance the thinnest branches' collision is the column itself, and the next radius
// step grows it by 0.4 mm with round corners; the lean tables hold the same polygons as the full ones.
TEST_F(TreeSupportTest, CollisionWithoutXyDistance)
{
    set("support_xy_distance", "0");
    const size_t mesh = addMesh(6);
    addSquare(mesh, o, o, 10000, 0, 2);
    addSquare(mesh, o + 40000, o + 40000, 2000, 5, 5);
    SliceDataStorage& store = prepare();
    const TreeSupport generator(store);
    TreeSupport::AreaTable collision, avoidance, lean_collision, lean_avoidance;
    generator.collisionAreas(store, collision);
    TreeInnerGuides guides;
    generator.branchAreas(store, lean_collision, lean_avoidance, guides);
    ASSERT_GE(collision.size(), 2u);
    const Polygons around = rectangle(o - 5000, o - 5000, o + 15000, o + 15000);
    const double grown = 10000.0 * 10000.0 + 4 * 10000.0 * 400.0 + M_PI * 400.0 * 400.0;
    for (size_t layer_nr = 0; layer_nr < 3; layer_nr++)
    {
        EXPECT_EQ(collision[0][layer_nr].intersection(around).area(), 10000.0 * 10000.0) << layer_nr;
        EXPECT_NEAR(collision[1][layer_nr].intersection(around).area(), grown, grown * 0.002) << layer_nr;
        EXPECT_EQ(lean_collision[0][layer_nr].paths, collision[0][layer_nr].paths) << layer_nr;
        ASSERT_TRUE(guides.available(1, layer_nr));
        const Polygons guide = lean_avoidance[1][layer_nr].difference(collision[1][layer_nr]);
        EXPECT_EQ(guides.get(1, layer_nr).paths, guide.paths) << layer_nr;
    }
}

// A branch angle of 0 moves nothing, so the column's avoidance reaches up through every layer; a
// resolution larger than twice the largest radius leaves one radius step.
TEST_F(TreeSupportTest, AvoidanceWithoutMovesAndASingleRadiusStep)
{
    set("support_tree_angle", "0");
    set("support_tree_collision_resolution", "10");
    const size_t mesh = addMesh(10);
    addSquare(mesh, o, o, 10000, 0, 0);
    SliceDataStorage& store = prepare();
    const TreeSupport generator(store);
    TreeSupport::AreaTable collision, avoidance;
    generator.collisionAreas(store, collision);
    generator.propagateCollisionAreas(store, collision, avoidance);
    ASSERT_EQ(collision.size(), 1u);
    const Polygons column_grown = rectangle(o, o, o + 10000, o + 10000).offset(700, ClipperLib::jtRound);
    for (size_t layer_nr = 0; layer_nr < 10; layer_nr++)
    {
        EXPECT_LT(column_grown.difference(avoidance[0][layer_nr]).area(), 100.0) << layer_nr;
    }
}

// Contact points: an overhang smaller than the grid spacing gets exactly one; with a top distance of
// 0 the overhang of layer n + 1 is touched on layer n; roof layers come from the roof height.
TEST_F(TreeSupportTest, ContactPoints)
{
    set("support_roof_enable", "true");
    set("support_roof_height", "0.6");
    set("support_top_distance", "0");
    const size_t mesh = addMesh(12);
    addSquare(mesh, o, o, 300, 8, 11);
    SliceDataStorage& store = prepare();
    TreeSupport generator(store);
    TreeSupport::AreaTable collision, avoidance;
    TreeInnerGuides inner_guide;
    generator.branchAreas(store, collision, avoidance, inner_guide);
    layer_nodes.assign(12, TreeSupport::NodeSet());
    generator.generateContactPoints(store.meshes[0], layer_nodes, collision[0]);
    for (size_t layer_nr = 0; layer_nr < 12; layer_nr++)
    {
        EXPECT_EQ(layer_nodes[layer_nr].size(), layer_nr == 7 ? 1u : 0u) << layer_nr;
    }
    const TreeSupport::Node& contact = **layer_nodes[7].begin();
    EXPECT_TRUE(rectangle(o, o, o + 300, o + 300).inside(contact.position, true));
    EXPECT_EQ(contact.roof_layers_left, 3);
    EXPECT_EQ(contact.tip_distance, 0u);
    EXPECT_EQ(contact.parent, nullptr);
}

// A large overhang gets one contact point per grid point inside it, about one per square millimetre.
TEST_F(TreeSupportTest, ContactPointsOnTheGrid)
{
    const size_t mesh = addMesh(12);
    addSquare(mesh, o, o, 10000, 8, 11);
    SliceDataStorage& store = prepare();
    TreeSupport generator(store);
    std::vector<TreeSupport::NodeSet> contacts(12);
    TreeSupport::AreaTable collision, avoidance;
    TreeInnerGuides inner_guide;
    generator.branchAreas(store, collision, avoidance, inner_guide);
    generator.generateContactPoints(store.meshes[0], contacts, collision[0]);
    EXPECT_NEAR(static_cast<double>(contacts[6].size()), 100.0, 25.0);
    for (const TreeSupport::Node* node : contacts[6])
    {
        EXPECT_TRUE(rectangle(o, o, o + 10000, o + 10000).inside(node->position, true));
    }
    TreeSupport::freeNodes(contacts);
}

// Degenerate settings end: no division by zero, no endless loop. A layer height of 0 counts as 1 um; a grid
// spacing of 0 gives one contact point per overhang; a skip height of 0 with bottoms still samples the bottom; a
// branch angle of 90 degrees moves without limit. A branch diameter below 2 um, a resolution of 0 or a negative
// grid spacing cannot be used: the process ends naming the setting.
TEST_F(TreeSupportTest, DegenerateSettings)
{
    struct Case
    {
        const char* key;
        const char* value;
        bool support_expected;
        bool generated;
    };
    const Case cases[] = {
        {"support_tree_branch_distance", "0", true, true},
        {"support_interface_skip_height", "0", true, true},
        {"support_tree_angle", "90", true, true},
        {"support_tree_branch_diameter_angle", "0", true, true},
    };
    set("support_bottom_enable", "true");
    for (const Case& test_case : cases)
    {
        removeMeshes();
        const std::string previous = group().get<std::string>(test_case.key);
        set(test_case.key, test_case.value);
        const size_t mesh = addMesh(20);
        addSquare(mesh, o, o, 3000, 0, 4);
        addSquare(mesh, o - 2000, o, 7000, 15, 19);
        run();
        bool any = false;
        for (size_t layer_nr = 0; layer_nr < 20; layer_nr++)
        {
            any = any || !layer(layer_nr).support_infill_parts.empty();
        }
        EXPECT_EQ(any, test_case.support_expected) << test_case.key << "=" << test_case.value;
        EXPECT_EQ(storage->support.generated, test_case.generated) << test_case.key;
        set(test_case.key, previous);
    }

    const std::pair<const char*, const char*> refused[] = {{"support_tree_branch_diameter", "0"},
                                                           {"support_tree_branch_diameter", "0.001"},
                                                           {"support_tree_collision_resolution", "0"},
                                                           {"support_tree_branch_distance", "-1"}};
    for (const auto& [key, value] : refused)
    {
        removeMeshes();
        const std::string previous = group().get<std::string>(key);
        set(key, value);
        const size_t mesh = addMesh(20);
        addSquare(mesh, o, o, 3000, 0, 4);
        addSquare(mesh, o - 2000, o, 7000, 15, 19);
        EXPECT_EXIT(run(), testing::ExitedWithCode(2), std::string("Setting '") + key + "' must hold") << key;
        set(key, previous);
    }

    // A layer height of 0 (which slicing rejects before support) counts as 1 um: the top distance
    // alone is then 200 layers, more than the model has, so no branch starts.
    removeMeshes();
    const size_t mesh = addMesh(20);
    addSquare(mesh, o, o, 3000, 0, 4);
    addSquare(mesh, o - 2000, o, 7000, 15, 19);
    SliceDataStorage& store = prepare();
    set("layer_height", "0");
    TreeSupport(store).generateSupportAreas(store);
    EXPECT_TRUE(store.support.generated);
    for (size_t layer_nr = 0; layer_nr < 20; layer_nr++)
    {
        EXPECT_TRUE(layer(layer_nr).support_infill_parts.empty()) << layer_nr;
    }
}

} // namespace lamira
