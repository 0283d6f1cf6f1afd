#include "script/ParseAST.h"

#include "host/core/Log.h"
#include "script/Trace.h"

namespace SVM {

namespace {

constexpr int NO_PRIORITY = -1;
constexpr int BEST_START = 999999;
constexpr size_t MESSAGE_TEXT_CAP = 200;  // expression text quoted in a log line

bool isLetter(char c) {
    unsigned char u = static_cast<unsigned char>(c);
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || u >= 0x80;  // UTF-8 letters stay in names
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

std::string quoteForLog(const std::string& s) {
    if (s.size() <= MESSAGE_TEXT_CAP) return s;
    return s.substr(0, MESSAGE_TEXT_CAP) + "...";
}

}  // namespace

const char* lexemTypeName(LexemType t) {
    switch (t) {
        case LexemType::Bad:
            return "Bad";
        case LexemType::Number:
            return "Number";
        case LexemType::Operation_AddTo:
            return "Operation_AddTo";
        case LexemType::Operation_Add:
            return "Operation_Add";
        case LexemType::Operation_SubTo:
            return "Operation_SubTo";
        case LexemType::Operation_Sub:
            return "Operation_Sub";
        case LexemType::Operation_MulTo:
            return "Operation_MulTo";
        case LexemType::Operation_Mul:
            return "Operation_Mul";
        case LexemType::Operation_DivTo:
            return "Operation_DivTo";
        case LexemType::Operation_Div:
            return "Operation_Div";
        case LexemType::Operation_Equals:
            return "Operation_Equals";
        case LexemType::Operation_Set:
            return "Operation_Set";
        case LexemType::Brace_Open:
            return "Brace_Open";
        case LexemType::Brace_Close:
            return "Brace_Close";
        case LexemType::Text:
            return "Text";
        case LexemType::FunctionCall:
            return "FunctionCall";
        case LexemType::Comma:
            return "Comma";
        case LexemType::QuotedText:
            return "QuotedText";
        case LexemType::Operation_Less:
            return "Operation_Less";
        case LexemType::Operation_More:
            return "Operation_More";
        case LexemType::Operation_LessEq:
            return "Operation_LessEq";
        case LexemType::Operation_MoreEq:
            return "Operation_MoreEq";
        case LexemType::Operation_And:
            return "Operation_And";
        case LexemType::Operation_Or:
            return "Operation_Or";
        case LexemType::Operation_NotEquals:
            return "Operation_NotEquals";
    }
    return "Bad";
}

bool isBinaryOperator(LexemType t) {
    int v = static_cast<int>(t);
    return (v >= 2 && v <= 11) || (v >= 18 && v <= 24);
}

std::string ParseAST::ASTLexem::ToString() const {
    return std::string("[") + lexemTypeName(type) + "] - '" + text + "'";
}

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

void ParseAST::lex(const std::string& src) {
    const std::string s = src + " ";
    const size_t n = s.size();
    auto add = [this](LexemType t, std::string text = {}) { lexems.push_back({t, std::move(text)}); };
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
                size_t close = s.find('"', i + 1);
                size_t end = close == std::string::npos ? n : close;
                std::string text = s.substr(i + 1, end - i - 1);
                trace("Quote: " + text);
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
            while (j < n && (isDigit(s[j]) || (s[j] == '.' && !dot))) {
                if (s[j] == '.') dot = true;
                ++j;
            }
            std::string text = s.substr(i, j - i);
            trace("Number: " + text);
            add(LexemType::Number, std::move(text));
            i = j;
            continue;
        }
        if (isLetter(c) || c == '$') {
            size_t j = i + 1;
            while (j < n && (isLetter(s[j]) || isDigit(s[j]) || s[j] == '_' || s[j] == '.')) ++j;
            add(LexemType::Text, s.substr(i, j - i));
            i = j;
            continue;
        }
        ++i;  // spaces, ';', ':', a lone '.', a leading '_' and anything unknown
    }
}

void ParseAST::foldNegatives() {
    // One pass that writes the folded list; it equals walking the list and removing in place.
    std::vector<ASTLexem> out;
    out.reserve(lexems.size());
    for (size_t j = 0; j < lexems.size(); ++j) {
        out.push_back(std::move(lexems[j]));
        const ASTLexem& at = out.back();
        bool callOpen = at.type == LexemType::Brace_Open && out.size() >= 2 &&
                        out[out.size() - 2].type == LexemType::Text;
        bool folds = at.isOperator() || at.type == LexemType::Comma || callOpen;
        if (folds && j + 2 < lexems.size() && lexems[j + 1].type == LexemType::Operation_Sub &&
            lexems[j + 2].type == LexemType::Number) {
            lexems[j + 2].text = "-" + lexems[j + 2].text;
            ++j;  // drop the minus
        }
    }
    lexems = std::move(out);
}

void ParseAST::markCalls() {
    for (size_t i = 0; i + 1 < lexems.size(); ++i)
        if (lexems[i].type == LexemType::Text && lexems[i + 1].type == LexemType::Brace_Open)
            lexems[i].type = LexemType::FunctionCall;
}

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
    if (s >= e) return false;

    m_scanned += e - s;
    if (m_scanned > BUILD_BUDGET) {
        m_tooDeep = true;
        return false;
    }
    int best = BEST_START;
    int root = -1;
    for (int i = s; i < e;) {
        const ASTLexem& l = lexems[static_cast<size_t>(i)];
        if (l.type == LexemType::Brace_Open) {
            int close = m_match[static_cast<size_t>(i)];
            i = (close < 0 || close >= e) ? e : close + 1;
            continue;
        }
        int pr = getPriority(l.type);
        if (pr == NO_PRIORITY)
            trace(std::string("ERROR priority not set for ") + lexemTypeName(l.type) + "!");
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
    for (int i = start; i <= last;) {
        if (i < last && isLex(i, LexemType::Brace_Open)) {
            int close = m_match[static_cast<size_t>(i)];
            i = (close < 0 || close >= last) ? last : close + 1;
            continue;
        }
        if (i == last || isLex(i, LexemType::Comma)) {
            out.children.emplace_back();
            if (!build(start, i, out.children.back(), depth + 1)) return false;
            start = i + 1;
        }
        ++i;
    }
    return true;
}

std::unique_ptr<ScriptAST> ParseAST::parseAST(const std::string& s, ScriptConstantResolver* resolver) {
    trace("parseAST: " + s + " " + "        !");
    ParseAST parser;
    parser.constantResolver = resolver;
    parser.lex(s);
    parser.foldNegatives();
    parser.markCalls();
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
