#include "items/DestroyableBase.h"

#include <algorithm>
#include <limits>

#include "host/core/World.h"
#include "host/physics/Collider.h"

HOST_REGISTER(ApproachPos)
HOST_REGISTER(DestroyableBase)

std::vector<host::Ref<DestroyableBase>> DestroyableBase::destroyables;

void DestroyableBase::awake() {
    col = getComponent<host::Collider>();
    std::erase_if(destroyables, [](const host::Ref<DestroyableBase>& r) { return !r; });
    if (std::find(destroyables.begin(), destroyables.end(), host::Ref<DestroyableBase>(this)) == destroyables.end())
        destroyables.push_back(this);
}

void DestroyableBase::onDestroy() {
    std::erase_if(destroyables, [this](const host::Ref<DestroyableBase>& r) { return !r || r == this; });
}

void DestroyableBase::onDestroyableKilled() { host::destroy(&sceneObject()); }

bool DestroyableBase::applyDamage(ItemType, AI_Target*, int32_t dmg, DamageType) {
    if (health <= 0 || dmg < 0) return false;
    health -= dmg;
    if (health > 0) return false;
    health = -1;
    onDestroyableKilled();
    return true;
}

host::Vector3 DestroyableBase::getPosOrCenter() const {
    if (host::Collider* c = col.get()) return c->bounds().center;
    return transform().position();
}

host::Vector3 DestroyableBase::getApproachPos(int index) const {
    if (index >= 0 && size_t(index) < approachPositions.size())
        if (ApproachPos* a = approachPositions[size_t(index)].get()) return a->transform().position();
    return getPosOrCenter();
}

float DestroyableBase::getApprochDistSq(host::Vector3 t, int i) const { return (getApproachPos(i) - t).sqrMagnitude(); }

int DestroyableBase::findNearest(host::Vector3 to) const {
    int best = 0;
    float bestD = getApprochDistSq(to, 0);
    for (int i = 1; i < 4; ++i)
        if (float d = getApprochDistSq(to, i); d < bestD) best = i, bestD = d;
    return best;
}

DestroyableBase* DestroyableBase::findNearest(host::Vector3 lastPoint, const std::vector<host::Ref<DestroyableBase>>* ignoreList) {
    DestroyableBase* best = nullptr;
    float bestD = std::numeric_limits<float>::infinity();
    for (const auto& r : destroyables) {
        DestroyableBase* d = r.get();
        if (!d || d->isPendingDestroy()) continue;
        if (ignoreList && std::find(ignoreList->begin(), ignoreList->end(), r) != ignoreList->end()) continue;
        float dd = (d->transform().position() - lastPoint).sqrMagnitude();
        if (dd < bestD) best = d, bestD = dd;
    }
    return best;
}

void DestroyableBase::describe(host::TypeBuilder<DestroyableBase>& t) {
    t.field("health", &DestroyableBase::health)
        .field("startHealth", &DestroyableBase::startHealth)
        .field("approachPositions", &DestroyableBase::approachPositions);
}
