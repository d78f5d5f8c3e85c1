// Pictures of the kit's larger views with sample data, for looking at them.
// Each view is always drawn and checked for what a person would see at once
// (nothing cut off, no text that does not fit); the pictures are written
// only when QVL_SHOTS_DIR names a folder.

#include "store_test_support.h"
#include "common/gui_test_support.h"
#include "widget_test_support.h"

#include "platform/user_defaults.h"
#include "ui/athlete_filter_bar.h"
#include "ui/athlete_picker.h"
#include "ui/data_window_settings_card.h"
#include "ui/data_window_showing_line.h"
#include "ui/data_window_store.h"
#include "ui/empty_state.h"
#include "ui/form_card.h"
#include "ui/stat_tile.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>

namespace qvl {
namespace {

// The pause lets layout and painting settle, as the check looks at the widget as drawn.
void shoot(QWidget* widget, const QString& name)
{
    widget->show();
    test::processFor(20);
    test::checkScreenshot(*widget, name);
}

// Made-up data that gives each view something to show: two teams, two group codes, a favourite
// filter, five athletes and ten meets.
TeamDatabase sampleDatabase()
{
    TeamDatabase db;
    Team sharks;
    sharks.code = QStringLiteral("SHRK");
    sharks.seasonStart = QDateTime(QDate(2024, 9, 3), QTime(12, 0));
    sharks.seasonEnd = QDateTime(QDate(2025, 6, 1), QTime(12, 0));
    Team rays;
    rays.code = QStringLiteral("RAYS");
    db.teams = {sharks, rays};
    db.codes = {Code{QUuid::createUuid(), CodeType::group, QStringLiteral("SR"), QStringLiteral("Senior")},
                Code{QUuid::createUuid(), CodeType::group, QStringLiteral("AG"), QStringLiteral("Age group")}};
    FavoriteFilter favorite;
    favorite.name = QStringLiteral("Seniors");
    db.favoriteFilters = {favorite};
    // The rows vary what the views have to cope with: both genders, an inactive athlete and a long
    // double name.
    const struct {
        const char* last;
        const char* first;
        Gender gender;
        qint64 age;
        bool inactive;
    } people[] = {
        {"Okafor", "Ada", Gender::female, 12, false},   {"Lindqvist", "Erik", Gender::male, 14, false},
        {"Moreau", "Camille", Gender::female, 13, true}, {"Tanaka", "Ren", Gender::male, 11, false},
        {"Alvarez-Whitfield", "Maximiliano", Gender::male, 16, false},
    };
    for (const auto& p : people) {
        Athlete a;
        a.lastName = QString::fromUtf8(p.last);
        a.firstName = QString::fromUtf8(p.first);
        a.gender = p.gender;
        a.age = p.age;
        a.isInactive = p.inactive;
        // All athletes belong to the first team, so the second one is offered without having any.
        a.teamID = sharks.id;
        db.athletes.append(a);
    }
    // One meet a year from 2016 to 2025, ten in all, in keeping with the "10 meets" given to the
    // showing line below.
    for (int year = 2016; year <= 2025; ++year) {
        Meet m;
        m.name = QStringLiteral("Invitational %1").arg(year);
        m.startDate = QDateTime(QDate(year, 2, 14), QTime(9, 0));
        m.endDate = m.startDate;
        db.meets.append(m);
    }
    return db;
}

TEST(Screenshots, FilterBarPickerAndDataWindowCard)
{
    test::SwitchableStore store;
    store.switchTo(sampleDatabase());
    QTemporaryDir dir;
    UserDefaults defaults(dir.filePath(QStringLiteral("d.ini")));
    DataWindowStore windowStore(defaults);
    windowStore.attach(&store);
    // Lets anything the new database and the attached store have queued run before the views are
    // built.
    test::processFor(5);

    QWidget bars;
    auto* barsLayout = new QVBoxLayout(&bars);
    // Three bars with different options in one picture, so the variants can be compared.
    barsLayout->addWidget(new AthleteFilterBar(&store, {false, true, false, true}, &bars));
    barsLayout->addWidget(new AthleteFilterBar(&store, {true, true, false, false}, &bars));
    barsLayout->addWidget(new AthleteFilterBar(&store, {true, false, true, true}, &bars));
    // The height is taken from the size hint only after all bars are in the layout; asked earlier,
    // it would not count them.
    bars.resize(900, bars.sizeHint().height());
    shoot(&bars, QStringLiteral("athlete_filter_bar"));

    AthletePicker picker(&store);
    // Index 2 is Moreau, the inactive athlete, so the picture shows how the picker treats an
    // inactive selection.
    picker.setSelection(store.db().athletes[2].id);
    picker.resize(360, 260);
    shoot(&picker, QStringLiteral("athlete_picker"));

    QWidget cardPage;
    auto* cardLayout = new QVBoxLayout(&cardPage);
    auto* card = new DataWindowSettingsCard(&windowStore, &store, &cardPage);
    cardLayout->addWidget(card);
    auto* line = new DataWindowShowingLine(&windowStore, QStringLiteral("10 meets"), nullptr, &cardPage);
    cardLayout->addWidget(line);
    cardPage.resize(640, cardPage.sizeHint().height());
    shoot(&cardPage, QStringLiteral("data_window_card"));
    // A copy with only its kind changed, so the rest of the window stays as the store had it.
    // Setting it goes through the store, which the card and the line both use.
    DataWindow custom = windowStore.window();
    custom.kind = DataWindowKind::custom;
    windowStore.setWindow(custom);
    // Sized again because the card's needed height can differ once the custom kind is chosen.
    cardPage.resize(640, cardPage.sizeHint().height());
    shoot(&cardPage, QStringLiteral("data_window_card_custom"));
    line->editCustomDates();
    // The popover is asked for after editing has been started; without one the lines below would
    // use a null pointer.
    ASSERT_TRUE(line->popover());
    shoot(line->popover(), QStringLiteral("custom_dates_popover"));
    line->popover()->close();

    QWidget kit;
    auto* kitLayout = new QVBoxLayout(&kit);
    auto* tiles = new QHBoxLayout;
    tiles->addWidget(new StatTile(QStringLiteral("Athletes"), QStringLiteral("128"), QStringLiteral("star"),
                                  StatTone::brand, false, &kit));
    tiles->addWidget(new StatTile(QStringLiteral("Lifetime bests"), QStringLiteral("12"), QStringLiteral("checkmark"),
                                  StatTone::success, true, &kit));
    kitLayout->addLayout(tiles);
    auto* formCard = new FormCard(QStringLiteral("Report header"), QString(), &kit);
    formCard->contentLayout()->addWidget(new QLabel(QStringLiteral("Content"), formCard));
    kitLayout->addWidget(formCard);
    kitLayout->addWidget(new EmptyState(QStringLiteral("tray"), QStringLiteral("No meets"),
                                        QStringLiteral("Meets you add or import appear here."), &kit));
    kit.resize(520, 420);
    shoot(&kit, QStringLiteral("form_controls"));
}

TEST(PictureChecks, FindWhatAPersonWouldSee)
{
    // The same palette is set on the window and handed to the check as the expected scheme, so
    // differences in colour come from the widgets added later.
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(32, 35, 40));
    dark.setColor(QPalette::WindowText, QColor(230, 233, 236));
    dark.setColor(QPalette::Base, QColor(44, 48, 54));

