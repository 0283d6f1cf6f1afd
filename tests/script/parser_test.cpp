/*
 * Checks what the parser makes of a script text: enum values and statics, the list of blocks with
 * their nesting depth, and the jumps that link them. A hard failure gives no file and leaves its
 * cause in lastParseResult, while lesser faults are logged and the file is still returned, so
 * tests look at the result, the log or both. No thread is run here; values of statics are there as
 * soon as the parse is done. The last test reads real files below a script root, a global setting
 * that it must clear again.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "TestBuiltins.h"
#include "host/core/Files.h"
#include "host/core/Log.h"
#include "script/ScriptParser.h"
#include "script/Trace.h"

using SVM::BlockType;
using SVM::ParseResult;
using SVM::ScriptParser;

namespace {

// Holds the last parsed file, so the block and variable pointers taken from it stay valid until
// the next parse.
class Parsing : public ::testing::Test {
protected:
    void SetUp() override { SVM::setTraceEnabled(false); }
    void TearDown() override { SVM::setTraceEnabled(true); }

    // Replaces file even when parsing fails, and then leaves it null. staticNumber reads through
    // it, so the result has to be checked first.
    std::shared_ptr<SVM::ScriptFile> parse(const std::string& text) {
        file = parser.parseText(text, "myTest");
        return file;
    }
    float staticNumber(const std::string& name) {
        auto* v = file->staticVars.findVariable(name);
        // -99999 stands for a static that does not exist or has no value, which keeps both apart
        // from a real 0.
        return v && v->value ? v->value->getFloatValue() : -99999;
    }

    ScriptParser parser;
    std::shared_ptr<SVM::ScriptFile> file;
    scripttest::TestBuiltins builtins;
};

}  // namespace

TEST_F(Parsing, FailuresNameTheirCause) {
    struct Case {
        const char* name;
        const char* text;
        ParseResult result;
    };
    // In the two enum cases with stray braces the enum's own fault is the one reported. In the
    // last case a statement that merely begins with \"enum\" is read as an enum header, and the
    // brace it then lacks gives the result.
    const Case cases[] = {
        {"enum without end", "}\nenum GameStage\n{\nGS_ZERO, GS_ONE,\n",
         ParseResult::UnexpectedEndOfFileInEnum},
        {"enum without brace", "enum GameStage\nGS_ZERO, GS_ONE\n}\n{\n",
         ParseResult::EnumHeaderMissingBrace},
        {"open quote", "void MyTest(){\nx = \"abc;\n}\n", ParseResult::EndOfFileInsideQuote},
        {"lone quote", "void MyTest(){\n\"\n}\n", ParseResult::EndOfFileInsideQuote},
        {"extra }", "void MyTest(){\nx = 1;\n}\n}\n", ParseResult::MissingOpenCurlyBrace},
        {"extra {", "void MyTest(){\n{\nx = 1;\n}\n", ParseResult::MissingClosingCurlyBrace},
        {"enum-looking statement", "void MyTest(){\nenumCount = 1;\n}\n",
         ParseResult::EnumHeaderMissingBrace},
    };
    host::LogCapture log;
    for (const Case& c : cases) {
        EXPECT_EQ(parse(c.text), nullptr) << c.name;
        EXPECT_EQ(parser.lastParseResult, c.result)
            << c.name << ": " << SVM::parseResultName(parser.lastParseResult);
    }
    EXPECT_TRUE(log.contains(host::LogLevel::Warning, "Unexpected end of file found in enum"));
    EXPECT_TRUE(
        log.contains(host::LogLevel::Warning, "There should be an opening brace directly after enum header"));
    // Parsing an empty text succeeds and also clears the result the last failure left.
    EXPECT_NE(parse(""), nullptr) << "an empty text is a file without functions";
    EXPECT_EQ(parser.lastParseResult, ParseResult::Ok);
}

TEST_F(Parsing, EnumerationsAndStatics) {
    // Members count up from 0, whether they stand on lines of their own or on one, and a comma
    // after the last one is accepted.
    const char* enums[] = {
        "enum GameStage{\nGS_ZERO,\nGS_ONE,\nGS_TWO,\nGS_THREE,\nGS_FOUR,\nGS_FIVE,\nGS_SIX,\n}\n",
        "enum GameStage {GS_ZERO, GS_ONE, GS_TWO, GS_THREE, GS_FOUR, GS_FIVE, GS_SIX,}\n",
    };
    for (const char* e : enums) {
        ASSERT_NE(parse(std::string(e) + "static_var g_a = GS_TWO;\nstatic_var g_b = GS_FIVE;\n"), nullptr)
            << e;
        EXPECT_EQ(staticNumber("g_a"), 2) << e;
        EXPECT_EQ(staticNumber("g_b"), 5) << e;
    }
    // The opening brace may follow the header or stand on the next line. The statics also check
    // precedence: 5 + 2*5 is 15, while (5+2)*5 is 35.
    for (const char* header : {"void MyTest(){\n", "void MyTest()\n{\n"}) {
        ASSERT_NE(
            parse(std::string("static_var g_a = 5 + 2*5;\nstatic_var g_b = (5+2)*5;\n") + header + "}\n"),
            nullptr);
        EXPECT_EQ(staticNumber("g_a"), 15);
        EXPECT_EQ(staticNumber("g_b"), 35);
    }
    ASSERT_NE(
        parse("static_var g_x;\nstatic_var g_t = \"te\";\nstatic_var g_arr = makeArray(2020, 10, 30);\n"),
        nullptr);
    ASSERT_NE(file->staticVars.findVariable("g_x"), nullptr);
    // A static declared without a value exists, but its value pointer is null, so code must test
    // the pointer and not just the lookup.
    EXPECT_EQ(file->staticVars.findVariable("g_x")->value, nullptr);
    EXPECT_EQ(file->staticVars.findVariable("g_t")->value->getStringValue(), "te");
    EXPECT_EQ(file->staticVars.findVariable("g_arr")->value->getArraySize(), 3);

    // A static naming another keeps the reference: "+" reads its stored 0, "-" its number.
    ASSERT_NE(parse("static_var g_a = 4;\nstatic_var g_b = g_a;\nstatic_var g_c = 10 - g_a;\nstatic_var g_d "
                    "= g_a - 1;\n"),
              nullptr);
    EXPECT_EQ(file->staticVars.findVariable("g_b")->value->type, SVM::ValueType::Variable);
    EXPECT_EQ(staticNumber("g_b"), 4);
    // On the right of \"-\" the reference is followed, 10 - 4 = 6. On the left its own stored 0 is
    // used, so g_d is 0 - 1 = -1 and not 3.
    EXPECT_EQ(staticNumber("g_c"), 6);
    EXPECT_EQ(staticNumber("g_d"), -1) << "the left side of - is its stored number";
}

TEST_F(Parsing, StaticsThatNameEachOtherReadAsZero) {
    host::LogCapture log;
    ASSERT_NE(parse("static_var g_a = g_b;\nstatic_var g_b = g_a;\n"), nullptr);
    // Following g_a leads to g_b and back again. The reading breaks off with 0 and a warning
    // instead of going round without end.
    EXPECT_EQ(staticNumber("g_a"), 0);
    EXPECT_TRUE(log.containsPart(host::LogLevel::Warning, "names itself"));
}

TEST_F(Parsing, BlocksAndKeywords) {
    ASSERT_NE(parse("void MyTest(var a, var b){\n"
                    "x = 1;;\n"
                    "y = \"a;b{c}//d\"; // comment\n"
                    "/* block\ncomment */ z = 2;\n"
                    "/*/ w = 5;\n"
                    "return\n7;\n"
                    "elseif(1){\n}\n"
                    "i f(1){\n}\n"
                    "return(5);\n"
                    "skip:\n"
                    "goto   skip;\n"
                    "}\n"),
              nullptr);
    auto* f = file->findFunction("MyTest");
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(f->args.has_value());
    ASSERT_EQ(f->args->size(), 2u);
    EXPECT_EQ((*f->args)[1].name, "b");
    std::vector<std::string> blocks;
    for (auto* b : f->blocks) blocks.push_back(b->ToString());
    // The number is the nesting depth. An opening brace carries the depth it leads into and a
    // closing brace the depth it returns to, so the function's own pair shows 1 and 0.
    const std::vector<std::string> expected = {
        "[Operand_FunctionHeader; 0] void MyTest(var a, var b)",
        "[Bracket_Curly_Open; 1] ",
        "[Operand_Generic; 1] x = 1",
        "[Operand_Generic; 1] y = \"a;b{c}//d\"",
        "[Operand_Generic; 1] z = 2",
        "[Operand_Generic; 1] w = 5",
        "[Operand_Generic; 1] return7",
        "[Operand_ElseIf; 1] 1",
        "[Bracket_Curly_Open; 2] ",
        "[Bracket_Curly_Close; 1] ",
        "[Operand_If; 1] 1",
        "[Bracket_Curly_Open; 2] ",
        "[Bracket_Curly_Close; 1] ",
        "[Operand_Generic; 1] return(5)",
        "[Label; 1] skip",
        "[Operand_Goto; 1] skip",
        "[Bracket_Curly_Close; 0] ",
    };
    EXPECT_EQ(blocks, expected);
    // The goto, block 15, is linked to the label before it, so jumps backwards are resolved too.
    EXPECT_EQ(f->blocks[15]->alwaysJumpTowards, f->blocks[14]);
}

