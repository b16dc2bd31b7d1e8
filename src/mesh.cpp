#include "mesh.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <utility>

#include "StlReader.h"
#include "meshVertexMerge.h"
#include "parallelWork.h"
#include "utils/logoutput.h"

namespace lamira
{

Mesh::Mesh() : has_disconnected_faces(false), has_overlapping_faces(false) {}

Mesh::Mesh(Settings& settings) : settings(settings), has_disconnected_faces(false), has_overlapping_faces(false) {}

int Mesh::findIndexOfVertex(const Point3& v)
{
    const uint32_t new_index = static_cast<uint32_t>(vertices.size());
    const uint32_t index = vertex_hash_map.findOrAdd(
        vertexCell(v), new_index, [this](uint32_t vertex) { return vertexCell(vertices[vertex].position); },
        [this, &v](uint32_t vertex) { return closeEnoughToMeld(vertices[vertex].position, v); });
    if (index == new_index)
    {
        vertices.emplace_back(v);
        aabb.include(v);
    }
    return static_cast<int>(index);
}

void Mesh::addFace(Point3& p0, Point3& p1, Point3& p2)
{
    const int i0 = findIndexOfVertex(p0);
    const int i1 = findIndexOfVertex(p1);
    const int i2 = findIndexOfVertex(p2);
    if (i0 == i1 || i1 == i2 || i0 == i2)
    {
        return;
    }
    const uint32_t face_index = static_cast<uint32_t>(faces.size());
    MeshFace face;
    face.vertex_index[0] = i0;
    face.vertex_index[1] = i1;
    face.vertex_index[2] = i2;
    faces.push_back(face);
    for (const int vertex : {i0, i1, i2})
    {
        vertices[static_cast<size_t>(vertex)].connected_faces.push_back(face_index);
    }
}

/// Marks an edge whose face across is left to linkRemainingEdges.
static constexpr int32_t unlinked_edge = -2;

void Mesh::finish()
{
    vertex_hash_map.clear();
    // Nearly every edge has exactly one face on its other side, found without a message; those are
    // linked on all threads. The few others are then linked in face order, so that their messages
    // come in the order of a single pass.
    const int64_t face_count = static_cast<int64_t>(faces.size());
    const int thread_count = ParallelWork::threadCount(faces.size() * 3 / ParallelWork::corners_per_point);
#pragma omp parallel for schedule(static) num_threads(thread_count)
    for (int64_t face_nr = 0; face_nr < face_count; face_nr++)
    {
        linkEdgesWithOneFaceAcross(static_cast<size_t>(face_nr));
    }
    linkRemainingEdges();
}

void Mesh::linkEdgesWithOneFaceAcross(size_t face_nr)
{
    MeshFace& face = faces[face_nr];
    const int32_t* corner = face.vertex_index;
    for (size_t edge = 0; edge < 3; edge++)
    {
        const int32_t only = onlyFaceAcross(corner[edge], corner[(edge + 1) % 3], static_cast<int32_t>(face_nr));
        face.connected_face_index[edge] = only >= 0 ? only : unlinked_edge;
    }
}

void Mesh::linkRemainingEdges()
{
    for (size_t face_nr = 0; face_nr < faces.size(); face_nr++)
    {
        MeshFace& face = faces[face_nr];
        const int32_t* corner = face.vertex_index;
        for (size_t edge = 0; edge < 3; edge++)
        {
            if (face.connected_face_index[edge] == unlinked_edge)
            {
                face.connected_face_index[edge] = getFaceIdxWithPoints(corner[edge], corner[(edge + 1) % 3],
                                                                       static_cast<int>(face_nr), corner[(edge + 2) % 3]);
            }
        }
    }
}

bool Mesh::usesEdgeEnd(uint32_t face_idx, int32_t idx1, int32_t not_face_idx) const
{
    const MeshFace& face = faces[face_idx];
    return static_cast<int32_t>(face_idx) != not_face_idx &&
           (face.vertex_index[0] == idx1 || face.vertex_index[1] == idx1 || face.vertex_index[2] == idx1);
}

int32_t Mesh::onlyFaceAcross(int32_t idx0, int32_t idx1, int32_t not_face_idx) const
{
    int32_t only = -1;
    for (const uint32_t face_idx : vertices[static_cast<size_t>(idx0)].connected_faces)
    {
        if (!usesEdgeEnd(face_idx, idx1, not_face_idx))
        {
            continue;
        }
        if (only >= 0)
        {
            return -1;
        }
        only = static_cast<int32_t>(face_idx);
    }
    return only;
}

namespace
{
/// A vector in millimetres, single precision, for the angle between faces.
struct Vector3f
{
    float x, y, z;

    Vector3f(const Point3& from, const Point3& to)
        : x(static_cast<float>(to.x - from.x) * 0.001f), y(static_cast<float>(to.y - from.y) * 0.001f),
          z(static_cast<float>(to.z - from.z) * 0.001f)
    {
    }
    Vector3f(float x, float y, float z) : x(x), y(y), z(z) {}

