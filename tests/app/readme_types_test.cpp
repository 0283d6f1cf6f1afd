// The README's list of the component types scripts reach by name is the game's own: every type,
// field and method marked for scripts, and nothing else.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "host/core/Files.h"
#include "host/core/Reflection.h"
#include "script_library/properties/GetTypeHelper.h"

namespace {

const char* kHeading = "### Component types scripts reach by name";

std::string quoted(const std::vector<std::string>& names) {
    std::string s;
    for (const std::string& n : names) s += (s.empty() ? "`" : ", `") + n + "`";
    return s;
}

// One table row per type: the game's types scripts may name, and the host's that mark a field.
std::vector<std::string> expectedRows() {
    std::vector<const host::TypeInfo*> listed;
    for (const host::TypeInfo* t : host::TypeRegistry::all()) {
        if (!t->isComponent) continue;
        bool marksOwn = false;
        for (const host::FieldInfo& f : t->fields) marksOwn |= (f.marks & host::MarkScriptVisible) != 0;
        if (SVM::GetTypeHelper::isHostType(*t) ? marksOwn : SVM::GetTypeHelper::isScriptVisible(*t))
            listed.push_back(t);
    }
    std::sort(listed.begin(), listed.end(), [](auto* a, auto* b) { return a->name < b->name; });
    std::vector<std::string> rows;
    for (const host::TypeInfo* t : listed) {
        std::string kindOf;
        for (const host::TypeInfo* b = t->base; b && kindOf.empty(); b = b->base)
            if (std::find(listed.begin(), listed.end(), b) != listed.end()) kindOf = "`" + b->name + "`";
        std::vector<std::string> fields, methods;
        for (const host::FieldInfo& f : t->fields)
            if (f.marks & host::MarkScriptVisible) fields.push_back(f.name);
        for (const host::MethodInfo& m : t->methods)
            if (m.marks & host::MarkScriptVisible) methods.push_back(m.name);
        rows.push_back("| `" + t->name + "` | " + kindOf + " | " + quoted(fields) + " | " + quoted(methods) +
                       " |");
    }
    return rows;
}

// The table rows under the heading, the header row and its rule left out.
std::vector<std::string> readmeRows() {
    std::string text = host::Files::readText(std::string(ASHGROVE_SOURCE_DIR) + "/README.md").value_or("");
    size_t at = text.find(kHeading);
    if (at == std::string::npos) return {};
    std::vector<std::string> rows;
    size_t table = text.find("\n|", at);
    for (size_t line = table == std::string::npos ? text.size() : table + 1;
         line < text.size() && text[line] == '|';) {
        size_t end = text.find('\n', line);
        if (end == std::string::npos) end = text.size();
        rows.push_back(text.substr(line, end - line));
        line = end + 1;
    }
    return rows.size() < 2 ? std::vector<std::string>{}
                           : std::vector<std::string>(rows.begin() + 2, rows.end());
}

TEST(ReadmeTypes, TheContentAuthorsListHoldsEveryTypeFieldAndMethodScriptsReach) {
    std::vector<std::string> want = expectedRows();
    ASSERT_FALSE(want.empty());
    std::string table;
    for (const std::string& r : want) table += r + "\n";
    EXPECT_EQ(readmeRows(), want) << "the README's rows under \"" << kHeading << "\" should read:\n" << table;
}

}  // namespace