    QWidget window;
    window.setPalette(dark);
    window.resize(300, 200);
    auto* fine = new QLabel(QStringLiteral("Fits"), &window);
    fine->setGeometry(10, 10, 120, 30);
    window.show();
    test::processFor(20);
    // The window has to be free of problems at first, or the findings below could not be put down
    // to the added widget.
    EXPECT_TRUE(test::pictureProblems(window, &dark).isEmpty())
        << test::pictureProblems(window, &dark).join(QLatin1Char('\n')).toStdString();

    // Each entry adds one widget with a single fault to the window, and found is a piece of the
    // message expected for it.
    const struct {
        const char* what;
        std::function<QWidget*(QWidget*)> make;
        const char* found;
    } faults[] = {
        {"a label too narrow",
         [](QWidget* w) {
             auto* l = new QLabel(QStringLiteral("A text far wider than its box"), w);
             l->setGeometry(10, 50, 60, 30);
             return l;
         },
         "cut off at the side"},
        {"a wrapped label too short",
         [](QWidget* w) {
             auto* l = new QLabel(QStringLiteral("Many words that wrap onto several lines in a narrow box"), w);
             l->setWordWrap(true);
             // The text needs several lines at a width of 80, and a height of 16 has no room for
             // them.
             l->setGeometry(10, 50, 80, 16);
             return l;
         },
         "cut off at the bottom"},
        {"a shortened label without its full text",
         [](QWidget* w) {
             // The box is wide enough for this text. The fault is the ellipsis, with nothing set
             // that gives the name in full.
             auto* l = new QLabel(QStringLiteral("Riverside Aqu\u2026"), w);
             l->setGeometry(10, 50, 200, 30);
             return l;
         },
         "shortened with no full text"},
        {"a widget past the window's edge",
         [](QWidget* w) {
             auto* c = new QWidget(w);
             // From 280 with a width of 60 it ends at 340, beyond the window's 300.
             c->setGeometry(280, 50, 60, 30);
             return c;
         },
         "reaches outside the window"},
        {"a button narrower than its text",
         [](QWidget* w) {
             auto* b = new QPushButton(QStringLiteral("Restore From Backup"), w);
             b->setGeometry(10, 50, 40, 30);
             return b;
         },
         "too narrow for its text"},
        {"a white pane in the dark scheme",
         [](QWidget* w) {
             auto* pane = new QWidget(w);
             QPalette white = pane->palette();
             white.setColor(QPalette::Window, Qt::white);
             pane->setPalette(white);
             // A plain child widget does not paint its own background unless this is set, so the
             // white would not be seen.
             pane->setAutoFillBackground(true);
             pane->setGeometry(10, 50, 100, 100);
             return pane;
         },
         "in the dark scheme"},
    };
    for (const auto& fault : faults) {
        SCOPED_TRACE(fault.what);
        QWidget* added = fault.make(&window);
        // A child added to a window that is already visible stays hidden until it is shown itself.
        added->show();
        test::processFor(20);
        const QStringList problems = test::pictureProblems(window, &dark);
        // Found, and nothing else blamed on the widgets that are fine.
        EXPECT_FALSE(problems.filter(QString::fromLatin1(fault.found)).isEmpty())
            << problems.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(problems.filter(QStringLiteral("QLabel")).filter(QStringLiteral("Fits")).isEmpty());
        // Each message starts with the class name of the widget it is about, so any other
        // beginning would mean that the wrong kind of widget was blamed.
        for (const QString& problem : problems)
            EXPECT_TRUE(problem.startsWith(QString::fromLatin1(added->metaObject()->className()))) << problem.toStdString();
        // Removed before the next round, since the widgets mostly share the same place and an old
        // fault would be reported again.
        delete added;
    }

    // A window in another scheme's colours.
    QPalette light = dark;
    light.setColor(QPalette::Window, QColor(239, 241, 243));
    // The window still has its dark colours; only the expected scheme is light, and that mismatch
    // alone must be reported.
    EXPECT_FALSE(test::pictureProblems(window, &light).isEmpty());
}

} // namespace
} // namespace qvl
