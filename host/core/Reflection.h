// Reflection: component types by name, their fields and methods by name, and enum name tables.
// It serves scene files, instantiate's reference remapping, delayed calls and messages by
// name, the component copy helper and, later, scripts.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "host/core/EnumTable.h"
#include "host/core/Handle.h"
#include "host/core/Routine.h"
#include "host/core/Value.h"

namespace host {

class Component;
class SceneObject;
class Transform;
struct TypeInfo;
struct StructInfo;

// ---- fields --------------------------------------------------------------------------------

enum class FieldKind {
    Bool, Int, Float, String, Enum, Vector2, Vector3, Quaternion, Color, Rect,
    ObjectRef, ComponentRef, AssetRef, Struct, List
};

enum Mark : uint32_t {
    MarkNone = 0,
    MarkScriptVisible = 1u << 0,   // scripts may reach it
    MarkBindable = 1u << 1,        // scene data may name it as a handler
    MarkDevOnly = 1u << 2,         // a developer give-operation: not bindable in release builds
};

using RemapFn = std::function<Handle(Handle)>;   // old target -> new target (or the same)

// One reflected field. `base` is the declaring object: for types derived from Object, a pointer
// to the Object part; for plain structs, a pointer to the struct.
struct FieldInfo {
    std::string name;
    FieldKind kind = FieldKind::Int;
    FieldKind elementKind = FieldKind::Int;          // for lists
    const EnumTable* enumTable = nullptr;            // for enums (and lists of them)
    const StructInfo* structInfo = nullptr;          // for structs (and lists of them)
    std::function<const TypeInfo*()> refType;        // for refs: the target type, when known
    uint32_t marks = MarkNone;

    std::function<Value(const void* base)> get;
    std::function<bool(void* base, const Value&)> set;        // false when the value does not fit
    std::function<void(void* base, const RemapFn&)> remap;    // rewrites handles inside

    bool isRef() const {
        return kind == FieldKind::ObjectRef || kind == FieldKind::ComponentRef || kind == FieldKind::AssetRef;
    }
};

struct StructInfo {
    std::string name;
    std::vector<FieldInfo> fields;
};

// ---- methods -------------------------------------------------------------------------------

struct MethodInfo {
    std::string name;
    uint32_t marks = MarkNone;
    int argCount = 0;                                      // 0 or 1
    bool isRoutine = false;                                // starts a stepwise routine
    std::function<void(Object& self, const Value* arg)> call;          // plain methods
    std::function<Routine(Object& self, const Value* arg)> routine;    // routine starters
};

// ---- types ---------------------------------------------------------------------------------

struct TypeInfo {
    std::string name;                                      // the game's full name, e.g. "BundlesManager"
    std::string hostName;                                  // the host's type-name text
    const TypeInfo* base = nullptr;
    bool isComponent = false;
    bool isBehaviour = false;
    bool isRenderer = false;
    uint32_t marks = MarkNone;                             // MarkScriptVisible: scripts may name it
    std::function<std::unique_ptr<Component>()> create;   // components only
    std::function<std::unique_ptr<Component>(const Component&)> clone;   // copy of every field
    std::vector<FieldInfo> fields;                         // declared by this type, in order
    std::vector<MethodInfo> methods;
    // The contact hooks `cppType` overrides (bits: collision enter, stay, exit, then trigger enter,
    // stay, exit), read only for objects of exactly that class: a subclass without its own
    // description may override more.
    const std::type_info* cppType = nullptr;
    uint8_t contactHooks = 0x3f;

