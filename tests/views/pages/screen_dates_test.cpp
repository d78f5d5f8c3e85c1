// The screens inside the main window show every date in one style, the
// locale's: on Meets the list, the editor's subtitle, the age-up line and the
// date fields of the Setup tab; the Journal's rows; the attendance day
// editor's "Updated" line.

#include "app/main_window.h"
#include "app/navigation_state.h"
#include "app/pinch_zoom_controller.h"
#include "ui/sidebar_item.h"
#include "common/gui_test_support.h"
#include "common/manual_scheduler.h"
#include "model/dates.h"
#include "platform/user_defaults.h"
#include "store/database_store.h"
#include "ui/symbol_icon.h"
#include "ui/ui_scale.h"
#include "ui/zoom_hud_model.h"
#include "ui/zoom_live_model.h"
#include "views/attendance/attendance_calendar_pane.h"
#include "views/attendance/attendance_day_editor.h"
#include "views/attendance/attendance_hub_view.h"
#include "ui/list_inspector_page.h"
#include "views/meets/meet_editor.h"
#include "views/meets/meets_view.h"
#include "views/view_pages.h"

#include <QAbstractButton>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace qvl {
namespace screen_dates_test {
namespace {

// Local midday is twelve hours from either end of the day, so a shift of a few hours could not
// move a fixture date onto its neighbour.
QDateTime noon(int y, int m, int d)
{
    return QDateTime(QDate(y, m, d), QTime(12, 0));
}

// Every text the shown page puts on screen, with where it is.
QList<std::pair<QString, QString>> shownTexts(QWidget* page)
{
    QList<std::pair<QString, QString>> texts;
    for (QWidget* w : page->findChildren<QWidget*>()) {
        // Controls on tabs that are not in front are hidden relative to the window and are
        // skipped, so a caller must bring a tab forward and collect again to see its texts.
        if (!w->isVisibleTo(page->window()))
            continue;
        // The name is the class, a '#', then the object name, which may be empty. The patterns in
        // the tests match either end of it: "^QDateEdit" takes the class, "#ageUpDateLine$" one
        // particular widget.
        const QString name = QString::fromLatin1(w->metaObject()->className()) + u'#' + w->objectName();
        if (auto* label = qobject_cast<QLabel*>(w))
            texts.append({name, label->text()});
        else if (auto* button = qobject_cast<QAbstractButton*>(w))
            texts.append({name, button->text()});
        else if (auto* edit = qobject_cast<QDateEdit*>(w))
            texts.append({name, edit->text()});
        else if (auto* line = qobject_cast<QLineEdit*>(w))
            texts.append({name, line->text()});
        else if (auto* list = qobject_cast<QListWidget*>(w)) {
            // The rows draw their name, detail and caption lines themselves.
            for (int row = 0; row < list->count(); ++row) {
                // The cast gives the braced list a single element type, int. A role without data
                // yields an empty string, which holds no date and so does no harm in the list.
                for (int role : {int(Qt::DisplayRole), Qt::UserRole + 2, Qt::UserRole + 6})
                    texts.append({name + QStringLiteral(" row"), list->item(row)->data(role).toString()});
            }
        }
    }
    return texts;
}

// Anything written as a date in one of the styles a screen has shown:
// numbers with slashes or dots, or a month name with a day and year.
const QRegularExpression kDateLike(QStringLiteral(
    R"(\b\d{1,4}[/.]\d{1,2}[/.]\d{1,4}\b|\b(?:Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec)[a-z]* \d{1,2}, \d{4}\b)"));

// Fails for every date `texts` writes in a style other than the screen's.
void expectOnlyTheScreenStyle(const QList<std::pair<QString, QString>>& texts)
{
    for (const auto& [name, text] : texts) {
        for (const QRegularExpressionMatch& m : kDateLike.globalMatch(text)) {
            // Reading the date and writing it back must give the same characters. In German,
            // "6/1/2025" does not parse, and if "1.6.2025" were read leniently it would come back
            // as "01.06.2025" and still fail.
            const QDate read = QLocale().toDate(m.captured(), screenDateFormat());
            EXPECT_TRUE(read.isValid() && QLocale().toString(read, screenDateFormat()) == m.captured())
                << name.toStdString() << ": \"" << text.toStdString() << '"';
        }
    }
}

// Whether a text of a widget named like `where` contains `date`.
bool anyShows(const QList<std::pair<QString, QString>>& texts, const QRegularExpression& where, const QString& date)
{
    // The date may be part of a longer text, so a row reading "6/1/2025 – 6/3/2025" counts as
    // showing 6/1/2025.
    for (const auto& [name, text] : texts) {
        if (where.match(name).hasMatch() && text.contains(date))
            return true;
    }
    return false;
}

// Seeds one store with a meet, a journal entry and an attendance session that all fall on
// 2025-06-01, so one expected text per locale serves every screen. The tests open a fresh window
// for each screen and locale.
class ScreenDatesTest : public ::testing::Test {
protected:
    // Runs once, ahead of every SetUp, so the pages are installed before openPage builds the first
    // window.
    static void SetUpTestSuite() { installViewPages(); }

