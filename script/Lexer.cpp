/*
 * Turns script text into a flat list of lexems and reworks that list in place. The scan looks at
 * most one character ahead to choose an operator and drops what it doesn't know without an error.
 * The two later passes depend on order: foldNegatives knows a call's bracket by the Text before
 * it, so it has to run before markCalls, which retypes that Text as FunctionCall.
 */
#include "script/Lexer.h"

#include "script/Trace.h"

namespace SVM {

namespace {

bool isLetter(char c) {
    // Plain char may be signed, and a UTF-8 byte would then be negative and fail the test against
    // 0x80.
    unsigned char u = static_cast<unsigned char>(c);
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || u >= 0x80;  // UTF-8 letters stay in names
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

}  // namespace

std::string lexemTypeName(LexemType t) {
    return host::enumName(t);
}

bool isBinaryOperator(LexemType t) {
    int v = static_cast<int>(t);
    // These ranges are positions in LexemType: inserting or moving an enumerator there means
    // changing them here.
    return (v >= 2 && v <= 11) || (v >= 18 && v <= 24);
}

// ScriptThread::binary leaves the left side of these unread, as the name to store to. A compound
// operator added here also needs its own case in compound(), which divides for whatever it doesn't
// test for.
bool isAssignmentOperator(LexemType t) {
    return t == LexemType::Operation_Set || t == LexemType::Operation_AddTo || t == LexemType::Operation_SubTo ||
           t == LexemType::Operation_MulTo || t == LexemType::Operation_DivTo;
}

std::string ASTLexem::ToString() const {
    return "[" + lexemTypeName(type) + "] - '" + text + "'";
}

// Each branch moves i forward, so the loop ends. "x+=1.5" gives Text x, Operation_AddTo, Number
// 1.5; an empty source gives an empty list.
std::vector<ASTLexem> Lexer::lex(const std::string& src) {
    std::vector<ASTLexem> lexems;
    const std::string s = src + " ";
    const size_t n = s.size();
    auto add = [&lexems](LexemType t, std::string text = {}) { lexems.push_back({t, std::move(text)}); };
    size_t i = 0;
    while (i < n) {
        char c = s[i];
        char next = i + 1 < n ? s[i + 1] : '\0';
        switch (c) {
            case '(':
                add(LexemType::Brace_Open);
                ++i;
                continue;
            case ')':
                add(LexemType::Brace_Close);
                ++i;
                continue;
            case ',':
                add(LexemType::Comma);
                ++i;
                continue;
            case '<':
            case '>':
            case '+':
            case '-':
            case '*':
            case '/':
            case '=': {
                // The longer operator wins: "===" gives Operation_Equals, then Operation_Set.
                bool eq = next == '=';
                LexemType t = LexemType::Bad;
                switch (c) {
                    case '<':
                        t = eq ? LexemType::Operation_LessEq : LexemType::Operation_Less;
                        break;
                    case '>':
                        t = eq ? LexemType::Operation_MoreEq : LexemType::Operation_More;
                        break;
                    case '+':
                        t = eq ? LexemType::Operation_AddTo : LexemType::Operation_Add;
                        break;
                    case '-':
                        t = eq ? LexemType::Operation_SubTo : LexemType::Operation_Sub;
                        break;
                    case '*':
                        t = eq ? LexemType::Operation_MulTo : LexemType::Operation_Mul;
                        break;
                    case '/':
                        t = eq ? LexemType::Operation_DivTo : LexemType::Operation_Div;
                        break;
                    default:
                        t = eq ? LexemType::Operation_Equals : LexemType::Operation_Set;
                        break;
                }
                add(t);
                i += eq ? 2 : 1;
                continue;
            }
            case '!':
                if (next == '=') {
                    add(LexemType::Operation_NotEquals);
                    i += 2;
                } else {
                    ++i;
                }
                continue;
            case '|':
                if (next == '|') {
                    add(LexemType::Operation_Or);
                    i += 2;
                } else {
                    ++i;
                }
                continue;
            case '&':
                if (next == '&') {
                    add(LexemType::Operation_And);
                    i += 2;
                } else {
                    ++i;
                }
                continue;
            case '"': {
                // The next quote mark ends the text, as there is no escape for one inside it;
                // without a closing mark the text takes all that is left.
                size_t close = s.find('"', i + 1);
                size_t end = close == std::string::npos ? n : close;
                std::string text = s.substr(i + 1, end - i - 1);
                // Traced before the move below, which gives the text away.
                traceWith([&] { return std::string("Quote: ") + text; });
                add(LexemType::QuotedText, std::move(text));
                i = close == std::string::npos ? n : close + 1;
                continue;
            }
            default:
                break;
        }
        if (isDigit(c)) {
            size_t j = i + 1;
            bool dot = false;
            // A second dot ends the number: "1.2.3" gives 1.2 and 3. A sign is not taken here but
            // left to foldNegatives.
            while (j < n && (isDigit(s[j]) || (s[j] == '.' && !dot))) {
                if (s[j] == '.') dot = true;
                ++j;
            }
            std::string text = s.substr(i, j - i);
            traceWith([&] { return std::string("Number: ") + text; });
            add(LexemType::Number, std::move(text));
            i = j;
            continue;
        }
        // Digits, '_' and '.' count only after the first character, so a path such as "a.b1" stays
        // one lexem, while '$' can only start a name: "a$b" gives a and $b.
        if (isLetter(c) || c == '$') {
            size_t j = i + 1;
            while (j < n && (isLetter(s[j]) || isDigit(s[j]) || s[j] == '_' || s[j] == '.')) ++j;
            add(LexemType::Text, s.substr(i, j - i));
            i = j;
            continue;
        }
        ++i;  // spaces, ';', ':', a lone '.', a leading '_' and anything unknown
    }
    return lexems;
}

// Joins a minus to the number after it where no left operand can stand: "f(1,-2)" ends up with the
// Number -2, while "f(3-2)" keeps its subtraction because a Number comes before the minus. A minus
// that opens the list stays separate.
void Lexer::foldNegatives(std::vector<ASTLexem>& lexems) {
    // One pass that writes the folded list; it equals walking the list and removing in place.
    std::vector<ASTLexem> out;
    out.reserve(lexems.size());
    for (size_t j = 0; j < lexems.size(); ++j) {
        out.push_back(std::move(lexems[j]));
        // Read from out, since lexems[j] has just been moved from.
        const ASTLexem& at = out.back();
        bool callOpen = at.type == LexemType::Brace_Open && out.size() >= 2 &&
                        out[out.size() - 2].type == LexemType::Text;
        bool folds = at.isOperator() || at.type == LexemType::Comma || callOpen;
        if (folds && j + 2 < lexems.size() && lexems[j + 1].type == LexemType::Operation_Sub &&
            lexems[j + 2].type == LexemType::Number) {
            // Changed ahead of the walk; the next round moves the signed number to out.
            lexems[j + 2].text = "-" + lexems[j + 2].text;
            ++j;  // drop the minus
        }
    }
    lexems = std::move(out);
}

void Lexer::markCalls(std::vector<ASTLexem>& lexems) {
    // Written as i + 1 < size because size() - 1 would wrap on an empty list. Spaces leave no
    // lexem, so "f (1)" is a call too.
    for (size_t i = 0; i + 1 < lexems.size(); ++i)
        if (lexems[i].type == LexemType::Text && lexems[i + 1].type == LexemType::Brace_Open)
            lexems[i].type = LexemType::FunctionCall;
}

}  // namespace SVM
