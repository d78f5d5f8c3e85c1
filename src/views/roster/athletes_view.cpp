/*
 * Builds the Athletes page, a table between two bars with an optional inspector beside it, and
 * keeps it in step with the browser model. Clicks and menu choices go to m_model, and its signals
 * come back to refresh(), selectionChanged() or the sheets, so the widgets hold no state of their
 * own that matters. The selection lives in the model and may include athletes the filter hides;
 * two flags stop the table and the model from echoing each other's changes. A zoom change tears
 * the widgets down and builds them again, while the model and what it remembers stay.
 */
#include "views/roster/athletes_view.h"

#include "model/database_index.h"
#include "model/localization.h"
#include "model/team_database.h"
#include "store/store_face.h"
#include "ui/column_widths.h"
#include "ui/empty_state.h"
#include "ui/kit_style.h"
#include "ui/list_commands.h"
#include "ui/folding_bar_row.h"
#include "ui/resizable_split.h"
#include "ui/roster_merge_actions.h"
#include "ui/search_field.h"
#include "ui/symbol_icon.h"
#include "ui/zoom_environment.h"
#include "views/roster/athletes_filters_popover.h"
#include "views/roster/athletes_table.h"
#include "views/roster/roster_merge_sheets.h"

#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace qvl {

namespace athletes_view {
namespace {

// The factory lives inside the function so that it exists from the first call on, whatever the
// order in which other static objects are set up. It is empty until one is installed, and
// refreshInspector() tests for that.
AthleteEditorFactory& editorFactory()
{
    static AthleteEditorFactory factory;
    return factory;
}

const QColor kDestructive(0xd7, 0x3a, 0x3a);

// Menus take a single "&" as the mark of a mnemonic and swallow it. Doubled, it shows as written:
// "13 & Over" becomes "13 && Over" and reads "13 & Over" in the menu.
QString menuText(QString text)
{
    return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

QFrame* divider(QFrame::Shape shape, QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(shape);
    line->setFrameShadow(QFrame::Plain);
    // A plain frame line is drawn in the widget's foreground colour, so the separator colour is
    // set as the text colour.
    kit::setTextColor(line, kit::separator(parent->palette()));
    return line;
}

// The one athlete in the inspector while no editor is installed.
QWidget* editorStandIn(const Athlete& athlete, double zoom, QWidget* parent)
{
    auto* state = new EmptyState(QStringLiteral("person.crop.rectangle"), athlete.displayName(), QString(), parent);
    state->setZoom(zoom);
    return state;
}

} // namespace
} // namespace athletes_view

// Inspector content that is already open stays as it is; the new factory is used the next time
// refreshInspector() builds an editor.
void setAthleteEditorFactory(AthleteEditorFactory factory)
{
    athletes_view::editorFactory() = std::move(factory);
}

AthletesView::AthletesView(const PageEnvironment& environment, UserDefaults& defaults, QWidget* parent)
    : QWidget(parent), m_environment(environment),
      m_model(environment.store, environment.navigation, defaults)
{
    setObjectName(QStringLiteral("athletesView"));
    installKitSymbols();
    m_zoom = zoom();
    // The widgets must exist before the signals are connected and before refresh() runs, since
    // both paths write to them without checking for null.
    build();
    connect(&m_model, &AthletesBrowserModel::changed, this, &AthletesView::refresh);
    connect(&m_model, &AthletesBrowserModel::selectionChanged, this, &AthletesView::selectionChanged);
    connect(&m_model, &AthletesBrowserModel::columnsChanged, this, &AthletesView::applyColumns);
    connect(&m_model, &AthletesBrowserModel::mergeRequested, this, &AthletesView::openMergeSheet);
    connect(&m_model, &AthletesBrowserModel::duplicatesRequested, this, &AthletesView::openDuplicatesSheet);
    // Gathers a burst of store signals into one refresh: the first sets the flag and queues a
    // timer, further ones return at once, and the refresh runs when control is back in the event
    // loop. Three changes in one go thus rebuild the rows once. The flag is cleared before
    // refresh(), so a change made during it queues another. With this as context, the timer is
    // dropped if the view goes first.
    const auto later = [this] {
        if (m_refreshPending)
            return;
        m_refreshPending = true;
        QTimer::singleShot(0, this, [this] {
            m_refreshPending = false;
            refresh();
        });
    };
    connect(&environment.store, &StoreFace::databaseChanged, this, later);
    connect(&environment.store, &StoreFace::databaseSwitched, this, later);
    m_model.restoreFilter();
    refresh();
}

AthletesView::~AthletesView()
{
    if (m_popover)
        m_popover->close();
}

double AthletesView::zoom() const
{
    return ZoomEnvironment::zoom(this);
}

// Creates the widgets at m_zoom, which must be set beforehand. Runs from the constructor and again
// from event() after a zoom change, so it counts on there being no layout on the view and no
// m_body. Texts and enabled states that depend on the model are left to refresh(), which has to
// follow.
void AthletesView::build()
{
    const double z = m_zoom;
    const int pad = kit::zoomedPixels(8, z);
    const QColor ink = palette().color(QPalette::ButtonText);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_tablePane = new QWidget(this);
    auto* pane = new QVBoxLayout(m_tablePane);
    pane->setContentsMargins(0, 0, 0, 0);
    pane->setSpacing(0);

    // ----- top bar -----
    auto* top = new QWidget;
    auto* topRow = new QHBoxLayout(top);
    topRow->setContentsMargins(pad, pad, pad, pad);
    topRow->setSpacing(pad);
    m_filters = new QToolButton(top);
    m_filters->setObjectName(QStringLiteral("athletesFilters"));
    m_filters->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_filters->setToolTip(localized(QStringLiteral("Team, gender, group, ages and active / inactive")));
    connect(m_filters, &QToolButton::clicked, this, &AthletesView::openFilters);
    m_search = new SearchField(QStringLiteral("Search"), top);
    m_search->setZoom(z);
    connect(m_search, &SearchField::textChanged, this, [this](const QString& text) { m_model.setSearch(text); });
    m_counts = new QLabel(top);
    m_counts->setObjectName(QStringLiteral("athletesCounts"));
    m_counts->setTextFormat(Qt::PlainText);
    m_counts->setFont(kit::font(kit::captionSize, z));
    kit::setTextColor(m_counts, kit::secondaryText(palette()));
    m_counts->setToolTip(
        localized(QStringLiteral("Athletes matching the filters, and the active / inactive count for the team chosen")));
    m_columns = new QToolButton(top);
    m_columns->setObjectName(QStringLiteral("athletesColumns"));
    // "Columns" is the column-spacing menu beside it; this one picks fields.
    m_columns->setText(localized(QStringLiteral("Fields")));
    m_columns->setIcon(kit::symbol(QStringLiteral("tablecells"), ink));
    m_columns->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_columns->setPopupMode(QToolButton::InstantPopup);
    m_columns->setToolTip(localized(QStringLiteral("Pick the fields shown as columns")));
    auto* columnsMenu = new QMenu(m_columns);
    // Filled at the moment of opening, so the ticks and the custom field names are those of now
    // and nothing needs updating while the menu is closed.
    connect(columnsMenu, &QMenu::aboutToShow, this, [this, columnsMenu] { fillColumnsMenu(columnsMenu); });
    m_columns->setMenu(columnsMenu);
    m_inspectorToggle = new QToolButton(top);
    m_inspectorToggle->setObjectName(QStringLiteral("athletesInspectorToggle"));
    m_inspectorToggle->setIcon(kit::symbol(QStringLiteral("sidebar.trailing"), ink));
    m_inspectorToggle->setAutoRaise(true);
    connect(m_inspectorToggle, &QToolButton::clicked, this,
            [this] { m_model.setInspectorShown(!m_model.inspectorShown()); });
    m_lockButton = new ColumnLockButton(QStringLiteral("athletes"), top);
    m_search->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Room for a name or two: the bar scrolls rather than squeeze the field.
    // No wider, so that the bar is whole in a 1280-pixel window.
    m_search->setMinimumWidth(kit::zoomedPixels(130, z));
    // Beside an open athlete the pane is narrow: the buttons at the end go
    // onto a line of their own rather than make the bar scroll sideways.
    auto* topFold = new FoldingBarRow(top, topRow);
    topFold->pickers()->setSpacing(pad);
    topFold->controls()->setSpacing(pad);
    topFold->pickers()->addWidget(m_filters);
    topFold->pickers()->addWidget(m_search, 0, Qt::AlignVCenter);
    topFold->controls()->addStretch(1);
    topFold->controls()->addWidget(m_columns);
    topFold->controls()->addWidget(m_inspectorToggle);
    topFold->controls()->addWidget(m_lockButton);
    pane->addWidget(top);
    pane->addWidget(athletes_view::divider(QFrame::HLine, m_tablePane));

    // ----- table -----
    m_table = new AthletesTableView(m_tablePane);
    m_table->setObjectName(QStringLiteral("athletesTable"));
    m_table->setZoom(z);
    m_tableModel = new AthletesTableModel(m_table);
    // The columns go in before the view gets the model, so the header has its sections from the
    // start and the handlers below can look up a key for them.
    m_tableModel->setColumns(athleteColumns(z, m_model.customFieldNames()));
    m_table->setTableModel(m_tableModel);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The view must not sort by itself: a header click goes to m_model, which orders the rows, and
    // the table shows them in the order it is given.
    m_table->setSortingEnabled(false);
    m_table->setFrameShape(QFrame::NoFrame);
    m_table->setWordWrap(false);
    m_table->setTextElideMode(Qt::ElideRight);
    m_table->verticalHeader()->hide();
    // Lets the row height set next count as it is, without a larger minimum from the style. A font
    // 16 pixels high with 8 pixels of padding gives rows of 24.
    m_table->verticalHeader()->setMinimumSectionSize(1);
    m_table->verticalHeader()->setDefaultSectionSize(
        QFontMetrics(kit::font(kit::bodySize, z)).height() + kit::zoomedPixels(8, z));
    m_table->setFont(kit::font(kit::bodySize, z));
    m_table->setShowGrid(false);
    m_table->setAlternatingRowColors(true);
    m_table->setContextMenuPolicy(Qt::CustomContextMenu);
    QHeaderView* header = m_table->horizontalHeader();
    header->setSectionsMovable(true);
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(true);
    // A stretched last section would be resized by the header itself and reach the sectionResized
    // handler as if the user had dragged it.
    header->setStretchLastSection(false);
    header->setMinimumSectionSize(kit::zoomedPixels(20, z));
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    pane->addWidget(m_table, 1);
    connect(header, &QHeaderView::sectionClicked, this, [this](int logical) {
        if (logical >= 0 && logical < m_tableModel->columns().size())
            m_model.sortByColumn(m_tableModel->columns().at(logical).key);
        // The header moves its arrow on any click; only sortable columns take it.
        refreshSortIndicator();
    });
    // Turns a drag of a column edge into a stored width. Hidden sections report size 0 and are
    // passed over, as is everything while m_applyingColumns is set, so that sizes set by the page
    // are not taken for the user's.
    connect(header, &QHeaderView::sectionResized, this, [this](int logical, int, int size) {
        if (m_applyingColumns || size <= 0 || logical < 0 || logical >= m_tableModel->columns().size())
            return;
        const AthleteColumn& column = m_tableModel->columns().at(logical);
        // A minimum of 41.2 is rounded up to 42, since sections have whole pixels. resizeSection()
        // emits sectionResized again and so re-enters this handler with the allowed size; that
        // inner call stores the width, which is why this one just returns.
        if (size < int(std::ceil(column.minWidth))) {
            m_table->horizontalHeader()->resizeSection(logical, int(std::ceil(column.minWidth)));
            return;
        }
        // Widths are kept for zoom 1: 150 pixels at zoom 1.5 are stored as 100, and fit again
        // after the zoom changes.
        m_model.setColumnWidth(column.key, size / m_zoom);
        fitColumns(logical);
    });
    m_table->viewport()->installEventFilter(this);
    // Reads the order from left to right, turning each visual position into the logical index that
    // m_tableModel knows. Hidden sections are part of count(), so their keys keep a place in the
    // stored order too.
    connect(header, &QHeaderView::sectionMoved, this, [this] {
        if (m_applyingColumns)
            return;
        QStringList keys;
        QHeaderView* h = m_table->horizontalHeader();
        for (int visual = 0; visual < h->count(); ++visual)
            keys.append(m_tableModel->columns().at(h->logicalIndex(visual)).key);
        m_model.setColumnOrder(keys);
    });
    // Has to come after setTableModel(), because setting a model gives the view a new selection
    // model and a connection to the former one would hear nothing.
    connect(m_table->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &AthletesView::tableSelectionChanged);
    connect(m_table, &QWidget::customContextMenuRequested, this, &AthletesView::showContextMenu);
    // The middle of the cell is in viewport coordinates, as targetAt() expects. A double click
    // inside a selection of several therefore edits all of them, one outside it just that athlete.
    connect(m_table, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        const QPoint position = m_table->visualRect(index).center();
        m_model.editAthletes(targetAt(position));
    });
    // The selection is read when the key is pressed, not now; it includes selected athletes that
    // the filter hides.
    ListKeyCommands::install(
        m_table, [this] { m_model.confirmAndDelete(m_model.selection()); },
        [this] { m_model.editAthletes(m_model.selection()); });
    pane->addWidget(athletes_view::divider(QFrame::HLine, m_tablePane));

