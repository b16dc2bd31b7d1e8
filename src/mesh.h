#ifndef MESH_H
#define MESH_H

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "settings/Settings.h"
#include "utils/AABB3D.h"
#include "utils/FMatrix3x3.h"
#include "utils/Point3.h"
#include "utils/VertexCellTable.h"

namespace lamira
{

/// A vertex of a mesh and the faces that use it.
class MeshVertex
{
  public:
    Point3 position;
    std::vector<uint32_t> connected_faces; //!< indices of the faces that use this vertex

    explicit MeshVertex(const Point3& position) : position(position) { connected_faces.reserve(8); }
    /// At the origin, without faces and room for them (for filling a whole list at once).
    MeshVertex() = default;
};

/// A triangle of a mesh.
class MeshFace
{
  public:
    int32_t vertex_index[3] = {-1, -1, -1}; //!< in the order given to addFace
    /// Element i: the face across the edge from vertex i to vertex i + 1 (modulo 3); -1 when none.
    int32_t connected_face_index[3] = {-1, -1, -1};
};

/*
 * A triangle mesh in micrometres. Vertices closer than 30 micrometres within one 30-micrometre
 * hash cell merge as faces are added; finish() then links every face to its neighbours.
 */
class Mesh
{
  public:
    VertexCellTable vertex_hash_map;  //!< the vertices per merge cell; emptied by finish()
    AABB3D aabb;                      //!< box of all vertices
    std::vector<MeshVertex> vertices; //!< unique vertices in order of first appearance
    std::vector<MeshFace> faces;      //!< in order of addition
    Settings settings;
    std::string mesh_name;               //!< the file path for loaded models
    mutable bool has_disconnected_faces; //!< the warning about disconnected faces was written
    mutable bool has_overlapping_faces;  //!< the warning about overlapping faces was written

    Mesh();

    /// Settings start as a copy of settings: the same values and the same parent.
    explicit Mesh(Settings& settings);

    /// Adds a triangle; one whose corners merge into fewer than three vertices is dropped (its new
    /// vertices stay). Not after finish().
    void addFace(Point3& p0, Point3& p1, Point3& p2);

    /// The index of the vertex at v, merged with an existing one or new.
    int findIndexOfVertex(const Point3& v);

    /// Called once after the last face: drops the vertex lookup and links neighbouring faces.
    void finish();

    /// Adds the faces of corners, three a face (a remainder is ignored), as addFace would one after
    /// the other, then finish(). On an empty mesh the work is shared by the threads; the result is
    /// the same at any thread count.
    void addFacesAndFinish(const std::vector<Point3>& corners);

    /// The face across the edge idx0-idx1 of face notFaceIdx, whose third vertex is
    /// notFaceVertexIdx: the first face reached turning around the edge; -1 when there is none.
    int getFaceIdxWithPoints(int idx0, int idx1, int notFaceIdx, int notFaceVertexIdx) const;

    Point3 min() const;
    Point3 max() const;
    AABB3D getAABB() const;

    /// Grows the box in X and Y only.
    void expandXY(coord_t offset);

    /// Empties faces, vertices and the vertex lookup; settings, name, box and flags stay.
    void clear();

  private:
    void reportDisconnectedFace(int face_idx) const;

    /// Whether face face_idx, a face at the edge's first end, is not not_face_idx and uses idx1, the
    /// edge's other end.
    bool usesEdgeEnd(uint32_t face_idx, int32_t idx1, int32_t not_face_idx) const;

    /// The face other than not_face_idx using the edge idx0-idx1 when there is exactly one; else -1.
    int32_t onlyFaceAcross(int32_t idx0, int32_t idx1, int32_t not_face_idx) const;

    /// Links each edge of the face with exactly one face across it, which needs no message; marks the
    /// others for linkRemainingEdges. Reads the faces' vertices only: faces may be linked in parallel.
    void linkEdgesWithOneFaceAcross(size_t face_nr);
    /// Links the marked edges in face order, with the messages of getFaceIdxWithPoints.
    void linkRemainingEdges();
};

/// Whether the vertex, given in millimetres, becomes finite micrometre coordinates under m.
bool transformsToCoordinates(const FMatrix3x3& m, double x, double y, double z);

/// Reads an STL file (ASCII or binary) into the mesh, vertices in millimetres transformed by
/// transformation. False when the file cannot be read as STL; the reason is logged.
bool loadMeshSTL(Mesh* mesh, const char* filename, const FMatrix3x3& transformation);

/// Reads every "vertex x y z" line, three a face, lines of any length, and finishes the mesh.
bool loadMeshSTL_ascii(Mesh* mesh, const char* filename, const FMatrix3x3& transformation);

/// Reads an 80-byte header, a face count and 50-byte face records (the file size decides the count)
/// and finishes the mesh.
bool loadMeshSTL_binary(Mesh* mesh, const char* filename, const FMatrix3x3& transformation);

/// Reads one line ending with LF or CR into buffer, replacing the line end by a terminating zero.
/// Null at the end of the file and when length bytes hold no line end.
char* fgets_(char* buffer, unsigned length, FILE* file);

} // namespace lamira

#endif // MESH_H
