#pragma once

#include <mutex>
#include <string>

namespace host {

// A shared library opened by soname the first time something needs it and kept open for the
// life of the process (its threads and exit handlers may still run at exit). Programs that
// only sometimes need a big library (the window's, the downloads') skip its loading, and
// that of everything it pulls in, until then.
class SharedLibrary {
public:
    explicit SharedLibrary(std::string soname) : m_soname(std::move(soname)) {}
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;

    // Opens the library on the first call, from whichever thread comes first; later calls only
    // read the outcome. False when it cannot be opened: error() then says why.
    bool load();
    // The address of `name`, or null (with error() set) when the library is not loaded or lacks it.
    // One thread at a time: a library's function table binds them all once, up front.
    void* symbol(const char* name);
    // Fills `out` with `name` from the library: false (and error() set) when it is missing.
    template <typename Fn>
    bool bind(const char* name, Fn*& out) {
        out = reinterpret_cast<Fn*>(symbol(name));
        return out != nullptr;
    }

    const std::string& soname() const { return m_soname; }
    // Why the last load or symbol failed, naming the library, e.g. "libSDL2-2.0.so.0 could not
    // be loaded (libSDL2-2.0.so.0: cannot open shared object file: No such file or directory)".
    const std::string& error() const { return m_error; }

private:
    std::string m_soname;
    std::once_flag m_once;
    void* m_handle = nullptr;  // owned for the process: never closed
    std::string m_error;
};

// A library's table of functions, bound once when it is made: make it a function's static, so
// the first caller loads the library and any other thread waits for it. `bind(library, api,
// whyNot)` fills the table and returns false at the first function missing (or sets whyNot for
// a failure of its own, such as the library's start-up).
template <typename Api>
class FunctionTable {
public:
    template <typename Bind>
    FunctionTable(std::string soname, Bind bind) : m_library(std::move(soname)) {
        m_ok = m_library.load() && bind(m_library, m_api, m_whyNot);
        if (!m_ok && m_whyNot.empty()) m_whyNot = m_library.error();
    }

    // The table, or null with `whyNot` naming the library and saying why it is not there.
    const Api* get(std::string& whyNot) const {
        if (m_ok) return &m_api;
        whyNot = m_whyNot;
        return nullptr;
    }
    // Only once get() has succeeded.
    const Api& api() const { return m_api; }

private:
    SharedLibrary m_library;
    Api m_api{};
    bool m_ok = false;
    std::string m_whyNot;
};

// A library's table is a struct Api naming its kSoname, with one member per function (typed from
// the library's own header by HOST_FUNCTION_MEMBER) and a static bind() that binds them all
// (`return true LIST(HOST_FUNCTION_BIND);`). Its one table, loaded by the first caller:
template <typename Api>
const FunctionTable<Api>& functionTable() {
    static const FunctionTable<Api> table(Api::kSoname, &Api::bind);
    return table;
}

#define HOST_FUNCTION_MEMBER(name) decltype(&::name) name = nullptr;
#define HOST_FUNCTION_BIND(name) &&lib.bind(#name, api.name)

}  // namespace host
