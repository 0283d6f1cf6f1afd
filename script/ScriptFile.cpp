/*
 * Builds and queries the in-memory form of a parsed script. The file owns blocks and functions,
 * while functions and the name index hold plain pointers to them. findFunction and resolveConstant
 * read only the indexes, so indexFunctions and indexEnums must run once the lists are filled, and
 * again if they change.
 */
#include "script/ScriptFile.h"

#include "script/FlatCode.h"

#include "host/core/Log.h"

namespace SVM {

std::string blockTypeName(BlockType t) {
    return host::enumName(t);
}

std::string parseResultName(ParseResult r) {
    return host::enumName(r);
}

std::string ScriptBlock::ToString() const {
    return "[" + blockTypeName(type) + "; " + std::to_string(level) + "] " + buffer;
}

ScriptFunction::ScriptFunction() = default;
ScriptFunction::~ScriptFunction() = default;

// An index outside the list is simply false, so callers can probe a neighbouring block without a
// bounds check.
bool ScriptFunction::isBlockType(int i, BlockType t) const {
    return i >= 0 && i < static_cast<int>(blocks.size()) && blocks[static_cast<size_t>(i)]->type == t;
}

ScriptBlock* ScriptFunction::getBlockOnlyIf(int i, BlockType t) const {
    return isBlockType(i, t) ? blocks[static_cast<size_t>(i)] : nullptr;
}

const std::string& ScriptFunction::getFileName() const {
    // Static because a reference is returned even when there is no owner.
    static const std::string none;
    return ownerFile ? ownerFile->fileName : none;
}

void ScriptFunction::addArgument(const std::string& type, const std::string& argName) {
    if (!args) args.emplace();
    args->push_back({argName, type});
}

void ScriptEnum::addValue(const std::string& l, int index) {
    vals.push_back({l, index});
}

// The result points into vals, so a later addValue may invalidate it.
const ScriptEnumValue* ScriptEnum::findValue(const std::string& l) const {
    for (const ScriptEnumValue& v : vals)
        if (v.label == l) return &v;
    return nullptr;
}

ScriptFunction* ScriptFile::findFunction(const std::string& name) const {
    auto it = m_functionsByName.find(name);
    return it == m_functionsByName.end() ? nullptr : it->second;
}

// An enumeration label with index 2 comes back as "2" with vt Float. Other text comes back
// unchanged with vt String.
std::string ScriptFile::resolveConstant(const std::string& s, ValueType& vt) {
    vt = ValueType::String;
    auto it = m_enumLabels.find(s);
    if (it == m_enumLabels.end()) return s;
    vt = ValueType::Float;
    return std::to_string(it->second);
}

ScriptBlock* ScriptFile::addBlock(BlockType type, const std::string& text, int line, int level) {
    auto b = std::make_unique<ScriptBlock>();
    b->type = type;
    b->buffer = text;
    b->line = line;
    b->level = level;
    blocks.push_back(std::move(b));
    // The block sits behind its own pointer, so this address stays valid when the vector grows.
    return blocks.back().get();
}

bool ScriptFile::isBlock(int i, BlockType type) const {
    return i >= 0 && i < static_cast<int>(blocks.size()) && blocks[static_cast<size_t>(i)]->type == type;
}

void ScriptFile::printStaticVariablesList() const {
    host::Log::info("Static variables of " + fileName);
    for (int i = 0; i < staticVars.Count(); ++i) {
        const ASTVariableValue& v = staticVars.getByIndex(i);
        host::Log::info("Var - " + std::string(v.name) + " value " + v.getStringValue());
    }
}

void ScriptFile::indexEnums() {
    m_enumLabels.clear();
    // emplace leaves an existing key alone: if a label appears with 0 and later with 5, it
    // resolves to 0.
    for (const ScriptEnum& e : enums)
        for (const ScriptEnumValue& v : e.vals) m_enumLabels.emplace(v.label, v.index);
}

// Functions without a name are left out and can't be found by name.
void ScriptFile::indexFunctions() {
    m_functionsByName.clear();
    for (const auto& f : funcs)
        if (!f->name.empty()) m_functionsByName.emplace(f->name, f.get());
}

}  // namespace SVM
