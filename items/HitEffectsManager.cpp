/*
 * Turns ray hits into what the player sees and hears. HandleHit settles on one matter type for the
 * hit and from it chooses a particle effect, a decal and a sound; applyDecal builds each decal as
 * a new object and fits it to the surface. A second group of methods makes particles in the shape
 * of a mesh, for glass and wood objects, by passing a copied emitter through meshEffect and
 * placeAt. Missing effects travel through these chains as null and end in nothing being shown.
 * MatterHelper, at the end, sorts colliders by the name of their material alone.
 */
#include "items/HitEffectsManager.h"

#include "characters/AI_Target.h"
#include "characters/PlayerSettings.h"
#include "host/core/Random.h"
#include "host/core/World.h"
#include "host/render/MeshFilter.h"
#include "items/AudioRefs.h"
#include "items/RayMeshFast.h"
#include "meshproc/Decal.h"

HOST_REGISTER(HitEffectsManager)

using host::Vector3;

namespace {
constexpr float kBulletHoleScale = 0.1f;  // [Units: m]
// Ten times the size of a bullet hole.
constexpr float kBloodSplatScale = 1.0f;
constexpr float kShootDecalReach = 1000.0f;
}  // namespace

// Layers are looked up by name once. A name without a layer gives a negative number, which the >=
// 0 tests in HandleHit turn into "no match".
void HitEffectsManager::awake() {
    layer_decals = host::LayerMask::nameToLayer("Decals");
    layer_zombie = host::LayerMask::nameToLayer("Zombie");
    layer_bird = host::LayerMask::nameToLayer("Bird");
}

bool HitEffectsManager::isBloodAllowed() { return PlayerSettings::cached_blood != 0; }
bool HitEffectsManager::isDecalSpawnAllowed() { return PlayerSettings::cached_decals != 0; }

// The upper bound of the draw is exclusive, so three materials give an index of 0 to 2. The empty
// list must be caught first, as there is no index to draw from it.
std::shared_ptr<host::Material> HitEffectsManager::getRandDec(const std::vector<std::shared_ptr<host::Material>>& mats) {
    if (mats.empty()) return nullptr;
    return mats[static_cast<size_t>(host::Random::range(0, static_cast<int>(mats.size())))];
}

// Can also return null for a list with entries, when the drawn reference is no longer alive.
// SpawnHitEffect accepts that.
host::SceneObject* HitEffectsManager::getRandomEffect(const std::vector<host::Ref<host::SceneObject>>& gos) {
    if (gos.empty()) return nullptr;
    return gos[static_cast<size_t>(host::Random::range(0, static_cast<int>(gos.size())))].get();
}

// Falls back to the default material when the collider has none of its own, so the name tests in
// HandleHit also apply to the default's name.
host::PhysicMaterial* HitEffectsManager::selectMaterialForCollider(const host::Collider* col) const {
    if (col && col->sharedMaterial()) return col->sharedMaterial().get();
    return phys_defaultMat.get();
}

host::SceneObject* HitEffectsManager::SpawnHitEffect(const host::RaycastHit& hit, host::SceneObject* effect,
                                                     bool bParentToHit, bool bAlwaysUp) {
    if (!effect) return nullptr;
    // Normally the effect faces away from the surface along the hit normal. Water uses the fixed
    // upQ instead, so a splash has the same orientation whatever the normal.
    host::Quaternion q = bAlwaysUp ? upQ : host::Quaternion::lookRotation(hit.normal);
    host::SceneObject* copy = host::instantiate(*effect, hit.point, q);
    if (!copy) return nullptr;
    copy->setActive(true);
    if (bParentToHit) {
        if (host::Transform* t = hit.transform()) copy->transform().setParent(t, true);
        // The leak stays where it sprang when what it sprang from moves.
        host::ParticleSystem::setWorldSpaceInChildren(*copy);
    }
    return copy;
}

