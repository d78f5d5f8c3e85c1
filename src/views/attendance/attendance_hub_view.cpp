/*
 * Lays out the Attendance page and keeps its widgets in step with the hub model. User actions
 * change the model and then call refresh(), while store and data-window signals schedule the same
 * refresh through m_refresh. refresh() refills the header from the model and ends in
 * showContent(), which keeps, retargets or replaces the pane below. A zoom change throws the
 * widgets away and runs build() again on the same outer layout. The model survives that, so the
 * team and the tab do too.
 */
#include "views/attendance/attendance_hub_view.h"

#include "model/localization.h"
#include "store/store_face.h"
#include "ui/coalesced_call.h"
#include "ui/data_window_showing_line.h"
#include "ui/data_window_store.h"
#include "ui/empty_state.h"
#include "ui/fitting_combo_box.h"
#include "ui/folding_bar_row.h"
#include "ui/kit_style.h"
#include "ui/page_environment.h"
#include "ui/page_navigation.h"
#include "ui/symbol_icon.h"
#include "ui/zoom_environment.h"
#include "views/attendance/attendance_calendar_pane.h"
#include "views/attendance/attendance_codes_sheet.h"
#include "views/attendance/attendance_statistics_pane.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace qvl {

AttendanceHubView::AttendanceHubView(const PageEnvironment& environment)
    : AttendanceHubView(environment.store, environment.navigation, environment.dataWindow)
{
}

AttendanceHubView::AttendanceHubView(StoreFace& store, PageNavigation& navigation, DataWindowStore& dataWindow,
                                     QWidget* parent)
    : QWidget(parent), m_store(store), m_navigation(navigation), m_dataWindow(dataWindow),
      m_model(store, navigation, dataWindow)
{
    setObjectName(QStringLiteral("attendanceHubView"));
    installKitSymbols();
    m_refresh = new CoalescedCall(this, [this] { refresh(); });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The outer layout must be installed before this call, because build() fetches it with
    // layout() and adds to it.
    build();
    connect(&store, &StoreFace::databaseChanged, this, [this] { m_refresh->schedule(); });
    connect(&store, &StoreFace::databaseSwitched, this, [this] { m_refresh->schedule(); });
    connect(&dataWindow, &DataWindowStore::windowChanged, this, [this] { m_refresh->schedule(); });
    // The model has no team until the first showEvent() calls appear(), so this first pass fills
    // the picker and puts up the empty state.
    refresh();
}

AttendanceHubView::~AttendanceHubView()
{
    // Deleted in the destructor body, while m_model and the other members that the refresh
    // callback uses still exist.
    delete m_refresh;
}

