/*
 * Links patrol markers into numbered routes and keeps the list of those routes, which is shared by
 * all markers. reassignPatrolGroups rebuilds it in one pass: back links are derived from the
 * nextNode links, one number is spread along a chain in both directions, and each marker is filed
 * under the group with its number. A group holds its markers in the order they were added;
 * sortNodes is what puts them into walking order.
 */
#include "ai/PatrolNode.h"

#include <algorithm>
#include <unordered_set>

#include "ai/AI_Soldier.h"
#include "host/core/World.h"
#include "host/physics/Collider.h"
#include "host/physics/Physics.h"
#include "host/render/DebugDraw.h"
#include "host/render/Renderer.h"

HOST_REGISTER(PatrolNode)

using host::Vector3;

namespace {

// Follows `step` from `from` until none, a node met before, or `from` again.
template <typename Step, typename Visit>
void walkChain(PatrolNode* from, Step step, Visit visit) {
    // The start is in the set already, so it is not passed to visit and callers treat it
    // themselves. On a ring A, B, C, A the walk visits B and C and stops on meeting A.
    std::unordered_set<PatrolNode*> seen{from};
    for (PatrolNode* n = step(from); n && seen.insert(n).second; n = step(n)) visit(n);
}

}  // namespace

// ---- PatrolNode ----

void PatrolNode::awake() {
    if (auto* r = getComponent<host::MeshRenderer>()) host::destroy(r);
    if (auto* c = getComponent<host::Collider>()) host::destroy(c);
}

void PatrolNode::onDestroy() {
    // A patroller that still holds the shared pointer keeps its group alive after the list lets go
    // of it.
    std::erase_if(patrolGroups, [](const std::shared_ptr<PatrolNodesGroup>& g) { return !g || !g->hasLiveNodes(); });
}

void PatrolNode::fDropTofloor() {
    // With its own collider left on, the marker could stop the ray itself. A floor hit at height
    // 10 puts the marker at 10.5; without a hit it stays where it is.
    host::Collider* own = getComponent<host::Collider>();
    if (own) own->setEnabled(false);
    host::RaycastHit hit;
    if (host::Physics::raycast(transform().position(), Vector3::down(), &hit, kDropReach, 1))
        transform().setPosition(hit.point + Vector3::up() * kDropLift);
    if (own) own->setEnabled(true);
}

void PatrolNode::onDrawGizmos() {
    PatrolNode* n = nextNode.get();
    if (!n) return;
    host::DebugDraw::setGizmoColor(host::Color::yellow());
    host::DebugDraw::drawLine(transform().position(), n->transform().position());
}

void PatrolNode::reassignPrevNode() {
    if (PatrolNode* n = nextNode.get()) n->prevNode = this;
}

void PatrolNode::reassignPatrolGroupIndex() {
    if (patrolGroupIndex != -1) return;
    int32_t idx = ++nextPatrolGroup;
    patrolGroupIndex = idx;
    auto give = [idx](PatrolNode* n) { n->patrolGroupIndex = idx; };
    walkChain(this, [](PatrolNode* n) { return n->nextNode.get(); }, give);
    walkChain(this, [](PatrolNode* n) { return n->prevNode.get(); }, give);
}

std::shared_ptr<PatrolNodesGroup> PatrolNode::registerGroup(int32_t index) {
    for (const auto& g : patrolGroups)
        if (g && g->index == index) return g;
    auto g = std::make_shared<PatrolNodesGroup>();
    g->index = index;
    patrolGroups.push_back(g);
    return g;
}

void PatrolNode::reassignPatrolGroups() {
    nextPatrolGroup = 0;
    patrolGroups.clear();
    std::vector<PatrolNode*> all = host::world().findObjectsOfType<PatrolNode>();
    // Numbering skips a marker whose index is not -1, so numbers from an earlier run must go
    // first.
    for (PatrolNode* n : all) n->patrolGroupIndex = -1;
    for (PatrolNode* n : all) n->reassignPrevNode();
    // Needs every back link set by the loop above, because a chain entered in the middle is also
    // numbered backwards through prevNode.
    for (PatrolNode* n : all) n->reassignPatrolGroupIndex();
    for (PatrolNode* n : all) registerGroup(n->patrolGroupIndex)->addNode(n);
    for (const auto& g : patrolGroups) g->cacheGOs();
}

void PatrolNode::describe(host::TypeBuilder<PatrolNode>& t) {
    t.field("nextNode", &PatrolNode::nextNode)
        .field("DropTofloor", &PatrolNode::DropTofloor)
        .method("fDropTofloor", &PatrolNode::fDropTofloor);
}

// ---- PatrolNodesGroup ----

void PatrolNodesGroup::addNode(PatrolNode* node) {
    if (!node) return;
    nodes.push_back(node);
    node->patrolGroup = weak_from_this();
}

void PatrolNodesGroup::cacheGOs() {
    nodesGO.clear();
    // A marker that is gone leaves a null entry, so both lists keep matching positions.
    for (const auto& n : nodes) nodesGO.push_back(n ? &n->sceneObject() : nullptr);
}

void PatrolNodesGroup::sortNodes() {
    // The comparison below dereferences both sides, so empty references have to go first.
    std::erase_if(nodes, [](const host::Ref<PatrolNode>& n) { return !n; });
    if (nodes.empty()) {
        cacheGOs();
        return;
    }
    PatrolNode* first = nodes.front().get();
    first->sortIndex = 0;
    int32_t i = 0;
    walkChain(first, [](PatrolNode* n) { return n->nextNode.get(); }, [&i](PatrolNode* n) { n->sortIndex = ++i; });
    std::stable_sort(nodes.begin(), nodes.end(),
                     [](const host::Ref<PatrolNode>& a, const host::Ref<PatrolNode>& b) { return a->sortIndex < b->sortIndex; });
    cacheGOs();
}

bool PatrolNodesGroup::hasLiveNodes() const {
    return std::any_of(nodes.begin(), nodes.end(), [](const host::Ref<PatrolNode>& n) {
        return n && !n->isPendingDestroy();
    });
}
