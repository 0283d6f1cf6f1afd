/*
 * Turns a type name written in a script into the host's type record and decides which types
 * scripts may use. A fixed list of names separates the host's types from the game's, and both the
 * lookups and the visibility test rest on it. GetType first tries the bare name as a game type and
 * then passes prefixed names to GetTypeInternal, which strips the prefix again. A name without a
 * match gives a null pointer.
 */
#include "script_library/properties/GetTypeHelper.h"

#include <set>

#include "host/core/Reflection.h"

namespace SVM {

namespace {

// The host's component kinds and the scene object: everything else registered is the game's.
const std::set<std::string, std::less<>>& hostTypeNames() {
    // A host type missing from this list is treated as a game type: it is found without the
    // prefix, and scripts see it only if it is marked.
    static const std::set<std::string, std::less<>> names = {
        "Animation", "Animator", "AudioListener", "AudioSource", "BlurEffect", "BoxCollider", "Button",
        "Camera", "Canvas", "CanvasGroup", "CanvasScaler", "CapsuleCollider", "CharacterController",
        "CharacterJoint", "Collider", "ConfigurableJoint", "ContentSizeFitter", "Dropdown",
        "EdgeDetectionEffect", "FisheyeEffect", "FixedJoint", "Graphic", "GridLayoutGroup",
        "HeightfieldCollider", "HingeJoint", "HorizontalLayoutGroup", "HorizontalOrVerticalLayoutGroup",
        "Image", "ImageEffect", "InputField", "Joint", "LODGroup", "LayoutElement", "LayoutGroup", "Light",
        "Mask", "MeshCollider", "MeshFilter", "MeshRenderer", "NavMeshAgent", "NavMeshData", "NavMeshObstacle",
        "Outline", "ParticleSystem", "ParticleSystemRenderer", "RectTransform", "Renderer", "Rigidbody",
        "ScrollRect", "Selectable", "SkinnedMeshCombiner", "SkinnedMeshRenderer", "Slider", "SphereCollider",
        "SunShaftsEffect", "Text", "TextMesh", "Toggle", "ToggleGroup", "Transform", "VerticalLayoutGroup",
        "VortexEffect", "WheelCollider", "SceneObject", "Component", "Behaviour", "MonoBehaviour"};
    return names;
}

}  // namespace

bool GetTypeHelper::isHostType(const host::TypeInfo& t) {
    return hostTypeNames().count(t.name) != 0;
}

bool GetTypeHelper::isScriptVisible(const host::TypeInfo& t) {
    if (isHostType(t)) return true;
    // The walk ends at the first host type, so marks on host classes do not count. An unmarked
    // game type whose game base has one marked field passes on the second round.
    for (const host::TypeInfo* k = &t; k && !isHostType(*k); k = k->base) {
        if (k->marks & host::MarkScriptVisible) return true;
        for (const host::FieldInfo& f : k->fields)
            if (f.marks & host::MarkScriptVisible) return true;
        for (const host::MethodInfo& m : k->methods)
            if (m.marks & host::MarkScriptVisible) return true;
    }
    return false;
}

const host::TypeInfo* GetTypeHelper::GetTypeInternal(const std::string& TypeName) {
    const host::TypeInfo* game = host::TypeRegistry::find(TypeName);
    if (game && game->name == TypeName && !isHostType(*game)) return game;
    // compare() clamps to the length of the text, so a name shorter than the prefix simply fails
    // to match.
    if (TypeName.compare(0, HOST_NAMESPACE.size(), HOST_NAMESPACE) == 0) {
        std::string rest = TypeName.substr(HOST_NAMESPACE.size());
        const host::TypeInfo* t = host::TypeRegistry::find(rest);
        if (t && t->name == rest && isHostType(*t)) return t;
    }
    return nullptr;
}

// "Camera" fails the first test because it is a host type, then gets the prefix and is found by
// GetTypeInternal. Host names are expected bare, since the prefix is added without checking
// whether it is already there.
const host::TypeInfo* GetTypeHelper::GetType(const std::string& TypeName) {
    if (const host::TypeInfo* t = host::TypeRegistry::find(TypeName))
        if (t->name == TypeName && !isHostType(*t)) return t;
    // The run time's core library holds no types that scripts may name.
    if (const host::TypeInfo* t = GetTypeInternal(std::string(HOST_NAMESPACE) + TypeName)) return t;
    if (const host::TypeInfo* t = GetTypeInternal(std::string(HOST_NAMESPACE) + "CoreModule." + TypeName)) return t;
    return nullptr;
}

}  // namespace SVM
