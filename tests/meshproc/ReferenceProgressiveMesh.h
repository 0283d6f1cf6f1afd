// The progressive mesh exactly as the method reads, step by step: plain lists searched linearly and one
// scan over all remaining vertices per removal. Quadratic; only for checking the fast generators on small
// meshes.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "host/math/Math.h"

namespace reference {

using host::Vector3;

// Simplifies a mesh one vertex at a time and records the order as a permutation and a parent map.
// run() builds linked vertices and triangles, prices each vertex's cheapest edge with costAt(),
// then repeatedly takes the vertex from minimum(), writes its slot and collapses it onto its
// target. A collapse changes only the surroundings of the removed vertex, so just its former
// neighbours are priced again. Neighbour and face lists must stay in step on both ends of an edge,
// because costs and targets are read from them. The variant changes penalties and selection order,
// not the collapse itself.
enum class Variant { Plain, Border, Silhouette };

struct Tri;
struct Vert {
    Vector3 position;
    int32_t id;
    std::vector<Vert*> neighbor;
    std::vector<Tri*> face;
    float objdist = 0;
    // Target of the cheapest collapse, not owned. Null means there is no neighbour, or that no
    // edge cost less than start().
    Vert* collapse = nullptr;
    bool bBorderEdge = false;
};

template <typename T>
void addUnique(std::vector<T*>& l, T* x) {
    if (std::find(l.begin(), l.end(), x) == l.end()) l.push_back(x);
}
template <typename T>
void removeFirst(std::vector<T*>& l, const T* x) {
    auto it = std::find(l.begin(), l.end(), x);
    if (it != l.end()) l.erase(it);
}

struct Tri {
    Vert* vertex[3];
    Vector3 normal;
    bool HasVertex(const Vert* v) const { return vertex[0] == v || vertex[1] == v || vertex[2] == v; }
    void ComputeNormal() {
        normal = Vector3::cross(vertex[1]->position - vertex[0]->position, vertex[2]->position - vertex[1]->position)
                     .normalized();
    }
};

// Drops n only when no remaining face of self holds it, so callers must update the face lists
// first. Callers run it in both directions to keep the two neighbour lists symmetric.
inline void RemoveIfNonNeighbor(Vert* self, Vert* n) {
    if (std::find(self->neighbor.begin(), self->neighbor.end(), n) == self->neighbor.end()) return;
    for (Tri* t : self->face)
        if (t->HasVertex(n)) return;
    removeFirst(self->neighbor, n);
}

struct Generator {
    Variant variant;
    // Owns the vertices for the generator's whole life. Removal only takes the pointer out of
    // vertices, so a removed vertex can still be read, as triStore does for triangles.
    std::vector<std::unique_ptr<Vert>> store;
    std::vector<std::unique_ptr<Tri>> triStore;
    std::vector<Vert*> vertices;
    std::vector<Tri*> triangles;
    // Silhouette only: the number of vertices left when the first silhouette vertex had to be
    // taken. It becomes 0 at the end of run() if that never happened.
    int32_t min_resolution = -1;
    int32_t firstBorder = -1;

    float start() const { return variant == Variant::Border ? 10000000.0f : 1000000.0f; }