// Returns false only when the hit has no live collider. A matter that shows nothing still counts
// as handled.
bool HitEffectsManager::HandleHit(const host::Ray& r, const host::RaycastHit& hit) {
    host::Collider* col = hit.collider.get();
    if (!col) return false;
    host::SceneObject& o = col->sceneObject();
    // Water ends here with a splash alone: it gets no decal and no sound.
    if (o.layer() == kWaterLayer) {
        SpawnHitEffect(hit, waterHitEffect.get(), false, true);
        return true;
    }
    MatterType matter;
    // Living targets are recognised by a component on the object or its parents, or else by layer,
    // which also covers bodies without an AI_Target.
    if (o.getComponentInParent<AI_Target>() || (layer_zombie >= 0 && o.layer() == layer_zombie) ||
        (layer_bird >= 0 && o.layer() == layer_bird))
        matter = MatterType::Flesh;
    else
        matter = RayMeshFast::getMatterTypeForRaycastHit(hit);
    // The material's name has the last word, even over Flesh: a collider with "Wood" on a target
    // gives wood effects. The comparison is exact, so "WoodPlank" changes nothing here, although
    // MatterHelper would call it wood.
    if (host::PhysicMaterial* pm = selectMaterialForCollider(col)) {
        if (pm->name() == "Wood") matter = MatterType::Wood;
        else if (pm->name() == "Glass") matter = MatterType::Glass;
    }

    auto sound = [&](host::AudioClip* clip) { TempSoundObjects::playSoundOnceSafe(hit.point, clip); };
    auto decal = [&](const std::vector<std::shared_ptr<host::Material>>& mats) {
        applyDecal(r, hit, kBulletHoleScale, getRandDec(mats));
    };
    switch (matter) {
        // Matter that nobody classified looks and sounds like stone.
        case MatterType::Default:
        case MatterType::Stone:
            SpawnHitEffect(hit, stoneHitEffect.get(), false, false);
            decal(decal_bhit_stone);
            sound(AudioRef_Hit_Rock::getClipSafe());
            break;
        case MatterType::Metal:
            SpawnHitEffect(hit, metalHitEffect.get(), false, false);
            decal(decal_bhit_metal);
            sound(AudioRef_Hit_Metal::getClipSafe());
            break;
        case MatterType::Wood:
            SpawnHitEffect(hit, woodHitEffect.get(), false, false);
            decal(decal_bhit_wood);
            sound(AudioRef_Hit_Wood::getClipSafe());
            break;
        case MatterType::Glass:
            SpawnHitEffect(hit, getRandomEffect(glassHitEffects), false, false);
            decal(decal_bhit_glass);
            sound(AudioRef_Hit_Glass::getClipSafe());
            break;
        case MatterType::Flesh:
            // With blood switched off only the sound remains.
            if (isBloodAllowed()) {
                SpawnHitEffect(hit, getRandomEffect(fleshHitEffects), false, false);
                decal(decal_bhit_flesh);
                // Besides the small mark on the body, the same ray is cast again by shootDecal,
                // with its own mask, and a large splat goes on whatever that finds, which need not
                // be the body.
                if (HitEffectsManager* s = Singleton.get()) s->shootDecal(r, kBloodSplatScale, getRandomBloodDecalMat());
            }
            sound(AudioRef_Hit_Flesh::getClipSafe());
            break;
        // Sand borrows the rock sound and leaves no decal.
        case MatterType::Sand:
            SpawnHitEffect(hit, sandHitEffect.get(), false, false);
            sound(AudioRef_Hit_Rock::getClipSafe());
            break;
        case MatterType::WaterFilled:
            // The leak is attached to the object that was hit, so it goes along when that moves.
            // The rest is the same as for metal.
            SpawnHitEffect(hit, waterLeakEffect.get(), true, false);
            SpawnHitEffect(hit, metalHitEffect.get(), false, false);
            decal(decal_bhit_metal);
            sound(AudioRef_Hit_Metal::getClipSafe());
            break;
        default: break;  // soap, cutting wire, fire and water show nothing
    }
    return true;
}

