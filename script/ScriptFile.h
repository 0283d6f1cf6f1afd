// A parsed script file: enumerations, static variables and functions, each function a flat
// list of typed, linked blocks.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "script/ASTVariableList.h"
#include "script/ParseAST.h"

namespace SVM {

// clang-format off
#define SVM_BLOCK_TYPE_(X) \
    X(Unknown, 0) X(Bracket_Curly_Open, 1) X(Bracket_Curly_Close, 2) X(Operand, 3) \
    X(Operand_FunctionHeader, 4) X(Operand_If, 5) X(Operand_While, 6) X(Operand_For, 7) \
    X(Operand_Else, 8) X(Operand_ElseIf, 9) X(Operand_Generic, 10) X(Operand_StaticVariable, 11) \
    X(Operand_Return, 12) X(Label, 13) X(Operand_Goto, 14) X(EnumHeader, 15) \
    X(Break, 16) X(Continue, 17)
// clang-format on
HOST_ENUM(BlockType, int32_t, SVM_BLOCK_TYPE_)

// clang-format off
#define SVM_PARSE_RESULT_(X) \
    X(Ok, 0) X(GenericError, 1) X(NotSet, 2) X(MissingClosingCurlyBrace, 3) \
    X(MissingOpenCurlyBrace, 4) X(EndOfFileInsideQuote, 5) X(EnumHeaderMissingBrace, 6) X(UnexpectedEndOfFileInEnum, 7)
// clang-format on
HOST_ENUM(ParseResult, int32_t, SVM_PARSE_RESULT_)

std::string blockTypeName(BlockType t);
std::string parseResultName(ParseResult r);

class ScriptFile;
class ResolvedExpr;
struct FlatCode;

struct ScriptBlock {
    int indexInFunction = 0;
    int line = 0;  // source line (from 1) on which the block closed
    BlockType type = BlockType::Unknown;
    std::string buffer;                  // after typing: the text after the keyword
    int level = 0;                       // "{" carries the depth inside, "}" the depth outside
    std::unique_ptr<ScriptAST> ast;      // statement, condition, returned value, for condition
    ScriptBlock* jumpIfFalse = nullptr;  // links point into the same function
    ScriptBlock* alwaysJumpTowards = nullptr;
    std::unique_ptr<ScriptAST> ast_for_startOperand;
    std::unique_ptr<ScriptAST> ast_for_postOperation;
    ScriptBlock* myOwnerIf = nullptr;

    std::string ToString() const;  // "[Type; level] buffer"
};

struct ScriptFunctionArgument {
    std::string name;
    std::string type;  // the type word as written; nothing reads it
};

// Where a parameter's value goes when the function is entered: a static variable of the file
// (a parameter named like one writes it) or a slot of the new frame.
struct ParameterTarget {
    ASTVariableValue* staticVar = nullptr;
    int slot = -1;
};

class ScriptFunction {
public:
    ScriptFile* ownerFile = nullptr;                          // borrowed: the file owns its functions
    std::vector<ScriptBlock*> blocks;                         // borrowed from the file; the header first
    std::string name;                                         // empty when the header was malformed
    std::optional<std::vector<ScriptFunctionArgument>> args;  // absent without parameters
    VariableLayout layout;                          // the names its frames keep in slots; set when linked
    std::vector<ParameterTarget> parameterTargets;  // one per parameter; set when linked
    bool parametersInSlots = false;                 // no parameter is a static of the file
    std::unique_ptr<FlatCode> flat;                 // its blocks compiled; set when linked
    bool linked = false;                            // layout, parameter targets and code are set

    ScriptFunction();
    ~ScriptFunction();

    bool isBlockType(int i, BlockType t) const;
    ScriptBlock* getBlockOnlyIf(int i, BlockType t) const;
    const std::string& getFileName() const;
    void addArgument(const std::string& type, const std::string& argName);
    int argumentCount() const { return args ? static_cast<int>(args->size()) : 0; }
};

struct ScriptEnumValue {
    std::string label;
    int index = 0;
};

class ScriptEnum {
public:
    std::string label;  // not filled: the enumeration's own name is dropped
    std::vector<ScriptEnumValue> vals;

    void addValue(const std::string& l, int index);
    void addValue(const std::string& l) { addValue(l, getLastIndex() + 1); }
    int getLastIndex() const { return vals.empty() ? -1 : vals.back().index; }
    const ScriptEnumValue* findValue(const std::string& l) const;
};

class ScriptFile : public ScriptConstantResolver, public std::enable_shared_from_this<ScriptFile> {
public:
    std::vector<ScriptEnum> enums;
    std::vector<std::unique_ptr<ScriptBlock>> blocks;  // every block in source order
    std::vector<std::unique_ptr<ScriptFunction>> funcs;
    ASTVariableList staticVars;
    std::string fileName;
    const void* textAsset = nullptr;         // the packaged text it came from; not set here
    std::unique_ptr<ASTInput> parseContext;  // the context of parse-time values, kept with
                                             // the statics that may still name it

    ScriptFunction* findFunction(const std::string& name) const;  // first of that exact name
    std::string resolveConstant(const std::string& s, ValueType& vt) override;
    ScriptBlock* addBlock(BlockType type, const std::string& text, int line, int level);
    bool isBlock(int i, BlockType type) const;
    void printStaticVariablesList() const;
    bool assertStaticVariable(const std::string& name, float expected) const {
        return staticVars.assertVariable(name, expected);
    }
    bool assertStaticVariable(const std::string& name, const std::string& expected) const {
        return staticVars.assertVariable(name, expected);
    }

    void indexEnums();      // after the enumerations are read
    void indexFunctions();  // after the headers are read

private:
    std::unordered_map<std::string, int> m_enumLabels;  // first enumeration holding a label wins
    std::unordered_map<std::string, ScriptFunction*> m_functionsByName;
};

}  // namespace SVM