    bool isA(const TypeInfo* other) const;                 // this or a base is `other`
    const FieldInfo* findField(std::string_view n) const;  // here, then in the bases
    const MethodInfo* findMethod(std::string_view n) const;
    void forEachField(const std::function<void(const FieldInfo&)>& fn) const;   // bases first
};

class TypeRegistry {
public:
    using Builder = const TypeInfo& (*)();
    static void add(TypeInfo* type);                       // the names must be unique
    // Names a type at start-up without describing it yet: `build` makes (and adds) it the first
    // time the name is looked up or every type is listed, so start-up skips what a run never
    // meets. False when another type already took the name.
    static bool addNamed(const char* name, Builder build);
    static const TypeInfo* find(std::string_view name);    // by full name or host name
    static const TypeInfo* findByLastSegment(std::string_view name);   // "X" finds "a.b.X" too
    static std::vector<const TypeInfo*> all();
};

// ---- value traits: how a C++ field type maps to a Value ----------------------------------

template <typename T>
class Ref;

template <typename T>
struct IsRef : std::false_type {};
template <typename T>
struct IsRef<Ref<T>> : std::true_type {
    using Target = T;
};
template <typename T>
struct IsVector : std::false_type {};
template <typename T, typename A>
struct IsVector<std::vector<T, A>> : std::true_type {
    using Element = T;
};

template <typename M>
struct ElementOf {
    using type = M;
};
template <typename T, typename A>
struct ElementOf<std::vector<T, A>> {
    using type = T;
};

template <typename S>
concept ReflectedStruct = requires { S::structInfo(); };

template <typename M>
struct ValueTraits;   // specialised below

namespace detail {
template <typename M>
constexpr FieldKind kindOf();
template <typename U>
FieldKind refKind() {
    if constexpr (std::is_base_of_v<SceneObject, U>) return FieldKind::ObjectRef;
    else if constexpr (std::is_base_of_v<Component, U>) return FieldKind::ComponentRef;
    else return FieldKind::AssetRef;
}
}  // namespace detail

template <typename M>
Value toValue(const M& m);
template <typename M>
bool fromValue(const Value& v, M& out);
template <typename M>
void remapValue(M& m, const RemapFn& fn);

template <typename M>
FieldKind fieldKindOf() {
    if constexpr (std::is_same_v<M, bool>) return FieldKind::Bool;
    else if constexpr (ReflectedEnum<M>) return FieldKind::Enum;
    else if constexpr (std::is_integral_v<M>) return FieldKind::Int;
    else if constexpr (std::is_floating_point_v<M>) return FieldKind::Float;
    else if constexpr (std::is_same_v<M, std::string>) return FieldKind::String;
    else if constexpr (std::is_same_v<M, Vector2>) return FieldKind::Vector2;
    else if constexpr (std::is_same_v<M, Vector3>) return FieldKind::Vector3;
    else if constexpr (std::is_same_v<M, Quaternion>) return FieldKind::Quaternion;
    else if constexpr (std::is_same_v<M, Color>) return FieldKind::Color;
    else if constexpr (std::is_same_v<M, Rect>) return FieldKind::Rect;
    else if constexpr (IsRef<M>::value) return detail::refKind<typename IsRef<M>::Target>();
    else if constexpr (IsVector<M>::value) return FieldKind::List;
    else if constexpr (ReflectedStruct<M>) return FieldKind::Struct;
    else static_assert(sizeof(M) == 0, "field type not reflectable");
}

template <typename M>
Value toValue(const M& m) {
    if constexpr (std::is_same_v<M, bool>) return Value(m);
    else if constexpr (std::is_enum_v<M>) return Value(static_cast<int32_t>(m));
    else if constexpr (std::is_integral_v<M>) return Value(static_cast<int32_t>(m));
    else if constexpr (std::is_floating_point_v<M>) return Value(static_cast<float>(m));
    else if constexpr (IsRef<M>::value) return Value(m.get() ? m.handle() : Handle{});
    else if constexpr (IsVector<M>::value) {
        ValueList list;
        list.reserve(m.size());
        for (const auto& e : m) list.push_back(toValue(e));
        return Value(std::move(list));
    } else if constexpr (ReflectedStruct<M>) {
        ValueFields fields;
        for (const FieldInfo& f : M::structInfo().fields) fields.emplace_back(f.name, f.get(&m));
        return Value(std::move(fields));
    } else return Value(m);
}

template <typename M>
bool fromValue(const Value& v, M& out) {
    if constexpr (std::is_same_v<M, bool>) {
        if (auto p = v.as<bool>()) { out = *p; return true; }
        if (auto p = v.as<int32_t>()) { out = *p != 0; return true; }
        return false;
    } else if constexpr (std::is_enum_v<M> || std::is_integral_v<M>) {
        if (auto p = v.as<int32_t>()) { out = static_cast<M>(*p); return true; }
        if (auto p = v.as<float>()) { out = static_cast<M>(static_cast<int64_t>(*p)); return true; }
        return false;
    } else if constexpr (std::is_floating_point_v<M>) {
        if (auto p = v.as<float>()) { out = static_cast<M>(*p); return true; }
        if (auto p = v.as<int32_t>()) { out = static_cast<M>(*p); return true; }
        return false;
    } else if constexpr (IsRef<M>::value) {
        if (v.isNone()) { out = M(); return true; }
        if (auto p = v.as<Handle>()) { out = M::fromHandle(*p); return true; }
        return false;
    } else if constexpr (IsVector<M>::value) {
        auto p = v.as<ValueList>();
        if (!p) return false;
        M result;
        result.reserve(p->size());
        for (const Value& e : *p) {
            typename IsVector<M>::Element item{};
            if (!fromValue(e, item)) return false;
            result.push_back(std::move(item));
        }
        out = std::move(result);
        return true;
    } else if constexpr (ReflectedStruct<M>) {
        auto p = v.as<ValueFields>();
        if (!p) return false;
        for (const auto& [name, fv] : *p)
            for (const FieldInfo& f : M::structInfo().fields)
                if (f.name == name) f.set(&out, fv);
        return true;
    } else {
        if (auto p = v.as<M>()) { out = *p; return true; }
        return false;
    }
}

template <typename M>
void remapValue(M& m, const RemapFn& fn) {
    if constexpr (IsRef<M>::value) {
        if (!m.handle().isNone()) m = M::fromHandle(fn(m.handle()));
    } else if constexpr (IsVector<M>::value) {
        for (auto& e : m) remapValue(e, fn);
    } else if constexpr (ReflectedStruct<M>) {
        for (const FieldInfo& f : M::structInfo().fields)
            if (f.remap) f.remap(&m, fn);
    }
}

template <typename M>
constexpr bool holdsRefs() {
    if constexpr (IsRef<M>::value) return true;
    else if constexpr (IsVector<M>::value) return holdsRefs<typename IsVector<M>::Element>();
    else if constexpr (ReflectedStruct<M>) return true;   // decided per field at run time
    else return false;
}

template <typename T>
T* reflectedSelf(void* base) {
    if constexpr (std::is_base_of_v<Object, T>) return static_cast<T*>(static_cast<Object*>(base));
    else return static_cast<T*>(base);
}
template <typename T>
const T* reflectedSelf(const void* base) {
    if constexpr (std::is_base_of_v<Object, T>) return static_cast<const T*>(static_cast<const Object*>(base));
    else return static_cast<const T*>(base);
}

template <typename M>
FieldInfo makeField(std::string name, uint32_t marks) {
    FieldInfo f;
    f.name = std::move(name);
    f.kind = fieldKindOf<M>();
    f.marks = marks;
    using Elem = typename ElementOf<M>::type;
    if constexpr (IsVector<M>::value) f.elementKind = fieldKindOf<Elem>();
    if constexpr (ReflectedEnum<Elem>) f.enumTable = &enumTable<Elem>();
    if constexpr (ReflectedStruct<Elem>) f.structInfo = &Elem::structInfo();
    if constexpr (IsRef<Elem>::value) {
        using U = typename IsRef<Elem>::Target;
        f.refType = [] {
            if constexpr (requires { U::staticType(); }) return &U::staticType();
            else return static_cast<const TypeInfo*>(nullptr);
        };
    }
    return f;
}

// Fills a type's description; used inside `static void describe(TypeBuilder<T>&)`.
template <typename T>
class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo& info) : m_info(info) {}

    template <typename M>
    TypeBuilder& field(std::string name, M T::*member, uint32_t marks = MarkNone) {
        FieldInfo f = makeField<M>(std::move(name), marks);
        f.get = [member](const void* base) { return toValue(reflectedSelf<T>(base)->*member); };
        f.set = [member](void* base, const Value& v) { return fromValue(v, reflectedSelf<T>(base)->*member); };
        if constexpr (holdsRefs<M>())
            f.remap = [member](void* base, const RemapFn& fn) { remapValue(reflectedSelf<T>(base)->*member, fn); };
        m_info.fields.push_back(std::move(f));
        return *this;
    }

    // A value read and written through the type's own accessors, so that a write by name keeps
    // the limits the setter keeps.
    template <typename M>
    TypeBuilder& property(std::string name, M (T::*getter)() const, void (T::*setter)(M),
                          uint32_t marks = MarkNone) {
        static_assert(!holdsRefs<M>(), "a property holds plain values");
        FieldInfo f = makeField<M>(std::move(name), marks);
        f.get = [getter](const void* base) { return toValue((reflectedSelf<T>(base)->*getter)()); };
        f.set = [setter](void* base, const Value& v) {
            M m{};
            if (!fromValue(v, m)) return false;
            (reflectedSelf<T>(base)->*setter)(m);
            return true;
        };
        m_info.fields.push_back(std::move(f));
        return *this;
    }

    // Scripts may name the type (and its kinds) even when it marks no field or method for them.
    TypeBuilder& scriptVisible() {
        m_info.marks |= MarkScriptVisible;
        return *this;
    }

    // A method taking nothing (or one argument) called by name.
    TypeBuilder& method(std::string name, void (T::*fn)(), uint32_t marks = MarkNone) {
        MethodInfo m{std::move(name), marks, 0, false,
                     [fn](Object& self, const Value*) { (static_cast<T&>(self).*fn)(); }, {}};
        m_info.methods.push_back(std::move(m));
        return *this;
    }
    template <typename A>
    TypeBuilder& method(std::string name, void (T::*fn)(A), uint32_t marks = MarkNone) {
        using Arg = std::decay_t<A>;
        MethodInfo m{std::move(name), marks, 1, false, [fn](Object& self, const Value* arg) {
                         Arg a{};
                         if (arg) fromValue(*arg, a);
                         (static_cast<T&>(self).*fn)(a);
                     }, {}};
        m_info.methods.push_back(std::move(m));
        return *this;
    }
    // A routine starter (no argument or one int), started by name.
    TypeBuilder& routine(std::string name, Routine (T::*fn)(), uint32_t marks = MarkNone) {
        MethodInfo m{std::move(name), marks, 0, true, {}, {}};
        m.routine = [fn](Object& self, const Value*) { return (static_cast<T&>(self).*fn)(); };
        m_info.methods.push_back(std::move(m));
        return *this;
    }
    TypeBuilder& routine(std::string name, Routine (T::*fn)(int), uint32_t marks = MarkNone) {
        MethodInfo m{std::move(name), marks, 1, true, {}, {}};
        m.routine = [fn](Object& self, const Value* arg) {
            int a = 0;
            if (arg) fromValue(*arg, a);
            return (static_cast<T&>(self).*fn)(a);
        };
        m_info.methods.push_back(std::move(m));
        return *this;
    }

    TypeInfo& info() { return m_info; }

