/*
 * Runs one script thread as a stack of frames: a call pushes a frame, curBlock walks through the
 * function's blocks, and a return pops the frame and hands its value to the one below.
 * updateThread works off the waits before it runs blocks, and executeBlock runs one block and sets
 * which comes next. An expression that calls a script function only enters it through
 * runFunctionCall; the callee's blocks run afterwards, and its value arrives later through
 * finishCurrentCall. Frames look names up in the file's statics before their own locals.
 */
#include "script/ScriptThread.h"

#include <algorithm>
#include <cmath>

#include "host/core/Log.h"
#include "script/FunctionTable.h"
#include "script/ObjectBindings.h"
#include "script/ResolvedExpr.h"

namespace SVM {

namespace {
// Absolute, not relative: 0.3005 passes for 0.3 and 0.302 fails. From 16384 on, neighbouring
// floats lie further apart than this, so only an equal value passes.
constexpr float ASSERT_TOLERANCE = 0.001f;

std::string headOfPath(const std::string& name) {
    size_t dot = name.find('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}
}  // namespace

// ---- frames ----

bool ScriptThreadCall::isStaticVar(const std::string& name) const {
    // A frame without a function has no file, so all its names are locals.
    ScriptFile* file = getFile();
    if (!file || file->staticVars.Count() == 0) return false;
    // A dotted path belongs to the statics when its first part does: "cfg.speed" is static if
    // "cfg" is.
    return name.find('.') == std::string::npos ? file->staticVars.hasVariableNamed(name)
                                               : file->staticVars.hasVariableNamed(headOfPath(name));
}

ValuePtr ScriptThreadCall::getVariableInternal(const std::string& name) {
    // Reads and writes share this test, so a name is read back from the list it was written to.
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

ScriptThread::~ScriptThread() {
    // Script values may still hold the handle; once revoked it resolves to nothing instead of to a
    // destroyed thread. The frames' memory is given back separately by FrameStack.
    handleTable<ScriptThread>().revoke(m_handle);
    ScriptMemory::give(THREAD_BYTES);
}

SlotHandle ScriptThread::scriptHandle() {
    // The handle is made on first request; later calls return the same one while it resolves.
    if (!handleTable<ScriptThread>().resolve(m_handle)) m_handle = handleTable<ScriptThread>().addWatched(this);
    return m_handle;
}

ScriptThreadCall* ScriptThread::addFunctionCall(ScriptFunction* function, const ValueList* values) {
    // One frame of a file keeps it alive; the frames above it need not.
    ScriptFile* file = function ? function->ownerFile : nullptr;
    // Must be worked out before pushFrame, after which back() would be the new frame itself. A
    // call from file X into Y and back into X takes a hold each time the file changes.
    bool hold = file && (stack.empty() || stack.back()->getFile() != file);
    ScriptThreadCall* f = pushFrame(function);
    if (hold) f->m_fileHold = file->shared_from_this();
    if (function && function->args && values) {
        const auto& args = *function->args;
        // Without one target per parameter, values are bound by name. Either way surplus values
        // are dropped and missing ones leave their parameters unset: two values for three
        // parameters set the first two.
        const bool resolved = function->parameterTargets.size() == args.size();
        for (size_t i = 0; i < args.size() && i < values->size(); ++i) {
            if (!resolved) {
                f->setVariableInternal(args[i].name, (*values)[i]);
                continue;
            }
            const ParameterTarget& t = function->parameterTargets[i];
            // A parameter named like a static of the file writes that static, just as binding by
            // name does.
            if (t.staticVar)
                t.staticVar->value = (*values)[i];
            else
                f->vars.slotForWrite(t.slot) = (*values)[i];
        }
    }
    return f;
}

void ScriptThread::setSelf(const ValuePtr& self) {
    if (ScriptThreadCall* top = getTopCall()) top->vars.registerVariable("self").value = self;
}

void ScriptThread::setArgument(int index, const ValuePtr& value) {
    ScriptThreadCall* top = getTopCall();
    if (!top || !top->function || !top->function->args) return;
    const auto& args = *top->function->args;
    if (index < 0 || static_cast<size_t>(index) >= args.size()) return;
    // Set by name, so a parameter that shares its name with a static changes the static.
    top->setVariableInternal(args[static_cast<size_t>(index)].name, value);
}


void ScriptThread::updateThread(float dt) {
    // The waits are checked in turn and a pending one returns at once, so the delays below don't
    // count down during a download or key wait.
    if (isBlockedByCurrentDownload()) return;
    if (waitingForKeyDown != 0) {
        if (!objectBindings().keyWentDown(waitingForKeyDown)) return;
        waitingForKeyDown = 0;
    }
    if (waitingFor == EventForThreadToWait::WaitForGameReady) waitingFor = EventForThreadToWait::None;
    // A delay of 3 skips two updates and goes on in the third; a delay of 1 skips none.
    if (curDelayFrames >= 1) {
        --curDelayFrames;
        if (curDelayFrames > 0) return;
    }
    if (curDelaySeconds > 0) {
        // With 0.5 s left and steps of 0.2 s the thread goes on in the third update; the overshoot
        // is dropped, not carried into the next delay.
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
        ScriptThreadCall& t = *stack.back();
        // The outermost frame has no caller, so its value is discarded and the thread is finished.
        if (stack.size() == 1) {
            if (host::Log::enabled(host::LogLevel::Info))
                host::Log::info("Function " + t.getFuncName() + " exited and file finished.");
            popFrame();
            return;
        }
        ScriptThreadCall& c = *stack[stack.size() - 2];
        // "return f()": the caller returns f's value in turn.
        const bool again = t.m_finishesCaller;
        // For "x = b()" where b does "return c()", c's value skips b: c is popped, the loop turns
        // to b, and b's receiver x gets the value. A null value stores nothing, so the receiver
        // keeps what it had.
        if (value && (t.returnTarget || t.m_returnNode) && !again) {
            if (t.returnTarget && t.returnTarget->type != ValueType::Variable) {
                host::Log::warning(
                    "Return target should be of type Variable! You can only set Variable to given value!");
                c.setVariableInternal("", value);
            } else {
                storeReturn(c, t, value);
            }
        }
        if (host::Log::enabled(host::LogLevel::Info))
            host::Log::info("Function " + t.getFuncName() + " exited and returned to " + c.getFuncName() +
                            "!");
        // Popping recycles the frame t refers to, which is why its flag is read and its name
        // logged before this.
        popFrame();
        if (!again) return;
    }
}

// The target is the last block to skip: target 9 continues at 10.
void ScriptThread::jumpAfter(ScriptThreadCall& f, const ScriptBlock* target) {
    if (target)
        f.curBlock = target->indexInFunction + 1;
    else
        f.curBlock = static_cast<int>(f.function->blocks.size());  // unlinked: the frame ends
}

// Needs a frame with a function and curBlock inside its blocks; neither is checked here.
void ScriptThread::executeBlock(ScriptThreadCall& f) {
    const std::vector<ScriptBlock*>& blocks = f.function->blocks;
    const ScriptBlock& b = *blocks[static_cast<size_t>(f.curBlock)];
    switch (b.type) {
        case BlockType::Bracket_Curly_Open: {
            // A for loop's condition is tested at its opening brace, not at the header, so the
            // start expression runs once. With the header at 4 and braces at 5 and 9: 4 runs the
            // start, 5 tests, 9 runs the post operation and goes back to 5.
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
                // Any other target is executed itself, which makes a while test its condition
                // again.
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
            // Frames are reused, so a pointer could not tell whether this call is still the one on
            // top after evaluating; the id is new for each call.
            uint64_t id = f.m_id;
            ValuePtr v = evaluate(b.ast.get(), f);
            // A refused call gives null, which must not be taken for the returned value.
            if (m_abort) return;
            if (stack.size() > depth) {
                // The value came from a script function that has only been entered: its return
                // finishes this frame as well, once.
                stack.back()->m_finishesCaller = true;
                return;
            }
            // Evaluating may have ended the thread or changed the top frame; then there is nothing
            // left here to finish.
            if (!stack.empty() && stack.back()->m_id == id) finishCurrentCall(v);
            return;
        }
        case BlockType::Operand_Goto:
        case BlockType::Continue:
            // Goto and continue run the target block itself, while break runs the one after it:
            // for target 9, block 9 against block 10.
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
    // Stays Failed unless a function is really entered or a built-in found, so a call refused for
    // its depth reports failure too.
    callType = SVMFunctionCallType::Failed;
    ScriptThreadCall* top = getTopCall();
    // Functions of the running file come first and hide built-ins of the same name.
    if (top && top->function && top->getFile())
        if (ScriptFunction* fn = top->getFile()->findFunction(name))
            return callScriptFunction(fn, name, vals, callType);
    if (FunctionTable* table = functionTable()) {
        // Tells a built-in that returned null from a name the table doesn't know.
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
    // Follows one name only: if the variable's value is again a Variable, that is returned as it
    // is.
    if (v && v->type == ValueType::Variable) return getVariable(v->getVariableName());
    return v;
}

void ScriptThread::setDelayedReturnTarget(const ValuePtr& v) {
    // Applies to the top frame, so the callee must already be pushed. Clearing the node leaves the
    // frame with a single receiver.
    if (ScriptThreadCall* top = getTopCall()) {
        top->returnTarget = v;
        top->m_returnNode = nullptr;
    }
}

bool ScriptThread::mayEnter(const std::string& name) {
    // With 512 frames on the stack the next call is refused. The log line below needs at least one
    // frame, so a thread's first frame comes from addFunctionCall directly.
    if (stack.size() >= MAX_CALL_DEPTH) {
        host::Log::error("call depth exceeded in " + name);
        m_abort = true;
        return false;
    }
    if (host::Log::enabled(host::LogLevel::Info))
        host::Log::info("Calling function " + name + " from file " + stack.back()->getFileName());
    return true;
}

ValuePtr ScriptThread::callScriptFunction(ScriptFunction* fn, const std::string& name, const ValueList* vals,
                                          SVMFunctionCallType& callType) {
    if (!mayEnter(name)) return nullptr;
    addFunctionCall(fn, vals);
    callType = SVMFunctionCallType::ScriptThread;
    return nullptr;
}

TestResult ScriptThread::assertVariableValue(const std::string& name, const std::string& expected) {
    ScriptThreadCall* top = getTopCall();
    // Looks in the top frame's locals only; the file's statics are not searched.
    const ASTVariableValue* v = top ? top->vars.findVariable(name) : nullptr;
    if (!v) {
        host::Log::error("AssertVariableValue: - ERROR - not found " + name);
        return TestResult::Error;
    }
    std::string actual = v->getStringValue();
    // Compared as text, so "1" does not match "1.0".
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
    // A variable without a value counts as 0 and so passes when 0 is expected.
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
