#include "ui/time_field_model.h"

#include "platform/user_defaults.h"

#include <gtest/gtest.h>

#include <cmath>

namespace qvl {
namespace {

// Times shown with a point or a comma for the length of one test.
class DecimalMark {
public:
    explicit DecimalMark(const char* setting)
    {
        UserDefaults::standard().setValue(QStringLiteral("timeDecimalSeparator"), QString::fromLatin1(setting));
    }
    ~DecimalMark() { UserDefaults::standard().remove(QStringLiteral("timeDecimalSeparator")); }
};

struct BoundTime {
    double seconds = 0;
    int writes = 0;
    TimeFieldModel model{[this] { return seconds; },
                         [this](double v) {
                             seconds = v;
                             ++writes;
                         }};
};

TEST(TimeFieldModel, ParsesAndShowsWithPointAndComma)
{
    const struct {
        const char* mark;
        const char* typed;
        double stored;
        const char* shown;
    } cases[] = {
        {"point", "1:02.3", 62.3, "1:02.30"},
        {"comma", "1:02.3", 62.3, "1:02,30"},
        {"comma", "1:02,3", 62.3, "1:02,30"},
        {"point", "59,99", 59.99, "59.99"},
        {"point", "5923", 59.23, "59.23"},
        {"point", "1:00:00.001", 3600, "1:00:00.00"},
        {"point", "61.236", 61.24, "1:01.24"},
        {"point", "", 0, ""},
        {"point", "NT", 0, ""},
        {"comma", "dq", 0, ""},
        {"point", " scr ", 0, ""},
        {"point", "0", 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.mark) + " " + c.typed);
        DecimalMark mark(c.mark);
        BoundTime bound;
        bound.seconds = 75;
        bound.model.appear();
        bound.model.textChanged(QString::fromUtf8(c.typed), true);
        EXPECT_TRUE(bound.model.isTyped());
        bound.model.submit();
        EXPECT_NEAR(bound.seconds, c.stored, 1e-9);
        EXPECT_EQ(bound.model.text(), QString::fromUtf8(c.shown));
        EXPECT_FALSE(bound.model.isTyped());
    }
}

// The typos coaches made in goals, results, seeds and cuts were read as
// times ("2:1q" as 2:01.00). Each is told and the time kept; a course
// letter is taken only by a field whose record has a course (a result),
// after a complete time, and names the course.
TEST(TimeFieldModel, ATrailingLetterIsATypoUnlessTheFieldTakesACourse)
{
    DecimalMark mark("point");
    const struct {
        const char* typed;
        bool takesCourse;
        std::optional<double> stored; // none: the time stays 72.34, told
        std::optional<Course> course;
    } cases[] = {
        {"2:1q", false, {}, {}},          {"5:2x", false, {}, {}},
        {"1:1x", false, {}, {}},          {"59.x", false, {}, {}},
        {"1:02.4x", true, {}, {}},        {"1:05.3x", false, {}, {}},
        {"1:02.34Y", false, {}, {}},      {"1:1L", true, {}, {}},
        {"1:02.34Y", true, 62.34, Course::scy},
        {"59.9l", true, 59.9, Course::lcm},
        {"1:02.3", true, 62.3, {}},       {"1:02.3", false, 62.3, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.typed << (c.takesCourse ? " (takes a course)" : ""));
        BoundTime bound;
        bound.seconds = 72.34;
        std::optional<Course> named;
        // A time with its course is handed over whole, for one write.
        if (c.takesCourse)
            bound.model.setCourseLetterSink([&named, &bound](double seconds, Course course) {
                named = course;
                bound.seconds = seconds;
                ++bound.writes;
            });
        bound.model.appear();
        bound.model.textChanged(QString::fromUtf8(c.typed), true);
        bound.model.submit();
        if (c.stored) {
            EXPECT_NEAR(bound.seconds, *c.stored, 1e-9);
            EXPECT_EQ(bound.writes, 1) << "the time and its course are one write";
            EXPECT_TRUE(bound.model.problem().isEmpty()) << bound.model.problem().toStdString();
        } else {
            EXPECT_EQ(bound.writes, 0);
            EXPECT_DOUBLE_EQ(bound.seconds, 72.34);
            EXPECT_TRUE(bound.model.problem().contains(QString::fromUtf8(c.typed))) << bound.model.problem().toStdString();
        }
        EXPECT_EQ(named, c.course);
    }
}

// Text that is not a time writes nothing: the time stays, the typed text
// stays to be put right, and the problem says what was typed and what is kept.
TEST(TimeFieldModel, UnreadableTextKeepsTheTimeAndSaysWhy)
{
    const struct {
        const char* mark;
        const char* typed;
        const char* kept; // in the problem
    } cases[] = {
        {"comma", "1:1x.5a", "1:12,34"}, {"point", "fast", "1:12.34"}, {"point", "-5", "1:12.34"},
        {"point", "1:2:3:4", "1:12.34"}, {"point", "x", "1:12.34"},   {"point", "nan", "1:12.34"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.mark) + " " + c.typed);
        DecimalMark mark(c.mark);
        BoundTime bound;
        bound.seconds = 72.34;
        QString told;
        int tellings = 0;
        bound.model.setProblemSink([&](const QString& problem) {
            told = problem;
            ++tellings;
        });
        bound.model.appear();
        bound.model.textChanged(QString::fromUtf8(c.typed), true);
        bound.model.submit();
        EXPECT_EQ(bound.writes, 0);
        EXPECT_DOUBLE_EQ(bound.seconds, 72.34);
        EXPECT_EQ(bound.model.text(), QString::fromUtf8(c.typed)) << "the typed text stays";
        EXPECT_EQ(bound.model.problem(), told);
        EXPECT_EQ(tellings, 1);
        EXPECT_TRUE(told.contains(QString::fromUtf8(c.typed).trimmed())) << told.toStdString();
        EXPECT_TRUE(told.contains(QString::fromUtf8(c.kept))) << told.toStdString();

        // Put right, the time is written and the mark goes.
        bound.model.textChanged(QStringLiteral("1:10.5"), true);
        EXPECT_TRUE(bound.model.problem().isEmpty());
        bound.model.focusChanged(false);
        EXPECT_DOUBLE_EQ(bound.seconds, 70.5);
        EXPECT_TRUE(told.isEmpty());
    }