private:
    TypeInfo& m_info;
};

// Fills a plain struct's description; used inside `static void describe(StructBuilder<S>&)`.
template <typename S>
class StructBuilder {
public:
    explicit StructBuilder(StructInfo& info) : m_info(info) {}
    template <typename M>
    StructBuilder& field(std::string name, M S::*member, uint32_t marks = MarkNone) {
        FieldInfo f = makeField<M>(std::move(name), marks);
        f.get = [member](const void* base) { return toValue(reflectedSelf<S>(base)->*member); };
        f.set = [member](void* base, const Value& v) { return fromValue(v, reflectedSelf<S>(base)->*member); };
        if constexpr (holdsRefs<M>())
            f.remap = [member](void* base, const RemapFn& fn) { remapValue(reflectedSelf<S>(base)->*member, fn); };
        m_info.fields.push_back(std::move(f));
        return *this;
    }

private:
    StructInfo& m_info;
};

// A reflected plain struct: put HOST_STRUCT(S) in the struct and define
// `static void describe(host::StructBuilder<S>&)`.
#define HOST_STRUCT(S)                                               \
    static const ::host::StructInfo& structInfo() {                  \
        static const ::host::StructInfo info = [] {                  \
            ::host::StructInfo i;                                    \
            i.name = #S;                                             \
            ::host::StructBuilder<S> b(i);                           \
            S::describe(b);                                          \
            return i;                                                \
        }();                                                         \
        return info;                                                 \
    }

}  // namespace host