    // ----- bottom bar -----
    auto* bottom = new QWidget;
    auto* bottomRow = new QHBoxLayout(bottom);
    bottomRow->setContentsMargins(pad, pad, pad, pad);
    bottomRow->setSpacing(pad);
    m_rosterMenu = new QToolButton(bottom);
    m_rosterMenu->setObjectName(QStringLiteral("athletesRosterMenu"));
    m_rosterMenu->setIcon(kit::symbol(QStringLiteral("plus"), ink));
    m_rosterMenu->setAccessibleName(localized(QStringLiteral("Roster / Athlete")));
    m_rosterMenu->setToolTip(localized(QStringLiteral("Add, duplicate, find duplicates, merge, import a roster")));
    m_rosterMenu->setPopupMode(QToolButton::InstantPopup);
    auto* plusMenu = new QMenu(m_rosterMenu);
    // Refilled on each opening because Duplicate needs at least one selected athlete and Merge at
    // least two, and the selection may have changed since. The ink is captured by value, as
    // build() has long returned by then.
    connect(plusMenu, &QMenu::aboutToShow, this, [this, plusMenu, ink] {
        plusMenu->clear();
        plusMenu->addAction(kit::symbol(QStringLiteral("plus"), ink), localized(QStringLiteral("Add Athlete")), this,
                            [this] { m_model.addAthlete(); });
        plusMenu
            ->addAction(kit::symbol(QStringLiteral("plus.square.on.square"), ink), localized(QStringLiteral("Duplicate")),
                        this, [this] { m_model.duplicateAthletes(m_model.selection()); })
            ->setEnabled(!m_model.selection().isEmpty());
        plusMenu->addSeparator();
        plusMenu->addAction(kit::symbol(QStringLiteral("person.2.badge.gearshape"), ink),
                            localized(QStringLiteral("Find Duplicates…")), this, [this] { m_model.findDuplicates(); });
        plusMenu
            ->addAction(kit::symbol(QStringLiteral("arrow.triangle.merge"), ink),
                        localized(QStringLiteral("Merge Athletes…")), this,
                        [this] { m_model.mergeAthletes(m_model.selection()); })
            ->setEnabled(m_model.selection().size() >= 2);
        plusMenu->addSeparator();
        plusMenu->addAction(kit::symbol(QStringLiteral("square.and.arrow.down"), ink),
                            localized(QStringLiteral("Import Roster…")), this, [this] { m_model.importRoster(); });
    });
    m_rosterMenu->setMenu(plusMenu);
    m_status = new QPushButton(bottom);
    m_status->setObjectName(QStringLiteral("athletesStatusToggle"));
    m_status->setToolTip(localized(QStringLiteral(
        "Inactive athletes keep their history but are left out of entry, relay, attendance and other pickers")));
    connect(m_status, &QPushButton::clicked, this, [this] { m_model.toggleSelectionInactive(); });
    m_delete = new QPushButton(kit::symbol(QStringLiteral("trash"), athletes_view::kDestructive),
                               localized(QStringLiteral("Delete")), bottom);
    m_delete->setObjectName(QStringLiteral("destructive"));
    {
        QPalette pal = m_delete->palette();
        // The Disabled group keeps its own colour, so the button still looks greyed out when
        // nothing is selected.
        for (const auto group : {QPalette::Active, QPalette::Inactive})
            pal.setColor(group, QPalette::ButtonText, athletes_view::kDestructive);
        m_delete->setPalette(pal);
    }
    connect(m_delete, &QPushButton::clicked, this, [this] { m_model.confirmAndDelete(m_model.selection()); });
    auto* bottomFold = new FoldingBarRow(bottom, bottomRow);
    bottomFold->pickers()->setSpacing(pad);
    bottomFold->controls()->setSpacing(pad);
    bottomFold->pickers()->addWidget(m_rosterMenu);
    bottomFold->pickers()->addWidget(m_status);
    bottomFold->pickers()->addWidget(m_delete);
    // The counts sit below the table, where the row has room for them: in
    // the bar above they would push it past the side of a narrow pane. In a
    // narrow pane they go below the buttons.
    m_counts->setParent(bottom);
    bottomFold->controls()->addStretch(1);
    bottomFold->controls()->addWidget(m_counts);
    pane->addWidget(bottom);

