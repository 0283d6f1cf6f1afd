#include "foundation/StandInShape.h"

#include <cmath>

#include "host/anim/SkinnedModel.h"
#include "host/core/Log.h"
#include "host/core/World.h"
#include "host/render/Material.h"
#include "host/render/MeshFilter.h"
#include "host/render/Renderer.h"

HOST_REGISTER(StandInShape)
HOST_REGISTER(StandInModel)
HOST_REGISTER(MovingPlatform)

void StandInShape::awake() {
    host::SceneObject& o = sceneObject();
    auto* filter = o.getComponent<host::MeshFilter>();
    if (!filter) filter = &o.addComponent<host::MeshFilter>();
    if (!filter->sharedMesh()) filter->setSharedMesh(host::primitiveMesh(shape));
    auto* renderer = o.getComponent<host::MeshRenderer>();
    if (!renderer) {
        renderer = &o.addComponent<host::MeshRenderer>();
        std::shared_ptr<host::Material> m = host::Material::create();
        m->setColor(tint);
        renderer->setSharedMaterial(m);
    }
}

void StandInShape::describe(host::TypeBuilder<StandInShape>& t) {
    t.field("shape", &StandInShape::shape).field("tint", &StandInShape::tint);
}

void StandInModel::awake() {
    std::shared_ptr<const host::SkinnedModel> m = host::SkinnedModel::load(model);
    if (!m) {
        host::Log::error("StandInModel: no model named " + model);
        return;
    }
    host::SceneObject* root = m->instantiate(*host::World::current());
    if (!root) return;
    root->transform().setParent(&transform(), false);
    root->transform().setLocalPosition(host::Vector3::zero());
    root->transform().setLocalRotation(host::Quaternion::identity());
}

void StandInModel::describe(host::TypeBuilder<StandInModel>& t) {
    t.field("model", &StandInModel::model);
}

void MovingPlatform::start() {
    m_start = transform().position();
}

void MovingPlatform::fixedUpdate() {
    if (period <= 0) return;
    m_time += host::Time::deltaTime();
    // 0 at the start, 1 at the far end, eased at both ends.
    float s = 0.5f - 0.5f * std::cos(m_time / period * 2.0f * host::mathf::PI);
    host::Vector3 p = m_start + offset * s;
    transform().setPosition(p);  // a kinematic body follows its transform
}

void MovingPlatform::describe(host::TypeBuilder<MovingPlatform>& t) {
    t.field("offset", &MovingPlatform::offset).field("period", &MovingPlatform::period);
}
