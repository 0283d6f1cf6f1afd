/*
 * Mirrors trigger contacts into a character's bIsInCover flag, and searches a shared list of
 * crouch points for a usable one. Entering a volume adds it to currentCovers, leaving removes it,
 * and update drops volumes that vanished, so the flag follows whether the list holds anything.
 * Separately, crouch points join the static nodes list in awake and leave it in onDestroy, and the
 * search walks that list.
 */
#include "ai/CoverDetector.h"

#include <algorithm>

#include "ai/AI_Base.h"
#include "characters/AI_Target.h"
#include "host/core/Random.h"
#include "host/core/World.h"
#include "host/physics/Collider.h"
#include "host/render/Renderer.h"

HOST_REGISTER(CoverDetector)
HOST_REGISTER(CoverNode_Crouch)

using host::Vector3;

// ---- CoverDetector ----

void CoverDetector::onTriggerEnter(host::Component& other) {
    auto* c = dynamic_cast<host::Collider*>(&other);
    if (!c || c->sceneObject().layer() != kCoverLayer) return;
    currentCovers.push_back(c);
    if (AI_Target* t = ai.get()) t->bIsInCover = true;
}

void CoverDetector::onTriggerExit(host::Component& other) {
    auto* c = dynamic_cast<host::Collider*>(&other);
    if (!c || c->sceneObject().layer() != kCoverLayer) return;
    auto it = std::find(currentCovers.begin(), currentCovers.end(), host::Ref<host::Collider>(c));
    if (it != currentCovers.end()) currentCovers.erase(it);
    refreshCoverFlag();
}

void CoverDetector::update() {
    if (currentCovers.empty()) return;
    size_t before = currentCovers.size();
    // The refs are weak: a volume that is gone, marked for destruction or merely disabled counts
    // as left.
    std::erase_if(currentCovers, [](const host::Ref<host::Collider>& r) {
        host::Collider* c = r.get();
        return !c || c->isPendingDestroy() || !c->isActiveAndEnabled();
    });
    if (currentCovers.size() != before) refreshCoverFlag();
}

void CoverDetector::refreshCoverFlag() {
    if (AI_Target* t = ai.get()) t->bIsInCover = !currentCovers.empty();
}

void CoverDetector::describe(host::TypeBuilder<CoverDetector>& t) { t.field("ai", &CoverDetector::ai); }

// ---- CoverNode_Crouch ----

void CoverNode_Crouch::awake() {
    nodes.push_back(this);
    if (auto* r = getComponent<host::MeshRenderer>()) host::destroy(r);
}

void CoverNode_Crouch::onDestroy() {
    std::erase_if(nodes, [this](const host::Ref<CoverNode_Crouch>& n) { return !n || n.get() == this; });
}

CoverNode_Crouch* CoverNode_Crouch::findCoverNode(Vector3, Vector3) { return nullptr; }

CoverNode_Crouch* CoverNode_Crouch::findCoverNodeNear(Vector3 position, Vector3 dir) {
    // A draw of 0 tries the stricter search first; if that finds nothing, the plain search below
    // still runs.
    if (host::Random::range(0, 2) == 0)
        if (CoverNode_Crouch* n = findCoverNodeNearInternal(position, dir, true)) return n;
    return findCoverNodeNearInternal(position, dir, false);
}

CoverNode_Crouch* CoverNode_Crouch::findCoverNodeNearInternal(Vector3 position, Vector3 dir,
                                                             bool bSkipNodesInDirectionToEnemy) {
    CoverNode_Crouch* best = nullptr;
    float bestD = kNearSq;
    for (const auto& r : nodes) {
        CoverNode_Crouch* n = r.get();
        if (!n || n->user) continue;
        const host::Transform& t = n->transform();
        // For unit vectors, -0.7 keeps points whose forward is within about 46 degrees of straight
        // against dir: a dot of -0.5 is skipped, -0.9 kept.
        if (Vector3::dot(t.forward(), dir) > kFacingAway) continue;
        if (bSkipNodesInDirectionToEnemy) {
            Vector3 toSeeker = position - t.position();
            toSeeker.y = 0;
            // Drops points ahead of the seeker: with dir (0,0,1), a point 5 m ahead gives toSeeker
            // (0,0,-5) and dot -5.
            if (Vector3::dot(toSeeker, dir) < 0) continue;
        }
        float d = (t.position() - position).sqrMagnitude();
        // bestD starts at 100, so a point at exactly 10 m is out; on a tie the earlier entry
        // stays.
        if (d < bestD) {
            bestD = d;
            best = n;
        }
    }
    return best;
}

void CoverNode_Crouch::describe(host::TypeBuilder<CoverNode_Crouch>& t) { t.field("user", &CoverNode_Crouch::user); }