void HitEffectsManager::applyDecal(const host::Ray&, const host::RaycastHit& h, float scale,
                                   const std::shared_ptr<host::Material>& mat) {
    if (!isDecalSpawnAllowed()) return;
    // Points into the surface. For a floor with normal (0, 1, 0) it is (0, -1, 0).
    Vector3 d = (-h.normal).normalized();
    host::SceneObject* go = host::createObject("Decal");
    host::Transform& t = go->transform();
    // Starts slightly outside the surface, by a tenth of the scale: 0.01 for a bullet hole of 0.1.
    t.setPosition(h.point - d * scale * 0.1f);
    t.setForward(d);
    // Has to follow setForward, which would overwrite it. The spin about the projection axis, 0 to
    // 359 degrees, keeps repeated holes from looking alike.
    t.rotate(Vector3{0, 0, static_cast<float>(host::Random::range(0, 360))});
    Decal& dec = go->addComponent<Decal>();
    // mat may be null, because getRandDec returns null for an empty list, so it is tested before
    // its name is read.
    if (mat && mat->name().find("WFX") != std::string::npos) {
        // A 2 x 2 atlas: one quarter at random.
        static const host::Vector2 quarters[] = {{0, 0}, {0.5f, 0}, {0.5f, 0.5f}, {0, 0.5f}};
        dec.tiling = {0.5f, 0.5f};
        dec.offset = quarters[host::Random::range(0, 4)];
    }
    dec.decalMaterial = mat;
    t.setLocalScale(Vector3{scale, scale, scale});
    host::SceneObject* hitObj = h.gameObject();
    // If the first fit yields nothing, the decal moves half its scale into the surface and tries
    // once more. A bullet hole goes from 0.01 outside to 0.04 inside, which can reach geometry
    // lying a little behind the hit point.
    for (int attempt = 0; attempt < 2; ++attempt) {
        dec.RecalcInteractions(hitObj);
        if (dec.CalculateDecal() > 0) return;
        t.setPosition(t.position() + d * scale * 0.5f);
    }
}

// Does nothing when the ray meets nothing within its reach.
void HitEffectsManager::shootDecal(const host::Ray& r, float scale, const std::shared_ptr<host::Material>& mat) {
    host::RaycastHit h;
    if (host::Physics::raycast(r, &h, kShootDecalReach, 1)) applyDecal(r, h, scale, mat);
}

host::SceneObject* HitEffectsManager::meshEffect(host::SceneObject* emitter, const std::shared_ptr<host::Mesh>& meshToUse) {
    if (!emitter) return nullptr;
    host::SceneObject* copy = host::instantiate(*emitter);
    if (!copy) return nullptr;
    // The mesh is set before the copy is activated, so that its particles start from the right
    // shape.
    host::ParticleSystem::setShapeMeshInChildren(*copy, meshToUse);
    copy->setActive(true);
    return copy;
}

host::SceneObject* HitEffectsManager::instantiateGlassMeshEffect(const std::shared_ptr<host::Mesh>& m) {
    return meshEffect(meshEmitter_glass.get(), m);
}

host::SceneObject* HitEffectsManager::instantiateWoodMeshEffect(const std::shared_ptr<host::Mesh>& m) {
    return meshEffect(meshEmitter_wood.get(), m);
}

namespace {
// Passes null through, so callers can hand over the result of a failed copy. The world scale is
// written as a local one, which is right as long as fx has no scaled parent: an object of scale 2
// under a parent of scale 3 gives 6.
host::SceneObject* placeAt(host::SceneObject* fx, host::SceneObject& at) {
    if (!fx) return nullptr;
    fx->transform().setPositionAndRotation(at.transform().position(), at.transform().rotation());
    fx->transform().setLocalScale(at.transform().lossyScale());
    return fx;
}
}  // namespace

host::SceneObject* HitEffectsManager::instantiateGlassMeshEffectAtObject(const std::shared_ptr<host::Mesh>& m,
                                                                         host::SceneObject& at) {
    return placeAt(instantiateGlassMeshEffect(m), at);
}

