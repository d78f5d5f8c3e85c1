// Counting a JSON text's values without parsing it: what readers of outside
// documents check before Qt's parser spends memory on them.

#include "model/json_budget.h"

#include <QByteArray>

#include <gtest/gtest.h>

namespace qvl::test {
namespace json_budget_test {
namespace {

struct ShapeCase {
    const char* text;
    qsizetype values;
    int depth;
    qsizetype strings = 0;
    qsizetype members = 0;
};

TEST(JsonBudget, CountsValuesAndDepthSkippingStrings)
{
    const ShapeCase cases[] = {
        {"", 0, 0},
        {"42", 0, 0}, // a bare scalar costs nothing worth counting
        {"[]", 1, 1},
        {"[0,0,0]", 4, 1},
        {" [ 0 , 0 ] ", 3, 1},
        {R"({"a":1,"b":[1,2]})", 6, 2, 2, 2},
        {R"(["a,[b]{", "\"],["])", 3, 1, 2}, // brackets and commas inside strings are text
        {R"([[[[]]]])", 4, 4},
        {R"({"events":[{},{},{}]})", 6, 3, 1, 1},
        {R"({"a":"b:c","d":{"e":"f"}})", 5, 2, 5, 3}, // a colon inside a text is no member
        {"[0,0", 3, 1}, // cut short: measured anyway, the parser refuses it later
    };
    for (const ShapeCase& c : cases) {
        const JsonShape shape = measureJson(QByteArray(c.text));
        EXPECT_EQ(shape.values, c.values) << c.text;
        EXPECT_EQ(shape.depth, c.depth) << c.text;
        EXPECT_EQ(shape.strings, c.strings) << c.text;
        EXPECT_EQ(shape.members, c.members) << c.text;
    }
}

TEST(JsonBudget, RefusesTooManyValuesOrTooDeepANesting)
{
    QByteArray many = "[";
    for (int i = 0; i < 1000; ++i)
        many += "0,";
    many += "0]";
    EXPECT_TRUE(jsonFitsBudget(many, 1002));
    EXPECT_FALSE(jsonFitsBudget(many, 1001));

    const QByteArray deep = QByteArray(129, '[') + QByteArray(129, ']');
    EXPECT_FALSE(jsonFitsBudget(deep, 1000));
    EXPECT_TRUE(jsonFitsBudget(deep, 1000, 129));
    EXPECT_TRUE(jsonFitsBudget(QByteArray(128, '[') + QByteArray(128, ']'), 1000));
}

} // namespace
} // namespace json_budget_test
} // namespace qvl::test
