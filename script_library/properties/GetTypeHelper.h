// Types named by scripts (for the built-ins that take a component or class type by name), and
// the substring test under a comparison rule that the case-blind text built-in uses.
#pragma once

#include <string>
#include <string_view>

namespace host {
struct TypeInfo;
}

namespace SVM {

// Type descriptors are the host's type records. The game's own types go by their registered
// names; the host's types have the full names "VelderEngine." + their names.
class GetTypeHelper {
public:
    static constexpr std::string_view HOST_NAMESPACE = "VelderEngine.";

    // First hit: the game's type of that name, the core library's (none here), then the full
    // names "VelderEngine." + TypeName and "VelderEngine.CoreModule." + TypeName.
    static const host::TypeInfo* GetType(const std::string& TypeName);
    // The first type, game types before host types, whose full name is exactly TypeName.
    static const host::TypeInfo* GetTypeInternal(const std::string& TypeName);
    static bool isHostType(const host::TypeInfo& t);
    // What scripts may add, enable or find by name: the host's component kinds, and the game's
    // types marked for scripts, or marking a field or method for them, themselves or in a base
    // (infrastructure marks none).
    static bool isScriptVisible(const host::TypeInfo& t);
};

}  // namespace SVM
