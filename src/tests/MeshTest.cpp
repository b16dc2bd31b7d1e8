#include "mesh.h"

#include <array>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <string>

#include "StlFiles.h"
#include "tests/TextSearch.h"

namespace lamira
{

using test::Triangle;

TEST(MeshTest, VerticesMergeOnlyWithinOneHashCell)
{
    struct Case
    {
        Point3 a, b;
        bool merged;
    };
    // Cells are 30 micrometres wide, centred on multiples of 30: x from -44 to 14 is cell 0.
    const Case cases[] = {
        {{-10, 0, 0}, {10, 0, 0}, true},        // 20 apart, one cell
        {{-25, 0, 0}, {14, 0, 0}, false},       // 39 apart, one cell
        {{14, 0, 0}, {16, 0, 0}, false},        // 2 apart, across a cell border
        {{0, 0, 0}, {0, 0, 0}, true},           // the same point
        {{-10, -10, -10}, {10, 10, 10}, false}, // each axis 20, but 34.6 apart
        {{-16, 0, 0}, {14, 0, 0}, true},        // exactly the merge distance on one axis
        {{-17, 0, 0}, {13, 0, 0}, true},        // the same, elsewhere in the cell
        {{-17, 0, 0}, {14, 0, 0}, false},       // one micrometre more
        {{-10, -10, 0}, {8, 14, 0}, true},      // 18 and 24: exactly 30 apart
        {{-11, -10, 0}, {8, 14, 0}, false},     // 19 and 24: 30.6 apart
    };
    for (const Case& c : cases)
    {
        Mesh mesh;
        const int a = mesh.findIndexOfVertex(c.a);
        const int b = mesh.findIndexOfVertex(c.b);
        EXPECT_EQ(a == b, c.merged) << c.a << " " << c.b;
        EXPECT_EQ(mesh.vertices.size(), c.merged ? 1u : 2u);
    }
}

TEST(MeshTest, VertexMergesWithTheFirstCloseVertexOfItsCellAmongMany)
{
    Mesh mesh;
    // Two vertices 50 apart in cell 0; a third close to both merges with the earlier one.
    const struct
    {
        Point3 position;
        int index;
    } cell_cases[] = {
        {{-40, 0, 0}, 0}, {{10, 0, 0}, 1}, {{-15, 0, 0}, 0}, {{14, 0, 0}, 1}, {{-44, 0, 0}, 0},
    };
    for (const auto& c : cell_cases)
    {
        EXPECT_EQ(mesh.findIndexOfVertex(c.position), c.index) << c.position;
    }
    // Thousands of cell centres, so that the lookup grows, each found again by a point 5 apart.
    std::vector<Point3> grid;
    for (coord_t x = 0; x < 80; x++)
    {
        for (coord_t y = -40; y < 40; y++)
        {
            grid.emplace_back(x * 90 + 990, y * 90, (x + y) * 60);
        }
    }
    for (size_t point_idx = 0; point_idx < grid.size(); point_idx++)
    {
        ASSERT_EQ(mesh.findIndexOfVertex(grid[point_idx]), static_cast<int>(point_idx + 2));
    }
    for (size_t point_idx = 0; point_idx < grid.size(); point_idx++)
    {
        ASSERT_EQ(mesh.findIndexOfVertex(grid[point_idx] + Point3(5, -5, 5)), static_cast<int>(point_idx + 2));
    }
    EXPECT_EQ(mesh.vertices.size(), grid.size() + 2);
}

TEST(MeshTest, DegenerateFaceIsDroppedButItsVerticesStay)
{
    // Any two corners that merge make the face degenerate: first and second, second and third,
    // first and third.
    const Point3 far_corner(5000, 0, 0);
    const Point3 corner(0, 0, 0);
    const Point3 merging_corner(10, 0, 0);
    const std::array<Point3, 3> triangles[] = {
        {corner, merging_corner, far_corner},
        {far_corner, corner, merging_corner},
        {corner, far_corner, merging_corner},
    };
    for (std::array<Point3, 3> triangle : triangles)
    {
        Mesh mesh;
        mesh.addFace(triangle[0], triangle[1], triangle[2]);
        EXPECT_TRUE(mesh.faces.empty()) << triangle[0] << " " << triangle[1] << " " << triangle[2];
        EXPECT_EQ(mesh.vertices.size(), 2u);
        EXPECT_EQ(mesh.max(), far_corner);
        for (const MeshVertex& vertex : mesh.vertices)
        {
            EXPECT_TRUE(vertex.connected_faces.empty());
        }
    }
}

/// A mesh from triangles in micrometres, finished.
static Mesh meshOf(const std::vector<std::array<Point3, 3>>& triangles)
{
    Mesh mesh;
    for (auto triangle : triangles)
    {
        mesh.addFace(triangle[0], triangle[1], triangle[2]);
    }
    mesh.finish();
    return mesh;
}

TEST(MeshTest, ClosedTetrahedronHasThreeNeighboursPerFace)
{
    const Point3 o(0, 0, 0), x(10000, 0, 0), y(0, 10000, 0), z(0, 0, 10000);
    testing::internal::CaptureStderr();
    const Mesh mesh = meshOf({{o, y, x}, {o, x, z}, {o, z, y}, {x, y, z}});
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    ASSERT_EQ(mesh.faces.size(), 4u);
    EXPECT_TRUE(mesh.vertex_hash_map.empty());
    for (size_t f = 0; f < 4; f++)
    {
        const MeshFace& face = mesh.faces[f];
        for (int edge = 0; edge < 3; edge++)
        {
            const int neighbour = face.connected_face_index[edge];
            ASSERT_GE(neighbour, 0);
            ASSERT_NE(neighbour, static_cast<int>(f));
            // The neighbour holds both ends of the edge.
            const MeshFace& other = mesh.faces[static_cast<size_t>(neighbour)];
            for (const int end : {face.vertex_index[edge], face.vertex_index[(edge + 1) % 3]})
            {
                EXPECT_TRUE(other.vertex_index[0] == end || other.vertex_index[1] == end ||
                            other.vertex_index[2] == end);
            }
        }
    }
    EXPECT_FALSE(mesh.has_disconnected_faces);
}

TEST(MeshTest, SingleTriangleHasNoNeighboursAndWarnsOnce)
{
    testing::internal::CaptureStderr();
    const Mesh mesh = meshOf({{Point3(0, 0, 0), Point3(1000, 0, 0), Point3(0, 1000, 0)}});
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "[WARNING] Mesh has disconnected faces!\n");
    for (const int neighbour : mesh.faces[0].connected_face_index)
    {
        EXPECT_EQ(neighbour, -1);
    }
    EXPECT_TRUE(mesh.has_disconnected_faces);
}

