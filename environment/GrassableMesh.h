// Which surfaces carry grass: the mark on a mesh or terrain object (by vertex colour, by the submesh
// of the grass material, or always), the mark that excludes an object tree, zones on the ground
// that take no grass, and a scene-wide hook with the last word on every tuft.
#pragma once

#include <memory>
#include <vector>

#include "host/core/Object.h"
#include "host/render/Mesh.h"

namespace host {
class Terrain;
}
namespace house {
class Polyline;
}

class GrassableMesh : public host::Component {
    HOST_COMPONENT(GrassableMesh, host::Component)
public:
    bool bAlwaysIsGrass = false;
    bool bUseMeshColors = false;
    int32_t grassMatIndex = 0;
    bool DebugPrintGrassMeshInfo = false, bautoAddForChildren = false;  // inspector buttons

    host::Ref<host::Terrain> myTerrain;
    std::shared_ptr<host::Mesh> m;
    std::vector<int32_t> meshTris;                   // every submesh, in order
    std::vector<std::vector<int32_t>> meshSubmeshes;
    std::vector<bool> isGrasVert;

    void setupGrassable();
    void setupForMesh(std::shared_ptr<host::Mesh> nm);
    bool isTriangleGrass(int triangleIndex);
    static bool isGrassColor(host::Color c) { return c.r > 0.5f && c.g < 0.5f && c.b < 0.5f; }
    void detectGrassMatOnTargetMesh();
    void autoAddForChildren();
    void fDebugPrintGrassMeshInfo();

    static void describe(host::TypeBuilder<GrassableMesh>& t);

private:
    void clearMesh();
};

// Objects below this mark take no grass.
class DontPlaceGrassOnMyChildren : public host::Component {
    HOST_COMPONENT(DontPlaceGrassOnMyChildren, host::Component)
};

// No grass inside the outline of the Polyline beside it, in the horizontal plane.
class SkipGrassZoneXZ : public host::Component {
    HOST_COMPONENT(SkipGrassZoneXZ, host::Component)
public:
    host::Ref<house::Polyline> pl;
    void cachePolylineRef();
    bool isInsideXZ(float x, float z) const;
};

// A map may derive from this to refuse tufts at chosen points; the last one made is asked.
class GrassGenPlugin : public host::Component {
    HOST_COMPONENT(GrassGenPlugin, host::Component)
public:
    static inline host::Ref<GrassGenPlugin> Singleton;
    void awake() override { Singleton = this; }  // the last one made
    static bool canPlaceGrassSafe(host::Vector3 p);
    virtual bool canPlaceGrass(host::Vector3 /*p*/) { return true; }
};
