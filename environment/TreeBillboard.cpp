/*
 * Swaps distant trees for flat quads and back as the camera moves. BillboardManager::updateFrame
 * drives it: it turns the billboards in use after a large yaw change, then walks a share of
 * TreeBillboard::treeBillbs or, once the camera has travelled, starts a new walk. For a tree
 * within the far clip distance, updateTree calls setBillboardState, which takes a billboard from a
 * BillboardsGroup through setupNext or returns it through deactivate. Both lists of a group link
 * through the same next field, so a billboard must leave one before it joins the other.
 */
#include "environment/TreeBillboard.h"

#include <algorithm>
#include <cmath>

#include "environment/TreeStandIns.h"
#include "host/core/Log.h"
#include "host/core/World.h"
#include "host/physics/Collider.h"
#include "host/render/Camera.h"
#include "host/render/LODGroup.h"
#include "host/render/Material.h"
#include "host/render/MeshFilter.h"
#include "host/render/Renderer.h"

using namespace host;

HOST_REGISTER(Billboard)
HOST_REGISTER(TreeBillboard)
HOST_REGISTER(BillboardManager)

// ---- Billboard ----

void Billboard::onDestroy() {
    if (auto g = group.lock()) g->unlink(*this);
}

// ---- BillboardsGroup ----

std::shared_ptr<BillboardsGroup> BillboardsGroup::create(TreeType nt, std::shared_ptr<Material> nm, int pooled) {
    // The shared_ptr has to exist before the pool is filled, since setupNext calls weak_from_this.
    // The material must be set by then too, as setupNext hands it to each new renderer.
    auto g = std::make_shared<BillboardsGroup>();
    g->treeType = nt;
    g->mat = std::move(nm);
    g->preallocEntries(pooled);
    return g;
}

void BillboardsGroup::preallocEntries(int cnt) {
    for (int i = 0; i < cnt; ++i) setupNext(true);
}

// With false, takes the pool's head, or makes a new billboard when the pool is empty. With true,
// it makes a new one and pools it inactive.
SceneObject* BillboardsGroup::setupNext(bool bAddToUnusedList) {
    if (!bAddToUnusedList) {
        if (Billboard* head = unusedList.get()) {
            // The pool must step on to head->next before addToActiveList overwrites that field, or
            // the rest of the pool would be lost.
            unusedList = head->next;
            addToActiveList(*head);
            return &head->sceneObject();
        }
    }
    SceneObject* o = world().createObject("Billboard");
    auto& mf = o->addComponent<MeshFilter>();
    if (BillboardManager* m = BillboardManager::Singleton.get()) mf.setSharedMesh(m->meshSimplestPlane);
    auto& mr = o->addComponent<MeshRenderer>();
    mr.setSharedMaterial(mat);
    mr.setShadowCastingMode(ShadowCastingMode::Off);
    if (auto* mc = o->getComponent<MeshCollider>()) world().destroyNow(mc);
    auto& bb = o->addComponent<Billboard>();
    bb.group = weak_from_this();
    if (bAddToUnusedList) {
        o->setActive(false);
        bb.next = unusedList;
        unusedList = &bb;
    } else {
        addToActiveList(bb);
    }
    return o;
}

void BillboardsGroup::addToActiveList(Billboard& bb) {
    bb.sceneObject().setActive(true);
    bb.next = activeList;
    activeList = &bb;
}

// Moves the links from the list in use to the pool; hiding and detaching are left to the caller. A
// billboard not found in use is left alone, because pushing one that is already pooled would close
// the pool into a loop.
void BillboardsGroup::deactivate(Billboard& billToRemove) {
    Billboard* head = activeList.get();
    if (head == &billToRemove) {
        activeList = billToRemove.next;
    } else {
        Billboard* n = head;
        while (n && n->next.get() != &billToRemove) n = n->next.get();
        if (!n) {
            Log::info("BillboardManager::deactive: billboard not found on lists!");
            return;
        }
        n->next = billToRemove.next;
    }
    billToRemove.next = unusedList;
    unusedList = &billToRemove;
}

void BillboardsGroup::unlink(Billboard& b) {
    for (Ref<Billboard>* head : {&activeList, &unusedList}) {
        if (head->get() == &b) {
            *head = b.next;
            return;
        }
        for (Billboard* n = head->get(); n; n = n->next.get())
            if (n->next.get() == &b) {
                n->next = b.next;
                return;
            }
    }
}

// Pooled billboards are skipped here; setBillboardState gives them lastBillRot when they come into
// use.
void BillboardsGroup::setRot(Quaternion q) {
    for (Billboard* n = activeList.get(); n; n = n->next.get()) n->transform().setRotation(q);
}

bool BillboardsGroup::isOnList(Billboard* list, const Billboard* searchingFor) {
    for (Billboard* n = list; n; n = n->next.get())
        if (n == searchingFor) return true;
    return false;
}

