// Perch targets for the birds around the camera, on static ground, so that birds appear wherever the
// player goes: one more every 0.25 seconds up to 30, then the farthest moved close again once it is
// more than 50 away. A shot clears them all and pauses the generation for 30 seconds; while the
// player stands under a roof they are cleared one second at a time.
#pragma once

#include <vector>

#include "host/core/Object.h"
#include "host/math/Math.h"

class AutoPerchTargetGen : public host::Component {
    HOST_COMPONENT(AutoPerchTargetGen, host::Component)
public:
    static inline host::Ref<AutoPerchTargetGen> Singleton;

    static constexpr int kMaxTargets = 30;
    static constexpr float kUpdatePeriod = 0.25f;   // [Units: s]
    static constexpr float kMoveDistance = 50.0f;   // [Units: m] farther targets are moved close
    static constexpr int kPerchLayers = 262145;     // the default layer and layer 18

    host::Ref<host::SceneObject> pfb_perch;  // a trigger object tagged "ZirkperchTarget"
    std::vector<host::Ref<host::SceneObject>> targets;  // in the order of making
    float timeUntilNextUpdate = 0.5f;  // [Units: s]
    float birdsPausedUntil = 0.0f;     // [Units: s] of pause left

    void pauseAllBirdsFor(float time);  // every shot of the player: 30
    void callBirds();
    static void callBirdsSafe();
    void onUserCreatedNextBuildable() { moveUpPerchesIfNeeded(); }

    // The target nearest to (or farthest from) `to`, the first on ties; bestDist gets its distance.
    host::SceneObject* findNearestTarget(host::Vector3 to, float& bestDist) const;
    host::SceneObject* findFarthestTarget(host::Vector3 to, float& bestDist) const;
    static bool hasCombinedStaticMesh(const host::SceneObject& go);
    bool findGoodPerchPos(host::Vector3& res) const;
    static int getRaycastFlagsForPerchGen() { return kPerchLayers; }
    bool isPlayerUnderRoof() const;
    static void printPerchStateToNotifs() {}
    void moveUpPerchesIfNeeded();

    void awake() override;
    void update() override;
    void onDestroy() override;
    static void describe(host::TypeBuilder<AutoPerchTargetGen>& t);

private:
    void updateStep();
    void spawnNextPerchTarget();
};
