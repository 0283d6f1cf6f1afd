/*
 * Turns script text into a ScriptFile by passes over one flat list of blocks. parseText cuts the
 * text at braces, semicolons and colons, checks the brace balance, types the blocks, collects
 * enums, rejoins for headers, builds expression trees, groups blocks into functions and links the
 * jumps. parseFile only finds the text, through the script sources in force, and hands it on. The
 * passes share the parser's fields and the half-built outFile, so their order matters and a parser
 * handles one text at a time. When parseText rejects a text, the reason is in lastParseResult.
 */
#include "script/ScriptParser.h"

#include <algorithm>

#include "host/core/Files.h"
#include "host/core/Log.h"
#include "host/core/Paths.h"
#include "host/core/Text.h"
#include "script/FunctionTable.h"
#include "script/ResolvedExpr.h"
#include "script/Trace.h"

namespace SVM {

namespace {

std::string g_scriptRoot;
std::function<std::string(const std::string&)> g_packagedReader;

// Without the content manager: plain files under the script root, nothing else.
class BuiltInSources final : public ScriptSources {
public:
    std::optional<std::string> readDeviceFile(const std::string& path) override {
        std::optional<std::string> full = host::Paths::resolveUnder(scriptRoot(), path);
        if (!full) {
            // A web address is not a device path, so it fails here without a warning; parseFile
            // goes on to try it as an archive entry.
            if (!path.empty() && !host::text::startsWith(path, "http"))
                host::Log::warning("ScriptParser::parseFile: " + path +
                                   " is not a path under the script folder");
            return std::nullopt;
        }
        // A missing file is not logged: parseFile takes the empty result as its cue to try the
        // other sources.
        if (!host::Files::isFile(*full)) return std::nullopt;
        std::optional<std::string> text = host::Files::readText(*full, ScriptParser::MAX_FILE_BYTES);
        if (!text) host::Log::error("ScriptParser::parseFile: can't read " + path + " (at most 1 MiB)");
        return text;
    }
    std::optional<std::string> fetchArchiveEntry(const std::string&, const std::string&) override {
        return std::nullopt;
    }
    std::string readAllText(const std::string& fileName) override {
        return g_packagedReader ? g_packagedReader(fileName) : std::string();
    }
};

BuiltInSources g_builtInSources;
// Not owned: whoever sets it must keep the object alive until it is replaced or set back to null,
// which selects the built-in sources.
ScriptSources* g_sources = nullptr;

ScriptSources& sources() {
    return g_sources ? *g_sources : g_builtInSources;
}

// The evaluation context of expressions run while a file is parsed (static initial values).
// The file owns it, so names it hands out stay readable as long as the statics that hold them.
class CompileContext final : public ASTInput {
public:
    explicit CompileContext(ScriptFile& file) : m_file(file) {}

    // No thread runs during a parse, so the built-in gets null as its first argument. callType
    // stays Failed unless the table knows the name; functions written in the script are not looked
    // up here.
    ValuePtr runFunctionCall(const std::string& name, const ValueList* vals,
                             SVMFunctionCallType& callType) override {
        host::Log::warning("Compile time function call to " + name);
        callType = SVMFunctionCallType::Failed;
        FunctionTable* table = functionTable();
        if (!table) return nullptr;
        bool found = false;
        ValuePtr v = table->callFunction(nullptr, name, vals, found);
        if (found) callType = SVMFunctionCallType::BuiltInFunction;
        return v;
    }
    // Initial values write to and read from the file's own statics, so a static can use one set
    // earlier in the file.
    void setVariable(const std::string& name, const ValuePtr& value) override {
        m_file.staticVars.setVariableInternal(name, value);
    }
    ValuePtr getVariable(const std::string& name) override {
        return m_file.staticVars.getVariableInternal(name);
    }
    ValuePtr resolveVariable(const ValuePtr& v) override { return v; }
    void setDelayedReturnTarget(const ValuePtr&) override {
        host::Log::error("setDelayedReturnTarget for ScriptParser is Not supported.");
    }

private:
    ScriptFile& m_file;
};

bool isLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

std::string trimSpaces(const std::string& t, const char* chars = " ") {
    size_t b = t.find_first_not_of(chars);
    if (b == std::string::npos) return "";
    size_t e = t.find_last_not_of(chars);
    return t.substr(b, e - b + 1);
}

std::string trimEnd(const std::string& t, const char* chars) {
    size_t e = t.find_last_not_of(chars);
    return e == std::string::npos ? "" : t.substr(0, e + 1);
}

// "a;;b" gives "a", "" and "b", and an empty text gives one empty part. processBlock relies on
// this when it counts the three parts of a for header.
std::vector<std::string> splitKeepEmpty(const std::string& t, char sep) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        size_t at = t.find(sep, start);
        if (at == std::string::npos) {
            parts.push_back(t.substr(start));
            return parts;
        }
        parts.push_back(t.substr(start, at - start));
        start = at + 1;
    }
}

