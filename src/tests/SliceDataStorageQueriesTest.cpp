/*
 * Exercises the queries on sliced data: which extruder trains a mesh or a whole mesh group uses,
 * over the print or on one layer, which outlines a layer has, what its innermost walls are, and
 * how areas are cut out of support infill. The fixture builds a chain of settings from scene to
 * mesh group to trains and meshes, and makes its slice the application's current one before a test
 * body runs. Tests override keys on a group, mesh or train, fill layers by hand and compare the
 * answers. No slicing takes place, so an area that a test does not store is empty. Coordinates are
 * in micrometres, while length settings are in millimetres.
 */
#include "sliceDataStorage.h"

#include <cmath>
#include <deque>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "Application.h"
#include "Slice.h"
#include "mesh.h"
#include "utils/polygonFixtures.h"

namespace lamira
{

namespace
{

using SettingValues = std::map<std::string, std::string>;

// The paths are copied as given, without a union or a change of winding, so later comparisons with
// squarePath can be exact. A hole therefore has to arrive already wound as a hole, which is what
// squareHolePath is used for.
Polygons polygonsOf(std::initializer_list<ClipperLib::Path> paths)
{
    Polygons result;
    for (const ClipperLib::Path& path : paths)
    {
        result.paths.push_back(path);
    }
    return result;
}

// Does the same for a single part. Nothing here checks that the paths form one connected area, so
// callers pass one outline, followed by its holes if it has them.
PolygonsPart partOf(std::initializer_list<ClipperLib::Path> paths)
{
    PolygonsPart result;
    for (const ClipperLib::Path& path : paths)
    {
        result.paths.push_back(path);
    }
    return result;
}

/// A layer part whose outline and printed outline are the square x0..x1 (0..1000 in Y).
SliceLayerPart squarePart(coord_t x0, coord_t x1)
{
    // Insets, skin and infill stay empty, so such a part has outlines but no printed features. A
    // test about extruder use has to add insets or other areas itself.
    SliceLayerPart part;
    part.outline = partOf({squarePath(x0, 0, x1, 1000)});
    part.print_outline = part.outline;
    return part;
}

/// Every extruder train with a true entry, as a list of numbers.
std::vector<unsigned int> marked(const std::vector<bool>& used)
{
    // Turns flags into numbers so that a failed comparison names the trains. Trailing false
    // entries leave no trace, so {true, false} and {true} both give {0} and the length of the flag
    // vector is not checked.
    std::vector<unsigned int> result;
    for (unsigned int extruder_nr = 0; extruder_nr < used.size(); ++extruder_nr)
    {
        if (used[extruder_nr])
        {
            result.push_back(extruder_nr);
        }
    }
    return result;
}

} // namespace

/*
 * A current job of one mesh group and six extruder trains; the global settings give every key the
 * queries read a value that prints nothing extra: extruder 0 prints the meshes, 1 the first support
 * layer, 2 the support infill, 3 support bottoms, 4 support roofs, 5 the adhesion.
 */
class SliceDataStorageQueriesTest : public testing::Test
{
  protected:
    // Train numbers in the test tables run from 0 to 5, so lowering this count would leave some of
    // the expected trains without an entry.
    static constexpr unsigned int extruder_count = 6;
    // One mesh group is created up front, because group() indexes mesh_groups[0] without a check.
    Slice slice{1};
    // A deque keeps references to its elements valid when more are appended at the end.
    // SliceMeshStorage is given the address of a Mesh from here, and tests add several meshes in a
    // row, so a vector could leave earlier addresses dangling when it grows.
    std::deque<Mesh> mesh_list;

