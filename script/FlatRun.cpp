// A thread running flat code (FlatCode.h): the block loop of a step for linked functions. Numbers
// take the short way; every other value goes through the operations the trees use (Interpreter.cpp),
// so both give the same results, logs and stops.
#include "host/core/Log.h"
#include "script/FlatCode.h"
#include "script/FunctionTable.h"
#include "script/ObjectBindings.h"
#include "script/ResolvedExpr.h"
#include "script/ScriptThread.h"

namespace SVM {

namespace {

inline bool truth(const ValuePtr& v) {
    return v && !v->isFalse();
}

}  // namespace

// ---- entering and leaving functions ----

// A function of the top frame's file entered with argc values taken from argv.
inline ScriptThreadCall* ScriptThread::enterFunction(ScriptFunction* fn, const std::string& name,
                                                     ValuePtr* argv, uint32_t argc,
                                                     SVMFunctionCallType& callType) {
    if (stack.size() >= MAX_CALL_DEPTH || host::Log::enabled(host::LogLevel::Info))
        if (!mayEnter(name)) return nullptr;
    // The caller's function is of the same file (calls go to the caller's file), which it holds.
    ScriptThreadCall* f = pushFrame(fn);
    // The parameters take the values given, moved in: the list was made for this call alone.
    size_t n = std::min<size_t>(fn->parameterTargets.size(), argc);
    const ParameterTarget* targets = fn->parameterTargets.data();
    for (size_t i = 0; i < n; ++i) {
        if (targets[i].staticVar)
            targets[i].staticVar->value = std::move(argv[i]);
        else
            f->vars.slotForWrite(targets[i].slot) = std::move(argv[i]);
    }
    callType = SVMFunctionCallType::ScriptThread;
    return f;
}

// "return" of a value with nothing unusual about it: the frame on top ends and its value goes to
// the receiver in the caller, as finishCurrentCall does (which does the rest).
inline ScriptThreadCall* ScriptThread::leaveFunction(const ValuePtr& value) {
    ScriptThreadCall& t = *stack.back();
    if (stack.size() < 2 || t.m_finishesCaller || host::Log::enabled(host::LogLevel::Info) ||
        (t.returnTarget && t.returnTarget->type != ValueType::Variable)) {
        finishCurrentCall(value);
        return getTopCall();
    }
    ScriptThreadCall& c = *stack[stack.size() - 2];
    if (value && (t.returnTarget || t.m_returnNode)) {
        const RNode* n = t.m_returnNode;
        if (n && n->op == ROp::Local && c.m_id == t.m_returnFrameId)
            c.vars.slotForWrite(n->slot) = value;  // the commonest receiver, as storeReturn does
        else
            storeReturn(c, t, value);
    }
    popFrame();
    return &c;
}

// ---- slow ways ----

// A value made by an operation that is a name: the name's value, as the trees read it.
ValuePtr ScriptThread::nameValue(const ScriptValue& name) {
    return getVariable(name.getVariableName());
}

ValuePtr ScriptThread::callBuiltin(const RNode& n, const ValueList* args) {
    if (FunctionTable* table = functionTable()) {
        uint64_t generation = functionTableGeneration();
        if (n.builtinGeneration != generation) {
            n.builtin = table->lookup(n.name);
            n.intrinsic = n.builtin ? table->intrinsic(n.builtin) : Intrinsic::None;
            n.builtinGeneration = generation;
        }
        bool found = n.builtin != nullptr;
        ValuePtr result =
            found ? table->callLooked(n.builtin, this, args) : table->callFunction(this, n.name, args, found);
        if (found) return result;
    }
    host::Log::error("Function " + n.name + " not found!");
    return nullptr;
}

namespace {

// Where an operand is: the top frame's slots, the temporaries, or a fixed place.
inline ValuePtr& at(const FOperand& o, char* const* bases) {
    // As numbers: the fixed base is 0, and the offset is then the address itself.
    return *reinterpret_cast<ValuePtr*>(reinterpret_cast<uintptr_t>(bases[o.base]) + o.off);
}

inline void noteCreated(const FOperand& o, ValuePtr& d, ScriptThreadCall& f) {
    if (o.base == FOperand::SLOTS) f.vars.created(*reinterpret_cast<ASTVariableValue*>(&d));
}

// A built-in done in place that gives no value: its d holds none.
inline void noValue(const FInsn& in, ScriptThreadCall& f, char* const* bases) {
    ValuePtr& d = at(in.d, bases);
    noteCreated(in.d, d, f);
    d.reset();
}

}  // namespace

// A value an instruction computed, stored in its d: a variable assigned reads a name it got (the
// trees resolve an assignment's right side); derefOut reads one in turn.
void ScriptThread::flatStore(const FInsn& in, ValuePtr v, ScriptThreadCall& f, char* const* bases) {
    ValuePtr& d = at(in.d, bases);
    if (in.dVar) v = derefName(v);
    noteCreated(in.d, d, f);
    d = std::move(v);
    if (in.derefOut) {
        if (in.dVar)
            derefName(d);  // read for nothing, as a statement's value is
        else
            d = derefName(d);
    }
}

// A binary operator on anything but two numbers: the trees' operator; a test answers its truth.
bool ScriptThread::flatGeneral(const FInsn& in, ScriptThreadCall& f, char* const* bases, bool test) {
    ValuePtr a = at(in.a, bases);
    if (in.derefA) a = derefName(a);
    ValuePtr b = at(in.b, bases);
    if (in.derefB) b = derefName(b);
    ValuePtr v = ScriptAST::applyOperator(in.lex, a, b);
    if (test) return truth(v);
    flatStore(in, std::move(v), f, bases);
    return false;
}

// Instructions that call out or work on names, the way the trees do it.
void ScriptThread::flatSlow(const FInsn& in, ScriptThreadCall& f, char* const* bases) {
    switch (in.op) {
        case FOp::AddTo:
        case FOp::SubTo:
        case FOp::MulTo:
        case FOp::DivTo:
        case FOp::Assign:
        case FOp::StoreName: {
            ValuePtr a = at(in.a, bases);
            if (in.derefA) a = derefName(a);
            ValuePtr result;
            if (in.op == FOp::StoreName) {
                writeName(*in.target, f, a);
                result = std::move(a);
            } else {
                Operand left;
                left.ref = in.target;
                result = assign(*in.node, left, a, SVMFunctionCallType::None, f);
            }
            if ((in.op == FOp::Assign || in.op == FOp::StoreName) && &at(in.d, bases) != &FOperand::none()) {
                FInsn keep = in;
                keep.derefOut = false;
                flatStore(keep, result, f, bases);
            }
            if (in.derefOut) derefName(result);
            return;
        }
        case FOp::Copy: {
            ValuePtr v = at(in.a, bases);
            if (in.derefA) v = derefName(v);
            ValuePtr& d = at(in.d, bases);
            noteCreated(in.d, d, f);
            d = std::move(v);
            if (in.derefOut) {
                if (in.dVar)
                    derefName(d);
                else
                    d = derefName(d);
            }
            return;
        }
        case FOp::LoadName: {
            ValuePtr v = readName(*in.node, f);
            ValuePtr& d = at(in.d, bases);
            noteCreated(in.d, d, f);
            d = std::move(v);
            if (in.derefOut) derefName(d);  // an assignment's statement: its value read for nothing
            return;
        }
        case FOp::Builtin:
        case FOp::ArrayGet:
        case FOp::ArraySet:
        case FOp::ArrayAppend:
        case FOp::ArraySize: {
            m_flatArgs.clear();
            for (uint16_t i = 0; i < in.argc; ++i) {
                ValuePtr& v = at(in.argv[i], bases);
                m_flatArgs.push_back(in.argsMoved ? std::move(v) : v);
            }
            ValuePtr result = callBuiltin(*in.node, in.argc ? &m_flatArgs : nullptr);
            m_flatArgs.clear();
            flatStore(in, std::move(result), f, bases);
            return;
        }
        case FOp::Deref: {
            ValuePtr& d = at(in.d, bases);
            d = derefName(d);
            return;
        }
        case FOp::Bad:
            host::Log::error("TODO - " + lexemTypeName(in.node->lex));
            flatStore(in, nullptr, f, bases);
            return;
        default:
            return;
    }
}

// The elements of an array argument of a built-in done in place: those of the handle last seen
// there while the value holds that very handle (a handle's array is set when it is made, and the
// value keeps the handle alive). None for anything but an array.
inline ValueList* arrayOf(const FInsn& in, const ValuePtr& v) {
    if (!v || v->type != ValueType::SVMObject) return nullptr;
    const SlotHandle h = v->valueGo.handle();
    if (h.slot == in.arrayHandle.slot && h.generation == in.arrayHandle.generation && h.slot != 0)
        return in.arrayList;
    SVMObjectAccessor* accessor = v->valueGo.get();
    ValueList* list = accessor ? objectBindings().arrayElements(*accessor) : nullptr;
    if (list) {
        in.arrayHandle = h;
        in.arrayList = list;
    }
    return list;
}

// An index argument that is a number within the list, as the built-ins read it.
inline bool indexIn(const ValuePtr& v, const ValueList& list, size_t& out) {
    if (!v.isNumber()) return false;
    const int i = ScriptValue::wholeNumber(v.number());
    if (i < 0 || static_cast<size_t>(i) >= list.size()) return false;
    out = static_cast<size_t>(i);
    return true;
}

// The blocks of the frame on top and of the frames it enters and returns to, while they have
// flat code, up to the budget or anything the block loop must look at (a wait, a stop, a block
// run in full). Answers the blocks counted in the step.
int ScriptThread::runFlat(int counter) {
    static const void* const handlers[] = {
        &&op_Next,     &&op_Branch,      &&op_BranchLess, &&op_BranchMore, &&op_BranchLessEq,
        &&op_BranchMoreEq, &&op_BranchEquals, &&op_BranchNotEquals, &&op_Full, &&op_Call,
        &&op_Return,   &&op_Copy,        &&op_Add,        &&op_Sub,        &&op_Mul,
        &&op_Div,      &&op_Less,        &&op_More,       &&op_LessEq,     &&op_MoreEq,
        &&op_Equals,   &&op_NotEquals,   &&op_And,        &&op_Or,         &&op_AddTo,
        &&op_SubTo,    &&op_MulTo,       &&op_DivTo,      &&op_LoadName,   &&op_StoreName,
        &&op_Slow,     &&op_Builtin,     &&op_Slow,       &&op_Slow,       &&op_ArrayGet,
        &&op_ArraySet, &&op_ArrayAppend, &&op_ArraySize};
    static_assert(sizeof(handlers) / sizeof(handlers[0]) == static_cast<size_t>(FOp::ArraySize) + 1,
                  "one handler per instruction");

    ScriptThreadCall* f = stack.back().get();
    const FlatCode* fc = f->function->flat.get();
    if (fc->temps > m_tempCount) growTemps(fc->temps);
    char* bases[3] = {reinterpret_cast<char*>(f->vars.slots()), reinterpret_cast<char*>(m_temps.data()),
                      nullptr};
    const FInsn* pc = fc->blockPc[static_cast<size_t>(f->curBlock)];
    const FSide* side = nullptr;  // the way a block end takes
    // The block running took a slow way (a built-in, a name, an operation on other values than
    // numbers): its end looks at what that may have done (a wait, a stop, a text past its cap).
    bool looked = false;

#define SVM_AT(o) at(o, bases)
    // f goes on top: its code, its slots, room for its temporaries.
#define SVM_TAKE_FRAME()                                                     \
    do {                                                                     \
        fc = f->function->flat.get();                                        \
        if (fc->temps > m_tempCount) [[unlikely]] {                          \
            growTemps(fc->temps);                                            \
            bases[1] = reinterpret_cast<char*>(m_temps.data());              \
        }                                                                    \
        bases[0] = reinterpret_cast<char*>(f->vars.slots());                 \
        looked = false;                                                      \
    } while (0)
#define SVM_DISPATCH() goto* handlers[static_cast<size_t>(pc->op)]
#define SVM_SLOW(CALL) \
    do {               \
        CALL;          \
        looked = true; \
    } while (0)
    // A block ends: count it and go on at the block of SIDE. The common way needs no look at
    // anything: a run of moves after it is taken at once while the budget lasts.
#define SVM_GO(SIDE)                                              \
    do {                                                          \
        side = &pc->SIDE;                                         \
        ++counter;                                                \
        if (!side->plain || looked) [[unlikely]]                   \
            goto lookedEnd;                                       \
        if (counter + side->moves < MAX_BLOCKS_PER_STEP) {        \
            counter += side->moves;                               \
            pc = side->fusedPc;                                   \
            SVM_DISPATCH();                                       \
        }                                                         \
        goto budgetEnd;                                           \
    } while (0)
// An instruction done: the next one, or the block end it took over when it ends its block.
#define SVM_NEXT()                    \
    do {                              \
        if (pc->endsBlock) SVM_GO(t); \
        ++pc;                         \
        SVM_DISPATCH();               \
    } while (0)
#define SVM_BRANCH(YES) \
    do {                \
        if (YES)        \
            SVM_GO(t);  \
        else            \
            SVM_GO(e);  \
    } while (0)
#define SVM_COMPARE(EXPR)                                                     \
    {                                                                         \
        const ValuePtr& A = SVM_AT(pc->a);                                    \
        const ValuePtr& B = SVM_AT(pc->b);                                    \
        bool yes;                                                             \
        if (A.isNumber() && B.isNumber()) [[likely]] {                        \
            const float a = A.number(), b = B.number();                       \
            yes = (EXPR);                                                     \
        } else {                                                              \
            SVM_SLOW(yes = flatGeneral(*pc, *f, bases, true));                \
        }                                                                     \
        SVM_BRANCH(yes);                                                      \
    }
#define SVM_NUMBERS(EXPR)                                                     \
    {                                                                         \
        const ValuePtr& A = SVM_AT(pc->a);                                    \
        const ValuePtr& B = SVM_AT(pc->b);                                    \
        if (A.isNumber() && B.isNumber()) [[likely]] {                        \
            const float a = A.number(), b = B.number();                       \
            ValuePtr& D = SVM_AT(pc->d);                                      \
            noteCreated(pc->d, D, *f);                                        \
            D.setNumberValue(EXPR);                                           \
        } else {                                                              \
            SVM_SLOW(flatGeneral(*pc, *f, bases, false));                     \
        }                                                                     \
        SVM_NEXT();                                                           \
    }
#define SVM_COMPOUND(EXPR)                                                    \
    {                                                                         \
        ValuePtr& D = SVM_AT(pc->d);                                          \
        const ValuePtr& A = SVM_AT(pc->a);                                    \
        if (D.isNumber() && A.isNumber()) [[likely]] {                        \
            const float d = D.number(), a = A.number();                       \
            D.setNumberValue(EXPR);                                           \
        } else {                                                              \
            SVM_SLOW(flatSlow(*pc, *f, bases));                               \
        }                                                                     \
        SVM_NEXT();                                                           \
    }

    SVM_DISPATCH();

op_Next:
    SVM_GO(t);
op_Branch: {
    const ValuePtr& A = SVM_AT(pc->a);
    bool yes;
    if (A.isNumber())
        yes = !ScriptValue::falseNumber(A.number());
    else
        SVM_SLOW(yes = truth(pc->derefA ? derefName(A) : A));
    SVM_BRANCH(yes);
}
op_BranchLess:
    SVM_COMPARE(a < b)
op_BranchMore:
    SVM_COMPARE(a > b)
op_BranchLessEq:
    SVM_COMPARE(a <= b)
op_BranchMoreEq:
    SVM_COMPARE(a >= b)
op_BranchEquals:
    SVM_COMPARE(ScriptValue::sameNumber(a, b))
op_BranchNotEquals:
    SVM_COMPARE(!ScriptValue::sameNumber(a, b))
op_Full:
    f->curBlock = pc->t.block;
    runInFull(*f, fc->blocks);
    return counter + 1;
op_Call: {
    f->curBlock = pc->t.block;  // the called function returns to the next block
    ScriptFunction* fn = pc->node->function;
    ValuePtr* argv = pc->argc ? &SVM_AT(pc->a) : nullptr;
    const FlatCode* entered = fn->flat.get();
    if (entered && entered->parametersInSlots && stack.size() < MAX_CALL_DEPTH &&
        !host::Log::enabled(host::LogLevel::Info)) [[likely]] {
        // What enterFunction does, with nothing to log: the arguments go into the slots of the
        // parameters (fresh, so a number is only written), the rest of the new frame stays unset.
        ScriptThreadCall* callee = takeFrame(fn);
        const uint32_t n = std::min<uint32_t>(entered->parameterCount, pc->argc);
        const uint32_t* offsets = entered->parameterOffsets.data();
        ASTVariableValue* slots = callee->vars.slots();
        for (uint32_t i = 0; i < n; ++i) {
            ASTVariableValue& v = *reinterpret_cast<ASTVariableValue*>(reinterpret_cast<char*>(slots) + offsets[i]);
            callee->vars.created(v);
            ValuePtr& arg = argv[i];
            if (arg.isNumber())
                v.value.setNumberValue(arg.number());  // the temporary keeps its copy: a number holds nothing
            else
                v.value = std::move(arg);
        }
        stack.push();
        ++counter;
        if (const RNode* target = pc->target) {
            if (host::Log::enabled(host::LogLevel::Warning)) [[unlikely]]
                host::Log::warning("Hacky solution to support Return value from script function (works only for set)");
            callee->m_returnNode = target;
            callee->m_returnFrameId = f->m_id;
        }
        if (looked) [[unlikely]] {
            if (overLimit(f->function)) {
                m_abort = true;
                return counter;
            }
            if (isWaiting()) return counter;
        }
        if (counter >= MAX_BLOCKS_PER_STEP) [[unlikely]]
            return counter;
        f = callee;
        fc = entered;
        if (fc->temps > m_tempCount) [[unlikely]] {
            growTemps(fc->temps);
            bases[1] = reinterpret_cast<char*>(m_temps.data());
        }
        bases[0] = reinterpret_cast<char*>(slots);
        goto header;
    }
    {
        SVMFunctionCallType callType = SVMFunctionCallType::Failed;
        ScriptThreadCall* callee = enterFunction(fn, pc->node->name, argv, pc->argc, callType);
        ++counter;
        if (!callee) [[unlikely]] {  // past the depth cap: the thread stops
            if (pc->target) writeName(*pc->target, *f, nullptr);
            return counter;
        }
        if (pc->target) {
            if (host::Log::enabled(host::LogLevel::Warning)) [[unlikely]]
                host::Log::warning("Hacky solution to support Return value from script function (works only for set)");
            callee->m_returnNode = pc->target;
            callee->m_returnFrameId = f->m_id;
        }
        if (looked && overLimit(f->function)) [[unlikely]] {
            m_abort = true;
            return counter;
        }
        if (counter >= MAX_BLOCKS_PER_STEP || (looked && isWaiting()) || !fn->flat) return counter;
        f = callee;
        SVM_TAKE_FRAME();
    }
header:
    // The called function's first block, the header, is next: with the moves after it, as a block
    // end goes on.
    side = &fc->start;
    if (counter + side->moves < MAX_BLOCKS_PER_STEP) [[likely]] {
        counter += side->moves;
        pc = side->fusedPc;
        SVM_DISPATCH();
    }
    goto budgetEnd;
}
op_Return: {
    const ValuePtr& A = SVM_AT(pc->a);
    if (A.isNumber() && stack.size() >= 2 && !f->m_finishesCaller && !f->returnTarget &&
        !host::Log::enabled(host::LogLevel::Info)) [[likely]] {
        // What leaveFunction does for a number: into the receiver's slot when it has one.
        ScriptThreadCall* caller = stack[stack.size() - 2].get();
        if (const RNode* n = f->m_returnNode) {
            if (n->op == ROp::Local && caller->m_id == f->m_returnFrameId) {
                ASTVariableValue& v = caller->vars.slots()[n->slot];
                caller->vars.created(v);
                v.value.setNumberValue(A.number());
            } else {
                storeReturn(*caller, *f, A);
            }
        }
        const ScriptFunction* running = f->function;
        popFrame();
        ++counter;
        if (looked) [[unlikely]] {
            if (overLimit(running)) {
                m_abort = true;
                return counter;
            }
            if (isWaiting()) goto resume;
        }
        // Back in the caller at the block after its call, when it runs flat code too.
        const FlatCode* back = caller->function ? caller->function->flat.get() : nullptr;
        if (counter >= MAX_BLOCKS_PER_STEP || !back || caller->curBlock >= back->blocks) [[unlikely]]
            goto resume;
        f = caller;
        fc = back;
        if (fc->temps > m_tempCount) [[unlikely]] {  // a caller that has not run flat code yet
            growTemps(fc->temps);
            bases[1] = reinterpret_cast<char*>(m_temps.data());
        }
        bases[0] = reinterpret_cast<char*>(f->vars.slots());
        looked = false;
        pc = fc->blockPc[static_cast<size_t>(f->curBlock)];
        SVM_DISPATCH();
    }
    const ScriptFunction* running = f->function;
    ValuePtr v = A;
    if (pc->derefA) v = derefName(v);
    f->curBlock = pc->t.block;
    ScriptThreadCall* caller = leaveFunction(v);
    ++counter;
    if (looked && overLimit(running)) [[unlikely]] {
        m_abort = true;
        return counter;
    }
    if (!caller || counter >= MAX_BLOCKS_PER_STEP || (looked && isWaiting()) || !caller->function ||
        !caller->function->flat || caller->curBlock >= caller->function->flat->blocks) [[unlikely]]
        goto resume;
    f = caller;
    goto enter;
}
op_Copy: {
    const ValuePtr& A = SVM_AT(pc->a);
    if (A.isNumber()) {
        ValuePtr& D = SVM_AT(pc->d);
        noteCreated(pc->d, D, *f);
        D.setNumberValue(A.number());
    } else if (!pc->derefA && !pc->derefOut) {
        ValuePtr& D = SVM_AT(pc->d);
        noteCreated(pc->d, D, *f);
        D = A;
    } else {
        SVM_SLOW(flatSlow(*pc, *f, bases));
    }
    SVM_NEXT();
}
op_Add:
    SVM_NUMBERS(a + b)
op_Sub:
    SVM_NUMBERS(a - b)
op_Mul:
    SVM_NUMBERS(a * b)
op_Div:
    SVM_NUMBERS(a / b)
op_Less:
    SVM_NUMBERS(a < b ? 1.0f : 0.0f)
op_More:
    SVM_NUMBERS(a > b ? 1.0f : 0.0f)
op_LessEq:
    SVM_NUMBERS(a <= b ? 1.0f : 0.0f)
op_MoreEq:
    SVM_NUMBERS(a >= b ? 1.0f : 0.0f)
op_Equals:
    SVM_NUMBERS(ScriptValue::sameNumber(a, b) ? 1.0f : 0.0f)
op_NotEquals:
    SVM_NUMBERS(ScriptValue::sameNumber(a, b) ? 0.0f : 1.0f)
op_And:
    SVM_NUMBERS(ScriptValue::falseNumber(a) || ScriptValue::falseNumber(b) ? 0.0f : 1.0f)
op_Or:
    SVM_NUMBERS(ScriptValue::falseNumber(a) && ScriptValue::falseNumber(b) ? 0.0f : 1.0f)
op_AddTo:
    SVM_COMPOUND(d + a)
op_SubTo:
    SVM_COMPOUND(d - a)
op_MulTo:
    SVM_COMPOUND(d * a)
op_DivTo:
    SVM_COMPOUND(d / a)
op_LoadName: {
    // A member of a slot's or static's script object reached before: its variable, read again.
    const RNode& n = *pc->node;
    if (n.kept.variable && n.owner.op != ROp::Bad && n.memberIsLast) {
        const ValuePtr& o = n.owner.op == ROp::Static ? n.owner.staticVar->value : f->vars.slotValue(n.owner.slot);
        if (ASTVariableValue* v = keptMember(n, o); v && v->value && v->value->type != ValueType::Variable) {
            ValuePtr& D = SVM_AT(pc->d);
            noteCreated(pc->d, D, *f);
            D = v->value;
            SVM_NEXT();
        }
    }
    SVM_SLOW(flatSlow(*pc, *f, bases));
    SVM_NEXT();
}
op_StoreName: {
    const RNode& n = *pc->target;
    const ValuePtr& A = SVM_AT(pc->a);
    if (n.kept.variable && n.owner.op != ROp::Bad && n.memberIsLast && A && A->type != ValueType::Variable &&
        &SVM_AT(pc->d) == &FOperand::none()) {
        const ValuePtr& o = n.owner.op == ROp::Static ? n.owner.staticVar->value : f->vars.slotValue(n.owner.slot);
        if (ASTVariableValue* v = keptMember(n, o)) {
            v->value = A;
            SVM_NEXT();
        }
    }
    SVM_SLOW(flatSlow(*pc, *f, bases));
    SVM_NEXT();
}
op_Builtin:
    // Known to be a built-in done in place: the instruction becomes that operation.
    if (pc->node->intrinsic != Intrinsic::None && pc->node->builtinGeneration == functionTableGeneration()) {
        pc->op = static_cast<FOp>(static_cast<int>(FOp::ArrayGet) + static_cast<int>(pc->node->intrinsic) -
                                  static_cast<int>(Intrinsic::ArrayGet));
        SVM_DISPATCH();
    }
    goto op_Slow;
#define SVM_INTRINSIC_CHECK()                                                  \
    if (pc->node->builtinGeneration != functionTableGeneration()) [[unlikely]] { \
        pc->op = FOp::Builtin; /* another table: looked up again */             \
        goto op_Slow;                                                           \
    }
op_ArrayGet: {
    SVM_INTRINSIC_CHECK()
    size_t i;
    ValueList* list = pc->argc >= 2 ? arrayOf(*pc, SVM_AT(pc->argv[0])) : nullptr;
    if (!list || !indexIn(SVM_AT(pc->argv[1]), *list, i)) goto op_Slow;
    if (const ValuePtr& e = (*list)[i]; e.isNumber()) {
        if (!pc->unused) {
            ValuePtr& D = SVM_AT(pc->d);
            noteCreated(pc->d, D, *f);
            D.setNumberValue(e.number());
        }
    } else {
        flatStore(*pc, e, *f, bases);
    }
    SVM_NEXT();
}
op_ArraySet: {
    SVM_INTRINSIC_CHECK()
    size_t i;
    ValueList* list = pc->argc >= 2 ? arrayOf(*pc, SVM_AT(pc->argv[0])) : nullptr;
    if (!list || !indexIn(SVM_AT(pc->argv[1]), *list, i)) goto op_Slow;
    const ValuePtr& v = pc->argc >= 3 ? SVM_AT(pc->argv[2]) : FOperand::none();
    if (v.isNumber())
        (*list)[i].setNumberValue(v.number());
    else
        (*list)[i] = v;
    if (!pc->unused) noValue(*pc, *f, bases);
    SVM_NEXT();
}
op_ArrayAppend: {
    SVM_INTRINSIC_CHECK()
    ValueList* list = pc->argc >= 1 ? arrayOf(*pc, SVM_AT(pc->argv[0])) : nullptr;
    if (!list || !roomForOneMore(*list)) goto op_Slow;  // the built-in refuses what passes the budget
    list->push_back(pc->argc >= 2 ? SVM_AT(pc->argv[1]) : FOperand::none());
    if (!pc->unused) noValue(*pc, *f, bases);
    SVM_NEXT();
}
op_ArraySize: {
    SVM_INTRINSIC_CHECK()
    ValueList* list = pc->argc >= 1 ? arrayOf(*pc, SVM_AT(pc->argv[0])) : nullptr;
    if (!list) goto op_Slow;
    if (!pc->unused) {
        ValuePtr& D = SVM_AT(pc->d);
        noteCreated(pc->d, D, *f);
        D.setNumberValue(static_cast<float>(static_cast<int>(list->size())));
    }
    SVM_NEXT();
}
#undef SVM_INTRINSIC_CHECK
    // The built-in runs.
op_Slow:
    SVM_SLOW(flatSlow(*pc, *f, bases));
    SVM_NEXT();

lookedEnd: {
    // A block end with something to look at first: what a slow way may have done (a text past its
    // cap, a stop, another frame, a wait), or the end of the frame.
    const int target = side->block;
    if (looked) {
        if (overLimit(f->function)) {
            f->curBlock = target;
            m_abort = true;
            return counter;
        }
        if (m_abort || stack.empty() || stack.back().get() != f) {
            f->curBlock = target;
            return counter;
        }
    }
    if (target >= fc->blocks) {
        f->curBlock = target;
        // The frame ran past its last block: it ends with no value, as finishCurrentCall ends it.
        if (stack.size() >= 2 && !f->m_finishesCaller && !host::Log::enabled(host::LogLevel::Info)) {
            popFrame();
            ScriptThreadCall* caller = stack.back().get();
            if (!looked && counter < MAX_BLOCKS_PER_STEP && caller->function && caller->function->flat &&
                caller->curBlock < caller->function->flat->blocks) {
                f = caller;
                goto enter;
            }
        } else {
            finishCurrentCall(nullptr);
        }
        goto resume;
    }
    if (looked && isWaiting()) {
        f->curBlock = target;
        return counter;
    }
    looked = false;
}
budgetEnd: {
    int target = side->block;
    const FInsn* to = side->pc;
    if (side->moves > 0 && counter + side->moves <= MAX_BLOCKS_PER_STEP) {
        counter += side->moves;  // a run of moves: each counted, the budget not reached between
        target = side->fusedBlock;
        to = side->fusedPc;
    }
    if (counter >= MAX_BLOCKS_PER_STEP) {
        f->curBlock = target;
        return counter;
    }
    pc = to;
    SVM_DISPATCH();
}

resume:
    // Another frame is on top (entered, returned to, or the caller of one that ended): go on in
    // it where the block loop would.
    for (;;) {
        if (stack.empty() || m_abort) return counter;
        f = stack.back().get();
        if (counter >= MAX_BLOCKS_PER_STEP || (looked && isWaiting())) return counter;
        if (!f->function || !f->function->flat) return counter;
        if (f->curBlock < static_cast<int>(f->function->blocks.size())) break;
        finishCurrentCall(nullptr);  // at its end already: not a block
    }
enter:
    // f is on top, with flat code and a block to run.
    SVM_TAKE_FRAME();
    pc = fc->blockPc[static_cast<size_t>(f->curBlock)];
    SVM_DISPATCH();

#undef SVM_COMPOUND
#undef SVM_NUMBERS
#undef SVM_COMPARE
#undef SVM_BRANCH
#undef SVM_NEXT
#undef SVM_GO
#undef SVM_SLOW
#undef SVM_DISPATCH
#undef SVM_TAKE_FRAME
#undef SVM_AT
}

}  // namespace SVM
