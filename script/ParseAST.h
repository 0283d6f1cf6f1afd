// Expression tree builder: the lexemes of one expression text to a ScriptAST, lowest priority at the root.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "script/ASTInput.h"
#include "script/Lexer.h"
#include "script/ScriptValue.h"

namespace SVM {

// Answers enumeration labels as numbers while a file is parsed.
class ScriptConstantResolver {
public:
    virtual ~ScriptConstantResolver() = default;
    // kind comes in as String; a constant sets it to Float and answers the number as text.
    virtual std::string resolveConstant(const std::string& name, ValueType& kind) = 0;
};

struct ASTNode {
    LexemType type = LexemType::Bad;
    std::vector<ASTNode> children;  // binary operators: left, right; calls: one per argument
    float floatValue = 0;           // of a Number
    std::string stringValue;        // name of a Text, text of a QuotedText, name of a FunctionCall
};

class ResolvedExpr;

class ScriptAST {
public:
    ScriptAST();
    ~ScriptAST();

    std::unique_ptr<ASTNode> root;
    std::unique_ptr<ResolvedExpr> resolved;  // set when the file is linked: what threads run

    static const ValuePtr& NullVariable();  // the shared Float 0 standing in for a missing operand

    ValuePtr evaluateAST(ASTInput& p) const;
    static ValuePtr evaluateAST_r(const ASTNode& node, ASTInput& p, SVMFunctionCallType& callType);
    static const ValuePtr& resolveNullRref(const ValuePtr& v) { return v ? v : NullVariable(); }
    // A binary operator other than the assignments on two read operands (none stands for Float 0,
    // but two missing operands are equal).
    static ValuePtr applyOperator(LexemType op, const ValuePtr& left, const ValuePtr& right);
};

class ParseAST {
public:
    static constexpr int MAX_DEPTH = 2000;  // tree height; deeper expressions are refused, not recursed
    static constexpr long long BUILD_BUDGET = 20'000'000;  // lexemes scanned while building one tree

    using ASTLexem = SVM::ASTLexem;

    // The whole pipeline. Null (with a logged error) when the text gives no tree.
    static std::unique_ptr<ScriptAST> parseAST(const std::string& s, ScriptConstantResolver* resolver);

    static int getPriority(LexemType t);  // -1 without priority
    bool isMatchingBracesPair(int s, int e) const;
    bool isLex(int i, LexemType t) const;
    int countLexemsBetween(int opening, int closing, LexemType t) const;

    std::vector<ASTLexem> lexems;
    int p = 0;
    std::string curWord;
    ScriptConstantResolver* constantResolver = nullptr;

private:
    void matchBraces();
    bool build(int s, int e, ASTNode& out, int depth);
    bool buildCall(int root, int e, ASTNode& out, int depth);

    std::vector<int> m_match;  // index of the ")" that closes each "(", -1 when unclosed
    bool m_tooDeep = false;
    long long m_scanned = 0;  // against BUILD_BUDGET: long flat chains fail fast instead of slowly
};

}  // namespace SVM