// Words of a function header: "(", ")" and "," alone, names of letters, digits and "_".
struct ParseUtil {
    explicit ParseUtil(const std::string& text, size_t from = 0) : s(text), p(from) {}

    // A reference, so the text must outlive the reader.
    const std::string& s;
    size_t p = 0;
    std::string w;

    bool atEnd() {
        while (p < s.size() && s[p] == ' ') ++p;
        return p >= s.size();
    }
    // Returns the next word, or an empty string at the end. The result refers to w, which the next
    // read or peek overwrites, so callers copy what they keep. Characters that can't start a word
    // are skipped: "2nd" reads as "nd".
    const std::string& read() {
        w.clear();
        while (p < s.size()) {
            char c = s[p];
            if (c == ' ') {
                ++p;
            } else if (c == '(' || c == ')' || c == ',') {
                w = std::string(1, c);
                ++p;
                return w;
            } else if (isLetter(c)) {
                size_t b = p;
                while (p < s.size() && (isLetter(s[p]) || isDigit(s[p]) || s[p] == '_')) ++p;
                w = s.substr(b, p - b);
                return w;
            } else {
                ++p;
            }
        }
        return w;
    }
    std::string peek() {
        size_t keep = p;
        std::string r = read();
        p = keep;
        return r;
    }
};

bool isLoopHeader(const ScriptBlock* b) {
    return b && (b->type == BlockType::Operand_While || b->type == BlockType::Operand_For);
}

}  // namespace

void setScriptSources(ScriptSources* s) {
    g_sources = s;
}
void setPackagedScriptReader(std::function<std::string(const std::string&)> reader) {
    g_packagedReader = std::move(reader);
}
void setScriptRoot(std::string folder) {
    g_scriptRoot = std::move(folder);
}
std::string scriptRoot() {
    return g_scriptRoot.empty() ? host::Paths::dataFolder() : g_scriptRoot;
}

// Compares while skipping spaces in both texts, and sets after to the index just past the match,
// or -1 on failure. "else  if (x" matches "else if(" with after at 10, the "x". With
// bRequireSpaceAfter the match must be followed by a space or the end of the text, so "returned"
// is not taken for "return" but a bare "else" is accepted.
bool ScriptParser::startsWithIgnoreSpaces(const std::string& txt, const std::string& match, int& after,
                                          bool bRequireSpaceAfter) {
    after = -1;
    size_t i = 0;
    for (size_t j = 0; j < match.size(); ++j) {
        if (match[j] == ' ') continue;
        while (i < txt.size() && txt[i] == ' ') ++i;
        if (i >= txt.size() || txt[i] != match[j]) return false;
        ++i;
    }
    if (bRequireSpaceAfter && i < txt.size() && txt[i] != ' ') return false;
    after = static_cast<int>(i);
    return true;
}

// Turns the collected text into a block and empties the buffer. Blank text makes no block, so a
// lone ";" leaves no trace in the list. The stored line is where the statement ended, not where it
// began.
void ScriptParser::endBufferParse(BlockType type) {
    if (buffer.empty()) return;
    for (char& c : buffer)
        if (c == '\t' || c == '\r' || c == '\n') c = ' ';
    std::string text = trimSpaces(buffer);
    buffer.clear();
    if (text.empty()) return;
    traceWith(
        [&] { return std::string("Parsed buffer [[[") + text + "]]] at line " + std::to_string(lineIndex); });
    outFile->addBlock(type, text, lineIndex, level);
}

