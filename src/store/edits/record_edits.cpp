/*
 * Supplies small changes and the action names that go with them; nothing here opens a store edit
 * itself. The entry functions change one record by reference, while the athlete, coach and
 * record-set functions take the whole `TeamDatabase` and go through the helpers of
 * database_operations.h, which write only to matching records. Flag names are built from
 * `entryFlagLabel` and both flag setters reach their field through `flagField`, so a new
 * `EntryFlag` value needs a case in both switches.
 */
#include "store/edits/record_edits.h"

#include "store/edits/database_operations.h"

#include <QStringList>

#include <cmath>

namespace qvl {

// ----- entries -------------------------------------------------------------------

void scratchEntry(MeetEntry& entry)
{
    entry.isScratched = true;
}

void unscratchEntry(MeetEntry& entry)
{
    entry.isScratched.reset();
}

QString entryFlagLabel(EntryFlag flag)
{
    switch (flag) {
    case EntryFlag::exhibition:
        return QStringLiteral("Exhibition");
    case EntryFlag::alternate:
        return QStringLiteral("Alternate");
    case EntryFlag::bonus:
        return QStringLiteral("Bonus");
    }
    // Reached only by a value outside the three enumerators; an action name built from it ends
    // after its first word and a space.
    return {};
}

QString markFlagActionName(EntryFlag flag, bool set)
{
    return (set ? QStringLiteral("Mark ") : QStringLiteral("Clear ")) + entryFlagLabel(flag);
}

QString toggleFlagActionName(EntryFlag flag)
{
    return QStringLiteral("Toggle ") + entryFlagLabel(flag);
}

namespace {

bool& flagField(MeetEntry& entry, EntryFlag flag)
{
    switch (flag) {
    case EntryFlag::alternate:
        return entry.isAlternate;
    case EntryFlag::bonus:
        return entry.isBonus;
    case EntryFlag::exhibition:
        break;
    }
    // Exhibition shares this return with any value outside the enum, because a reference has to
    // come back on every path.
    return entry.isExhibition;
}

} // namespace

void setEntryFlag(MeetEntry& entry, EntryFlag flag, bool set)
{
    flagField(entry, flag) = set;
}

void toggleEntryFlag(MeetEntry& entry, EntryFlag flag)
{
    bool& field = flagField(entry, flag);
    field = !field;
}

// ----- results -------------------------------------------------------------------

ExhibitionToggle exhibitionToggle(const SwimResult& result)
{
    const bool set = !result.isExhibition;
    return ExhibitionToggle{markFlagActionName(EntryFlag::exhibition, set), set};
}

QString setStatusActionName(ResultStatus status)
{
    return QStringLiteral("Set Status ") + resultStatusCode(status);
}

// ----- athletes and coaches ---------------------------------------------------------

QString markInactiveActionName(bool inactive)
{
    return inactive ? QStringLiteral("Mark Inactive") : QStringLiteral("Mark Active");
}

void setAthletesInactive(TeamDatabase& db, const QSet<QUuid>& ids, bool inactive)
{
    // Read once before the walk, so all athletes changed by one call carry the same time.
    const QDateTime now = nowWholeSeconds();
    // Only athletes whose flag changes are touched, so the others keep their
    // `lastUpdated`.
    changeWhere(
        db.athletes, [&](const Athlete& a) { return ids.contains(a.id) && a.isInactive != inactive; },
        [&](Athlete& a) {
            a.isInactive = inactive;
            a.lastUpdated = now;
        });
}

void setAthletesGroup(TeamDatabase& db, const QSet<QUuid>& ids, const QString& groupCode)
{
    // Writes the code even to an athlete who already has it, and leaves `lastUpdated` alone,
    // unlike `setAthletesInactive`.
    changeRecordsWithIDs(db.athletes, ids, [&](Athlete& a) { a.groupCode = groupCode; });
}

void moveAthletes(TeamDatabase& db, const QSet<QUuid>& ids, const QUuid& teamID)
{
    changeRecordsWithIDs(db.athletes, ids, [&](Athlete& a) { a.teamID = teamID; });
}

void removeCoaches(TeamDatabase& db, const QSet<QUuid>& ids)
{
    removeRecordsWithIDs(db.coaches, ids);
}

// ----- record sets ------------------------------------------------------------------

QString recordRowDuplicateKey(const RecordRow& row)
{
    // std::round rounds halves away from zero.
    const double hundredths = std::round(row.time * 100.0);
    // 2^63: the first value a signed 64-bit integer cannot hold.
    constexpr double limit = 9223372036854775808.0;
    // Tested before the cast below, since converting a non-finite or out-of-range double to an
    // integer is undefined. The lower bound is inclusive because -2^63 itself fits.
    const bool inRange = std::isfinite(hundredths) && hundredths < limit && hundredths >= -limit;
    // A time of 61.234 gives 6123 hundredths, the same part as 61.23, so the two rows match if the
    // rest agrees.
    const QStringList parts{
        rawValue(row.gender),
        rawValue(row.stroke),
        QString::number(row.distance),
        row.isRelay ? QStringLiteral("true") : QStringLiteral("false"),
        QString::number(row.lowAge),
        QString::number(row.highAge),
        inRange ? QString::number(qint64(hundredths)) : QStringLiteral("?"),
        row.holder.toLower(),
        row.relayNames.toLower(),
    };
    return parts.join(QLatin1Char('|'));
}

qint64 removeDuplicateRecords(TeamDatabase& db, const QSet<QUuid>& recordSetIDs)
{
    qint64 dropped = 0;
    // A read-only pass made first, so that `changeWhere` asks for writable access only to sets
    // that will lose a row. Sets with duplicates have their keys built twice for this.
    const auto hasDuplicates = [](const RecordSet& set) {
        QSet<QString> seen;
        for (const RecordRow& row : set.rows) {
            const QString key = recordRowDuplicateKey(row);
            if (seen.contains(key))
                return true;
            seen.insert(key);
        }
        return false;
    };
    changeWhere(
        db.recordSets, [&](const RecordSet& set) { return recordSetIDs.contains(set.id) && hasDuplicates(set); },
        [&](RecordSet& set) {
            // Starts empty for each set, so equal rows in two different sets both stay.
            QSet<QString> seen;
            std::vector<RecordRow> kept;
            kept.reserve(set.rows.size());
            // Rows A, B, A, C leave A, B, C and add 1 to `dropped`; the first of equal rows is the
            // one kept.
            for (RecordRow& row : set.rows) {
                const QString key = recordRowDuplicateKey(row);
                if (seen.contains(key)) {
                    ++dropped;
                    continue;
                }
                seen.insert(key);
                kept.push_back(std::move(row));
            }
            set.rows = std::move(kept);
        });
    return dropped;
}

} // namespace qvl
