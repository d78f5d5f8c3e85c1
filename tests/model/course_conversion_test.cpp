/*
 * Runs swim times through convertSwimTime under each conversion set and compares the outcome with
 * worked figures. A Preferences object carries the chosen set and its factors into the call, and
 * the returned ConvertedTime brings back a time together with a flag telling whether a conversion
 * took place. Input that cannot be converted must come back unchanged with the flag false. The
 * last test reads the printable factor table and the order in which events are sorted.
 */
#include "model/course_conversion.h"
#include "model/preferences.h"

#include <gtest/gtest.h>

namespace qvl {
namespace {

// Apart from the set, the preferences keep their defaults, so the age group rows below depend on
// the default factors and on turn values being on by default.
Preferences withSet(ConversionSet set)
{
    Preferences p;
    p.setEffectiveConversionSet(set);
    return p;
}

TEST(CourseConversion, WorkedExamplesPerSet)
{
    struct Case {
        const char* name;
        ConversionSet set;
        double time;
        Course from, to;
        Stroke stroke;
        qint64 distance;
        bool relay;
        Gender gender;
        double expected;
        // False means the time must come back untouched, even unrounded: 60.004 on the same course
        // stays 60.004.
        bool converted;
    };
    // The expected times can be recomputed by hand. Standard takes 50 to 55.50 (times 1.11), and
    // the 500 takes 300 to 262.50 (times 0.875), which the 400 divides back to 300. An event a set
    // lacks falls back to standard: 30 times 1.11 gives 33.30.
    const Case cases[] = {
        {"no time", ConversionSet::standard, 0, Course::scy, Course::scm, Stroke::free, 100, false, Gender::male, 0, false},
        {"same course", ConversionSet::standard, 60.004, Course::scm, Course::scm, Stroke::free, 100, false, Gender::male, 60.004, false},
        {"diving", ConversionSet::ncaa, 250, Course::scy, Course::lcm, Stroke::diving, 1, false, Gender::male, 250, false},
        {"standard 100 free", ConversionSet::standard, 50, Course::scy, Course::scm, Stroke::free, 100, false, Gender::male, 55.50, true},
        {"standard 500 free", ConversionSet::standard, 300, Course::scy, Course::scm, Stroke::free, 500, false, Gender::male, 262.50, true},
        {"standard 400 free back", ConversionSet::standard, 262.5, Course::scm, Course::scy, Stroke::free, 400, false, Gender::male, 300.00, true},
        {"standard 1650 to lcm", ConversionSet::standard, 1000, Course::scy, Course::lcm, Stroke::free, 1650, false, Gender::male, 1016.94, true},
        {"standard lcm to scm", ConversionSet::standard, 60, Course::lcm, Course::scm, Stroke::back, 100, false, Gender::male, 58.82, true},
        {"standard relay", ConversionSet::standard, 100, Course::scy, Course::scm, Stroke::free, 200, true, Gender::male, 111.00, true},
        {"age group turns", ConversionSet::ageGroup, 60, Course::scm, Course::lcm, Stroke::free, 100, false, Gender::male, 61.60, true},
        {"age group 1650 turns", ConversionSet::ageGroup, 1000, Course::scm, Course::lcm, Stroke::free, 1650, false, Gender::male, 1024.00, true},
        {"nfhs 400 metres as 500", ConversionSet::nfhs, 240, Course::scm, Course::scy, Stroke::free, 400, false, Gender::male, 273.36, true},
        {"nfhs to lcm uses standard", ConversionSet::nfhs, 50, Course::scy, Course::lcm, Stroke::free, 100, false, Gender::female, 56.61, true},
        {"nfhs missing event uses standard", ConversionSet::nfhs, 30, Course::scy, Course::scm, Stroke::back, 50, false, Gender::male, 33.30, true},
        {"ncaa women to lcm", ConversionSet::ncaa, 50, Course::scy, Course::lcm, Stroke::free, 100, false, Gender::female, 56.56, true},
        {"ncaa men to yards is cut", ConversionSet::ncaa, 56.56, Course::lcm, Course::scy, Stroke::free, 100, false, Gender::male, 49.37, true},
        {"ncaa missing event", ConversionSet::ncaa, 30, Course::scy, Course::lcm, Stroke::back, 50, false, Gender::male, 33.97, true},
        {"ncaa 500 to scm", ConversionSet::ncaa, 300, Course::scy, Course::scm, Stroke::free, 500, false, Gender::male, 260.19, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ConvertedTime r = convertSwimTime(c.time, c.from, c.to, c.stroke, c.distance, c.relay, c.gender, withSet(c.set));
        // The tolerance only absorbs floating-point noise, so the rounding to hundredths is tested
        // too: 60 / 1.02 is 58.8235, and only 58.82 passes.
        EXPECT_NEAR(r.time, c.expected, 1e-9);
        EXPECT_EQ(r.converted, c.converted);
    }
}

TEST(CourseConversion, AgeGroupWithoutTurnValues)
{
    Preferences p = withSet(ConversionSet::ageGroup);
    // Without turn values only the factor is left: 60 times 1.02 is 61.20, against 61.60 in the
    // table above.
    p.ageGroupConversion.useTurnValues = false;
    const ConvertedTime r = convertSwimTime(60, Course::scm, Course::lcm, Stroke::free, 100, false, Gender::male, p);
    EXPECT_NEAR(r.time, 61.20, 1e-9);
}

TEST(CourseConversion, FactorsFromTheDocumentThatCannotDivideLeaveTheTime)
{
    for (const double bad : {0.0, -1.11, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        SCOPED_TRACE(bad);
        Preferences p = withSet(ConversionSet::ageGroup);
        // Going from scm to scy divides by this factor, so a zero, negative or non-finite value
        // has to be refused before the division.
        p.ageGroupConversion.yardsToSCM = bad;
        const ConvertedTime r = convertSwimTime(60, Course::scm, Course::scy, Stroke::back, 100, false, Gender::male, p);
        EXPECT_EQ(r.time, 60);
        EXPECT_FALSE(r.converted);
        Preferences q = withSet(ConversionSet::ageGroup);
        q.ageGroupConversion.useTurnValues = false;
        q.ageGroupConversion.straightFactor = bad - 1; // 1 + factor is the divisor
        const ConvertedTime s = convertSwimTime(60, Course::lcm, Course::scm, Stroke::back, 100, false, Gender::male, q);
        EXPECT_EQ(s.time, 60);
        EXPECT_FALSE(s.converted);
    }
}

TEST(CourseConversion, FactorRows)
{
    const std::vector<QStringList> rows = conversionFactorRows();
    // An assertion, because the fixed positions read below need the rows to exist.
    ASSERT_EQ(rows.size(), 63u);
    // The last two columns are the factors for the two directions: 1 / 1.115 is 0.8969 to four
    // places.
    EXPECT_EQ(rows.front(), (QStringList{QStringLiteral("NFHS"), QStringLiteral("F"), QStringLiteral("I"),
                                         QStringLiteral("50 Freestyle"), QStringLiteral("1.115"), QStringLiteral("0.8969")}));
    const auto nfhs500 = std::find_if(rows.begin(), rows.end(), [](const QStringList& r) { return r[3].startsWith(QStringLiteral("500")); });
    ASSERT_NE(nfhs500, rows.end());
    EXPECT_EQ((*nfhs500)[3], QStringLiteral("500 Free / 400 Free"));
    EXPECT_EQ(rows[22][0], QStringLiteral("NCAA LCM"));
    EXPECT_EQ(rows.back(), (QStringList{QStringLiteral("NCAA SCM"), QString(), QString(), QStringLiteral("All other events"),
                                        QString(), QStringLiteral("0.906")}));
    // The flag outranks distance: the 200 with false comes before the 50 with true. In the next
    // line stroke outranks distance, so back 100 does not precede free 1500.
    EXPECT_TRUE(eventSortsBefore({Stroke::fly, 200, false}, {Stroke::free, 50, true}));
    EXPECT_FALSE(eventSortsBefore({Stroke::back, 100, false}, {Stroke::free, 1500, false}));
}

} // namespace
} // namespace qvl