TEST(MeshTest, FourFacesOnOneEdgePairUpByTurningAroundTheEdge)
{
    // Faces (a, b, c) share the edge a-b along +Z; c lies at these angles (degrees) around it.
    // Turning in the positive direction from a face, the first face reached is its neighbour
    // (worked out by hand: a face at c is reached after (t - c + 180) mod 360 degrees).
    const double angles[] = {0, 60, 150, 250};
    const size_t expected[] = {3, 3, 0, 2};
    const Point3 a(0, 0, 0), b(0, 0, 10000);
    std::vector<std::array<Point3, 3>> triangles;
    for (const double angle : angles)
    {
        const double radians = angle * M_PI / 180;
        const Point3 c(std::llround(10000 * std::cos(radians)), std::llround(10000 * std::sin(radians)), 0);
        triangles.push_back({a, b, c});
    }
    testing::internal::CaptureStderr();
    const Mesh mesh = meshOf(triangles);
    testing::internal::GetCapturedStderr();
    for (size_t f = 0; f < 4; f++)
    {
        EXPECT_EQ(mesh.faces[f].connected_face_index[0], static_cast<int>(expected[f])) << "face at " << angles[f];
    }
    EXPECT_FALSE(mesh.has_overlapping_faces);
}

TEST(MeshTest, ClearKeepsSettingsNameAndBox)
{
    Mesh mesh;
    mesh.settings.add("key", "value");
    mesh.mesh_name = "model.stl";
    Point3 p0(0, 0, 0), p1(1000, 0, 0), p2(0, 1000, 500);
    mesh.addFace(p0, p1, p2);
    mesh.clear();
    EXPECT_TRUE(mesh.faces.empty());
    EXPECT_TRUE(mesh.vertices.empty());
    EXPECT_EQ(mesh.settings.get<std::string>("key"), "value");
    EXPECT_EQ(mesh.mesh_name, "model.stl");
    EXPECT_EQ(mesh.max(), Point3(1000, 1000, 500));
    mesh.expandXY(100);
    EXPECT_EQ(mesh.getAABB().min, Point3(-100, -100, 0));
    EXPECT_EQ(mesh.getAABB().max, Point3(1100, 1100, 500));
}

