// Distant trees drawn as one textured quad each. Trees register themselves; the manager walks them
// in passes spread over frames, swapping far trees to pooled billboards and near ones back to their
// meshes. Billboards of a tree kind share a material in a group: a pool kept in two singly linked
// lists (in use and pooled). All billboards face one way, turned after a yaw change of over 30 degrees.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "host/core/Object.h"

namespace host {
class Camera;
class LODGroup;
class Material;
class Mesh;
class MeshRenderer;
}  // namespace host

#define TREE_TYPE_(X) X(Default, 0) X(BananaTree, 1) X(TomatoTree, 2) X(BaumLD0, 3) X(BaumLD1, 4) X(BaumLD2, 5)
HOST_ENUM(TreeType, int32_t, TREE_TYPE_)
#undef TREE_TYPE_

class BillboardsGroup;

class Billboard : public host::Component {
    HOST_COMPONENT(Billboard, host::Component)
public:
    std::weak_ptr<BillboardsGroup> group;
    host::Ref<Billboard> next;
    void onDestroy() override;  // leaves its group's lists
};

class BillboardsGroup : public std::enable_shared_from_this<BillboardsGroup> {
public:
    static constexpr int kPoolSize = 1000;

    std::shared_ptr<host::Material> mat;
    TreeType treeType = TreeType::Default;
    host::Ref<Billboard> activeList;  // heads
    host::Ref<Billboard> unusedList;

    // Made through create: the billboards need the group's owner.
    static std::shared_ptr<BillboardsGroup> create(TreeType nt, std::shared_ptr<host::Material> nm,
                                                   int pooled = kPoolSize);
    void preallocEntries(int cnt);
    host::SceneObject* setupNext(bool bAddToUnusedList);
    void addToActiveList(Billboard& bb);
    void deactivate(Billboard& billToRemove);
    void unlink(Billboard& b);  // from whichever list holds it, quietly
    void setRot(host::Quaternion q);
    static bool isOnList(Billboard* list, const Billboard* searchingFor);
    bool isOnActiveList(const Billboard* b) const { return isOnList(activeList.get(), b); }
    bool isOnUnusedList(const Billboard* b) const { return isOnList(unusedList.get(), b); }
    int activeCount() const;
    int unusedCount() const;
};

class TreeBillboard : public host::Component {
    HOST_COMPONENT(TreeBillboard, host::Component)
public:
    TreeType treeType = TreeType::Default;
    bool bBillboardMode = false;
    host::Ref<host::MeshRenderer> baseMeshRenderer;
    std::vector<host::Ref<host::MeshRenderer>> allRenderers;
    host::Ref<host::LODGroup> lg;
    static inline std::vector<host::Ref<TreeBillboard>> treeBillbs;  // live trees, in creation order

    bool setBillboardState(bool bNewBillboardMode);
    void deactivateBillboardIfPresent(bool deParent);

    void awake() override;
    void start() override;
    void onDestroy() override;
    static void describe(host::TypeBuilder<TreeBillboard>& t);

private:
    void setRenderersEnabled(bool on);
};

class BillboardManager : public host::Component {
    HOST_COMPONENT(BillboardManager, host::Component)
public:
    static inline host::Ref<BillboardManager> Singleton;
    static constexpr float kTurnDegrees = 30;
    static constexpr int kMaxChangesPerFrame = 5;    // a sixth change ends the frame's share
    static constexpr int kMaxExaminedPerFrame = 20;  // likewise the twenty-first tree
    static constexpr float kRestartDistSq = 10;      // [Units: m^2] camera travel that starts a new pass

    float billboardDistSq = 8000;
    float prevCamYaw = -9999;
    std::shared_ptr<host::Material> mat_billboardBaum0, mat_billboardBaum1, mat_billboardBaum2, mat_atlas;
    std::shared_ptr<host::Mesh> meshSimplestPlane, meshSimplestPlaneC00Of22, meshSimplestPlaneC10Of22,
        meshSimplestPlaneC01Of22;
    std::vector<std::shared_ptr<BillboardsGroup>> groups;
    static inline host::Vector3 lastPos{100000, 0, 100000};
    static inline int32_t updateIndex = -1;
    static inline host::Ref<host::Camera> camToUse;
    static inline host::Quaternion lastBillRot = host::Quaternion::identity();

    static std::shared_ptr<host::Mesh> createSimplePlane(int cellX, int cellY, int cellsX, int cellsY);
    static void doForcedUpdateFramesSafe(int cnt);
    void doForcedUpdateFrames(int cnt);
    static void forceReset();
    void startUpdate() { updateIndex = 0; }
    void continueUpdate();
    bool updateTree(int idx);
    void setBillboardDist(float f) { billboardDistSq = f * f; }
    BillboardsGroup* findGroupForTree(TreeType tt) const;
    void updateFrame();

    void awake() override;
    void update() override { updateFrame(); }
    void onDestroy() override;
    static void describe(host::TypeBuilder<BillboardManager>& t);

private:
    std::shared_ptr<host::Material> standInMaterial(TreeType tt) const;
};
