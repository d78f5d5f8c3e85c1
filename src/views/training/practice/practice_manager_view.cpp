/*
 * Builds the practice page, with a header bar above a month calendar and a day panel, and keeps it
 * in step with its model. Every control follows one path: the handler changes the model, then
 * refresh() redraws the widgets from it. Changes in the store or the data window arrive as signals
 * and lead to the same refresh() through a deferred call. Sheets requested by the model come back
 * through present(), which opens them on a later turn of the event loop and reports their closing.
 * applyZoom() sets the sizes, fonts and icons and ends with a refresh, so build() must have run
 * before it.
 */
#include "views/training/practice/practice_manager_view.h"

#include "model/dates.h"
#include "model/localization.h"
#include "store/store_face.h"
#include "ui/coalesced_call.h"
#include "ui/data_window_showing_line.h"
#include "ui/data_window_store.h"
#include "ui/kit_style.h"
#include "ui/page_environment.h"
#include "ui/page_navigation.h"
#include "ui/ui_scale.h"
#include "views/training/practice/practice_day_panel.h"
#include "views/training/practice/practice_month_calendar.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace qvl {

namespace practice_manager_view {
namespace {

QWidget* headerDivider(QWidget* parent)
{
    return kit::divider(Qt::Vertical, parent);
}

} // namespace
} // namespace practice_manager_view

PracticeManagerView::PracticeManagerView(const PageEnvironment& environment, PracticeManagerModel::ReportOpener opener,
                                         QWidget* parent)
    : PracticeManagerView(environment.store, environment.dataWindow, &environment.scale, std::move(opener), parent)
{
    // The handler keeps a pointer to the navigation and not a reference to the environment, which
    // need not live longer than this constructor. m_line already exists here because the delegated
    // constructor has finished.
    PageNavigation* navigation = &environment.navigation;
    connect(m_line, &DataWindowShowingLine::preferencesRequested, this,
            [navigation] { navigation->showPage(SidebarItem::preferences); });
}

PracticeManagerView::PracticeManagerView(StoreFace& store, DataWindowStore& dataWindow, UIScale* scale,
                                         PracticeManagerModel::ReportOpener opener, QWidget* parent)
    : QWidget(parent), m_model(store, dataWindow, std::move(opener)), m_scale(scale),
      m_refreshLater(std::make_unique<CoalescedCall>(this, [this] { refresh(); }))
{
    setObjectName(QStringLiteral("practiceManagerView"));
    // Connected before build(), so a sheet requested by any widget made there already has
    // somewhere to go.
    m_model.setSheetPresenter([this](const PracticeSheetRequest& request) { present(request); });
    build();
    // Store and window signals can come in bursts, so they schedule a redraw instead of running
    // one each. The user's own clicks call refresh() directly and show their result at once.
    connect(&store, &StoreFace::databaseChanged, this, [this] { m_refreshLater->schedule(); });
    connect(&store, &StoreFace::databaseSwitched, this, [this] { m_refreshLater->schedule(); });
    connect(&dataWindow, &DataWindowStore::windowChanged, this, [this] { m_refreshLater->schedule(); });
    connect(&dataWindow, &DataWindowStore::teamSeasonChanged, this, [this] { m_refreshLater->schedule(); });
    if (m_scale)
        connect(m_scale, &UIScale::contentFactorChanged, this, &PracticeManagerView::applyZoom);
    // Also does the first fill of the page, since it ends with refresh().
    applyZoom();
}

// Defined here because destroying the unique_ptr to CoalescedCall needs the complete type, which
// this file includes.
PracticeManagerView::~PracticeManagerView() = default;

double PracticeManagerView::zoom() const
{
    // The scale is optional; without one the page stays at its natural size.
    return m_scale ? m_scale->contentFactor() : 1.0;
}

