/*
 * Shows one team's attendance statistics: period and filter controls, tiles, a table of athletes
 * beside the detail of a selected one, and export and report buttons. Widgets are made once; user
 * input goes into the model, and a refresh then reads the model back into the controls, tiles,
 * table, detail and caption. The model holds the state, so a widget that emits its change signal
 * when set by code is filled with signals blocked. Changes of the database, the data window or a
 * date go through a scheduled refresh, while the other controls refresh directly. Selection runs
 * both ways between table and model, and a flag keeps a table rebuild from being taken for a
 * user's choice.
 */
#include "views/attendance/attendance_statistics_pane.h"

#include "model/dates.h"
#include "model/localization.h"
#include "model/team_database.h"
#include "reports/output/html_report.h"
#include "store/store_face.h"
#include "store/store_presenter.h"
#include "ui/brand_palette.h"
#include "ui/coalesced_call.h"
#include "ui/data_window_store.h"
#include "ui/empty_state.h"
#include "ui/kit_style.h"
#include "ui/stat_tile.h"
#include "ui/symbol_icon.h"
#include "ui/zoom_environment.h"
#include "views/attendance/attendance_report_opener.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace qvl {

namespace attendance_statistics_pane {
namespace {

// Each cell carries its athlete's ID under this role, so the selection is read from the items and
// does not depend on row positions, which change with each rebuild.
constexpr int kAthleteIdRole = Qt::UserRole + 1;

// Plain text is forced because QLabel otherwise guesses the format, and a name or note that looks
// like markup would be rendered as rich text.
QLabel* statsLabel(const QString& text, const QFont& font, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    return label;
}

// Menus and buttons read a single "&" as the mark of a shortcut letter and hide it. Doubled, it is
// shown: "P&R" becomes "P&&R" and appears as "P&R".
QString statsMenuText(const QString& text)
{
    return QString(text).replace(QLatin1Char('&'), QStringLiteral("&&"));
}

// A bar of one row that scrolls sideways in a narrow window rather than
// widening the whole page past it.
QScrollArea* sideScrolling(QWidget* bar, QWidget* parent)
{
    // The scroll area takes ownership of the bar through setWidget(). Its height is fixed from the
    // bar's size hint at this moment plus a horizontal scroll bar, so the scroll bar has a strip
    // of its own and does not cover the row. Vertical scrolling is off, so the bar must have all
    // its contents before this is called.
    auto* scroll = new QScrollArea(parent);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setWidget(bar);
    scroll->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    scroll->setFixedHeight(bar->sizeHint().height() + scroll->horizontalScrollBar()->sizeHint().height());
    return scroll;
}

// Turns a picker's date into the start of that day. Noon is well inside the day, so a clock change
// near midnight, where 00:00 may not exist, does not disturb the value handed to the calendar.
QDateTime pickedDay(const QDate& date)
{
    return sharedGregorianCalendar().startOfDay(QDateTime(date, QTime(12, 0)));
}

// Keeps the athlete column of a table as wide as it was set (by default or
// by a drag) while the table has the room, and lets it give up width, down
// to its least, before the table would scroll sideways; the last column
// takes what is left over.
class NameColumnFit : public QObject {
public:
    // The table owns this object. The viewport is watched rather than the table because its width
    // also changes when the vertical scroll bar comes or goes.
    NameColumnFit(QTableView* table, int chosen, int least, int lastLeast)
        : QObject(table), m_table(table), m_viewport(table->viewport()), m_chosen(chosen), m_least(least), m_lastLeast(lastLeast)
    {
        table->viewport()->installEventFilter(this);
        connect(table->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int logical, int, int size) {
            // Only a resize from outside fit() counts as a new chosen width; without the flag, a
            // width squeezed by a narrow window would replace the user's own and the column could
            // not grow back. A size of 0 means the column was hidden, not dragged.
            if (!m_fitting && logical == 0 && size > 0) {
                m_chosen = size;
                fit();
            }
        });
    }