    // ----- inspector -----
    m_inspectorHolder = new QWidget(this);
    m_inspectorHolder->setObjectName(QStringLiteral("athletesInspector"));
    auto* holder = new QVBoxLayout(m_inspectorHolder);
    holder->setContentsMargins(0, 0, 0, 0);

    // The header must have its columns before the page is shown, and layoutBody() is what puts the
    // table pane into the view's layout.
    applyColumns();
    layoutBody();
}

// Switches between two shapes: a split holding both panes, or the table pane alone with the
// inspector holder hidden. m_body is the widget in the layout, so it is either the split or
// m_tablePane itself. Both panes outlive the switch, which keeps the table's scroll position and
// its connections.
void AthletesView::layoutBody()
{
    const bool inspector = m_model.inspectorShown();
    if (m_body) {
        auto* split = qobject_cast<ResizableSplit*>(m_body);
        // Already in the wanted shape: a split with the inspector shown, or no split with it
        // hidden. This makes the call cheap enough for every refresh() and spares the user's split
        // width.
        if (split ? inspector : !inspector)
            return;
        // Take the panes out before the split goes, so they live on.
        m_tablePane->setParent(this);
        m_inspectorHolder->setParent(this);
        // Without a split the body is the table pane, which is needed again below and must not be
        // deleted.
        if (m_body != m_tablePane)
            delete m_body;
        m_body = nullptr;
    }
    if (inspector) {
        SplitGeometry geometry;
        geometry.key = QStringLiteral("athletes.table");
        geometry.defaultWidth = 760;
        geometry.defaultFraction = 0.6;
        // The table scrolls sideways on its own; the editor beside it keeps
        // the width its cards need, so that it never scrolls sideways.
        geometry.minWidth = 280;
        geometry.maxWidth = 2400;
        geometry.trailingMin = 320;
        geometry.trailingKeepsContentWidth = true;
        auto* split = new ResizableSplit(geometry, m_tablePane, m_inspectorHolder, this);
        split->setZoom(m_zoom);
        m_body = split;
        m_inspectorHolder->show();
    } else {
        m_inspectorHolder->hide();
        m_body = m_tablePane;
    }
    // Giving a widget a new parent hides it, so the pane has to be shown again explicitly.
    m_tablePane->show();
    layout()->addWidget(m_body);
    m_body->show();
}