    void SetUp() override
    {
        // A fatal failure here ends SetUp and keeps the test body from running without a settings
        // folder.
        ASSERT_TRUE(dir.isValid());
        installKitSymbols();
        defaults = std::make_unique<UserDefaults>(dir.filePath(QStringLiteral("d.ini")));
        scale = std::make_unique<UIScale>(*defaults, &hud);
        pinch = std::make_unique<PinchZoomController>(scheduler, hud, live);
        TeamDatabase db = DatabaseStore::newDatabase();
        Meet meet;
        meet.id = QUuid::createUuid();
        meet.name = QStringLiteral("Summer Invitational");
        meet.startDate = noon(2025, 6, 1);
        meet.endDate = noon(2025, 6, 3);
        db.meets.append(meet);
        meetID = meet.id;
        Team team;
        team.code = QStringLiteral("LNS");
        team.name = QStringLiteral("Lions");
        db.teams.append(team);
        JournalEntry note;
        note.date = noon(2025, 6, 1);
        note.title = QStringLiteral("Taper week");
        note.category = QStringLiteral("Taper");
        db.journal.append(note);
        AttendanceSessionEntry session;
        session.date = noon(2025, 6, 1);
        session.teamID = team.id;
        session.teamNameSnapshot = team.name;
        session.createdAt = session.date;
        // This is the date the day editor's "Updated" line is checked against.
        session.updatedAt = session.date;
        db.attendanceSessions.append(session);
        sessionID = session.id;
        // The database is assembled in a local first and replaces the stored one in a single
        // mutation. The ids kept above stay valid because the copy carries them along.
        ASSERT_TRUE(store.mutateWithoutUndo([&](TeamDatabase& stored) { stored = db; }));
    }

    void TearDown() override
    {
        // The window goes before the locale changes, so no open page is left straddling two
        // locales. The default locale belongs to the whole process and would otherwise leak into
        // later tests.
        window.reset();
        QLocale::setDefault(QLocale::c());
    }

    // Returns a page that lives in the current window. The next call destroys that window, so a
    // pointer from an earlier call must not be used afterwards.
    QWidget* openPage(SidebarItem item)
    {
        window.reset();
        // Navigation is set before the window is constructed, so the window starts out on the
        // wanted item.
        nav.setMeetID(meetID);
        nav.setSelection(item);
        // The services are plain pointers into the fixture, which keeps ownership and has to
        // outlive the window.
        MainWindowServices services;
        services.defaults = defaults.get();
        services.hud = &hud;
        services.live = &live;
        services.pinch = pinch.get();
        services.scheduler = &scheduler;
        window = std::make_unique<MainWindow>(store, nav, *scale, services);
        window->resize(1280, 800);
        window->show();
        test::settle(200);
        return window->currentPage();
    }

    // Returns null when the page is not a MeetsView, so callers assert on the result. Selecting
    // the meet is what gives the page an editor to examine.
    MeetsView* openMeets()
    {
        auto* page = qobject_cast<MeetsView*>(openPage(SidebarItem::meets));
        if (page) {
            page->model().selectOnly({meetID});
            test::settle(200);
        }
        return page;
    }

