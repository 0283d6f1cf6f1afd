// An expression tree resolved once, when its file is linked: names to frame slots or static
// variables, calls to the file's functions (built-ins are found at their first call), literals to
// shared values, and constant operations folded. A thread runs it in place of the tree; anything
// that can't be resolved keeps the tree's dynamic lookup by name, so both give the same results.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "script/ASTVariableList.h"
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

// An operand read without a search: a frame slot, a static, or a constant.
struct Leaf {
    ROp op = ROp::Bad;  // Local, Static or Const
    int32_t slot = -1;
    ASTVariableValue* staticVar = nullptr;
    ScriptValue* constant = nullptr;  // borrowed from its node
};

struct RNode {
    ROp op = ROp::Bad;
    LexemType lex = LexemType::Bad;  // the tree node's type
    int32_t slot = -1;               // Local: the slot
    int32_t left = -1, right = -1;   // Binary: the children; Call: the first argument's place in args
    uint32_t argCount = 0;           // Call
    bool leafPair = false;           // Binary: an operator (no assignment) on two slots, statics or constants
    ASTVariableValue* staticVar = nullptr;   // Static: the file's variable (it stays in place)
    ValuePtr constant;                       // Const
    std::string name;                        // names and calls: the text
    ValuePtr nameValue;                      // names: a Variable value, the receiver of "name = f()"
    // Name "owner.member" with a plain owner: the owner's slot or static (op Bad: found by its text)
    // and the text after the first point, so an access splits and searches nothing.
    Leaf owner;
    std::string member;
    bool memberIsLast = false;  // the member holds no point: a read takes it from the owner directly
    ScriptFunction* function = nullptr;      // Call: the function of the file with that name, if any
    mutable uint64_t builtinGeneration = 0;  // Call: the built-in table the handle below came from
    mutable const void* builtin = nullptr;   // Call: the built-in found at the first call

    bool isName() const { return op == ROp::Local || op == ROp::Static || op == ROp::Name; }
    bool isLeaf() const { return isName() || op == ROp::Const; }
};

// The shape of a whole expression that a thread runs without walking it: a leaf, two leaves
// compared, or a leaf assigned to (or combined into) a slot or a static.
struct Shortcut {
    enum class Kind : uint8_t { None, Leaf, Compare, Assign };
    Kind kind = Kind::None;
    LexemType lex = LexemType::Bad;
    Leaf left, right;
};

class ResolvedExpr {
public:
    // Resolves the tree of an expression of fn; statics come from its file.
    ResolvedExpr(const ASTNode& root, ScriptFunction& fn);

    const RNode& root() const { return m_nodes.back(); }
    const RNode& node(int32_t i) const { return m_nodes[static_cast<size_t>(i)]; }
    int32_t arg(const RNode& call, uint32_t i) const { return m_args[static_cast<size_t>(call.left) + i]; }
    ScriptFile* file() const { return m_file; }
    const Shortcut& shortcut() const { return m_shortcut; }
    bool callsOrSearches() const;  // holds a call or a name looked up by its text

private:
    int32_t build(const ASTNode& n);
    void resolveOwner(RNode& n);
    void fold(RNode& n);
    void findShortcut();

    ScriptFunction& m_fn;
    ScriptFile* m_file;
    std::vector<RNode> m_nodes;   // children before their parents; the root last
    std::vector<int32_t> m_args;  // the arguments of the calls, in order
    Shortcut m_shortcut;
};

// Calls with more arguments than this take the general path (their values go through a list).
constexpr uint32_t MAX_DIRECT_ARGUMENTS = 8;

// Lays out the frames of every function of the file and resolves every expression they run.
void resolveFile(ScriptFile& file);

}  // namespace SVM