TEST(MeshTest, FgetsEndsLinesAtLfOrCrAndRefusesOverlongLines)
{
    test::TemporaryDirectory directory;
    FILE* file = std::fopen(directory.write("lines.txt", "ab\r\ncd\n0123456789\nlast").c_str(), "rb");
    ASSERT_NE(file, nullptr);
    char buffer[8];
    ASSERT_NE(fgets_(buffer, sizeof(buffer), file), nullptr);
    EXPECT_STREQ(buffer, "ab");
    ASSERT_NE(fgets_(buffer, sizeof(buffer), file), nullptr);
    EXPECT_STREQ(buffer, ""); // the LF of CR LF
    ASSERT_NE(fgets_(buffer, sizeof(buffer), file), nullptr);
    EXPECT_STREQ(buffer, "cd");
    EXPECT_EQ(fgets_(buffer, sizeof(buffer), file), nullptr); // 8 bytes without a line end
    std::fclose(file);
}

class StlLoadTest : public testing::Test
{
  protected:
    test::TemporaryDirectory directory;
    Mesh mesh;
    FMatrix3x3 identity;

    bool load(const std::string& name, const std::string& content, const FMatrix3x3& matrix = FMatrix3x3())
    {
        return loadMeshSTL(&mesh, directory.write(name, content).c_str(), matrix);
    }
};

TEST_F(StlLoadTest, AsciiAndBinaryTetrahedraGiveTheSameClosedMesh)
{
    const std::string ascii = "\n \t\r\nSOLID" + test::asciiStl(test::tetrahedron()).substr(5);
    const std::string files[] = {ascii, test::binaryStl(test::tetrahedron()),
                                 test::binaryStl(test::tetrahedron(), -1, "solid but binary")};
    for (const std::string& content : files)
    {
        mesh = Mesh();
        testing::internal::CaptureStderr();
        ASSERT_TRUE(load("model.stl", content));
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(mesh.faces.size(), 4u);
        EXPECT_EQ(mesh.vertices.size(), 4u);
        EXPECT_EQ(mesh.min(), Point3(0, 0, 0));
        EXPECT_EQ(mesh.max(), Point3(10000, 10000, 10000));
        EXPECT_EQ(mesh.mesh_name, directory.path("model.stl"));
        for (const MeshFace& face : mesh.faces)
        {
            EXPECT_NE(face.connected_face_index[0], -1);
        }
    }
}

