// Expression lexer: one expression text to lexemes, with negative number literals folded and
// function calls marked. The tree builder (ParseAST) works on its output.
#pragma once

#include <string>
#include <vector>

#include "host/core/EnumTable.h"

namespace SVM {

// The kind of a lexeme and of a tree node.
// clang-format off
#define SVM_LEXEM_TYPE_(X) \
    X(Bad, 0) X(Number, 1) X(Operation_AddTo, 2) X(Operation_Add, 3) \
    X(Operation_SubTo, 4) X(Operation_Sub, 5) X(Operation_MulTo, 6) X(Operation_Mul, 7) \
    X(Operation_DivTo, 8) X(Operation_Div, 9) X(Operation_Equals, 10) X(Operation_Set, 11) \
    X(Brace_Open, 12) X(Brace_Close, 13) X(Text, 14) X(FunctionCall, 15) \
    X(Comma, 16) X(QuotedText, 17) X(Operation_Less, 18) X(Operation_More, 19) \
    X(Operation_LessEq, 20) X(Operation_MoreEq, 21) X(Operation_And, 22) X(Operation_Or, 23) \
    X(Operation_NotEquals, 24)
// clang-format on
HOST_ENUM(LexemType, int32_t, SVM_LEXEM_TYPE_)

std::string lexemTypeName(LexemType t);  // "Number", "Operation_Add", ...
bool isBinaryOperator(LexemType t);      // types 2 to 11 and 18 to 24
bool isAssignmentOperator(LexemType t);  // =, +=, -=, *=, /=

struct ASTLexem {
    LexemType type = LexemType::Bad;
    std::string text;              // of Number, Text, FunctionCall, QuotedText
    std::string ToString() const;  // "[Type] - 'text'"
    bool isOperator() const { return isBinaryOperator(type); }
};

class Lexer {
public:
    // Lexemes of s (read with a space appended); unknown characters are skipped.
    static std::vector<ASTLexem> lex(const std::string& s);
    // "-" directly after an operator, a comma or a call's "(" joins the number literal after it.
    static void foldNegatives(std::vector<ASTLexem>& lexems);
    // A name directly followed by "(" becomes a call.
    static void markCalls(std::vector<ASTLexem>& lexems);
};

}  // namespace SVM
