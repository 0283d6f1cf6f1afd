/*
 * Checks script values: their text and number forms, operators, equality, truth, and how they are
 * stored and shared. Most tests are tables of cases built with the short helpers below and checked
 * in one loop, with a label that tells which case failed. The later tests deal with lifetime: a
 * number lives inside its ValuePtr and is copied with it, other values are shared between copies,
 * and streams and threads are reached through slot handles that can go stale. The array test edits
 * through the accessor and reads errors back from a log capture, which has to exist before the
 * calls it observes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "host/core/Log.h"
#include "script/bindings/SVMObjectAccessor.h"
#include "script/ScriptBinaryStream.h"
#include "script/ScriptThread.h"
#include "script/ScriptValue.h"

using SVM::ScriptValue;
using SVM::ValuePtr;
using SVM::ValueType;

namespace {
ValuePtr F(float v) {
    return ScriptValue::makeFloat(v);
}
ValuePtr S(const char* s) {
    return ScriptValue::makeString(s);
}
ValuePtr V(float x, float y, float z) {
    return ScriptValue::makeVector({x, y, z});
}
// Each call makes a new accessor with nothing bound to it, so two results are different objects
// that still compare as equal in the Equality table.
ValuePtr O() {
    return ScriptValue::makeObject(std::make_shared<SVM::SVMObjectAccessor>());
}
}  // namespace

TEST(ScriptValue, TextForms) {
    struct Case {
        ValuePtr v;
        const char* text;
    };
    // A whole number prints without a decimal point on its own, but keeps ".0" inside a vector: 1
    // gives "1", while V(1, 2.5f, -3) starts with "(1.0".
    const Case cases[] = {
        {F(1), "1"},
        {F(3.14f), "3.14"},
        {F(0.5f), "0.5"},
        {F(-2), "-2"},
        {F(1.0f / 3.0f), "0.3333333"},
        {S("abc"), "abc"},
        {V(1, 2.5f, -3), "(1.0, 2.5, -3.0)"},
        {ScriptValue::makeNull(), ""},
        {ScriptValue::makeVariable("x", nullptr), ""},
        {O(), "[Object=GenericSVMObject]"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.v->getStringValue(), c.text) << c.text;
}

TEST(ScriptValue, NumberReadingOfTexts) {
    struct Case {
        const char* text;
        bool reads;
        float value;
    };
    // Outer spaces are ignored and a comma may follow a digit, so "1,000" is 1000 but ",5" is no
    // number. The whole text has to parse: "5x" and "1e" give 0, not 5 or 1.
    const Case cases[] = {
        {" 12.5 ", true, 12.5f}, {"-3", true, -3},   {"+4", true, 4},  {"1e3", true, 1000},
        {"1,000", true, 1000},   {"abc", false, 0},  {"", false, 0},   {"1.2.3", false, 0},
        {"5x", false, 0},        {".5", true, 0.5f}, {",5", false, 0}, {"1e", false, 0},
    };
    for (const Case& c : cases) {
        ValuePtr v = S(c.text);
        EXPECT_EQ(!v->isNonNumericalString(), c.reads) << c.text;
        EXPECT_FLOAT_EQ(v->getFloatValue(), c.value) << c.text;
    }
    // Exponents outside the float range still count as numbers: too large gives infinity, too
    // small gives 0.
    EXPECT_TRUE(std::isinf(S("1e999")->getFloatValue()));
    EXPECT_EQ(S("1e-999")->getFloatValue(), 0.0f);
}

TEST(ScriptValue, ArithmeticTakesTheLeftStoredNumber) {
    struct Case {
        const char* name;
        ValuePtr result;
        ValueType type;
        const char* text;
    };
    // In -, * and / a text on the left counts as its stored number, 0, while one on the right is
    // parsed: '5' - 2 is 0 - 2 = -2, but 2 - '5' is -3. Comparisons do parse the left side, or
    // '10' > 9 would be 0. A + with a text on either side joins, so 2 + '3' is "23". A vector plus
    // a number also uses the stored 0, which makes vec + 4 equal 4.
    const Case cases[] = {
        {"te + st", ScriptValue::opAdd(S("te"), S("st")), ValueType::String, "test"},
        {"test + 123", ScriptValue::opAdd(S("test"), F(123)), ValueType::String, "test123"},
        {"2 + '3'", ScriptValue::opAdd(F(2), S("3")), ValueType::String, "23"},
        {"3.14 + 2.86", ScriptValue::opAdd(F(3.14f), F(2.86f)), ValueType::Float, "6"},
        {"'5' - 2", ScriptValue::opSub(*S("5"), *F(2)), ValueType::Float, "-2"},
        {"2 - '5'", ScriptValue::opSub(*F(2), *S("5")), ValueType::Float, "-3"},
        {"'6' / 2", ScriptValue::opDiv(*S("6"), *F(2)), ValueType::Float, "0"},
        {"10 * '3'", ScriptValue::opMul(*F(10), *S("3")), ValueType::Float, "30"},
        {"vec + 4", ScriptValue::opAdd(V(1, 2, 3), F(4)), ValueType::Float, "4"},
        {"vec + vec", ScriptValue::opAdd(V(1, 2, 3), V(1, 1, 1)), ValueType::Vector3, "(2.0, 3.0, 4.0)"},
        {"vec * 2", ScriptValue::opMul(*V(1, 2, 3), *F(2)), ValueType::Vector3, "(2.0, 4.0, 6.0)"},
        {"2 * vec", ScriptValue::opMul(*F(2), *V(1, 2, 3)), ValueType::Vector3, "(2.0, 4.0, 6.0)"},
        {"vec / 2", ScriptValue::opDiv(*V(2, 4, 6), *F(2)), ValueType::Vector3, "(1.0, 2.0, 3.0)"},
        {"vec - vec", ScriptValue::opSub(*V(2, 4, 6), *V(1, 1, 1)), ValueType::Vector3, "(1.0, 3.0, 5.0)"},
        {"none + 5", ScriptValue::opAdd(nullptr, F(5)), ValueType::Float, "5"},
        {"none + 'abc'", ScriptValue::opAdd(nullptr, S("abc")), ValueType::String, "NULLabc"},
        {"3 < 4", ScriptValue::opLess(*F(3), *F(4)), ValueType::Float, "1"},
        {"'10' > 9", ScriptValue::opMore(*S("10"), *F(9)), ValueType::Float, "1"},
        {"4 <= 4", ScriptValue::opLessEq(*F(4), *F(4)), ValueType::Float, "1"},
        {"3 >= 4", ScriptValue::opMoreEq(*F(3), *F(4)), ValueType::Float, "0"},
    };
    for (const Case& c : cases) {
        // The type is checked as well, because the text "23" alone could be a joined string or a
        // number.
        EXPECT_EQ(c.result->type, c.type) << c.name;
        EXPECT_EQ(c.result->getStringValue(), c.text) << c.name;
    }
    ValuePtr five = F(5);
    EXPECT_EQ(ScriptValue::opAdd(nullptr, five), five) << "a missing left side gives the right value itself";
    // Dividing by zero follows float rules and gives infinity instead of stopping the script.
    EXPECT_TRUE(std::isinf(ScriptValue::opDiv(*F(1), *F(0))->valueFloat));
}

TEST(ScriptValue, Equality) {
    struct Case {
        const char* name;
        ValuePtr a, b;
        float expected;
    };
    // Numbers are equal within a tolerance that lies between 0.0005 and 0.002. A text against a
    // number is compared by its parsed value, two texts by their characters, so '1.0' equals 1 but
    // not '1'. A text that does not parse is not equal to 0, although getFloatValue gives 0 for
    // it. Against a number, a vector counts as 0 and an object as 1.
    const Case cases[] = {
        {"0.0005 == 0", F(0.0005f), F(0), 1},
        {"0.002 == 0", F(0.002f), F(0), 0},
        {"'1.0' == 1", S("1.0"), F(1), 1},
        {"'1.0' == '1'", S("1.0"), S("1"), 0},
        {"Null == ''", ScriptValue::makeNull(), S(""), 1},
        {"vec == 0", V(1, 2, 3), F(0), 1},
        {"obj == 0", O(), F(0), 0},
        {"obj == 1", O(), F(1), 1},
        {"obj == obj", O(), O(), 1},
        {"1 == obj", F(1), O(), 1},
        {"'abc' == 'abc'", S("abc"), S("abc"), 1},
        {"'abc' == 0", S("abc"), F(0), 0},
    };
    for (const Case& c : cases) EXPECT_EQ(c.a->myEquals(*c.b)->valueFloat, c.expected) << c.name;
    EXPECT_EQ(ScriptValue::opNot(*F(1))->valueFloat, 0);
    EXPECT_EQ(ScriptValue::opNot(*F(0))->valueFloat, 1);
}

TEST(ScriptValue, Truth) {
    // A vector is false even when its parts are not zero.
    EXPECT_TRUE(V(1, 1, 1)->isFalse());
    EXPECT_TRUE(ScriptValue::makeThread(nullptr)->isFalse());
    EXPECT_TRUE(ScriptValue::makeStream(nullptr)->isFalse());
    EXPECT_TRUE(ScriptValue::makeNull()->isFalse());
    // The cutoff for truth lies between 0.00009 and 0.0002, much finer than the tolerance of
    // myEquals.
    EXPECT_TRUE(F(0.00009f)->isFalse());
    EXPECT_TRUE(F(0.0002f)->isTrue());
    EXPECT_TRUE(S("")->isFalse());
    // A text is not parsed for truth, so "0" is true although it reads as the number 0.
    EXPECT_TRUE(S("0")->isTrue());
    EXPECT_TRUE(O()->isTrue());
    // A value without an accessor is false, unlike O(), whose accessor exists but has nothing
    // bound.
    EXPECT_TRUE(ScriptValue::makeObject(std::shared_ptr<SVM::SVMObjectAccessor>())->isFalse());
    EXPECT_TRUE(ScriptValue::makeBool(true)->isTrue());
    EXPECT_EQ(ScriptValue::makeBool(true)->valueFloat, 1);
}

TEST(ScriptValue, IntValueSaturates) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float in;
        int out;
    };
    // Fractions are cut toward zero. Converting NaN or an out-of-range float to int is undefined
    // in C++, so these inputs need fixed results: 0 for NaN and the nearest int limit for the
    // rest. The lowest int is written as a subtraction because 2147483648 does not fit an int
    // literal.
    const Case cases[] = {{2.9f, 2},
                          {-2.9f, -2},
                          {-0.5f, 0},
                          {nan, 0},
                          {1e20f, 2147483647},
                          {-1e20f, -2147483647 - 1},
                          {std::numeric_limits<float>::infinity(), 2147483647}};
    for (const Case& c : cases) EXPECT_EQ(F(c.in)->getIntValue(), c.out) << c.in;
}

TEST(ScriptValue, ColorsAndVectorsInPlace) {
    // Color names are case-sensitive. An unmatched name gives white, as does a plain number
    // further down.
    EXPECT_EQ(S("Red")->getColor(), host::Color(1, 1, 1, 1));
    EXPECT_EQ(S("red")->getColor(), host::Color(1, 0, 0, 1));
    EXPECT_EQ(S("yellow")->getColor(), host::Color(1, 235.0f / 255.0f, 4.0f / 255.0f, 1));
    EXPECT_EQ(V(0.2f, 0.4f, 0.6f)->getColor(), host::Color(0.2f, 0.4f, 0.6f, 1));
    EXPECT_EQ(F(3)->getColor(), host::Color(1, 1, 1, 1));

    ValuePtr v = V(1, 2, 3);
    // Copying a ValuePtr that holds a vector shares the vector, so a change through either name
    // shows in both.
    ValuePtr alias = v;
    alias->setX(5);
    EXPECT_EQ(v->vec3.x, 5);
    ValuePtr f = F(1);
    f->setX(3);
    EXPECT_EQ(f->vec3.x, 0) << "only vectors change in place";
}

TEST(ScriptValue, NumbersAreHeldInPlace) {
    ValuePtr a = F(2);
    ASSERT_TRUE(a.isNumber());
    ValuePtr b = a;
    b->valueFloat = 5;  // a copy is a number of its own: changing it leaves the first alone
    EXPECT_EQ(a->valueFloat, 2);
    EXPECT_TRUE(a.unique());
    EXPECT_EQ(ValuePtr::share(a.get())->valueFloat, 2) << "a number shared is copied";
    EXPECT_EQ(a, F(2)) << "equal numbers are the same value";
    EXPECT_FALSE(a == F(3));
    ValuePtr moved = std::move(b);
    // Moving a number out leaves the source empty, not holding a leftover 5.
    EXPECT_FALSE(b);
    EXPECT_EQ(moved->valueFloat, 5);
    ValuePtr s = S("a text");
    // One side holds its number in place and the other points to a shared text, so the swap has to
    // exchange both the kind and the content.
    s.swap(moved);
    EXPECT_EQ(s->valueFloat, 5);
    EXPECT_EQ(moved->getStringValue(), "a text");
    EXPECT_FALSE(moved.isNumber());
    EXPECT_EQ(F(7)->getVec3(), host::Vector3::zero());
    EXPECT_EQ(ScriptValue::makeKind(ValueType::Float, "")->type, ValueType::Float);
    ValuePtr none;
    EXPECT_FALSE(none);
    none = a;
    EXPECT_EQ(none->getStringValue(), "2");
}

TEST(ScriptValue, HandlesAreSlotsWithGenerations) {
    struct Thing {};
    SVM::HandleTable<Thing> table;
    // addOwned starts the count at one. The retain makes it two, the first release brings it back
    // to one, and the second frees the slot.
    SVM::SlotHandle first = table.addOwned(std::make_shared<Thing>());
    table.retain(first);
    table.release(first);
    ASSERT_NE(table.resolve(first), nullptr) << "one holder left";
    table.release(first);
    EXPECT_EQ(table.resolve(first), nullptr);
    SVM::SlotHandle second = table.addOwned(std::make_shared<Thing>());
    // Since both handles carry the same slot number, only the generation tells the old one from
    // the new.
    EXPECT_EQ(second.slot, first.slot) << "a freed slot is reused";
    EXPECT_EQ(table.resolve(first), nullptr) << "under a new generation";
    EXPECT_NE(table.resolve(second), nullptr);
    table.release(first);  // a stale release changes nothing
    EXPECT_NE(table.resolve(second), nullptr);

    auto& streams = SVM::handleTable<SVM::ScriptBinaryStream>();
    // This table is shared by the whole process, so the test compares with the count at the start
    // and does not assume 0.
    const size_t before = streams.liveCount();
    {
        ValuePtr s = ScriptValue::makeStream(std::make_shared<SVM::ScriptBinaryStream>());
        ValuePtr alias = s;
        // The alias adds a holder, not an entry, so the count rises by one for two values.
        EXPECT_EQ(streams.liveCount(), before + 1);
        EXPECT_NE(alias->getBinaryStream(), nullptr);
    }
    EXPECT_EQ(streams.liveCount(), before) << "a stream goes with its last value";

    ValuePtr gone;
    {
        // This shared_ptr is the thread's only owner, so the thread ends with the block while the
        // value outlives it.
        auto thread = std::make_shared<SVM::ScriptThread>();
        gone = ScriptValue::makeThread(thread);
        EXPECT_EQ(gone->getThread(), thread.get());
        EXPECT_EQ(ScriptValue::makeThread(thread)->getThread(), thread.get());
    }
    EXPECT_EQ(gone->getThread(), nullptr) << "a value does not keep its thread alive";
    auto other = std::make_shared<SVM::ScriptThread>();
    ValuePtr live = ScriptValue::makeThread(other);
    EXPECT_EQ(gone->getThread(), nullptr) << "nor reads the thread that took its slot";
    EXPECT_EQ(live->getThread(), other.get());
}

TEST(ScriptValue, ArrayHandles) {
    host::LogCapture log;
    ValuePtr arr = ScriptValue::makeArray({F(1), F(2), F(3)});
    ASSERT_TRUE(arr->isArray());
    EXPECT_EQ(arr->getArraySize(), 3);
    // The reference is valid only while arr keeps its accessor. Edits through it show up in arr
    // itself, as the size checks below rely on.
    SVM::SVMObjectAccessor& h = *arr->valueGo;
    EXPECT_EQ(h.getArrayElement(3), nullptr);
    EXPECT_TRUE(log.contains(host::LogLevel::Error,
                             "getArrayElement: SVM array index out of range (3) while size is 3"));
    h.setArrayElement(-1, F(9));
    EXPECT_TRUE(log.contains(host::LogLevel::Error,
                             "setArrayElement: SVM array index out of range (-1) while size is 3"));
    ValuePtr four = F(4);
    // Index 3 was out of range for reading above, but an insert accepts an index equal to the
    // size. An insert at 9 changes nothing, so the size stays 4.
    h.insertToArray(3, four);
    EXPECT_EQ(h.getArrayElement(3), four) << "inserting at the size appends";
    h.insertToArray(9, F(0));
    EXPECT_EQ(arr->getArraySize(), 4);
    h.addToArrayFront(F(0));
    EXPECT_EQ(h.getArrayElement(0)->valueFloat, 0);
    arr->shuffleArray();
    float sum = 0;
    for (int i = 0; i < arr->getArraySize(); ++i) sum += h.getArrayElement(i)->valueFloat;
    // The order after a shuffle is random, so the test adds up the elements: 0 + 1 + 2 + 3 + 4 =
    // 10.
    EXPECT_EQ(sum, 10) << "a shuffle keeps every element";

    SVM::SVMObjectAccessor plain;
    // Array calls on an accessor that holds no array log an error and return, so callers get no
    // exception to catch.
    plain.addToArrayEnd(F(1));
    EXPECT_TRUE(log.contains(host::LogLevel::Error, "addToArrayEnd: this is not an array"));
    EXPECT_EQ(plain.getName(), "NoNameFound");
    EXPECT_TRUE(log.contains(host::LogLevel::Warning, "Has no name, can't get!"));
}