// ---- component registration --------------------------------------------------------------

namespace host::detail {

template <typename T>
uint8_t contactHooksOf();   // in Object.h, beside the hooks

template <typename T>
TypeInfo* buildType(const char* name, const TypeInfo* base) {
    auto* info = new TypeInfo;   // lives for the program: the registry hands out raw pointers
    info->name = name;
    info->hostName = name;
    info->base = base;
    info->isComponent = std::is_base_of_v<Component, T>;
    info->isBehaviour = info->isComponent && !std::is_same_v<T, Transform>;
    if constexpr (requires { T::hostIsRenderer; }) info->isRenderer = T::hostIsRenderer;
    if constexpr (std::is_base_of_v<Component, T>) {
        info->cppType = &typeid(T);
        info->contactHooks = contactHooksOf<T>();
    }
    if constexpr (std::is_base_of_v<Component, T> && !std::is_abstract_v<T> && std::is_default_constructible_v<T>) {
        info->create = [] { return std::unique_ptr<Component>(new T()); };
        if constexpr (std::is_copy_constructible_v<T>) {
            info->clone = [](const Component& c) {
                return std::unique_ptr<Component>(new T(static_cast<const T&>(c)));
            };
        } else {
            info->clone = [info](const Component& c) {
                std::unique_ptr<T> copy(new T());
                const T& src = static_cast<const T&>(c);
                info->forEachField([&](const FieldInfo& f) {
                    f.set(static_cast<Object*>(copy.get()), f.get(static_cast<const Object*>(&src)));
                });
                return std::unique_ptr<Component>(std::move(copy));
            };
        }
    }
    if constexpr (requires(TypeBuilder<T>& b) { T::describe(b); }) {
        TypeBuilder<T> b(*info);
        T::describe(b);
    }
    TypeRegistry::add(info);
    return info;
}

}  // namespace host::detail

