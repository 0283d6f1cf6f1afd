/*
 * Turns script values into the arguments property setters need, and wraps handles as script
 * values. Reads go through valueOf, so an absent value takes the same path as a Null one.
 */
#include "script_library/properties/PropertyValues.h"

#include <cctype>

#include "host/core/Log.h"
#include "script/bindings/SVMObject.h"
#include "script/bindings/SVMObjectAccessor.h"
#include "script/bindings/ScriptManager.h"

namespace SVM::props {

// The result refers into v's own value or the shared static Null, so it must not outlive v.
const ScriptValue& valueOf(const ValuePtr& v) {
    static const ValuePtr null = ScriptValue::makeNull();
    return v ? *v : *null;
}

ValuePtr handleValue(std::shared_ptr<SVMObjectAccessor> h) {
    return ScriptValue::makeObject(std::move(h));
}

ValuePtr emptyHandle() {
    return ScriptValue::makeObject(std::make_shared<SVMObjectAccessor>());
}

ValuePtr scriptObjectOf(host::Transform* t) {
    if (!t) return nullptr;
    return ScriptValue::makeObject(t);
}

std::string callbackPath(const ValuePtr& v) {
    ScriptManager* m = ScriptManager::existing();
    return valueOf(v).getFullFunctionName(m ? m->currentThread : nullptr);
}

// Names are tried before numbers. With three names, "1" gives 1, while "1.5" and "3" give -1.
int pickName(const std::string& s, const char* const* names, int count) {
    auto same = [](const std::string& a, const char* b) {
        size_t i = 0;
        for (; i < a.size() && b[i]; ++i)
            if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
                return false;
        // Both must end together, so "disc" does not match "Discrete".
        return i == a.size() && !b[i];
    };
    for (int i = 0; i < count; ++i)
        if (same(s, names[i])) return i;
    if (auto n = readNumberText(s)) {
        float f = *n;
        // The range test comes first because casting an out-of-range float to int is undefined;
        // NaN fails it too.
        if (f >= 0 && f < static_cast<float>(count) && f == static_cast<float>(static_cast<int>(f)))
            return static_cast<int>(f);
    }
    return -1;
}

int pickNamed(const ValuePtr& v, const char* const* names, int count, const char* property, const char* noun) {
    std::string s = text(v);
    int i = pickName(s, names, count);
    if (i < 0) host::Log::warning(std::string(property) + ": no " + noun + " named " + s + ", unchanged");
    return i;
}

}  // namespace SVM::props
