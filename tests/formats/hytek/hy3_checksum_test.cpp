/*
 * Pins the two checksum characters of a line to worked sums: each second character counts double,
 * the sum is divided by 21 with the remainder dropped, 205 is added, and the last two digits go
 * out reversed, so 497 gives 79.
 */
#include "formats/hytek/hy3_checksum.h"

#include <gtest/gtest.h>

namespace qvl {
namespace {

TEST(Hy3Checksum, KnownBodies)
{
    struct Case {
        const char* name;
        QString body;
        const char* expected;
    };
    const Case cases[] = {
        {"128 blanks: 6144 / 21 + 205 = 497", QString(128, u' '), "79"},
        {"A1 and 126 blanks: 500", QStringLiteral("A1") + QString(126, u' '), "00"},
        {"128 tildes: 1357, last two digits", QString(128, u'~'), "75"},
        // A decomposed accent is one character counted by its base letter.
        {"combining mark counts as its base: 6213 gives 500", QStringLiteral("e\u0301") + QString(127, u' '),
         "00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(hy3LineChecksum(c.body), QLatin1String(c.expected));
    }
}

} // namespace
} // namespace qvl