#define HOST_CONCAT_INNER_(a, b) a##b
#define HOST_CONCAT_(a, b) HOST_CONCAT_INNER_(a, b)

// Put in the class body of every component: HOST_COMPONENT(Light, host::Component), and
// optionally define `static void describe(host::TypeBuilder<Light>&)` to list fields and methods.
#define HOST_COMPONENT_NAMED(T, Base, Name)                                              \
public:                                                                                  \
    using Super = Base;                                                                  \
    static constexpr const char* hostTypeName() { return Name; }                         \
    static const ::host::TypeInfo& staticType() {                                        \
        static const ::host::TypeInfo* info = ::host::detail::buildType<T>(Name, &Base::staticType()); \
        return *info;                                                                    \
    }                                                                                    \
    const ::host::TypeInfo* typeInfo() const override { return &staticType(); }         \
                                                                                         \
private:
#define HOST_COMPONENT(T, Base) HOST_COMPONENT_NAMED(T, Base, #T)

// In one .cpp per component: registers the type by name at start-up, so scene files find it; it
// is described when first looked up.
#define HOST_REGISTER(T)                                                       \
    [[maybe_unused]] static const bool HOST_CONCAT_(hostRegistered_, __COUNTER__) = \
        ::host::TypeRegistry::addNamed(T::hostTypeName(), &T::staticType);