void AthletesView::fillColumnsMenu(QMenu* menu)
{
    menu->clear();
    const QList<AthleteColumnChoice> catalog = m_model.columnCatalog();
    static const QStringList breaks{QStringLiteral("status"), QStringLiteral("preferred"), QStringLiteral("zip"),
                                    QStringLiteral("emergency")};
    for (const AthleteColumnChoice& choice : catalog) {
        QAction* action = menu->addAction(athletes_view::menuText(localized(choice.title)));
        action->setCheckable(true);
        // Ticked before toggled is connected; the other way round, opening the menu would call
        // setColumnShown() for the columns already shown.
        action->setChecked(m_model.isColumnShown(choice.key));
        // A copy for the lambda, as the choice belongs to the local catalog and is gone when this
        // function returns.
        const QString key = choice.key;
        connect(action, &QAction::toggled, this, [this, key](bool shown) { m_model.setColumnShown(key, shown); });
        if (breaks.contains(choice.key))
            menu->addSeparator();
    }
    menu->addSeparator();
    menu->addAction(localized(QStringLiteral("Show Default Columns")), this, [this] { m_model.showDefaultColumns(); });
}

// Brings the whole page up to date from m_model. The rows come first, then the bars; layoutBody()
// goes before refreshInspector(), so that the holder is in its place when content is put into it.
// Calling it more often than needed does no harm beyond the work of rebuilding the rows.
void AthletesView::refresh()
{
    refreshRows();
    refreshBars();
    layoutBody();
    refreshInspector();
    publishMergeActions();
}