    Vector3f cross(const Vector3f& o) const { return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x}; }
    float dot(const Vector3f& o) const { return x * o.x + y * o.y + z * o.z; }
    float length() const { return std::sqrt(dot(*this)); }
    Vector3f scaled(float factor) const { return {x * factor, y * factor, z * factor}; }
};
} // namespace

void Mesh::reportDisconnectedFace(int face_idx) const
{
    logDebug("Couldn't find face connected to face %i.\n", face_idx);
    if (!has_disconnected_faces)
    {
        logWarning("Mesh has disconnected faces!\n");
    }
    has_disconnected_faces = true;
}

int Mesh::getFaceIdxWithPoints(int idx0, int idx1, int notFaceIdx, int notFaceVertexIdx) const
{
    // finish() links the edges with exactly one face across without this: the candidates are collected at once.
    std::vector<int> candidates;
    for (const uint32_t face_idx : vertices[static_cast<size_t>(idx0)].connected_faces)
    {
        if (usesEdgeEnd(face_idx, idx1, notFaceIdx))
        {
            candidates.push_back(static_cast<int>(face_idx));
        }
    }
    if (candidates.empty())
    {
        reportDisconnectedFace(notFaceIdx);
        return -1;
    }
    if (candidates.size() == 1)
    {
        return candidates[0];
    }
    if (candidates.size() % 2 == 0)
    {
        logDebug("Warning! Edge with uneven number of faces connecting it!(%i)\n",
                 static_cast<int>(candidates.size() + 1));
        if (!has_disconnected_faces)
        {
            logWarning("Mesh has disconnected faces!\n");
        }
        has_disconnected_faces = true;
    }

    const Point3& origin = vertices[static_cast<size_t>(idx0)].position;
    const Vector3f edge(origin, vertices[static_cast<size_t>(idx1)].position);
    const Vector3f direction = edge.scaled(1.0f / edge.length());
    const Vector3f own_side(origin, vertices[static_cast<size_t>(notFaceVertexIdx)].position);
    const Vector3f own_normal = own_side.cross(edge);
    if (!(own_normal.length() > 0.0f))
    {
        logDebug("Face %i has zero area!", notFaceIdx);
    }

    double best_angle = 1000.0;
    int best = -1;
    for (const int candidate : candidates)
    {
        const MeshFace& face = faces[static_cast<size_t>(candidate)];
        int third = face.vertex_index[0];
        for (const int vertex : face.vertex_index)
        {
            if (vertex != idx0 && vertex != idx1)
            {
                third = vertex;
                break;
            }
        }
        const Vector3f other_side(origin, vertices[static_cast<size_t>(third)].position);
        const Vector3f candidate_normal = edge.cross(other_side);
        double angle = std::atan2(own_normal.cross(candidate_normal).dot(direction), own_normal.dot(candidate_normal));
        if (angle < 0)
        {
            angle += 2 * M_PI;
        }
        if (angle == 0)
        {
            logDebug("Overlapping faces: face %i and face %i.\n", notFaceIdx, candidate);
            if (!has_overlapping_faces)
            {
                logWarning("Mesh has overlapping faces!\n");
            }
            has_overlapping_faces = true;
        }
        if (angle < best_angle)
        {
            best_angle = angle;
            best = candidate;
        }
    }
    if (best < 0)
    {
        reportDisconnectedFace(notFaceIdx);
    }
    return best;
}

Point3 Mesh::min() const
{
    return aabb.min;
}

Point3 Mesh::max() const
{
    return aabb.max;
}

AABB3D Mesh::getAABB() const
{
    return aabb;
}

void Mesh::expandXY(coord_t offset)
{
    if (offset != 0)
    {
        aabb.expandXY(static_cast<int>(offset));
    }
}

void Mesh::clear()
{
    faces.clear();
    vertices.clear();
    vertex_hash_map.clear();
}

char* fgets_(char* buffer, unsigned length, FILE* file)
{
    for (unsigned count = 0; count < length; count++)
    {
        const int byte = std::fgetc(file);
        if (byte == EOF)
        {
            return nullptr;
        }
        if (byte == '\n' || byte == '\r')
        {
            buffer[count] = '\0';
            return buffer;
        }
        buffer[count] = static_cast<char>(byte);
    }
    return nullptr;
}

bool transformsToCoordinates(const FMatrix3x3& m, double x, double y, double z)
{
    // coord_t holds up to about 9.2e18 micrometres.
    const double limit_mm = 9.0e15;
    for (int column = 0; column < 3; column++)
    {
        const double bound =
            std::fabs(m.m[0][column] * x) + std::fabs(m.m[1][column] * y) + std::fabs(m.m[2][column] * z);
        if (!(bound < limit_mm))
        {
            return false;
        }
    }
    return true;
}

