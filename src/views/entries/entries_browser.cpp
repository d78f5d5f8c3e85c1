/*
 * Lists the entries already made at a meet, optionally for one team, with commands to scratch,
 * flag and delete them. The selection is kept as entry IDs in m_state, and the table's highlighted
 * rows are set from it and read back into it. Commands take a set of IDs, change the store and end
 * in refresh(), which rebuilds the team picker, the rows, the selection and the footer. The page's
 * team is taken over only once the widget has first been shown.
 */
#include "views/entries/entries_browser.h"

#include "model/localization.h"
#include "model/team_database.h"
#include "platform/user_defaults.h"
#include "store/store_face.h"
#include "ui/list_commands.h"
#include "ui/zoom_environment.h"
#include "ui/zoomed_font.h"
#include "ui/zoomed_modifiers.h"
#include "views/common/page_bars.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableView>


namespace qvl {

namespace {

const QString kLayoutKey = QStringLiteral("entries.browse.columns");

// The numbers are positions in entriesBrowserColumns(), so moving a column there means renumbering
// here. cellToolTip depends on the order too, with the name in column 1.
QString fieldOf(const EntriesBrowserRow& row, int column)
{
    switch (column) {
    case 0: return row.event;
    case 1: return row.name;
    case 2: return row.team;
    case 3: return row.seed;
    case 4: return row.hl;
    case 5: return row.bonus;
    case 6: return row.scratch;
    case 7: return row.flags;
    default: return {};
    }
}

} // namespace

// Built on the first call and shared from then on, so the reference stays valid. The table model
// and addTable both use this list, which keeps headers and cells in the same order.
const std::vector<EntriesBrowserColumn>& entriesBrowserColumns()
{
    static const std::vector<EntriesBrowserColumn> columns{
        {QStringLiteral("Event"), QStringLiteral("event"), 70, 170},
        {QStringLiteral("Athlete / Relay"), QStringLiteral("name"), 120, 220},
        {QStringLiteral("Team"), QStringLiteral("team"), 32, 60},
        {QStringLiteral("Seed"), QStringLiteral("seed"), 52, 140},
        {QStringLiteral("H/L"), QStringLiteral("hl"), 30, 50},
        {QStringLiteral("Bonus"), QStringLiteral("bonus"), 30, 50},
        {QStringLiteral("Scratch"), QStringLiteral("scratch"), 34, 54},
        {QStringLiteral("Flags"), QStringLiteral("flags"), 30, 70},
    };
    return columns;
}

EntriesBrowserTableModel::EntriesBrowserTableModel(QObject* parent)
    : DataTableModel<EntriesBrowserRow>(entriesBrowserColumns(), parent)
{
}

QString EntriesBrowserTableModel::cellText(const EntriesBrowserRow& row, int column) const
{
    return fieldOf(row, column);
}

QVariant EntriesBrowserTableModel::cellToolTip(const EntriesBrowserRow& row, int column) const
{
    // Only the name column has a tooltip, repeating the full text for names that are cut off in a
    // narrow column.
    return column == 1 ? QVariant(row.name) : QVariant();
}

EntriesBrowser::EntriesBrowser(StoreFace& store, const QUuid& meetID, const std::optional<QUuid>& teamID,
                               QWidget* parent, UserDefaults* defaults, std::function<bool(qint64)> confirm)
    : DataTableBrowser(QStringLiteral("entriesBrowser"), parent), m_store(store),
      m_defaults(defaults ? *defaults : UserDefaults::standard()), m_confirm(std::move(confirm)), m_meetID(meetID),
      m_teamID(teamID)
{
    // A caller can pass its own confirmation, for instance to answer without a dialog; the
    // standard question is used when none is given.
    if (!m_confirm)
        m_confirm = [](qint64 count) { return confirmDelete(count, QStringLiteral("entry"), QStringLiteral("entries")); };

    auto* header = new QWidget(this);
    QHBoxLayout* headerLayout = paddedBarRow(header);
    auto* showLabel = new QLabel(localized(QStringLiteral("Show")), header);
    m_show = new QComboBox(header);
    m_show->setObjectName(QStringLiteral("entriesShowTeam"));
    m_show->setToolTip(localized(QStringLiteral("Entries already made; the list follows the team chosen above")));
    auto* showBox = new QWidget(header);
    auto* showLayout = new QHBoxLayout(showBox);
    showLayout->setContentsMargins(0, 0, 0, 0);
    showLayout->addWidget(showLabel);
    showLayout->addWidget(m_show, 1);
    ZoomedFlexibleFrame::apply(showBox, {std::nullopt, std::nullopt, 200, std::nullopt, std::nullopt, std::nullopt});
    ZoomedControlSize::apply(m_show, ControlSize::small);
    headerLayout->addWidget(showBox);
    headerLayout->addStretch(1);
    pageLayout()->addWidget(header);
    // activated is sent when the user picks an item, not when the code sets the index. Refilling
    // the picker in refresh() therefore doesn't come back here.
    connect(m_show, &QComboBox::activated, this, [this](int index) {
        const QVariant data = m_show->itemData(index);
        // The "All teams" item carries an empty value, which becomes no team and so no filter.
        showTeam(data.isValid() && !data.isNull() ? std::optional<QUuid>(data.toUuid()) : std::nullopt);
    });

    m_model = new EntriesBrowserTableModel;
    addTable(QStringLiteral("entriesBrowseTable"), m_model, entriesBrowserColumns(), kLayoutKey, m_defaults, 30);

    QHBoxLayout* footerLayout = addFooter();
    m_scratch = new QPushButton(localized(QStringLiteral("Scratch")), footerLayout->parentWidget());
    m_scratch->setToolTip(localized(QStringLiteral("Scratch the selected entries (entered, then withdrawn)")));
    m_footer = captionLabel(footerLayout->parentWidget());
    footerLayout->addWidget(m_scratch);
    footerLayout->addStretch(1);
    footerLayout->addWidget(m_footer);
    // The button runs the first entry of the flag action list, so scratching has to stay first
    // there. The selection is read at the click, not when the connection is made.
    connect(m_scratch, &QPushButton::clicked, this,
            [this] { runFlagAction(entriesBrowserFlagActions().front(), m_state.selection); });

    refreshOnChangesOf(store);
    refresh();
}

void EntriesBrowser::setMeetID(const QUuid& meetID)
{
    // Setting the same meet again returns early and so keeps the selection.
    if (meetID == m_meetID)
        return;
    m_meetID = meetID;
    // The commands act on the selection whatever rows show, so entries of
    // the meet shown before must not stay in it.
    m_state.selection.clear();
    refresh();
}

void EntriesBrowser::setTeamID(const std::optional<QUuid>& teamID)
{
    m_teamID = teamID;
    // Before the first showing the team is just remembered, and appear() passes it on. Afterwards
    // it goes to the state at once and the rows are rebuilt.
    if (m_appeared) {
        m_state.followPageTeam(teamID);
        refresh();
    }
}

void EntriesBrowser::showTeam(const std::optional<QUuid>& teamID)
{
    m_state.shownTeam = teamID;
    refresh();
}

void EntriesBrowser::setSelection(const QSet<QUuid>& ids)
{
    m_state.selection = ids;
    selectVisibleRows();
    refresh();
}

// Does its work on the first showing only. Hiding and showing the widget again therefore leaves
// the team chosen in the picker as it was.
void EntriesBrowser::appear()
{
    if (m_appeared)
        return;
    m_appeared = true;
    m_state.followPageTeam(m_teamID);
    refresh();
}

// The IDs come from the caller because the two ways in differ: the footer button passes the
// selection, the context menu the targets it was opened for.
void EntriesBrowser::runFlagAction(const EntriesBrowserFlagAction& action, const QSet<QUuid>& ids)
{
    EntriesBrowserState::setFlag(m_store, ids, action.actionName, action.change);
    refresh();
}

void EntriesBrowser::deleteEntries(const QSet<QUuid>& ids)
{
    m_state.confirmAndDelete(m_store, ids, m_confirm);
    refresh();
}

// The IDs are copied into each item's handler, so the menu acts on the entries it was opened for
// even if the selection changes meanwhile. With no IDs the items are shown but disabled.
QMenu* EntriesBrowser::makeContextMenu(const QSet<QUuid>& ids, QWidget* parent)
{
    auto* menu = new QMenu(parent);
    const auto& actions = entriesBrowserFlagActions();
    for (size_t i = 0; i < actions.size(); ++i) {
        QAction* item = menu->addAction(localized(actions[i].title));
        item->setEnabled(!ids.isEmpty());
        const EntriesBrowserFlagAction action = actions[i];
        connect(item, &QAction::triggered, this, [this, action, ids] { runFlagAction(action, ids); });
        // Sets the first two flag actions apart from the rest, so the order of the action list
        // decides what stands above the line.
        if (i == 1)
            menu->addSeparator();
    }
    menu->addSeparator();
    QAction* remove = menu->addAction(localized(QStringLiteral("Delete…")));
    remove->setObjectName(QStringLiteral("destructive"));
    remove->setEnabled(!ids.isEmpty());
    connect(remove, &QAction::triggered, this, [this, ids] { deleteEntries(ids); });
    return menu;
}

QMenu* EntriesBrowser::contextMenuAt(const QModelIndex& clicked)
{
    return makeContextMenu(m_model->menuTargets(clicked, m_state.selection), this);
}

void EntriesBrowser::refreshShowPicker()
{
    // Clearing and refilling changes the current index several times; the blocker keeps the picker
    // from sending signals for these.
    const QSignalBlocker block(m_show);
    m_show->clear();
    m_show->addItem(localized(QStringLiteral("All teams")), QVariant());
    // Sorted as a copy, because the store's own team order must not change for the sake of a
    // picker.
    std::vector<Team> teams(m_store.db().teams.cbegin(), m_store.db().teams.cend());
    sortTeamsByCode(teams);
    // Index 0 is "All teams"; -1 means a team is wanted but not yet found. If the shown team is
    // the second after sorting, it is found when the picker has 3 items, giving index 2. A team
    // that is no longer in the database leaves -1, and the picker then shows no choice.
    int current = m_state.shownTeam ? -1 : 0;
    for (const Team& team : teams) {
        const TeamPickerRow row = teamPickerRow(team);
        m_show->addItem(row.text, row.id ? QVariant(*row.id) : QVariant());
        if (m_state.shownTeam && row.id == m_state.shownTeam && current < 0)
            current = m_show->count() - 1;
    }
    m_show->setCurrentIndex(current);
}

// Carries the selection from the state to the table; tableSelectionChanged goes the other way.
void EntriesBrowser::selectVisibleRows()
{
    showSelection(m_model->selectionOf(m_state.selection));
}

void EntriesBrowser::tableSelectionChanged()
{
    // The previous selection is passed in along with the selected rows because it can hold entries
    // that the table isn't showing, which the rows alone can't tell.
    m_state.selection = m_model->selectionAfter(m_state.selection, table()->selectionModel()->selectedRows());
    updateFooter();
}

void EntriesBrowser::updateFooter()
{
    // The buttons go by the selected IDs, not by the visible rows. With 5 entries selected and a
    // team filter that shows 2 rows, both buttons stay enabled for the 5.
    const bool any = !m_state.selection.isEmpty();
    deleteButton()->setEnabled(any);
    m_scratch->setEnabled(any);
    m_footer->setText(entriesBrowserFooter(qsizetype(m_model->rows().size()), m_state.selection.size()));
}

// The order matters: the selection can be mapped to rows only after the new rows are in place, and
// the footer counts both, so it comes last.
void EntriesBrowser::refresh()
{
    refreshShowPicker();
    m_model->setRows(entriesBrowserRows(m_meetID, m_state.shownTeam, m_store.db(), m_store.index()));
    selectVisibleRows();
    updateFooter();
}

void EntriesBrowser::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Qt sends this event at each showing; appear() itself sees to it that only the first one
    // counts.
    appear();
}

} // namespace qvl
