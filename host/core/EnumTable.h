// Name tables of enums declared with HOST_ENUM: the names the code gives the enumerators, for
// scene files, scripts, logs and messages. Light on purpose: widely included headers declare
// their enums with it.
#pragma once

#include <concepts>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace host {

struct EnumTable {
    std::string typeName;
    std::vector<std::pair<int64_t, std::string>> entries;   // in declaration order

    std::string nameOf(int64_t value) const;                // the number when unnamed
    std::optional<int64_t> valueOf(std::string_view name, bool caseBlind = false) const;
    std::vector<std::string> names() const;
};

// Declares an enum class from an X-macro list X(Name, value) and its name table, found by ADL.
#define HOST_ENUM_ENTRY_(n, v) n = v,
#define HOST_ENUM_TABLE_(n, v) {static_cast<int64_t>(v), #n},
#define HOST_ENUM(E, Underlying, LIST)                                            \
    enum class E : Underlying { LIST(HOST_ENUM_ENTRY_) };                         \
    inline const ::host::EnumTable& hostEnumTable(E) {                            \
        static const ::host::EnumTable table{#E, {LIST(HOST_ENUM_TABLE_)}};      \
        return table;                                                             \
    }

template <typename E>
concept ReflectedEnum = std::is_enum_v<E> && requires(E e) {
    { hostEnumTable(e) } -> std::same_as<const EnumTable&>;
};

template <ReflectedEnum E>
const EnumTable& enumTable() { return hostEnumTable(E{}); }
template <ReflectedEnum E>
std::string enumName(E e) { return hostEnumTable(e).nameOf(static_cast<int64_t>(e)); }

}  // namespace host