void PracticeManagerView::build()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_header = new QWidget(this);
    m_header->setObjectName(QStringLiteral("practiceHeaderBar"));
    auto* bar = new QHBoxLayout(m_header);
    bar->setObjectName(QStringLiteral("practiceHeaderLayout"));

    auto* teamLabel = new QLabel(localized(QStringLiteral("Team")), m_header);
    m_scope = new QComboBox(m_header);
    m_scope->setObjectName(QStringLiteral("practiceScopePicker"));
    teamLabel->setBuddy(m_scope);
    // activated is sent only for a choice made by the user, so the rebuild in refresh() does not
    // come back through here. The index is valid for m_scopeTags because both lists are filled
    // together.
    connect(m_scope, &QComboBox::activated, this, [this](int index) {
        if (index < 0 || size_t(index) >= m_scopeTags.size())
            return;
        // The model takes its own copy of the scope, which matters because the refresh() that
        // follows clears m_scopeTags.
        m_model.setScope(m_scopeTags[size_t(index)]);
        refresh();
    });
    bar->addWidget(teamLabel);
    bar->addWidget(m_scope);
    m_headerDividers << practice_manager_view::headerDivider(m_header);
    bar->addWidget(m_headerDividers.last());

    m_previous = new QToolButton(m_header);
    m_previous->setObjectName(QStringLiteral("previousMonthButton"));
    m_previous->setToolTip(localized(QStringLiteral("Previous month")));
    m_previous->setAccessibleName(localized(QStringLiteral("Previous month")));
    m_previous->setAutoRaise(true);
    connect(m_previous, &QToolButton::clicked, this, [this] {
        m_model.shiftMonth(-1);
        refresh();
    });
    m_monthTitle = new QLabel(m_header);
    m_monthTitle->setObjectName(QStringLiteral("practiceMonthTitle"));
    m_monthTitle->setTextFormat(Qt::PlainText);
    m_monthTitle->setAlignment(Qt::AlignCenter);
    m_next = new QToolButton(m_header);
    m_next->setObjectName(QStringLiteral("nextMonthButton"));
    m_next->setToolTip(localized(QStringLiteral("Next month")));
    m_next->setAccessibleName(localized(QStringLiteral("Next month")));
    m_next->setAutoRaise(true);
    connect(m_next, &QToolButton::clicked, this, [this] {
        m_model.shiftMonth(1);
        refresh();
    });
    m_today = new QToolButton(m_header);
    m_today->setText(localized(QStringLiteral("Today")));
    connect(m_today, &QToolButton::clicked, this, [this] {
        m_model.goToToday();
        refresh();
    });
    bar->addWidget(m_previous);
    bar->addWidget(m_monthTitle);
    bar->addWidget(m_next);
    bar->addWidget(m_today);
    m_headerDividers << practice_manager_view::headerDivider(m_header);
    bar->addWidget(m_headerDividers.last());

    m_showAll = new QCheckBox(localized(QStringLiteral("Show all")), m_header);
    m_showAll->setObjectName(QStringLiteral("practiceShowAll"));
    connect(m_showAll, &QCheckBox::toggled, this, [this](bool on) {
        m_model.setShowAll(on);
        refresh();
    });
    // The line is given the "Show all" box, so the box has to be created first.
    m_line = new DataWindowShowingLine(&m_model.dataWindow(), m_model.countLine(), m_showAll, m_header);
    bar->addWidget(m_line, 1);

    m_more = new QToolButton(m_header);
    m_more->setObjectName(QStringLiteral("practiceMoreButton"));
    m_more->setText(localized(QStringLiteral("More")));
    m_more->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_more->setPopupMode(QToolButton::InstantPopup);
    buildMoreMenu();
    bar->addWidget(m_more);
    layout->addWidget(m_header);
    layout->addWidget(kit::divider(Qt::Horizontal, this));

    m_split = new QSplitter(Qt::Horizontal, this);
    m_split->setObjectName(QStringLiteral("practiceSplit"));
    m_split->setChildrenCollapsible(false);
    m_calendarScroll = new QScrollArea(m_split);
    m_calendarScroll->setWidgetResizable(true);
    m_calendarScroll->setFrameShape(QFrame::NoFrame);
    m_calendarScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_calendar = new PracticeMonthCalendar(m_calendarScroll);
    m_calendarScroll->setWidget(m_calendar);
    // This minimum does not grow with the zoom; applyZoom() uses the same 460 when it works out
    // the splitter's smallest total, so change both together.
    m_calendarScroll->setMinimumWidth(460);
    connect(m_calendar, &PracticeMonthCalendar::daySelected, this, [this](const QDateTime& day) {
        m_model.selectDay(day);
        refresh();
    });
    // The panel works on the same model and redraws through this callback, so a change made in it
    // also updates the header and the calendar.
    m_day = new PracticeDayPanel(m_model, [this] { refresh(); }, m_split);
    // The order fixes the splitter's indexes: 0 is the calendar, 1 the day panel. The stretch
    // factors below and the sizes in applyZoom() depend on it.
    m_split->addWidget(m_calendarScroll);
    m_split->addWidget(m_day);
    // Extra window width goes to the calendar while the day panel keeps its own.
    m_split->setStretchFactor(0, 1);
    m_split->setStretchFactor(1, 0);
    layout->addWidget(m_split, 1);
}