// Scans the text once, collecting characters in buffer until a brace, ";" or ":" outside quotes
// ends the block. Returns false only for a quote that is never closed.
bool ScriptParser::split() {
    bool inQuote = false;
    int quoteLine = 0;
    const size_t n = s.size();
    for (pos = 0; pos < n; ++pos) {
        char c = s[pos];
        if (c == '"') {
            inQuote = !inQuote;
            quoteLine = lineIndex;
        }
        if (inQuote) {
            // A line break inside quotes counts as a line but does not become part of the text.
            if (c == '\n')
                ++lineIndex;
            else
                buffer.push_back(c);
            continue;
        }
        if (c == '/' && pos + 1 < n && (s[pos + 1] == '/' || s[pos + 1] == '*')) {
            size_t end;
            if (s[pos + 1] == '/') {
                end = s.find('\n', pos);
                end = end == std::string::npos ? n : end + 1;
            } else {
                // Searched from the comment's own "/", so "/*/" is already a whole comment.
                end = s.find("*/", pos);
                end = end == std::string::npos ? n : end + 2;
            }
            // Line breaks inside the skipped comment still count, or the lines of later blocks and
            // errors would be too low.
            for (size_t k = pos; k < end; ++k)
                if (s[k] == '\n') ++lineIndex;
            // The loop's own ++pos then lands on the first character after the comment.
            pos = end - 1;
            traceWith([&] {
                return std::string("Parsed comment and now we are at ") + std::to_string(lineIndex) +
                       " line.";
            });
            continue;
        }
        switch (c) {
            case '{':
                endBufferParse(BlockType::Operand);
                traceWith([&] { return std::string("Parsed { at line ") + std::to_string(lineIndex); });
                // Raised before the block is added and lowered before the closing one is, so a
                // function's "{" has level 1 and its "}" level 0. typeBlocks relies on level 0
                // meaning outside any braces.
                ++level;
                outFile->addBlock(BlockType::Bracket_Curly_Open, "", lineIndex, level);
                break;
            case '}':
                endBufferParse(BlockType::Operand);
                traceWith([&] { return std::string("Parsed } at line ") + std::to_string(lineIndex); });
                --level;
                outFile->addBlock(BlockType::Bracket_Curly_Close, "", lineIndex, level);
                break;
            case '\n':
                ++lineIndex;
                break;
            case ';':
                endBufferParse(BlockType::Operand);
                break;
            case ':':
                endBufferParse(BlockType::Label);
                break;
            default:
                buffer.push_back(c);
                break;
        }
    }
    if (inQuote) {
        lastParseResult = ParseResult::EndOfFileInsideQuote;
        // The last quote seen is the one left open, so this is the line it opened on.
        lastErrorLine = quoteLine;
        return false;
    }
    // Text after the last separator still becomes a block, even without its ";".
    endBufferParse(BlockType::Operand);
    return true;
}

// Decides what each plain block is and strips the keyword from its buffer, so that "while (i < 3)"
// becomes Operand_While with "i < 3". Labels and braces already have their type from split and are
// passed over.
void ScriptParser::typeBlocks() {
    struct Keyword {
        const char* text;
        BlockType type;
        bool requireSpace;
    };
    // The first match wins, so "else if(" must stand before "else", which would also match it and
    // leave the condition behind as text.
    static const Keyword keywords[] = {
        {"return", BlockType::Operand_Return, true}, {"break", BlockType::Break, true},
        {"continue", BlockType::Continue, true},     {"goto", BlockType::Operand_Goto, true},
        {"if(", BlockType::Operand_If, false},       {"else if(", BlockType::Operand_ElseIf, false},
        {"else", BlockType::Operand_Else, true},     {"while(", BlockType::Operand_While, false},
        {"for(", BlockType::Operand_For, false},
    };
    for (auto& bp : outFile->blocks) {
        ScriptBlock& b = *bp;
        if (b.type != BlockType::Operand) continue;
        if (host::text::startsWith(b.buffer, "enum")) {
            b.type = BlockType::EnumHeader;
            continue;
        }
        if (b.level == 0) {
            b.type = host::text::startsWith(b.buffer, "static") ? BlockType::Operand_StaticVariable
                                                                : BlockType::Operand_FunctionHeader;
            continue;
        }
        b.type = BlockType::Operand_Generic;
        for (const Keyword& k : keywords) {
            int after = -1;
            if (!startsWithIgnoreSpaces(b.buffer, k.text, after, k.requireSpace)) continue;
            b.type = k.type;
            std::string rest = trimEnd(b.buffer.substr(static_cast<size_t>(after)), " \t\n");
            bool closesKeyword = k.type == BlockType::Operand_If || k.type == BlockType::Operand_ElseIf ||
                                 k.type == BlockType::Operand_While;
            // The opening parenthesis went with the keyword, so its partner goes here. A for
            // header keeps its own for now, because the ")" sits in a later block until
            // joinForHeaders runs.
            if (closesKeyword && !rest.empty() && rest.back() == ')') rest.pop_back();
            b.buffer = rest;
            break;
        }
    }
}

