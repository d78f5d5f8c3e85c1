/*
 * Reads one meet's lane setup from the store at every call and writes it back as named store
 * edits, keeping no copy between calls. While no setup is stored the getters answer from the meet
 * itself; the setters go through editConfig, which creates the setup on first use. The fill order
 * is derived from the mode and the lane count, and an empty one is what makes canReassign false.
 */
#include "views/meets/lane_config_model.h"

#include "analysis/heat_lane_assignment.h"
#include "analysis/meet_setup_edits.h"
#include "model/database_index.h"
#include "model/team_database.h"
#include "store/store_face.h"

#include <algorithm>

namespace qvl {

namespace {

// A team side takes half the pool, at least one entry.
qint64 sideEntries(qint64 lanes)
{
    // Integer division rounds an odd pool down: 8 lanes give 4, 7 give 3. Below 4 the answer is
    // fixed at 1, so a tiny pool never yields 0, which entriesLabel would show as "no cap".
    return lanes < 4 ? 1 : lanes / 2;
}

} // namespace

LaneConfigModel::LaneConfigModel(StoreFace& store, const QUuid& meetID) : m_store(store), m_meetID(meetID) { }

Meet LaneConfigModel::meet() const
{
    // The caller gets a copy, so it stays valid across later edits. A meet that is not in the
    // index reads as a default-built Meet rather than as an error.
    if (const Meet* found = m_store.index().meet(m_meetID))
        return *found;
    return Meet{};
}

bool LaneConfigModel::hasConfig() const
{
    return meet().laneConfig.has_value();
}

LaneAssignmentMode LaneConfigModel::mode() const
{
    const Meet current = meet();
    return current.laneConfig ? current.laneConfig->mode : LaneAssignmentMode::meetSeeded;
}

qint64 LaneConfigModel::laneCount() const
{
    const Meet current = meet();
    return current.laneConfig ? current.laneConfig->laneCount : current.lanes;
}

qint64 LaneConfigModel::entriesPerEvent() const
{
    const Meet current = meet();
    return current.laneConfig ? current.laneConfig->entriesPerEvent : 0;
}

const std::vector<LaneAssignmentMode>& LaneConfigModel::modes()
{
    static const std::vector<LaneAssignmentMode> all{
        LaneAssignmentMode::odds, LaneAssignmentMode::evens, LaneAssignmentMode::meetSeeded};
    return all;
}

QString LaneConfigModel::modeTitle(LaneAssignmentMode mode)
{
    switch (mode) {
    case LaneAssignmentMode::odds: return QStringLiteral("Odds");
    case LaneAssignmentMode::evens: return QStringLiteral("Evens");
    case LaneAssignmentMode::meetSeeded: return QStringLiteral("Meet Seeded");
    }
    return {};
}

QString LaneConfigModel::modeSymbol(LaneAssignmentMode mode)
{
    switch (mode) {
    case LaneAssignmentMode::odds: return QStringLiteral("1.square");
    case LaneAssignmentMode::evens: return QStringLiteral("2.square");
    case LaneAssignmentMode::meetSeeded: return QStringLiteral("list.number");
    }
    return {};
}

QString LaneConfigModel::explanation() const
{
    switch (mode()) {
    case LaneAssignmentMode::odds:
        return QStringLiteral("This team's entries fill ODD lanes only (1, 3, 5, …). Use this for dual meets where "
                              "your team is assigned the odd lanes.");
    case LaneAssignmentMode::evens:
        return QStringLiteral("This team's entries fill EVEN lanes only (2, 4, 6, …). Use this for dual meets where "
                              "your team is assigned the even lanes.");
    case LaneAssignmentMode::meetSeeded: break;
    }
    // Reached for meetSeeded, which mode() also gives for a meet without a setup.
    return QStringLiteral("Entries are added with no heat or lane. Use this for invitationals and championships "
                          "where the host seeds by time; heat and lane can still be typed on any entry.");
}

QString LaneConfigModel::lanesLabel() const
{
    return QStringLiteral("Lanes: %1").arg(laneCount());
}

QString LaneConfigModel::entriesLabel() const
{
    const qint64 entries = entriesPerEvent();
    return QStringLiteral("Entries per event: ") + (entries == 0 ? QStringLiteral("no cap") : QString::number(entries));
}

std::vector<qint64> LaneConfigModel::fillOrder() const
{
    const Meet current = meet();
    // Without a setup there is no lane count to fill from, so the order is empty, just as it is
    // for a stored meetSeeded mode.
    if (!current.laneConfig)
        return {};
    switch (current.laneConfig->mode) {
    // The first argument picks the parity: 1 for the odd lanes, 0 for the even ones.
    case LaneAssignmentMode::odds: return laneNumbersCenterOut(1, current.laneConfig->laneCount);
    case LaneAssignmentMode::evens: return laneNumbersCenterOut(0, current.laneConfig->laneCount);
    case LaneAssignmentMode::meetSeeded: break;
    }
    return {};
}

QString LaneConfigModel::fillOrderText() const
{
    const std::vector<qint64> lanes = fillOrder();
    if (lanes.empty())
        return QStringLiteral("No auto-assign");
    QStringList parts;
    for (qint64 lane : lanes)
        parts << QString::number(lane);
    return parts.join(QStringLiteral(" → "));
}

void LaneConfigModel::editConfig(const std::function<void(LaneConfig&)>& change)
{
    (void)m_store.mutate(QStringLiteral("Lane Setup"), [&](TeamDatabase& db) {
        updateMeet(db, m_meetID, [&](Meet& meet) {
            // The first edit of any kind stores a full setup, including the meet's own lane count.
            // From then on laneCount() reads the stored number, and a later change to the meet's
            // lanes no longer shows here until clear() removes the setup.
            LaneConfig config = meet.laneConfig.value_or(LaneConfig{LaneAssignmentMode::meetSeeded, meet.lanes, 0});
            change(config);
            meet.laneConfig = config;
        });
    });
}

void LaneConfigModel::setMode(LaneAssignmentMode mode)
{
    editConfig([&](LaneConfig& c) {
        c.mode = mode;
        // Replaces a typed entries number. With 8 lanes, choosing odds or evens sets 4, and
        // choosing meetSeeded sets 0, meaning no cap. The lane count is already filled in by
        // editConfig, even on the first edit.
        c.entriesPerEvent = mode == LaneAssignmentMode::meetSeeded ? 0 : sideEntries(c.laneCount);
    });
}

void LaneConfigModel::setLaneCount(qint64 lanes)
{
    editConfig([&](LaneConfig& c) {
        // Only the floor of 1 is held here; lanesRange enters this class's edits through stepLanes
        // alone.
        c.laneCount = std::max<qint64>(lanes, 1);
        // For a team side the entries number follows the pool: going from 8 lanes to 6 turns 4, or
        // whatever was typed, into 3. In meetSeeded mode the number is left as it is.
        if (c.mode != LaneAssignmentMode::meetSeeded)
            c.entriesPerEvent = sideEntries(c.laneCount);
    });
}

void LaneConfigModel::setEntriesPerEvent(qint64 entries)
{
    // A negative number becomes 0, which means no cap.
    editConfig([&](LaneConfig& c) { c.entriesPerEvent = std::max<qint64>(entries, 0); });
}

void LaneConfigModel::stepLanes(bool up)
{
    // Steps from the value on display, so without a setup the first press starts at the meet's own
    // lanes and creates the setup.
    setLaneCount(lanesRange.stepped(laneCount(), up));
}

void LaneConfigModel::stepEntries(bool up)
{
    setEntriesPerEvent(entriesRange.stepped(entriesPerEvent(), up));
}

void LaneConfigModel::clear()
{
    (void)m_store.mutate(QStringLiteral("Clear Lane Setup"), [&](TeamDatabase& db) {
        // Dropping the whole optional, not just resetting its fields, makes hasConfig() false and
        // sends the getters back to the meet's values.
        updateMeet(db, m_meetID, [](Meet& meet) { meet.laneConfig.reset(); });
    });
}

QString LaneConfigModel::confirmMessage() const
{
    return QStringLiteral("Re-assign heats & lanes?");
}

QString LaneConfigModel::confirmText() const
{
    return QStringLiteral("Every entry in ") + meet().name
        + QStringLiteral(" gets a new heat and lane from the fill order, in the order the entries were made. Typed "
                         "heats and lanes are replaced.");
}

QString LaneConfigModel::confirmButton() const
{
    return QStringLiteral("Re-assign");
}

void LaneConfigModel::reassign()
{
    // Filled in by the edit through the reference capture, and read only once mutate has reported
    // success.
    qint64 changed = 0;
    if (!m_store.mutate(QStringLiteral("Re-assign Lanes"),
                        [&](TeamDatabase& db) { changed = reassignHeatsAndLanes(m_meetID, db); }))
        return;
    // The second placeholder completes the word: 1 gives "1 entry changed.", while 0 or 3 gives
    // "entries".
    m_store.postMessage(QStringLiteral("Heats & lanes assigned"),
        QStringLiteral("%1 entr%2 changed.")
            .arg(changed)
            .arg(changed == 1 ? QStringLiteral("y") : QStringLiteral("ies")));
}

} // namespace qvl
