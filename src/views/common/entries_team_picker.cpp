/*
 * Keeps one optional team in step with the current meet, the combo box, the per-meet memory and
 * the navigation state. User choices, host writes and meet changes all pass through setTeamID,
 * which redraws the list, stores the choice once the picker has appeared, and then emits the
 * signal. A database change only rebuilds the list and leaves the held team alone.
 */
#include "views/common/entries_team_picker.h"

#include "model/localization.h"
#include "model/team_database.h"
#include "platform/user_defaults.h"
#include "store/store_face.h"
#include "ui/fitting_combo_box.h"
#include "ui/page_navigation.h"
#include "ui/zoomed_modifiers.h"
#include "views/common/entry_team.h"
#include "views/common/per_meet_memory.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>

#include <limits>
#include <vector>

namespace qvl {

bool databaseHasTeam(const TeamDatabase& database, const std::optional<QUuid>& teamID)
{
    if (!teamID)
        return false;
    for (const Team& team : database.teams) {
        if (team.id == *teamID)
            return true;
    }
    return false;
}

std::optional<QUuid> defaultTeamID(const QUuid& meetID, const TeamDatabase& database, const DatabaseIndex& index,
                                   UserDefaults& defaults)
{
    // A remembered team that has since been deleted fails this test, and the search goes on to the
    // other defaults.
    if (const auto remembered = rememberedTeamID(meetID, defaults); databaseHasTeam(database, remembered))
        return remembered;
    if (database.teams.size() == 1)
        return database.teams.first().id;
    // Entries without a team don't count. Teams A, none, A give A, while A, none, B stop at B with
    // no default. A meet without entries also ends with none.
    std::optional<QUuid> only;
    const auto entries = index.entriesByMeet.constFind(meetID);
    if (entries != index.entriesByMeet.cend()) {
        for (const MeetEntry& entry : *entries) {
            const auto team = entryTeamID(entry, index);
            if (!team)
                continue;
            if (only && *only != *team)
                return std::nullopt;
            only = team;
        }
    }
    return only;
}

EntriesTeamPicker::EntriesTeamPicker(StoreFace& store, PageNavigation& navigation, QWidget* parent,
                                     UserDefaults* defaults)
    : QWidget(parent), m_store(store), m_navigation(navigation),
      m_defaults(defaults ? *defaults : UserDefaults::standard())
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_label = new QLabel(localized(QStringLiteral("Team")), this);
    m_combo = new FittingComboBox(this);
    m_combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_combo->setMinimumContentsLength(8);
    m_combo->setObjectName(QStringLiteral("entriesTeamPicker"));
    layout->addWidget(m_label);
    layout->addWidget(m_combo, 1);
    setToolTip(localized(QStringLiteral("The team being entered: only its athletes are offered for events and relay legs")));
    ZoomedFlexibleFrame::apply(this, {std::nullopt, std::nullopt, 480, std::nullopt, std::nullopt, std::nullopt});

    // activated fires only for the user's own choice, so the index set by refresh never comes back
    // as a new team. The first row carries a null value, which becomes no team.
    connect(m_combo, &QComboBox::activated, this, [this](int index) {
        const QVariant data = m_combo->itemData(index);
        setTeamID(data.isValid() && !data.isNull() ? std::optional<QUuid>(data.toUuid()) : std::nullopt);
    });
    connect(&store, &StoreFace::databaseChanged, this, &EntriesTeamPicker::refresh);
    connect(&store, &StoreFace::databaseSwitched, this, &EntriesTeamPicker::refresh);
    refresh();
}

void EntriesTeamPicker::refresh()
{
    const QSignalBlocker block(m_combo);
    m_combo->clear();
    m_combo->addItem(localized(QStringLiteral("Choose a team…")), QVariant());
    std::vector<Team> teams(m_store.db().teams.cbegin(), m_store.db().teams.cend());
    sortTeamsByCode(teams);
    // With no team held, row 0 (the prompt) is current. Otherwise -1 stands until a row matches:
    // the second team sits at index 2, because the prompt takes index 0. The index must be set
    // explicitly at the end, since a combo box selects its first added item by itself.
    int current = m_teamID ? -1 : 0;
    for (const Team& team : teams) {
        const TeamPickerRow row = teamChoiceRow(team);
        m_combo->addItem(row.text, row.id ? QVariant(*row.id) : QVariant());
        if (m_teamID && row.id == m_teamID && current < 0)
            current = m_combo->count() - 1;
    }
    // A bound team that the list lacks (deleted) shows no choice.
    m_combo->setCurrentIndex(current);
}

void EntriesTeamPicker::setMeetID(const std::optional<QUuid>& meetID)
{
    if (meetID == m_meetID)
        return;
    // Stored before syncing, so a team picked by the sync is remembered under the new meet and not
    // the previous one. Before the first show, the meet is only held.
    m_meetID = meetID;
    if (m_appeared)
        syncTeamWithMeet();
}

void EntriesTeamPicker::setTeamID(const std::optional<QUuid>& teamID)
{
    if (teamID == m_teamID)
        return;
    // The new value must be in place before refresh, which reads it to find the current row. It
    // also ends any loop: a listener that writes the same team back returns at the check above.
    m_teamID = teamID;
    refresh();
    if (m_appeared)
        teamChanged(teamID);
    Q_EMIT teamIDChanged(m_teamID);
}

void EntriesTeamPicker::appear()
{
    if (m_appeared)
        return;
    // Set before syncing, because setTeamID remembers the team and updates navigation only when
    // this flag is up.
    m_appeared = true;
    syncTeamWithMeet();
}

void EntriesTeamPicker::syncTeamWithMeet()
{
    if (!m_meetID)
        return;
    const TeamDatabase& db = m_store.db();
    if (const auto team = defaultTeamID(*m_meetID, db, m_store.index(), m_defaults)) {
        setTeamID(team);
        return;
    }
    // A team carried over from the previous meet stays here without passing through setTeamID, so
    // it isn't written to the new meet's memory.
    if (databaseHasTeam(db, m_teamID))
        return;
    setTeamID(std::nullopt);
}

void EntriesTeamPicker::teamChanged(const std::optional<QUuid>& teamID)
{
    if (m_meetID)
        rememberTeam(teamID, *m_meetID, m_defaults);
    if (teamID)
        m_navigation.setTeamID(teamID);
}

void EntriesTeamPicker::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Show events come again each time the page is reopened; the guard in appear lets only the
    // first one sync the team.
    appear();
}

} // namespace qvl