// Reads the labels between the braces after each enum header; "A, B" in one block gives two
// values, and empty pieces, as after a trailing comma, are dropped. A missing brace fails the
// whole parse, with the header's line as the error line.
bool ScriptParser::readEnums() {
    auto& blocks = outFile->blocks;
    for (size_t i = 0; i < blocks.size(); ++i) {
        if (blocks[i]->type != BlockType::EnumHeader) continue;
        ParseUtil name{blocks[i]->buffer, 4};
        name.read();  // the enumeration's own name is not kept
        outFile->enums.emplace_back();
        ScriptEnum& e = outFile->enums.back();
        if (i + 1 >= blocks.size() || blocks[i + 1]->type != BlockType::Bracket_Curly_Open) {
            host::Log::warning("There should be an opening brace directly after enum header");
            lastParseResult = ParseResult::EnumHeaderMissingBrace;
            lastErrorLine = blocks[i]->line;
            return false;
        }
        size_t k = i + 2;
        for (; k < blocks.size() && blocks[k]->type != BlockType::Bracket_Curly_Close; ++k) {
            for (const std::string& piece : splitKeepEmpty(blocks[k]->buffer, ',')) {
                std::string label = trimSpaces(piece, " \t");
                if (!label.empty()) e.addValue(label);
            }
        }
        if (k >= blocks.size()) {
            host::Log::warning("Unexpected end of file found in enum");
            lastParseResult = ParseResult::UnexpectedEndOfFileInEnum;
            lastErrorLine = blocks[i]->line;
            return false;
        }
        i = k;  // resume after the closing brace
    }
    outFile->indexEnums();
    return true;
}

// Puts the three parts of a for header back into one block. "for(i=0; i<3; i++)" arrives as "i=0",
// "i<3" and "i++)" and leaves as "i=0;i<3;i++", with the two extra blocks erased so that the
// body's "{" follows the header directly.
void ScriptParser::joinForHeaders() {
    auto& blocks = outFile->blocks;
    for (size_t i = 0; i < blocks.size(); ++i) {
        ScriptBlock& f = *blocks[i];
        if (f.type != BlockType::Operand_For) continue;
        // The header's ";" split it into three plain blocks; anything else (an empty part, a "{"
        // where a part should be) is malformed, and its braces are never taken as parts.
        size_t plain = 0;
        while (plain < 2 && i + 1 + plain < blocks.size() &&
               blocks[i + 1 + plain]->type == BlockType::Operand_Generic)
            ++plain;
        std::string joined = f.buffer;
        for (size_t k = 0; k < plain; ++k) joined += ";" + blocks[i + 1 + k]->buffer;
        // Removes just the header's own parenthesis: "i=next(i))" keeps the one that belongs to
        // the call.
        if (!joined.empty() && joined.back() == ')') joined.pop_back();
        if (plain < 2) {
            host::Log::error("Malformed for header at line " + std::to_string(f.line) + ": for(" + joined +
                             "), the loop never runs");
            // Remembered by address, which stays valid when blocks are erased from the list, since
            // the list holds pointers. "for(;;)" ends up here: its empty parts made no blocks,
            // which leaves only ")" to follow.
            m_malformedFor.push_back(&f);
        }
        f.buffer = joined;
        blocks.erase(blocks.begin() + static_cast<long>(i) + 1,
                     blocks.begin() + static_cast<long>(i + 1 + plain));
    }
}

