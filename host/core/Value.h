// A dynamically typed field value: what reflection reads and writes by name.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "host/core/Handle.h"
#include "host/math/Math.h"

namespace host {

// Declared ahead because the list and field types name Value and are themselves alternatives
// inside it.
struct Value;
using ValueList = std::vector<Value>;
using ValueFields = std::vector<std::pair<std::string, Value>>;   // a nested struct, fields in order

// Holds exactly one alternative at a time. Lists and fields contain whole Values, so copying one
// copies the tree below it.
struct Value {
    using Data = std::variant<std::monostate, bool, int32_t, float, std::string, Vector2, Vector3, Quaternion,
                              Color, Rect, Handle, ValueList, ValueFields>;
    Data data;

    Value() = default;
    Value(bool v) : data(v) {}
    Value(int32_t v) : data(v) {}
    Value(float v) : data(v) {}
    // There is no double alternative, so the value is narrowed to float.
    Value(double v) : data(static_cast<float>(v)) {}
    // Without this overload a string literal would convert to bool and be stored as true.
    Value(const char* v) : data(std::string(v)) {}
    Value(std::string v) : data(std::move(v)) {}
    Value(Vector2 v) : data(v) {}
    Value(Vector3 v) : data(v) {}
    Value(Quaternion v) : data(v) {}
    Value(Color v) : data(v) {}
    Value(Rect v) : data(v) {}
    Value(Handle v) : data(v) {}
    Value(ValueList v) : data(std::move(v)) {}
    Value(ValueFields v) : data(std::move(v)) {}

    bool isNone() const { return std::holds_alternative<std::monostate>(data); }
    template <typename T>
    bool is() const { return std::holds_alternative<T>(data); }
    // Null when another type is held; nothing is converted, so as<float>() on an int32_t is null.
    template <typename T>
    const T* as() const { return std::get_if<T>(&data); }
};

}  // namespace host
