// A caller's record hung on a kernel object by shared reference. The kernel stores and drops it
// and never looks inside; only the caller that set it reads it back, typed.
#pragma once

#include <memory>
#include <typeinfo>

namespace geom {

class OpaqueTag {
public:
    OpaqueTag() = default;
    template <typename T>
    OpaqueTag(std::shared_ptr<T> record) : m_record(std::move(record)), m_type(m_record ? &typeid(T) : nullptr) {}

    template <typename T>
    T* as() const {  // null when empty or when the record is not a T
        return m_type && *m_type == typeid(T) ? static_cast<T*>(m_record.get()) : nullptr;
    }
    explicit operator bool() const { return m_record != nullptr; }

private:
    std::shared_ptr<void> m_record;
    const std::type_info* m_type = nullptr;
};

}  // namespace geom