void PracticeManagerView::buildMoreMenu()
{
    m_moreMenu = new QMenu(m_more);
    // The actions are kept as members because refresh() switches each on or off. Those that open a
    // sheet redraw the page afterwards; the prints change no state and need no redraw.
    m_multiDay = m_moreMenu->addAction(localized(QStringLiteral("Add to several days…")), this, [this] {
        m_model.openMultiDay();
        refresh();
    });
    m_clear = m_moreMenu->addAction(localized(QStringLiteral("Clear range…")), this, [this] {
        m_model.openClearRange();
        refresh();
    });
    m_moreMenu->addSeparator();
    m_printWeek = m_moreMenu->addAction(localized(QStringLiteral("Print week")), this, [this] { m_model.printWeek(); });
    m_printMonth =
        m_moreMenu->addAction(localized(QStringLiteral("Print month")), this, [this] { m_model.printMonth(); });
    m_moreMenu->addSeparator();
    m_templates = m_moreMenu->addAction(localized(QStringLiteral("My set templates…")), this, [this] {
        m_model.openSetTemplates();
        refresh();
    });
    m_more->setMenu(m_moreMenu);
}

void PracticeManagerView::present(const PracticeSheetRequest& request)
{
    const PracticeSheet kind = practiceSheetKind(request);
    const PracticeSheetMaker maker = practiceSheetMaker(kind);
    // The model marked the sheet open just before calling this, so with no maker the mark is taken
    // back at once.
    if (!maker) {
        m_model.sheetClosed(kind);
        return;
    }
    // A sheet may ask for another as it closes (the photo import hands its
    // text to the entry editor); each is shown on a fresh turn of the event
    // loop, so one modal sheet never opens inside another's handler.
    QPointer<PracticeManagerView> self(this);
    // The request and the maker are captured by value, because the model passes a temporary
    // request that is gone by the time the timer fires.
    QTimer::singleShot(0, this, [self, maker, request, kind] {
        // The page may be destroyed while the timer is pending, and again while the sheet is open,
        // so the guarded pointer is tested in both places.
        if (!self)
            return;
        maker(self, self->m_model.store(), request, [self, kind] {
            if (!self)
                return;
            // The model is told first, so the redraw that follows already sees the sheet as
            // closed.
            self->m_model.sheetClosed(kind);
            self->refresh();
        });
    });
}

void PracticeManagerView::applyZoom()
{
    const double z = zoom();
    auto* bar = m_header->findChild<QHBoxLayout*>(QStringLiteral("practiceHeaderLayout"));
    const int inset = kit::zoomedPixels(8, z);
    bar->setContentsMargins(inset, inset, inset, inset);
    bar->setSpacing(inset);
    const QFont controls = kit::font(kit::smallControlSize, z);
    // Direct children only, so the insides of composite widgets are left to them. The title gets a
    // larger bold font below, and the showing line scales itself through setZoom().
    for (QWidget* w : m_header->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (w != m_monthTitle && w != m_line)
            w->setFont(controls);
    }
    // Set separately because the box was handed to the showing line; if that line has become its
    // parent, the loop above does not reach it.
    m_showAll->setFont(controls);
    m_line->setZoom(z);
    m_scope->setFixedWidth(kit::zoomedPixels(190, z));
    m_monthTitle->setFont(kit::font(kit::headlineSize, z, QFont::Bold));
    m_monthTitle->setMinimumWidth(kit::zoomedPixels(130, z));
    m_more->setMinimumWidth(kit::zoomedPixels(90, z));
    for (QWidget* divider : m_headerDividers)
        divider->setFixedHeight(kit::zoomedPixels(16, z));
    // The icons are drawn in the palette's text colour, which is why a palette change has to run
    // this whole method again.
    const QColor ink = palette().color(QPalette::ButtonText);
    const int icon = kit::zoomedPixels(14, z);
    m_previous->setIcon(kit::symbol(QStringLiteral("chevron.left"), ink, icon));
    m_next->setIcon(kit::symbol(QStringLiteral("chevron.right"), ink, icon));
    m_more->setIcon(kit::symbol(QStringLiteral("ellipsis.circle"), ink, icon));
    for (QToolButton* b : {m_previous, m_next, m_more})
        b->setIconSize(QSize(icon, icon));
    m_calendar->setZoom(z);
    m_day->setMinimumWidth(kit::zoomedPixels(340, z));
    m_day->setZoom(z);
    // Only a day panel narrower than the zoomed 420 is widened; a wider one set by the user stays.
    // At zoom 1 with a splitter 1080 wide and a panel of 380, the sizes become 660 and 420. Before
    // the first layout the width can be tiny, so the total is at least 460 + 420 = 880.
    if (m_split->sizes().value(1) < kit::zoomedPixels(420, z)) {
        const int total = std::max(m_split->width(), 460 + kit::zoomedPixels(420, z));
        m_split->setSizes({total - kit::zoomedPixels(420, z), kit::zoomedPixels(420, z)});
    }
    refresh();
}