// The lighter path beside refresh(): a new selection changes neither the rows nor the page's
// shape, so the table model is not reset and the scroll position needs no care.
void AthletesView::selectionChanged()
{
    // A change that came from the table's own clicks is shown there already;
    // touching the table's selection now would disturb a drag or Shift-click.
    if (!m_takingTableSelection)
        selectVisibleRows();
    refreshBars();
    refreshInspector();
    publishMergeActions();
}

// Only the first sort key gets the arrow: sorted by team and then by name, it stands on Team.
// Section -1 means no arrow, which is also what columnOf() yields for a key it does not know.
void AthletesView::refreshSortIndicator()
{
    const QList<AthleteSortKey>& order = m_model.sortOrder();
    QHeaderView* header = m_table->horizontalHeader();
    if (order.isEmpty()) {
        header->setSortIndicator(-1, Qt::AscendingOrder);
        return;
    }
    header->setSortIndicator(m_tableModel->columnOf(order.first().column),
                             order.first().ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
}

void AthletesView::refreshRows()
{
    // The rows are made anew; the list stays where the user scrolled it.
    const int scrolled = m_table->verticalScrollBar()->value();
    m_tableModel->setRows(m_model.rows());
    m_table->verticalScrollBar()->setValue(scrolled);
    // The size check makes sure that both lists have an entry at every index compared below, since
    // athleteColumns() gives all 39.
    if (m_tableModel->columns().size() == 39) {
        // Custom field names may have changed with the database.
        const QList<AthleteColumn> columns = athleteColumns(m_zoom, m_model.customFieldNames());
        for (int i = 0; i < columns.size(); ++i) {
            if (columns.at(i).header != m_tableModel->columns().at(i).header) {
                // One changed title is enough to apply the columns again as a whole, so the loop
                // ends here; going on would compare against a list that may just have been
                // replaced.
                applyColumns();
                break;
            }
        }
    }
    // The reset in setRows() has emptied the table's selection, so it is painted again from the
    // model. This comes after applyColumns(), which may run just above.
    selectVisibleRows();
    refreshSortIndicator();
    m_counts->setText(m_model.countsText(m_tableModel->rows().size()));
}

void AthletesView::refreshBars()
{
    const QColor ink = palette().color(QPalette::ButtonText);
    // "&" in the summary ("13 & Over", a group or team code) is shown as
    // written, not taken for a keyboard mnemonic.
    m_filters->setText(QString(m_model.filtersButtonTitle()).replace(QLatin1Char('&'), QStringLiteral("&&")));
    m_filters->setIcon(kit::symbol(m_model.filtersButtonSymbol(), ink));
    if (m_search->text() != m_model.filter().search) {
        // setText() would otherwise emit textChanged and send the text back to the model as a new
        // search. If field and filter agree, the field is not touched at all.
        const QSignalBlocker block(m_search);
        m_search->setText(m_model.filter().search);
    }
    const bool inspector = m_model.inspectorShown();
    m_inspectorToggle->setToolTip(
        localized(inspector ? QStringLiteral("Hide the athlete editor") : QStringLiteral("Show the athlete editor")));
    m_lockButton->setVisible(inspector);
    const AthletesStatusToggle toggle = m_model.statusToggle();
    m_status->setText(localized(toggle.title));
    m_status->setIcon(kit::symbol(toggle.symbol, ink));
    m_status->setEnabled(toggle.enabled);
    m_delete->setEnabled(!m_model.selection().isEmpty());
}

// Shows one of three contents: the editor, the panel for several athletes, or the empty state. A
// key names what is shown, such as "editor:" and the id, or "several:3", and the content is
// rebuilt only when the key changes. A refresh after an edit to the open athlete thus keeps the
// editor widget, with its focus and cursor.
void AthletesView::refreshInspector()
{
    if (!m_model.inspectorShown()) {
        delete m_inspectorContent;
        m_inspectorKey.clear();
        return;
    }
    const AthletesInspectorKind kind = m_model.inspectorKind();
    QString key;
    switch (kind) {
    // The editor kind relies on editedAthleteID() holding a value, both here and where the content
    // is built.
    case AthletesInspectorKind::editor: key = QStringLiteral("editor:") + m_model.editedAthleteID()->toString(); break;
    case AthletesInspectorKind::multipleSelection:
        // The count is enough for the key: going from 3 to 4 must rebuild the label, while
        // swapping one athlete for another at 3 need not, as the buttons read the selection when
        // clicked.
        key = QStringLiteral("several:") + QString::number(m_model.selection().size());
        break;
    case AthletesInspectorKind::empty: key = QStringLiteral("empty"); break;
    }
    if (m_inspectorContent && key == m_inspectorKey)
        return;
    delete m_inspectorContent;
    m_inspectorKey = key;
    QWidget* content = nullptr;
    if (kind == AthletesInspectorKind::editor) {
        const QUuid id = *m_model.editedAthleteID();
        if (athletes_view::editorFactory())
            content = athletes_view::editorFactory()(m_environment, id, m_inspectorHolder);
        else if (const Athlete* athlete = m_environment.store.index().athlete(id))
            content = athletes_view::editorStandIn(*athlete, m_zoom, m_inspectorHolder);
    } else if (kind == AthletesInspectorKind::multipleSelection) {
        content = new QWidget(m_inspectorHolder);
        content->setObjectName(QStringLiteral("athletesMultiSelection"));
        auto* column = new QVBoxLayout(content);
        column->setSpacing(kit::zoomedPixels(12, m_zoom));
        column->addStretch(1);
        auto* count = new QLabel(m_model.selectionCountText(), content);
        count->setObjectName(QStringLiteral("athletesSelectedCount"));
        count->setTextFormat(Qt::PlainText);
        count->setFont(kit::font(kit::headlineSize, m_zoom, QFont::Bold));
        count->setAlignment(Qt::AlignCenter);
        column->addWidget(count);
        auto* buttons = new QHBoxLayout;
        buttons->addStretch(1);
        auto* inactive = new QPushButton(localized(QStringLiteral("Mark Inactive")), content);
        connect(inactive, &QPushButton::clicked, this, [this] { m_model.setSelectionInactive(true); });
        auto* active = new QPushButton(localized(QStringLiteral("Mark Active")), content);
        connect(active, &QPushButton::clicked, this, [this] { m_model.setSelectionInactive(false); });
        auto* merge = new QPushButton(localized(QStringLiteral("Merge Athletes…")), content);
        merge->setToolTip(localized(QStringLiteral("The same swimmer twice? Keep one record and move everything onto it")));
        connect(merge, &QPushButton::clicked, this, [this] { m_model.mergeAthletes(m_model.selection()); });
        buttons->addWidget(inactive);
        buttons->addWidget(active);
        buttons->addWidget(merge);
        buttons->addStretch(1);
        column->addLayout(buttons);
        auto* note = new QLabel(localized(QStringLiteral("Right-click for more batch changes (team, group, merge, delete).")),
                                content);
        note->setWordWrap(true);
        note->setAlignment(Qt::AlignCenter);
        note->setFont(kit::font(kit::calloutSize, m_zoom));
        kit::setTextColor(note, kit::secondaryText(palette()));
        column->addWidget(note);
        column->addStretch(1);
    }
    if (!content) {
        auto* state = new EmptyState(QStringLiteral("person.crop.rectangle"), QStringLiteral("Select an athlete"),
                                     QStringLiteral("Or add a new one with the + button."), m_inspectorHolder);
        state->setObjectName(QStringLiteral("athletesEmptyState"));
        state->setZoom(m_zoom);
        content = state;
    }
    m_inspectorContent = content;
    m_inspectorHolder->layout()->addWidget(content);
    content->show();
}

void AthletesView::publishMergeActions()
{
    // mergeAthletes stays unset when merging is not offered, while findDuplicates is set
    // regardless. As the offer can depend on the selection, the actions are published again after
    // each change of it.
    RosterMergeActions actions;
    if (m_model.offersMergeAthletes())
        actions.mergeAthletes = [this] { m_model.mergeAthletes(m_model.selection()); };
    actions.findDuplicates = [this] { m_model.findDuplicates(); };
    RosterMergeActionsKey::publish(this, actions);
}

// Paints the model's selection onto the table. Selected athletes without a row are passed over
// here but stay selected in the model. The ranges are collected and applied in one select() call,
// and m_syncingSelection makes tableSelectionChanged() ignore the signal it sends.
void AthletesView::selectVisibleRows()
{
    m_syncingSelection = true;
    QItemSelection selection;
    const auto& rows = m_tableModel->rows();
    const int lastColumn = m_tableModel->columnCount() - 1;
    for (int r = 0; r < rows.size(); ++r) {
        if (m_model.selection().contains(rows.at(r).id))
            selection.select(m_tableModel->index(r, 0), m_tableModel->index(r, lastColumn));
    }
    m_table->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    m_syncingSelection = false;
}

// Carries the user's selection into the model. Say A, B and the hidden H are selected and a
// Ctrl-click takes B out: next starts as {A, B, H}, loses the rows shown and becomes {H}, then
// gains the table's remaining row and ends as {A, H}. A plain click on C starts from nothing and
// gives {C}, so H is dropped.
void AthletesView::tableSelectionChanged()
{
    if (m_syncingSelection)
        return;
    // A plain click replaces the selection; Ctrl and Shift change the rows
    // shown and keep the athletes the filter hides.
    QSet<QUuid> next;
    if (m_table->lastChangeExtends()) {
        next = m_model.selection();
        for (const AthleteRow& row : m_tableModel->rows())
            next.remove(row.id);
    }
    for (const QModelIndex& index : m_table->selectionModel()->selectedRows())
        next.insert(m_tableModel->rows().at(index.row()).id);
    // setSelection() may signal back at once; the flag tells selectionChanged() that the table
    // already shows this state.
    m_takingTableSelection = true;
    m_model.setSelection(next);
    m_takingTableSelection = false;
}

// Finds what a click acts on. With A and B selected, a click on A gives both and a click on C
// gives C alone, leaving the selection unchanged. Below the last row the set is empty.
QSet<QUuid> AthletesView::targetAt(const QPoint& viewportPosition) const
{
    const QModelIndex index = m_table->indexAt(viewportPosition);
    if (!index.isValid() || index.row() >= m_tableModel->rows().size())
        return {};
    const QUuid clicked = m_tableModel->rows().at(index.row()).id;
    if (m_model.selection().contains(clicked))
        return m_model.selection();
    return {clicked};
}

// The actions capture ids by value, so they act on the athletes the menu was opened for even if
// the selection changes meanwhile. The caller owns the menu through parent and decides when it is
// deleted.
QMenu* AthletesView::makeContextMenu(const QSet<QUuid>& ids, QWidget* parent)
{
    auto* menu = new QMenu(parent);
    const AthleteRowMenuState state = m_model.menuState(ids);
    menu->addAction(localized(QStringLiteral("Edit")), this, [this, ids] { m_model.editAthletes(ids); })
        ->setEnabled(state.edit);
    menu->addAction(localized(QStringLiteral("Duplicate")), this, [this, ids] { m_model.duplicateAthletes(ids); })
        ->setEnabled(state.duplicate);
    menu->addAction(localized(QStringLiteral("Merge Athletes…")), this, [this, ids] { m_model.mergeAthletes(ids); })
        ->setEnabled(state.merge);
    menu->addSeparator();
    menu->addAction(localized(QStringLiteral("Mark Inactive")), this, [this, ids] { m_model.setInactive(ids, true); })
        ->setEnabled(state.mark);
    menu->addAction(localized(QStringLiteral("Mark Active")), this, [this, ids] { m_model.setInactive(ids, false); })
        ->setEnabled(state.mark);
    QMenu* teams = menu->addMenu(localized(QStringLiteral("Move to Team")));
    for (const auto& [code, id] : m_model.teamChoices()) {
        // A named copy for the lambda, since the loop's binding refers to a list entry that does
        // not outlive the loop.
        const QUuid teamID = id;
        teams->addAction(athletes_view::menuText(code), this, [this, ids, teamID] { m_model.moveToTeam(ids, teamID); });
    }
    QMenu* groups = menu->addMenu(localized(QStringLiteral("Set Group")));
    for (const auto& [title, code] : m_model.groupChoices()) {
        const QString group = code;
        groups->addAction(athletes_view::menuText(title), this, [this, ids, group] { m_model.setGroup(ids, group); });
    }
    menu->addSeparator();
    QAction* remove = menu->addAction(kit::symbol(QStringLiteral("trash"), athletes_view::kDestructive),
                                      localized(QStringLiteral("Delete…")), this,
                                      [this, ids] { m_model.confirmAndDelete(ids); });
    remove->setObjectName(QStringLiteral("destructive"));
    remove->setEnabled(state.remove);
    return menu;
}

void AthletesView::showContextMenu(const QPoint& position)
{
    QMenu* menu = makeContextMenu(targetAt(position), this);
    // popup() returns at once, so the menu cannot be a local object; it deletes itself on closing
    // instead of piling up under the view.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(m_table->viewport()->mapToGlobal(position));
}

void AthletesView::openFilters()
{
    if (m_popover)
        m_popover->close();
    // The popover calls back later, so the callback checks that the view still exists before it
    // touches the model.
    QPointer<AthletesView> self(this);
    m_popover = new AthleteFiltersPopover(
        m_environment.store, m_model.filter(),
        [self](const AthleteFilter& filter) {
            if (self)
                self->m_model.applyFilter(filter);
        },
        m_zoom, this);
    m_popover->showBelow(m_filters);
}

void AthletesView::openMergeSheet()
{
    // The signal carries no data; the athletes to merge are taken from the model's request, and
    // without one there is nothing to open.
    if (!m_model.mergeRequest())
        return;
    QPointer<AthletesView> self(this);
    QDialog* sheet = openAthleteMergeSheet(m_environment, m_model.mergeRequest()->athleteIDs, this,
                                           [self](const QUuid& survivor) {
                                               if (self)
                                                   self->m_model.mergeCompleted(survivor);
                                           });
    // When no sheet opens, finished will never come, so the model is told right here that the
    // sheet is closed. Otherwise finished reports it, whether the user merged or cancelled.
    if (!sheet) {
        m_model.mergeSheetClosed();
        return;
    }
    connect(sheet, &QDialog::finished, this, [this] { m_model.mergeSheetClosed(); });
}

void AthletesView::openDuplicatesSheet()
{
    QPointer<AthletesView> self(this);
    QDialog* sheet = openDuplicateAthletesSheet(m_environment, std::nullopt, this, [self](const QUuid& survivor) {
        if (self)
            self->m_model.mergeCompleted(survivor);
    });
    // As with the merge sheet, the model hears of the closing on both paths, so its request does
    // not stay open.
    if (!sheet) {
        m_model.duplicatesSheetClosed();
        return;
    }
    connect(sheet, &QDialog::finished, this, [this] { m_model.duplicatesSheetClosed(); });
}

void AthletesView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Publishes the actions anew each time the page appears, so they match the selection of that
    // moment.
    publishMergeActions();
}

