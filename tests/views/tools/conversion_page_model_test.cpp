// The Course Conversion model over a real store: the result line with its
// distance mapping, apostrophe, decimal comma and "NT", the subtitle naming
// the set in use, and the factor table.

#include "views/tools/conversion_page_model.h"

#include "model/course_conversion.h"
#include "model/swim_time.h"
#include "model/team_database.h"
#include "platform/user_defaults.h"
#include "store/database_store.h"

#include <gtest/gtest.h>

namespace qvl {
namespace conversion_page_model_test {
namespace {

// Gives the tests a way to replace the whole database while the model is already alive, through
// the same change and signal that a listener has to react to.
class ConversionStore : public DatabaseStore {
public:
    void load(const TeamDatabase& database)
    {
        // The database goes in before the signal goes out, so a slot that reads the store on
        // databaseSwitched sees the new preferences rather than the old ones.
        setDatabase(database);
        Q_EMIT databaseSwitched();
    }
};

class ConversionPageModelTest : public ::testing::Test {
protected:
    // The store has to be declared above the model: members are built in this order and destroyed
    // in reverse, so the store outlives the model built on it.
    ConversionStore store;
    ConversionPageModel model{store};

    void SetUp() override
    {
        store.load({});
        // The separator is an application-wide setting, not part of the database. Pinning it here
        // keeps the expected strings independent of what is already stored, and TearDown removes
        // it so the choice does not leak into other tests.
        UserDefaults::standard().setValue(QStringLiteral("timeDecimalSeparator"), QStringLiteral("point"));
    }
    void TearDown() override { UserDefaults::standard().remove(QStringLiteral("timeDecimalSeparator")); }