void PracticeManagerView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // applyZoom() needs the finished widgets, and m_day is the last that build() makes, so it
    // stands for all of them. The flag stops a palette event raised by the restyling itself from
    // starting it again.
    if (event->type() == QEvent::PaletteChange && m_day && !m_restyling) {
        m_restyling = true;
        applyZoom();
        m_restyling = false;
    }
}

void PracticeManagerView::refresh()
{
    // Scope picker: rebuilt from the database; a team that is gone shows
    // no selection while its scope stays.
    {
        // Clearing and refilling the box emits index changes that no listener should take for a
        // choice.
        const QSignalBlocker block(m_scope);
        const std::vector<PracticeScopeChoice> choices = m_model.scopeChoices();
        m_scope->clear();
        m_scopeTags.clear();
        int current = -1;
        for (const PracticeScopeChoice& choice : choices) {
            // The number of tags so far is the index the next item will get: "All teams" is 0,
            // "Unassigned" 1, the first team 2. With no match current stays -1, which leaves the
            // box without a selection.
            if (choice.scope == m_model.scope())
                current = int(m_scopeTags.size());
            m_scope->addItem(choice.text);
            m_scopeTags.push_back(choice.scope);
        }
        m_scope->setCurrentIndex(current);
    }
    // One pass over the calendar per redraw: the count, the month's totals
    // and the day's list all come from the same scoped entries.
    const QList<PracticeCalendarEntry> scoped = m_model.scopedEntries();
    m_monthTitle->setText(m_model.monthTitle());
    // The same condition as in the model's own countLine(), called with the size at hand so that
    // the calendar is not filtered a second time.
    m_line->setDetail(PracticeManagerModel::countLine(scoped.size(), m_model.offersShowAll() && !m_model.showAll()));
    {
        // Without the block, a changed state would emit toggled, whose handler calls refresh()
        // again from inside this one.
        const QSignalBlocker block(m_showAll);
        m_showAll->setChecked(m_model.showAll());
    }
    m_showAll->setVisible(m_model.offersShowAll());

    // Asked anew on each redraw, since what is offered can change while the page is open.
    m_multiDay->setEnabled(m_model.offersSheet(PracticeSheet::multiDay));
    m_clear->setEnabled(m_model.offersSheet(PracticeSheet::clearRange));
    m_printWeek->setEnabled(m_model.offersPrint());
    m_printMonth->setEnabled(m_model.offersPrint());
    m_templates->setEnabled(m_model.offersSheet(PracticeSheet::setTemplates));

    const QDate first = sharedGregorianCalendar().day(m_model.month());
    // The range includes both ends, hence the minus 1: for April, the 1st plus 29 days is the
    // 30th. An invalid month gives empty totals instead of date arithmetic on an invalid date.
    const PracticeDayStats stats =
        first.isValid() ? practiceDayStats(scoped, first, first.addDays(first.daysInMonth() - 1)) : PracticeDayStats();
    // The current time comes from the model, so a clock passed to it governs the calendar as well.
    m_calendar->setMonth(PracticeMonthGrid::weekdaySymbols(),
                         PracticeMonthGrid::cells(m_model.month(), m_model.selectedDay(), stats, m_model.now()));
    // The panel receives its rows ready-made from the same scoped list, so its list and the
    // calendar's totals cannot disagree within one redraw.
    m_day->refresh(PracticeManagerModel::dayEntries(scoped, m_model.selectedDay()));
}

} // namespace qvl