    // Gives the first column its chosen width if there is room, else what is left, but not less
    // than the least. With chosen 180, least 120, other columns 400 and the last column's least
    // 60: a viewport of 700 leaves 240, so 180; 600 leaves 140, so 140; 500 leaves 40, so 120, and
    // the table scrolls.
    void fit()
    {
        QHeaderView* header = m_table->horizontalHeader();
        const int count = header->count();
        if (count < 2)
            return;
        int others = 0;
        // The loop leaves out the first column, which is being fitted, and the last, which
        // stretches; the last one's current width says nothing about its need, so its least is
        // subtracted instead.
        for (int c = 1; c + 1 < count; ++c)
            others += header->isSectionHidden(c) ? 0 : header->sectionSize(c);
        const int room = m_table->viewport()->width() - others - m_lastLeast;
        const int width = std::min(m_chosen, std::max(m_least, room));
        if (header->sectionSize(0) == width)
            return;
        m_fitting = true;
        header->resizeSection(0, width);
        m_fitting = false;
    }

protected:
    // Only listens: the event is passed on, so the viewport still handles its own resize and show.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if ((event->type() == QEvent::Resize || event->type() == QEvent::Show) && watched == m_viewport)
            fit();
        return QObject::eventFilter(watched, event);
    }

private:
    QTableView* m_table;
    QWidget* m_viewport;
    int m_chosen;
    int m_least;
    int m_lastLeast;
    // True only while fit() itself resizes the column.
    bool m_fitting = false;
};

} // namespace
} // namespace attendance_statistics_pane

using namespace attendance_statistics_pane;

// The order matters: build() sizes everything by m_zoom, the signal handlers use m_refresh, and
// the period must be loaded before the first refresh() puts it into the date pickers. That refresh
// runs directly, so the pane is filled when the constructor returns.
AttendanceStatisticsPane::AttendanceStatisticsPane(StoreFace& store, DataWindowStore& dataWindow,
                                                   const QUuid& teamID, QWidget* parent,
                                                   AttendanceStatisticsModel::Clock clock)
    : QWidget(parent), m_store(store), m_model(store, dataWindow, teamID, std::move(clock))
{
    setObjectName(QStringLiteral("attendanceStatisticsPane"));
    installKitSymbols();
    m_zoom = ZoomEnvironment::zoom(this);
    m_refresh = new CoalescedCall(this, [this] { refresh(); });
    build();
    connect(&store, &StoreFace::databaseChanged, this, [this] { m_refresh->schedule(); });
    connect(&store, &StoreFace::databaseSwitched, this, [this] { m_refresh->schedule(); });
    connect(&dataWindow, &DataWindowStore::windowChanged, this, [this] { m_refresh->schedule(); });
    m_model.appear();
    refresh();
}

AttendanceStatisticsPane::~AttendanceStatisticsPane()
{
    // Its callback runs refresh() on this pane, so it is deleted while the model and the child
    // widgets still exist; child widgets are otherwise destroyed only after the members are gone.
    delete m_refresh;
}