int BillboardsGroup::activeCount() const {
    int k = 0;
    for (Billboard* n = activeList.get(); n; n = n->next.get()) ++k;
    return k;
}

int BillboardsGroup::unusedCount() const {
    int k = 0;
    for (Billboard* n = unusedList.get(); n; n = n->next.get()) ++k;
    return k;
}

// ---- TreeBillboard ----

void TreeBillboard::describe(TypeBuilder<TreeBillboard>& t) { t.field("treeType", &TreeBillboard::treeType); }

void TreeBillboard::awake() { treeBillbs.emplace_back(this); }

// A renderer on the tree's own object is enough, and allRenderers then stays empty. Otherwise
// renderers on Billboard objects are left out, so that setRenderersEnabled doesn't switch them
// along with the tree's meshes.
void TreeBillboard::start() {
    lg = getComponent<LODGroup>();
    if (auto* own = getComponent<MeshRenderer>()) {
        baseMeshRenderer = own;
        return;
    }
    for (Transform* c : transform().children())
        if (auto* mr = c->sceneObject().getComponent<MeshRenderer>()) {
            baseMeshRenderer = mr;
            break;
        }
    allRenderers.clear();
    for (MeshRenderer* mr : sceneObject().getComponentsInChildren<MeshRenderer>(true, false))
        if (!mr->sceneObject().getComponent<Billboard>()) allRenderers.emplace_back(mr);
}

void TreeBillboard::onDestroy() {
    auto& list = treeBillbs;
    list.erase(std::remove_if(list.begin(), list.end(), [&](const Ref<TreeBillboard>& r) { return r.get() == this || !r; }),
               list.end());
}

void TreeBillboard::setRenderersEnabled(bool on) {
    if (MeshRenderer* b = baseMeshRenderer.get()) b->setEnabled(on);
    for (const auto& r : allRenderers)
        if (MeshRenderer* mr = r.get()) mr->setEnabled(on);
    if (LODGroup* g = lg.get()) g->setEnabled(on);
}

// A call with the mode the tree already has changes nothing and returns false, so examining a tree
// twice does no harm.
bool TreeBillboard::setBillboardState(bool bNewBillboardMode) {
    if (bNewBillboardMode == bBillboardMode) return false;
    bBillboardMode = bNewBillboardMode;
    if (!baseMeshRenderer) return false;
    if (!bNewBillboardMode) {
        deactivateBillboardIfPresent(true);
        setRenderersEnabled(true);
        return true;
    }
    setRenderersEnabled(false);
    BillboardManager* m = BillboardManager::Singleton.get();
    BillboardsGroup* g = m ? m->findGroupForTree(treeType) : nullptr;
    if (!g) return true;
    SceneObject* bb = g->setupNext(false);
    bb->setActive(true);
    // The quad is 10 units wide, so scale 2 makes it 20, and raising its centre by 10 puts the
    // lower edge at the origin of an unscaled tree. The shared rotation is set after parenting, so
    // that the tree's own turn doesn't add to it.
    bb->transform().setParent(&transform(), false);
    bb->transform().setLocalPosition({0, 10, 0});
    bb->transform().setLocalScale({2, 2, 2});
    bb->transform().setRotation(BillboardManager::lastBillRot);
    return true;
}

void TreeBillboard::deactivateBillboardIfPresent(bool deParent) {
    Billboard* bb = sceneObject().getComponentInChildren<Billboard>(false);
    if (!bb) return;
    if (auto g = bb->group.lock()) g->deactivate(*bb);
    bb->sceneObject().setActive(false);
    if (deParent) bb->transform().setParent(nullptr, true);
}

// ---- BillboardManager ----

void BillboardManager::describe(TypeBuilder<BillboardManager>& t) {
    t.field("billboardDistSq", &BillboardManager::billboardDistSq);
    assetField(t, "mat_billboardBaum0", &BillboardManager::mat_billboardBaum0);
    assetField(t, "mat_billboardBaum1", &BillboardManager::mat_billboardBaum1);
    assetField(t, "mat_billboardBaum2", &BillboardManager::mat_billboardBaum2);
    assetField(t, "mat_atlas", &BillboardManager::mat_atlas);
}

// The quad lies flat and shows one cell of an atlas. Cell (1, 0) of 2 by 2 gives a = b = 0.5, so u
// runs from 0.5 to 1 and v from 0 to 0.5. The cell counts are divisors and must not be zero.
std::shared_ptr<Mesh> BillboardManager::createSimplePlane(int cellX, int cellY, int cellsX, int cellsY) {
    float a = 1.0f / static_cast<float>(cellsX), b = 1.0f / static_cast<float>(cellsY);
    auto m = Mesh::create("SimplestPlane");
    m->setVertices({{-5, 0, -5}, {5, 0, -5}, {5, 0, 5}, {-5, 0, 5}});
    m->setUV(0, {{cellX * a, (cellY + 1) * b}, {(cellX + 1) * a, (cellY + 1) * b}, {(cellX + 1) * a, cellY * b},
                 {cellX * a, cellY * b}});
    m->setNormals({Vector3::up(), Vector3::up(), Vector3::up(), Vector3::up()});
    m->setTriangles({2, 1, 0, 0, 3, 2});
    return m;
}

