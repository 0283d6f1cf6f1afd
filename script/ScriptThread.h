// A script thread: one chain of script function calls, run cooperatively block by block; it is
// also the evaluation context of the expressions it runs.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/core/Handle.h"
#include "script/ASTInput.h"
#include "script/ASTVariableList.h"
#include "script/ScriptFile.h"

namespace SVM {

class SVMObject;
class ResolvedExpr;
struct RNode;
struct FInsn;

// Something a thread waits on across steps (a download); the bindings make them.
class PendingWait {
public:
    virtual ~PendingWait() = default;
    virtual bool isPending() const = 0;
};

enum class EventForThreadToWait {
    None = 0,
    WaitForGameReady = 1,
    WaitForCinematicSkip = 2,
    WaitForAimDone = 3,
    WaitForMoveDone = 4,
    WaitForBehaviourDone = 5,
    WaitForMessageBoxClose = 6,
    WaitForRotationDone = 7
};

enum class TestResult { Ok = 0, Error = 1 };

class ScriptThreadCall {
public:
    ScriptFunction* function = nullptr;  // borrowed; none for a bare evaluation frame
    int curBlock = 0;                    // next block to execute
    ASTVariableList vars;                // locals: parameters, "self", assigned names
    ValuePtr returnTarget;  // a Variable naming the caller's receiver; none: discarded (or resolved, below)

    ScriptFile* getFile() const { return function ? function->ownerFile : nullptr; }
    std::string getFuncName() const { return function ? function->name : ""; }
    std::string getFileName() const { return function ? function->getFileName() : ""; }
    bool isStaticVar(const std::string& name) const;  // the scope rule: statics of the file first
    ValuePtr getVariableInternal(const std::string& name);
    void setVariableInternal(const std::string& name, const ValuePtr& value);

private:
    friend class ScriptThread;
    friend class FrameStack;
    void recycle() {  // empty again for another call: nothing of the finished one stays reachable
        vars.clear();
        if (returnTarget) returnTarget.reset();
        if (m_fileHold) m_fileHold.reset();
        m_finishesCaller = false;
        m_returnNode = nullptr;
        function = nullptr;
    }
    std::shared_ptr<ScriptFile> m_fileHold;  // keeps the file alive; none when the frame below has it
    uint64_t m_id = 0;
    bool m_finishesCaller = false;  // pushed by "return f()": its return also returns the caller
    // "x = f()" resolved: the caller's name node (its name value is the receiver then) and frame
    // id, so the value goes to the slot.
    const RNode* m_returnNode = nullptr;
    uint64_t m_returnFrameId = 0;
};

// The frames of a thread, the innermost last. A popped frame stays allocated for the next call
// at its depth; its values go when it is popped.
class FrameStack {
public:
    // [Units: bytes] what a frame holds besides its variables, in the script memory's count
    static constexpr size_t FRAME_BYTES = sizeof(ScriptThreadCall) + 64;

    FrameStack() = default;
    ~FrameStack() { ScriptMemory::give(m_frames.size() * FRAME_BYTES); }
    FrameStack(const FrameStack&) = delete;
    FrameStack& operator=(const FrameStack&) = delete;
    size_t size() const { return m_depth; }
    bool empty() const { return m_depth == 0; }
    const std::unique_ptr<ScriptThreadCall>& back() const { return m_frames[m_depth - 1]; }
    const std::unique_ptr<ScriptThreadCall>& operator[](size_t i) const { return m_frames[i]; }
    ScriptThreadCall* above() {  // the frame the next push puts on top
        if (m_depth == m_allocated) [[unlikely]]
            grow();
        return m_frames[m_depth].get();
    }
    void push() { ++m_depth; }  // above() goes on top
    void pop() { m_frames[--m_depth]->recycle(); }
    void clear() {
        while (m_depth > 0) pop();
    }

private:
    [[gnu::noinline]] void grow() {
        ScriptMemory::take(FRAME_BYTES);
        m_frames.push_back(std::make_unique<ScriptThreadCall>());
        m_allocated = m_frames.size();
    }
    std::vector<std::unique_ptr<ScriptThreadCall>> m_frames;  // in use up to m_depth, then kept
    size_t m_depth = 0;
    size_t m_allocated = 0;  // m_frames' size, at hand for every push
};

class ScriptThread : public ASTInput {
public:
    static constexpr int MAX_BLOCKS_PER_STEP = 101;
    static constexpr size_t MAX_CALL_DEPTH = 512;  // deeper recursion ends the thread with an error

