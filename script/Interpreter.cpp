// A thread's evaluation of its blocks' expressions. A resolved tree (ResolvedExpr.h) runs here
// with the same steps as the tree walk of ScriptAST.cpp: children left to right, names read only
// when the tree walk resolves them (so a call made first can change what a name reads), one
// level of name resolution, the same operators. What resolution adds: slots and statics read
// without a search while the frame that owns the expression is on top, calls without a search,
// no value made for a literal, and "+=" and its kin changing a value in place when nothing else
// holds it (which no script can tell apart from a new value).
#include "host/core/Log.h"
#include "script/FunctionTable.h"
#include "script/ObjectBindings.h"
#include "script/ResolvedExpr.h"
#include "script/ScriptThread.h"

namespace SVM {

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
    ValuePtr v = evaluate(ast, f);
    return v && !v->isFalse();
}

void ScriptThread::execute(const ScriptAST* ast, ScriptThreadCall& f) {
    evaluate(ast, f);
}

// ---- names ----

ValuePtr ScriptThread::readName(const RNode& n, ScriptThreadCall& f) {
    if (!stack.empty() && stack.back().get() == &f) {
        if (n.op == ROp::Local) return f.vars.slotValue(n.slot);
        if (n.op == ROp::Static) return n.staticVar->value;
        if (n.memberIsLast) {
            const ValuePtr& o = ownerValue(n, f);
            if (ASTVariableValue* v = keptMember(n, o)) return v->value ? v->value : ScriptValue::makeNull();
            const std::string_view owner(n.name.data(), n.name.size() - n.member.size() - 1);
            MemberHit hit;
            ValuePtr read = ASTVariableList::readMember(o, owner, n.member, &hit);
            keepMember(n, o, hit);
            return read;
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
            const ValuePtr& o = ownerValue(n, f);
            if (n.memberIsLast) {
                if (ASTVariableValue* kept = keptMember(n, o)) {
                    kept->value = v;
                    return;
                }
                MemberHit hit;
                ASTVariableList::writeMember(o, n.member, v, &hit);
                keepMember(n, o, hit);
                return;
            }
            ASTVariableList::writeMember(o, n.member, v);
            return;
        }
    }
    setVariable(n.name, v);
}

// The storage of a name that holds a value, for a change in place; none when it has no value yet
// or is reached by its text.
ValuePtr* ScriptThread::nameSlot(const RNode& n, ScriptThreadCall& f) {
    if (stack.empty() || stack.back().get() != &f) return nullptr;
    if (n.op == ROp::Static) return n.staticVar->value ? &n.staticVar->value : nullptr;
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

namespace {

[[gnu::cold]] void reportLimit(const ScriptFunction* running) {
    const std::string where = running ? running->name : std::string();
    if (ScriptValue::textRefused())
        host::Log::error("Script text longer than " + std::to_string(ScriptValue::MAX_STRING_LENGTH) +
                         " characters in " + where + ", the thread stops");
    else
        host::Log::error("Script memory budget of " + std::to_string(ScriptMemory::budget() >> 20) +
                         " MiB passed in " + where + ", the thread stops");
    ScriptValue::clearTextRefused();
    ScriptMemory::clearExceeded();
}

}  // namespace

// A text grew past its cap, or the script memory past its budget, in the block just run: the
// thread stops, naming the function.
bool ScriptThread::overLimit(const ScriptFunction* running) {
    if (!ScriptValue::textRefused() && !ScriptMemory::exceeded()) [[likely]]
        return false;
    reportLimit(running);
    return true;
}

void ScriptThread::runInFull(ScriptThreadCall& f, int size) {
    const uint64_t id = f.m_id;
    const ScriptFunction* running = f.function;
    executeBlock(f);
    if (overLimit(running)) m_abort = true;
    if (!m_abort && !stack.empty() && stack.back()->m_id == id && f.curBlock >= size) finishCurrentCall(nullptr);
}

void ScriptThread::runBlocks() {
    int counter = 0;
    ScriptValue::clearTextRefused();
    ScriptMemory::clearExceeded();
    while (!stack.empty()) {
        if (counter >= MAX_BLOCKS_PER_STEP || isWaiting()) break;
        ScriptThreadCall* f = stack.back().get();
        int size = f->function ? static_cast<int>(f->function->blocks.size()) : 0;
        if (f->curBlock >= size) {
            finishCurrentCall(nullptr);
            continue;
        }
        if (f->function->flat) {
            counter = runFlat(counter);
        } else {  // not linked: every block in full
            runInFull(*f, size);
            ++counter;
        }
        if (m_abort) {
            stack.clear();
            m_abort = false;
            break;
        }
    }
    for (ValuePtr& t : m_temps)
        if (t) t.reset();
}

}  // namespace SVM