    void SetUp() override
    {
        for (size_t extruder_nr = 0; extruder_nr < extruder_count; extruder_nr++)
        {
            slice.scene.extruders.emplace_back(extruder_nr, &slice.scene.settings);
            // Replaces the scene as parent, so that a train looks up missing keys in the mesh
            // group first and sees what a test adds through group().
            slice.scene.extruders.back().settings.setParent(&group());
            // This key is set on the train itself and is absent from the defaults below. A test
            // switches the blob on for one train by adding the key again, which replaces the
            // value.
            slice.scene.extruders.back().settings.add("prime_blob_enable", "false");
        }
        // Each helper feature gets a train of its own, so a number in an expected list tells which
        // feature marked it: 4 can only come from support roofs unless a test moves a mesh feature
        // there. As this is a map, a key listed twice would keep its first value.
        const SettingValues defaults = {
            {"machine_width", "220"},
            {"machine_depth", "220"},
            {"machine_height", "250"},
            {"machine_center_is_zero", "false"},
            {"prime_tower_enable", "false"},
            {"material_adhesion_tendency", "0"},
            {"adhesion_type", "skirt"},
            {"layer_height", "0.2"},
            {"layer_height_0", "0.3"},
            {"raft_airgap", "0.3"},
            {"layer_0_z_overlap", "0.15"},
            {"extruder_nr", "0"},
            {"infill_mesh", "false"},
            {"cutting_mesh", "false"},
            {"anti_overhang_mesh", "false"},
            {"support_mesh", "false"},
            {"magic_spiralize", "false"},
            {"magic_mesh_surface_mode", "normal"},
            {"wall_line_count", "2"},
            {"skin_outline_count", "1"},
            {"alternate_extra_perimeter", "false"},
            {"fill_perimeter_gaps", "nowhere"},
            {"fill_outline_gaps", "false"},
            {"infill_line_distance", "4"},
            {"top_layers", "6"},
            {"bottom_layers", "6"},
            {"roofing_layer_count", "0"},
            {"wall_0_extruder_nr", "0"},
            {"wall_x_extruder_nr", "0"},
            {"infill_extruder_nr", "0"},
            {"top_bottom_extruder_nr", "0"},
            {"roofing_extruder_nr", "0"},
            {"support_enable", "false"},
            {"support_tree_enable", "false"},
            {"support_roof_enable", "false"},
            {"support_bottom_enable", "false"},
            {"support_extruder_nr_layer_0", "1"},
            {"support_infill_extruder_nr", "2"},
            {"support_bottom_extruder_nr", "3"},
            {"support_roof_extruder_nr", "4"},
            {"adhesion_extruder_nr", "5"},
            {"meshfix_maximum_resolution", "0.01"},
            {"wall_line_width_0", "0.4"},
            {"wall_line_width_x", "0.4"},
            {"z_seam_x", "110"},
            {"z_seam_y", "220"},
            {"z_seam_relative", "false"},
        };
        for (const auto& [key, value] : defaults)
        {
            slice.scene.settings.add(key, value);
        }
        Application::getInstance().current_slice = &slice;
    }

    // The slice is a member of the fixture and is destroyed after this runs, so the application
    // must let go of the pointer here or it would dangle between tests.
    void TearDown() override { Application::getInstance().current_slice = nullptr; }

    Settings& group() { return slice.scene.mesh_groups[0].settings; }

    /// A mesh below the group's settings with its own values, spanning (0,0,0)-(2000,4000,6000).
    Mesh& newMesh(const SettingValues& own = {})
    {
        mesh_list.emplace_back();
        Mesh& mesh = mesh_list.back();
        mesh.settings.setParent(&group());
        for (const auto& [key, value] : own)
        {
            mesh.settings.add(key, value);
        }
        // One triangle is enough to give the mesh a box: a sets the minimum, b the largest X, and
        // c the largest Y and Z. The relative seam test depends on these numbers, so changing them
        // moves its expected point.
        Point3 a(0, 0, 0), b(2000, 0, 0), c(0, 4000, 6000);
        mesh.addFace(a, b, c);
        return mesh;
    }

