// Compiling a linked function's blocks into flat code (see FlatCode.h). The code keeps the order
// of the trees' evaluation: children left to right, a name operand of an operator read when the
// operator applies (after the other child ran), an argument's name read in its turn, and a value
// made by an operation that names a variable read where the trees read it.
#include "script/FlatCode.h"

#include <cstddef>

#include "script/ASTVariableList.h"
#include "script/ResolvedExpr.h"
#include "script/ScriptFile.h"

namespace SVM {

const ValuePtr FOperand::s_none;

namespace {

static_assert(offsetof(ASTVariableValue, value) == 0, "a slot's operand is its variable's address");

constexpr int MAX_MOVES = 16;  // fused after a block end; a goto loop is a cycle of moves

FOperand slotOperand(int slot) {
    return FOperand::make(FOperand::SLOTS, static_cast<uintptr_t>(slot) * sizeof(ASTVariableValue));
}
FOperand tempOperand(int t) {
    return FOperand::make(FOperand::TEMPS, static_cast<uintptr_t>(t) * sizeof(ValuePtr));
}
FOperand fixedOperand(const ValuePtr& v) {
    return FOperand::fixed(v);
}

FOp valueOp(LexemType t) {
    switch (t) {
        case LexemType::Operation_Add:
            return FOp::Add;
        case LexemType::Operation_Sub:
            return FOp::Sub;
        case LexemType::Operation_Mul:
            return FOp::Mul;
        case LexemType::Operation_Div:
            return FOp::Div;
        case LexemType::Operation_Less:
            return FOp::Less;
        case LexemType::Operation_More:
            return FOp::More;
        case LexemType::Operation_LessEq:
            return FOp::LessEq;
        case LexemType::Operation_MoreEq:
            return FOp::MoreEq;
        case LexemType::Operation_Equals:
            return FOp::Equals;
        case LexemType::Operation_NotEquals:
            return FOp::NotEquals;
        case LexemType::Operation_And:
            return FOp::And;
        default:
            return FOp::Or;
    }
}

FOp branchOp(LexemType t) {
    switch (t) {
        case LexemType::Operation_Less:
            return FOp::BranchLess;
        case LexemType::Operation_More:
            return FOp::BranchMore;
        case LexemType::Operation_LessEq:
            return FOp::BranchLessEq;
        case LexemType::Operation_MoreEq:
            return FOp::BranchMoreEq;
        case LexemType::Operation_Equals:
            return FOp::BranchEquals;
        case LexemType::Operation_NotEquals:
            return FOp::BranchNotEquals;
        default:
            return FOp::Branch;
    }
}

FOp compoundOp(LexemType t) {
    switch (t) {
        case LexemType::Operation_AddTo:
            return FOp::AddTo;
        case LexemType::Operation_SubTo:
            return FOp::SubTo;
        case LexemType::Operation_MulTo:
            return FOp::MulTo;
        default:
            return FOp::DivTo;
    }
}

bool isComparison(LexemType t) {
    return branchOp(t) != FOp::Branch;
}

// A value an operation made may be a name (a static holding one, "+" on a missing left side,
// an assignment's value, a built-in's result): the trees read it when they take it.
bool mayBeName(const RNode& n) {
    return n.op == ROp::Call ||
           (n.op == ROp::Binary && (isAssignmentOperator(n.lex) || n.lex == LexemType::Operation_Add));
}

struct Unsupported {};  // the block runs in full

// Instructions that go on to the next one, so they can take over a block end that follows.
bool takesOverEnd(FOp op) {
    switch (op) {
        case FOp::Copy:
        case FOp::Add:
        case FOp::Sub:
        case FOp::Mul:
        case FOp::Div:
        case FOp::Less:
        case FOp::More:
        case FOp::LessEq:
        case FOp::MoreEq:
        case FOp::Equals:
        case FOp::NotEquals:
        case FOp::And:
        case FOp::Or:
        case FOp::AddTo:
        case FOp::SubTo:
        case FOp::MulTo:
        case FOp::DivTo:
        case FOp::LoadName:
        case FOp::StoreName:
        case FOp::Assign:
        case FOp::Builtin:
        case FOp::Deref:
        case FOp::Bad:
            return true;
        default:
            return false;
    }
}

// A slot, a static or a constant: an operand read where it is (a path or "$" name is read by its
// text instead).
bool held(const RNode& n) {
    return n.op == ROp::Local || n.op == ROp::Static || n.op == ROp::Const;
}

// An operand as its user takes it: a place, or a path or "$" name read when its user applies.
struct Val {
    FOperand at;
    bool deref = false;
    const RNode* name = nullptr;
};

class Compiler {
public:
    Compiler(ScriptFunction& fn, FlatCode& out) : m_fn(fn), m_out(out) {}

