#include "model/swim_time.h"

#include "model/localization.h"
#include "platform/user_defaults.h"

#include <QLocale>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace qvl {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(SwimTime, FormatsOnRoundedHundredths)
{
    const struct {
        double seconds;
        const char* text;
    } cases[] = {
        {0.004, "0.00"},      {0.005, "0.01"},       {59.994, "59.99"},       {59.996, "1:00.00"},
        {60, "1:00.00"},      {62.3, "1:02.30"},     {3599.994, "59:59.99"},  {3599.995, "1:00:00.00"},
        {3600, "1:00:00.00"}, {36000, "10:00:00.00"}, {3723.45, "1:02:03.45"}, {2.345, "2.35"},
        {1e12, "277777777:46:40.00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatSwimTime(c.seconds), QString::fromUtf8(c.text)) << c.seconds;

    for (double none : {0.0, -0.0, -1.0, kInf, -kInf, kNaN, 1e300}) {
        EXPECT_EQ(formatSwimTime(none), QStringLiteral("NT")) << none;
        EXPECT_EQ(formatSwimTime(none, true), QString()) << none;
    }
}

TEST(SwimTime, RoundsHalvesAwayFromZero)
{
    EXPECT_DOUBLE_EQ(roundedToHundredths(30.125), 30.13);
    EXPECT_DOUBLE_EQ(roundedToHundredths(-30.125), -30.13);
    EXPECT_DOUBLE_EQ(roundedToHundredths(0.125), 0.13);
    EXPECT_DOUBLE_EQ(roundedToHundredths(32.377), 32.38);
}

TEST(SwimTime, ParsesTypedAndImportedTexts)
{
    const struct {
        const char* text;
        std::optional<double> seconds;
    } cases[] = {
        {"  nt \n", 0.0},
        {"dq", 0.0},
        {"DQX", 0.0},
        {"scr", 0.0},
        {"", 0.0},
        {"*%#", 0.0},
        {"0.00", 0.0},
        {"1:02.34", 62.34},
        {"1:02.34Y", 62.34},
        {"x1:02.34", 62.34},
        {"*59.99S", 59.99},
        {"1'02.34", 102.34}, // apostrophes are deleted, not read as marks
        {"1:02:03.45", 3723.45},
        {"1:75", 135.0},
        {":30", std::nullopt},
        {"1:2:3:4", std::nullopt},
        {"1::30", 90.0},
        {"59,99", 59.99},
        {"1:02,34", 62.34},
        {"59,9", 59.9},
        {"1,234", std::nullopt},
        {"1.234,5", std::nullopt},
        {"59,", std::nullopt},
        {"5,9a", 5.9}, // the trailing letter falls away first
        {"5,-9", std::nullopt},
        {"5923", 59.23},
        {"15923", 119.23},
        {"123456", 754.56},
        {"1000000", 3600.0},
        {"59", 0.59},
        {"59.5", 59.5},
        {"5.", 5.0},
        {".5", 0.5},
        {"5.9e1", 59.0},
        // The number grammar: a sign, a point with a digit on one side, an
        // exponent with digits, ASCII digits only.
        {"+5.5", 5.5},
        {"+.5", 0.5},
        {".", std::nullopt},
        {"5.5.5", std::nullopt},
        {"5e+1", 50.0},
        {"5E-1", 0.5},
        {"5e+", std::nullopt},
        {".e1", std::nullopt},
        {"1.5e1.5", std::nullopt},
        {"1:+30", 90.0},
        {"\u0665.5", std::nullopt},
        {"12 34", std::nullopt},
        {"1:ab", std::nullopt},
        // Only plain numerals, and only values that can be stored.
        {"-5.0", std::nullopt},
        {"1:-75", std::nullopt},
        // Letters fall away first, so these are "no time"; where they reach
        // the number reader they are no numerals.
        {"nan", 0.0},
        {"inf", 0.0},
        {"-nan", std::nullopt},
        {"nan:30", std::nullopt},
        {"inf:30", std::nullopt},
        {"0x1p3", std::nullopt},
        {"1e400", std::nullopt},
        {"1e6", std::nullopt},
        {"999999.99", 999999.99},
        {"1000000.0", std::nullopt},
        {"999999999999999999999999", std::nullopt},
        {"300:00:00.00", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto parsed = parseSwimTime(QString::fromUtf8(c.text));
        ASSERT_EQ(parsed.has_value(), c.seconds.has_value()) << (parsed ? *parsed : -1.0);
        if (c.seconds) {
            EXPECT_NEAR(*parsed, *c.seconds, 1e-9);
            EXPECT_FALSE(std::signbit(*parsed));
        }
    }
}

// What a coach types into a time field is read strictly: a letter after
// the time is a typo, told, where the file readers take it as a course flag
// and drop it. A course letter is taken only where the field asks for one,
// after a complete time.
TEST(SwimTime, TypedTimesAreTimesOrUnreadableWhileFilesKeepTheirFlags)
{
    using C = Course;
    const struct {
        const char* text;
        std::optional<double> typed;         // a field without course letters
        std::optional<double> withCourse;     // a field that takes one
        std::optional<Course> course;         // ... and the course it names
        std::optional<double> file;           // the file readers, as before
    } cases[] = {
        // The typos coaches met: each was a time without a word.
        {"2:1q", {}, {}, {}, 121.0},
        {"5:2x", {}, {}, {}, 302.0},
        {"1:1x", {}, {}, {}, 61.0},
        {"59.x", {}, {}, {}, 59.0},
        {"1:02.4x", {}, {}, {}, 62.4},
        {"1:05.3x", {}, {}, {}, 65.3},
        {"x1:02.34", {}, {}, {}, 62.34},
        {"1e2", {}, {}, {}, 100.0},
        // Good times read alike everywhere.
        {"1:02.34", 62.34, 62.34, {}, 62.34},
        {" 59,99 ", 59.99, 59.99, {}, 59.99},
        {"5923", 59.23, 59.23, {}, 59.23},
        {"1:00:00.00", 3600.0, 3600.0, {}, 3600.0},
        {"NT", 0.0, 0.0, {}, 0.0},
        {"dq", 0.0, 0.0, {}, 0.0},
        {"", 0.0, 0.0, {}, 0.0},
        {"-5", {}, {}, {}, {}},
        {"1:", {}, {}, {}, {}},
        // Course letters after a complete time, as files write them.
        {"1:02.34Y", {}, 62.34, C::scy, 62.34},
        {"59.99s", {}, 59.99, C::scm, 59.99},
        {"2:05.1L", {}, 125.1, C::lcm, 125.1},
        {"1:02.34 Y", {}, 62.34, C::scy, {}},
        // ... and not after an incomplete one, nor another letter.
        {"1:1Y", {}, {}, {}, 61.0},
        {"59.L", {}, {}, {}, 59.0},
        {"5923Y", {}, {}, {}, 59.23},
        {"1:02.34X", {}, {}, {}, 62.34},
        {"1:02.34YY", {}, {}, {}, 62.34},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const QString text = QString::fromUtf8(c.text);
        const auto same = [](const std::optional<double>& got, const std::optional<double>& want) {
            return got.has_value() == want.has_value() && (!got || std::fabs(*got - *want) < 1e-9);
        };
        EXPECT_TRUE(same(parseTypedSwimTime(text), c.typed)) << parseTypedSwimTime(text).value_or(-1);
        std::optional<Course> course = Course::lcm;
        const auto withCourse = parseTypedSwimTime(text, &course);
        EXPECT_TRUE(same(withCourse, c.withCourse)) << withCourse.value_or(-1);
        EXPECT_EQ(course, c.course);
        EXPECT_TRUE(same(parseSwimTime(text), c.file)) << parseSwimTime(text).value_or(-1);
    }
}

TEST(SwimTime, DecimalCommaRule)
{
    const QString en = QStringLiteral("en");
    const QString de = QStringLiteral("de");
    EXPECT_TRUE(decimalCommaRule(QStringLiteral("comma"), en, false));
    EXPECT_FALSE(decimalCommaRule(QStringLiteral("point"), de, true));
    EXPECT_TRUE(decimalCommaRule(QStringLiteral("auto"), QStringLiteral("de-CH"), false));
    EXPECT_TRUE(decimalCommaRule(QStringLiteral("auto"), QStringLiteral("DE"), false));
    EXPECT_FALSE(decimalCommaRule(QStringLiteral("auto"), en, false));
    EXPECT_TRUE(decimalCommaRule(QStringLiteral("auto"), en, true));
    EXPECT_FALSE(decimalCommaRule(QStringLiteral("auto"), std::nullopt, false));
    EXPECT_TRUE(decimalCommaRule(QStringLiteral("Comma?"), de, false));
    EXPECT_FALSE(decimalCommaRule(QStringLiteral("Comma"), en, false));
}

// Points the shared user defaults at a file of the test's own and fixes the
// interface language, restoring the language after.
class DecimalMarkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_savedLocale = QLocale();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        UserDefaults::useFile(m_dir.filePath(QStringLiteral("first.ini")));
    }
    void TearDown() override
    {
        QLocale::setDefault(m_savedLocale);
        UserDefaults::useFile(m_dir.filePath(QStringLiteral("after.ini")));
    }
    UserDefaults& defaults() { return UserDefaults::standard(); }
    QString path(const char* name) { return m_dir.filePath(QString::fromUtf8(name)); }

private:
    // Kept for the process: the shared defaults point into it after the test.
    static inline QTemporaryDir m_dir;
    QLocale m_savedLocale;
};

TEST_F(DecimalMarkTest, DecisionFollowsEveryChangeOfTheDefaults)
{
    EXPECT_FALSE(usesDecimalComma());
    EXPECT_EQ(displaySwimTime(62.3), QStringLiteral("1:02.30"));

    defaults().setValue(QStringLiteral("timeDecimalSeparator"), QStringLiteral("comma"));
    EXPECT_TRUE(usesDecimalComma());
    EXPECT_EQ(displaySwimTime(62.3), QStringLiteral("1:02,30"));
    EXPECT_EQ(displaySwimTime(0, true), QString());
    EXPECT_EQ(formatSwimTime(62.3), QStringLiteral("1:02.30"));

    defaults().setValue(QStringLiteral("timeDecimalSeparator"), QStringLiteral("point"));
    EXPECT_FALSE(usesDecimalComma());

    // "auto" (here: the key missing) follows the language the interface is
    // shown in, not the system's: under a German system locale the interface
    // stays English while no German strings ship, and so does the point.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    defaults().remove(QStringLiteral("timeDecimalSeparator"));
    EXPECT_EQ(sharedLocalizer().localization(), QStringLiteral("en"));
    EXPECT_FALSE(usesDecimalComma());
    EXPECT_EQ(displaySwimTime(62.3), QStringLiteral("1:02.30"));
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    defaults().setValue(QStringLiteral("unrelated"), 1);
    EXPECT_FALSE(usesDecimalComma());

    // DSV users get the comma on "auto" from the next read on.
    defaults().setValue(QStringLiteral("timeDecimalSeparator"), QStringLiteral("auto"));
    EXPECT_FALSE(usesDecimalComma());
    noteDSVFilesUsed();
    EXPECT_TRUE(defaults().boolValue(QStringLiteral("dsvFilesUsed")));
    EXPECT_TRUE(usesDecimalComma());
    noteDSVFilesUsed();
    EXPECT_TRUE(usesDecimalComma());
    defaults().setValue(QStringLiteral("timeDecimalSeparator"), QStringLiteral("point"));
    EXPECT_FALSE(usesDecimalComma());
}

TEST_F(DecimalMarkTest, ReplacingTheDefaultsDropsTheDecision)
{
    defaults().setValue(QStringLiteral("timeDecimalSeparator"), QStringLiteral("comma"));
    EXPECT_TRUE(usesDecimalComma());

    UserDefaults::useFile(path("second.ini"));
    EXPECT_FALSE(usesDecimalComma());
    // The new instance is observed too.
    defaults().setValue(QStringLiteral("timeDecimalSeparator"), QStringLiteral("comma"));
    EXPECT_TRUE(usesDecimalComma());
}

TEST(Splits, Normalized)
{
    using V = std::vector<double>;
    EXPECT_EQ(normalizedSplits({30.1, 62.0}, std::nullopt, 95.3), (V{30.1, 62.0, 95.3}));
    EXPECT_EQ(normalizedSplits({30.1, 62.0, 95.2}, std::nullopt, 95.3), (V{30.1, 62.0, 95.3}));
    EXPECT_EQ(normalizedSplits({30.1}, 4, 120), (V{30.1, 0, 0, 120}));
    EXPECT_EQ(normalizedSplits({30.1, 62.0}, 2, 0), (V{30.1, 62.0}));
    EXPECT_EQ(normalizedSplits({-1, 1000000}, std::nullopt, 0), (V{0, 0}));
    EXPECT_EQ(normalizedSplits({}, std::nullopt, 60), V{});
    EXPECT_EQ(normalizedSplits({kNaN, 30.0}, std::nullopt, kInf), (V{0, 30.0}));
    // A count smaller than the list is ignored.
    EXPECT_EQ(normalizedSplits({30.0, 60.0, 90.0}, 2, 95.0), (V{30.0, 60.0, 95.0}));
    // An unknown last entry is replaced by the finish.
    EXPECT_EQ(normalizedSplits({30.0, 0}, std::nullopt, 95.0), (V{30.0, 95.0}));
    // Margin: the larger of final / (2 (n + 1)) and 0.005 seconds.
    EXPECT_EQ(normalizedSplits({50.0}, std::nullopt, 75.0), (V{50.0, 75.0}));
    EXPECT_EQ(normalizedSplits({60.0}, std::nullopt, 75.0), (V{75.0}));
}

TEST(Splits, Recorded)
{
    EXPECT_FALSE(hasRecordedSplits({}, 0));
    EXPECT_FALSE(hasRecordedSplits({}, 60));
    EXPECT_FALSE(hasRecordedSplits({62.0}, 62.0));
    EXPECT_TRUE(hasRecordedSplits({30.0, 62.0}, 62.0));
    EXPECT_TRUE(hasRecordedSplits({30.0}, 62.0));
    EXPECT_TRUE(hasRecordedSplits({30.0}, 0));
    EXPECT_FALSE(hasRecordedSplits({0, -3}, 0));
}

TEST(Splits, LapTimes)
{
    using L = std::vector<std::optional<double>>;
    const std::vector<double> eight{30, 62, 95, 128, 161, 194, 227, 259};
    EXPECT_EQ(lapTimes(eight, 4, 259), (L{62, 66, 66, 65}));
    EXPECT_EQ(lapTimes(eight, 4, 0), (L{62, 66, 66, 65}));
    const std::vector<double> seven{30, 62, 95, 128, 161, 194, 227};
    EXPECT_EQ(lapTimes(seven, 4, 259), (L{std::nullopt, std::nullopt, std::nullopt, std::nullopt}));
    EXPECT_EQ(lapTimes(eight, 0, 259), L{});
    EXPECT_EQ(lapTimes(eight, -2, 259), L{});
    // Unknown and decreasing points leave their laps unknown.
    EXPECT_EQ(lapTimes({30, 0, 95, 90}, 4, 0), (L{30, std::nullopt, std::nullopt, std::nullopt}));
    EXPECT_EQ(lapTimes({}, 1, 59.5), (L{59.5}));
}

TEST(Splits, DenseTrimmedAndRounded)
{
    using V = std::vector<double>;
    EXPECT_EQ(denseSplitArray({{3, 40.0}, {1, 20.0}, {1000, 5.0}}), (V{0, 20.0, 0, 40.0}));
    EXPECT_EQ(denseSplitArray({{1, 20.0}, {1, 21.0}, {2, kNaN}, {-1, 3.0}}), (V{0, 21.0, 0}));
    EXPECT_EQ(denseSplitArray({{1000, 5.0}}), V{});
    EXPECT_EQ(denseSplitArray({{999, 5.0}}).size(), 1000u);

    EXPECT_EQ(trimmedSplits({30.0, kNaN, 60.0, 0, -1, 1e7}), (V{30.0, 0, 60.0}));
    EXPECT_EQ(trimmedSplits({0, kInf}), V{});

    const V rounded = roundedSplits({30.123, 62.5, 0, 130.0});
    ASSERT_EQ(rounded.size(), 4u);
    EXPECT_DOUBLE_EQ(rounded[0], 30.12);
    EXPECT_DOUBLE_EQ(rounded[1], 32.38);
    EXPECT_EQ(rounded[2], 0);
    EXPECT_EQ(rounded[3], 0);
    EXPECT_EQ(roundedSplits({0, 30.0, 25.0}), (V{0, 0, 0}));
}

} // namespace
TEST(Splits, FromDistanceTimes)
{
    using V = std::vector<double>;
    struct Case {
        const char* name;
        std::vector<std::pair<qint64, double>> pairs;
        V expected;
    };
    const Case cases[] = {
        {"empty", {}, V{}},
        {"a distance below 1 keeps the order", {{0, 25.1}, {50, 55.3}}, V{25.1, 55.3}},
        {"ordered path cleans times", {{-50, 0}, {0, -1}, {50, 1e6}, {0, kNaN}, {0, 30.0}}, V{0, 0, 0, 0, 30.0}},
        {"one slot, the later pair wins", {{50, 30.0}, {50, 29.5}}, V{29.5}},
        {"gaps hold 0", {{50, 30.0}, {200, 130.0}}, V{30.0, 0, 0, 130.0}},
        {"common divisor 100", {{200, 120.0}, {100, 58.0}}, V{58.0, 120.0}},
        {"invalid times leave 0", {{50, -1}, {100, 1e6}, {150, 90.0}}, V{0, 0, 90.0}},
        {"index 1000 dropped", {{1, 10.0}, {1001, 99.0}}, V{10.0}},
        {"index 999 kept", {{1, 10.0}, {1000, 99.0}}, [] { V v(1000, 0); v[0] = 10.0; v[999] = 99.0; return v; }()},
        {"huge distances stay bounded", {{1, 1.0}, {std::numeric_limits<qint64>::max(), 2.0}}, V{1.0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(splitsFromDistanceTimes(c.pairs), c.expected);
    }
}

TEST(Splits, GreatestCommonDivisor)
{
    EXPECT_EQ(gcd(0, 0), 0);
    EXPECT_EQ(gcd(-50, 100), 50);
    EXPECT_EQ(gcd(100, -50), 50);
    EXPECT_EQ(gcd(-7, 0), 7);
    EXPECT_EQ(gcd(0, 25), 25);
    EXPECT_EQ(gcd(150, 200), 50);
    EXPECT_EQ(gcd(std::numeric_limits<qint64>::min(), 0), std::numeric_limits<qint64>::max());
    EXPECT_EQ(gcd(std::numeric_limits<qint64>::min(), 6), 2);
}

} // namespace qvl
