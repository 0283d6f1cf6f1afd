#include "ai/ZombieSpawnPoint.h"

#include <algorithm>
#include <cmath>

#include "ai/AI_Soldier.h"
#include "ai/AI_Zombie.h"
#include "ai/DevTools.h"
#include "ai/SpawnPlacement.h"
#include "foundation/Extensions.h"
#include "foundation/SleepingBag.h"
#include "host/core/Random.h"
#include "host/core/World.h"
#include "host/physics/Collider.h"
#include "host/physics/Physics.h"
#include "host/render/Camera.h"
#include "host/render/Renderer.h"

using host::Vector3;

HOST_REGISTER(ZombieSpawnPoint)

namespace {

constexpr int kStagedCorpseChance = 24;   // a zombie draw at most this stages a corpse (25 %)
constexpr int kCorpseHelmetDraw = 90;     // a draw above this gives the zombie a helmet
constexpr int32_t kCorpseDamage = 1000;
constexpr float kDropRay = 4000.0f;       // [Units: m]
constexpr float kMaxRadius = 10000.0f;    // [Units: m] scene data asking for more is clamped

float sane(float r) { return std::isfinite(r) ? std::clamp(r, 0.0f, kMaxRadius) : 0.0f; }

}  // namespace

void ZombieSpawnPoint::awake() { mask_spawnZone = host::LayerMask::getMask(strSpawnZone); }

void ZombieSpawnPoint::start() {
    std::erase_if(spawns, [](const host::Ref<ZombieSpawnPoint>& r) { return !r; });
    spawns.push_back(this);
    if (auto* r = getComponent<host::Renderer>()) r->setEnabled(false);
}

SharedPrefabCode ZombieSpawnPoint::chooseSpawnMonsterType() {
    int r = host::Random::range(0, 100);
    using C = SharedPrefabCode;
    switch (currentFlavour) {
        case WorldAnimalsFlavour::DefaultAll:
            if (r < 10) return C::Animal_Rabbit;
            if (r < 20) return C::Animal_Wolf;
            if (r < 30) return C::Animal_SpiderPB;
            if (r < 35) return C::Animal_Tiger;
            return C::Zombie;
        case WorldAnimalsFlavour::OnlyZombies:
            if (r >= 80 && r < 85) return C::Animal_Tiger;
            if (r >= 85 && r < 90) return C::Animal_Wolf;
            if (r >= 90 && r < 95) return C::Animal_SpiderPB;
            return C::Zombie;
        case WorldAnimalsFlavour::SpidersPlague:
            if (r < 75) return C::Animal_SpiderPB;
            if (r < 80) return C::Animal_Tiger;
            if (r < 85) return C::Animal_Wolf;
            if (r < 90) return C::Animal_Rabbit;
            return C::Zombie;
        case WorldAnimalsFlavour::WolvesPlague:
            if (r < 75) return C::Animal_Wolf;
            if (r < 80) return C::Animal_Tiger;
            if (r < 85) return C::Animal_Rabbit;
            if (r < 90) return C::Animal_SpiderPB;
            return C::Zombie;
        case WorldAnimalsFlavour::TigerPlague:
            if (r < 80) return C::Animal_Tiger;
            if (r < 85) return C::Animal_Rabbit;
            if (r < 90) return C::Animal_SpiderPB;
            return C::Zombie;
    }
    return C::Zombie;
}

void ZombieSpawnPoint::setupRandomSpawnFlavour() {
    int r = host::Random::range(0, 100);
    if (r < 50)
        currentFlavour = WorldAnimalsFlavour::DefaultAll;
    else if (r < 60)
        currentFlavour = WorldAnimalsFlavour::OnlyZombies;
    else if (r < 80)
        currentFlavour = WorldAnimalsFlavour::WolvesPlague;
    else if (r < 90)
        currentFlavour = WorldAnimalsFlavour::TigerPlague;
    else
        currentFlavour = WorldAnimalsFlavour::SpidersPlague;
}

bool ZombieSpawnPoint::seenByCamera(Vector3 p) {
    host::Camera* cam = host::Camera::main();
    if (!cam) return false;
    const Vector3 offsets[] = {{0, 0, 0}, {-1, 0, 0}, {1, 0, 0}, {0, 0, -1}, {0, 0, 1}, {0, 1, 0}, {0, -1, 0}};
    for (Vector3 o : offsets)
        if (IsWithinCameraViewUtil::isWithinCameraView(*cam, p + o)) return true;
    return false;
}

