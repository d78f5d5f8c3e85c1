/*
 * Checks that a count takes the singular for exactly 1 and otherwise the given plural, or the
 * singular plus s when none is given.
 */
#include "model/pluralized_count.h"

#include <gtest/gtest.h>

using namespace qvl;

TEST(PluralizedCount, SingularOnlyForExactlyOne)
{
    struct Case {
        qint64 count;
        const char* plural; // null: none given
        const char* text;
    };
    const Case cases[] = {
        {1, nullptr, "1 group"},
        {0, nullptr, "0 groups"},
        {2, nullptr, "2 groups"},
        {-1, nullptr, "-1 groups"},
        {1, "geese", "1 group"},
        {3, "geese", "3 geese"},
        {0, "", "0 "},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.text);
        // An empty plural still counts as given, so 0 yields "0 " with its space, not "0 groups".
        const std::optional<QString> plural =
            k.plural ? std::optional<QString>(QString::fromUtf8(k.plural)) : std::nullopt;
        EXPECT_EQ(pluralizedCount(k.count, QStringLiteral("group"), plural), QString::fromUtf8(k.text));
    }
}