// Each reader on its own file form: the faces in file order, the mesh finished (neighbours found);
// a file it cannot read is refused.
TEST_F(StlLoadTest, EachReaderLoadsItsFormAndFinishesTheMesh)
{
    using Reader = bool (*)(Mesh*, const char*, const FMatrix3x3&);
    struct Case
    {
        const char* name;
        Reader reader;
        std::string content;
    };
    const Case cases[] = {
        {"ascii", &loadMeshSTL_ascii, test::asciiStl(test::tetrahedron())},
        {"binary", &loadMeshSTL_binary, test::binaryStl(test::tetrahedron())},
        {"binary, header begins with solid", &loadMeshSTL_binary,
         test::binaryStl(test::tetrahedron(), -1, "solid but binary")},
    };
    for (const Case& c : cases)
    {
        mesh = Mesh();
        ASSERT_TRUE(c.reader(&mesh, directory.write("model.stl", c.content).c_str(), identity)) << c.name;
        ASSERT_EQ(mesh.faces.size(), 4u) << c.name;
        EXPECT_EQ(mesh.vertices.size(), 4u) << c.name;
        EXPECT_EQ(mesh.max(), Point3(10000, 10000, 10000)) << c.name;
        for (const MeshFace& face : mesh.faces)
        {
            for (const int neighbour : face.connected_face_index)
            {
                EXPECT_NE(neighbour, -1) << c.name;
            }
        }
    }
    // Binary records hold no "vertex" lines: the text reader finds no face.
    mesh = Mesh();
    EXPECT_TRUE(loadMeshSTL_ascii(&mesh, directory.write("binary.stl", test::binaryStl(test::tetrahedron())).c_str(),
                                  identity));
    EXPECT_TRUE(mesh.faces.empty());
    testing::internal::CaptureStderr();
    EXPECT_FALSE(loadMeshSTL_binary(&mesh, directory.write("short.stl", std::string(83, 'x')).c_str(), identity));
    EXPECT_TRUE(contains(testing::internal::GetCapturedStderr(), "too short for a binary STL file"));
    EXPECT_FALSE(loadMeshSTL_ascii(&mesh, directory.path("missing.stl").c_str(), identity));
    EXPECT_FALSE(loadMeshSTL_binary(&mesh, directory.path("missing.stl").c_str(), identity));
}

TEST_F(StlLoadTest, FileSizeDecidesTheBinaryFaceCount)
{
    std::string content = test::binaryStl(test::tetrahedron(), 7);
    content.append(20, '\0'); // part of a fifth record
    testing::internal::CaptureStderr();
    ASSERT_TRUE(load("model.stl", content));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "[WARNING] Face count reported by file (7) is not equal to actual face count (4). File could be "
              "corrupt!\n");
    EXPECT_EQ(mesh.faces.size(), 4u);
}

TEST_F(StlLoadTest, AsciiLinesOfAnyLengthAndAnUnterminatedLastLineAreRead)
{
    std::string content = test::asciiStl(test::tetrahedron());
    // A first vertex line far beyond 1024 bytes.
    const size_t first_vertex = content.find("vertex");
    content.insert(first_vertex, std::string(3000, ' '));
    // The file ends right after the last vertex line's number, without a line end.
    const size_t last_number_end = content.rfind("\n    endloop");
    content.resize(last_number_end);
    ASSERT_TRUE(load("model.stl", content));
    EXPECT_EQ(mesh.faces.size(), 4u);
    EXPECT_EQ(mesh.max(), Point3(10000, 10000, 10000));
}

TEST_F(StlLoadTest, NonFiniteCoordinatesRefuseTheFile)
{
    std::vector<Triangle> faces = test::tetrahedron();
    const float bad_values[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                                -std::numeric_limits<float>::infinity()};
    for (const float bad : bad_values)
    {
        faces[2][1][0] = bad;
        mesh = Mesh();
        testing::internal::CaptureStderr();
        EXPECT_FALSE(load("binary.stl", test::binaryStl(faces)));
        EXPECT_TRUE(contains(testing::internal::GetCapturedStderr(), "face 2 has a vertex coordinate that is not"));
    }
    std::string ascii = test::asciiStl(test::tetrahedron());
    ascii.replace(ascii.rfind("vertex 0 0 10"), 13, "vertex 0 nan 10");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(load("ascii.stl", ascii));
    EXPECT_TRUE(contains(testing::internal::GetCapturedStderr(), "face 3 has a vertex coordinate that is not"));
}

