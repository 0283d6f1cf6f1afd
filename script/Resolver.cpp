// Link-time resolution of a file's expressions (see ResolvedExpr.h).
#include <algorithm>
#include "script/ParseAST.h"
#include "script/ResolvedExpr.h"
#include "script/ScriptFile.h"

namespace SVM {

ScriptAST::ScriptAST() = default;
ScriptAST::~ScriptAST() = default;

namespace {

constexpr int MAX_MOVE_CHAIN = 16;  // a goto loop is a cycle of moves: chains stop somewhere

// A name the scope rule sends to a frame slot or a static: no path, no "$".
bool isPlainName(const std::string& name) {
    return !name.empty() && name[0] != '$' && name.find('.') == std::string::npos;
}

// The owner of "owner.member": empty when the name has no point or the owner is no plain name.
std::string ownerOfPath(const std::string& name) {
    size_t dot = name.find('.');
    if (dot == std::string::npos) return {};
    std::string owner = name.substr(0, dot);
    return isPlainName(owner) ? owner : std::string();
}

void layOut(const ASTNode& n, ScriptFunction& fn, const ASTVariableList& statics) {
    if (n.type == LexemType::Text) {
        // The owner of a path gets a slot too, so its members are reached without a search.
        const std::string owner = ownerOfPath(n.stringValue);
        const std::string& local = owner.empty() ? n.stringValue : owner;
        if (isPlainName(local) && !statics.hasVariableNamed(local)) fn.layout.add(local);
    }
    for (const ASTNode& c : n.children) layOut(c, fn, statics);
}

template <typename F>
void forEachTree(ScriptFunction& fn, F&& f) {
    for (ScriptBlock* b : fn.blocks)
        for (const ScriptAST* ast :
             {b->ast.get(), b->ast_for_startOperand.get(), b->ast_for_postOperation.get()})
            if (ast && ast->root) f(*ast->root);
}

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

// Only resolved trees without calls or searches count: they can't enter or end a frame, start a
// wait or stop the thread.
bool quiet(const ScriptAST* ast) {
    return !ast || (ast->resolved && !ast->resolved->callsOrSearches());
}

// A block that enters and ends no frame and can start no wait, so blocks like it run back to back.
bool isSimple(const ScriptFunction& fn, size_t i) {
    const ScriptBlock& b = *fn.blocks[i];
    switch (b.type) {
        case BlockType::Bracket_Curly_Open: {
            const ScriptBlock* header = fn.getBlockOnlyIf(static_cast<int>(i) - 1, BlockType::Operand_For);
            return !header || quiet(header->ast.get());
        }
        case BlockType::Bracket_Curly_Close:
            return !b.alwaysJumpTowards || b.alwaysJumpTowards->type != BlockType::Operand_For ||
                   quiet(b.alwaysJumpTowards->ast_for_postOperation.get());
        case BlockType::Operand_If:
        case BlockType::Operand_ElseIf:
        case BlockType::Operand_While:
        case BlockType::Operand_Generic:
            return quiet(b.ast.get());
        case BlockType::Operand_For:
            return quiet(b.ast_for_startOperand.get());
        case BlockType::Operand_Return:
            return false;
        default:
            return true;
    }
}

// The shortcut of a block's expression when it is one of the kind asked for.
const Shortcut* shortcutOf(const ScriptAST* ast, bool test) {
    if (!ast || !ast->resolved) return nullptr;
    const Shortcut& s = ast->resolved->shortcut();
    bool fits = test ? (s.kind == Shortcut::Kind::Leaf || s.kind == Shortcut::Kind::Compare)
                     : s.kind == Shortcut::Kind::Assign;
    return fits ? &s : nullptr;
}

// A leaf read in place: no name looked up by its text.
bool plainLeaf(const RNode& n) {
    return n.op == ROp::Const || n.op == ROp::Local || n.op == ROp::Static;
}

// A leaf, or two leaves under an operator (not an assignment): evaluated without a call.
bool leafOrPair(const ResolvedExpr& e, const RNode& n) {
    if (plainLeaf(n)) return true;
    return n.op == ROp::Binary && !isAssignmentOperator(n.lex) && plainLeaf(e.node(n.left)) &&
           plainLeaf(e.node(n.right));
}

// "name = f(...)" with f a function of the file and every argument a leaf or a leaf pair.
bool isCallAssign(const ScriptAST* ast) {
    if (!ast || !ast->resolved) return false;
    const ResolvedExpr& e = *ast->resolved;
    const RNode& root = e.root();
    if (root.op != ROp::Binary || root.lex != LexemType::Operation_Set) return false;
    const RNode& target = e.node(root.left);
    const RNode& call = e.node(root.right);
    if ((target.op != ROp::Local && target.op != ROp::Static) || call.op != ROp::Call || !call.function ||
        call.argCount > MAX_DIRECT_ARGUMENTS)
        return false;
    for (uint32_t i = 0; i < call.argCount; ++i)
        if (!leafOrPair(e, e.node(e.arg(call, i)))) return false;
    return true;
}

// Where the block's shortcut (if it has one) goes on: the same places executeBlock goes.
void planRun(ScriptFunction& fn, size_t i) {
    const ScriptBlock& b = *fn.blocks[i];
    BlockPlan& p = fn.plans[i];
    const int next = static_cast<int>(i) + 1;
    const int end = static_cast<int>(fn.blocks.size());
    auto after = [end](const ScriptBlock* t) {
        return t ? t->indexInFunction + 1 : end;
    };  // unlinked: frame ends
    auto test = [&p](const ScriptAST* ast, int onTrue, int onFalse) {
        if ((p.quick = shortcutOf(ast, true))) {
            p.run = BlockRun::Test;
            p.next = onTrue;
            p.jump = onFalse;
        }
    };
    auto statement = [&p](const ScriptAST* ast, int then) {
        if ((p.quick = shortcutOf(ast, false))) {
            p.run = BlockRun::Statement;
            p.next = then;
        }
    };
    auto move = [&p](int to) {
        p.run = BlockRun::Move;
        p.next = to;
    };
    switch (b.type) {
        case BlockType::Bracket_Curly_Open:
            if (const ScriptBlock* header = fn.getBlockOnlyIf(next - 2, BlockType::Operand_For))
                test(header->ast.get(), next, after(header->jumpIfFalse));
            else
                move(next);
            break;
        case BlockType::Bracket_Curly_Close:
            if (b.alwaysJumpTowards && b.alwaysJumpTowards->type == BlockType::Operand_For)
                statement(b.alwaysJumpTowards->ast_for_postOperation.get(),
                          b.alwaysJumpTowards->indexInFunction + 1);
            else
                move(b.alwaysJumpTowards ? b.alwaysJumpTowards->indexInFunction : next);
            break;
        case BlockType::Operand_If:
        case BlockType::Operand_ElseIf:
        case BlockType::Operand_While:
            test(b.ast.get(), next, after(b.jumpIfFalse));
            break;
        case BlockType::Operand_Generic:
            statement(b.ast.get(), next);
            if (p.run == BlockRun::Full && isCallAssign(b.ast.get())) {
                p.run = BlockRun::CallAssign;
                p.expr = b.ast->resolved.get();
            }
            break;
        case BlockType::Operand_For:
            statement(b.ast_for_startOperand.get(), next);
            break;
        case BlockType::Operand_Return:
            if (!b.ast || (b.ast->resolved && leafOrPair(*b.ast->resolved, b.ast->resolved->root()))) {
                p.run = BlockRun::Return;
                p.expr = b.ast ? b.ast->resolved.get() : nullptr;
            }
            break;
        case BlockType::Operand_Goto:
        case BlockType::Continue:
            move(b.alwaysJumpTowards ? b.alwaysJumpTowards->indexInFunction : next);
            break;
        case BlockType::Break:
            move(b.alwaysJumpTowards ? b.alwaysJumpTowards->indexInFunction + 1 : next);
            break;
        default:  // headers, "else", labels, enumerations: nothing to run
            move(next);
            break;
    }
}

}  // namespace

ResolvedExpr::ResolvedExpr(const ASTNode& root, ScriptFunction& fn) : m_fn(fn), m_file(fn.ownerFile) {
    build(root);
    findShortcut();
}

namespace {

bool asLeaf(const RNode& n, Leaf& out) {
    if (n.op == ROp::Const) {
        out.op = ROp::Const;
        out.constant = n.constant.get();
        return true;
    }
    if (n.op == ROp::Local || n.op == ROp::Static) {
        out.op = n.op;
        out.slot = n.slot;
        out.staticVar = n.staticVar;
        return true;
    }
    return false;
}

bool isComparison(LexemType t) {
    return t == LexemType::Operation_Less || t == LexemType::Operation_More ||
           t == LexemType::Operation_LessEq || t == LexemType::Operation_MoreEq ||
           t == LexemType::Operation_Equals || t == LexemType::Operation_NotEquals;
}

}  // namespace

void ResolvedExpr::findShortcut() {
    const RNode& r = root();
    Shortcut s;
    if (asLeaf(r, s.left)) {
        s.kind = Shortcut::Kind::Leaf;
    } else if (r.op == ROp::Binary && asLeaf(node(r.left), s.left) && asLeaf(node(r.right), s.right)) {
        if (isComparison(r.lex))
            s.kind = Shortcut::Kind::Compare;
        else if (isAssignmentOperator(r.lex) && s.left.op != ROp::Const)
            s.kind = Shortcut::Kind::Assign;
    }
    if (s.kind == Shortcut::Kind::None) return;
    s.lex = r.lex;
    m_shortcut = s;
}

bool ResolvedExpr::callsOrSearches() const {
    // Folded children stay in the list: only nodes reachable from the root count.
    std::vector<int32_t> todo{static_cast<int32_t>(m_nodes.size()) - 1};
    while (!todo.empty()) {
        const RNode& n = node(todo.back());
        todo.pop_back();
        if (n.op == ROp::Call || n.op == ROp::Name) return true;
        if (n.op == ROp::Binary) {
            todo.push_back(n.left);
            todo.push_back(n.right);
        }
    }
    return false;
}

// The owner of a path, found as a plain name would be: a static of the file, else a slot.
void ResolvedExpr::resolveOwner(RNode& n) {
    const std::string owner = ownerOfPath(n.name);
    if (owner.empty()) return;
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
                auto plain = [this](int32_t i) {
                    ROp op = m_nodes[static_cast<size_t>(i)].op;
                    return op == ROp::Const || op == ROp::Local || op == ROp::Static;
                };
                r.leafPair = !isAssignmentOperator(n.type) && plain(r.left) && plain(r.right);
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
            v = ScriptValue::makeBool(!(a.isFalse() || b.isFalse()));
            break;
        default:
            v = ScriptValue::makeBool(!(a.isFalse() && b.isFalse()));
            break;
    }
    if (!v) {  // a text past the length cap: left for the run, which reports it
        ScriptValue::clearTextRefused();
        return;
    }
    n.op = ROp::Const;
    n.constant = std::move(v);
    n.left = n.right = -1;
    n.leafPair = false;
    // The folded children stay in the list, unused.
}