// Creates the widgets and their connections, once. Values come later from refresh(); only the
// gender entries, codes menu, table rows and athlete detail are made anew after that.
void AttendanceStatisticsPane::build()
{
    const double zoom = m_zoom;
    const auto px = [zoom](double points) { return kit::zoomedPixels(points, zoom); };
    const QFont small = kit::font(kit::smallControlSize, zoom);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // ----- controls -----
    auto* controls = new QWidget;
    controls->setObjectName(QStringLiteral("statisticsControls"));
    // Two rows, the period above the filters: one row is wider than the
    // page of a 1280-pixel window, and a row scrolled sideways hides the
    // filters past its edge.
    auto* rows = new QVBoxLayout(controls);
    rows->setContentsMargins(px(8), px(8), px(8), px(8));
    rows->setSpacing(px(6));
    auto* row = new QHBoxLayout;
    row->setSpacing(px(10));
    rows->addLayout(row);
    auto* modes = new QWidget(controls);
    auto* modeRow = new QHBoxLayout(modes);
    modeRow->setContentsMargins(0, 0, 0, 0);
    modeRow->setSpacing(0);
    modes->setFixedWidth(px(260));
    auto* modeGroup = new QButtonGroup(this);
    for (AttendanceStatsMode mode : {AttendanceStatsMode::range, AttendanceStatsMode::singleDay, AttendanceStatsMode::weekly}) {
        auto* segment = new QToolButton(modes);
        segment->setText(attendanceStatsModeTitle(mode));
        segment->setCheckable(true);
        segment->setFont(small);
        segment->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // The enum value serves as the button's ID and, as the loop follows the enum's order, also
        // as its index in m_modes. refreshControls() and modeSegment() rely on this, so a new mode
        // must keep both in step.
        modeGroup->addButton(segment, int(mode));
        modeRow->addWidget(segment);
        m_modes.append(segment);
    }
    // idClicked comes from clicks and not from setChecked(), so refreshControls() can set the
    // segments without landing here.
    connect(modeGroup, &QButtonGroup::idClicked, this, [this](int id) {
        m_model.setMode(AttendanceStatsMode(id));
        refresh();
    });
    row->addWidget(modes);

    // Fills the two member pointers passed by reference. It also captures the variable "row" by
    // reference, so it adds to whichever row that names when called; both calls must come before
    // "row" is set to the second line of controls.
    const auto datePicker = [&](QLabel*& label, QDateEdit*& picker) {
        label = new QLabel(controls);
        label->setFont(small);
        picker = new QDateEdit(controls);
        picker->setCalendarPopup(true);
        picker->setDisplayFormat(screenDateFormat());
        picker->setFont(small);
        label->setBuddy(picker);
        row->addWidget(label);
        row->addWidget(picker);
    };
    datePicker(m_startLabel, m_startPicker);
    datePicker(m_endLabel, m_endPicker);
    m_startPicker->setObjectName(QStringLiteral("statisticsStart"));
    m_endPicker->setObjectName(QStringLiteral("statisticsEnd"));
    // This signal also fires when code sets the date, which is why refreshControls() blocks it.
    // The refresh is scheduled rather than run here, because it writes to the very picker that is
    // still emitting.
    connect(m_startPicker, &QDateEdit::userDateChanged, this, [this](const QDate& date) {
        m_model.setStart(pickedDay(date));
        m_refresh->schedule();
    });
    connect(m_endPicker, &QDateEdit::userDateChanged, this, [this](const QDate& date) {
        m_model.setEnd(pickedDay(date));
        m_refresh->schedule();
    });

    auto* slotLabel = new QLabel(sharedLocalizer().localizedString(QStringLiteral("attendance.sessions"),
                                                                   QStringLiteral("Sessions")),
                                 controls);
    slotLabel->setFont(small);
    m_slotPicker = new QComboBox(controls);
    m_slotPicker->setObjectName(QStringLiteral("statisticsSessions"));
    m_slotPicker->setFont(small);
    // The entries follow the enum's order because refreshControls() uses the enum value as the
    // index.
    for (AttendanceSlotFilter slot : {AttendanceSlotFilter::both, AttendanceSlotFilter::am, AttendanceSlotFilter::pm})
        m_slotPicker->addItem(attendanceSlotFilterTitle(slot), int(slot));
    // Label and picker together take about px(150), but the picker keeps at least px(80). With
    // those at 150 and 80 pixels, a label of 55 leaves 95 for the picker, while one of 90 would
    // leave 60, so 80 is used.
    m_slotPicker->setFixedWidth(px(150) - slotLabel->sizeHint().width() > px(80) ? px(150) - slotLabel->sizeHint().width()
                                                                                  : px(80));
    slotLabel->setBuddy(m_slotPicker);
    connect(m_slotPicker, &QComboBox::activated, this, [this](int index) {
        m_model.setSlot(AttendanceSlotFilter(m_slotPicker->itemData(index).toInt()));
        refresh();
    });
    row->addStretch(1);
    row = new QHBoxLayout;
    row->setSpacing(px(10));
    rows->addLayout(row);
    row->addWidget(slotLabel);
    row->addWidget(m_slotPicker);

    auto* genderLabel = new QLabel(localized(QStringLiteral("Gender")), controls);
    genderLabel->setFont(small);
    m_genderPicker = new QComboBox(controls);
    m_genderPicker->setObjectName(QStringLiteral("statisticsGender"));
    m_genderPicker->setFont(small);
    m_genderPicker->setMinimumWidth(px(80));
    genderLabel->setBuddy(m_genderPicker);
    connect(m_genderPicker, &QComboBox::activated, this, [this](int index) {
        // The entry for both genders has an invalid QVariant as its data, which becomes "no gender
        // filter"; the others hold the enum value.
        const QVariant value = m_genderPicker->itemData(index);
        m_model.setGender(value.isValid() ? std::optional<Gender>(Gender(value.toInt())) : std::nullopt);
        refresh();
    });
    row->addWidget(genderLabel);
    row->addWidget(m_genderPicker);

    m_codes = new QToolButton(controls);
    m_codes->setObjectName(QStringLiteral("statisticsCodes"));
    m_codes->setFont(small);
    m_codes->setPopupMode(QToolButton::InstantPopup);
    m_codes->setFixedWidth(px(160));
    m_codes->setToolTip(localized(QStringLiteral(
        "With a code filter on, Practice Attended / Tardies / Absences count only marks matching the selected codes. "
        "Membership still reflects all sessions held.")));
    auto* codesMenu = new QMenu(m_codes);
    m_codes->setMenu(codesMenu);
    // The menu is filled each time it opens, so its check marks come from the model's present
    // filter and refresh() need not keep them up to date.
    connect(codesMenu, &QMenu::aboutToShow, this, &AttendanceStatisticsPane::fillCodesMenu);
    row->addWidget(m_codes);
    m_inactive = new QCheckBox(localized(QStringLiteral("Inactive")), controls);
    m_inactive->setObjectName(QStringLiteral("statisticsInactive"));
    m_inactive->setFont(small);
    connect(m_inactive, &QCheckBox::toggled, this, [this](bool on) {
        m_model.setIncludeInactive(on);
        refresh();
    });
    row->addWidget(m_inactive);
    row->addStretch(1);
    column->addWidget(controls);
    column->addWidget(kit::divider(Qt::Horizontal, this));

    // ----- tiles -----
    auto* tiles = new QWidget(this);
    auto* tileRow = new QHBoxLayout(tiles);
    tileRow->setContentsMargins(px(8), px(8), px(8), px(8));
    tileRow->setSpacing(px(10));
    // An empty summary is enough to learn how many tiles there are and their icons and tones.
    // refresh() later replaces only value and title, matching tiles by position, so icon and tone
    // stay as set here.
    for (const AttendanceStatsTile& tile : AttendanceStatisticsModel::tiles(AttendanceTeamSummary{})) {
        auto* widget = new StatTile(tile.title, tile.value, tile.icon, tile.tone, false, tiles);
        widget->setZoom(zoom);
        tileRow->addWidget(widget, 1);
        m_tiles.append(widget);
    }
    column->addWidget(tiles);

    // ----- table and detail -----
    auto* split = new QSplitter(Qt::Horizontal, this);
    split->setChildrenCollapsible(false);
    m_table = new QTableView(split);
    m_table->setObjectName(QStringLiteral("statisticsTable"));
    // refreshTable() depends on these seven columns: it selects columns 0 to 6 and colours column
    // 4.
    m_rows = new QStandardItemModel(0, 7, m_table);
    const QList<AttendanceStatsColumn> columns = AttendanceStatisticsModel::columns(zoom);
    for (int c = 0; c < columns.size(); ++c)
        m_rows->setHorizontalHeaderItem(c, new QStandardItem(localized(columns[c].title)));
    m_table->setModel(m_rows);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSortingEnabled(false);
    m_table->verticalHeader()->hide();
    m_table->setAlternatingRowColors(true);
    m_table->setMinimumWidth(320);
    m_table->horizontalHeader()->setMinimumSectionSize(26);
    for (int c = 0; c < columns.size(); ++c)
        m_table->setColumnWidth(c, columns[c].idealWidth);
    // Every column starts at its ideal width; in a narrow split the names
    // give up width, down to their least, before the table scrolls sideways.
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    m_table->horizontalHeader()->setStretchLastSection(true);
    // The last column's ideal width is passed as its least, so the names start to shrink before
    // the last column falls below its ideal.
    new NameColumnFit(m_table, columns.front().idealWidth, columns.front().minimumWidth, columns.back().idealWidth);
    // Connected after setModel(), since that call gives the view a new selection model and a
    // connection to the earlier one would bring nothing.
    connect(m_table->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &AttendanceStatisticsPane::syncSelectionFromTable);
    m_detail = new QWidget(split);
    m_detail->setObjectName(QStringLiteral("statisticsDetail"));
    m_detail->setMinimumWidth(px(200));
    m_detailLayout = new QVBoxLayout(m_detail);
    m_detailLayout->setContentsMargins(0, 0, 0, 0);
    split->addWidget(m_table);
    split->addWidget(m_detail);
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 0);
    split->setSizes({px(560), px(320)});
    column->addWidget(split, 1);
    column->addWidget(kit::divider(Qt::Horizontal, this));

    // ----- exports -----
    // The caption above the buttons: beside them the line is wider than the
    // page of the smallest window.
    auto* exports = new QWidget;
    auto* exportColumn = new QVBoxLayout(exports);
    exportColumn->setContentsMargins(px(8), px(8), px(8), px(8));
    exportColumn->setSpacing(px(6));
    m_caption = statsLabel(QString(), kit::font(kit::captionSize, zoom), exports);
    m_caption->setObjectName(QStringLiteral("statisticsCaption"));
    kit::setTextColor(m_caption, kit::secondaryText(palette()));
    exportColumn->addWidget(m_caption);
    auto* exportRow = new QHBoxLayout;
    exportColumn->addLayout(exportRow);
    exportRow->addStretch(1);
    const auto exportButton = [&](const QString& name, const QString& title, const QString& symbol) {
        auto* button = new QPushButton(symbolIcon(symbol, palette()), localized(title), exports);
        button->setObjectName(name);
        button->setFont(small);
        button->setAutoDefault(false);
        exportRow->addWidget(button);
        return button;
    };
    connect(exportButton(QStringLiteral("exportCSV"), QStringLiteral("Export CSV"), QStringLiteral("square.and.arrow.up")),
            &QPushButton::clicked, this, [this] {
                // The summary is computed at the click, so the export follows the filters as they
                // are then. Without a presenter the click does nothing.
                if (StorePresenter* presenter = m_store.presenter())
                    m_model.exportCSV(m_model.summary(), *presenter);
            });
    connect(exportButton(QStringLiteral("exportGridCSV"), QStringLiteral("Export Grid CSV"), QStringLiteral("tablecells")),
            &QPushButton::clicked, this, [this] {
                if (StorePresenter* presenter = m_store.presenter())
                    m_model.exportGridCSV(*presenter);
            });
    // The reports open in windows of their own, which the application
    // provides; without that there is nothing to print to.
    if (attendanceReportOpener()) {
        // The opener is looked up again at each click, so nothing opens if it has been taken away
        // since. The buttons themselves depend on it being set when the pane is built; setting it
        // later does not add them.
        const auto open = [this](const HTMLReport& report) {
            if (const AttendanceReportOpener& opener = attendanceReportOpener())
                opener(report, m_store.db());
        };
        connect(exportButton(QStringLiteral("summaryReport"), QStringLiteral("Summary Report"), QStringLiteral("printer")),
                &QPushButton::clicked, this, [this, open] { open(m_model.summaryReport()); });
        connect(exportButton(QStringLiteral("athleteReport"), QStringLiteral("Athlete Report"),
                             QStringLiteral("person.text.rectangle")),
                &QPushButton::clicked, this, [this, open] { open(m_model.athleteReport(m_model.summary())); });
        connect(exportButton(QStringLiteral("detailReport"), QStringLiteral("Detail Report"),
                             QStringLiteral("list.bullet.rectangle")),
                &QPushButton::clicked, this, [this, open] { open(m_model.detailReport()); });
    }
    // Comes after the last button, because the height of the strip is measured in this call.
    column->addWidget(sideScrolling(exports, this));
}

