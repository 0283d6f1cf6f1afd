// The one way the generators turn down bad sizes, counts or segments: a warning naming the operation,
// and nothing built.
#pragma once

#include <string>

#include "host/core/Log.h"

namespace procmesh {

inline bool refused(const char* op, const std::string& why) {
    host::Log::warning(std::string("ProcGenLib::") + op + ": " + why + ", nothing built");
    return true;
}

}  // namespace procmesh

namespace procmesh {

// Collects the first broken limit of a call's arguments; refuse() logs it.
class ArgCheck {
public:
    explicit ArgCheck(const char* op) : m_op(op) {}
    ArgCheck& positive(const char* name, float v) {  // NaN fails too
        if (m_why.empty() && !(v > 0)) m_why = std::string(name) + " must be above 0";
        return *this;
    }
    ArgCheck& atLeast(const char* name, long long v, long long min) {
        if (m_why.empty() && v < min) m_why = std::string(name) + " must be " + std::to_string(min) + " or more";
        return *this;
    }
    ArgCheck& require(bool ok, const char* why) {
        if (m_why.empty() && !ok) m_why = why;
        return *this;
    }
    bool refuse() const { return !m_why.empty() && refused(m_op, m_why); }  // true when refused

private:
    const char* m_op;
    std::string m_why;
};

}  // namespace procmesh