    void makeTri(Vert* a, Vert* b, Vert* c) {
        triStore.push_back(std::make_unique<Tri>());
        Tri* t = triStore.back().get();
        t->vertex[0] = a;
        t->vertex[1] = b;
        t->vertex[2] = c;
        t->ComputeNormal();
        triangles.push_back(t);
        for (int i = 0; i < 3; ++i) {
            t->vertex[i]->face.push_back(t);
            for (int j = 0; j < 3; ++j)
                if (j != i && t->vertex[j] != t->vertex[i]) addUnique(t->vertex[i]->neighbor, t->vertex[j]);
        }
    }
    void ReplaceVertex(Tri* t, Vert* vold, Vert* vnew) {
        // The last branch assumes vold is a corner without checking it.
        if (vold == t->vertex[0]) t->vertex[0] = vnew;
        else if (vold == t->vertex[1]) t->vertex[1] = vnew;
        else t->vertex[2] = vnew;
        removeFirst(vold->face, t);
        vnew->face.push_back(t);
        for (Vert* c : t->vertex) {
            RemoveIfNonNeighbor(vold, c);
            RemoveIfNonNeighbor(c, vold);
        }
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                if (i != j && t->vertex[i] != t->vertex[j]) addUnique(t->vertex[i]->neighbor, t->vertex[j]);
        t->ComputeNormal();
    }
    static int CountTrisOnEdge(Vert* u, Vert* v) {
        int n = 0;
        for (Tri* t : u->face) n += t->HasVertex(v);
        return n;
    }
    static bool HasSilhouetteEdge(Vert* u) {
        for (Tri* t : u->face)
            for (Vert* w : t->vertex)
                if (w != u && CountTrisOnEdge(u, w) == 1) return true;
        return false;
    }
    float cost(Vert* u, Vert* v, bool& border) {
        float length = Vector3::distance(u->position, v->position);
        std::vector<Tri*> sides;
        for (Tri* f : u->face)
            if (f->HasVertex(v)) sides.push_back(f);
        float curvature = 0;
        // Each face of u keeps its best match among the faces on edge uv, and the worst of these
        // is the curvature. Parallel normals give 0, a right angle 0.5, opposite ones 1. With
        // length 2 and curvature 0.5 the cost is 1. Without a face on the edge the curvature is 1.
        for (Tri* f : u->face) {
            float m = 1;
            for (Tri* s : sides) m = std::min(m, (1 - Vector3::dot(f->normal, s->normal)) * 0.5f);
            curvature = std::max(curvature, m);
        }
        float c = length * curvature;
        border = false;
        if (variant == Variant::Border && sides.size() < 2) {
            border = true;
            c += 10000.0f;
        }
        // This depends on u alone, so it delays the vertex without changing which neighbour is
        // cheapest.
        if (variant == Variant::Silhouette && HasSilhouetteEdge(u)) c += 100000.0f;
        return c;
    }
    void costAt(Vert* v) {
        if (v->neighbor.empty()) {
            v->collapse = nullptr;
            // Real costs are not negative, so an isolated vertex sorts before the others.
            v->objdist = -0.01f;
            return;
        }
        v->objdist = start();
        v->collapse = nullptr;
        for (Vert* n : v->neighbor) {
            bool b;
            float c = cost(v, n, b);
            if (c < v->objdist) {
                v->collapse = n;
                v->objdist = c;
                v->bBorderEdge = b;
            }
        }
    }
    void deleteFace(Tri* t) {
        removeFirst(triangles, t);
        // The face leaves its corners' lists before the neighbour checks; otherwise it would
        // itself keep its edges alive.
        for (Vert* c : t->vertex) removeFirst(c->face, t);
        for (int i = 0; i < 3; ++i) {
            Vert *a = t->vertex[i], *b = t->vertex[(i + 1) % 3];
            RemoveIfNonNeighbor(a, b);
            RemoveIfNonNeighbor(b, a);
        }
    }
    void deleteVertex(Vert* u) {
        while (!u->neighbor.empty()) {
            Vert* f = u->neighbor.front();
            removeFirst(f->neighbor, u);
            removeFirst(u->neighbor, f);
        }
        removeFirst(vertices, u);
    }
    void collapse(Vert* u, Vert* v) {
        if (!v) {
            deleteVertex(u);
            return;
        }
        std::vector<Vert*> tmp = u->neighbor;
        // Faces holding both ends must go before the renaming below, which would give them v
        // twice. deleteFace shrinks the list, hence the downward walk; the size check covers a
        // triangle naming u twice, which is listed twice but removed in one call.
        for (int i = int(u->face.size()) - 1; i >= 0; --i)
            if (size_t(i) < u->face.size() && u->face[i]->HasVertex(v)) deleteFace(u->face[i]);
        for (int i = int(u->face.size()) - 1; i >= 0; --i)
            if (size_t(i) < u->face.size()) ReplaceVertex(u->face[i], u, v);
        deleteVertex(u);
        for (Vert* n : tmp) costAt(n);
    }
    Vert* lowest(bool skipSilhouette) {
        Vert* best = nullptr;
        for (Vert* v : vertices) {
            if (skipSilhouette && HasSilhouetteEdge(v)) continue;
            // The strict comparison lets the earliest vertex win a tie, and erasing keeps the list
            // in input order.
            if (!best || v->objdist < best->objdist) best = v;
        }
        return best;
    }
    Vert* minimum() {
        if (variant != Variant::Silhouette) return lowest(false);
        for (Vert* v : vertices)
            if (!v->collapse) return v;
        if (Vert* v = lowest(true)) return v;
        if (min_resolution == -1) min_resolution = int32_t(vertices.size());
        return lowest(false);
    }

    void run(const std::vector<Vector3>& vert, const std::vector<int32_t>& tri, std::vector<int32_t>& map,
             std::vector<int32_t>& perm) {
        for (size_t i = 0; i < vert.size(); ++i) {
            store.push_back(std::make_unique<Vert>());
            store.back()->position = vert[i];
            store.back()->id = int32_t(i);
            vertices.push_back(store.back().get());
        }
        for (size_t t = 0; t + 2 < tri.size(); t += 3) makeTri(vertices[tri[t]], vertices[tri[t + 1]], vertices[tri[t + 2]]);
        for (Vert* v : vertices) costAt(v);
        perm.assign(vert.size(), 0);
        map.assign(vert.size(), 0);
        while (!vertices.empty()) {
            int32_t n = int32_t(vertices.size());
            Vert* v = minimum();
            if (variant == Variant::Border && firstBorder == -1 && v->bBorderEdge) firstBorder = n;
            // Slots fill from the back: with 4 vertices, removing id 2 first gives perm[2] = 3,
            // and map[3] holds the target's id.
            perm[v->id] = n - 1;
            map[n - 1] = v->collapse ? v->collapse->id : -1;
            collapse(v, v->collapse);
        }
        // Ids can be turned into slots only now, when each vertex has its place in perm.
        for (int32_t& e : map) e = e == -1 ? 0 : perm[e];
        if (min_resolution == -1) min_resolution = 0;
    }
};

}  // namespace reference