void resolveFile(ScriptFile& file) {
    for (auto& fp : file.funcs) {
        ScriptFunction& fn = *fp;
        const ASTVariableList& statics = file.staticVars;
        fn.parameterTargets.clear();
        if (fn.args) {
            for (const ScriptFunctionArgument& a : *fn.args) {
                ParameterTarget t;
                if (ASTVariableValue* st = file.staticVars.findVariable(a.name))
                    t.staticVar = st;
                else
                    t.slot = fn.layout.add(a.name);
                fn.parameterTargets.push_back(t);
            }
        }
        fn.parametersInSlots = std::none_of(fn.parameterTargets.begin(), fn.parameterTargets.end(),
                                            [](const ParameterTarget& t) { return t.staticVar != nullptr; });
        forEachTree(fn, [&](const ASTNode& root) { layOut(root, fn, statics); });
        for (ScriptBlock* b : fn.blocks)
            for (ScriptAST* ast :
                 {b->ast.get(), b->ast_for_startOperand.get(), b->ast_for_postOperation.get()})
                if (ast && ast->root) ast->resolved = std::make_unique<ResolvedExpr>(*ast->root, fn);
        fn.plans.assign(fn.blocks.size(), BlockPlan{});
        for (size_t i = 0; i < fn.blocks.size(); ++i) {
            fn.plans[i].simple = isSimple(fn, i);
            planRun(fn, i);
        }
        // Runs of moves (a header, then "{") are taken in one go where the budget allows.
        const int n = static_cast<int>(fn.plans.size());
        for (int i = 0; i < n; ++i) {
            BlockPlan& p = fn.plans[static_cast<size_t>(i)];
            if (p.run != BlockRun::Move) continue;
            p.chainEnd = p.next;
            while (p.chain < MAX_MOVE_CHAIN && p.chainEnd >= 0 && p.chainEnd < n &&
                   fn.plans[static_cast<size_t>(p.chainEnd)].run == BlockRun::Move) {
                p.chainEnd = fn.plans[static_cast<size_t>(p.chainEnd)].next;
                ++p.chain;
            }
        }
        fn.linked = true;
    }
}

}  // namespace SVM