// Parses the block's text into the trees that its type needs. Must run after joinForHeaders, or
// the parts of a for header would be parsed as statements of their own.
void ScriptParser::processBlock(ScriptBlock& b) {
    ScriptFile* file = outFile.get();
    auto tree = [&](const std::string& text) {
        std::unique_ptr<ScriptAST> ast = ParseAST::parseAST(text, file);
        // A bad expression does not fail the parse: the block keeps a null tree and its line is
        // noted. Comparing with the last noted line keeps two bad parts of one for header from
        // being listed twice.
        if (!ast && (badExpressionLines.empty() || badExpressionLines.back() != b.line))
            badExpressionLines.push_back(b.line);
        return ast;
    };
    switch (b.type) {
        case BlockType::Operand_If:
        case BlockType::Operand_While:
        case BlockType::Operand_ElseIf:
        case BlockType::Operand_Generic:
            b.ast = tree(b.buffer);
            break;
        case BlockType::Operand_For: {
            std::vector<std::string> parts = splitKeepEmpty(b.buffer, ';');
            bool malformed =
                std::find(m_malformedFor.begin(), m_malformedFor.end(), &b) != m_malformedFor.end();
            // Leaves all three trees null. The malformed list is checked as well because a ";"
            // inside quotes could bring the count to three.
            if (parts.size() != 3 || malformed) {
                trace("Fore should have 3 operands with two ;");
                break;
            }
            // An empty start or step part is simply left out.
            if (!trimSpaces(parts[0]).empty()) b.ast_for_startOperand = tree(parts[0]);
            b.ast = tree(parts[1]);
            if (!trimSpaces(parts[2]).empty()) b.ast_for_postOperation = tree(parts[2]);
            break;
        }
        case BlockType::Operand_Return: {
            std::string t = trimSpaces(b.buffer, " \t");
            b.buffer = t;
            // A bare "return" keeps a null tree.
            if (!t.empty()) b.ast = tree(t);
            break;
        }
        case BlockType::Operand_Goto: {
            std::string label;
            // The first word is the label; "goto" left its separating space in the buffer, which
            // would otherwise spoil the exact comparison in findLabel.
            for (const std::string& w : splitKeepEmpty(b.buffer, ' '))
                if (!w.empty()) {
                    label = w;
                    break;
                }
            if (label.empty()) host::Log::error("goto without label at line " + std::to_string(b.line));
            b.buffer = label;
            break;
        }
        default:
            break;
    }
}

// Evaluates a static's declaration at once, during the parse, with the file's own context standing
// in for a thread. If the result is a variable, its name is registered with the file's statics.
void ScriptParser::evaluateStatic(ScriptBlock& b) {
    std::string text = b.buffer;
    // Ten is the length of "static_var": "static_var x = 5" leaves " x = 5".
    if (host::text::startsWith(text, "static_var")) text = text.substr(10);
    std::unique_ptr<ScriptAST> ast = ParseAST::parseAST(text, outFile.get());
    if (!ast) return;
    // Cleared before the run so that an earlier refusal is not blamed on this line, and again
    // after reporting so that it does not carry over.
    ScriptValue::clearTextRefused();
    ValuePtr v = ast->evaluateAST(*outFile->parseContext);
    if (ScriptValue::textRefused()) {
        ScriptValue::clearTextRefused();
        host::Log::error("ScriptParser: " + outFile->fileName + " line " + std::to_string(b.line) +
                         ": a text longer than " + std::to_string(ScriptValue::MAX_STRING_LENGTH) +
                         " characters is refused");
    }
    if (v && v->type == ValueType::Variable) outFile->staticVars.registerVariable(v->getVariableName());
}

// Deals the blocks out to functions: a header opens a new one and becomes its block 0, and what
// follows belongs to it up to the next header. Functions hold plain pointers, as the file's list
// owns the blocks. Statics are evaluated here in file order and join no function, and blocks
// before the first header are left out.
void ScriptParser::buildFunctions() {
    ScriptFunction* current = nullptr;
    bool anyStatic = false;
    for (auto& bp : outFile->blocks) {
        ScriptBlock& b = *bp;
        if (b.type == BlockType::Operand_FunctionHeader) {
            outFile->funcs.push_back(std::make_unique<ScriptFunction>());
            current = outFile->funcs.back().get();
            current->ownerFile = outFile.get();
        } else if (b.type == BlockType::Operand_StaticVariable) {
            evaluateStatic(b);
            anyStatic = true;
            continue;
        }
        if (!current) continue;
        // The position within the function, not within the file's list.
        b.indexInFunction = static_cast<int>(current->blocks.size());
        current->blocks.push_back(&b);
    }
    if (anyStatic) outFile->printStaticVariablesList();
}