std::shared_ptr<Material> BillboardManager::standInMaterial(TreeType tt) const {
    return TreeStandIns::billboardMaterial(tt);
}

// Creating a group fills its pool, which reads Singleton and meshSimplestPlane, so both must be
// set first, as must the materials. At the default pool size the three groups make 3000 billboards
// here.
void BillboardManager::awake() {
    meshSimplestPlane = createSimplePlane(0, 0, 1, 1);
    meshSimplestPlaneC00Of22 = createSimplePlane(0, 0, 2, 2);
    meshSimplestPlaneC10Of22 = createSimplePlane(1, 0, 2, 2);
    meshSimplestPlaneC01Of22 = createSimplePlane(0, 1, 2, 2);
    Singleton = this;
    if (!mat_billboardBaum0) mat_billboardBaum0 = standInMaterial(TreeType::BaumLD0);
    if (!mat_billboardBaum1) mat_billboardBaum1 = standInMaterial(TreeType::BaumLD1);
    if (!mat_billboardBaum2) mat_billboardBaum2 = standInMaterial(TreeType::BaumLD2);
    groups.push_back(BillboardsGroup::create(TreeType::BaumLD0, mat_billboardBaum0));
    groups.push_back(BillboardsGroup::create(TreeType::BaumLD1, mat_billboardBaum1));
    groups.push_back(BillboardsGroup::create(TreeType::BaumLD2, mat_billboardBaum2));
}

void BillboardManager::onDestroy() {
    if (Singleton.get() == this) Singleton = nullptr;
}

// A kind without a group of its own, such as BananaTree, falls back to the first group.
BillboardsGroup* BillboardManager::findGroupForTree(TreeType tt) const {
    for (const auto& g : groups)
        if (g->treeType == tt) return g.get();
    return groups.empty() ? nullptr : groups.front().get();
}

void BillboardManager::doForcedUpdateFramesSafe(int cnt) {
    if (BillboardManager* m = Singleton.get()) m->doForcedUpdateFrames(cnt);
}

// The step that starts a pass examines no tree yet. With 45 trees and few changes, a full pass
// takes four steps: one to start and three shares.
void BillboardManager::doForcedUpdateFrames(int cnt) {
    for (int i = 0; i < cnt; ++i) updateFrame();
}

void BillboardManager::forceReset() {
    lastPos = {100000, 0, 100000};
    updateIndex = -1;
}

void BillboardManager::updateFrame() {
    camToUse = Camera::main();
    Camera* cam = camToUse.get();
    if (!cam) return;
    float yaw = cam->transform().eulerAngles().y;
    // prevCamYaw starts at -9999, so the first frame with a camera sets the rotation. Pitch 90
    // stands the flat quad up and yaw + 180 turns it back towards the camera.
    if (std::fabs(yaw - prevCamYaw) > kTurnDegrees) {  // plain difference: 350 to 5 turns too
        prevCamYaw = yaw;
        lastBillRot = Quaternion::euler(90, yaw + 180, 0);
        for (const auto& g : groups) g->setRot(lastBillRot);
    }
    // A running pass goes on before camera travel is looked at again. lastPos is taken when a pass
    // starts, so movement during it counts towards the next: 3 m gives 9 and waits, 3.2 m gives
    // 10.24 and starts one.
    if (updateIndex != -1) {
        continueUpdate();
    } else if ((cam->transform().position() - lastPos).sqrMagnitude() >= kRestartDistSq) {
        lastPos = cam->transform().position();
        startUpdate();
    }
}

void BillboardManager::continueUpdate() {
    int changes = 0, examined = 0;
    while (updateIndex >= 0 && updateIndex < static_cast<int32_t>(TreeBillboard::treeBillbs.size())) {
        // Both limits return before updateIndex advances, so the next share begins with this same
        // tree. Its mode is already set by then, so it normally doesn't count as a second change.
        if (updateTree(updateIndex) && ++changes > kMaxChangesPerFrame) return;
        if (++examined > kMaxExaminedPerFrame) return;
        ++updateIndex;
    }
    updateIndex = -1;
}

bool BillboardManager::updateTree(int idx) {
    Camera* cam = camToUse.get();
    TreeBillboard* t = idx >= 0 && idx < static_cast<int>(TreeBillboard::treeBillbs.size())
                           ? TreeBillboard::treeBillbs[idx].get()
                           : nullptr;
    if (!cam || !t) return false;
    // Distances are compared squared: the default limit of 8000 is about 89 m. A tree beyond the
    // far clip distance keeps whatever mode it has.
    float d2 = (cam->transform().position() - t->transform().position()).sqrMagnitude();
    float far = cam->farClipPlane();
    if (d2 > far * far) return false;
    return t->setBillboardState(d2 > billboardDistSq);
}