TEST_F(Parsing, KeywordMatch) {
    struct Case {
        const char* text;
        const char* keyword;
        bool result;
        int index;
    };
    // The index is the position just past the keyword in the original text, spaces included:
    // \"if(\" ends at 4 in \"if (4==12)\", not at 3. Without a match it is -1.
    const Case cases[] = {
        {"if (4==12)", "if(", true, 4},    {"else if(12)", "else if(", true, 8},
        {"else", "else", true, 4},         {"ifendex(12)", "if(", false, -1},
        {"else if(12)", "if(", false, -1}, {"if (4==12)", "while(", false, -1},
    };
    for (const Case& c : cases) {
        int after = 0;
        EXPECT_EQ(ScriptParser::startsWithIgnoreSpaces(c.text, c.keyword, after, false), c.result) << c.text;
        EXPECT_EQ(after, c.index) << c.text;
    }
    int after = 0;
    // With the last argument true the keyword must end there: a letter right after it refuses the
    // match, while the end of the text is accepted.
    EXPECT_FALSE(ScriptParser::startsWithIgnoreSpaces("returnx", "return", after, true));
    EXPECT_TRUE(ScriptParser::startsWithIgnoreSpaces("return", "return", after, true));
}

TEST_F(Parsing, MalformedHeadersAreLoggedAndTheGameGoesOn) {
    host::LogCapture log;
    // Function f lacks \"var\" before its parameter, so f alone is left out and the parse goes on
    // with g and h. Each fault inside those is logged in turn, and the file is still returned.
    ASSERT_NE(parse("void f(a){\n}\nvoid g(){\ngoto;\nbreak;\ncontinue;\nif(1)}\nvoid h(){\nif(1)\n}\n"),
              nullptr);
    EXPECT_TRUE(log.contains(host::LogLevel::Error, "Error in function header"));
    EXPECT_EQ(file->findFunction("f"), nullptr);
    EXPECT_TRUE(log.containsPart(host::LogLevel::Error, "goto without label"));
    EXPECT_TRUE(log.contains(host::LogLevel::Error, "LinkBreak: failed to find jump target for break"));
    EXPECT_TRUE(log.contains(host::LogLevel::Error, "linkContinue: failed to find jump target for break"));
    EXPECT_TRUE(log.containsPart(host::LogLevel::Error, "no body for [Operand_If; 1] 1"));

    log.clear();
    ASSERT_NE(parse("void MyTest(){\nfor(;;){\nx = 1;\n}\nfor(i = 0;; i += 1){\n}\nfor(;i<3;){\n}\n}\n"),
              nullptr);
    EXPECT_EQ(log.count(host::LogLevel::Error), 2u) << "two for headers lack a part that can't be left out";
    auto* f = file->findFunction("MyTest");
    ASSERT_NE(f, nullptr);
    // Blocks are 0 header, 1 \"{\", 2 for, 3 \"{\", 4 x = 1, 5 \"}\". The faulty for has no
    // condition tree, but it keeps its place and its jump to the closing brace, so the numbering
    // and links of what follows still hold.
    EXPECT_EQ(f->blocks[2]->type, BlockType::Operand_For);
    EXPECT_EQ(f->blocks[3]->type, BlockType::Bracket_Curly_Open) << "the body's braces are kept";
    EXPECT_EQ(f->blocks[2]->ast, nullptr);
    EXPECT_EQ(f->blocks[5]->type, BlockType::Bracket_Curly_Close);
    EXPECT_EQ(f->blocks[2]->jumpIfFalse, f->blocks[5]);

    log.clear();
    // An else needs a brace after it and a closing brace before it; each of the two texts breaks
    // one of these rules.
    ASSERT_NE(parse("void MyTest(){\nif(1){\n}\nelse x = 1;\n}\n"), nullptr);
    EXPECT_TRUE(log.contains(host::LogLevel::Error, "Operand_Else: There should be a open brace after if"));
    ASSERT_NE(parse("void MyTest(){\nx = 1;\nelse {\n}\n}\n"), nullptr);
    EXPECT_TRUE(
        log.contains(host::LogLevel::Error, "Operand_Else: There should be a closing brace before if"));
    ASSERT_NE(parse("void MyTest(){\ngoto nowhere;\n}\n"), nullptr);
    // An unknown label is only a warning, unlike a goto with no label at all, which is an error.
    EXPECT_TRUE(log.contains(host::LogLevel::Warning, "Label nowhere not found"));
    ASSERT_NE(parse("void MyTest(){\nx = ((1+2)\n;\n}\n"), nullptr);
    EXPECT_TRUE(log.containsPart(host::LogLevel::Error, "no expression can be built"));
}