// Reads the name and arguments from block 0, as in "void open(int a, int b)". One word is expected
// before the name: "open()" fails, because "(" is then taken as the name and the next word is ")".
bool ScriptParser::readHeader(ScriptFunction& fi) {
    ParseUtil u{fi.blocks.front()->buffer};
    u.read();  // the return type word
    std::string name = u.read();
    if (u.peek() != "(") {
        host::Log::error("Error in function header");
        return false;
    }
    u.read();
    while (u.peek() != ")") {
        std::string type = u.read();
        std::string argName = u.read();
        // Ends the loop when ")" is missing. At the end of the text peek returns an empty string
        // and never ")", so without this check the loop would not stop.
        if (u.atEnd()) {
            host::Log::error("Error in function header");
            fi.args.reset();
            return false;
        }
        fi.addArgument(type, argName);
        if (u.peek() == ",") u.read();
    }
    fi.name = name;
    return true;
}

// Counts scan steps over the whole file, not for each function, because nested bodies are scanned
// again for each enclosing header. Once the budget is passed, further calls return false too, so
// the remaining searches give up at their first step; the error is logged once.
bool ScriptParser::spend(long long steps) {
    m_linkSteps += steps;
    if (m_linkSteps <= LINK_BUDGET) return true;
    if (!m_budgetLogged) {
        host::Log::error("ScriptParser: " + outFile->fileName +
                         " is too large to link, the rest stays unlinked");
        m_budgetLogged = true;
    }
    return false;
}

// Takes the index of a "{" and returns its matching "}", or null when there is none or the budget
// is spent. Depth starts at 1 for the brace at from: in "{ a { b } }", counted from 0, it rises to
// 2 at block 2, drops to 1 at block 4 and reaches 0 at block 5.
ScriptBlock* ScriptParser::findClosingBrace(const std::vector<ScriptBlock*>& blocks, int from) {
    int depth = 1;
    for (size_t i = static_cast<size_t>(from) + 1; i < blocks.size(); ++i) {
        if (!spend(1)) return nullptr;
        if (blocks[i]->type == BlockType::Bracket_Curly_Open) ++depth;
        if (blocks[i]->type == BlockType::Bracket_Curly_Close && --depth == 0) return blocks[i];
    }
    return nullptr;
}

// Searches one function's blocks, so a goto can't leave its function. The first label of that name
// wins. When the budget runs out it returns null without the "not found" warning.
ScriptBlock* ScriptParser::findLabel(const std::vector<ScriptBlock*>& blocks, const std::string& name) {
    for (ScriptBlock* b : blocks) {
        if (!spend(1)) return nullptr;
        if (b->type == BlockType::Label && b->buffer == name) return b;
    }
    host::Log::warning("Label " + name + " not found");
    return nullptr;
}

// From the "}" of an if or else-if body, finds the "}" that ends the next branch, or null when no
// else follows. It goes one branch ahead, not to the end of the chain: in if, else if, else, the
// first brace gets the second, and the second gets the third by its own call.
ScriptBlock* ScriptParser::findJumpTargetOutsideElseIfBlock(const std::vector<ScriptBlock*>& blocks,
                                                            int from) {
    if (from < 0 || static_cast<size_t>(from) >= blocks.size() ||
        blocks[static_cast<size_t>(from)]->type != BlockType::Bracket_Curly_Close) {
        host::Log::error("findJumpTargetOutsideElseIfBlock - caller mistake!");
        return nullptr;
    }
    size_t start = static_cast<size_t>(from) + 1;
    if (start >= blocks.size()) return nullptr;
    BlockType next = blocks[start]->type;
    if (next != BlockType::Operand_ElseIf && next != BlockType::Operand_Else) return nullptr;
    int depth = 0;
    for (size_t i = start; i < blocks.size(); ++i) {
        if (!spend(1)) return nullptr;
        BlockType t = blocks[i]->type;
        if (t == BlockType::Operand_ElseIf || t == BlockType::Operand_Else) continue;
        if (t == BlockType::Bracket_Curly_Open) ++depth;
        if (t == BlockType::Bracket_Curly_Close) --depth;
        if (depth == 0) return blocks[i];
    }
    return nullptr;
}

ScriptBlock* ScriptParser::linkLoopExit(const std::vector<ScriptBlock*>& blocks, int i) {
    int depth = 0;
    for (size_t k = static_cast<size_t>(i) + 1; k < blocks.size(); ++k) {
        if (!spend(1)) return nullptr;
        ScriptBlock* b = blocks[k];
        if (b->type == BlockType::Bracket_Curly_Open) {
            ++depth;
        } else if (b->type == BlockType::Bracket_Curly_Close) {
            if (depth <= 0 && isLoopHeader(b->alwaysJumpTowards)) return b;
            --depth;
        }
    }
    return nullptr;
}