// Null for a value outside the list of segments.
QToolButton* AttendanceStatisticsPane::modeSegment(AttendanceStatsMode mode) const
{
    return m_modes.value(int(mode));
}

// Finds a button by the object name given in build(), such as "exportCSV". Null for an unknown
// name, and for the report buttons when there was no report opener.
QPushButton* AttendanceStatisticsPane::exportButton(const QString& objectName) const
{
    return findChild<QPushButton*>(objectName);
}

void AttendanceStatisticsPane::setTeamID(const QUuid& teamID)
{
    m_model.setTeamID(teamID);
    refresh();
}

// Since the period is loaded once per team, dates picked by the user survive hiding and showing
// the pane. Loading comes before the refresh is scheduled, so the refresh sees the period.
void AttendanceStatisticsPane::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_model.appear();
    m_refresh->schedule();
}

void AttendanceStatisticsPane::refreshNow()
{
    refresh();
}

// Table, tiles, detail and caption share one summary, so they agree with each other and it is
// computed once. refreshTable() does not trigger the detail through the selection signal, so
// refreshDetail() is called here.
void AttendanceStatisticsPane::refresh()
{
    refreshControls();
    const AttendanceTeamSummary summary = m_model.summary();
    const QList<AttendanceStatsTile> tiles = AttendanceStatisticsModel::tiles(summary);
    for (int i = 0; i < tiles.size() && i < m_tiles.size(); ++i) {
        m_tiles[i]->setValue(tiles[i].value);
        m_tiles[i]->setTitle(tiles[i].title);
    }
    refreshTable(summary);
    refreshDetail(summary);
    m_caption->setText(summary.summaryLine());
}

