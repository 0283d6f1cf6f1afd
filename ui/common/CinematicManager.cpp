/*
 * Scripts reach the manager through ensureAllocated, which creates it when none is published;
 * awake then fills Singleton, so later calls find the same one.
 */
#include "ui/common/CinematicManager.h"

#include "host/core/World.h"

using namespace host;

HOST_REGISTER(CinematicManager)

CinematicManager& CinematicManager::ensureAllocated() {
    if (CinematicManager* m = Singleton.get()) return *m;
    SceneObject* o = World::current()->createObject("CinematicManager");
    return o->addComponent<CinematicManager>();
}

void CinematicManager::activateCamera(Camera* camera) {
    if (!camera) return;
    // The old camera goes off before the new one goes on, so activating the current camera again
    // still leaves it enabled.
    if (Camera* old = current.get()) old->setEnabled(false);
    current = camera;
    camera->setEnabled(true);
}

void CinematicManager::activateCamera(SceneObject* object) {
    if (object) activateCamera(object->getComponent<Camera>());
}

void CinematicManager::disableCinematic() {
    if (Camera* c = current.get()) {
        c->setEnabled(false);
        current.reset();
    }
}

void CinematicManager::setCinematicSkipButtonDelay(float seconds) {
    // Zero and negative delays become -1, which update takes as idle.
    curDelaytoShowButton = seconds <= 0.0f ? -1.0f : seconds;
}

void CinematicManager::update() {
    if (curDelaytoShowButton < 0.0f) return;
    curDelaytoShowButton -= Time::deltaTime();
    if (curDelaytoShowButton <= 0.0f) curDelaytoShowButton = -1.0f;
}
