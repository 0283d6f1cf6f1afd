#include "foundation/LoadableObject.h"

HOST_REGISTER(LoadableObject)

LoadableObject* LoadableObject::ensureExists(host::SceneObject* go, SharedPrefabCode code) {
    if (!go) return nullptr;
    if (LoadableObject* lo = go->getComponent<LoadableObject>()) return lo;
    LoadableObject& lo = go->addComponent<LoadableObject>();
    lo.code = code;
    return &lo;
}