bool AthletesView::event(QEvent* event)
{
    // Comparing with m_zoom spares the costly rebuild when the event arrives without a different
    // value for this view.
    if (event->type() == ZoomEnvironment::changeEventType() && zoom() != m_zoom) {
        // Fonts, widths and paddings follow the zoom: build the page again.
        m_zoom = zoom();
        // The popover was placed below the filters button, which is about to be deleted.
        if (m_popover)
            m_popover->close();
        RosterMergeActionsKey::publish(this, std::nullopt);
        // The split is the parent of both panes and deletes them with itself; deleting them
        // separately as well would free them twice. Without a split they are children of the view
        // and are deleted one by one.
        if (m_body && m_body != m_tablePane) {
            delete m_body; // the split holds both panes
        } else {
            delete m_tablePane;
            delete m_inspectorHolder;
        }
        // The pointers are cleared because layoutBody(), called from build(), would otherwise take
        // the deleted body for one to dismantle. An emptied key makes refreshInspector() build its
        // content again at the new zoom.
        m_body = nullptr;
        m_tablePane = nullptr;
        m_inspectorHolder = nullptr;
        m_inspectorKey.clear();
        // A widget accepts a new layout only once the former one is gone. Filter, sort order and
        // selection are in m_model and survive, so refresh() can restore them in the new widgets.
        delete layout();
        build();
        refresh();
    }
    return QWidget::event(event);
}

} // namespace qvl