    // Left with a typo: nothing is written, the field shows the time it
    // kept and still says why, in the sentence Return gives.
    {
        BoundTime left;
        left.seconds = 72.34;
        left.model.appear();
        left.model.textChanged(QStringLiteral("2x.5q"), true);
        left.model.submit();
        const QString returned = left.model.problem();
        left.model.focusChanged(false);
        EXPECT_EQ(left.writes, 0);
        EXPECT_DOUBLE_EQ(left.seconds, 72.34);
        EXPECT_EQ(left.model.text(), QStringLiteral("1:12.34"));
        EXPECT_EQ(left.model.problem(), returned);
        EXPECT_TRUE(returned.contains(QStringLiteral("2x.5q"))) << returned.toStdString();
        // Left again without typing, it shows the same and the mark goes.
        left.model.focusChanged(true);
        left.model.focusChanged(false);
        EXPECT_TRUE(left.model.problem().isEmpty());
    }

    // A time with no value yet is kept as no time, and the problem says so.
    BoundTime none;
    none.model.appear();
    none.model.textChanged(QStringLiteral("abc"), true);
    none.model.commit();
    EXPECT_TRUE(none.model.problem().contains(QStringLiteral("NT")));
    // A value changed elsewhere replaces the unreadable text of a field that
    // is not being edited, and the mark with it.
    none.seconds = 30;
    none.model.boundValueChanged(false);
    EXPECT_EQ(none.model.text(), QStringLiteral("30.00"));
    EXPECT_TRUE(none.model.problem().isEmpty());
}