// Creates all the widgets for the current zoom and stores them in the members, replacing the
// pointers from an earlier run. It fills in no team, tab state or content; a refresh() has to
// follow.
void AttendanceHubView::build()
{
    m_zoom = ZoomEnvironment::zoom(this);
    const double zoom = m_zoom;
    const auto px = [zoom](double points) { return kit::zoomedPixels(points, zoom); };
    auto* layout = static_cast<QVBoxLayout*>(this->layout());
    const QFont small = kit::font(kit::smallControlSize, zoom);

    auto* header = new QWidget(this);
    header->setObjectName(QStringLiteral("attendanceHeader"));
    auto* lines = new QHBoxLayout(header);
    lines->setContentsMargins(px(8), px(8), px(8), px(8));
    lines->setSpacing(px(10));
    // The team's name stays whole: in a narrow window the tabs and the
    // codes go onto a second line.
    auto* fold = new FoldingBarRow(header, lines);
    QHBoxLayout* row = fold->pickers();
    row->setSpacing(px(10));
    auto* teamLabel = new QLabel(localized(QStringLiteral("Team")), header);
    teamLabel->setFont(small);
    m_team = new FittingComboBox(header);
    m_team->setObjectName(QStringLiteral("attendanceTeam"));
    m_team->setFont(small);
    m_team->setMaximumWidth(px(480));
    m_team->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_team->setMinimumContentsLength(10);
    teamLabel->setBuddy(m_team);
    // activated is emitted for a user's choice and not for index changes made in code, so
    // refilling the picker in refresh() cannot be mistaken for a pick and written to the
    // preferences.
    connect(m_team, &QComboBox::activated, this, [this](int index) {
        // The "No teams" item carries an invalid QVariant, which becomes a pick of no team.
        const QVariant id = m_team->itemData(index);
        m_model.pickTeam(id.isValid() ? std::optional<QUuid>(id.toUuid()) : std::nullopt);
        refresh();
    });
    row->addWidget(teamLabel);
    // No stretch of its own: it takes the width of the chosen name and the
    // row's stretch takes the rest (a share of the stretch cut the name
    // while the row stood half empty).
    row->addWidget(m_team);

    row = fold->controls();
    row->setSpacing(px(10));
    auto* tabs = new QWidget(header);
    auto* tabRow = new QHBoxLayout(tabs);
    tabRow->setContentsMargins(0, 0, 0, 0);
    tabRow->setSpacing(0);
    tabs->setFixedWidth(px(220));
    m_tabs = new QButtonGroup(this);
    m_tabs->setExclusive(true);
    for (AttendanceHubTab tab : {AttendanceHubTab::calendar, AttendanceHubTab::statistics}) {
        auto* segment = new QToolButton(tabs);
        // Built from the untranslated title, so the object names stay "calendarSegment" and
        // "statisticsSegment" in each language.
        segment->setObjectName(attendanceHubTabTitle(tab).toLower() + QStringLiteral("Segment"));
        segment->setText(localized(attendanceHubTabTitle(tab)));
        segment->setCheckable(true);
        segment->setFont(small);
        segment->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // The button's id is the enum value. The click handler casts it back, and refresh() and
        // tabSegment() find the button by it, so the three must agree.
        m_tabs->addButton(segment, int(tab));
        tabRow->addWidget(segment);
    }
    connect(m_tabs, &QButtonGroup::idClicked, this, [this](int id) {
        m_model.setTab(AttendanceHubTab(id));
        refresh();
    });
    row->addWidget(tabs);

    m_windowLine = new DataWindowShowingLine(&m_dataWindow, QString(), nullptr, header);
    m_windowLine->setZoom(zoom);
    connect(m_windowLine, &DataWindowShowingLine::preferencesRequested, this,
            [this] { m_navigation.showPage(SidebarItem::preferences); });
    row->addWidget(m_windowLine, 2);
    row->addStretch(1);
    m_codes = new QPushButton(symbolIcon(QStringLiteral("slider.horizontal.3"), palette()),
                              localized(QStringLiteral("Attendance Codes")), header);
    m_codes->setObjectName(QStringLiteral("attendanceCodesButton"));
    m_codes->setToolTip(localized(QStringLiteral("Edit attendance codes, point values and preferences")));
    m_codes->setFont(small);
    m_codes->setAutoDefault(false);
    connect(m_codes, &QPushButton::clicked, this, &AttendanceHubView::openCodesSheet);
    row->addWidget(m_codes);
    layout->addWidget(header);
    layout->addWidget(kit::divider(Qt::Horizontal, this));

    auto* area = new QWidget(this);
    m_contentLayout = new QVBoxLayout(area);
    m_contentLayout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(area, 1);
    // After a rebuild the old pane is on its way out with the old area. Clearing the pointer makes
    // showContent() create a new pane in the new layout instead of reusing the old one.
    m_content = nullptr;
}

void AttendanceHubView::openCodesSheet()
{
    // m_codesSheet is a QPointer and the sheet deletes itself on close, so it falls back to null
    // and the button works again. While a sheet is open a second click does nothing.
    if (m_codesSheet)
        return;
    // Window-modal and not waited for: closing it leaves the tab and the
    // team as they were.
    m_codesSheet = new AttendanceCodesSheet(m_store, this);
    m_codesSheet->setAttribute(Qt::WA_DeleteOnClose);
    m_codesSheet->open();
}

QToolButton* AttendanceHubView::tabSegment(AttendanceHubTab tab) const
{
    return static_cast<QToolButton*>(m_tabs->button(int(tab)));
}

AttendanceCalendarPane* AttendanceHubView::calendarPane() const
{
    // Null while the statistics, the empty state or nothing at all is shown, so callers must check
    // the result.
    return qobject_cast<AttendanceCalendarPane*>(m_content);
}

AttendanceStatisticsPane* AttendanceHubView::statisticsPane() const
{
    return qobject_cast<AttendanceStatisticsPane*>(m_content);
}

