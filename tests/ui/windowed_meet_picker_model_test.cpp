/*
 * Checks what the meet picker lists for a data window, how it answers when its expansion entry is
 * chosen, the sentences shown about the window, and the reading and writing of number fields. The
 * picker tests share a fixture of six meets and a fixed `now`, so the result doesn't depend on the
 * day of the run. Each of them builds its own model, because the model remembers the last choice
 * and whether earlier meets are shown. The other two tests call free functions with data of their
 * own.
 */
#include "ui/data_window_texts.h"
#include "ui/number_field_format.h"
#include "ui/windowed_meet_picker_model.h"

#include <gtest/gtest.h>

namespace qvl {
namespace windowed_meet_picker_model_test {
namespace {

using Entry = WindowedMeetPickerModel::Entry;

// Local time, at noon unless an hour is given, which keeps the date well clear of midnight.
QDateTime local(int y, int m, int d, int h = 12)
{
    return QDateTime(QDate(y, m, d), QTime(h, 0));
}

// Starts and ends at the same moment. The id is left as Meet makes it; the picker tests choose
// meets by that id.
Meet meet(const QString& name, const QDateTime& start)
{
    Meet m;
    m.name = name;
    m.startDate = start;
    m.endDate = start;
    return m;
}

// Writes a divider as "---", so that one list comparison covers the texts, their order and the
// divider's place.
QStringList texts(const std::vector<Entry>& entries)
{
    QStringList list;
    for (const Entry& e : entries)
        list << (e.kind == Entry::Kind::divider ? QStringLiteral("---") : e.text);
    return list;
}

class WindowedMeetPickerModelTest : public ::testing::Test {
protected:
    const QDateTime now = local(2025, 3, 20);
    const Meet old = meet(QStringLiteral("Old Invite"), local(2023, 2, 1));
    const Meet spring = meet(QStringLiteral("Spring"), local(2025, 3, 7));
    const Meet winter = meet(QStringLiteral("Winter"), local(2024, 12, 1));
    // Shares its start with Winter to cover a tie; list order and name order both put Winter
    // first.
    const Meet winterTwin = meet(QStringLiteral("Winter B"), local(2024, 12, 1));
    const Meet coming = meet(QStringLiteral("Coming"), local(2025, 4, 20));
    const Meet older = meet(QStringLiteral("Older"), local(2022, 1, 1));
    const QList<Meet> meets{old, winter, spring, coming, winterTwin, older};
    // Must stay below `now`, which it reads: members are initialized in the order they are
    // declared. Counted from 3/20/2025, the past year leaves out Old Invite and Older but keeps
    // Coming, which is still ahead.
    const std::optional<DateInterval> pastYear =
        DataWindow{DataWindowKind::pastYear, {}, {}, 9, 1}.interval(now, std::nullopt);
    const QString placeholder = QStringLiteral("Choose a meet…");
};

TEST_F(WindowedMeetPickerModelTest, ListsTheWindowNewestFirstWithTheExpansionEntry)
{
    WindowedMeetPickerModel model;
    // Without an interval all six meets are listed, and there is neither a divider nor an
    // expansion entry.
    EXPECT_EQ(texts(model.entries(meets, std::nullopt, std::nullopt, now, placeholder, false)),
              (QStringList{placeholder, QStringLiteral("Coming"), QStringLiteral("Spring"), QStringLiteral("Winter"),
                           QStringLiteral("Winter B"), QStringLiteral("Old Invite"), QStringLiteral("Older")}));
    // The last argument adds the dates. Four of the six meets fall in the window, which leaves two
    // for the expansion entry to count.
    EXPECT_EQ(texts(model.entries(meets, pastYear, std::nullopt, now, placeholder, true)),
              (QStringList{placeholder, QStringLiteral("Coming (4/20/2025)"), QStringLiteral("Spring (3/7/2025)"),
                           QStringLiteral("Winter (12/1/2024)"), QStringLiteral("Winter B (12/1/2024)"),
                           QStringLiteral("---"), QStringLiteral("Show 2 earlier meets…")}));
    // The page's current meet stays listed, in its date position, not counted.
    const auto withOld = model.entries(meets, pastYear, old.id, now, placeholder, false);
    // Two meets are outside the window and one of them is listed anyway, so the count is 2 − 1 = 1
    // and the text turns singular.
    EXPECT_EQ(texts(withOld), (QStringList{placeholder, QStringLiteral("Coming"), QStringLiteral("Spring"),
                                           QStringLiteral("Winter"), QStringLiteral("Winter B"),
                                           QStringLiteral("Old Invite"), QStringLiteral("---"),
                                           QStringLiteral("Show 1 earlier meet…")}));
    EXPECT_EQ(withOld.back().tag, WindowedMeetPickerModel::expansionID());
    // The placeholder carries no tag, the same value that stands for no choice.
    EXPECT_EQ(withOld.front().tag, std::nullopt);
    EXPECT_EQ(WindowedMeetPickerModel::expansionID(), QUuid(QStringLiteral("00000000-0000-0000-0000-00000000E0E0")));
}

TEST_F(WindowedMeetPickerModelTest, ChoosingTheExpansionWidensAndPutsTheChoiceBack)
{
    WindowedMeetPickerModel model;
    model.appeared(std::nullopt);
    EXPECT_EQ(model.selectionChanged(spring.id), std::nullopt);
    // An optional within an optional comes back: the outer one tells whether the picker has to
    // change its selection, the inner one is the choice to restore, which may itself be none.
    const auto putBack = model.selectionChanged(WindowedMeetPickerModel::expansionID());
    ASSERT_TRUE(putBack.has_value());
    EXPECT_EQ(*putBack, spring.id);
    EXPECT_TRUE(model.showsEarlier());
    const auto wide = model.entries(meets, pastYear, spring.id, now, placeholder, false);
    // The placeholder and six meets make 7.
    EXPECT_EQ(wide.size(), 7u) << "every meet, no expansion entry";
    model.windowChanged();
    EXPECT_FALSE(model.showsEarlier());

    // No choice before the expansion: the placeholder comes back.
    WindowedMeetPickerModel fresh;
    fresh.appeared(std::nullopt);
    const auto none = fresh.selectionChanged(WindowedMeetPickerModel::expansionID());
    ASSERT_TRUE(none.has_value());
    // The outer optional is filled and the inner one empty: there is something to put back, and it
    // is "no choice".
    EXPECT_EQ(*none, std::nullopt);
}

TEST(DataWindowTexts, SummaryAndSeasonExplanation)
{
    const QDateTime now = local(2025, 3, 20);
    QList<Meet> meets;
    // One meet a year, each on 3/1, from 2025 back to 2014. Three years before 3/20/2025 is
    // 3/20/2022, so 2025, 2024 and 2023 count while 3/1/2022 is just too early: 3 of 12.
    for (int i = 0; i < 12; ++i)
        meets.append(meet(QString::number(i), local(2025 - i, 3, 1)));
    DataWindow window;
    EXPECT_EQ(dataWindowSummaryLine(window, QStringLiteral("All time"), std::nullopt, meets, now),
              QStringLiteral("Now showing: All time · 12 meets"));
    window.kind = DataWindowKind::past3Years;
    EXPECT_EQ(dataWindowSummaryLine(window, QStringLiteral("Past 3 years"), window.interval(now, std::nullopt), meets,
                                    now),
              QStringLiteral("Now showing: Past 3 years · 3 of 12 meets"));
    EXPECT_EQ(dataWindowSummaryLine(window, QStringLiteral("Past 3 years"), window.interval(now, std::nullopt), {},
                                    now),
              QStringLiteral("Now showing: Past 3 years · 0 of 0 meets"));
    window.kind = DataWindowKind::all;
    // Without an interval there is no "of", and a single meet takes the singular.
    EXPECT_EQ(dataWindowSummaryLine(window, QStringLiteral("All time"), std::nullopt, meets.mid(0, 1), now),
              QStringLiteral("Now showing: All time · 1 meet"));

    EXPECT_TRUE(dataWindowSeasonExplanation(std::nullopt).startsWith(QStringLiteral("\"This season\" runs from")));
    EXPECT_EQ(dataWindowSeasonExplanation(DateInterval{local(2024, 9, 3), local(2025, 6, 1)}),
              QStringLiteral("Your team's season dates (9/3/2024 – 6/1/2025) are used for \"This season\" "
                             "instead."));
    EXPECT_EQ(dataWindowShowingText(QStringLiteral("Past year")), QStringLiteral("Showing: Past year"));
    EXPECT_EQ(monthNames().size(), 12);
    EXPECT_EQ(monthNames().at(1), QStringLiteral("February"));
}

TEST(NumberFieldFormat, LocaleNumbersAndUnreadableText)
{
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QLocale german(QLocale::German, QLocale::Germany);
    EXPECT_EQ(formatIntegerField(1250, english), QStringLiteral("1,250"));
    EXPECT_EQ(parseIntegerField(QStringLiteral(" 1,250 "), english), 1250);
    // The point groups thousands in German, so the same text would mean something else under
    // another locale.
    EXPECT_EQ(parseIntegerField(QStringLiteral("1.250"), german), 1250);
    // The whole text has to be a number; leading digits aren't enough.
    EXPECT_EQ(parseIntegerField(QStringLiteral("12a"), english), std::nullopt);
    EXPECT_EQ(parseIntegerField(QString(), english), std::nullopt);
    EXPECT_EQ(formatDecimalField(3, 1, english), QStringLiteral("3.0"));
    EXPECT_EQ(formatDecimalField(12.5, 2, german), QStringLiteral("12,50"));
    EXPECT_EQ(formatDecimalField(12.346, 2, english), QStringLiteral("12.35"));
    // Without a number of decimals the value is written with just the digits it needs, neither
    // padded nor cut.
    EXPECT_EQ(formatDecimalField(0.1, std::nullopt, english), QStringLiteral("0.1"));
    EXPECT_EQ(parseDecimalField(QStringLiteral("2,5"), german), 2.5);
    EXPECT_EQ(parseDecimalField(QStringLiteral("x"), english), std::nullopt);
}

} // namespace
} // namespace windowed_meet_picker_model_test
} // namespace qvl
