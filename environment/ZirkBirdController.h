// The flock: one per game, in the birds module scene. It owns a fixed pool of birds made from the
// templates of the enabled kinds, keeps the ground and perch targets near the camera, spawns birds
// out of sight while targets exist, removes them out of view, sends each its next target, and
// pauses the flock while the player's input is off (menus and dialogs).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/core/Object.h"
#include "host/core/Routine.h"
#include "host/math/Math.h"

namespace host {
class Camera;
}

class ZirkBird;

class ZirkBirdController : public host::Component {
    HOST_COMPONENT(ZirkBirdController, host::Component)
public:
    static inline host::Ref<ZirkBirdController> Singleton;

    // ---- settings ----
    int32_t idealNumberOfBirds = 10;
    int32_t maximumNumberOfBirds = 15;  // the pool size
    host::Ref<host::Camera> currentCamera;  // the main camera when unset
    float unspawnDistance = 10.0f;          // [Units: m]
    bool highQuality = true;
    bool collideWithObjects = true;
    int32_t groundLayer = -1;  // layer mask of the ground
    float birdScale = 1.0f;
    bool robin = true, blueJay = true, cardinal = true, chickadee = true, sparrow = true, goldFinch = true, crow = true;

    // ---- state ----
    bool pause = false;
    std::vector<host::Ref<host::SceneObject>> myBirds;
    std::vector<std::string> myBirdTypes;
    std::vector<host::Ref<host::SceneObject>> birdGroundTargets, birdPerchTargets;
    int32_t activeBirds = 0;
    int32_t birdIndex = 0;
    std::vector<host::Ref<host::SceneObject>> featherEmitters;

    // ---- messages by name ----
    void BirdFindTarget(host::Ref<host::SceneObject> bird);
    void FeatherEmit(host::Vector3 pos);
    void AllFlee();
    void Pause();  // toggles
    void SpawnAmount(int amt);
    void ChangeCamera(host::Ref<host::Camera> cam);

    void SpawnBird();
    void Unspawn(host::SceneObject* bird);
    static void safeUnspawnBird(ZirkBird* birdAI);
    static void callBirdsSafe();
    void callBirds() { AllUnPause(); }
    void AllPause();
    void AllUnPause();
    void onTargetRemoved(host::Ref<host::SceneObject> g);
    ZirkBird* findNearestAlive(host::Vector3 position, const std::vector<ZirkBird*>& ignore) const;
    static ZirkBird* findNearestAliveSafe(host::Vector3 position, const std::vector<ZirkBird*>& ignore);
    void removeArrowsFromBird(ZirkBird* bird) { (void)bird; }
    void printInfo() {}
    static void printBirdsControllerStateSafe() {}

    void UpdateBirds();  // every second
    host::Vector3 FindPositionOffCamera();  // the zero vector when every try is blocked
    host::Vector3 FindPointInGroundTarget(host::SceneObject& target);

    void start() override;
    void onEnable() override;
    void fixedUpdate() override;
    void onDestroy() override;
    static void describe(host::TypeBuilder<ZirkBirdController>& t);

private:
    host::Routine UpdateTargets();
    host::Camera* camera() const;
    std::vector<ZirkBird*> activeBirdList() const;
    host::Routine hideLater(host::Ref<host::SceneObject> feather);
    bool m_started = false;
};