    /// A store with one mesh of layer_count empty layers per entry of own_settings.
    void addMeshes(SliceDataStorage& storage, std::initializer_list<SettingValues> own_settings,
                   unsigned int layer_count = 3)
    {
        // The order of the entries is the order in storage.meshes, and tests use it as the index.
        // An empty entry {} gives a mesh that takes its values from the group and the scene.
        for (const SettingValues& own : own_settings)
        {
            storage.meshes.emplace_back(&newMesh(own), layer_count);
        }
    }
};

// A support mesh counts as printed although it makes no model features. A cutting mesh does not,
// yet getLayerOutlines still returns its outline, so the two queries cannot stand in for each
// other.
TEST_F(SliceDataStorageQueriesTest, IsPrintedUnlessAModifierMesh)
{
    const std::pair<SettingValues, bool> cases[] = {
        {{}, true},
        {{{"infill_mesh", "true"}}, false},
        {{{"cutting_mesh", "true"}}, false},
        {{{"anti_overhang_mesh", "true"}}, false},
        {{{"support_mesh", "true"}}, true},
    };
    for (const auto& [own, printed] : cases)
    {
        const SliceMeshStorage mesh(&newMesh(own), 1);
        EXPECT_EQ(mesh.isPrinted(), printed) << (own.empty() ? "plain" : own.begin()->first);
    }
}

// The settings are in millimetres and the hint in micrometres: 110 and 220 become (110000,
// 220000). In the relative case -1 and 0.5 are offsets of -1000 and 500 from the middle of the
// box, so (1000, 2000) becomes (0, 2500).
TEST_F(SliceDataStorageQueriesTest, ZSeamHintIsAbsoluteOrRelativeToTheMeshBox)
{
    const SliceMeshStorage absolute(&newMesh(), 1);
    EXPECT_EQ(absolute.getZSeamHint(), Point(110000, 220000));
    const SliceMeshStorage relative(&newMesh({{"z_seam_relative", "true"}, {"z_seam_x", "-1"}, {"z_seam_y", "0.5"}}),
                                    1);
    // The box (0,0,0)-(2000,4000,6000) has its middle at (1000, 2000).
    EXPECT_EQ(relative.getZSeamHint(), Point(0, 2500));
}

// Without a layer number the answer comes from settings alone: the meshes here have one layer
// without parts and still mark trains. Features that a case does not mention stay on train 0,
// which is why 0 appears in lists whose case moves another feature away. It drops out when walls,
// infill and skin are all switched off or moved.
TEST_F(SliceDataStorageQueriesTest, MeshExtruderUseOverThePrint)
{
    struct Case
    {
        const char* name;
        SettingValues own;
        std::vector<unsigned int> used;
    };
    const Case cases[] = {
        {"every feature on its own extruder",
         {{"wall_0_extruder_nr", "1"},
          {"wall_x_extruder_nr", "2"},
          {"infill_extruder_nr", "3"},
          {"top_bottom_extruder_nr", "4"},
          {"roofing_extruder_nr", "5"},
          {"roofing_layer_count", "1"}},
         {1, 2, 3, 4, 5}},
        {"spiralize uses the outer wall's extruder only",
         {{"magic_spiralize", "true"},
          {"wall_0_extruder_nr", "1"},
          {"infill_extruder_nr", "3"},
          {"top_bottom_extruder_nr", "4"}},
         {1}},
        {"one wall and gaps 'everywhere': no inner-wall extruder",
         {{"wall_line_count", "1"}, {"fill_perimeter_gaps", "everywhere"}, {"wall_x_extruder_nr", "2"}},
         {0}},
        {"gaps read as a true bool mark the inner-wall extruder",
         {{"wall_line_count", "1"}, {"fill_perimeter_gaps", "true"}, {"wall_x_extruder_nr", "2"}},
         {0, 2}},
        {"alternate extra perimeter marks the inner-wall extruder",
         {{"wall_line_count", "1"}, {"alternate_extra_perimeter", "true"}, {"wall_x_extruder_nr", "2"}},
         {0, 2}},
        {"no walls, no infill, no skin: nothing",
         {{"wall_line_count", "0"},
          {"infill_line_distance", "0"},
          {"top_layers", "0"},
          {"bottom_layers", "0"},
          {"roofing_layer_count", "3"}},
         {}},
        {"roofing needs skin layers",
         {{"top_layers", "0"}, {"bottom_layers", "0"}, {"roofing_layer_count", "2"}, {"roofing_extruder_nr", "5"}},
         {0}},
        {"bottom layers alone give skin",
         {{"top_layers", "0"}, {"bottom_layers", "1"}, {"top_bottom_extruder_nr", "4"}},
         {0, 4}},
    };
    for (const Case& c : cases)
    {
        const SliceMeshStorage mesh(&newMesh(c.own), 1);
        std::vector<bool> used;
        // Every train is asked, not just the expected ones, so a train marked by mistake fails the
        // comparison too.
        for (unsigned int extruder_nr = 0; extruder_nr < extruder_count; ++extruder_nr)
        {
            used.push_back(mesh.getExtruderIsUsed(extruder_nr));
        }
        EXPECT_EQ(marked(used), c.used) << c.name;
    }
}

// With a layer number the stored areas decide, together with the mesh type and the gap settings.
// The case of skin without skin layers shows the difference: top_layers and bottom_layers are 0,
// but a stored inner_infill still marks the train.
TEST_F(SliceDataStorageQueriesTest, MeshExtruderUseOnALayerFollowsTheStoredAreas)
{
    const Polygons area = polygonsOf({squarePath(0, 0, 1000, 1000)});
    struct Case
    {
        const char* name;
        SettingValues own;
        // A plain function pointer accepts only lambdas that capture nothing, so the area is
        // handed over as an argument.
        void (*fill)(SliceLayerPart&, const Polygons&);
        std::vector<unsigned int> used;
    };
    const Case cases[] = {
        {"outer wall",
         {{"wall_0_extruder_nr", "1"}},
         [](SliceLayerPart& p, const Polygons& a) { p.insets = {a}; },
         {1}},
        {"an empty first wall prints nothing",
         {{"wall_0_extruder_nr", "1"}},
         [](SliceLayerPart& p, const Polygons&) { p.insets = {Polygons()}; },
         {}},
        {"skin walls use the outer wall's extruder",
         {{"wall_0_extruder_nr", "1"}, {"wall_line_count", "0"}},
         [](SliceLayerPart& p, const Polygons& a)
         {
             p.skin_parts.resize(1);
             p.skin_parts[0].insets = {a};
         },
         {1}},
        {"perimeter gaps 'everywhere'",
         {{"wall_0_extruder_nr", "2"}, {"fill_perimeter_gaps", "everywhere"}},
         [](SliceLayerPart& p, const Polygons& a) { p.perimeter_gaps = a; },
         {2}},
        {"perimeter gaps 'nowhere'",
         {{"wall_0_extruder_nr", "2"}},
         [](SliceLayerPart& p, const Polygons& a) { p.perimeter_gaps = a; },
         {}},
        {"skin perimeter gaps",
         {{"wall_0_extruder_nr", "2"}, {"fill_perimeter_gaps", "everywhere"}},
         [](SliceLayerPart& p, const Polygons& a)
         {
             p.skin_parts.resize(1);
             p.skin_parts[0].perimeter_gaps = a;
         },
         {2}},
        {"outline gaps",
         {{"wall_0_extruder_nr", "3"}, {"fill_outline_gaps", "true"}},
         [](SliceLayerPart& p, const Polygons& a) { p.outline_gaps = a; },
         {3}},
        {"inner wall",
         {{"wall_x_extruder_nr", "4"}},
         [](SliceLayerPart& p, const Polygons& a) {
             // The first inset is the outer wall and later ones are inner walls. Leaving the first
             // empty makes the stored area count for wall_x_extruder_nr alone.
             p.insets = {Polygons(), a};
         },
         {4}},
        {"own infill area",
         {{"infill_extruder_nr", "5"}},
         [](SliceLayerPart& p, const Polygons& a) { p.infill_area_own = a; },
         {5}},
        {"infill taken by an infill mesh",
         {{"infill_extruder_nr", "5"}},
         [](SliceLayerPart& p, const Polygons& a)
         {
             // The full infill area is still there, but nothing of it is left for this mesh. The
             // expected empty list shows that the query goes by infill_area_own.
             p.infill_area = a;
             p.infill_area_own = Polygons();
         },
         {}},
        {"skin without skin layers still counts",
         {{"top_bottom_extruder_nr", "3"}, {"top_layers", "0"}, {"bottom_layers", "0"}},
         [](SliceLayerPart& p, const Polygons& a)
         {
             p.skin_parts.resize(1);
             p.skin_parts[0].inner_infill = a;
         },
         {3}},
        {"roofing",
         {{"roofing_extruder_nr", "4"}},
         [](SliceLayerPart& p, const Polygons& a)
         {
             p.skin_parts.resize(1);
             p.skin_parts[0].roofing_fill = a;
         },
         {4}},
        {"support meshes print no model features",
         {{"support_mesh", "true"}, {"wall_0_extruder_nr", "1"}},
         [](SliceLayerPart& p, const Polygons& a) { p.insets = {a}; },
         {}},
        {"anti-overhang meshes print nothing",
         {{"anti_overhang_mesh", "true"}, {"wall_0_extruder_nr", "1"}},
         [](SliceLayerPart& p, const Polygons& a) { p.insets = {a}; },
         {}},
    };
    for (const Case& c : cases)
    {
        SliceMeshStorage mesh(&newMesh(c.own), 2);
        // The part goes on layer 1 so that layer 0 can serve as the empty layer in the checks
        // below.
        mesh.layers[1].parts.emplace_back();
        c.fill(mesh.layers[1].parts.back(), area);
        std::vector<bool> used;
        for (unsigned int extruder_nr = 0; extruder_nr < extruder_count; ++extruder_nr)
        {
            used.push_back(mesh.getExtruderIsUsed(extruder_nr, 1));
            EXPECT_FALSE(mesh.getExtruderIsUsed(extruder_nr, 0)) << c.name << ": an empty layer";
            // Layer numbers on both sides of the valid range 0 to 1 must give false instead of
            // indexing the layer list. Callers pass negative numbers for raft and filler layers,
            // and helpers can reach above a mesh.
            EXPECT_FALSE(mesh.getExtruderIsUsed(extruder_nr, -1)) << c.name;
            EXPECT_FALSE(mesh.getExtruderIsUsed(extruder_nr, 2)) << c.name << ": past the last layer";
        }
        EXPECT_EQ(marked(used), c.used) << c.name;
    }
}

// Combines the use by meshes with support and adhesion. With support enabled, both the first-layer
// train 1 and the infill train 2 are marked, since the query spans all layers; roofs and bottoms
// add 4 and 3 when their settings are on.
TEST_F(SliceDataStorageQueriesTest, GroupExtruderUseOverThePrint)
{
    struct Case
    {
        const char* name;
        SettingValues group_values;
        SettingValues mesh_values;
        bool skirt_on_extruder_3;
        std::vector<unsigned int> used;
    };
    const Case cases[] = {
        {"skirt: adhesion extruder", {}, {}, false, {0, 5}},
        {"a skirt slot marks its extruder", {}, {}, true, {0, 3, 5}},
        {"adhesion 'none' ignores the skirt slots", {{"adhesion_type", "none"}}, {}, true, {0}},
        {"support: first layer and infill", {}, {{"support_enable", "true"}}, false, {0, 1, 2, 5}},
        {"tree support with roofs and bottoms",
         {{"support_roof_enable", "true"}, {"support_bottom_enable", "true"}},
         {{"support_tree_enable", "true"}},
         false,
         {0, 1, 2, 3, 4, 5}},
        {"a support mesh", {{"adhesion_type", "none"}}, {{"support_mesh", "true"}}, false, {0, 1, 2}},
    };
    for (const Case& c : cases)
    {
        for (const auto& [key, value] : c.group_values)
        {
            group().add(key, value);
        }
        SliceDataStorage storage;
        addMeshes(storage, {c.mesh_values, {{"infill_mesh", "true"}}});
        if (c.skirt_on_extruder_3)
        {
            storage.skirt_brim[3] = polygonsOf({squarePath(0, 0, 10, 10)});
        }
        EXPECT_EQ(marked(storage.getExtrudersUsed()), c.used) << c.name;
        for (const auto& group_value : c.group_values)
        {
            // The group outlives the loop pass, so an override would leak into the next case.
            // Writing the scene's value back over it has the effect of removing it; without this,
            // adhesion type 'none' would still hold in the support case and train 5 would be
            // missing there.
            group().add(group_value.first, slice.scene.settings.get<std::string>(group_value.first));
        }
    }
}

TEST_F(SliceDataStorageQueriesTest, GroupExtruderUseOnRaftFillerAndModelLayers)
{
    // A raft of 300 + 300 - 150 um below 200 um layers: two filler layers, -1 and -2; raft layers below.
    group().add("adhesion_type", "raft");
    SliceDataStorage storage;
    addMeshes(storage, {{}});
    storage.meshes[0].layers[0].parts.push_back(squarePart(0, 1000));
    // The wall is what marks train 0. It has to be stored before the next line copies the parts to
    // layer 1, or that layer would print nothing.
    storage.meshes[0].layers[0].parts[0].insets = {storage.meshes[0].layers[0].parts[0].print_outline};
    storage.meshes[0].layers[1].parts = storage.meshes[0].layers[0].parts;
    storage.skirt_brim[3] = polygonsOf({squarePath(0, 0, 10, 10)});

    EXPECT_EQ(marked(storage.getExtrudersUsed(-3)), (std::vector<unsigned int>{3, 5})) << "raft layer";
    EXPECT_EQ(marked(storage.getExtrudersUsed(-1)), (std::vector<unsigned int>{}))
        << "a filler layer without support layers prints nothing, not even the model's extruder";
    EXPECT_EQ(marked(storage.getExtrudersUsed(0)), (std::vector<unsigned int>{0}))
        << "no adhesion on layer 0 with a raft";

    // The support is added after the first round of queries, which need filler layers with nothing
    // in them. The generated flag stays unset, and the trains are marked all the same, whereas
    // getLayerOutlines leaves support out until that flag is set.
    storage.support.supportLayers.resize(2);
    PolygonsPart support_area = partOf({squarePath(2000, 0, 3000, 1000)});
    storage.support.supportLayers[0].support_infill_parts.emplace_back(support_area, 400, 1);
    storage.support.supportLayers[0].support_roof = support_area;
    // Infill on layer 0 belongs to train 1 and on higher layers to train 2, so the same area gives
    // {1, 4} with the roof on layer 0 and {2, 3} with the bottom on layer 1, next to the model's
    // train 0.
    storage.support.supportLayers[1].support_infill_parts.emplace_back(support_area, 400, 1);
    storage.support.supportLayers[1].support_bottom = support_area;

    EXPECT_EQ(marked(storage.getExtrudersUsed(-2)), (std::vector<unsigned int>{1, 4})) << "filler: support layer 0";
    EXPECT_EQ(marked(storage.getExtrudersUsed(0)), (std::vector<unsigned int>{0, 1, 4}));
    EXPECT_EQ(marked(storage.getExtrudersUsed(1)), (std::vector<unsigned int>{0, 2, 3}));
    EXPECT_EQ(marked(storage.getExtrudersUsed(2)), (std::vector<unsigned int>{})) << "beyond support and model";

    // The adhesion type is read at the time of the query, so the same store answers differently
    // after this change. Layer 0 now gains train 5 for the brim and train 3 for the filled skirt
    // slot.
    group().add("adhesion_type", "brim");
    EXPECT_EQ(marked(storage.getExtrudersUsed(0)), (std::vector<unsigned int>{0, 1, 3, 4, 5})) << "brim on layer 0";
    EXPECT_EQ(marked(storage.getExtrudersUsed(-1)), (std::vector<unsigned int>{3, 5}))
        << "without a raft there are no filler layers: below 0 is adhesion only";
    group().add("adhesion_type", "none");
    EXPECT_EQ(marked(storage.getExtrudersUsed(0)), (std::vector<unsigned int>{0, 1, 4}));
}

TEST_F(SliceDataStorageQueriesTest, PrimeBlobPerExtruder)
{
    slice.scene.extruders[1].settings.add("prime_blob_enable", "true");
    const SliceDataStorage storage;
    EXPECT_FALSE(storage.getExtruderPrimeBlobEnabled(0));
    EXPECT_TRUE(storage.getExtruderPrimeBlobEnabled(1));
    // The train count itself is the first number past the end. It must give false, just like a
    // number far outside.
    EXPECT_FALSE(storage.getExtruderPrimeBlobEnabled(extruder_count));
    EXPECT_FALSE(storage.getExtruderPrimeBlobEnabled(1000));
}

TEST_F(SliceDataStorageQueriesTest, LayerOutlinesOfPrintedMeshesAndHelpers)
{
    SliceDataStorage storage;
    addMeshes(storage, {{},
                        {{"infill_mesh", "true"}},
                        {{"anti_overhang_mesh", "true"}},
                        {{"cutting_mesh", "true"}},
                        {{"support_mesh", "true"}}});
    for (size_t mesh_idx = 0; mesh_idx < storage.meshes.size(); ++mesh_idx)
    {
        // The squares start at 0, 2000, 4000, 6000 and 8000, with 1000 um between neighbours, so
        // uniting them cannot merge two meshes and the number of outlines equals the number of
        // contributing meshes.
        const coord_t x = static_cast<coord_t>(mesh_idx) * 2000;
        storage.meshes[mesh_idx].layers[1].parts.push_back(squarePart(x, x + 1000));
    }
    // The normal, the cutting and the support mesh contribute; infill and anti-overhang meshes do not.
    const Polygons outlines = storage.getLayerOutlines(1, false);
    ASSERT_EQ(outlines.size(), 3u);
    EXPECT_EQ(outlines.paths[0], squarePath(0, 0, 1000, 1000));
    EXPECT_EQ(outlines.paths[1], squarePath(6000, 0, 7000, 1000));
    EXPECT_EQ(outlines.paths[2], squarePath(8000, 0, 9000, 1000));
    EXPECT_TRUE(storage.getLayerOutlines(0, false).empty());

    // Outer boundaries only: the hole of the printed outline is left out.
    storage.meshes[0].layers[2].parts.push_back(squarePart(0, 1000));
    storage.meshes[0].layers[2].parts[0].print_outline.paths.push_back(squareHolePath(200, 200, 800, 800));
    EXPECT_EQ(storage.getLayerOutlines(2, false).size(), 2u);
    EXPECT_EQ(storage.getLayerOutlines(2, false, true).size(), 1u);

    // Helpers: support areas when generated, and the prime tower.
    storage.support.supportLayers.resize(3);
    // The helpers go on layer 0, where no mesh has a part, so the counts below are of helpers
    // alone: one tower, then one tower plus infill, bottom and roof, which makes four.
    SupportLayer& support_layer = storage.support.supportLayers[0];
    support_layer.support_infill_parts.emplace_back(partOf({squarePath(20000, 0, 21000, 1000)}), 400, 1);
    support_layer.support_bottom = polygonsOf({squarePath(22000, 0, 23000, 1000)});
    support_layer.support_roof = polygonsOf({squarePath(24000, 0, 25000, 1000)});
    storage.prime_tower.enabled = true;
    storage.prime_tower.outline = polygonsOf({squarePath(30000, 0, 31000, 1000)});
    EXPECT_EQ(storage.getLayerOutlines(0, true).size(), 1u) << "support not generated: only the tower";
    storage.support.generated = true;
    EXPECT_EQ(storage.getLayerOutlines(0, true).size(), 4u);
    EXPECT_EQ(storage.getLayerOutlines(0, false).size(), 0u);
}

TEST_F(SliceDataStorageQueriesTest, RaftAndFillerLayerOutlines)
{
    group().add("adhesion_type", "raft"); // filler layers -1 and -2
    SliceDataStorage storage;
    addMeshes(storage, {{}});
    storage.meshes[0].layers[0].parts.push_back(squarePart(0, 1000));
    // The outer square is 7000 um wide and its hole 3000 um. The raft counts as a helper, so it
    // appears when helpers are asked for, and asking for outer boundaries drops the hole, leaving
    // the full 7000 x 7000.
    storage.raftOutline = polygonsOf({squarePath(-3000, -3000, 4000, 4000), squareHolePath(-1000, -1000, 2000, 2000)});
    EXPECT_TRUE(storage.getLayerOutlines(-3, false).empty());
    EXPECT_EQ(storage.getLayerOutlines(-3, true).paths, storage.raftOutline.paths);
    const Polygons outer = storage.getLayerOutlines(-3, true, true);
    ASSERT_EQ(outer.size(), 1u);
    EXPECT_DOUBLE_EQ(std::abs(outer[0].area()), 7000.0 * 7000.0);

    // A filler layer has no mesh outlines; with helpers it shows support layer 0.
    storage.support.generated = true;
    storage.support.supportLayers.resize(1);
    storage.support.supportLayers[0].support_roof = polygonsOf({squarePath(5000, 0, 6000, 1000)});
    EXPECT_TRUE(storage.getLayerOutlines(-1, false).empty());
    const Polygons filler = storage.getLayerOutlines(-1, true);
    ASSERT_EQ(filler.size(), 1u);
    EXPECT_EQ(filler.paths[0], squarePath(5000, 0, 6000, 1000));
}

TEST_F(SliceDataStorageQueriesTest, SurfaceModePolylinesAreWidenedAndUnited)
{
    SliceDataStorage storage;
    addMeshes(storage, {{{"magic_mesh_surface_mode", "surface"}}});
    SliceLayer& layer = storage.meshes[0].layers[0];
    // The layer has no parts, so the whole outline comes from this open line. The area is compared
    // without its sign, because the sign depends on the winding.
    layer.open_polylines.addLine(Point(0, 0), Point(1000, 0));
    const Polygons outlines = storage.getLayerOutlines(0, false);
    ASSERT_EQ(outlines.size(), 1u);
    // 100 um on each side and square ends of 100 um: 1200 x 200.
    EXPECT_DOUBLE_EQ(std::abs(outlines[0].area()), 1200.0 * 200.0);
}

TEST_F(SliceDataStorageQueriesTest, LayerOutlinesAreSimplifiedToTheResolution)
{
    SliceDataStorage storage;
    addMeshes(storage, {{{"meshfix_maximum_resolution", "0.5"}}, {{"meshfix_maximum_resolution", "0.05"}}});
    // A square with a 2 um bump in its bottom edge and a sliver of 3 points 10 um across.
    SliceLayerPart part;
    part.outline =
        partOf({ClipperLib::Path{Point(0, 0), Point(5000, 2), Point(10000, 0), Point(10000, 10000), Point(0, 10000)}});
    part.print_outline = part.outline;
    // The sliver is added to the printed outline alone, the one getLayerOutlines reads. Its sides
    // are about 10, 7 and 7 um long, far below the 50 um of the finer mesh, so no polygon remains
    // of it.
    part.print_outline.paths.push_back(ClipperLib::Path{Point(20000, 0), Point(20010, 0), Point(20005, 5)});
    storage.meshes[1].layers[0].parts.push_back(part);
    const Polygons outlines = storage.getLayerOutlines(0, false);
    ASSERT_EQ(outlines.size(), 1u) << "the sliver is simplified away";
    EXPECT_EQ(outlines[0].size(), 4u) << "the bump is within the allowed error of the finer mesh (50 um)";
}

TEST_F(SliceDataStorageQueriesTest, InnermostWallsAreCachedPerInsetCount)
{
    SliceMeshStorage mesh(&newMesh(), 1);
    SliceLayer& layer = mesh.layers[0];
    SliceLayerPart no_walls = squarePart(0, 10000);
    SliceLayerPart two_walls;
    two_walls.outline = partOf({squarePath(20000, 0, 30000, 10000)});
    two_walls.print_outline = two_walls.outline;
    // The loops run along the middle of 400 um walls: the first lies 200 um inside the outline,
    // the second 400 um further in, at 600 um.
    two_walls.insets = {two_walls.outline.offset(-200), two_walls.outline.offset(-600)};
    layer.parts = {no_walls, two_walls};

    const Polygons& first = layer.getInnermostWalls(2, mesh);
    EXPECT_EQ(&layer.getInnermostWalls(2, mesh), &first) << "the second call returns the cached area";
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first.paths[0], no_walls.outline.paths[0]) << "a part without walls gives its outline";
    EXPECT_EQ(first.paths[1], two_walls.insets[1].paths[0]) << "nothing thin: the second wall itself";

