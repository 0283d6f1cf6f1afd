// A linked function's blocks compiled once into one flat list of instructions, which a thread
// runs in place of the trees. Each block's code ends in an instruction that counts the block and
// goes on to another block, so the budget of blocks per step, the waits and the ends of frames
// fall where the block-by-block run puts them. Values are computed in operands: a frame slot, a
// temporary of the block, or a fixed place (a static variable, a constant). Numbers take the
// short way; anything else goes through the same operations as the trees, in the same order.
// A block the compiler does not cover runs in full, as an unlinked block would.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "script/Lexer.h"
#include "script/ScriptHandles.h"
#include "script/ScriptValue.h"

namespace SVM {

class ScriptFunction;
struct RNode;

enum class FOp : uint8_t {
    // Block ends: count the block just run, then go on at block t (see FInsn).
    Next,         // t
    Branch,       // a true: t, else e
    BranchLess,   // a < b: t, else e (numbers; anything else as the operator gives it)
    BranchMore,
    BranchLessEq,
    BranchMoreEq,
    BranchEquals,
    BranchNotEquals,
    Full,         // block t runs in full, then the block loop looks again
    Call,         // enters node's function with argc values from temporary a; receiver: target
    Return,       // leaves the frame with a (none when absent)
    // Values: d = a op b, d a temporary or the variable assigned.
    Copy,    // d = a
    Add,     // the binary operators, lex saying which for the general way
    Sub,
    Mul,
    Div,
    Less,
    More,
    LessEq,
    MoreEq,
    Equals,
    NotEquals,
    And,
    Or,
    AddTo,      // d op= a on a slot or static d (node: the assignment)
    SubTo,
    MulTo,
    DivTo,
    LoadName,   // d = the name node (a path or "$" name), read now
    StoreName,  // the name target of node gets a; d (when set) the assignment's result
    Assign,     // node's compound assignment to the name target, with a; d the result
    Builtin,    // d = the built-in of node, with the argc values at argv
    Deref,      // d: a value that is a name becomes the name's value
    Bad,        // logs "TODO - " and the node's type; d gets no value
    // A Builtin once its built-in is known to be one a thread may do itself (FunctionTable.h);
    // arguments that are not plain, or another table, send it back to the built-in.
    ArrayGet,
    ArraySet,
    ArrayAppend,
    ArraySize
};

// Where an operand lives: base 0 the top frame's slots, 1 the thread's temporaries, 2 a fixed
// address (off is the address itself). The default is a fixed place holding no value.
struct FOperand {
    static constexpr uint8_t SLOTS = 0, TEMPS = 1, FIXED = 2;
    uintptr_t off = reinterpret_cast<uintptr_t>(&none());
    uint8_t base = FIXED;

    static FOperand make(uint8_t base, uintptr_t offset) {
        FOperand o;
        o.off = offset;
        o.base = base;
        return o;
    }
    static FOperand fixed(const ValuePtr& v) { return make(FIXED, reinterpret_cast<uintptr_t>(&v)); }
    static const ValuePtr& none() { return s_none; }  // no value; never written

private:
    static const ValuePtr s_none;
};

// One way a block end goes on: the block, the run of moves after it that is taken at once when the
// budget allows all of them, and the block after those.
struct FSide {
    const struct FInsn* pc = nullptr;  // the first instruction of block
    const struct FInsn* fusedPc = nullptr;
    int32_t block = -1;
    int32_t fusedBlock = -1;
    int32_t moves = 0;
    bool plain = false;  // block is in the frame (else the frame ends there)
};

struct FInsn {
    mutable FOp op = FOp::Bad;  // a Builtin becomes one of the array operations once it is known
    LexemType lex = LexemType::Bad;
    bool derefA = false;    // a may be a name made by an operation: its value is read first
    bool derefB = false;
    bool dVar = false;      // d is the variable assigned (a slot counts as created)
    bool derefOut = false;  // d: a value that is a name is read in turn (an argument's, a statement's)
    bool endsBlock = false;  // the block's last value: its end (t) follows at once, as the Next after it would
    bool unused = false;     // a statement's value: read for nothing (none and numbers need no place)
    uint16_t argc = 0;
    FOperand a, b, d;
    bool argsMoved = false;      // calls: the arguments are temporaries, theirs to take
    const FOperand* argv = nullptr;  // calls: where the arguments are, argc of them
    uint32_t argIndex = 0;       // calls: argv's place in the code's argument list
    mutable SlotHandle arrayHandle;        // built-ins done in place: the array handle last seen
    mutable ValueList* arrayList = nullptr;  // and its elements
    FSide t, e;  // block ends: where to go on (t when true or always, e when false)
    const RNode* node = nullptr;
    const RNode* target = nullptr;  // Call: the receiver of "name = f(...)"; compound ones: the name
};

struct FlatCode {
    static constexpr int MAX_TEMPS = 64;  // a block needing more runs in full

    std::vector<FInsn> code;     // never changed once compiled: block ends point into it
    std::vector<FOperand> args;  // the calls' arguments, each call's side by side
    std::vector<int32_t> entry;  // per block, its first instruction
    std::vector<const FInsn*> blockPc;  // the same as addresses
    FSide start;  // arriving at block 0 (the header): the moves from it on
    // Entering it: where each parameter goes in the new frame's slots (bytes from the first),
    // when every parameter has a slot (none is a static of the file).
    std::vector<uint32_t> parameterOffsets;
    uint32_t parameterCount = 0;  // parameterOffsets' size, at hand for every call
    bool parametersInSlots = false;
    int blocks = 0;
    int temps = 0;    // the temporaries its blocks use at most
    int compiled = 0;  // blocks with code of their own (the others run in full)
};

// Compiles fn's blocks (after its trees were resolved). Every block gets code.
std::unique_ptr<FlatCode> compileFunction(ScriptFunction& fn);

}  // namespace SVM