void ScriptParser::linkBreak(const std::vector<ScriptBlock*>& blocks, int i) {
    linkToLoopExit(blocks, i, "LinkBreak: failed to find jump target for break");
}

void ScriptParser::linkContinue(const std::vector<ScriptBlock*>& blocks, int i) {
    linkToLoopExit(blocks, i, "linkContinue: failed to find jump target for break");
}

// break and continue get the same kind of target, a closing brace that jumps back to a loop
// header, so only the block's type tells them apart. When none is found, the link is left as it
// was and the error is logged.
void ScriptParser::linkToLoopExit(const std::vector<ScriptBlock*>& blocks, int i, const char* failure) {
    if (ScriptBlock* target = linkLoopExit(blocks, i))
        blocks[static_cast<size_t>(i)]->alwaysJumpTowards = target;
    else
        host::Log::error(failure);
}

// Sets the jumps between a function's blocks in three passes, each using links made by the one
// before it. A function whose header can't be read stays without a name and without links.
void ScriptParser::linkFunction(ScriptFunction& fi) {
    if (fi.blocks.empty() || !readHeader(fi)) return;
    const std::vector<ScriptBlock*>& blocks = fi.blocks;
    const int n = static_cast<int>(blocks.size());
    auto bodyClose = [&](int i) -> ScriptBlock* {
        // A header is expected to be followed by its "{"; the last block has no body at all.
        ScriptBlock* close = i + 1 < n ? findClosingBrace(blocks, i + 1) : nullptr;
        // Silent once the budget is spent, since spend has already logged why and one error for
        // each remaining header would add nothing.
        if (!close && !m_budgetLogged)
            host::Log::error("no body for " + blocks[static_cast<size_t>(i)]->ToString() + " at line " +
                             std::to_string(blocks[static_cast<size_t>(i)]->line));
        return close;
    };
    for (int i = 0; i < n; ++i) {
        ScriptBlock& b = *blocks[static_cast<size_t>(i)];
        switch (b.type) {
            case BlockType::Operand_If:
            case BlockType::Operand_ElseIf:
                // The condition's false jump goes to the body's "}", and myOwnerIf marks that
                // brace for the second pass.
                if ((b.jumpIfFalse = bodyClose(i))) b.jumpIfFalse->myOwnerIf = &b;
                break;
            case BlockType::Operand_While:
            case BlockType::Operand_For:
                // The "}" jumps back to its header. This link is also how linkLoopExit recognises
                // a loop's closing brace.
                if ((b.jumpIfFalse = bodyClose(i))) b.jumpIfFalse->alwaysJumpTowards = &b;
                break;
            case BlockType::Operand_Else: {
                if (!fi.isBlockType(i - 1, BlockType::Bracket_Curly_Close)) {
                    host::Log::error("Operand_Else: There should be a closing brace before if");
                    break;
                }
                if (!fi.isBlockType(i + 1, BlockType::Bracket_Curly_Open)) {
                    host::Log::error("Operand_Else: There should be a open brace after if");
                    break;
                }
                // The "}" before the else belongs to the branch that ran, so its jump goes to the
                // else body's closing brace.
                blocks[static_cast<size_t>(i - 1)]->alwaysJumpTowards = findClosingBrace(blocks, i + 1);
                break;
            }
            case BlockType::Operand_Goto:
                if (!b.buffer.empty()) b.alwaysJumpTowards = findLabel(blocks, b.buffer);
                break;
            default:
                break;
        }
    }
    // Needs myOwnerIf from the first pass. Braces that close loops have no owner, so their jumps
    // back are not overwritten here.
    for (int i = 0; i < n; ++i) {
        ScriptBlock& b = *blocks[static_cast<size_t>(i)];
        if (b.type == BlockType::Bracket_Curly_Close && b.myOwnerIf)
            b.alwaysJumpTowards = findJumpTargetOutsideElseIfBlock(blocks, i);
    }
    // Comes last because it looks for the jumps to loop headers that the first pass set on closing
    // braces.
    for (int i = 0; i < n; ++i) {
        BlockType t = blocks[static_cast<size_t>(i)]->type;
        if (t == BlockType::Continue) linkContinue(blocks, i);
        if (t == BlockType::Break) linkBreak(blocks, i);
    }
}