TEST_F(Parsing, LinksOfAnIfChain) {
    ASSERT_NE(parse("void MyTest(){\nif(a){\n}\nelse if(b){\n}\nelse{\n}\nx = 1;\n}\n"), nullptr);
    auto& b = file->findFunction("MyTest")->blocks;
    // 0 header, 1 {, 2 if, 3 {, 4 }, 5 else if, 6 {, 7 }, 8 else, 9 {, 10 }, 11 x = 1, 12 }
    EXPECT_EQ(b[2]->jumpIfFalse, b[4]);
    // The closing brace knows the if it belongs to.
    EXPECT_EQ(b[4]->myOwnerIf, b[2]);
    // A branch that ran passes from its closing brace to the next one in the chain, 4 to 7 to 10,
    // and so skips the remaining conditions. Brace 10 ends the chain and has no jump: block 11
    // simply follows.
    EXPECT_EQ(b[4]->alwaysJumpTowards, b[7]);
    EXPECT_EQ(b[5]->jumpIfFalse, b[7]);
    EXPECT_EQ(b[7]->alwaysJumpTowards, b[10]);
    EXPECT_EQ(b[10]->alwaysJumpTowards, nullptr);
}

TEST_F(Parsing, FilesComeOnlyFromUnderTheScriptRoot) {
    namespace fs = std::filesystem;
    // The process id in the name keeps two test runs at the same time out of each other's folder.
    fs::path root = fs::temp_directory_path() / ("ashgrove_scripts_" + std::to_string(::getpid()));
    fs::create_directories(root / "sub");
    host::Files::writeText((root / "sub" / "a.txt").string(), "static_var g_a = 7;\n");
    // This file really exists beside the root, so when the paths below yield nothing, it is the
    // path rule that stopped them and not an absent file.
    host::Files::writeText((root.parent_path() / "outside_script.txt").string(), "static_var g_a = 1;\n");
    // One byte over the limit for files.
    host::Files::writeText((root / "big.txt").string(), std::string(ScriptParser::MAX_FILE_BYTES + 1, ' '));
    SVM::setScriptRoot(root.string());
    host::LogCapture log;

    file = parser.parseFile("sub/a.txt");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(staticNumber("g_a"), 7);
    EXPECT_EQ(file->fileName, "sub/a.txt");

    // The list has a plain climb, a climb hidden behind a real subfolder, an absolute path and a
    // percent-encoded climb. Had the outside file been read, its static would make the count 1.
    for (const char* refused : {"../outside_script.txt", "sub/../../outside_script.txt", "/etc/passwd",
                                "%2e%2e/outside_script.txt"}) {
        file = parser.parseFile(refused);
        ASSERT_NE(file, nullptr) << refused << ": falls through to the packaged scripts, which are empty";
        EXPECT_TRUE(file->funcs.empty() && file->staticVars.Count() == 0) << refused;
    }
    EXPECT_TRUE(log.containsPart(host::LogLevel::Warning, "is not a path under the script folder"));

    log.clear();
    file = parser.parseFile("big.txt");
    EXPECT_TRUE(log.containsPart(host::LogLevel::Error, "can't read big.txt"));

    EXPECT_EQ(parser.parseFile("https://host/scripts.txt"), nullptr);
    EXPECT_TRUE(log.containsPart(host::LogLevel::Error, "names no script archive"));
    // The path is split after \".class\": what comes before names the archive and \"/intro.txt\"
    // the entry in it.
    EXPECT_EQ(parser.parseFile("https://host/a.class/intro.txt"), nullptr) << "no verified archive source";
    EXPECT_TRUE(log.contains(host::LogLevel::Error,
                             "ScriptParser::parseFile: failed to get /intro.txt from https://host/a.class"));

    // The root would otherwise stay set for later tests. The outside file lies beside the root, so
    // removing the root does not take it along.
    SVM::setScriptRoot("");
    fs::remove_all(root);
    fs::remove(root.parent_path() / "outside_script.txt");
}
