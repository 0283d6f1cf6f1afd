// Shared-owned assets (meshes, materials, textures, shaders) and the reflection of fields that hold them.
// Components keep assets by std::shared_ptr; scripts and other code may keep a Ref<T>, which reads none
// once the asset is destroyed even while shared owners still hold its memory.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/core/Handle.h"
#include "host/core/Reflection.h"

namespace host {

// Base of every asset type T. Always made through std::make_shared so a handle can give back an owner.
template <typename T>
class Asset : public Object, public std::enable_shared_from_this<T> {
public:
    const TypeInfo* typeInfo() const override { return &T::staticType(); }
    std::shared_ptr<T> sharedSelf() { return this->weak_from_this().lock(); }  // null when not shared-owned

protected:
    Asset() = default;
    Asset(const Asset& other) : Object(other), std::enable_shared_from_this<T>() {}  // new handle, new owner
};

// Type description of an asset kind: a name for scene files and scripts, never made as a component.
inline TypeInfo* makeAssetType(const char* name) {
    auto* info = new TypeInfo;  // lives for the program, like component types
    info->name = name;
    info->hostName = name;
    return info;
}

// The shared owner of the asset behind a handle, or null when it is gone, not an A, or not shared-owned.
template <typename A>
std::shared_ptr<A> assetFromHandle(Handle h) {
    auto* a = dynamic_cast<A*>(ObjectTable::resolve(h));
    return a ? a->sharedSelf() : nullptr;
}

template <typename A>
Value assetToValue(const std::shared_ptr<A>& a) {
    return Value(a && !a->isDestroyed() ? a->handle() : Handle{});
}

template <typename A>
bool assetFromValue(const Value& v, std::shared_ptr<A>& out) {
    if (v.isNone()) {
        out.reset();
        return true;
    }
    const Handle* h = v.as<Handle>();
    if (!h) return false;
    if (h->isNone()) {
        out.reset();
        return true;
    }
    std::shared_ptr<A> a = assetFromHandle<A>(*h);
    if (!a) return false;
    out = std::move(a);
    return true;
}

// Describes a std::shared_ptr<A> member as an asset reference field (scene files name the asset).
template <typename T, typename A>
void assetField(TypeBuilder<T>& b, std::string name, std::shared_ptr<A> T::*member,
                uint32_t marks = MarkNone) {
    FieldInfo f;
    f.name = std::move(name);
    f.kind = FieldKind::AssetRef;
    f.marks = marks;
    f.refType = [] { return &A::staticType(); };
    f.get = [member](const void* base) { return assetToValue(reflectedSelf<T>(base)->*member); };
    f.set = [member](void* base, const Value& v) {
        return assetFromValue(v, reflectedSelf<T>(base)->*member);
    };
    b.info().fields.push_back(std::move(f));
}

// Describes a std::vector<std::shared_ptr<A>> member as a list of asset references.
template <typename T, typename A>
void assetListField(TypeBuilder<T>& b, std::string name, std::vector<std::shared_ptr<A>> T::*member,
                    uint32_t marks = MarkNone) {
    FieldInfo f;
    f.name = std::move(name);
    f.kind = FieldKind::List;
    f.elementKind = FieldKind::AssetRef;
    f.marks = marks;
    f.refType = [] { return &A::staticType(); };
    f.get = [member](const void* base) {
        ValueList list;
        for (const auto& a : reflectedSelf<T>(base)->*member) list.push_back(assetToValue(a));
        return Value(std::move(list));
    };
    f.set = [member](void* base, const Value& v) {
        const ValueList* list = v.as<ValueList>();
        if (!list) return false;
        std::vector<std::shared_ptr<A>> result(list->size());
        for (size_t i = 0; i < list->size(); ++i)
            if (!assetFromValue((*list)[i], result[i])) return false;
        reflectedSelf<T>(base)->*member = std::move(result);
        return true;
    };
    b.info().fields.push_back(std::move(f));
}

}  // namespace host