    // Counts 0 and 1 give equal areas but have separate cache entries. Both references are held at
    // once, so adding an entry to the cache must not move those already in it.
    const Polygons& zero = layer.getInnermostWalls(0, mesh);
    const Polygons& one = layer.getInnermostWalls(1, mesh);
    EXPECT_NE(&zero, &one);
    EXPECT_EQ(zero.paths, one.paths);
    EXPECT_EQ(one.paths[1], two_walls.insets[0].paths[0]);

    SliceLayer empty;
    EXPECT_TRUE(empty.getInnermostWalls(2, mesh).empty());
    // An empty result is stored as well, so the entry exists after one call on a layer without
    // parts.
    EXPECT_EQ(empty.innermost_walls_cache.size(), 1u);
}

TEST_F(SliceDataStorageQueriesTest, InnermostWallsKeepAreasTooThinForTheOuterWall)
{
    SliceMeshStorage mesh(&newMesh(), 1);
    // Two 4 mm squares joined by a neck 300 um wide: the outer wall (400 um) splits into two loops.
    SliceLayerPart part;
    // The neck runs from Y 1850 to 2150. Moving the outline in by 200 um from both sides needs
    // more than 400 um of width, so the 300 um neck vanishes from the first wall and two separate
    // loops remain.
    part.outline = partOf({ClipperLib::Path{Point(0, 0), Point(4000, 0), Point(4000, 1850), Point(6000, 1850),
                                            Point(6000, 0), Point(10000, 0), Point(10000, 4000), Point(6000, 4000),
                                            Point(6000, 2150), Point(4000, 2150), Point(4000, 4000), Point(0, 4000)}});
    part.print_outline = part.outline;
    part.insets = {part.outline.offset(-200)};
    ASSERT_EQ(part.insets[0].size(), 2u);
    mesh.layers[0].parts = {part};

    Polygons inner = mesh.layers[0].getInnermostWalls(1, mesh);
    EXPECT_FALSE(part.insets[0].inside(Point(5000, 2000)));
    EXPECT_TRUE(inner.inside(Point(5000, 2000))) << "the neck belongs to the innermost area";
    EXPECT_TRUE(inner.inside(Point(2000, 2000)));
    // This point lies 100 um inside the outline, closer than the 200 um of the wall's centre line.
    // Adding thin areas back must not bring in this strip along the edge.
    EXPECT_FALSE(inner.inside(Point(100, 2000))) << "the outer wall's own band stays outside";
}