    int curDelayFrames = 0;
    float curDelaySeconds = 0;  // [Units: s]
    int waitingForKeyDown = 0;  // key code; 0: no key wait
    EventForThreadToWait waitingFor = EventForThreadToWait::None;
    host::Ref<SVMObject> waitingForSource;         // the script object the event must come from; none allowed
    std::shared_ptr<PendingWait> currentDownload;  // the last download it started; never cleared
    host::Ref<SVMObject> owner;                    // the object it was started on, if any
    bool hasOwner = false;                         // then the thread ends with its object
    bool objectBudgetWarned = false;               // it was held to the scene objects' budget once

    // [Units: bytes] what a thread holds before its frames, in the script memory's count
    static constexpr size_t THREAD_BYTES = 1024;

    ScriptThread() { ScriptMemory::take(THREAD_BYTES); }
    ~ScriptThread() override;
    ScriptThread(const ScriptThread&) = delete;
    ScriptThread& operator=(const ScriptThread&) = delete;

    ScriptThreadCall* addFunctionCall(ScriptFunction* function, const ValueList* values);
    void setSelf(const ValuePtr& self);
    ScriptThreadCall* getTopCall() const { return stack.empty() ? nullptr : stack.back().get(); }
    ScriptThreadCall* getPrevCall() const {
        return stack.size() < 2 ? nullptr : stack[stack.size() - 2].get();
    }
    void setArgument(int index, const ValuePtr& value);
    void updateThread(float dt);  // one step
    void finishCurrentCall(const ValuePtr& value);
    void processScriptEvent(EventForThreadToWait kind, SVMObject* source);  // defined with the bindings
    bool isFinished() const { return stack.empty(); }
    SlotHandle scriptHandle();  // what thread values hold: resolves to nothing once this is gone
    void end() { stack.clear(); }  // no more blocks run
    bool isWaiting() const {
        return isBlockedByCurrentDownload() || curDelaySeconds > 0 || curDelayFrames > 0 ||
               waitingForKeyDown != 0 || waitingFor != EventForThreadToWait::None;
    }
    bool isBlockedByCurrentDownload() const {  // while its download is pending
        return currentDownload && currentDownload->isPending();
    }
    // Downloads through the script manager, defined with the bindings.
    void setupDownloadSprite(const std::string& url);
    void setupDownloadTexture(const std::string& url);
    void setupDownloadString(const std::string& url);

    TestResult assertVariableValue(const std::string& name, const std::string& expected);
    TestResult assertVariableValue(const std::string& name, float expected);

    // ASTInput
    ValuePtr runFunctionCall(const std::string& name, const ValueList* vals,
                             SVMFunctionCallType& callType) override;
    void setVariable(const std::string& name, const ValuePtr& value) override;
    ValuePtr getVariable(const std::string& name) override;
    ValuePtr resolveVariable(const ValuePtr& v) override;
    void setDelayedReturnTarget(const ValuePtr& v) override;

    FrameStack stack;  // the last is the innermost frame

private:
    struct Operand {  // an operator's operand: a value, or a name not read yet
        ValuePtr value;
        const RNode* ref = nullptr;
    };