void AttendanceHubView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Has to come before refresh(), so that the picker and the pane are filled from the converted
    // sessions and the settled team. Show events can repeat, for instance when a minimised window
    // is restored; appear() then keeps a team that still exists.
    m_model.appear();
    refresh();
}

bool AttendanceHubView::event(QEvent* event)
{
    // A zoom event that leaves this page's own zoom as it was is passed on without a rebuild.
    if (event->type() == ZoomEnvironment::changeEventType() && ZoomEnvironment::zoom(this) != m_zoom) {
        QLayout* layout = this->layout();
        // takeAt() hands over the layout item but not its widget, so each is disposed of
        // separately. The widget is hidden at once and deleted later, from the event loop, as this
        // code is itself running inside an event. The outer layout stays for build() to fill.
        while (QLayoutItem* item = layout->takeAt(0)) {
            if (QWidget* w = item->widget()) {
                w->hide();
                w->deleteLater();
            }
            delete item;
        }
        build();
        // The new picker is empty and no segment is checked until this refresh has run.
        m_refresh->schedule();
    }
    return QWidget::event(event);
}

void AttendanceHubView::refresh()
{
    {
        // Clearing and refilling moves the current index several times; the blocker keeps those
        // passing states from listeners and ends with this scope.
        const QSignalBlocker block(m_team);
        m_team->clear();
        for (const AttendanceHubTeamItem& item : m_model.teamItems())
            m_team->addItem(item.text, item.teamID ? QVariant(*item.teamID) : QVariant());
        const std::optional<QUuid> team = m_model.teamID();
        // A team deleted while shown matches no item: none is shown.
        m_team->setCurrentIndex(team ? m_team->findData(QVariant(*team)) : (m_model.teamItems().size() == 1 ? 0 : -1));
    }
    m_tabs->button(int(m_model.tab()))->setChecked(true);
    m_windowLine->setDetail(m_model.windowNote());
    showContent();
}

void AttendanceHubView::showContent()
{
    const bool hasTeam = m_model.hasTeam();
    if (!hasTeam) {
        // An empty state already on screen is kept, so repeated refreshes do not recreate it.
        if (m_content && qobject_cast<EmptyState*>(m_content))
            return;
        if (m_content) {
            m_content->hide();
            m_content->deleteLater();
        }
        auto* empty = new EmptyState(
            QStringLiteral("calendar.badge.checkmark"), localized(QStringLiteral("Attendance")),
            localized(QStringLiteral("Pick a team to begin taking attendance. Add or import teams in Teams & Athletes.")),
            this);
        empty->setZoom(m_zoom);
        m_content = empty;
        // Without a content team the reuse test below fails, so the next chosen team gets a real
        // pane instead of being handed to the empty state.
        m_contentTeam.reset();
        m_contentLayout->addWidget(empty);
        empty->show();
        return;
    }
    const QUuid team = *m_model.teamID();
    // Reuse needs a pane made for a team and for the current tab. With the same team there is
    // nothing to do here, so an ordinary database change does not rebuild the pane.
    if (m_content && m_contentTeam && m_contentTab == m_model.tab()) {
        // The same pane takes the new team; what it keeps is its own choice.
        if (m_contentTeam != team) {
            m_contentTeam = team;
            if (auto* calendar = calendarPane())
                calendar->setTeamID(team);
            else if (auto* statistics = statisticsPane())
                statistics->setTeamID(team);
        }
        return;
    }
    if (m_content) {
        m_content->hide();
        m_content->deleteLater();
    }
    // A new pane starts afresh: the calendar on the current month with
    // today selected, the statistics with its period taken again.
    QWidget* pane = m_model.tab() == AttendanceHubTab::statistics
        ? static_cast<QWidget*>(new AttendanceStatisticsPane(m_store, m_dataWindow, team, this))
        : static_cast<QWidget*>(new AttendanceCalendarPane(m_store, team, this));
    m_content = pane;
    m_contentTeam = team;
    m_contentTab = m_model.tab();
    // Adding the pane to this layout moves it from the view to the content area, so it is deleted
    // with that area on a zoom rebuild.
    m_contentLayout->addWidget(pane);
    pane->show();
}

} // namespace qvl