TEST_F(SliceDataStorageQueriesTest, ExcludingAreasFromSupportInfillParts)
{
    SupportLayer layer;
    // The three parts differ in line width and inset count, so these values later show which part
    // a slot holds and whether pieces inherit them.
    layer.support_infill_parts.emplace_back(partOf({squarePath(0, 0, 3000, 1000)}), 350, 2);
    layer.support_infill_parts.emplace_back(partOf({squarePath(10000, 0, 11000, 1000)}), 400, 1);
    layer.support_infill_parts.emplace_back(partOf({squarePath(20000, 0, 21000, 1000)}), 450, 3);
    const AABB original_box = layer.support_infill_parts[0].outline_boundary_box;

    // Two bars cut the first part into three pieces.
    const Polygons bars = polygonsOf({squarePath(900, -100, 1100, 1100), squarePath(1900, -100, 2100, 1100)});
    // The bars are 200 um wide and stick out 100 um above and below, so they cut right through and
    // leave pieces 900, 800 and 900 um wide. One stays in slot 0 and the other two are appended as
    // slots 3 and 4, which makes five parts.
    layer.excludeAreasFromSupportInfillAreas(bars, AABB(bars));
    ASSERT_EQ(layer.support_infill_parts.size(), 5u);
    double pieces_area = std::abs(layer.support_infill_parts[0].outline.area());
    for (size_t added = 3; added < 5; ++added)
    {
        const SupportInfillPart& piece = layer.support_infill_parts[added];
        EXPECT_EQ(piece.support_line_width, 350);
        EXPECT_EQ(piece.inset_count_to_generate, 2);
        pieces_area += std::abs(piece.outline.area());
    }
    EXPECT_DOUBLE_EQ(pieces_area, 3000.0 * 1000.0 - 2 * 200.0 * 1000.0);
    // The kept box is larger than the remaining piece. That is harmless for the box test, which
    // may then look at the part without need but does not miss it.
    EXPECT_EQ(layer.support_infill_parts[0].outline_boundary_box.min, original_box.min) << "the box is kept";
    EXPECT_EQ(layer.support_infill_parts[0].outline_boundary_box.max, original_box.max);

    // A wholly covered part is replaced by the last part.
    const Polygons cover = polygonsOf({squarePath(9000, -1000, 12000, 2000)});
    // Removal does not keep the order: the last of the five parts fills slot 1, while slot 2 keeps
    // its 450 um part. An index into the list is therefore not valid across this call.
    layer.excludeAreasFromSupportInfillAreas(cover, AABB(cover));
    ASSERT_EQ(layer.support_infill_parts.size(), 4u);
    EXPECT_EQ(layer.support_infill_parts[1].support_line_width, 350) << "the last piece moved into slot 1";
    EXPECT_EQ(layer.support_infill_parts[2].support_line_width, 450);

    // Parts whose box misses the given box are skipped, whatever the polygons.
    const Polygons over_third = polygonsOf({squarePath(19000, -1000, 22000, 2000)});
    // The polygons would cover the part at X 20000 entirely, but the box passed along lies
    // elsewhere and decides first. Callers must pass a box that encloses their polygons, or parts
    // that should be cut are left whole.
    layer.excludeAreasFromSupportInfillAreas(over_third, AABB(Point(-9000, -9000), Point(-8000, -8000)));
    EXPECT_EQ(layer.support_infill_parts.size(), 4u);
}

} // namespace lamira
