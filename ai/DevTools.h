// The spawn operations every population source goes through (world population, zombie spawn
// points, camps, scene spawners, scripted encounters), each giving the new character a unique
// indexed name, and the developer switch that turns AI spawning off for the rest of the run; with
// the development aids: floating AI debug text, the text that turns with the camera, an editor
// sphere marker and the component that kills every AI soldier each frame.
#pragma once

#include <string>

#include "characters/TeamRelations.h"
#include "host/core/Object.h"
#include "host/math/Math.h"
#include "items/SharedPrefabCode.h"

namespace host {
class TextMesh;
}
class AI_Animal;
class AI_Base;
class AI_Soldier;
class AI_Zombie;

class DevTools {
public:
    static inline int spawnCount = 0;  // characters named so far

    static int getNextSpawnCount();
    static void setIndexedName(host::SceneObject* obj);  // drops "(Clone)", appends "_idx" + count
    static AI_Zombie* spawnZombie();
    static void spawnZombieInFrontOfCamera();
    static AI_Animal* spawnAnimal(AI_Team team, SharedPrefabCode code);
    static AI_Soldier* spawnSoldier(AI_Team team, SharedPrefabCode code);
    static AI_Soldier* spawnSoldierInFrontOfCamera(SharedPrefabCode code, AI_Team team);
    static void spawnFriendSoldierInFrontOfCamera(SharedPrefabCode code);
    static AI_Soldier* spawnEnemySoldierInFrontOfCamera(SharedPrefabCode code);
    static AI_Base* spawnGeneric(SharedPrefabCode code, host::Vector3 position);
    static void spawnGenericInFrontOfCamera(SharedPrefabCode code);

private:
    static host::SceneObject* spawnCopy(SharedPrefabCode code);  // an active copy of the code's template
    static bool inFrontOfCamera(host::Vector3& out);
};

class DebugTools {
public:
    static inline bool bDisabledAISpawn = false;  // while true every DevTools spawn answers none
    static void removeAndDisableAllAIs();
};

class DebugTextBase : public host::Component {
    HOST_COMPONENT(DebugTextBase, host::Component)
public:
    host::Ref<host::SceneObject> debugText;  // weak: made at creation
    host::Ref<host::TextMesh> debug_tm;      // weak
    void awake() override;
    void onDestroy() override;
};

class DebugTextSoldierAI : public DebugTextBase {
    HOST_COMPONENT(DebugTextSoldierAI, DebugTextBase)
public:
    host::Ref<AI_Soldier> ai;  // weak: the soldier on this object
    std::string s;             // the last text built
    void awake() override;
    void update() override;
};

class DebugTextZombieAI : public DebugTextBase {
    HOST_COMPONENT(DebugTextZombieAI, DebugTextBase)
public:
    host::Ref<AI_Zombie> ai;  // weak: the zombie on this object
    void awake() override;
    void update() override;
};

class TextRotation : public host::Component {
    HOST_COMPONENT(TextRotation, host::Component)
public:
    host::Vector3 eu;  // [Units: degrees] x and z from the scene; y follows the camera's yaw
    void update() override;
    static void describe(host::TypeBuilder<TextRotation>& t);
};

class DebugGizmoSphereWireRed : public host::Component {
    HOST_COMPONENT(DebugGizmoSphereWireRed, host::Component)
public:
    void onDrawGizmos() override;
};

class RemoveAll_AI_Soldier_EveryFrame : public host::Component {
    HOST_COMPONENT(RemoveAll_AI_Soldier_EveryFrame, host::Component)
public:
    void update() override;
};
