#include "script/ScriptThread.h"

#include <cmath>

#include "host/core/Log.h"
#include "script/FunctionTable.h"
#include "script/ObjectBindings.h"
#include "script/ResolvedExpr.h"

namespace SVM {

namespace {
constexpr float ASSERT_TOLERANCE = 0.001f;

std::string headOfPath(const std::string& name) {
    size_t dot = name.find('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}
}  // namespace

// ---- frames ----

bool ScriptThreadCall::isStaticVar(const std::string& name) const {
    ScriptFile* file = getFile();
    if (!file || file->staticVars.Count() == 0) return false;
    return name.find('.') == std::string::npos ? file->staticVars.hasVariableNamed(name)
                                               : file->staticVars.hasVariableNamed(headOfPath(name));
}

ValuePtr ScriptThreadCall::getVariableInternal(const std::string& name) {
    if (isStaticVar(name)) return getFile()->staticVars.getVariableInternal(name);
    return vars.getVariableInternal(name);
}

void ScriptThreadCall::setVariableInternal(const std::string& name, const ValuePtr& value) {
    if (isStaticVar(name))
        getFile()->staticVars.setVariableInternal(name, value);
    else
        vars.setVariableInternal(name, value);
}

// ---- thread ----

ScriptThreadCall* ScriptThread::addFunctionCall(ScriptFunction* function, const ValueList* values) {
    std::unique_ptr<ScriptThreadCall> frame;
    if (m_spareFrames.empty()) {
        frame = std::make_unique<ScriptThreadCall>();
    } else {
        frame = std::move(m_spareFrames.back());
        m_spareFrames.pop_back();
    }
    frame->function = function;
    frame->curBlock = 0;
    frame->m_id = m_nextFrameId++;
    frame->vars.reset(function ? &function->layout : nullptr);
    // One frame of a file keeps it alive; the frames above it need not.
    ScriptFile* file = function ? function->ownerFile : nullptr;
    if (file && (stack.empty() || stack.back()->getFile() != file)) frame->m_fileHold = file->shared_from_this();
    ScriptThreadCall* f = frame.get();
    stack.push_back(std::move(frame));
    if (function && function->args && values) {
        const auto& args = *function->args;
        const bool resolved = function->parameterTargets.size() == args.size();
        for (size_t i = 0; i < args.size() && i < values->size(); ++i) {
            if (!resolved) {
                f->setVariableInternal(args[i].name, (*values)[i]);
                continue;
            }
            const ParameterTarget& t = function->parameterTargets[i];
            if (t.staticVar)
                t.staticVar->value = (*values)[i];
            else
                f->vars.slotForWrite(t.slot) = (*values)[i];
        }
    }
    return f;
}

void ScriptThread::recycle(std::unique_ptr<ScriptThreadCall> frame) {
    if (m_spareFrames.size() >= MAX_CALL_DEPTH) return;
    // Nothing of the finished call stays reachable: its values go now.
    frame->vars.reset(nullptr);
    frame->returnTarget.reset();
    frame->m_fileHold.reset();
    frame->m_finishesCaller = false;
    frame->m_returnNode = nullptr;
    frame->function = nullptr;
    m_spareFrames.push_back(std::move(frame));
}

void ScriptThread::setSelf(const ValuePtr& self) {
    if (ScriptThreadCall* top = getTopCall()) top->vars.registerVariable("self").value = self;
}

void ScriptThread::setArgument(int index, const ValuePtr& value) {
    ScriptThreadCall* top = getTopCall();
    if (!top || !top->function || !top->function->args) return;
    const auto& args = *top->function->args;
    if (index < 0 || static_cast<size_t>(index) >= args.size()) return;
    top->setVariableInternal(args[static_cast<size_t>(index)].name, value);
}

bool ScriptThread::isBlockedByCurrentDownload() const {
    return currentDownload && currentDownload->isPending();
}

bool ScriptThread::isWaiting() const {
    return isBlockedByCurrentDownload() || curDelaySeconds > 0 || curDelayFrames > 0 ||
           waitingForKeyDown != 0 || waitingFor != EventForThreadToWait::None;
}

void ScriptThread::updateThread(float dt) {
    if (isBlockedByCurrentDownload()) return;
    if (waitingForKeyDown != 0) {
        if (!objectBindings().keyWentDown(waitingForKeyDown)) return;
        waitingForKeyDown = 0;
    }
    if (waitingFor == EventForThreadToWait::WaitForGameReady) waitingFor = EventForThreadToWait::None;
    if (curDelayFrames >= 1) {
        --curDelayFrames;
        if (curDelayFrames > 0) return;
    }
    if (curDelaySeconds > 0) {
        curDelaySeconds -= dt;
        if (curDelaySeconds <= 0)
            curDelaySeconds = 0;
        else
            return;
    }
    runBlocks();
}

void ScriptThread::finishCurrentCall(const ValuePtr& value) {
    while (!stack.empty()) {
        std::unique_ptr<ScriptThreadCall> t = std::move(stack.back());
        stack.pop_back();
        if (stack.empty()) {
            if (host::Log::enabled(host::LogLevel::Info))
                host::Log::info("Function " + t->getFuncName() + " exited and file finished.");
            recycle(std::move(t));
            return;
        }
        ScriptThreadCall& c = *stack.back();
        if (value && t->returnTarget && !t->m_finishesCaller) {
            if (t->returnTarget->type != ValueType::Variable) {
                host::Log::warning(
                    "Return target should be of type Variable! You can only set Variable to given value!");
                c.setVariableInternal("", value);
            } else {
                storeReturn(c, *t, value);
            }
        }
        if (host::Log::enabled(host::LogLevel::Info))
            host::Log::info("Function " + t->getFuncName() + " exited and returned to " + c.getFuncName() + "!");
        // "return f()": the caller returns f's value in turn.
        bool again = t->m_finishesCaller;
        recycle(std::move(t));
        if (!again) return;
    }
}

void ScriptThread::storeReturn(ScriptThreadCall& caller, const ScriptThreadCall& callee, const ValuePtr& value) {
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
    caller.setVariableInternal(callee.returnTarget->getVariableName(), value);
}

void ScriptThread::jumpAfter(ScriptThreadCall& f, const ScriptBlock* target) {
    if (target)
        f.curBlock = target->indexInFunction + 1;
    else
        f.curBlock = static_cast<int>(f.function->blocks.size());  // unlinked: the frame ends
}

void ScriptThread::executeBlock(ScriptThreadCall& f) {
    const std::vector<ScriptBlock*>& blocks = f.function->blocks;
    const ScriptBlock& b = *blocks[static_cast<size_t>(f.curBlock)];
    switch (b.type) {
        case BlockType::Bracket_Curly_Open: {
            const ScriptBlock* header = f.function->getBlockOnlyIf(f.curBlock - 1, BlockType::Operand_For);
            if (header && !test(header->ast.get(), f)) {
                jumpAfter(f, header->jumpIfFalse);
                return;
            }
            ++f.curBlock;
            return;
        }
        case BlockType::Bracket_Curly_Close: {
            const ScriptBlock* target = b.alwaysJumpTowards;
            if (!target) {
                ++f.curBlock;
            } else if (target->type == BlockType::Operand_For) {
                execute(target->ast_for_postOperation.get(), f);
                f.curBlock = target->indexInFunction + 1;
            } else {
                f.curBlock = target->indexInFunction;
            }
            return;
        }
        case BlockType::Operand_If:
        case BlockType::Operand_ElseIf:
        case BlockType::Operand_While:
            if (!test(b.ast.get(), f))
                jumpAfter(f, b.jumpIfFalse);
            else
                ++f.curBlock;
            return;
        case BlockType::Operand_For:
            execute(b.ast_for_startOperand.get(), f);
            ++f.curBlock;
            return;
        case BlockType::Operand_Generic:
            ++f.curBlock;  // before evaluating: a call pushed here returns to the next block
            execute(b.ast.get(), f);
            return;
        case BlockType::Operand_Return: {
            ++f.curBlock;
            size_t depth = stack.size();
            uint64_t id = f.m_id;
            ValuePtr v = evaluate(b.ast.get(), f);
            if (m_abort) return;
            if (stack.size() > depth) {
                // The value came from a script function that has only been entered: its return
                // finishes this frame as well, once.
                stack.back()->m_finishesCaller = true;
                return;
            }
            if (!stack.empty() && stack.back()->m_id == id) finishCurrentCall(v);
            return;
        }
        case BlockType::Operand_Goto:
        case BlockType::Continue:
            if (b.alwaysJumpTowards)
                f.curBlock = b.alwaysJumpTowards->indexInFunction;
            else
                ++f.curBlock;
            return;
        case BlockType::Break:
            if (b.alwaysJumpTowards)
                f.curBlock = b.alwaysJumpTowards->indexInFunction + 1;
            else
                ++f.curBlock;
            return;
        default:
            ++f.curBlock;
            return;
    }
}

ValuePtr ScriptThread::runFunctionCall(const std::string& name, const ValueList* vals,
                                       SVMFunctionCallType& callType) {
    callType = SVMFunctionCallType::Failed;
    ScriptThreadCall* top = getTopCall();
    if (top && top->function && top->getFile())
        if (ScriptFunction* fn = top->getFile()->findFunction(name)) return callScriptFunction(fn, name, vals, callType);
    if (FunctionTable* table = functionTable()) {
        bool found = false;
        ValuePtr v = table->callFunction(this, name, vals, found);
        if (found) {
            callType = SVMFunctionCallType::BuiltInFunction;
            return v;
        }
    }
    host::Log::error("Function " + name + " not found!");
    return nullptr;
}

void ScriptThread::setVariable(const std::string& name, const ValuePtr& value) {
    if (ScriptThreadCall* top = getTopCall()) top->setVariableInternal(name, value);
}

ValuePtr ScriptThread::getVariable(const std::string& name) {
    ScriptThreadCall* top = getTopCall();
    return top ? top->getVariableInternal(name) : nullptr;
}

ValuePtr ScriptThread::resolveVariable(const ValuePtr& v) {
    if (v && v->type == ValueType::Variable) return getVariable(v->getVariableName());
    return v;
}

void ScriptThread::setDelayedReturnTarget(const ValuePtr& v) {
    if (ScriptThreadCall* top = getTopCall()) {
        top->returnTarget = v;
        top->m_returnNode = nullptr;
    }
}

ValuePtr ScriptThread::callScriptFunction(ScriptFunction* fn, const std::string& name, const ValueList* vals,
                                          SVMFunctionCallType& callType) {
    if (stack.size() >= MAX_CALL_DEPTH) {
        host::Log::error("call depth exceeded in " + name);
        m_abort = true;
        return nullptr;
    }
    if (host::Log::enabled(host::LogLevel::Info))
        host::Log::info("Calling function " + name + " from file " + stack.back()->getFileName());
    addFunctionCall(fn, vals);
    callType = SVMFunctionCallType::ScriptThread;
    return nullptr;
}

TestResult ScriptThread::assertVariableValue(const std::string& name, const std::string& expected) {
    ScriptThreadCall* top = getTopCall();
    const ASTVariableValue* v = top ? top->vars.findVariable(name) : nullptr;
    if (!v) {
        host::Log::error("AssertVariableValue: - ERROR - not found " + name);
        return TestResult::Error;
    }
    std::string actual = v->getStringValue();
    if (actual == expected) {
        host::Log::info("AssertVariableValue: - " + name + " is OK (its " + expected + ")");
        return TestResult::Ok;
    }
    host::Log::error("AssertVariableValue: - ERROR - var " + name + " should be " + expected + ", it is " +
                     actual);
    return TestResult::Error;
}

TestResult ScriptThread::assertVariableValue(const std::string& name, float expected) {
    ScriptThreadCall* top = getTopCall();
    const ASTVariableValue* v = top ? top->vars.findVariable(name) : nullptr;
    if (!v) {
        host::Log::error("AssertVariableValue: - ERROR - not found " + name);
        return TestResult::Error;
    }
    float actual = v->value ? v->value->getFloatValue() : 0.0f;
    if (std::fabs(actual - expected) <= ASSERT_TOLERANCE) {
        host::Log::info("AssertVariableValue: - " + name + " is OK (its " + formatNumber(expected) + ")");
        return TestResult::Ok;
    }
    host::Log::error("AssertVariableValue: - ERROR - var " + name + " should be " + formatNumber(expected) +
                     ", it is " + v->getStringValue());
    return TestResult::Error;
}

}  // namespace SVM
