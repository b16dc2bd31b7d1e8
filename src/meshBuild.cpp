// Building a whole mesh at once from its corners, on all threads, with the vertices, faces, face
// lists and neighbours that adding the faces one by one and finishing gives.
#include <algorithm>
#include <cstdint>
#include <omp.h>
#include <vector>

#include "mesh.h"
#include "meshVertexMerge.h"
#include "parallelWork.h"

namespace lamira
{

/*
 * The steps of Mesh::addFacesAndFinish, each run by every thread of one parallel region on its own
 * share. Every thread walks all corners or faces in order where a running count decides an index,
 * so that no step needs another pass to add counts up.
 */
class MeshBuilder
{
  public:
    MeshBuilder(Mesh& mesh, const std::vector<Point3>& corners)
        : mesh(mesh), corners(corners), corner_count(corners.size() / 3 * 3), face_count(corners.size() / 3),
          owners(corner_count), first_corner(corner_count), vertex_number(corner_count)
    {
    }

    void run(int thread_count)
    {
#pragma omp parallel num_threads(std::clamp(thread_count, 1, max_merge_owners))
        {
            const size_t team = static_cast<size_t>(omp_get_num_threads());
            const size_t me = static_cast<size_t>(omp_get_thread_num());
#pragma omp single
            boxes.resize(team);
            mergeCorners(team);
            numberVertices(team, me);
            placeVertices(me);
            countKeptFaces();
#pragma omp single
            mesh.faces.resize(kept_face_count);
            fillFacesAndFaceLists(team, me);
        }
        for (const AABB3D& box : boxes)
        {
            // A thread without vertices has an empty box, which adds nothing.
            if (box.min.x <= box.max.x)
            {
                mesh.aabb.include(box);
            }
        }
        mesh.finish();
    }

  private:
    Mesh& mesh;
    const std::vector<Point3>& corners;
    const size_t corner_count;
    const size_t face_count;
    std::vector<uint16_t> owners;         //!< per corner the thread that merges it
    std::vector<uint32_t> first_corner;   //!< per corner the corner that starts its vertex
    std::vector<uint32_t> vertex_number;  //!< per corner that starts a vertex, that vertex
    std::vector<uint32_t> vertex_corners; //!< per vertex the corner that starts it
    std::vector<AABB3D> boxes;            //!< per thread the box of its vertices
    size_t vertex_count = 0;
    size_t kept_face_count = 0;

    static size_t shareBegin(size_t count, size_t team, size_t me) { return count * me / team; }

    uint32_t vertexOf(size_t corner) const { return vertex_number[first_corner[corner]]; }

    /// Sets the vertices of the face's corners; true when they are three different ones (the face is kept).
    bool keptFace(size_t face_nr, uint32_t (&vertex)[3]) const
    {
        for (size_t corner = 0; corner < 3; corner++)
        {
            vertex[corner] = vertexOf(face_nr * 3 + corner);
        }
        return vertex[0] != vertex[1] && vertex[1] != vertex[2] && vertex[0] != vertex[2];
    }

    void mergeCorners(size_t team)
    {
#pragma omp for schedule(static)
        for (size_t corner = 0; corner < corner_count; corner++)
        {
            owners[corner] = mergeOwner(corners[corner], static_cast<uint32_t>(team));
        }
#pragma omp for schedule(static, 1)
        for (size_t owner = 0; owner < team; owner++)
        {
            mergeOwnCorners(corners, owners, static_cast<uint16_t>(owner), first_corner);
        }
    }

    /// Vertices are numbered in the order of the corners that start them.
    void numberVertices(size_t team, size_t me)
    {
        const size_t begin = shareBegin(corner_count, team, me);
        const size_t end = shareBegin(corner_count, team, me + 1);
        uint32_t number = 0;
        for (size_t corner = 0; corner < end; corner++)
        {
            if (first_corner[corner] != corner)
            {
                continue;
            }
            if (corner >= begin)
            {
                vertex_number[corner] = number;
            }
            number++;
        }
        if (me + 1 == team)
        {
            vertex_count = number; // the last share ends at the last corner
        }
#pragma omp barrier
#pragma omp single
        {
            vertex_corners.resize(vertex_count);
            mesh.vertices.resize(vertex_count);
        }
#pragma omp for schedule(static)
        for (size_t corner = 0; corner < corner_count; corner++)
        {
            if (first_corner[corner] == corner)
            {
                vertex_corners[vertex_number[corner]] = static_cast<uint32_t>(corner);
            }
        }
    }

    void placeVertices(size_t me)
    {
        AABB3D& box = boxes[me];
#pragma omp for schedule(static) nowait
        for (size_t vertex = 0; vertex < vertex_corners.size(); vertex++)
        {
            const Point3& position = corners[vertex_corners[vertex]];
            mesh.vertices[vertex] = MeshVertex(position);
            box.include(position);
        }
    }

    void countKeptFaces()
    {
        size_t count = 0;
#pragma omp for schedule(static) nowait
        for (size_t face_nr = 0; face_nr < face_count; face_nr++)
        {
            uint32_t vertex[3];
            count += keptFace(face_nr, vertex) ? 1 : 0;
        }
#pragma omp atomic
        kept_face_count += count;
#pragma omp barrier
    }

    /// Each thread writes the kept faces of its share of the input and lists, for its share of the
    /// vertices, the faces using them in face order, as addFace does.
    void fillFacesAndFaceLists(size_t team, size_t me)
    {
        const size_t face_begin = shareBegin(face_count, team, me);
        const size_t face_end = shareBegin(face_count, team, me + 1);
        const uint32_t vertex_begin = static_cast<uint32_t>(shareBegin(mesh.vertices.size(), team, me));
        const uint32_t vertex_end = static_cast<uint32_t>(shareBegin(mesh.vertices.size(), team, me + 1));
        uint32_t face_idx = 0;
        for (size_t face_nr = 0; face_nr < face_count; face_nr++)
        {
            uint32_t vertex[3];
            if (!keptFace(face_nr, vertex))
            {
                continue;
            }
            MeshFace& face = mesh.faces[face_idx];
            for (size_t corner = 0; corner < 3; corner++)
            {
                if (face_nr >= face_begin && face_nr < face_end)
                {
                    face.vertex_index[corner] = static_cast<int32_t>(vertex[corner]);
                }
                if (vertex[corner] >= vertex_begin && vertex[corner] < vertex_end)
                {
                    mesh.vertices[vertex[corner]].connected_faces.push_back(face_idx);
                }
            }
            face_idx++;
        }
    }
};

void Mesh::addFacesAndFinish(const std::vector<Point3>& corners)
{
    const int thread_count = ParallelWork::threadCount(corners.size() / ParallelWork::corners_per_point);
    if (vertices.empty() && faces.empty() && thread_count > 1)
    {
        MeshBuilder(*this, corners).run(thread_count);
        return;
    }
    for (size_t face_nr = 0; face_nr < corners.size() / 3; face_nr++)
    {
        Point3 p0 = corners[face_nr * 3], p1 = corners[face_nr * 3 + 1], p2 = corners[face_nr * 3 + 2];
        addFace(p0, p1, p2);
    }
    finish();
}

} // namespace lamira