void AttendanceStatisticsPane::refreshControls()
{
    // The segments form an exclusive group, where the checked button refuses to be unchecked.
    // Going from the first mode to the third, the call with false on the first has no effect;
    // checking the third then releases it.
    for (QToolButton* segment : m_modes)
        segment->setChecked(m_modes.indexOf(segment) == int(m_model.mode()));
    const bool single = m_model.mode() == AttendanceStatsMode::singleDay;
    const bool weekly = m_model.mode() == AttendanceStatsMode::weekly;
    m_startLabel->setText(localized(single ? QStringLiteral("Day") : weekly ? QStringLiteral("First week of")
                                                                             : QStringLiteral("From")));
    m_endLabel->setText(localized(weekly ? QStringLiteral("Last week of") : QStringLiteral("To")));
    // In Single Day mode the end date is only hidden; the model keeps it, and it is back when
    // another mode is chosen.
    m_endLabel->setVisible(!single);
    m_endPicker->setVisible(!single);
    {
        // Unblocked, setting a new date would run the pickers' handlers, which write the day's
        // start back into the model and schedule another refresh.
        const QSignalBlocker a(m_startPicker);
        const QSignalBlocker b(m_endPicker);
        m_startPicker->setDate(sharedGregorianCalendar().day(m_model.start()));
        m_endPicker->setDate(sharedGregorianCalendar().day(m_model.end()));
    }
    m_slotPicker->setCurrentIndex(int(m_model.slot()));
    {
        const QSignalBlocker block(m_genderPicker);
        m_genderPicker->clear();
        int current = 0;
        for (const AttendanceGenderOption& option : m_model.genderOptions()) {
            // Two empty optionals compare equal, so no filter matches the entry for both genders.
            // count() is read before the entry is added and is therefore its index: with two
            // entries present, the third gets index 2. If nothing matches, the first entry is
            // shown.
            if (option.gender == m_model.gender())
                current = m_genderPicker->count();
            m_genderPicker->addItem(option.text, option.gender ? QVariant(int(*option.gender)) : QVariant());
        }
        m_genderPicker->setCurrentIndex(current);
    }
    m_codes->setText(statsMenuText(m_model.codeMenuLabel()));
    {
        // toggled also fires for changes made by code; unblocked, it would start a second
        // refresh() inside this one.
        const QSignalBlocker block(m_inactive);
        m_inactive->setChecked(m_model.includeInactive());
    }
}

