/*
 * Turns one expression text into a tree by splitting it again and again at its loosest operator.
 * parseAST lexes the text, folds negatives, marks calls and pairs the braces; then build takes the
 * lowest-priority lexeme of a range as root and recurses into the parts beside it, while buildCall
 * does so for each argument of a call. Ranges are half-open index pairs into the one lexeme list.
 * Depth and scanned lexemes are both limited, and a failure anywhere drops the whole tree.
 */
#include "script/ParseAST.h"

#include "host/core/Log.h"
#include "script/Trace.h"

namespace SVM {

namespace {

constexpr int NO_PRIORITY = -1;
// Above the highest priority, 10000, so the first lexeme looked at becomes the root for the time
// being.
constexpr int BEST_START = 999999;
constexpr size_t MESSAGE_TEXT_CAP = 200;  // expression text quoted in a log line

std::string quoteForLog(const std::string& s) {
    if (s.size() <= MESSAGE_TEXT_CAP) return s;
    return s.substr(0, MESSAGE_TEXT_CAP) + "...";
}

}  // namespace

// A lower number binds looser and ends nearer the root: in 1+2*3 the Add (1000) wins over the Mul
// (5000) and the numbers (10000), giving 1+(2*3).
int ParseAST::getPriority(LexemType t) {
    switch (t) {
        case LexemType::Number:
        case LexemType::Text:
        case LexemType::QuotedText:
            return 10000;
        case LexemType::FunctionCall:
            return 9000;
        case LexemType::Operation_Mul:
        case LexemType::Operation_Div:
            return 5000;
        case LexemType::Operation_Add:
        case LexemType::Operation_Sub:
            return 1000;
        case LexemType::Operation_AddTo:
        case LexemType::Operation_SubTo:
        case LexemType::Operation_MulTo:
        case LexemType::Operation_DivTo:
        case LexemType::Operation_Equals:
        case LexemType::Operation_Set:
        case LexemType::Operation_Less:
        case LexemType::Operation_More:
        case LexemType::Operation_LessEq:
        case LexemType::Operation_MoreEq:
        case LexemType::Operation_NotEquals:
            return 500;
        case LexemType::Operation_And:
        case LexemType::Operation_Or:
            return 400;
        default:
            return NO_PRIORITY;
    }
}

bool ParseAST::isLex(int i, LexemType t) const {
    return i >= 0 && i < static_cast<int>(lexems.size()) && lexems[static_cast<size_t>(i)].type == t;
}

bool ParseAST::isMatchingBracesPair(int s, int e) const {
    if (!isLex(s, LexemType::Brace_Open) || !isLex(e, LexemType::Brace_Close)) return false;
    // The table is there once matchBraces has run; before that the depth count below decides. In
    // (1)+(2) the first brace closes at 2, not 6, so the outer two are no pair.
    if (static_cast<size_t>(s) < m_match.size()) return m_match[static_cast<size_t>(s)] == e;
    int depth = 0;
    for (int i = s; i <= e; ++i) {
        if (isLex(i, LexemType::Brace_Open)) ++depth;
        if (isLex(i, LexemType::Brace_Close) && --depth == 0) return i == e;
    }
    return false;
}

int ParseAST::countLexemsBetween(int opening, int closing, LexemType t) const {
    int n = 0;
    for (int i = opening; i < closing; ++i)
        if (isLex(i, t)) ++n;
    return n;
}

// A stack pairs a closing brace with the latest open one. For ((1) entry 1 gets 3 and entry 0
// stays -1; a closing brace with nothing open is passed over.
void ParseAST::matchBraces() {
    m_match.assign(lexems.size(), -1);
    std::vector<int> open;
    for (size_t i = 0; i < lexems.size(); ++i) {
        if (lexems[i].type == LexemType::Brace_Open) {
            open.push_back(static_cast<int>(i));
        } else if (lexems[i].type == LexemType::Brace_Close && !open.empty()) {
            m_match[static_cast<size_t>(open.back())] = static_cast<int>(i);
            open.pop_back();
        }
    }
}

bool ParseAST::build(int s, int e, ASTNode& out, int depth) {
    if (depth > MAX_DEPTH) {
        m_tooDeep = true;
        return false;
    }
    // Enclosing pairs go, however many there are: ((1+2)) is 1+2.
    while (e - s >= 2 && isMatchingBracesPair(s, e - 1)) {
        ++s;
        --e;
    }
    // An empty range, as on the right of 1+, fails the whole expression.
    if (s >= e) return false;

    // Each level scans its range again. A flat chain of 100,000 lexemes passes the budget after
    // about 200 levels, long before MAX_DEPTH stops it.
    m_scanned += e - s;
    if (m_scanned > BUILD_BUDGET) {
        m_tooDeep = true;
        return false;
    }
    int best = BEST_START;
    int root = -1;
    for (int i = s; i < e;) {
        const ASTLexem& l = lexems[static_cast<size_t>(i)];
        // A braced group is skipped whole so its operators can't become the root here; an unclosed
        // one takes the rest of the range.
        if (l.type == LexemType::Brace_Open) {
            int close = m_match[static_cast<size_t>(i)];
            i = (close < 0 || close >= e) ? e : close + 1;
            continue;
        }
        int pr = getPriority(l.type);
        if (pr == NO_PRIORITY)
            traceWith(
                [&] { return std::string("ERROR priority not set for ") + lexemTypeName(l.type) + "!"; });
        // Strictly lower, so the leftmost of equals wins: a = b = c becomes a = (b = c). A lexeme
        // without priority has -1 and beats the others.
        if (pr < best) {
            best = pr;
            root = i;
        }
        ++i;
    }
    if (root < 0) return false;

    const ASTLexem& r = lexems[static_cast<size_t>(root)];
    out.type = r.type;
    switch (r.type) {
        case LexemType::Number:
            out.floatValue = readNumberText(r.text).value_or(0.0f);
            return true;
        case LexemType::QuotedText:
            out.stringValue = r.text;
            return true;
        case LexemType::Text: {
            out.stringValue = r.text;
            if (constantResolver) {
                ValueType kind = ValueType::String;
                std::string answer = constantResolver->resolveConstant(r.text, kind);
                // A constant becomes a plain Number node here, so the linker can fold it like a
                // literal.
                if (kind == ValueType::Float) {
                    out.type = LexemType::Number;
                    out.floatValue = readNumberText(answer).value_or(0.0f);
                    out.stringValue.clear();
                } else {
                    out.stringValue = answer;
                }
            }
            return true;
        }
        case LexemType::FunctionCall:
            return buildCall(root, e, out, depth);
        default:
            break;
    }
    if (!isBinaryOperator(r.type)) return true;  // a stray ")" or ",": the evaluator reports it
    out.children.resize(2);
    if (r.type == LexemType::Operation_Sub && root == s) {
        // Nothing on the left of a minus: it negates (0 - right).
        out.children[0].type = LexemType::Number;
        out.children[0].floatValue = 0;
    } else if (!build(s, root, out.children[0], depth + 1)) {
        return false;
    }
    return build(root + 1, e, out.children[1], depth + 1);
}

bool ParseAST::buildCall(int root, int e, ASTNode& out, int depth) {
    out.stringValue = lexems[static_cast<size_t>(root)].text;
    int open = root + 1;
    if (!isLex(open, LexemType::Brace_Open))
        trace("Error, there should be an open brace after function call node");
    if (!isLex(e - 1, LexemType::Brace_Close))
        trace("Error, there should be an close brace at the end of function call node");
    trace("Parsing function call!");
    int last = e - 1;
    if (open + 1 >= last) return true;  // f() has no arguments
    int start = open + 1;
    // Splits at the commas outside nested braces. In f(a, g(b, c)) the brace at 5 jumps to 10, so
    // the arguments are the ranges 2 to 3 and 4 to 10, ends excluded.
    for (int i = start; i <= last;) {
        if (i < last && isLex(i, LexemType::Brace_Open)) {
            int close = m_match[static_cast<size_t>(i)];
            i = (close < 0 || close >= last) ? last : close + 1;
            continue;
        }
        if (i == last || isLex(i, LexemType::Comma)) {
            out.children.emplace_back();
            // An empty argument, as in f(1,), gives an empty range and fails the expression.
            if (!build(start, i, out.children.back(), depth + 1)) return false;
            start = i + 1;
        }
        ++i;
    }
    return true;
}

std::unique_ptr<ScriptAST> ParseAST::parseAST(const std::string& s, ScriptConstantResolver* resolver) {
    traceWith([&] { return std::string("parseAST: ") + s + " " + "        !"; });
    ParseAST parser;
    parser.constantResolver = resolver;
    parser.lexems = Lexer::lex(s);
    Lexer::foldNegatives(parser.lexems);
    Lexer::markCalls(parser.lexems);
    // Must follow the two passes above: it stores positions in lexems, and joining a minus to its
    // number shifts them.
    parser.matchBraces();
    auto ast = std::make_unique<ScriptAST>();
    ast->root = std::make_unique<ASTNode>();
    if (parser.build(0, static_cast<int>(parser.lexems.size()), *ast->root, 0)) return ast;
    if (parser.m_tooDeep)
        host::Log::error("parseAST: expression nested deeper than " + std::to_string(MAX_DEPTH) +
                         " or too long: " + quoteForLog(s));
    else
        host::Log::error("parseAST: no expression can be built from '" + quoteForLog(s) + "'");
    return nullptr;
}

}  // namespace SVM