TEST_F(StlLoadTest, HugeCoordinatesUnderAMatrixRefuseTheFile)
{
    FMatrix3x3 scale;
    scale.m[0][0] = 1e30;
    std::vector<Triangle> faces = test::tetrahedron();
    testing::internal::CaptureStderr();
    EXPECT_FALSE(load("model.stl", test::binaryStl(faces), scale));
    EXPECT_TRUE(contains(testing::internal::GetCapturedStderr(), "not a finite number"));
}

TEST_F(StlLoadTest, FilesThatAreNoStlAreRefused)
{
    const std::string contents[] = {"", " \n\t\r\n", "sol", "hello\n", std::string(83, 'x')};
    for (const std::string& content : contents)
    {
        mesh = Mesh();
        testing::internal::CaptureStderr();
        EXPECT_FALSE(load("model.stl", content)) << '"' << content << '"';
        EXPECT_TRUE(contains(testing::internal::GetCapturedStderr(), "[ERROR] Model ")) << '"' << content << '"';
    }
    EXPECT_FALSE(loadMeshSTL(&mesh, directory.path("missing.stl").c_str(), identity));
}

TEST_F(StlLoadTest, AsciiLookingFileWithoutFacesIsReadAgainAsBinary)
{
    // A text file that starts with "solid" but has no vertex line: read as binary it is too short.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(load("model.stl", "solid nothing\nendsolid nothing\n"));
    EXPECT_TRUE(contains(testing::internal::GetCapturedStderr(), "too short for a binary STL file"));
}

// A text file with vertex lines, but too few for a face, is text all the same: it holds no face (and
// is not read as binary, where its bytes would make faces of garbage).
TEST_F(StlLoadTest, TextFileWithTooFewVertexLinesForAFaceStaysText)
{
    const std::string padding(200, ' ');
    for (const std::string vertex_lines : {"vertex 1 2 3\n", "vertex 1 2 3\nvertex 4 5 6\n"})
    {
        mesh = Mesh();
        testing::internal::CaptureStderr();
        ASSERT_TRUE(load("model.stl", "solid x " + padding + "\nfacet normal 0 0 1\nouter loop\n" + vertex_lines +
                                          "endloop\nendfacet\nendsolid x\n"));
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_TRUE(mesh.faces.empty());
        EXPECT_TRUE(mesh.vertices.empty());
    }
}

TEST_F(StlLoadTest, VerticesAreTransformedAndRoundedHalfAwayFromZero)
{
    const std::vector<Triangle> tiny = {{{{0.0004f, 0.0006f, -0.0006f}, {1, 0, 0}, {0, 1, 0}}}};
    testing::internal::CaptureStderr();
    ASSERT_TRUE(load("tiny.stl", test::binaryStl(tiny)));
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(mesh.vertices[0].position, Point3(0, 1, -1));

    // The matrix text [[0,2,0],[1,0,0],[0,0,1]] maps (x, y, z) to (2y, x, z).
    Settings settings;
    settings.add("mesh_rotation_matrix", "[[0,2,0],[1,0,0],[0,0,1]]");
    const FMatrix3x3 swap = settings.get<FMatrix3x3>("mesh_rotation_matrix");
    mesh = Mesh();
    const std::vector<Triangle> one = {{{{1, 2, 3}, {0, 0, 0}, {0, 0, 1}}}};
    testing::internal::CaptureStderr();
    ASSERT_TRUE(load("one.stl", test::asciiStl(one), swap));
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(mesh.vertices[0].position, Point3(4000, 1000, 3000));
}

} // namespace lamira