// Parses a whole text and returns the finished file, or null with the reason in lastParseResult.
// Resets the parser's state first, so the same parser can be used again, even after a failure.
std::shared_ptr<ScriptFile> ScriptParser::parseText(const std::string& text, const std::string& name) {
    if (text.size() > MAX_TEXT_BYTES) {
        host::Log::error("ScriptParser: " + name + " is " + std::to_string(text.size()) +
                         " bytes, more than the " + std::to_string(MAX_TEXT_BYTES) +
                         " a script may have; not parsed");
        lastParseResult = ParseResult::GenericError;
        return nullptr;
    }
    outFile = std::make_shared<ScriptFile>();
    outFile->fileName = name;
    // The context refers to the file it belongs to; that reference stays good when the shared
    // pointer is moved out at the end, as the file itself does not move.
    outFile->parseContext = std::make_unique<CompileContext>(*outFile);
    lastParseResult = ParseResult::NotSet;
    lastErrorLine = 0;
    badExpressionLines.clear();
    pos = 0;
    lineIndex = 1;
    level = 0;
    buffer.clear();
    s = text;
    m_linkSteps = 0;
    m_budgetLogged = false;
    m_malformedFor.clear();

    if (!split()) return nullptr;
    traceWith([&] { return std::string("Parsed total ") + std::to_string(lineIndex) + " lines"; });
    traceWith(
        [&] { return std::string("Made total ") + std::to_string(outFile->blocks.size()) + " blocks"; });
    long long balance = 0;
    std::vector<int> openLines;  // lines of the braces still open, for the error's line
    int strayClose = 0;
    for (const auto& b : outFile->blocks) {
        if (b->type == BlockType::Bracket_Curly_Open) {
            ++balance;
            openLines.push_back(b->line);
        }
        if (b->type == BlockType::Bracket_Curly_Close) {
            --balance;
            if (!openLines.empty())
                openLines.pop_back();
            else if (!strayClose)
                strayClose = b->line;
        }
    }
    if (balance < 0) {
        lastParseResult = ParseResult::MissingOpenCurlyBrace;
        lastErrorLine = strayClose;
        return nullptr;
    }
    if (balance > 0) {
        lastParseResult = ParseResult::MissingClosingCurlyBrace;
        lastErrorLine = openLines.empty() ? lineIndex : openLines.back();
        return nullptr;
    }
    // Order matters from here: enums are found by the types set here, and for headers must be
    // joined before their expressions are parsed.
    typeBlocks();
    if (!readEnums()) return nullptr;
    joinForHeaders();
    if (traceEnabled())
        for (size_t i = 0; i < outFile->blocks.size(); ++i)
            traceWith([&] {
                return std::string("Block ") + std::to_string(i) + " is  " + outFile->blocks[i]->ToString() +
                       " ";
            });
    for (auto& b : outFile->blocks) processBlock(*b);
    buildFunctions();
    for (auto& f : outFile->funcs) linkFunction(*f);
    // Must follow linkFunction, which is where readHeader gives each function its name.
    outFile->indexFunctions();
    resolveFile(*outFile);
    trace("Done ");
    lastParseResult = ParseResult::Ok;
    std::shared_ptr<ScriptFile> done = std::move(outFile);
    s.clear();
    return done;
}

// Tries the device file first, then an archive entry if the name starts with "http", and otherwise
// the general reader. A failed archive lookup returns null and does not fall through to the
// reader.
std::shared_ptr<ScriptFile> ScriptParser::parseFile(const std::string& fileName) {
    if (std::optional<std::string> text = sources().readDeviceFile(fileName))
        return parseText(*text, fileName);
    if (host::text::startsWith(fileName, "http")) {
        size_t at = fileName.find(".class");
        if (at == std::string::npos) {
            host::Log::error("ScriptParser::parseFile: " + fileName +
                             " names no script archive, nothing parsed");
            return nullptr;
        }
        // Six is the length of ".class", which stays with the address: a name ending in
        // "pack.class/ai.txt" is cut into "pack.class" and the entry "/ai.txt", slash included.
        std::string address = fileName.substr(0, at + 6);
        std::string entry = fileName.substr(at + 6);
        std::optional<std::string> text = sources().fetchArchiveEntry(address, entry);
        if (!text) {
            host::Log::error("ScriptParser::parseFile: failed to get " + entry + " from " + address);
            return nullptr;
        }
        return parseText(*text, fileName);
    }
    // Empty text is not a failure: it parses to a file without functions, not to null.
    return parseText(sources().readAllText(fileName), fileName);
}

}  // namespace SVM