host::SceneObject* HitEffectsManager::instantiateWoodMeshEffectAtObject(const std::shared_ptr<host::Mesh>& m,
                                                                        host::SceneObject& at) {
    return placeAt(instantiateWoodMeshEffect(m), at);
}

void HitEffectsManager::doGlassMeshEffect(host::SceneObject& go) {
    auto* mf = go.getComponent<host::MeshFilter>();
    if (!mf) return;
    // Two copies in the same place give twice the particles.
    for (int i = 0; i < 2; ++i) instantiateGlassMeshEffectAtObject(mf->sharedMesh(), go);
}

void HitEffectsManager::doWoodMeshEffect(host::SceneObject& go) {
    auto* mf = go.getComponent<host::MeshFilter>();
    // Wooden objects may carry their mesh on the first child instead of the root.
    if (!mf && go.transform().childCount() > 0) mf = go.transform().child(0)->sceneObject().getComponent<host::MeshFilter>();
    if (!mf) return;
    // Placed at the object that owns the mesh, not at go, because a child can have its own offset,
    // rotation and scale.
    for (int i = 0; i < 2; ++i) instantiateWoodMeshEffectAtObject(mf->sharedMesh(), mf->sceneObject());
}

// For callers without a manager at hand: if none exists, the effect is left out.
void HitEffectsManager::doGlassMeshEffect_safe(host::SceneObject& go) {
    if (HitEffectsManager* s = Singleton.get()) s->doGlassMeshEffect(go);
}

void HitEffectsManager::describe(host::TypeBuilder<HitEffectsManager>& t) {
    t.field("meshEmitter_glass", &HitEffectsManager::meshEmitter_glass)
        .field("meshEmitter_wood", &HitEffectsManager::meshEmitter_wood)
        .field("metalHitEffect", &HitEffectsManager::metalHitEffect)
        .field("sandHitEffect", &HitEffectsManager::sandHitEffect)
        .field("stoneHitEffect", &HitEffectsManager::stoneHitEffect)
        .field("woodHitEffect", &HitEffectsManager::woodHitEffect)
        .field("waterLeakEffect", &HitEffectsManager::waterLeakEffect)
        .field("waterHitEffect", &HitEffectsManager::waterHitEffect)
        .field("fleshHitEffects", &HitEffectsManager::fleshHitEffects)
        .field("glassHitEffects", &HitEffectsManager::glassHitEffects);
    // Materials are shared assets rather than scene objects, so they are registered through the
    // asset helpers and not through field.
    host::assetListField(t, "decal_blood", &HitEffectsManager::decal_blood);
    host::assetListField(t, "decal_bhit_metal", &HitEffectsManager::decal_bhit_metal);
    host::assetListField(t, "decal_bhit_stone", &HitEffectsManager::decal_bhit_stone);
    host::assetListField(t, "decal_bhit_wood", &HitEffectsManager::decal_bhit_wood);
    host::assetListField(t, "decal_bhit_flesh", &HitEffectsManager::decal_bhit_flesh);
    host::assetListField(t, "decal_bhit_glass", &HitEffectsManager::decal_bhit_glass);
    host::assetField(t, "phys_defaultMat", &HitEffectsManager::phys_defaultMat);
}


// ---------------------------------------------------------------------------------------------

MatterType MatterHelper::determineType(const host::Collider* c) {
    if (!c || !c->sharedMaterial()) return MatterType::Default;
    const std::string& n = c->sharedMaterial()->name();
    auto has = [&n](const char* s) { return n.find(s) != std::string::npos; };
    if (has("Wood")) return MatterType::Wood;
    if (has("Glass")) return MatterType::Glass;
    if (has("Stone")) return MatterType::Stone;
    if (has("Fire")) return MatterType::Fire;
    if (has("Water")) return MatterType::Water;
    return MatterType::Default;
}

// An object without a collider also gives Default, since the overload above accepts null.
MatterType MatterHelper::determineType(const host::SceneObject* go) {
    return go ? determineType(go->getComponent<host::Collider>()) : MatterType::Default;
}
