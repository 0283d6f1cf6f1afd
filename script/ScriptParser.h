// Script file parser: text to a ScriptFile of typed blocks with expression trees and jump links.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "script/ScriptFile.h"

namespace SVM {

// Where script texts come from; the game's content manager installs its own.
class ScriptSources {
public:
    virtual ~ScriptSources() = default;
    virtual std::optional<std::string> readDeviceFile(const std::string& path) = 0;  // none: no such file
    // The entry of a verified script archive at an address; none when refused or failed.
    virtual std::optional<std::string> fetchArchiveEntry(const std::string& address,
                                                         const std::string& entry) = 0;
    virtual std::string readAllText(const std::string& fileName) = 0;  // packaged scripts; "" when missing
};

// Borrowed; null restores the built-in sources: files under the script root only, no archives
// by address, no packaged scripts.
void setScriptSources(ScriptSources* sources);
void setScriptRoot(std::string folder);  // "" goes back to the data folder
// The built-in sources' reader of packaged scripts ("archive.class" + entry); "" when missing.
void setPackagedScriptReader(std::function<std::string(const std::string&)> reader);
std::string scriptRoot();

class ScriptParser {
public:
    static constexpr long long LINK_BUDGET = 50'000'000;  // block visits while linking one file
    // [Units: bytes] Script source of any origin (device file, package, archive, text asset).
    // Content scripts are a few kilobytes; a longer text is refused before it is parsed, so a bad
    // package can't make the parser hold or work through an unbounded text.
    static constexpr size_t MAX_TEXT_BYTES = size_t{1} << 20;
    static constexpr size_t MAX_FILE_BYTES = MAX_TEXT_BYTES;  // script files read from the device

    std::shared_ptr<ScriptFile> parseText(const std::string& text,
                                          const std::string& name);  // none on failure
    std::shared_ptr<ScriptFile> parseFile(const std::string& fileName);

    // Keyword match that skips spaces; after is the index past the match, -1 on failure.
    static bool startsWithIgnoreSpaces(const std::string& txt, const std::string& match, int& after,
                                       bool bRequireSpaceAfter);

    ScriptBlock* findClosingBrace(const std::vector<ScriptBlock*>& blocks, int from);
    ScriptBlock* findLabel(const std::vector<ScriptBlock*>& blocks, const std::string& name);
    ScriptBlock* findJumpTargetOutsideElseIfBlock(const std::vector<ScriptBlock*>& blocks, int from);
    void linkBreak(const std::vector<ScriptBlock*>& blocks, int i);
    void linkContinue(const std::vector<ScriptBlock*>& blocks, int i);
    void linkFunction(ScriptFunction& fi);

    ParseResult lastParseResult = ParseResult::NotSet;
    int lastErrorLine = 0;  // source line (from 1) of the failure lastParseResult names; 0 when none
    std::vector<int> badExpressionLines;  // lines whose expression gave no tree (logged), in order

private:
    bool split();
    void endBufferParse(BlockType type);
    void typeBlocks();
    bool readEnums();
    void joinForHeaders();
    void processBlock(ScriptBlock& b);
    void buildFunctions();
    void evaluateStatic(ScriptBlock& b);
    bool readHeader(ScriptFunction& fi);
    ScriptBlock* linkLoopExit(const std::vector<ScriptBlock*>& blocks, int i);
    void linkToLoopExit(const std::vector<ScriptBlock*>& blocks, int i, const char* failure);
    bool spend(long long steps);

    size_t pos = 0;
    int lineIndex = 1;
    int level = 0;
    std::string s;
    std::string buffer;
    std::shared_ptr<ScriptFile> outFile;
    long long m_linkSteps = 0;
    bool m_budgetLogged = false;
    std::vector<ScriptBlock*> m_malformedFor;  // for headers that get no trees
};

}  // namespace SVM