    // Members are destroyed in reverse order, so declaration order matters: the folder outlives
    // the settings file in it, the scheduler exists before the HUD model built from it, and the
    // window goes before the store, navigation and scale it refers to.
    QTemporaryDir dir;
    std::unique_ptr<UserDefaults> defaults;
    test::ManualScheduler scheduler;
    ZoomHUDModel hud{scheduler};
    ZoomLiveModel live;
    std::unique_ptr<UIScale> scale;
    std::unique_ptr<PinchZoomController> pinch;
    DatabaseStore store;
    NavigationState nav;
    std::unique_ptr<MainWindow> window;
    QUuid meetID;
    QUuid sessionID;
};

// The locales every screen is read in, with the day 2025-06-01 as written.
struct LocaleCase {
    QLocale locale;
    const char* day;
};
// Day 1 and month 6 differ, so swapped fields show up, and both are single digits, so the German
// padding does too.
const LocaleCase kLocales[] = {{QLocale::c(), "6/1/2025"},
                               {QLocale(QLocale::English, QLocale::UnitedStates), "6/1/2025"},
                               {QLocale(QLocale::German, QLocale::Germany), "01.06.2025"}};

TEST_F(ScreenDatesTest, TheMeetsScreenShowsEveryDateInTheLocalesOneStyle)
{
    for (const LocaleCase& c : kLocales) {
        SCOPED_TRACE(c.locale.name().toStdString());
        // Set before the page is built, because QLocale() picks up the default at the moment it is
        // constructed.
        QLocale::setDefault(c.locale);
        // The meet's first day.
        const QString start = QString::fromLatin1(c.day);
        // Pins the format to a literal. expectOnlyTheScreenStyle measures texts against
        // screenDateFormat itself, so on its own it would accept a wrong format used consistently.
        ASSERT_EQ(screenDateText(noon(2025, 6, 1)), start);
        MeetsView* page = openMeets();
        ASSERT_TRUE(page);
        ASSERT_TRUE(page->editor());

        // The places that show the meet's first day, each on its own tab.
        struct Place {
            const char* what;
            int tab;
            QRegularExpression where;
        };
        const Place places[] = {
            {"the meets list", 0, QRegularExpression(QStringLiteral("^QListWidget.* row$"))},
            {"the setup tab's date field", 0, QRegularExpression(QStringLiteral("^QDateEdit"))},
            {"the age-up line", 4, QRegularExpression(QStringLiteral("#ageUpDateLine$"))},
        };
        // Tab 0 covers the list and the setup field, tab 4 the age-up line. The texts are gathered
        // after each click since only the front tab's widgets count as shown.
        for (int tab : {0, 4}) {
            SCOPED_TRACE("tab " + std::to_string(tab));
            QPushButton* button = page->editor()->tabButton(tab);
            ASSERT_TRUE(button);
            button->click();
            test::settle(100);
            const auto texts = shownTexts(page);
            for (const Place& place : places) {
                if (place.tab != tab)
                    continue;
                bool shown = false;
                for (const auto& [name, text] : texts)
                    shown = shown || (place.where.match(name).hasMatch() && text.contains(start));
                EXPECT_TRUE(shown) << place.what << " does not show " << c.day;
            }
            // Nothing on the screen writes a date another way.
            expectOnlyTheScreenStyle(texts);
        }
    }
}

TEST_F(ScreenDatesTest, TheJournalAndTheAttendanceDayEditorWriteDatesInTheScreenStyle)
{
    for (const LocaleCase& c : kLocales) {
        SCOPED_TRACE(c.locale.name().toStdString());
        QLocale::setDefault(c.locale);
        const QString day = QString::fromLatin1(c.day);
        ASSERT_EQ(screenDateText(noon(2025, 6, 1)), day);

        {
            SCOPED_TRACE("journal");
            QWidget* page = openPage(SidebarItem::journal);
            ASSERT_TRUE(page);
            const auto texts = shownTexts(page);
            EXPECT_TRUE(anyShows(texts, QRegularExpression(QStringLiteral("^QListWidget.* row$")), day))
                << "the journal's row does not show " << c.day;
            expectOnlyTheScreenStyle(texts);
        }
        {
            SCOPED_TRACE("attendance");
            auto* page = qobject_cast<AttendanceHubView*>(openPage(SidebarItem::attendance));
            ASSERT_TRUE(page);
            AttendanceCalendarPane* pane = page->calendarPane();
            ASSERT_TRUE(pane);
            pane->model().selectDay(noon(2025, 6, 1));
            // The day and session are chosen through the model, then the pane is refreshed, so the
            // day editor is in place before it is examined.
            pane->model().selectSession(sessionID);
            pane->refreshNow();
            test::settle(100);
            ASSERT_TRUE(pane->dayEditor());
            EXPECT_EQ(pane->dayEditor()->updatedLabel()->text(), QStringLiteral("Updated ") + day);
            // The day's heading is the calendar's title for the selected day,
            // written out whole with its weekday; every other date follows
            // the screen style.
            auto texts = shownTexts(page);
            // A heading such as "Sunday, June 1, 2025" would match the month-name half of
            // kDateLike and fail the check, so it is taken out first.
            texts.removeIf([](const auto& shown) { return shown.first.endsWith(QStringLiteral("#dayTitle")); });
            expectOnlyTheScreenStyle(texts);
        }
    }
}

} // namespace
} // namespace screen_dates_test
} // namespace qvl