TEST(TimeFieldModel, CommitsRoundToHundredthsAndWriteOnlyRealChanges)
{
    DecimalMark mark("point");
    BoundTime bound;
    bound.seconds = 61.237;
    bound.model.appear();
    EXPECT_EQ(bound.model.text(), QStringLiteral("1:01.24"));
    bound.model.focusChanged(true);
    bound.model.focusChanged(false);
    EXPECT_DOUBLE_EQ(bound.seconds, 61.24) << "the shown text reads back as 61.24";
    EXPECT_EQ(bound.writes, 1);
    bound.model.focusChanged(false);
    EXPECT_EQ(bound.writes, 1) << "61.24 is not rewritten";

    // A negative bound value shows blank and leaving stores 0.
    BoundTime negative;
    negative.seconds = -3;
    negative.model.appear();
    EXPECT_EQ(negative.model.text(), QString());
    negative.model.focusChanged(false);
    EXPECT_EQ(negative.seconds, 0);

    // Typing back exactly the shown text keeps the field typed; its commit
    // writes nothing.
    BoundTime same;
    same.seconds = 30.5;
    same.model.appear();
    same.model.textChanged(QStringLiteral("30.6"), true);
    same.model.textChanged(QStringLiteral("30.50"), true);
    EXPECT_TRUE(same.model.isTyped());
    same.model.commit();
    EXPECT_EQ(same.writes, 0);
}

TEST(TimeFieldModel, TheBoundValueNeverOverwritesTextBeingEdited)
{
    DecimalMark mark("point");
    BoundTime bound;
    bound.seconds = 30;
    bound.model.appear();
    bound.model.textChanged(QStringLiteral("31"), true);
    bound.seconds = 45; // undo elsewhere
    bound.model.boundValueChanged(true);
    EXPECT_EQ(bound.model.text(), QStringLiteral("31"));
    bound.model.boundValueChanged(false);
    EXPECT_EQ(bound.model.text(), QStringLiteral("45.00"));

    // Focused with nothing typed since its commit (another database opened
    // over it): the field shows the new value, and leaving it writes nothing.
    BoundTime committed;
    committed.seconds = 30;
    committed.model.appear();
    committed.model.textChanged(QStringLiteral("31"), true);
    committed.model.commit();
    ASSERT_EQ(committed.writes, 1);
    committed.seconds = 16.92;
    committed.model.boundValueChanged(true);
    EXPECT_EQ(committed.model.text(), QStringLiteral("16.92"));
    committed.model.focusChanged(false);
    EXPECT_EQ(committed.writes, 1);
    EXPECT_DOUBLE_EQ(committed.seconds, 16.92);

    // Text set while the field is not focused never counts as typing.
    BoundTime unfocused;
    unfocused.model.appear();
    unfocused.model.textChanged(QStringLiteral("12"), false);
    EXPECT_FALSE(unfocused.model.isTyped());
}

TEST(TimeFieldModel, PendingCommitsInAGrid)
{
    DecimalMark mark("point");
    FlowCommits commits;
    BoundTime bound;
    bound.model.setCommits(&commits);
    bound.model.appear();
    bound.model.textChanged(QStringLiteral("1:05.1"), true);
    EXPECT_TRUE(commits.contains(bound.model.commitID()));
    commits.commitAll();
    EXPECT_DOUBLE_EQ(bound.seconds, 65.1);
    EXPECT_FALSE(commits.contains(bound.model.commitID()));

    // A committed field withdraws its entry; a clean one that goes away too.
    bound.model.textChanged(QStringLiteral("1:06"), true);
    bound.model.submit();
    EXPECT_EQ(commits.count(), 0);
    EXPECT_DOUBLE_EQ(bound.seconds, 66);

    // A typed field that goes away commits as it goes.
    bound.model.textChanged(QStringLiteral("1:07"), true);
    bound.model.disappear();
    EXPECT_DOUBLE_EQ(bound.seconds, 67);
    EXPECT_EQ(commits.count(), 0);

    {
        BoundTime dropped;
        dropped.model.setCommits(&commits);
        dropped.model.textChanged(QStringLiteral("20"), true);
        EXPECT_EQ(commits.count(), 1);
    }
    EXPECT_EQ(commits.count(), 0) << "a field never leaves a commit behind";
}

} // namespace
} // namespace qvl