    void setPreferences(const Preferences& preferences)
    {
        // The new database is empty apart from the preferences, so anything a test had loaded
        // before is gone after this call.
        TeamDatabase db;
        db.preferences = preferences;
        store.load(db);
    }
};

TEST_F(ConversionPageModelTest, WithoutATimeTheLineAsksForOne)
{
    EXPECT_EQ(model.resultLine(), QStringLiteral("Enter a time"));
    // A negative time counts as no time: -3 gives the same prompt as the untouched model.
    model.setTime(-3);
    EXPECT_EQ(model.resultLine(), QStringLiteral("Enter a time"));
}

TEST_F(ConversionPageModelTest, TheLineNamesBothTimesAndTheTargetEvent)
{
    // The defaults are 100 Free from SCY to SCM. 60 seconds become 66.60, shown as 1:06.60, and
    // the apostrophe marks the converted time. With equal courses the time stays 1:00.00 and
    // carries no apostrophe.
    model.setTime(60);
    EXPECT_EQ(model.resultLine(), QStringLiteral("1:00.00Y \u2192 1:06.60S'  (100 SCM Free)"));
    model.setTo(Course::scy);
    EXPECT_EQ(model.resultLine(), QStringLiteral("1:00.00Y \u2192 1:00.00Y  (100 SCY Free)"));
}

TEST_F(ConversionPageModelTest, FreestyleDistancesAreShownInTheTargetCourseButConvertedAsGiven)
{
    // Freestyle distances change only between yards and metres: 500 yards read as 400 metres and
    // 1000 as 800, and back again. SCM to LCM keeps 400, and back and IM keep their number in both
    // directions.
    const struct {
        Stroke stroke;
        qint64 distance;
        Course from;
        Course to;
        const char* ending;
    } cases[] = {
        {Stroke::free, 500, Course::scy, Course::scm, "(400 SCM Free)"},
        {Stroke::free, 1650, Course::scy, Course::lcm, "(1500 LCM Free)"},
        {Stroke::free, 1000, Course::scy, Course::scm, "(800 SCM Free)"},
        {Stroke::free, 400, Course::lcm, Course::scy, "(500 SCY Free)"},
        {Stroke::free, 800, Course::scm, Course::scy, "(1000 SCY Free)"},
        {Stroke::free, 400, Course::scm, Course::lcm, "(400 LCM Free)"},
        {Stroke::back, 500, Course::scy, Course::scm, "(500 SCM Back)"},
        {Stroke::im, 400, Course::lcm, Course::scy, "(400 SCY IM)"},
    };
    for (const auto& c : cases) {
        // One model serves all the cases, so each case sets the full input and nothing is left
        // over from the one before.
        model.setTime(300);
        model.setStroke(c.stroke);
        model.setDistance(c.distance);
        model.setFrom(c.from);
        model.setTo(c.to);
        const QString line = model.resultLine();
        EXPECT_TRUE(line.endsWith(QLatin1String("'  ") + QString::fromUtf8(c.ending))) << line.toStdString();
        // The conversion itself takes the distance as chosen.
        const ConvertedTime expected =
            convertSwimTime(300, c.from, c.to, c.stroke, c.distance, false, Gender::female, Preferences{});
        // The arrow is part of the searched text, so the match has to be the target time on its
        // right and not the entered time on its left.
        EXPECT_TRUE(line.contains(QStringLiteral("\u2192 ") + formatSwimTime(expected.time))) << line.toStdString();
    }
}

TEST_F(ConversionPageModelTest, TheDecimalCommaIsUsedOnBothSides)
{
    // The model already exists when the setting changes and no database switch follows, so the
    // line has to pick up the new separator by itself.
    UserDefaults::standard().setValue(QStringLiteral("timeDecimalSeparator"), QStringLiteral("comma"));
    model.setTime(60);
    EXPECT_EQ(model.resultLine(), QStringLiteral("1:00,00Y \u2192 1:06,60S'  (100 SCM Free)"));
}

TEST_F(ConversionPageModelTest, AResultNotAboveZeroIsNT)
{
    Preferences preferences;
    preferences.conversionSetChoice = QStringLiteral("AgeGroup");
    // Large turn values take more off a long-course time than it has.
    preferences.ageGroupConversion.turnFree = 100;
    // The turn value counts only because the AgeGroup set is chosen as well. With 100 for the
    // turn, a 60 second long-course time falls to zero or below, and the line shows NT with the
    // course letter and apostrophe still attached.
    setPreferences(preferences);
    model.setTime(60);
    model.setFrom(Course::lcm);
    EXPECT_EQ(model.resultLine(), QStringLiteral("1:00.00L \u2192 NTS'  (100 SCM Free)"));
}

TEST_F(ConversionPageModelTest, TheSubtitleNamesTheSetInUse)
{
    // A known choice wins over the older enum value. Without a choice the name is Standard even
    // though the older value is nfhs, while an unknown choice lets the older value ncaa through.
    const struct {
        std::optional<QString> choice;
        ConversionSet older;
        const char* name;
    } cases[] = {
        {QStringLiteral("NFHS"), ConversionSet::standard, "NFHS published factors (High School)"},
        {std::nullopt, ConversionSet::nfhs, "Standard (Hy-Tek compatible)"},
        {QStringLiteral("no such set"), ConversionSet::ncaa, "NCAA published factors (College)"},
        {QStringLiteral("AgeGroup"), ConversionSet::standard, "Age Group (turn values)"},
    };
    for (const auto& c : cases) {
        Preferences preferences;
        preferences.conversionSetChoice = c.choice;
        preferences.conversionSet = c.older;
        setPreferences(preferences);
        EXPECT_EQ(model.subtitle(), QStringLiteral("Uses the conversion set selected in Preferences (") +
                                        QString::fromUtf8(c.name) + QLatin1Char(')'));
    }
}

TEST_F(ConversionPageModelTest, TheFactorTableIgnoresTheInputsAndShortRowsLeaveEmptyCells)
{
    // Only the texts are collected. A row also carries a QUuid, which this comparison leaves out.
    auto texts = [] {
        QList<QStringList> out;
        for (const ConversionPageModel::ConvRow& row : ConversionPageModel::factorRows())
            out << row.fields;
        return out;
    };
    const QList<QStringList> before = texts();
    model.setTime(75);
    model.setStroke(Stroke::fly);
    model.setTo(Course::lcm);
    EXPECT_EQ(texts(), before);
    EXPECT_EQ(ConversionPageModel::factorColumns(),
              (QStringList{"Set", "G", "I/R", "Event", "Y\u2192M", "M\u2192Y"}));

    // The row has three fields for six columns. Index 2 is its last filled cell, and index 5 must
    // give an empty string instead of reading past the end.
    const ConversionPageModel::ConvRow shortRow{QUuid::createUuid(), {"NCAA SCM", "", "I"}};
    EXPECT_EQ(shortRow.field(2), QStringLiteral("I"));
    EXPECT_EQ(shortRow.field(5), QString());
    EXPECT_EQ(before.last().value(3), QStringLiteral("All other events"));
}

} // namespace
} // namespace conversion_page_model_test
} // namespace qvl