void AttendanceStatisticsPane::fillCodesMenu()
{
    QMenu* menu = m_codes->menu();
    // clear() also deletes the actions the menu owns, and their connections go with them, so
    // reopening does not pile up handlers.
    menu->clear();
    connect(menu->addAction(localized(QStringLiteral("All codes"))), &QAction::triggered, this, [this] {
        m_model.clearCodes();
        refresh();
    });
    menu->addSeparator();
    for (const AttendanceCodeMenuItem& item : m_model.codeMenuItems()) {
        QAction* action = menu->addAction(statsMenuText(item.text));
        action->setCheckable(true);
        action->setChecked(item.checked);
        // The handler keeps its own copy, since the action outlives this loop and the list it runs
        // over.
        const QString token = item.token;
        connect(action, &QAction::triggered, this, [this, token] {
            m_model.toggleCode(token);
            refresh();
        });
    }
}

void AttendanceStatisticsPane::refreshTable(const AttendanceTeamSummary& summary)
{
    // Removing the rows also drops the table's selection. Without the flag,
    // syncSelectionFromTable() would take that for the user deselecting everyone shown and empty
    // the model's selection before it could be restored below.
    m_syncing = true;
    m_rows->removeRows(0, m_rows->rowCount());
    const QColor secondary = kit::secondaryText(palette());
    QItemSelection selected;
    for (const AttendanceStats& stats : summary.rows) {
        const QStringList texts = AttendanceStatisticsModel::rowTexts(stats);
        QList<QStandardItem*> items;
        for (int c = 0; c < texts.size(); ++c) {
            auto* item = new QStandardItem(texts[c]);
            item->setData(stats.athleteID, kAthleteIdRole);
            // The first two columns stay left-aligned; the rest are aligned right.
            if (c >= 2)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            items.append(item);
        }
        // Only column 4 is coloured. The primary tone sets nothing, so the cell keeps the view's
        // own text colour.
        switch (AttendanceStatisticsModel::percentTone(stats)) {
        case AttendancePercentTone::secondary: items[4]->setForeground(secondary); break;
        case AttendancePercentTone::green: items[4]->setForeground(brandGreen().resolved(this)); break;
        case AttendancePercentTone::red: items[4]->setForeground(QColor(220, 38, 38)); break;
        case AttendancePercentTone::primary: break;
        }
        m_rows->appendRow(items);
        // The range spans all seven columns because selectedRows(), used when reading the
        // selection back, reports a row only if every column in it is selected.
        if (m_model.selection().contains(stats.athleteID))
            selected.select(m_rows->index(m_rows->rowCount() - 1, 0), m_rows->index(m_rows->rowCount() - 1, 6));
    }
    m_table->selectionModel()->select(selected, QItemSelectionModel::ClearAndSelect);
    m_syncing = false;
}