void ZombieSpawnPoint::spawnZombiesInArea(Vector3 pos, float radius, int spawnChancePercentage) {
    std::vector<host::Collider*> volumes = host::Physics::overlapSphere(pos, sane(radius), mask_spawnZone);
    std::vector<host::Ref<ZombieSpawnPoint>> points;  // a spawn may change the world: hold weak handles
    for (host::Collider* c : volumes)
        if (auto* p = c->getComponent<ZombieSpawnPoint>()) points.push_back(p);
    for (const auto& ref : points) {
        ZombieSpawnPoint* p = ref.get();
        if (!p || p->useCount > 0) continue;
        if (host::Random::range(0, 100) > spawnChancePercentage) continue;
        Vector3 at = p->transform().position();
        if (SleepingBedAreaTracker::isWithinBedArea(at, 1.0f)) continue;
        if (seenByCamera(at)) continue;
        ++p->useCount;
        SharedPrefabCode code = chooseSpawnMonsterType();
        Vector3 clear;
        if (!SpawnPlacement::findClearSpot(at, clear, "ZombieSpawnPoint::spawnZombiesInArea")) continue;
        AI_Base* body = DevTools::spawnGeneric(code, clear);
        if (!body) continue;
        p->lastSpawnedByMe = body;
        if (code == SharedPrefabCode::Zombie && host::Random::range(0, 100) <= kStagedCorpseChance) p->stageCorpse(body);
    }
}

void ZombieSpawnPoint::stageCorpse(AI_Base* body) {
    auto* zombie = dynamic_cast<AI_Zombie*>(body);
    if (!zombie) return;
    if (host::Random::range(0, 100) > kCorpseHelmetDraw) zombie->setRandomHelmet();
    static const SharedPrefabCode kinds[] = {SharedPrefabCode::SoldierSpecial, SharedPrefabCode::Monk,
                                             SharedPrefabCode::Mudeater, SharedPrefabCode::SoldierMilitary};
    AI_Soldier* sol = DevTools::spawnSoldier(AI_Team::Military, kinds[host::Random::range(0, 4)]);
    if (!sol) return;
    sol->applyDamage(DamageType::Bullet, zombie, kCorpseDamage, host::Ray{}, host::RaycastHit{}, nullptr, nullptr);
    sol->setPosition(zombie->transform().position() + host::Random::onUnitSphere());
    zombie->beginFeedingOn(sol);
}

void ZombieSpawnPoint::stepFarSpawnsReset(Vector3 eye, int maxSteps) {
    if (spawns.empty()) return;
    maxSteps = std::clamp(maxSteps, 0, int(spawns.size()));
    for (int i = 0; i < maxSteps; ++i) {
        if (curIndex < 0 || size_t(curIndex) >= spawns.size()) curIndex = 0;
        if (ZombieSpawnPoint* p = spawns[size_t(curIndex)].get())
            if ((p->transform().position() - eye).sqrMagnitude() > resetDistSq) p->useCount = 0;
        ++curIndex;
    }
}

std::vector<ZombieSpawnPoint*> ZombieSpawnPoint::findSpawnsBetweenRadiuses(Vector3 pos, float minDist, float maxDist) {
    std::vector<ZombieSpawnPoint*> out;
    for (host::Collider* c : host::Physics::overlapSphere(pos, sane(maxDist), mask_spawnZone)) {
        auto* p = c->getComponent<ZombieSpawnPoint>();
        if (!p) continue;
        float d = (p->transform().position() - pos).magnitude();
        if (d < minDist) continue;
        p->sortValue = d;
        out.push_back(p);
    }
    return out;
}

void ZombieSpawnPoint::removeLastSpawnedByMe() {
    if (AI_Base* b = lastSpawnedByMe.get()) host::destroy(&b->sceneObject());
}

void ZombieSpawnPoint::fDropTofloor() {
    host::RaycastHit hit;
    if (host::Physics::raycast(transform().position(), Vector3::down(), &hit, kDropRay, host::LayerMask::getMask({"Default"})))
        transform().setPosition(hit.point + Vector3::up());
}

void ZombieSpawnPoint::describe(host::TypeBuilder<ZombieSpawnPoint>& t) {
    t.field("useCount", &ZombieSpawnPoint::useCount, host::MarkScriptVisible)
        .field("DropTofloor", &ZombieSpawnPoint::DropTofloor)
        .field("sortValue", &ZombieSpawnPoint::sortValue)
        .method("fDropTofloor", &ZombieSpawnPoint::fDropTofloor, host::MarkScriptVisible);
}
