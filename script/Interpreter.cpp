// A thread's evaluation of its blocks' expressions. A resolved tree (ResolvedExpr.h) runs here
// with the same steps as the tree walk of ScriptAST.cpp: children left to right, names read only
// when the tree walk resolves them (so a call made first can change what a name reads), one
// level of name resolution, the same operators. What resolution adds: slots and statics read
// without a search while the frame that owns the expression is on top, calls without a search,
// no value made for a literal, and "+=" and its kin changing a value in place when nothing else
// holds it (which no script can tell apart from a new value).
#include "host/core/Log.h"
#include "script/FunctionTable.h"
#include "script/ResolvedExpr.h"
#include "script/ScriptThread.h"

namespace SVM {

struct ScriptThread::Operand {
    ValuePtr value;
    const RNode* ref = nullptr;  // a name not read yet
};

namespace {

// "+=", "-=", "*=" and "/=" on a variable holding a plain number, when the operator gives a plain
// number from these two: the value is changed in place when nothing else holds it, else the
// variable gets a new one (as the tree walk would make). False, and nothing done, otherwise.
inline bool numberCompound(LexemType op, ValuePtr& held, const ScriptValue& r) {
    if (held->type != ValueType::Float) return false;
    float a = held->valueFloat;
    float result;
    if (op == LexemType::Operation_AddTo) {  // tests in a row, as in compareNumbers
        if (r.type == ValueType::String) return false;
        result = a + r.valueFloat;
    } else if (op == LexemType::Operation_SubTo) {
        result = a - r.getFloatValue();
    } else if (op == LexemType::Operation_MulTo) {
        if (r.type == ValueType::Vector3) return false;
        result = a * r.getFloatValue();
    } else if (op == LexemType::Operation_DivTo) {
        result = a / r.getFloatValue();
    } else {
        return false;
    }
    if (held.unique())
        held->valueFloat = result;
    else
        held = ScriptValue::makeFloat(result);
    return true;
}

// The compound operators as the tree walk applies them: current (none when unset) op right.
ValuePtr compound(LexemType op, ValuePtr current, const ValuePtr& r) {
    if (op == LexemType::Operation_AddTo) return ScriptValue::opAdd(current, r);
    if (!current) current = ScriptValue::makeNull();  // an unset variable counts as a Null value
    if (op == LexemType::Operation_SubTo) return ScriptValue::opSub(*current, *r);
    if (op == LexemType::Operation_MulTo) return ScriptValue::opMul(*current, *r);
    return ScriptValue::opDiv(*current, *r);
}

// The truth of a comparison of two plain numbers; -1 for an operator that is not one.
inline int compareNumbers(LexemType op, float a, float b) {
    // Tests in a row, not a switch: each block's operator is the same every time it runs, which
    // the branches learn; the one jump of a table mispredicts as blocks take turns.
    if (op == LexemType::Operation_Less) return a < b;
    if (op == LexemType::Operation_More) return a > b;
    if (op == LexemType::Operation_LessEq) return a <= b;
    if (op == LexemType::Operation_MoreEq) return a >= b;
    if (op == LexemType::Operation_Equals) return ScriptValue::sameNumber(a, b);
    if (op == LexemType::Operation_NotEquals) return !ScriptValue::sameNumber(a, b);
    return -1;
}

// A number operator on two plain numbers, as its ScriptValue operator would give it.
inline ValuePtr numbers(LexemType op, float a, float b) {
    switch (op) {
        case LexemType::Operation_Add:
            return ScriptValue::makeFloat(a + b);
        case LexemType::Operation_Sub:
            return ScriptValue::makeFloat(a - b);
        case LexemType::Operation_Mul:
            return ScriptValue::makeFloat(a * b);
        case LexemType::Operation_Div:
            return ScriptValue::makeFloat(a / b);
        case LexemType::Operation_Less:
            return ScriptValue::shared(a < b);
        case LexemType::Operation_More:
            return ScriptValue::shared(a > b);
        case LexemType::Operation_LessEq:
            return ScriptValue::shared(a <= b);
        case LexemType::Operation_MoreEq:
            return ScriptValue::shared(a >= b);
        case LexemType::Operation_Equals:
            return ScriptValue::shared(ScriptValue::sameNumber(a, b));
        case LexemType::Operation_NotEquals:
            return ScriptValue::shared(!ScriptValue::sameNumber(a, b));
        default:
            return nullptr;
    }
}


// A slot, a static or a constant read in place: valid while nothing writes.
inline const ScriptValue* leafNow(const RNode& n, const ScriptThreadCall& f) {
    if (n.op == ROp::Local) return f.vars.slotValue(n.slot).get();
    if (n.op == ROp::Static) return n.staticVar->value.get();
    return n.constant.get();
}

// An operator on two leaves that hold plain numbers, read in place (f on top): what binary gives
// them, without its general path; none when they are not two numbers or the operator is not one.
inline ValuePtr numberPair(const ResolvedExpr& e, const RNode& n, const ScriptThreadCall& f) {
    const ScriptValue* l = leafNow(e.node(n.left), f);
    const ScriptValue* r = leafNow(e.node(n.right), f);
    if (!l || !r || l->type != ValueType::Float || r->type != ValueType::Float) return nullptr;
    return numbers(n.lex, l->valueFloat, r->valueFloat);
}

// The values of a call's arguments on the stack: made one by one, only as many as the call has.
struct Arguments {
    Arguments() {}
    ~Arguments() {
        for (uint32_t i = 0; i < count; ++i) values[i].~ValuePtr();
    }
    Arguments(const Arguments&) = delete;
    Arguments& operator=(const Arguments&) = delete;
    void add(ValuePtr v) { new (&values[count++]) ValuePtr(std::move(v)); }
    uint32_t count = 0;
    union {
        ValuePtr values[MAX_DIRECT_ARGUMENTS];
    };
};

// The argument lists of the calls being evaluated, one per nesting, kept for reuse.
struct ArgumentDepth {
    explicit ArgumentDepth(size_t& depth) : d(depth) { ++d; }
    ~ArgumentDepth() { --d; }
    size_t& d;
};

}  // namespace

// ---- blocks' expressions ----

ValuePtr ScriptThread::evaluate(const ScriptAST* ast, ScriptThreadCall& f) {
    if (!ast || !ast->root) return nullptr;
    ValuePtr v;
    if (ast->resolved) {
        const ResolvedExpr& e = *ast->resolved;
        const RNode& root = e.root();
        if (root.isName()) return readName(root, f);
        SVMFunctionCallType callType = SVMFunctionCallType::None;
        v = value(e, root, f, callType);
    } else {
        SVMFunctionCallType callType = SVMFunctionCallType::None;
        v = ScriptAST::evaluateAST_r(*ast->root, *this, callType);
    }
    if (v && v->type == ValueType::Variable) v = getVariable(v->getVariableName());
    return v;
}

bool ScriptThread::test(const ScriptAST* ast, ScriptThreadCall& f) {
    if (ast && ast->resolved) {
        int fast = fastTest(*ast->resolved, f);
        if (fast >= 0) return fast != 0;
    }
    ValuePtr v = evaluate(ast, f);
    return v && !v->isFalse();
}

void ScriptThread::execute(const ScriptAST* ast, ScriptThreadCall& f) {
    if (ast && ast->resolved && fastStatement(*ast->resolved, f)) return;
    evaluate(ast, f);
}

// ---- names ----

ValuePtr ScriptThread::readName(const RNode& n, ScriptThreadCall& f) {
    if (!stack.empty() && stack.back().get() == &f) {
        if (n.op == ROp::Local) return f.vars.slotValue(n.slot);
        if (n.op == ROp::Static) return n.staticVar->value;
        if (n.memberIsLast) {
            const std::string_view owner(n.name.data(), n.name.size() - n.member.size() - 1);
            return ASTVariableList::readMember(ownerValue(n, f), owner, n.member);
        }
    }
    return getVariable(n.name);  // a path, a "$" name, or another frame on top since a call
}

// The owner of a resolved path, in the frame on top; none when it has no value.
const ValuePtr& ScriptThread::ownerValue(const RNode& n, ScriptThreadCall& f) {
    return n.owner.op == ROp::Static ? n.owner.staticVar->value : f.vars.slotValue(n.owner.slot);
}

void ScriptThread::writeName(const RNode& n, ScriptThreadCall& f, const ValuePtr& v) {
    if (!stack.empty() && stack.back().get() == &f) {
        if (n.op == ROp::Local) {
            f.vars.slotForWrite(n.slot) = v;
            return;
        }
        if (n.op == ROp::Static) {
            n.staticVar->value = v;
            return;
        }
        if (n.owner.op != ROp::Bad) {
            ASTVariableList::writeMember(ownerValue(n, f), n.member, v);
            return;
        }
    }
    setVariable(n.name, v);
}

// The storage of a name that holds a value, for a change in place; none when it has no value yet
// or is reached by its text.
ValuePtr* ScriptThread::nameSlot(const RNode& n, ScriptThreadCall& f) {
    if (stack.empty() || stack.back().get() != &f) return nullptr;
    if (n.op == ROp::Static) return &n.staticVar->value;
    if (n.op == ROp::Local) return f.vars.slotIfSet(n.slot);
    return nullptr;
}

void ScriptThread::resolve(Operand& o, ScriptThreadCall& f) {
    if (o.ref) {
        o.value = readName(*o.ref, f);
        o.ref = nullptr;
    } else if (o.value && o.value->type == ValueType::Variable) {
        o.value = getVariable(o.value->getVariableName());
    }
}

// ---- nodes ----

ValuePtr ScriptThread::value(const ResolvedExpr& e, const RNode& n, ScriptThreadCall& f,
                             SVMFunctionCallType& callType) {
    callType = SVMFunctionCallType::None;
    switch (n.op) {
        case ROp::Const:
            return n.constant;
        case ROp::Local:
        case ROp::Static:
        case ROp::Name:
            return ScriptValue::makeVariable(n.name, this);  // a reference, as the tree walk makes
        case ROp::Call:
            return call(e, n, f, callType);
        case ROp::Binary:
            return binary(e, n, f);
        case ROp::Bad:
            break;
    }
    host::Log::error("TODO - " + lexemTypeName(n.lex));
    return nullptr;
}

ValuePtr ScriptThread::call(const ResolvedExpr& e, const RNode& n, ScriptThreadCall& f,
                            SVMFunctionCallType& callType) {
    const ValueList* args = nullptr;
    ArgumentDepth depth(m_argDepth);
    if (n.argCount > 0) {
        if (m_argLists.size() < m_argDepth) m_argLists.resize(m_argDepth);
        ValueList& list = m_argLists[m_argDepth - 1];
        list.clear();
        for (uint32_t i = 0; i < n.argCount; ++i) {
            const RNode& c = e.node(e.arg(n, i));
            Operand o;
            SVMFunctionCallType argCall = SVMFunctionCallType::None;
            if (c.isName())
                o.ref = &c;
            else
                o.value = value(e, c, f, argCall);
            resolve(o, f);
            // The list is looked up again: an argument's own calls may have grown the lists.
            m_argLists[m_argDepth - 1].push_back(std::move(o.value));
        }
        args = &m_argLists[m_argDepth - 1];
    }
    callType = SVMFunctionCallType::Failed;
    ValuePtr result;
    bool done = false;
    ScriptThreadCall* top = getTopCall();
    if (top && top->function && top->getFile()) {
        ScriptFunction* fn = top->getFile() == e.file() ? n.function : top->getFile()->findFunction(n.name);
        if (fn) {
            result = callScriptFunction(fn, n.name, args, callType);
            done = true;
        }
    }
    if (!done) {
        if (FunctionTable* table = functionTable()) {
            uint64_t generation = functionTableGeneration();
            if (n.builtinGeneration != generation) {
                n.builtin = table->lookup(n.name);
                n.builtinGeneration = generation;
            }
            bool found = n.builtin != nullptr;
            result = found ? table->callLooked(n.builtin, this, args)
                           : table->callFunction(this, n.name, args, found);
            if (found) {
                callType = SVMFunctionCallType::BuiltInFunction;
                done = true;
            }
        }
    }
    if (!done) host::Log::error("Function " + n.name + " not found!");
    if (args) m_argLists[m_argDepth - 1].clear();
    return result;
}

ValuePtr ScriptThread::binary(const ResolvedExpr& e, const RNode& n, ScriptThreadCall& f) {
    const RNode& ln = e.node(n.left);
    const RNode& rn = e.node(n.right);
    if (n.leafPair && stack.back().get() == &f)
        if (ValuePtr v = numberPair(e, n, f)) return v;
    Operand left, right;
    SVMFunctionCallType leftCall = SVMFunctionCallType::None;
    SVMFunctionCallType rightCall = SVMFunctionCallType::None;
    if (ln.isName())
        left.ref = &ln;
    else
        left.value = value(e, ln, f, leftCall);
    if (rn.isName())
        right.ref = &rn;
    else
        right.value = value(e, rn, f, rightCall);
    if (isAssignmentOperator(n.lex)) {
        resolve(right, f);
        return assign(n, left, right.value, rightCall, f);
    }
    resolve(left, f);
    resolve(right, f);

    const ScriptValue& l = *ScriptAST::resolveNullRref(left.value);
    const ScriptValue& r = *ScriptAST::resolveNullRref(right.value);
    if (l.type == ValueType::Float && r.type == ValueType::Float) {
        bool bothMissing = !left.value && !right.value;
        if (!bothMissing || (n.lex != LexemType::Operation_Equals && n.lex != LexemType::Operation_NotEquals))
            if (ValuePtr v = numbers(n.lex, l.valueFloat, r.valueFloat)) return v;
    }
    return ScriptAST::applyOperator(n.lex, left.value, right.value);
}

ValuePtr ScriptThread::assign(const RNode& n, Operand& left, const ValuePtr& right,
                              SVMFunctionCallType rightCall, ScriptThreadCall& f) {
    const RNode* target = left.ref;
    std::string name;
    if (!target) {
        // Only a name can be assigned; a value that is a name (a static naming another) counts.
        if (!left.value || left.value->type != ValueType::Variable) {
            host::Log::error("Left side of an assignment is not a name, nothing assigned");
            return nullptr;
        }
        name = left.value->getVariableName();
    }
    if (n.lex == LexemType::Operation_Set) {
        if (rightCall == SVMFunctionCallType::ScriptThread) {
            if (host::Log::enabled(host::LogLevel::Warning))
                host::Log::warning(
                    "Hacky solution to support Return value from script function (works only for set)");
            // The frame on top is the called function's: its returned value goes to the name.
            ScriptThreadCall* callee = getTopCall();
            if (callee) {
                if (!target) callee->returnTarget = left.value;  // a resolved name goes by its node
                callee->m_returnNode = target;
                callee->m_returnFrameId = f.m_id;
            }
            return nullptr;
        }
        if (target)
            writeName(*target, f, right);
        else
            setVariable(name, right);
        return right;
    }
    const ValuePtr& r = ScriptAST::resolveNullRref(right);
    if (target) {
        if (ValuePtr* held = nameSlot(*target, f)) {
            if (numberCompound(n.lex, *held, *r)) return *held;
            if (n.lex == LexemType::Operation_AddTo && ScriptValue::appendInPlace(*held, *r)) return *held;
        }
        ValuePtr result = compound(n.lex, readName(*target, f), r);
        writeName(*target, f, result);
        return result;
    }
    ValuePtr result = compound(n.lex, getVariable(name), r);
    setVariable(name, result);
    return result;
}

// ---- shortcuts for the commonest blocks ----

namespace {

// A leaf's value read in place (no count taken), none for an unset name; valid while nothing writes.
inline ScriptValue* read(const Leaf& l, const ScriptThreadCall& f) {
    if (l.op == ROp::Local) return f.vars.slotValue(l.slot).get();
    if (l.op == ROp::Static) return l.staticVar->value.get();
    return l.constant;
}

}  // namespace

// A condition of leaves alone: 1 or 0, -1 when the full path must decide. The frame is on top:
// a block runs on the top frame and leaves call nothing.
int ScriptThread::fastTest(const ResolvedExpr& e, ScriptThreadCall& f) {
    const Shortcut& s = e.shortcut();
    if (s.kind == Shortcut::Kind::Leaf) {
        const ScriptValue* v = read(s.left, f);
        return v && !v->isFalse();
    }
    if (s.kind != Shortcut::Kind::Compare) return -1;
    const ScriptValue* l = read(s.left, f);
    const ScriptValue* r = read(s.right, f);
    if (!l || !r || l->type != ValueType::Float || r->type != ValueType::Float) return -1;
    return compareNumbers(s.lex, l->valueFloat, r->valueFloat);
}

// "name = leaf" and "name op= leaf" of numbers on a slot or a static: true when done here.
bool ScriptThread::fastStatement(const ResolvedExpr& e, ScriptThreadCall& f) {
    const Shortcut& s = e.shortcut();
    if (s.kind != Shortcut::Kind::Assign) return false;
    ScriptValue* r = read(s.right, f);
    if (s.lex == LexemType::Operation_Set) {
        ValuePtr v = ValuePtr::share(r);  // taken before the write: "x = x" keeps its value
        (s.left.op == ROp::Static ? s.left.staticVar->value : f.vars.slotForWrite(s.left.slot)) =
            std::move(v);
        return true;
    }
    ValuePtr* target = s.left.op == ROp::Static ? &s.left.staticVar->value : f.vars.slotIfSet(s.left.slot);
    if (!target || !*target) return false;
    return numberCompound(s.lex, *target, r ? *r : *ScriptAST::NullVariable());
}

// ---- entering and leaving linked functions ----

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


void ScriptThread::storeReturn(ScriptThreadCall& caller, const ScriptThreadCall& callee,
                               const ValuePtr& value) {
    const RNode* n = callee.m_returnNode;
    if (n && caller.m_id == callee.m_returnFrameId) {
        if (n->op == ROp::Local) {
            caller.vars.slotForWrite(n->slot) = value;
            return;
        }
        if (n->op == ROp::Static) {
            n->staticVar->value = value;
            return;
        }
    }
    const ValuePtr& receiver = callee.returnTarget ? callee.returnTarget : n->nameValue;
    caller.setVariableInternal(receiver->getVariableName(), value);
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

// ---- the block loop of one step ----

namespace {

// A block's shortcut run: 1 or 0 for a test's truth, 1 for a statement done; -1 when the block
// must run in full (its values are not plain numbers).
inline int quickRun(const Shortcut& s, ScriptThreadCall& f) {
    if (s.kind == Shortcut::Kind::Assign) {
        ScriptValue* r = read(s.right, f);
        if (s.lex == LexemType::Operation_Set) {
            ValuePtr v = ValuePtr::share(r);
            (s.left.op == ROp::Static ? s.left.staticVar->value : f.vars.slotForWrite(s.left.slot)) =
                std::move(v);
            return 1;
        }
        ValuePtr* target =
            s.left.op == ROp::Static ? &s.left.staticVar->value : f.vars.slotIfSet(s.left.slot);
        if (!target || !*target) return -1;
        return numberCompound(s.lex, *target, r ? *r : *ScriptAST::NullVariable()) ? 1 : -1;
    }
    const ScriptValue* l = read(s.left, f);
    if (s.kind == Shortcut::Kind::Leaf) return l && !l->isFalse();
    const ScriptValue* r = read(s.right, f);
    if (!l || !r || l->type != ValueType::Float || r->type != ValueType::Float) return -1;
    return compareNumbers(s.lex, l->valueFloat, r->valueFloat);
}

}  // namespace

// An argument of a call that calls nothing: a name read once, as it stands, a leaf pair or
// another operator, or a constant.
inline ValuePtr ScriptThread::argument(const ResolvedExpr& e, const RNode& a, ScriptThreadCall& f) {
    if (a.op == ROp::Local || a.op == ROp::Static) return readName(a, f);
    if (a.op != ROp::Binary) return a.constant;
    ValuePtr v = numberPair(e, a, f);
    if (!v) {
        v = binary(e, a, f);
        if (v && v->type == ValueType::Variable) v = getVariable(v->getVariableName());
    }
    return v;
}

// "name = f(...)": what executeBlock, evaluate, binary, call and assign do for it, in their order.
inline ScriptThreadCall* ScriptThread::callAssign(const ResolvedExpr& e, ScriptThreadCall& f) {
    ++f.curBlock;  // before the call: the called function returns to the next block
    const RNode& root = e.root();
    const RNode& target = e.node(root.left);
    const RNode& c = e.node(root.right);
    const uint32_t argc = c.argCount;
    ScriptFunction* fn = c.function;
    ScriptThreadCall* callee;
    if (fn->parametersInSlots && stack.size() < MAX_CALL_DEPTH && !host::Log::enabled(host::LogLevel::Info)) {
        // Nothing to check before the call: the arguments go straight into the callee's frame,
        // which goes on top after them (they read the caller's names, and call nothing).
        ScriptThreadCall* frame = takeFrame(fn);
        const size_t params = fn->parameterTargets.size();
        const ParameterTarget* targets = fn->parameterTargets.data();
        for (uint32_t i = 0; i < argc; ++i) {
            ValuePtr v = argument(e, e.node(e.arg(c, i)), f);
            if (i < params) frame->vars.slotForWrite(targets[i].slot) = std::move(v);
        }
        stack.push();
        callee = frame;
    } else {
        // The arguments, left to right; none of them calls anything.
        Arguments args;
        for (uint32_t i = 0; i < argc; ++i) args.add(argument(e, e.node(e.arg(c, i)), f));
        SVMFunctionCallType callType = SVMFunctionCallType::Failed;
        enterFunction(fn, c.name, args.values, argc, callType);
        if (callType != SVMFunctionCallType::ScriptThread) {
            writeName(target, f, nullptr);  // the call failed: nothing to assign
            return getTopCall();
        }
        callee = getTopCall();
    }
    if (host::Log::enabled(host::LogLevel::Warning))
        host::Log::warning(
            "Hacky solution to support Return value from script function (works only for set)");
    callee->m_returnNode = &target;  // the receiver: its name value stays in the node
    callee->m_returnFrameId = f.m_id;
    return callee;
}

// "return" of nothing, a leaf or a leaf pair: it calls nothing, so it ends this frame.
inline ScriptThreadCall* ScriptThread::returnValue(const ResolvedExpr* e, ScriptThreadCall& f) {
    ++f.curBlock;
    ValuePtr v;
    if (e) {
        const RNode& root = e->root();
        if (root.op == ROp::Binary) {
            if (!(v = numberPair(*e, root, f))) v = binary(*e, root, f);
        } else if (root.op == ROp::Const)
            v = root.constant;
        else
            v = readName(root, f);
        if (root.op != ROp::Local && root.op != ROp::Static && v && v->type == ValueType::Variable)
            v = getVariable(v->getVariableName());
    }
    return leaveFunction(v);
}

namespace {

[[gnu::cold]] void reportRefusedText(const ScriptFunction* running) {
    host::Log::error("Script text longer than " + std::to_string(ScriptValue::MAX_STRING_LENGTH) +
                     " characters in " + (running ? running->name : std::string()) + ", the thread stops");
    ScriptValue::clearTextRefused();
}

// A text grew past its cap in the block just run: the thread stops, naming the function.
inline bool refusedText(const ScriptFunction* running) {
    if (!ScriptValue::textRefused()) return false;
    reportRefusedText(running);
    return true;
}

}  // namespace

void ScriptThread::runBlocks() {
    int counter = 0;
    ScriptValue::clearTextRefused();
    while (!stack.empty()) {
        if (counter >= MAX_BLOCKS_PER_STEP || isWaiting()) break;
        ScriptThreadCall* f = stack.back().get();
        int size = f->function ? static_cast<int>(f->function->blocks.size()) : 0;
        if (f->curBlock >= size) {
            finishCurrentCall(nullptr);
            continue;
        }
        if (f->function->linked) {
            counter = runPlanned(counter);
        } else {  // not linked: every block in full
            uint64_t id = f->m_id;
            const ScriptFunction* running = f->function;
            executeBlock(*f);
            ++counter;
            if (refusedText(running)) m_abort = true;
            if (!m_abort && !stack.empty() && stack.back()->m_id == id && f->curBlock >= size)
                finishCurrentCall(nullptr);
        }
        if (m_abort) {
            stack.clear();
            m_abort = false;
            break;
        }
    }
}

// Blocks from the top frame on, the linked way. Simple blocks run back to back (they enter and
// end no frame and start no wait, so the checks of runBlocks would find what they found before),
// and so do calls of the file's functions and returns of plain values, which go on in the frame
// they enter or return to. Anything else hands back to runBlocks after it has run, as do the end
// of the budget and the end of a frame's blocks. Answers the count of blocks run in the step.
int ScriptThread::runPlanned(int counter) {
    ScriptThreadCall* f = stack.back().get();
    const BlockPlan* plans = f->function->plans.data();
    int size = static_cast<int>(f->function->blocks.size());
    int cur = f->curBlock;  // kept here while the shortcuts run; f->curBlock is set before anything else
    for (;;) {
        const BlockPlan& p = plans[cur];
        int done = -1;
        int to = 0;
        switch (p.run) {
            case BlockRun::Move:
                done = 1;
                to = p.next;
                if (p.chain > 1 && counter + p.chain <= MAX_BLOCKS_PER_STEP) {
                    to = p.chainEnd;  // a run of moves: each counted, the budget not reached between
                    counter += p.chain - 1;
                }
                break;
            case BlockRun::Test:
            case BlockRun::Statement:
                done = quickRun(*p.quick, *f);
                to = done ? p.next : p.jump;
                break;
            default:
                break;
        }
        if (done >= 0) {
            cur = to;
            ++counter;
            if (counter >= MAX_BLOCKS_PER_STEP || cur >= size) break;
            continue;
        }
        f->curBlock = cur;
        const ScriptFunction* running = f->function;  // f may be gone after a return
        uint64_t id = f->m_id;
        BlockRun run = p.run;
        ScriptThreadCall* top = nullptr;  // after a call or a return: the frame on top
        if (run == BlockRun::CallAssign)
            top = callAssign(*p.expr, *f);
        else if (run == BlockRun::Return)
            top = returnValue(p.expr, *f);
        else
            executeBlock(*f);
        ++counter;
        if (refusedText(running)) m_abort = true;
        if (m_abort || stack.empty()) return counter;
        if (run == BlockRun::CallAssign || run == BlockRun::Return) {
            // A frame entered or returned to: go on in whichever is on top now. Its blocks
            // running out, it ends at runBlocks' next look, as the budget allows.
            f = top;
            if (!f->function || !f->function->linked) return counter;
            plans = f->function->plans.data();
            size = static_cast<int>(f->function->blocks.size());
            cur = f->curBlock;
            if (counter >= MAX_BLOCKS_PER_STEP || cur >= size) return counter;
            continue;
        }
        if (!p.simple) {
            // f may have gone, or another frame be on top: runBlocks looks again.
            if (stack.back()->m_id == id && f->curBlock >= size) finishCurrentCall(nullptr);
            return counter;
        }
        cur = f->curBlock;
        if (counter >= MAX_BLOCKS_PER_STEP || cur >= size) break;
    }
    f->curBlock = cur;
    if (cur >= size) finishCurrentCall(nullptr);  // the frame ran past its last block
    return counter;
}

}  // namespace SVM
