// The component of every world object that is saved and re-made from its template. So far the
// least the template registry needs of it: the kind code, and making sure an object carries one.
#pragma once

#include "host/core/Object.h"
#include "items/SharedPrefabCode.h"

class LoadableObject : public host::Component {
    HOST_COMPONENT(LoadableObject, host::Component)
public:
    SharedPrefabCode code = SharedPrefabCode::Bad;

    // The object's loadable component; one of kind `code` is added when it has none (an existing
    // one keeps its own kind).
    static LoadableObject* ensureExists(host::SceneObject* go, SharedPrefabCode code);
    // Adds what the object's kind needs before its record is read. Nothing yet: the kinds that
    // need more come with the save file.
    void ensureHasDependencesBeforeLoad() {}
    bool isTree() const {  // a tree or one of its cut stages
        auto c = static_cast<int>(code);
        return c >= static_cast<int>(SharedPrefabCode::Baum_Med) && c <= static_cast<int>(SharedPrefabCode::Baum_Pine_NoLeaves_DamStage2);
    }

    static void describe(host::TypeBuilder<LoadableObject>& t) { t.field("code", &LoadableObject::code); }
};
