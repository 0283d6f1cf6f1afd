/*
 * Checks how script expressions are parsed into trees and what they evaluate to. Parsing tests
 * turn a text into a tree and compare it, flattened to a string, with the expected grouping.
 * Evaluation tests parse a text, run the tree against a context and read back the result or the
 * variables it left there. Reusing one context carries variables from expression to expression, so
 * the order of those calls matters. Refused input is checked through captured log messages, and
 * tracing is off while a test runs.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "TestBuiltins.h"
#include "host/core/Log.h"
#include "script/ParseAST.h"
#include "script/ScriptThread.h"
#include "script/Trace.h"

using SVM::ASTNode;
using SVM::LexemType;
using SVM::ParseAST;
using SVM::ScriptAST;
using SVM::ValuePtr;

namespace {

// Writes a tree as nested text: numbers, names, 'texts', calls f(a, b) and [op l r].
std::string shape(const ASTNode& n) {
    // Leaves and calls print their own content. Other nodes get brackets only with exactly two
    // children; the rest shrink to the type name, which is why "a , b" is expected as plain
    // "Comma".
    switch (n.type) {
        case LexemType::Number:
            return SVM::formatNumber(n.floatValue);
        case LexemType::Text:
            return n.stringValue;
        case LexemType::QuotedText:
            return "'" + n.stringValue + "'";
        case LexemType::FunctionCall: {
            std::string s = n.stringValue + "(";
            for (size_t i = 0; i < n.children.size(); ++i) s += (i ? ", " : "") + shape(n.children[i]);
            return s + ")";
        }
        default:
            break;
    }
    if (n.children.size() == 2) {
        return std::string("[") + SVM::lexemTypeName(n.type) + " " + shape(n.children[0]) + " " +
               shape(n.children[1]) + "]";
    }
    return SVM::lexemTypeName(n.type);
}

// A null parse result becomes "none", so an expression consisting of the name none would look the
// same as a refused one.
std::string treeOf(const std::string& text, SVM::ScriptConstantResolver* resolver = nullptr) {
    auto ast = ParseAST::parseAST(text, resolver);
    return ast ? shape(*ast->root) : "none";
}

// Knows a single name. Any other name comes back unchanged with kind untouched, so it stays a
// name; GS_TWO comes back as the text "2" marked Float and ends up as a number node.
class OneLabel final : public SVM::ScriptConstantResolver {
public:
    std::string resolveConstant(const std::string& name, SVM::ValueType& kind) override {
        if (name != "GS_TWO") return name;
        kind = SVM::ValueType::Float;
        return "2";
    }
};

// The result goes through resolveVariable before its float is read, so a path such as v.y gives
// the stored number. Two sentinels far from the expected values tell failures apart: -99999 means
// the text did not parse, -88888 that there was no value. Assignments stay in ctx for later calls.
float evaluateIn(SVM::ASTInput_Basic& ctx, const std::string& text) {
    auto ast = ParseAST::parseAST(text, nullptr);
    if (!ast) return -99999;
    ValuePtr v = ctx.resolveVariable(ast->evaluateAST(ctx));
    return v ? v->valueFloat : -88888;
}

// The trace switch is set through a free function and outlives the fixture. TearDown turns it on
// again without looking at what it was before.
class Quiet : public ::testing::Test {
protected:
    void SetUp() override { SVM::setTraceEnabled(false); }
    void TearDown() override { SVM::setTraceEnabled(true); }
};

}  // namespace

using ExpressionTrees = Quiet;
using Evaluation = Quiet;

TEST_F(ExpressionTrees, PrioritiesAndGrouping) {
    struct Case {
        const char* text;
        const char* tree;
    };
    // Chains of equal rank nest to the right: 10 - 5 - 2 becomes 10 - (5 - 2), which is 7, and 10
    // - 2 + 3 becomes 10 - 5. A minus after an operator or a comma joins the number, as in 2 * -3,
    // but a leading -1 becomes 0 - 1 and -y becomes 0 - y. Some malformed texts still give a tree
    // from their first part, such as 1.2.3, while a missing operand gives none.
    const Case cases[] = {
        {"2+2*2", "[Operation_Add 2 [Operation_Mul 2 2]]"},
        {"7-7 < 6", "[Operation_Less [Operation_Sub 7 7] 6]"},
        {"10 - 5 - 2", "[Operation_Sub 10 [Operation_Sub 5 2]]"},
        {"10 - 2 + 3", "[Operation_Sub 10 [Operation_Add 2 3]]"},
        {"8 / 4 / 2", "[Operation_Div 8 [Operation_Div 4 2]]"},
        {"x = a && b", "[Operation_And [Operation_Set x a] b]"},
        {"a && b || c", "[Operation_And a [Operation_Or b c]]"},
        {"x = 2 * -3", "[Operation_Set x [Operation_Mul 2 -3]]"},
        {"f(1, -2)", "f(1, -2)"},
        {"5 -3", "[Operation_Sub 5 3]"},
        {"1.2.3", "1.2"},
        {"f (1)", "f(1)"},
        {"f()", "f()"},
        {"f(g(1), 2)", "f(g(1), 2)"},
        {"\"a;b\"", "'a;b'"},
        {"door.position.x = $Door.name", "[Operation_Set door.position.x $Door.name]"},
        {"((1+2))", "[Operation_Add 1 2]"},
        {"-1", "[Operation_Sub 0 1]"},
        {"x = -y", "[Operation_Set x [Operation_Sub 0 y]]"},
        {"a != b", "[Operation_NotEquals a b]"},
        {"a ! b", "a"},
        {"a , b", "Comma"},
        {"x += \"unterminated", "[Operation_AddTo x 'unterminated ']"},
        {"", "none"},
        {"1 +", "none"},
        {"f(1,,2)", "none"},
        {"(1)(2)", "none"},
    };
    // Must exist before the loop, because the message checked afterwards is logged while the rows
    // are parsed.
    host::LogCapture log;
    for (const Case& c : cases) EXPECT_EQ(treeOf(c.text), c.tree) << c.text;
    EXPECT_TRUE(log.containsPart(host::LogLevel::Error, "no expression can be built from '1 +'"));
}

// treeOf never evaluates, so the differing trees show that constants are replaced during parsing.
// Without a resolver the label stays an ordinary name.
TEST_F(ExpressionTrees, ConstantsResolveOnlyWithAResolver) {
    OneLabel labels;
    EXPECT_EQ(treeOf("x = GS_TWO", &labels), "[Operation_Set x 2]");
    EXPECT_EQ(treeOf("x = GS_TWO"), "[Operation_Set x GS_TWO]");
}

TEST_F(ExpressionTrees, LexemesAndPriorities) {
    // Grouping depends on these ranks. Set stands above Or, in line with = taking its operands
    // before a logical operator does.
    EXPECT_EQ(ParseAST::getPriority(LexemType::Operation_Or), 400);
    EXPECT_EQ(ParseAST::getPriority(LexemType::Operation_Set), 500);
    EXPECT_EQ(ParseAST::getPriority(LexemType::FunctionCall), 9000);
    EXPECT_EQ(ParseAST::getPriority(LexemType::Comma), -1);
    ParseAST::ASTLexem l{LexemType::Number, "12"};
    EXPECT_EQ(l.ToString(), "[Number] - '12'");
}

TEST_F(ExpressionTrees, DeepNestingIsRefusedNotRecursed) {
    host::LogCapture log;
    std::string deep(5000, '(');
    deep += "1" + std::string(5000, ')');
    EXPECT_EQ(treeOf(deep), "1") << "enclosing pairs are dropped in a loop";
    std::string nested;
    // Each pair here encloses only a right operand, so it cannot be dropped as an outer pair of
    // the whole text. Every "1+(" therefore adds a real level, and 3000 of them exceed the limit
    // of 2000.
    for (int i = 0; i < 3000; ++i) nested += "1+(";
    nested += "1" + std::string(3000, ')');
    EXPECT_EQ(treeOf(nested), "none");
    EXPECT_TRUE(log.containsPart(host::LogLevel::Error, "nested deeper than 2000"));
    // No parentheses are needed to go deep: a chain of + nests to the right, one level for each
    // operator.
    std::string flat = "1";
    for (int i = 0; i < 200000; ++i) flat += "+1";
    EXPECT_EQ(treeOf(flat), "none") << "a very long flat chain is refused";
    // 1000 additions stay under the limit, and 1 plus 1000 ones gives 1001, which a float holds
    // exactly.
    std::string chain = "1";
    for (int i = 0; i < 1000; ++i) chain += "+1";
    SVM::ASTInput_Basic ctx;
    EXPECT_EQ(evaluateIn(ctx, chain), 1001);
}

// The expression self-check of the script parser, as a table.
TEST_F(Evaluation, SelfCheckExpressions) {
    scripttest::TestBuiltins builtins;
    struct Case {
        const char* text;
        float expected;
    };
    // Comparisons yield 1 or 0: (4*4)*0.1 is 1.6, so "> 6" gives 0. Right nesting shows in the
    // values too: 8 / 4 / 2 is 8 / (4 / 2), hence 4.
    const Case cases[] = {
        {"7-7 < 6", 1},     {"4 < 6", 1},     {"4 > 6", 0},       {"(4*4)*0.1 > 6", 0},
        {"2*sin(1.57)", 2}, {"sin(3.14)", 0}, {"sin(1.57)", 1},   {"asin(sqrt(4)/2)", 1.5707964f},
        {"3==2", 0},        {"2==2", 1},      {"(2+2)*(1+1)", 8}, {"2+2*1+1", 5},
        {"(2+2)*2", 8},     {"2+2*2", 6},     {"3.14 + 2.86", 6}, {"22+22 == 44", 1},
        {"5 == 0", 0},      {"44 == 44", 1},  {"993 + 7", 1000},  {"4*4 + 2*2", 20},
        {"10 - 2 + 3", 5},  {"8 / 4 / 2", 4}, {"5 -3", 2},        {"-1", -1},
    };
    for (const Case& c : cases) {
        // A new context for each row keeps rows independent. The tolerance of 0.1 absorbs rounding
        // such as sin(1.57), yet is far too small to let a sentinel pass.
        SVM::ASTInput_Basic ctx;
        EXPECT_NEAR(evaluateIn(ctx, c.text), c.expected, 0.1) << c.text;
    }
}

TEST_F(Evaluation, SelfCheckAssignmentsInOneContext) {
    SVM::ASTInput_Basic ctx;
    evaluateIn(ctx, "txt = \"hello\"");
    struct Step {
        const char* text;
        const char* name;
        float expected;
    };
    // Rows build on one another and cannot be reordered. z is 3.14 + 0.86 = 4, a starts from it,
    // and the additions of 1, 4, 1, 10, 10 and 10 take a through 5, 9, 10, 20 and 30 to 40.
    const Step steps[] = {
        {"one = 1", "one", 1},
        {"x = 3.14", "x", 3.14f},
        {"y = x * 2", "y", 6.28f},
        {"z = x + 86*0.01", "z", 4},
        {"a = z", "a", 4},
        {"a += 1", "a", 5},
        {"a += 2*2", "a", 9},
        {"a += one", "a", 10},
        {"a += one*10", "a", 20},
        {"a += 10*one", "a", 30},
        {"a += 5*one+5*one", "a", 40},
    };
    for (const Step& s : steps) {
        evaluateIn(ctx, s.text);
        EXPECT_EQ(ctx.assertVariableValue(s.name, s.expected), SVM::TestResult::Ok) << s.text;
    }
    // Checked last, to show that the numeric steps left the text variable alone.
    EXPECT_EQ(ctx.assertVariableValue("txt", std::string("hello")), SVM::TestResult::Ok);
}

TEST_F(Evaluation, AssignmentSharesTheValueObject) {
    scripttest::TestBuiltins builtins;
    SVM::ASTInput_Basic ctx;
    EXPECT_EQ(evaluateIn(ctx, "x = 3"), 3);
    evaluateIn(ctx, "v = makeVec3(1, 2, 3)");
    evaluateIn(ctx, "w = v");
    // Compares the pointers, not the vector contents: assignment makes w refer to the object v
    // already holds. Writing w.x therefore changes v.x from 1 to 5.
    EXPECT_EQ(ctx.getVariable("v"), ctx.getVariable("w"));
    evaluateIn(ctx, "w.x = 5");
    EXPECT_EQ(ctx.getVariable("v")->vec3.x, 5) << "both names hold the same vector";
}

TEST_F(Evaluation, LogicalOperatorsEvaluateBothSides) {
    scripttest::TestBuiltins builtins;
    SVM::ASTInput_Basic ctx;
    // The result alone would not reveal a skipped operand, so the call counter is checked after
    // each expression.
    EXPECT_EQ(evaluateIn(ctx, "0 && sin(1)"), 0);
    EXPECT_EQ(builtins.calls, 1) << "a false left side does not skip the right";
    EXPECT_EQ(evaluateIn(ctx, "1 || sin(1)"), 1);
    EXPECT_EQ(builtins.calls, 2);
    EXPECT_EQ(evaluateIn(ctx, "nothing1() == nothing2()"), 1) << "two calls with no value are equal";
    EXPECT_EQ(evaluateIn(ctx, "nothing1() != nothing2()"), 0);
    // Parsed as (x = 2) && 0: x receives 2, while the whole expression yields 0.
    EXPECT_EQ(evaluateIn(ctx, "x = 2 && 0"), 0);
    EXPECT_EQ(ctx.getVariable("x")->valueFloat, 2) << "= binds tighter than &&";
}

TEST_F(Evaluation, UnsetVariablesAndCompoundAssignments) {
    host::LogCapture log;
    SVM::ASTInput_Basic ctx;
    // In arithmetic an unset variable acts as 0, so the results are 0 + 5, 0 - 4, 0 * 4 and 0 / 4.
    // Joined with text it contributes "NULL" instead.
    evaluateIn(ctx, "a += 5");
    EXPECT_EQ(ctx.getVariable("a")->valueFloat, 5);
    auto ast = ParseAST::parseAST("b += \"abc\"", nullptr);
    ast->evaluateAST(ctx);
    EXPECT_EQ(ctx.getVariable("b")->getStringValue(), "NULLabc");
    evaluateIn(ctx, "c -= 4");
    EXPECT_EQ(ctx.getVariable("c")->valueFloat, -4) << "an unset value counts as Null";
    evaluateIn(ctx, "d *= 4");
    EXPECT_EQ(ctx.getVariable("d")->valueFloat, 0);
    evaluateIn(ctx, "e /= 4");
    EXPECT_EQ(ctx.getVariable("e")->valueFloat, 0);
    EXPECT_EQ(log.count(host::LogLevel::Error), 0u);
}

TEST_F(Evaluation, NonNameLeftSidesAreRefused) {
    scripttest::TestBuiltins builtins;
    host::LogCapture log;
    SVM::ASTInput_Basic ctx;
    evaluateIn(ctx, "x = 1");
    for (const char* text : {"5 = x", "five() = 3", "\"t\" += 1"}) {
        // Without clearing, the message from one row would satisfy the check for the next.
        log.clear();
        evaluateIn(ctx, text);
        EXPECT_TRUE(
            log.contains(host::LogLevel::Error, "Left side of an assignment is not a name, nothing assigned"))
            << text;
    }
    // Only x from the first assignment is stored; the refused rows added no variable.
    EXPECT_EQ(ctx.stack.back()->vars.Count(), 1);
}

TEST_F(Evaluation, PathsIntoVectorsAndOwners) {
    scripttest::TestBuiltins builtins;
    host::LogCapture log;
    SVM::ASTInput_Basic ctx;
    evaluateIn(ctx, "v = makeVec3(3, 4, 0)");
    EXPECT_EQ(evaluateIn(ctx, "v.magnitude"), 5);
    EXPECT_EQ(evaluateIn(ctx, "v.sqrMagnitude"), 25);
    EXPECT_EQ(evaluateIn(ctx, "v.y"), 4);
    // Evaluated by hand because evaluateIn returns just a float and the whole vector is needed.
    // (3, 4, 0) has length 5, giving 0.6 and 0.8.
    auto n = ParseAST::parseAST("v.normalized", nullptr)->evaluateAST(ctx);
    n = ctx.resolveVariable(n);
    EXPECT_NEAR(n->vec3.x, 0.6f, 1e-6);
    EXPECT_NEAR(n->vec3.y, 0.8f, 1e-6);
    // A vector of length 0 has no direction; normalizing it gives zero again.
    evaluateIn(ctx, "z = makeVec3(0, 0, 0)");
    EXPECT_EQ(ctx.resolveVariable(ParseAST::parseAST("z.normalized", nullptr)->evaluateAST(ctx))->vec3,
              host::Vector3::zero());

    ValuePtr w = ctx.resolveVariable(ParseAST::parseAST("v.w", nullptr)->evaluateAST(ctx));
    // An unknown member gives a value of type Null, not a null pointer, so callers can still read
    // its type.
    EXPECT_EQ(w->type, SVM::ValueType::Null);
    EXPECT_TRUE(log.contains(host::LogLevel::Error, "Unknown member of Vector3 w"));

    evaluateIn(ctx, "num = 3");
    evaluateIn(ctx, "num.size");
    EXPECT_TRUE(log.contains(host::LogLevel::Error, "Owner is not an object, it's Float, can't get size!"));
    evaluateIn(ctx, "missing.size");
    EXPECT_TRUE(log.contains(host::LogLevel::Error, "getVariableInternal: missing is null (of size)"));
    evaluateIn(ctx, "missing.x = 3");
    evaluateIn(ctx, "num.x = 3");
    EXPECT_EQ(ctx.getVariable("num")->valueFloat, 3) << "writes into non-objects are ignored";

    log.clear();
    evaluateIn(ctx, "a , b");
    EXPECT_TRUE(log.contains(host::LogLevel::Error, "TODO - Comma"));
}

TEST_F(Evaluation, DollarNamesThatMatchNothing) {
    SVM::ASTInput_Basic ctx;
    // No world exists in this test, so the name has nothing to match. The result is still an
    // object value that counts as true, so truth does not tell whether the object exists; reading
    // a member gives Null.
    ValuePtr door = ctx.resolveVariable(ParseAST::parseAST("$Door", nullptr)->evaluateAST(ctx));
    ASSERT_EQ(door->type, SVM::ValueType::SVMObject);
    EXPECT_TRUE(door->isTrue()) << "a handle with no script object is still true";
    ValuePtr name = ctx.resolveVariable(ParseAST::parseAST("$Door.name", nullptr)->evaluateAST(ctx));
    EXPECT_EQ(name->type, SVM::ValueType::Null);
}
