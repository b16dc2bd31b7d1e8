#include "mesh.h"

#include <cmath>
#include <cstdio>

#include "StlReader.h"
#include "utils/logoutput.h"

namespace lamira
{

/// Vertices within this distance (micrometres) of each other, in one hash cell, merge.
static constexpr coord_t vertex_meld_distance = 30;

Mesh::Mesh() : has_disconnected_faces(false), has_overlapping_faces(false) {}

Mesh::Mesh(Settings& settings) : settings(settings), has_disconnected_faces(false), has_overlapping_faces(false) {}

/// The merge cell of a point: 30 micrometres wide, centred on multiples of 30.
static VertexCell vertexCell(const Point3& v)
{
    const coord_t half = vertex_meld_distance / 2;
    return VertexCell{static_cast<uint64_t>((v.x + half) / vertex_meld_distance),
                      static_cast<uint64_t>((v.y + half) / vertex_meld_distance),
                      static_cast<uint64_t>((v.z + half) / vertex_meld_distance)};
}

static bool closeEnoughToMeld(const Point3& a, const Point3& b)
{
    const Point3 d = a - b;
    if (std::llabs(d.x) > vertex_meld_distance || std::llabs(d.y) > vertex_meld_distance ||
        std::llabs(d.z) > vertex_meld_distance)
    {
        return false;
    }
    return d.x * d.x + d.y * d.y + d.z * d.z <= vertex_meld_distance * vertex_meld_distance;
}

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

void Mesh::finish()
{
    vertex_hash_map.clear();
    for (size_t face_nr = 0; face_nr < faces.size(); face_nr++)
    {
        MeshFace& face = faces[face_nr];
        const int f = static_cast<int>(face_nr);
        const int a = face.vertex_index[0];
        const int b = face.vertex_index[1];
        const int c = face.vertex_index[2];
        face.connected_face_index[0] = getFaceIdxWithPoints(a, b, f, c);
        face.connected_face_index[1] = getFaceIdxWithPoints(b, c, f, a);
        face.connected_face_index[2] = getFaceIdxWithPoints(c, a, f, b);
    }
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
    const std::vector<uint32_t>& faces_at_idx0 = vertices[static_cast<size_t>(idx0)].connected_faces;
    const auto shares_the_edge = [&](uint32_t face_idx)
    {
        const MeshFace& face = faces[face_idx];
        return static_cast<int>(face_idx) != notFaceIdx &&
               (face.vertex_index[0] == idx1 || face.vertex_index[1] == idx1 || face.vertex_index[2] == idx1);
    };
    // Nearly every edge has one other face: that case is settled without collecting the candidates.
    size_t candidate_count = 0;
    int first_candidate = -1;
    for (const uint32_t face_idx : faces_at_idx0)
    {
        if (shares_the_edge(face_idx))
        {
            candidate_count++;
            first_candidate = first_candidate < 0 ? static_cast<int>(face_idx) : first_candidate;
        }
    }
    if (candidate_count == 0)
    {
        reportDisconnectedFace(notFaceIdx);
        return -1;
    }
    if (candidate_count == 1)
    {
        return first_candidate;
    }
    std::vector<int> candidates;
    for (const uint32_t face_idx : faces_at_idx0)
    {
        if (shares_the_edge(face_idx))
        {
            candidates.push_back(static_cast<int>(face_idx));
        }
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

static void logBadVertex(const char* filename, size_t face_nr)
{
    logError("Model %s: face %zu has a vertex coordinate that is not a finite number of millimetres.\n", filename,
             face_nr);
}

/// The sink that adds each face of the file, transformed, to the mesh and counts it in face_count; it
/// stops at a vertex without coordinates.
static StlFaceSink meshFaces(Mesh* mesh, const char* filename, const FMatrix3x3& transformation, size_t& face_count)
{
    return [mesh, filename, &transformation, &face_count](size_t face_nr, const StlFace& face)
    {
        Point3 corners[3];
        for (size_t corner = 0; corner < 3; corner++)
        {
            const auto& [x, y, z] = face[corner];
            if (!transformsToCoordinates(transformation, x, y, z))
            {
                logBadVertex(filename, face_nr);
                return false;
            }
            corners[corner] = transformation.apply(x, y, z);
        }
        mesh->addFace(corners[0], corners[1], corners[2]);
        face_count++;
        return true;
    };
}

bool loadMeshSTL_ascii(Mesh* mesh, const char* filename, const std::string& content, const FMatrix3x3& transformation,
                       size_t* face_count)
{
    size_t faces_read = 0;
    if (!readStlAscii(content, meshFaces(mesh, filename, transformation, faces_read)))
    {
        return false;
    }
    mesh->finish();
    if (face_count)
    {
        *face_count = faces_read;
    }
    return true;
}

bool loadMeshSTL_binary(Mesh* mesh, const char* filename, const std::string& content, const FMatrix3x3& transformation)
{
    size_t faces_read = 0;
    if (!readStlBinary(content, filename, meshFaces(mesh, filename, transformation, faces_read)))
    {
        return false;
    }
    mesh->finish();
    return true;
}

bool loadMeshSTL_ascii(Mesh* mesh, const char* filename, const FMatrix3x3& transformation)
{
    std::string content;
    return readWholeFile(filename, content) && loadMeshSTL_ascii(mesh, filename, content, transformation);
}

bool loadMeshSTL_binary(Mesh* mesh, const char* filename, const FMatrix3x3& transformation)
{
    std::string content;
    return readWholeFile(filename, content) && loadMeshSTL_binary(mesh, filename, content, transformation);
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
        return loadMeshSTL_binary(mesh, filename, content, transformation);
    case StlForm::ascii:
        break;
    }
    size_t face_count = 0;
    if (!loadMeshSTL_ascii(mesh, filename, content, transformation, &face_count))
    {
        return false;
    }
    if (face_count > 0)
    {
        return true;
    }
    // A binary file whose header begins with "solid".
    mesh->clear();
    return loadMeshSTL_binary(mesh, filename, content, transformation);
}

} // namespace lamira