// Carries a user's selection into the model. Example: the model holds A and B, a filter hides B,
// and the user picks C in a table showing A and C. Taking out the shown A and C leaves B, and
// adding the picked C gives B and C. The detail then shows C alone, as B has no row.
void AttendanceStatisticsPane::syncSelectionFromTable()
{
    if (m_syncing)
        return;
    QSet<QUuid> ids;
    for (const QModelIndex& index : m_table->selectionModel()->selectedRows())
        ids.insert(index.data(kAthleteIdRole).toUuid());
    // Athletes the filters hide stay selected; the table shows the rest.
    QSet<QUuid> shown;
    for (int r = 0; r < m_rows->rowCount(); ++r)
        shown.insert(m_rows->index(r, 0).data(kAthleteIdRole).toUuid());
    QSet<QUuid> selection = m_model.selection();
    selection.subtract(shown);
    selection.unite(ids);
    m_model.setSelection(selection);
    refreshDetail(m_model.summary());
}

void AttendanceStatisticsPane::refreshDetail(const AttendanceTeamSummary& summary)
{
    // Deleting a layout item does not delete its widget, so the widget is disposed of separately.
    // deleteLater() acts only once control is back in the event loop; hiding it first keeps the
    // old detail from showing with the new one until then.
    while (QLayoutItem* item = m_detailLayout->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    const std::vector<AttendanceStats> rows = m_model.selectedRows(summary);
    // The detail needs exactly one selected row in the table; none or several give the
    // placeholder, whose title depends on the number.
    if (rows.size() != 1) {
        auto* empty = new EmptyState(QStringLiteral("person.text.rectangle"),
                                     localized(AttendanceStatisticsModel::placeholderTitle(qsizetype(rows.size()))),
                                     localized(AttendanceStatisticsModel::placeholderMessage()), m_detail);
        empty->setZoom(m_zoom);
        m_detailLayout->addWidget(empty);
        return;
    }
    const AttendanceStats& row = rows.front();
    const double zoom = m_zoom;
    const auto px = [zoom](double points) { return kit::zoomedPixels(points, zoom); };
    auto* scroll = new QScrollArea(m_detail);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget(scroll);
    content->setObjectName(QStringLiteral("athleteDetail"));
    auto* stack = new QVBoxLayout(content);
    stack->setContentsMargins(px(10), px(10), px(10), px(10));
    stack->setSpacing(px(8));
    const QFont caption = kit::font(kit::captionSize, zoom);
    const QColor secondary = kit::secondaryText(palette());
    stack->addWidget(statsLabel(row.name, kit::font(kit::headlineSize, zoom, QFont::Bold), content));
    QLabel* membership = statsLabel(AttendanceStatisticsModel::membershipLine(row), caption, content);
    membership->setWordWrap(true);
    stack->addWidget(membership);
    stack->addWidget(statsLabel(AttendanceStatisticsModel::countsLine(row), caption, content));
    stack->addWidget(kit::divider(Qt::Horizontal, content));
    stack->addWidget(statsLabel(localized(QStringLiteral("Days not earning full credit")),
                                kit::font(11, zoom, QFont::DemiBold), content));
    if (row.notFullDays.empty()) {
        QLabel* none = statsLabel(localized(QStringLiteral("None \u2014 full credit on every recorded practice.")),
                                  caption, content);
        none->setWordWrap(true);
        kit::setTextColor(none, secondary);
        stack->addWidget(none);
    }
    // Each day is a layout of its own, so the fixed widths of date, session and token are what
    // line the days up as columns; the wrapping label takes the remaining width. With no such days
    // the loop adds nothing and the sentence above stands alone.
    for (const AttendanceFlaggedDay& day : row.notFullDays) {
        auto* line = new QHBoxLayout;
        QLabel* date = statsLabel(screenDateText(day.date), kit::font(kit::calloutSize, zoom), content);
        date->setFixedWidth(px(80));
        QLabel* slot = statsLabel(day.session == AttendanceSession::pm ? QStringLiteral("PM") : QStringLiteral("AM"),
                                  kit::font(kit::captionSize, zoom, QFont::Bold), content);
        slot->setFixedWidth(px(26));
        slot->setAlignment(Qt::AlignCenter);
        QLabel* token = statsLabel(day.token, kit::font(kit::calloutSize, zoom, QFont::DemiBold), content);
        token->setFixedWidth(px(44));
        QLabel* label = statsLabel(AttendanceStatisticsModel::flaggedDayText(day), caption, content);
        label->setWordWrap(true);
        kit::setTextColor(label, secondary);
        line->addWidget(date);
        line->addWidget(slot);
        line->addWidget(token);
        line->addWidget(label, 1);
        stack->addLayout(line);
    }
    // Takes up the spare height, so a short list stays at the top instead of being spread over the
    // panel.
    stack->addStretch(1);
    scroll->setWidget(content);
    m_detailLayout->addWidget(scroll);
}

} // namespace qvl