static void logBadFace(const char* filename, size_t face_nr)
{
    logError("Model %s: face %zu has a vertex coordinate that is not a finite number of millimetres.\n", filename,
             face_nr);
}

/// Corner corner_nr of corners (a vector of StlCorner or StlBinaryCorners) in micrometres,
/// transformed; false when it has no finite coordinates.
template <typename Corners>
static bool transformCorner(const Corners& corners, size_t corner_nr, const FMatrix3x3& transformation, Point3& point)
{
    const auto [x, y, z] = corners[corner_nr];
    if (!transformsToCoordinates(transformation, x, y, z))
    {
        return false;
    }
    point = transformation.apply(x, y, z);
    return true;
}

/// The faces of corners added one after the other as they are transformed, for a single thread.
template <typename Corners>
static bool addFacesOneByOne(Mesh* mesh, const char* filename, const FMatrix3x3& transformation,
                             const Corners& corners)
{
    for (size_t face_nr = 0; face_nr < corners.size() / 3; face_nr++)
    {
        Point3 p[3];
        for (size_t corner = 0; corner < 3; corner++)
        {
            if (!transformCorner(corners, face_nr * 3 + corner, transformation, p[corner]))
            {
                logBadFace(filename, face_nr);
                return false;
            }
        }
        mesh->addFace(p[0], p[1], p[2]);
    }
    mesh->finish();
    return true;
}

/*
 * Fills the mesh with the faces of corners (a vector of StlCorner or StlBinaryCorners), transformed,
 * and finishes it. False, with the first face that has a corner without finite coordinates logged,
 * when there is one; the mesh is then not to be used. When the corners are transformed all at once,
 * release_source (if given) frees what they are read from before the mesh is built.
 */
template <typename Corners>
static bool buildMesh(Mesh* mesh, const char* filename, const FMatrix3x3& transformation, const Corners& corners,
                      const std::function<void()>& release_source = nullptr)
{
    const int thread_count = ParallelWork::threadCount(corners.size() / ParallelWork::corners_per_point);
    if (thread_count <= 1)
    {
        return addFacesOneByOne(mesh, filename, transformation, corners);
    }
    const int64_t corner_count = static_cast<int64_t>(corners.size() / 3 * 3);
    std::vector<Point3> points(static_cast<size_t>(corner_count));
    int64_t first_bad = corner_count;
#pragma omp parallel for schedule(static) num_threads(thread_count) reduction(min : first_bad)
    for (int64_t corner_nr = 0; corner_nr < corner_count; corner_nr++)
    {
        if (!transformCorner(corners, static_cast<size_t>(corner_nr), transformation,
                             points[static_cast<size_t>(corner_nr)]))
        {
            first_bad = std::min(first_bad, corner_nr);
        }
    }
    if (first_bad < corner_count)
    {
        logBadFace(filename, static_cast<size_t>(first_bad / 3));
        return false;
    }
    if (release_source)
    {
        release_source();
    }
    mesh->addFacesAndFinish(points);
    return true;
}

/// The faces of the binary content, which is freed as soon as the corners are read from it.
static bool loadBinaryContent(Mesh* mesh, const char* filename, std::string& content,
                              const FMatrix3x3& transformation)
{
    StlBinaryCorners corners;
    return corners.read(content, filename) &&
           buildMesh(mesh, filename, transformation, corners, [&content] { std::string().swap(content); });
}

bool loadMeshSTL_ascii(Mesh* mesh, const char* filename, const FMatrix3x3& transformation)
{
    std::string content;
    return readWholeFile(filename, content) && buildMesh(mesh, filename, transformation, readStlAscii(content));
}

bool loadMeshSTL_binary(Mesh* mesh, const char* filename, const FMatrix3x3& transformation)
{
    std::string content;
    return readWholeFile(filename, content) && loadBinaryContent(mesh, filename, content, transformation);
}

bool loadMeshSTL(Mesh* mesh, const char* filename, const FMatrix3x3& transformation)
{
    // Read once: a pipe or other unseekable file cannot be opened a second time.
    std::string content;
    if (!readWholeFile(filename, content))
    {
        return false;
    }
    mesh->mesh_name = filename;
    switch (stlForm(content))
    {
    case StlForm::too_short:
        logError("Model %s is empty or too short to be an STL file.\n", filename);
        return false;
    case StlForm::binary:
        return loadBinaryContent(mesh, filename, content, transformation);
    case StlForm::ascii:
        break;
    }
    std::vector<StlCorner> corners = readStlAscii(content);
    if (corners.empty())
    {
        // No vertex line: a binary file whose header begins with "solid". Text with vertex lines
        // stays text, even when too few of them for a face are left.
        return loadBinaryContent(mesh, filename, content, transformation);
    }
    // The text is no longer needed: freed before the mesh is built.
    std::string().swap(content);
    return buildMesh(mesh, filename, transformation, corners, [&corners] { std::vector<StlCorner>().swap(corners); });
}

} // namespace lamira