    void compileBlock(int i);

private:
    int size() const { return static_cast<int>(m_fn.blocks.size()); }
    static int after(const ScriptBlock* t, int end) { return t ? t->indexInFunction + 1 : end; }

    FInsn& emit(FOp op) {
        m_out.code.emplace_back();
        m_out.code.back().op = op;
        return m_out.code.back();
    }
    int newTemp() {
        if (m_temps >= FlatCode::MAX_TEMPS) throw Unsupported{};
        int t = m_temps++;
        if (m_temps > m_out.temps) m_out.temps = m_temps;
        return t;
    }
    void end(FInsn& insn, int t, int e = -1);
    void side(FSide& s, int block) const;

public:
    void arrive(FSide& s, int block) const { side(s, block); }

private:

    Val operand(const ResolvedExpr& x, const RNode& n);
    void settle(Val& v);
    FOperand leaf(const RNode& n) const;
    void into(const ResolvedExpr& x, const RNode& n, FOperand d, bool dVar);
    void arguments(const ResolvedExpr& x, const RNode& call, FInsn& to, bool inPlace);
    void assignment(const ResolvedExpr& x, const RNode& n, const FOperand* result, bool statement);
    void statement(const ResolvedExpr* x);
    void test(const ScriptAST* ast, int onTrue, int onFalse);
    void call(const ResolvedExpr& x, const RNode& c, const RNode* target, int then);
    static bool scriptCall(const RNode& n) { return n.op == ROp::Call && n.function; }
    static const ResolvedExpr* resolved(const ScriptAST* ast) {
        if (!ast || !ast->root) return nullptr;
        if (!ast->resolved) throw Unsupported{};
        return ast->resolved.get();
    }

