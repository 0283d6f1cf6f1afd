// Link-time resolution of a file's expressions (see ResolvedExpr.h).
#include <algorithm>
#include "script/FlatCode.h"
#include "script/ParseAST.h"
#include "script/ResolvedExpr.h"
#include "script/ScriptFile.h"

namespace SVM {

// Defined here, where ResolvedExpr is complete: ParseAST.h only declares it, and the unique_ptr to
// it can't be destroyed without its definition.
ScriptAST::ScriptAST() = default;
ScriptAST::~ScriptAST() = default;

namespace {

// A name the scope rule sends to a frame slot or a static: no path, no "$".
bool isPlainName(const std::string& name) {
    return !name.empty() && name[0] != '$' && name.find('.') == std::string::npos;
}

// The owner of "owner.member": empty when the name has no point or the owner is no plain name.
std::string ownerOfPath(const std::string& name) {
    size_t dot = name.find('.');
    if (dot == std::string::npos) return {};
    std::string owner = name.substr(0, dot);
    // a.b.c gives a; $door.x and .x give an empty text, which callers take as no owner.
    return isPlainName(owner) ? owner : std::string();
}

// Adds the plain names of a tree to the function's frame layout, unless a static has that name.
// npc.hp adds npc; a "$" name adds nothing. The name of a call is passed by, but its arguments are
// walked.
void layOut(const ASTNode& n, ScriptFunction& fn, const ASTVariableList& statics) {
    if (n.type == LexemType::Text) {
        // The owner of a path gets a slot too, so its members are reached without a search.
        const std::string owner = ownerOfPath(n.stringValue);
        const std::string& local = owner.empty() ? n.stringValue : owner;
        if (isPlainName(local) && !statics.hasVariableNamed(local)) fn.layout.add(local);
    }
    for (const ASTNode& c : n.children) layOut(c, fn, statics);
}

// Hands f the trees of each block, skipping those that are absent.
template <typename F>
void forEachTree(ScriptFunction& fn, F&& f) {
    for (ScriptBlock* b : fn.blocks)
        for (const ScriptAST* ast :
             {b->ast.get(), b->ast_for_startOperand.get(), b->ast_for_postOperation.get()})
            if (ast && ast->root) f(*ast->root);
}

// Assignments are left out: they write to their left operand, so they must run each time.
bool foldable(LexemType t) {
    switch (t) {
        case LexemType::Operation_Add:
        case LexemType::Operation_Sub:
        case LexemType::Operation_Mul:
        case LexemType::Operation_Div:
        case LexemType::Operation_Less:
        case LexemType::Operation_More:
        case LexemType::Operation_LessEq:
        case LexemType::Operation_MoreEq:
        case LexemType::Operation_Equals:
        case LexemType::Operation_NotEquals:
        case LexemType::Operation_And:
        case LexemType::Operation_Or:
            return true;
        default:
            return false;
    }
}

}  // namespace

// The index build returns isn't needed: the root is pushed last, which is what root() relies on.
ResolvedExpr::ResolvedExpr(const ASTNode& root, ScriptFunction& fn) : m_fn(fn), m_file(fn.ownerFile) {
    build(root);
}

// The owner of a path, found as a plain name would be: a static of the file, else a slot.
void ResolvedExpr::resolveOwner(RNode& n) {
    const std::string owner = ownerOfPath(n.name);
    if (owner.empty()) return;
    // Statics come first, as for plain names in build. npc.pos.x splits into owner npc and member
    // pos.x, and memberIsLast is false because a point is left.
    if (ASTVariableValue* st = m_file ? m_file->staticVars.findVariable(owner) : nullptr) {
        n.owner.op = ROp::Static;
        n.owner.staticVar = st;
    } else if (int slot = m_fn.layout.find(owner); slot >= 0) {
        n.owner.op = ROp::Local;
        n.owner.slot = slot;
    } else {
        return;
    }
    n.member = n.name.substr(owner.size() + 1);
    n.memberIsLast = n.member.find('.') == std::string::npos;
}

// Returns the node's index in m_nodes. r is a local moved in at the end, since the recursive calls
// push their own nodes and may move the vector's storage; pushing after them also puts children
// before parents.
int32_t ResolvedExpr::build(const ASTNode& n) {
    RNode r;
    r.lex = n.type;
    switch (n.type) {
        case LexemType::Number:
            r.op = ROp::Const;
            r.constant = ScriptValue::makeFloat(n.floatValue);
            break;
        case LexemType::QuotedText:
            r.op = ROp::Const;
            r.constant = ScriptValue::makeString(n.stringValue);
            break;
        case LexemType::Text: {
            r.name = n.stringValue;
            r.nameValue = ScriptValue::makeVariable(r.name, nullptr);
            ASTVariableValue* st =
                m_file && isPlainName(r.name) ? m_file->staticVars.findVariable(r.name) : nullptr;
            if (st) {
                r.op = ROp::Static;
                r.staticVar = st;
            } else if (isPlainName(r.name)) {
                r.op = ROp::Local;
                r.slot = m_fn.layout.find(r.name);
            } else {
                r.op = ROp::Name;
            }
            if (r.op == ROp::Local && r.slot < 0) r.op = ROp::Name;  // not laid out: by name
            if (r.op == ROp::Name) resolveOwner(r);
            break;
        }
        case LexemType::FunctionCall: {
            r.op = ROp::Call;
            r.name = n.stringValue;
            r.function = m_file ? m_file->findFunction(r.name) : nullptr;
            // The children are gathered first because a nested call adds its own arguments to
            // m_args while it is built. For f(a, g(b)) the nodes are a 0, b 1, g 2, f 3: g writes
            // 1 at place 0, then f writes 0 and 2 from place 1, so the arguments of one call lie
            // side by side.
            std::vector<int32_t> children;
            children.reserve(n.children.size());
            for (const ASTNode& c : n.children) children.push_back(build(c));
            r.left = static_cast<int32_t>(m_args.size());
            r.argCount = static_cast<uint32_t>(children.size());
            m_args.insert(m_args.end(), children.begin(), children.end());
            break;
        }
        default:
            if (isBinaryOperator(n.type) && n.children.size() == 2) {
                r.op = ROp::Binary;
                r.left = build(n.children[0]);
                r.right = build(n.children[1]);
                // Both children are already folded here, so constants travel upwards: in 1+2*3 the
                // Mul becomes 6 and then the Add becomes 7.
                fold(r);
            } else {
                r.op = ROp::Bad;
            }
            break;
    }
    m_nodes.push_back(std::move(r));
    return static_cast<int32_t>(m_nodes.size()) - 1;
}

// An operator on two constants is worked out now, with the same operations the evaluator uses:
// operators make new values and never change their operands, so one shared result is the same.
void ResolvedExpr::fold(RNode& n) {
    const RNode& l = m_nodes[static_cast<size_t>(n.left)];
    const RNode& r = m_nodes[static_cast<size_t>(n.right)];
    if (!foldable(n.lex) || l.op != ROp::Const || r.op != ROp::Const) return;
    const ScriptValue& a = *l.constant;
    const ScriptValue& b = *r.constant;
    ValuePtr v;
    switch (n.lex) {
        case LexemType::Operation_Add:
            v = ScriptValue::opAdd(l.constant, r.constant);
            break;
        case LexemType::Operation_Sub:
            v = ScriptValue::opSub(a, b);
            break;
        case LexemType::Operation_Mul:
            v = ScriptValue::opMul(a, b);
            break;
        case LexemType::Operation_Div:
            v = ScriptValue::opDiv(a, b);
            break;
        case LexemType::Operation_Less:
            v = ScriptValue::opLess(a, b);
            break;
        case LexemType::Operation_More:
            v = ScriptValue::opMore(a, b);
            break;
        case LexemType::Operation_LessEq:
            v = ScriptValue::opLessEq(a, b);
            break;
        case LexemType::Operation_MoreEq:
            v = ScriptValue::opMoreEq(a, b);
            break;
        case LexemType::Operation_Equals:
            v = a.myEquals(b);
            break;
        case LexemType::Operation_NotEquals:
            v = ScriptValue::opNot(*a.myEquals(b));
            break;
        case LexemType::Operation_And:
            // With two constants there is no work to skip on either side, so And and Or are worked
            // out from both; the result is a bool, not one of the operands.
            v = ScriptValue::makeBool(!(a.isFalse() || b.isFalse()));
            break;
        default:
            v = ScriptValue::makeBool(!(a.isFalse() && b.isFalse()));
            break;
    }
    if (!v) {  // a text past the length cap: left for the run, which reports it
        // The refusal raised by this try is cleared so it doesn't outlast the link; the node stays
        // Binary with both children.
        ScriptValue::clearTextRefused();
        return;
    }
    n.op = ROp::Const;
    n.constant = std::move(v);
    n.left = n.right = -1;
    // The folded children stay in the list, unused.
}

// Order matters within a function: parameters take their slots first, then the names of its trees,
// then the trees are resolved against that layout, and the blocks are compiled last. A call finds
// its target through the file, so the target may stand further down in funcs.
void resolveFile(ScriptFile& file) {
    for (auto& fp : file.funcs) {
        ScriptFunction& fn = *fp;
        const ASTVariableList& statics = file.staticVars;
        fn.parameterTargets.clear();
        if (fn.args) {
            for (const ScriptFunctionArgument& a : *fn.args) {
                ParameterTarget t;
                // A parameter named like a static goes to the static and gets no slot, as its name
                // in the body resolves to the static too.
                if (ASTVariableValue* st = file.staticVars.findVariable(a.name))
                    t.staticVar = st;
                else
                    t.slot = fn.layout.add(a.name);
                fn.parameterTargets.push_back(t);
            }
        }
        // Also true for a function without parameters.
        fn.parametersInSlots = std::none_of(fn.parameterTargets.begin(), fn.parameterTargets.end(),
                                            [](const ParameterTarget& t) { return t.staticVar != nullptr; });
        forEachTree(fn, [&](const ASTNode& root) { layOut(root, fn, statics); });
        for (ScriptBlock* b : fn.blocks)
            for (ScriptAST* ast :
                 {b->ast.get(), b->ast_for_startOperand.get(), b->ast_for_postOperation.get()})
                if (ast && ast->root) ast->resolved = std::make_unique<ResolvedExpr>(*ast->root, fn);
        fn.flat = compileFunction(fn);
        fn.linked = true;
    }
}

}  // namespace SVM
