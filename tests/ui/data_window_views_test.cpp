#include "store_test_support.h"
#include "widget_test_support.h"

#include "platform/user_defaults.h"
#include "ui/data_window_settings_card.h"
#include "ui/data_window_showing_line.h"
#include "ui/data_window_store.h"
#include "ui/windowed_meet_picker.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QMenu>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

namespace qvl {
namespace data_window_views_test {
namespace {

QDateTime local(int y, int m, int d, int h = 12)
{
    return QDateTime(QDate(y, m, d), QTime(h, 0));
}

QStringList menuTexts(QMenu* menu)
{
    QStringList texts;
    for (QAction* action : menu->actions())
        texts << (action->isSeparator() ? QStringLiteral("---") : action->text());
    return texts;
}

QAction* menuItem(QMenu* menu, const QString& text)
{
    for (QAction* action : menu->actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

class DataWindowViewsTest : public ::testing::Test {
protected:
    DataWindowViewsTest() : defaults(dir.filePath(QStringLiteral("d.ini"))), windowStore(defaults)
    {
        windowStore.setClock([] { return local(2025, 3, 20); });
    }

    void setKind(DataWindowKind kind)
    {
        DataWindow window = windowStore.window();
        window.kind = kind;
        windowStore.setWindow(window);
    }

    QTemporaryDir dir;
    UserDefaults defaults;
    DataWindowStore windowStore;
    test::SwitchableStore store;
};

TEST_F(DataWindowViewsTest, ShowingLineMenuChoosesKindsAndOpensTheCustomDates)
{
    auto* trailing = new QLabel(QStringLiteral("trailing"));
    DataWindowShowingLine line(&windowStore, QString(), trailing);
    line.show();
    EXPECT_EQ(line.menuButton()->text(), QStringLiteral("Showing: All time"));
    EXPECT_EQ(menuTexts(line.menu()),
              (QStringList{QStringLiteral("All time"), QStringLiteral("Past year"), QStringLiteral("Past 3 years"),
                           QStringLiteral("This season"), QStringLiteral("Custom…"), QStringLiteral("---"),
                           QStringLiteral("Show data from… in Preferences")}));
    EXPECT_FALSE(menuItem(line.menu(), QStringLiteral("All time"))->icon().isNull()) << "the current kind is ticked";
    EXPECT_TRUE(menuItem(line.menu(), QStringLiteral("Past year"))->icon().isNull());

    // Custom… from Past year switches to the stored custom dates and opens
    // the popover in one step.
    setKind(DataWindowKind::pastYear);
    menuItem(line.menu(), QStringLiteral("Custom…"))->trigger();
    EXPECT_EQ(windowStore.window().kind, DataWindowKind::custom);
    EXPECT_TRUE(line.isShowingCustom());
    EXPECT_TRUE(menuTexts(line.menu()).contains(QStringLiteral("Edit custom dates…")));

    // Picking dates stores the start of each day, in whatever order.
    line.popover()->fromPicker()->setDate(QDate(2025, 2, 10));
    line.popover()->toPicker()->setDate(QDate(2025, 1, 5));
    EXPECT_EQ(windowStore.window().customStart, QDateTime(QDate(2025, 2, 10), QTime(0, 0)));
    EXPECT_EQ(windowStore.window().customEnd, QDateTime(QDate(2025, 1, 5), QTime(0, 0)));
    EXPECT_EQ(line.menuButton()->text(), QStringLiteral("Showing: 1/5/2025 – 2/10/2025"));
    line.popover()->close();
    test::processFor(5);
    EXPECT_FALSE(line.isShowingCustom());
    EXPECT_EQ(windowStore.window().kind, DataWindowKind::custom);

    // Choosing the current kind again writes nothing.
    int writes = 0;
    QObject::connect(&defaults, &UserDefaults::changed, [&] { ++writes; });
    line.chooseKind(DataWindowKind::custom);
    EXPECT_EQ(writes, 0);
    EXPECT_TRUE(line.isShowingCustom()) << "only the popover opens";
    line.popover()->close();

    int asked = 0;
    QObject::connect(&line, &DataWindowShowingLine::preferencesRequested, [&] { ++asked; });
    menuItem(line.menu(), QStringLiteral("Show data from… in Preferences"))->trigger();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(writes, 0);

    setKind(DataWindowKind::season);
    EXPECT_FALSE(menuTexts(line.menu()).contains(QStringLiteral("Edit custom dates…")));
    auto detailLabel = [&]() -> QLabel* {
        for (QLabel* label : line.findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
            if (label != trailing)
                return label;
        }
        return nullptr;
    };
    ASSERT_NE(detailLabel(), nullptr);
    EXPECT_FALSE(detailLabel()->isVisible()) << "no gap for an empty detail";
    line.setDetail(QStringLiteral("12 meets"));
    EXPECT_TRUE(detailLabel()->isVisible());
    EXPECT_EQ(detailLabel()->text(), QStringLiteral("12 meets"));
}

TEST_F(DataWindowViewsTest, MeetPickerWidensOnRequestAndNarrowsWhenTheWindowChanges)
{
    auto meet = [](const QString& name, const QDateTime& start) {
        Meet m;
        m.name = name;
        m.startDate = start;
        m.endDate = start;
        return m;
    };
    const Meet spring = meet(QStringLiteral("Spring"), local(2025, 3, 7));
    const Meet old = meet(QStringLiteral("Old"), local(2022, 1, 1));
    const Meet older = meet(QStringLiteral("Older"), local(2021, 1, 1));
    setKind(DataWindowKind::pastYear);
    WindowedMeetPicker picker(&windowStore, QStringLiteral("Meet"), QStringLiteral("Choose a meet…"), true);
    picker.setMeets({old, spring, older});
    picker.show();
    QList<std::optional<QUuid>> heard;
    QObject::connect(&picker, &WindowedMeetPicker::selectionChanged, [&](const auto& s) { heard << s; });
    QComboBox* combo = picker.comboBox();
    ASSERT_EQ(combo->count(), 4);
    EXPECT_EQ(combo->itemText(1), QStringLiteral("Spring (3/7/2025)"));
    EXPECT_EQ(combo->itemText(3), QStringLiteral("Show 2 earlier meets…"));

    Q_EMIT combo->activated(1);
    EXPECT_EQ(picker.selection(), spring.id);
    Q_EMIT combo->activated(3);
    EXPECT_EQ(picker.selection(), spring.id) << "the earlier choice stays";
    EXPECT_EQ(combo->count(), 4) << "every meet, no expansion entry";
    EXPECT_EQ(combo->currentText(), QStringLiteral("Spring (3/7/2025)"));
    EXPECT_EQ(heard, (QList<std::optional<QUuid>>{spring.id}));

    Q_EMIT combo->activated(2);
    EXPECT_EQ(picker.selection(), old.id);
    setKind(DataWindowKind::past3Years);
    EXPECT_FALSE(picker.model().showsEarlier());
    EXPECT_EQ(picker.selection(), old.id) << "the selection is kept";
    EXPECT_EQ(combo->itemText(combo->count() - 1), QStringLiteral("Show 1 earlier meet…"));
}

TEST_F(DataWindowViewsTest, SettingsCardEditsTheWindowAndCountsTheMeets)
{
    TeamDatabase db;
    for (int year = 2014; year <= 2025; ++year) {
        Meet m;
        m.startDate = local(year, 3, 1);
        m.endDate = m.startDate;
        db.meets.append(m);
    }
    store.switchTo(db);
    DataWindowSettingsCard card(&windowStore, &store);
    card.show();
    EXPECT_EQ(card.summary()->text(), QStringLiteral("Now showing: All time · 12 meets"));
    EXPECT_FALSE(card.customRow()->isVisible());

    Q_EMIT card.kindPicker()->activated(card.kindPicker()->findText(QStringLiteral("Custom…")));
    EXPECT_EQ(windowStore.window().kind, DataWindowKind::custom);
    EXPECT_TRUE(card.customRow()->isVisible());
    card.fromPicker()->setDate(QDate(2019, 1, 1));
    card.toPicker()->setDate(QDate(2021, 12, 31));
    EXPECT_EQ(card.summary()->text(), QStringLiteral("Now showing: 1/1/2019 – 12/31/2021 · 3 of 12 meets"));
    Q_EMIT card.kindPicker()->activated(card.kindPicker()->findText(QStringLiteral("Past year")));
    EXPECT_FALSE(card.customRow()->isVisible());
    EXPECT_EQ(windowStore.window().customStart, QDateTime(QDate(2019, 1, 1), QTime(0, 0))) << "dates stay stored";

    Q_EMIT card.monthPicker()->activated(1);
    Q_EMIT card.dayPicker()->activated(30);
    EXPECT_EQ(windowStore.window().seasonStartMonth, 2);
    EXPECT_EQ(windowStore.window().seasonStartDay, 31);
    EXPECT_TRUE(card.seasonExplanation()->text().startsWith(QStringLiteral("\"This season\" runs")));

    EXPECT_TRUE(store.mutate(QStringLiteral("Edit Team"), [](TeamDatabase& d) {
        Team team;
        team.seasonStart = local(2024, 9, 3);
        team.seasonEnd = local(2025, 6, 1);
        d.teams.append(team);
    }));
    windowStore.attach(&store);
    test::processFor(5);
    EXPECT_EQ(card.seasonExplanation()->text(),
              QStringLiteral("Your team's season dates (9/3/2024 – 6/1/2025) are used for \"This season\" "
                             "instead."));
}

} // namespace
} // namespace data_window_views_test
} // namespace qvl
