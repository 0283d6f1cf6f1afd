// What the built-ins ask of physics. The bindings' physics part answers; a program without
// physics has none, and the built-ins say so.
#pragma once

namespace host {
class Component;
class SceneObject;
}  // namespace host

namespace SVM {

class ScriptPhysics {
public:
    virtual ~ScriptPhysics() = default;
    virtual host::Component* addOrGetRigidbody(host::SceneObject& o) = 0;  // the object's rigid body
    virtual host::Component* firstCollider(host::SceneObject& o) = 0;      // none when it has none
    virtual void setTrigger(host::Component& collider, bool on) = 0;       // collider: from firstCollider
};

void setScriptPhysics(ScriptPhysics* physics);  // borrowed
ScriptPhysics* scriptPhysics();                 // none without physics

}  // namespace SVM