    void runBlocks();  // the blocks of one step, up to the budget or a wait
    void runInFull(ScriptThreadCall& f, int size);  // f's block at curBlock, the way an unlinked one runs
    int runFlat(int counter);  // blocks of compiled functions from the top frame on (FlatRun.cpp)
    ValuePtr derefName(const ValuePtr& v) {  // a value that is a name: the name's value
        return v && v->type == ValueType::Variable ? nameValue(*v) : v;
    }
    ValuePtr nameValue(const ScriptValue& name);
    void flatStore(const FInsn& in, ValuePtr v, ScriptThreadCall& f, char* const* bases);
    bool flatGeneral(const FInsn& in, ScriptThreadCall& f, char* const* bases, bool test);
    [[gnu::noinline]] void flatSlow(const FInsn& in, ScriptThreadCall& f, char* const* bases);
    ValuePtr callBuiltin(const RNode& n, const ValueList* args);
    bool overLimit(const ScriptFunction* running);  // a text or the script memory passed its cap in the block just run
    void executeBlock(ScriptThreadCall& f);
    void jumpAfter(ScriptThreadCall& f, const ScriptBlock* target);
    void popFrame() { stack.pop(); }  // the top frame ends; kept for reuse
    bool mayEnter(const std::string& name);  // under the depth cap (else the thread stops); logs the call
    // The frame for fn above the top, not on the stack yet (stack.push() puts it there).
    [[gnu::always_inline]] ScriptThreadCall* takeFrame(ScriptFunction* fn) {
        ScriptThreadCall* frame = stack.above();
        frame->function = fn;
        frame->curBlock = 0;
        frame->m_id = m_nextFrameId++;
        frame->vars.resetEmpty(fn ? &fn->layout : nullptr);  // emptied when its last call ended
        return frame;
    }
    ScriptThreadCall* pushFrame(ScriptFunction* fn) {  // a frame for fn on top
        ScriptThreadCall* frame = takeFrame(fn);
        stack.push();
        return frame;
    }
    ScriptThreadCall* leaveFunction(const ValuePtr& value);  // answers the frame on top then
    ValuePtr callScriptFunction(ScriptFunction* fn, const std::string& name, const ValueList* vals,
                                SVMFunctionCallType& callType);
    // A linked function of the top frame's file entered with argc values taken from argv.
    ScriptThreadCall* enterFunction(ScriptFunction* fn, const std::string& name, ValuePtr* argv,
                                    uint32_t argc, SVMFunctionCallType& callType);

    // A block's expression: its value (a name read), its truth (no value is false), or run for
    // its effect. Resolved trees run in place of the tree (Interpreter.cpp).
    ValuePtr evaluate(const ScriptAST* ast, ScriptThreadCall& f);
    bool test(const ScriptAST* ast, ScriptThreadCall& f);
    void execute(const ScriptAST* ast, ScriptThreadCall& f);
    ValuePtr value(const ResolvedExpr& e, const RNode& n, ScriptThreadCall& f, SVMFunctionCallType& callType);
    ValuePtr readName(const RNode& n, ScriptThreadCall& f);
    void writeName(const RNode& n, ScriptThreadCall& f, const ValuePtr& v);
    static const ValuePtr& ownerValue(const RNode& n, ScriptThreadCall& f);
    ValuePtr* nameSlot(const RNode& n, ScriptThreadCall& f);
    void resolve(Operand& o, ScriptThreadCall& f);
    ValuePtr call(const ResolvedExpr& e, const RNode& n, ScriptThreadCall& f, SVMFunctionCallType& callType);
    ValuePtr binary(const ResolvedExpr& e, const RNode& n, ScriptThreadCall& f);
    ValuePtr assign(const RNode& n, Operand& left, const ValuePtr& right, SVMFunctionCallType rightCall,
                    ScriptThreadCall& f);
    void storeReturn(ScriptThreadCall& caller, const ScriptThreadCall& callee, const ValuePtr& value);

    SlotHandle m_handle;  // none until a value takes one
    uint64_t m_nextFrameId = 1;
    bool m_abort = false;  // set inside a block; the stack is cleared after it
    std::vector<ValueList> m_argLists;                             // argument lists, one per nesting
    size_t m_argDepth = 0;
    std::vector<ValuePtr> m_temps;  // the temporaries of compiled blocks; emptied after each step
    int m_tempCount = 0;            // m_temps' size, at hand for every frame entered
    [[gnu::noinline]] void growTemps(int n) {
        if (m_tempCount >= n) return;
        m_temps.resize(static_cast<size_t>(n));
        m_tempCount = n;
    }
    ValueList m_flatArgs;           // a compiled built-in call's arguments
};

// The plain context: one frame without function, so calls go to the built-ins and names are its locals.
class ASTInput_Basic : public ScriptThread {
public:
    ASTInput_Basic() { addFunctionCall(nullptr, nullptr); }
};

}  // namespace SVM