    ScriptFunction& m_fn;
    FlatCode& m_out;
    int m_temps = 0;
    int m_block = 0;
};

// A block a move only: it goes on to another block and does nothing else.
bool isMove(const ScriptFunction& fn, int i, int& to) {
    const ScriptBlock& b = *fn.blocks[static_cast<size_t>(i)];
    const int next = i + 1;
    switch (b.type) {
        case BlockType::Bracket_Curly_Open:
            if (fn.getBlockOnlyIf(i - 1, BlockType::Operand_For)) return false;
            to = next;
            return true;
        case BlockType::Bracket_Curly_Close:
            if (b.alwaysJumpTowards && b.alwaysJumpTowards->type == BlockType::Operand_For) return false;
            to = b.alwaysJumpTowards ? b.alwaysJumpTowards->indexInFunction : next;
            return true;
        case BlockType::Operand_If:
        case BlockType::Operand_ElseIf:
        case BlockType::Operand_While:
        case BlockType::Operand_For:
        case BlockType::Operand_Generic:
        case BlockType::Operand_Return:
            return false;
        case BlockType::Operand_Goto:
        case BlockType::Continue:
            to = b.alwaysJumpTowards ? b.alwaysJumpTowards->indexInFunction : next;
            return true;
        case BlockType::Break:
            to = b.alwaysJumpTowards ? b.alwaysJumpTowards->indexInFunction + 1 : next;
            return true;
        default:
            to = next;
            return true;
    }
}

// A way on to block: with the moves from it on (how many run back to back, and the block they
// lead to; none when they would lead out of the frame, which each move sees for itself).
void Compiler::side(FSide& s, int block) const {
    s.block = block;
    s.moves = 0;
    int at = block;
    int to = 0;
    while (s.moves < MAX_MOVES && at >= 0 && at < size() && isMove(m_fn, at, to)) {
        if (to >= size() || to < 0) break;
        ++s.moves;
        at = to;
    }
    s.fusedBlock = at;
    s.plain = block >= 0 && block < size();
}

void Compiler::end(FInsn& insn, int t, int e) {
    side(insn.t, t);
    side(insn.e, e);
}

FOperand Compiler::leaf(const RNode& n) const {
    if (n.op == ROp::Local) return slotOperand(n.slot);
    if (n.op == ROp::Static) return fixedOperand(n.staticVar->value);
    return fixedOperand(n.constant);
}

// Node n as an operator's operand: names wait to be read, anything else is computed now.
Val Compiler::operand(const ResolvedExpr& x, const RNode& n) {
    Val v;
    switch (n.op) {
        case ROp::Const:
        case ROp::Local:
        case ROp::Static:
            v.at = leaf(n);
            return v;
        case ROp::Name:
            v.name = &n;
            return v;
        default:
            v.at = tempOperand(newTemp());
            into(x, n, v.at, false);
            v.deref = mayBeName(n);
            return v;
    }
}

// A path or "$" name operand is read now, into a temporary.
void Compiler::settle(Val& v) {
    if (!v.name) return;
    FInsn& load = emit(FOp::LoadName);
    load.node = v.name;
    load.d = v.at = tempOperand(newTemp());
    v.name = nullptr;
}

// The arguments of a call, each read or computed in its turn, listed for the call instruction:
// in consecutive temporaries (which the call may take), or where they are when every one is a
// slot, static or constant (nothing runs between their reads then).
void Compiler::arguments(const ResolvedExpr& x, const RNode& call, FInsn& to, bool inPlace) {
    to.argc = static_cast<uint16_t>(call.argCount);
    to.argIndex = static_cast<uint32_t>(m_out.args.size());
    if (call.argCount == 0) return;
    bool leaves = inPlace;
    for (uint32_t i = 0; i < call.argCount && leaves; ++i)
        leaves = held(x.node(x.arg(call, i)));
    if (leaves) {
        for (uint32_t i = 0; i < call.argCount; ++i) m_out.args.push_back(leaf(x.node(x.arg(call, i))));
        return;
    }
    to.argsMoved = true;
    const int base = m_temps;
    for (uint32_t i = 0; i < call.argCount; ++i) m_out.args.push_back(tempOperand(newTemp()));
    for (uint32_t i = 0; i < call.argCount; ++i) {
        const RNode& a = x.node(x.arg(call, i));
        const FOperand at = tempOperand(base + static_cast<int>(i));
        const int mark = m_temps;
        if (a.op == ROp::Name) {
            FInsn& load = emit(FOp::LoadName);
            load.node = &a;
            load.d = at;
        } else if (held(a)) {
            FInsn& copy = emit(FOp::Copy);
            copy.a = leaf(a);
            copy.d = at;
        } else {
            into(x, a, at, false);
            if (mayBeName(a)) {
                FInsn& deref = emit(FOp::Deref);
                deref.d = at;
            }
        }
        m_temps = mark;
    }
}

// Code putting the value of node n (no leaf, no name) into d; dVar: d is the variable an
// assignment of n's value sets.
void Compiler::into(const ResolvedExpr& x, const RNode& n, FOperand d, bool dVar) {
    const int mark = m_temps;
    switch (n.op) {
        case ROp::Binary: {
            if (isAssignmentOperator(n.lex)) {
                assignment(x, n, &d, false);
                if (dVar) m_out.code.back().dVar = true;  // the copy of the result is the assignment
                break;
            }
            Val l = operand(x, x.node(n.left));
            Val r = operand(x, x.node(n.right));
            settle(l);
            settle(r);
            FInsn& op = emit(valueOp(n.lex));
            op.lex = n.lex;
            op.a = l.at;
            op.b = r.at;
            op.derefA = l.deref;
            op.derefB = r.deref;
            op.d = d;
            op.dVar = dVar;
            op.node = &n;
            break;
        }
        case ROp::Call: {
            if (n.function) throw Unsupported{};  // a script function inside an expression
            if (n.argCount > UINT16_MAX) throw Unsupported{};
            FInsn args;
            arguments(x, n, args, true);
            FInsn& c = emit(FOp::Builtin);
            c.node = &n;
            c.argc = args.argc;
            c.argIndex = args.argIndex;
            c.argsMoved = args.argsMoved;
            c.d = d;
            c.dVar = dVar;
            break;
        }
        case ROp::Bad: {
            FInsn& bad = emit(FOp::Bad);
            bad.node = &n;
            bad.d = d;
            bad.dVar = dVar;
            break;
        }
        case ROp::Name: {
            FInsn& load = emit(FOp::LoadName);
            load.node = &n;
            load.d = d;
            load.dVar = dVar;
            break;
        }
        default: {
            FInsn& copy = emit(FOp::Copy);
            copy.a = leaf(n);
            copy.d = d;
            copy.dVar = dVar;
            break;
        }
    }
    m_temps = mark;
}

// An assignment: its value into *result when its user takes it; statement: the value is what a
// block's statement leaves (a name in it is read, for nothing).
void Compiler::assignment(const ResolvedExpr& x, const RNode& n, const FOperand* result, bool statement) {
    const RNode& target = x.node(n.left);
    const RNode& right = x.node(n.right);
    if (!target.isName() || scriptCall(right)) throw Unsupported{};
    const bool slotOrStatic = target.op == ROp::Local || target.op == ROp::Static;
    const int mark = m_temps;
    if (n.lex == LexemType::Operation_Set && slotOrStatic) {
        const FOperand to = leaf(target);
        if (held(right)) {
            FInsn& copy = emit(FOp::Copy);
            copy.a = leaf(right);
            copy.d = to;
            copy.dVar = true;
            copy.derefOut = statement;
        } else if (right.op == ROp::Name) {
            FInsn& load = emit(FOp::LoadName);
            load.node = &right;
            load.d = to;
            load.dVar = true;
            load.derefOut = statement;
        } else {
            into(x, right, to, true);
            m_out.code.back().derefOut = statement;
        }
        if (result) {
            FInsn& copy = emit(FOp::Copy);
            copy.a = to;
            copy.d = *result;
        }
        m_temps = mark;
        return;
    }
    Val r = operand(x, right);
    settle(r);
    FInsn* op;
    if (slotOrStatic) {
        op = &emit(compoundOp(n.lex));
        op->d = leaf(target);
        op->dVar = true;
    } else {
        op = &emit(n.lex == LexemType::Operation_Set ? FOp::StoreName : FOp::Assign);
        if (result) op->d = *result;
    }
    op->target = &target;
    op->lex = n.lex;
    op->node = &n;
    op->a = r.at;
    op->derefA = r.deref;
    op->derefOut = statement;
    if (result && slotOrStatic) {
        FInsn& copy = emit(FOp::Copy);
        copy.a = leaf(target);
        copy.d = *result;
    }
    m_temps = mark;
}

// A block's statement: evaluated for its effect, its value left (a name in it read for nothing).
void Compiler::statement(const ResolvedExpr* x) {
    if (!x) return;
    const RNode& root = x->root();
    switch (root.op) {
        case ROp::Const:
        case ROp::Local:
        case ROp::Static:
            return;
        case ROp::Binary:
            if (isAssignmentOperator(root.lex)) {
                assignment(*x, root, nullptr, true);
                return;
            }
            break;
        default:
            break;
    }
    const int mark = m_temps;
    const FOperand t = tempOperand(newTemp());
    into(*x, root, t, false);
    if (mayBeName(root)) m_out.code.back().derefOut = true;
    m_out.code.back().unused = true;
    m_temps = mark;
}

void Compiler::test(const ScriptAST* ast, int onTrue, int onFalse) {
    const ResolvedExpr* x = resolved(ast);
    if (!x) {  // no tree: false
        end(emit(FOp::Next), onFalse);
        return;
    }
    const RNode& root = x->root();
    if (root.op == ROp::Binary && isComparison(root.lex)) {
        Val l = operand(*x, x->node(root.left));
        Val r = operand(*x, x->node(root.right));
        settle(l);
        settle(r);
        FInsn& b = emit(branchOp(root.lex));
        b.lex = root.lex;
        b.a = l.at;
        b.b = r.at;
        b.derefA = l.deref;
        b.derefB = r.deref;
        b.node = &root;
        end(b, onTrue, onFalse);
        return;
    }
    Val v = operand(*x, root);
    settle(v);
    FInsn& b = emit(FOp::Branch);
    b.a = v.at;
    b.derefA = v.deref;
    end(b, onTrue, onFalse);
}

// "f(...)" or "name = f(...)" with f a function of the file: the block ends in the call.
void Compiler::call(const ResolvedExpr& x, const RNode& c, const RNode* target, int then) {
    if (c.argCount > UINT16_MAX) throw Unsupported{};
    FInsn args;
    arguments(x, c, args, false);
    FInsn& op = emit(FOp::Call);
    op.node = &c;
    op.target = target;
    op.argc = args.argc;
    op.argIndex = args.argIndex;
    op.argsMoved = true;
    op.a = args.argc ? m_out.args[args.argIndex] : tempOperand(0);
    end(op, then);
}

void Compiler::compileBlock(int i) {
    m_block = i;
    m_temps = 0;
    const size_t start = m_out.code.size();
    const ScriptBlock& b = *m_fn.blocks[static_cast<size_t>(i)];
    const int next = i + 1;
    try {
        switch (b.type) {
            case BlockType::Bracket_Curly_Open:
                if (const ScriptBlock* header = m_fn.getBlockOnlyIf(i - 1, BlockType::Operand_For))
                    test(header->ast.get(), next, after(header->jumpIfFalse, size()));
                else
                    end(emit(FOp::Next), next);
                break;
            case BlockType::Bracket_Curly_Close: {
                const ScriptBlock* target = b.alwaysJumpTowards;
                if (target && target->type == BlockType::Operand_For) {
                    statement(resolved(target->ast_for_postOperation.get()));
                    end(emit(FOp::Next), target->indexInFunction + 1);
                } else {
                    end(emit(FOp::Next), target ? target->indexInFunction : next);
                }
                break;
            }
            case BlockType::Operand_If:
            case BlockType::Operand_ElseIf:
            case BlockType::Operand_While:
                test(b.ast.get(), next, after(b.jumpIfFalse, size()));
                break;
            case BlockType::Operand_For:
                statement(resolved(b.ast_for_startOperand.get()));
                end(emit(FOp::Next), next);
                break;
            case BlockType::Operand_Generic: {
                const ResolvedExpr* x = resolved(b.ast.get());
                if (x) {
                    const RNode& root = x->root();
                    if (scriptCall(root)) {
                        call(*x, root, nullptr, next);
                        break;
                    }
                    if (root.op == ROp::Binary && root.lex == LexemType::Operation_Set &&
                        x->node(root.left).isName() && scriptCall(x->node(root.right))) {
                        call(*x, x->node(root.right), &x->node(root.left), next);
                        break;
                    }
                }
                statement(x);
                end(emit(FOp::Next), next);
                break;
            }
            case BlockType::Operand_Return: {
                const ResolvedExpr* x = resolved(b.ast.get());
                FOperand value;
                bool deref = false;
                if (x) {
                    const RNode& root = x->root();
                    if (held(root)) {
                        value = leaf(root);
                    } else {
                        value = tempOperand(newTemp());
                        into(*x, root, value, false);
                        deref = mayBeName(root) && root.op != ROp::Name;
                    }
                }
                FInsn& r = emit(FOp::Return);
                r.a = value;
                r.derefA = deref;
                end(r, next);
                break;
            }
            case BlockType::Operand_Goto:
            case BlockType::Continue:
                end(emit(FOp::Next), b.alwaysJumpTowards ? b.alwaysJumpTowards->indexInFunction : next);
                break;
            case BlockType::Break:
                end(emit(FOp::Next), b.alwaysJumpTowards ? b.alwaysJumpTowards->indexInFunction + 1 : next);
                break;
            default:
                end(emit(FOp::Next), next);
                break;
        }
        ++m_out.compiled;
    } catch (const Unsupported&) {
        m_out.code.resize(start);
        FInsn& full = emit(FOp::Full);
        full.t.block = i;
    }
}

}  // namespace

std::unique_ptr<FlatCode> compileFunction(ScriptFunction& fn) {
    auto out = std::make_unique<FlatCode>();
    out->blocks = static_cast<int>(fn.blocks.size());
    out->entry.resize(fn.blocks.size());
    out->parametersInSlots = fn.parametersInSlots;
    if (fn.parametersInSlots)
        for (const ParameterTarget& t : fn.parameterTargets)
            out->parameterOffsets.push_back(static_cast<uint32_t>(t.slot) * sizeof(ASTVariableValue));
    out->parameterCount = static_cast<uint32_t>(out->parameterOffsets.size());
    Compiler c(fn, *out);
    for (int i = 0; i < out->blocks; ++i) {
        out->entry[static_cast<size_t>(i)] = static_cast<int32_t>(out->code.size());
        c.compileBlock(i);
    }
    // The code is complete: block ends point at the instructions they go on to.
    auto pcOf = [&out](int block) -> const FInsn* {
        if (block < 0 || block >= out->blocks) return nullptr;
        return out->code.data() + out->entry[static_cast<size_t>(block)];
    };
    out->blockPc.resize(out->entry.size());
    for (int i = 0; i < out->blocks; ++i) out->blockPc[static_cast<size_t>(i)] = pcOf(i);
    // A block's last value, followed by a plain end, takes that end over: one instruction less.
    for (int i = 0; i < out->blocks; ++i) {
        const size_t first = static_cast<size_t>(out->entry[static_cast<size_t>(i)]);
        const size_t end = i + 1 < out->blocks ? static_cast<size_t>(out->entry[static_cast<size_t>(i) + 1])
                                               : out->code.size();
        if (end - first < 2 || out->code[end - 1].op != FOp::Next) continue;
        FInsn& last = out->code[end - 2];
        if (takesOverEnd(last.op)) {
            last.endsBlock = true;
            last.t = out->code[end - 1].t;
        }
    }
    for (FInsn& in : out->code) {
        if (in.argc) in.argv = out->args.data() + in.argIndex;
        for (FSide* s : {&in.t, &in.e}) {
            s->pc = pcOf(s->block);
            s->fusedPc = pcOf(s->fusedBlock);
        }
    }
    if (out->blocks > 0) {
        c.arrive(out->start, 0);
        out->start.pc = pcOf(0);
        out->start.fusedPc = pcOf(out->start.fusedBlock);
    }
    return out;
}

}  // namespace SVM
