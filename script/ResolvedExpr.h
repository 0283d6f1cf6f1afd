// An expression tree resolved once, when its file is linked: names to frame slots or static
// variables, calls to the file's functions (built-ins are found at their first call), literals to
// shared values, and constant operations folded. A thread runs it in place of the tree; anything
// that can't be resolved keeps the tree's dynamic lookup by name, so both give the same results.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/core/HandleSlots.h"
#include "script/ASTVariableList.h"
#include "script/FunctionTable.h"
#include "script/ObjectBindings.h"
#include "script/Lexer.h"
#include "script/ScriptValue.h"

namespace SVM {

class ScriptFile;
class ScriptFunction;
struct ASTNode;

enum class ROp : uint8_t {
    Const,   // a literal or a folded constant: one shared value
    Local,   // a plain name held in a slot of the function's frames
    Static,  // a plain name that is a static variable of the file
    Name,    // any other name (a path, a "$" name): looked up by its text when read
    Call,    // a call: children are the arguments
    Binary,  // an operator (lex says which): children left and right
    Bad      // a node the evaluator refuses ("TODO - " and its type)
};

// The owner of a path when it is a plain name: a frame slot or a static (op Bad: found by its text).
struct OwnerRef {
    ROp op = ROp::Bad;
    int32_t slot = -1;
    ASTVariableValue* staticVar = nullptr;
};

struct RNode {
    ROp op = ROp::Bad;
    LexemType lex = LexemType::Bad;  // the tree node's type
    int32_t slot = -1;               // Local: the slot
    int32_t left = -1, right = -1;   // Binary: the children; Call: the first argument's place in args
    uint32_t argCount = 0;           // Call
    ASTVariableValue* staticVar = nullptr;   // Static: the file's variable (it stays in place)
    ValuePtr constant;                       // Const
    std::string name;                        // names and calls: the text
    ValuePtr nameValue;                      // names: a Variable value, the receiver of "name = f()"
    // Name "owner.member" with a plain owner: where the owner is and the text after the first
    // point, so an access splits and searches nothing.
    OwnerRef owner;
    std::string member;
    bool memberIsLast = false;  // the member holds no point: a read takes it from the owner directly
    // The script object variable the member last reached, through which handle, while the routing
    // stays (MemberHit): a handle's script object never changes once it is made.
    mutable MemberHit kept;
    mutable SlotHandle keptHandle;
    mutable uint64_t keptRouting = 0;
    ScriptFunction* function = nullptr;      // Call: the function of the file with that name, if any
    mutable uint64_t builtinGeneration = 0;  // Call: the built-in table the handle below came from
    mutable const void* builtin = nullptr;   // Call: the built-in found at the first call
    mutable Intrinsic intrinsic = Intrinsic::None;  // Call: what that built-in is, when a thread may do it

    bool isName() const { return op == ROp::Local || op == ROp::Static || op == ROp::Name; }
    bool isLeaf() const { return isName() || op == ROp::Const; }
};

// The variable a member of a script object reached last time, when the same handle's member is
// read or written again, its object still lives and nothing that answers members changed since.
inline ASTVariableValue* keptMember(const RNode& n, const ValuePtr& owner) {
    if (!n.kept.variable || !owner || owner->type != ValueType::SVMObject) return nullptr;
    const SlotHandle h = owner->valueGo.handle();
    if (h.slot != n.keptHandle.slot || h.generation != n.keptHandle.generation ||
        n.keptRouting != memberRoutingGeneration() || !host::resolveHandle(n.kept.owner))
        return nullptr;
    return n.kept.variable;
}

inline void keepMember(const RNode& n, const ValuePtr& owner, const MemberHit& hit) {
    if (!hit.variable || !owner || owner->type != ValueType::SVMObject) return;
    n.kept = hit;
    n.keptHandle = owner->valueGo.handle();
    n.keptRouting = memberRoutingGeneration();
}

class ResolvedExpr {
public:
    // Resolves the tree of an expression of fn; statics come from its file.
    ResolvedExpr(const ASTNode& root, ScriptFunction& fn);

    const RNode& root() const { return m_nodes.back(); }
    const RNode& node(int32_t i) const { return m_nodes[static_cast<size_t>(i)]; }
    int32_t arg(const RNode& call, uint32_t i) const { return m_args[static_cast<size_t>(call.left) + i]; }
    ScriptFile* file() const { return m_file; }

private:
    int32_t build(const ASTNode& n);
    void resolveOwner(RNode& n);
    void fold(RNode& n);

    ScriptFunction& m_fn;
    ScriptFile* m_file;
    std::vector<RNode> m_nodes;   // children before their parents; the root last
    std::vector<int32_t> m_args;  // the arguments of the calls, in order
};

// Lays out the frames of every function of the file, resolves every expression they run and
// compiles their blocks (FlatCode.h).
void resolveFile(ScriptFile& file);

}  // namespace SVM
