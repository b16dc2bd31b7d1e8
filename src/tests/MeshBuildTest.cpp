#include <gtest/gtest.h>
#include <omp.h>
#include <random>
#include <string>
#include <vector>

#include "StlFiles.h"
#include "StlReader.h"
#include "mesh.h"
#include "utils/FMatrix3x3.h"
#include "tests/LoopsOnEveryThread.h"

namespace lamira
{

namespace
{

/// The reference: every face added by itself, then the mesh finished; with the messages written.
Mesh addedOneByOne(const std::vector<Point3>& corners, std::string& messages)
{
    Mesh mesh;
    testing::internal::CaptureStderr();
    for (size_t face_nr = 0; face_nr + 2 < corners.size(); face_nr += 3)
    {
        Point3 p0 = corners[face_nr], p1 = corners[face_nr + 1], p2 = corners[face_nr + 2];
        mesh.addFace(p0, p1, p2);
    }
    mesh.finish();
    messages = testing::internal::GetCapturedStderr();
    return mesh;
}

void expectSameMesh(const Mesh& expected, const Mesh& actual, const std::string& what)
{
    ASSERT_EQ(actual.vertices.size(), expected.vertices.size()) << what;
    for (size_t vertex = 0; vertex < expected.vertices.size(); vertex++)
    {
        ASSERT_EQ(actual.vertices[vertex].position, expected.vertices[vertex].position) << what << " vertex " << vertex;
        ASSERT_EQ(actual.vertices[vertex].connected_faces, expected.vertices[vertex].connected_faces)
            << what << " vertex " << vertex;
    }
    ASSERT_EQ(actual.faces.size(), expected.faces.size()) << what;
    for (size_t face = 0; face < expected.faces.size(); face++)
    {
        for (size_t corner = 0; corner < 3; corner++)
        {
            ASSERT_EQ(actual.faces[face].vertex_index[corner], expected.faces[face].vertex_index[corner])
                << what << " face " << face;
            ASSERT_EQ(actual.faces[face].connected_face_index[corner], expected.faces[face].connected_face_index[corner])
                << what << " face " << face;
        }
    }
    EXPECT_EQ(actual.min(), expected.min()) << what;
    EXPECT_EQ(actual.max(), expected.max()) << what;
    EXPECT_EQ(actual.has_disconnected_faces, expected.has_disconnected_faces) << what;
    EXPECT_EQ(actual.has_overlapping_faces, expected.has_overlapping_faces) << what;
    EXPECT_TRUE(actual.vertex_hash_map.empty()) << what;
}

/*
 * A grid of quads, two faces each, whose corners are moved by up to jitter micrometres, so that
 * corners of one grid point merge or not, within a merge cell or across its border; each face is
 * repeated now and then (overlapping faces, edges of four faces), and some faces lie on one point
 * (degenerate) or stand alone (disconnected).
 */
std::vector<Point3> jitteredGrid(unsigned seed, coord_t spacing, coord_t jitter)
{
    std::mt19937 random(seed);
    std::uniform_int_distribution<coord_t> offset(-jitter, jitter);
    const auto grid_point = [&](coord_t i, coord_t j)
    { return Point3(i * spacing + offset(random), j * spacing + offset(random), (i * j) % 7 * 40 + offset(random)); };
    std::vector<Point3> corners;
    for (coord_t i = 0; i < 24; i++)
    {
        for (coord_t j = 0; j < 24; j++)
        {
            const Point3 a = grid_point(i, j), b = grid_point(i + 1, j), c = grid_point(i + 1, j + 1),
                         d = grid_point(i, j + 1);
            corners.insert(corners.end(), {a, b, c, a, c, d});
            if (random() % 11 == 0)
            {
                corners.insert(corners.end(), {a, c, b});
            }
            if (random() % 17 == 0)
            {
                corners.insert(corners.end(), {a, a + Point3(1, 1, 1), b});
            }
            if (random() % 19 == 0)
            {
                const Point3 far(100000 + i * 5000, j * 5000, 0);
                corners.insert(corners.end(), {far, far + Point3(3000, 0, 0), far + Point3(0, 3000, 0)});
            }
        }
    }
    return corners;
}

} // namespace

// Building a whole mesh at once, on any number of threads, gives what adding its faces one by one
// and finishing gives: the same vertices in the same order, faces, face lists, neighbours, box,
// flags and messages.
TEST(MeshBuildTest, WholeMeshAtOnceEqualsFacesOneByOneAtAnyThreadCount)
{
    const LoopsOnEveryThread every_thread;
    const int previous_threads = omp_get_max_threads();
    struct Case
    {
        const char* name;
        std::vector<Point3> corners;
    };
    const Case cases[] = {
        {"merging corners", jitteredGrid(1, 35, 25)},
        {"corners a cell apart", jitteredGrid(2, 30, 20)},
        {"corners far apart", jitteredGrid(3, 2000, 10)},
        {"negative coordinates", [] {
             std::vector<Point3> corners = jitteredGrid(4, 45, 30);
             for (Point3& corner : corners)
             {
                 corner = Point3(-corner.x, corner.y - 600, -corner.z);
             }
             return corners;
         }()},
        {"a remainder of two corners", [] {
             std::vector<Point3> corners = jitteredGrid(5, 35, 25);
             corners.insert(corners.end(), {Point3(1, 2, 3), Point3(4, 5, 6)});
             return corners;
         }()},
    };
    for (const Case& c : cases)
    {
        std::string expected_messages;
        const Mesh expected = addedOneByOne(c.corners, expected_messages);
        ASSERT_GT(expected.faces.size(), 1000u) << c.name;
        for (const int threads : {2, 3, 8, 13})
        {
            omp_set_num_threads(threads);
            Mesh mesh;
            testing::internal::CaptureStderr();
            mesh.addFacesAndFinish(c.corners);
            const std::string messages = testing::internal::GetCapturedStderr();
            const std::string what = std::string(c.name) + " on " + std::to_string(threads) + " threads";
            expectSameMesh(expected, mesh, what);
            EXPECT_EQ(messages, expected_messages) << what;
        }
    }
    omp_set_num_threads(previous_threads);
}

// A mesh that has vertices already takes the faces one by one: they merge with its vertices.
TEST(MeshBuildTest, FacesAddedToAStartedMeshMergeWithItsVertices)
{
    const LoopsOnEveryThread every_thread;
    Mesh mesh;
    Point3 a(0, 0, 0), b(5000, 0, 0), c(0, 5000, 0);
    mesh.addFace(a, b, c);
    mesh.addFacesAndFinish({Point3(10, 0, 0), Point3(0, 5000, 10), Point3(5000, 5000, 0)});
    ASSERT_EQ(mesh.vertices.size(), 4u);
    ASSERT_EQ(mesh.faces.size(), 2u);
    EXPECT_EQ(mesh.faces[1].vertex_index[0], 0);
    EXPECT_EQ(mesh.faces[1].vertex_index[1], 2);
    EXPECT_EQ(mesh.faces[0].connected_face_index[2], 1); // across c-a
}

// The text reader splits a long file among the threads at line ends: every vertex line is read
// once, in order, wherever the parts begin.
TEST(MeshBuildTest, AsciiReadInPartsGivesEveryVertexInOrder)
{
    const int previous_threads = omp_get_max_threads();
    std::vector<test::Triangle> triangles;
    for (int i = 0; i < 5000; i++)
    {
        const float x = static_cast<float>(i);
        triangles.push_back({{{x, 0, 1}, {x + 1, 0.5f, 2}, {x, 1, 3}}});
    }
    std::string text = test::asciiStl(triangles);
    // Line ends of both kinds, and empty lines, so that parts may begin anywhere.
    for (size_t at = text.find('\n', 1000); at != std::string::npos; at = text.find('\n', at + 7000))
    {
        text.insert(at, "\r\n\r");
        at += 3;
    }
    ASSERT_GT(text.size(), 8u << 16) << "long enough for eight parts";
    omp_set_num_threads(1);
    const std::vector<StlCorner> one_part = readStlAscii(text);
    ASSERT_EQ(one_part.size(), 15000u);
    EXPECT_EQ(one_part[3 * 57 + 1], (StlCorner{58, 0.5f, 2}));
    for (const int threads : {2, 5, 16})
    {
        omp_set_num_threads(threads);
        EXPECT_EQ(readStlAscii(text), one_part) << threads;
    }
    omp_set_num_threads(previous_threads);
}

// A text file whose last face has only one or two vertex lines, read on many threads (the whole
// mesh built at once): the leftover corners are dropped as they are on one thread, whatever they
// hold (a far corner would widen the box, one that is not a number would refuse the file).
TEST(MeshBuildTest, LeftoverCornersOfATextFileAreDroppedAtAnyThreadCount)
{
    const LoopsOnEveryThread every_thread;
    const int previous_threads = omp_get_max_threads();
    std::vector<test::Triangle> triangles;
    for (int i = 0; i < 3000; i++)
    {
        const float x = static_cast<float>(i % 60), y = static_cast<float>(i / 60);
        triangles.push_back({{{x, y, 0}, {x + 1, y, 0}, {x, y + 1, 1}}});
    }
    const std::string text = test::asciiStl(triangles);
    const size_t text_end = text.rfind("endsolid");
    test::TemporaryDirectory directory;
    const FMatrix3x3 identity;
    omp_set_num_threads(1);
    Mesh expected;
    ASSERT_TRUE(loadMeshSTL(&expected, directory.write("whole.stl", text).c_str(), identity));
    ASSERT_EQ(expected.faces.size(), 3000u);
    const struct
    {
        const char* name;
        std::string leftover;
    } cases[] = {
        {"one far corner", "facet normal 0 0 1\n  outer loop\n    vertex 900 900 900\n"},
        {"two far corners", "facet normal 0 0 1\n  outer loop\n    vertex 900 900 900\n    vertex -900 0 0\n"},
        {"a corner that is not a number", "facet normal 0 0 1\n  outer loop\n    vertex nan 0 0\n"},
    };
    for (const auto& c : cases)
    {
        std::string with_leftover = text;
        with_leftover.insert(text_end, c.leftover);
        const std::string path = directory.write("leftover.stl", with_leftover);
        for (const int threads : {1, 4, 13})
        {
            omp_set_num_threads(threads);
            Mesh mesh;
            const std::string what = std::string(c.name) + " on " + std::to_string(threads) + " threads";
            ASSERT_TRUE(loadMeshSTL(&mesh, path.c_str(), identity)) << what;
            expectSameMesh(expected, mesh, what);
        }
    }
    omp_set_num_threads(previous_threads);
}

} // namespace lamira
