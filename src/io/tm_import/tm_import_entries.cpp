#include "io/tm_import/tm_import_steps.h"

#include "model/swim_time.h"
#include "store/repairs/schema_repair.h"

#include <algorithm>
#include <cmath>

namespace qvl::tm_import {

// Builds both sides of the relay keys below and the keys of `preEnteredSessions`, so its form must
// stay the same everywhere. An unset id gives empty text.
QString Run::idText(const std::optional<QUuid>& id)
{
    return id ? id->toString(QUuid::WithoutBraces).toUpper() : QString();
}

void Run::importEntries()
{
    // Without an ENTRY table the whole step ends, pre-entries included.
    std::optional<Rows> entries = load("ENTRY");
    if (!entries)
        return;
    // Split times by SplitID, which the relay rows below look up with their Entry number.
    QHash<QString, QList<TMImport::SplitRow>> entrySplits;
    if (std::optional<Rows> splits = load("ESPLITS")) {
        for (const QStringList& row : splits->table.rows) {
            entrySplits[splits->at(row, "SplitID")].append(
                TMImport::SplitRow{TMI::intValue(splits->at(row, "SplitIndex")),
                                   TMI::hundredthsValue(splits->at(row, "Split")), 0});
        }
    }
    // Seeded with the stored entries and extended with each new one, so neither a repeated import
    // nor a repeated row in the file adds an entry twice.
    QSet<TMI::IndKey> individualKeys;
    QSet<TMI::RelKey> relayKeys;
    for (const MeetEntry& entry : std::as_const(db_.entries)) {
        if (entry.athleteID)
            individualKeys.insert(TMI::IndKey{entry.meetID, entry.eventID, *entry.athleteID});
        if (entry.isRelay)
            relayKeys.insert(TMI::RelKey{entry.meetID, entry.eventID, entry.teamID, entry.relayLetter});
    }
    // `key` is meet, event, team and relay letter as text; `leg` is 1 or more for a fixed leg and
    // 0 for a swimmer without one.
    struct LegAssignment {
        QString key;
        qint64 leg = 0;
        QUuid athlete;
    };
    QList<LegAssignment> assignments;

    for (const QStringList& row : entries->table.rows) {
        const std::optional<QUuid> meetID = lookup(meetMap_, entries->at(row, "Meet"));
        if (!meetID)
            continue;
        const QString eventText = entries->at(row, "MtEvent");
        // An event known only from the results still serves. If neither map has it, individual and
        // relay entries are kept without an event.
        std::optional<QUuid> eventID = lookup(entryEvents_, eventText);
        if (!eventID)
            eventID = lookup(resultEvents_, eventText);
        const QString kind = entries->at(row, "I_R").toUpper();
        const QString athleteText = entries->at(row, "Athlete");
        const std::optional<QUuid> team = lookup(teamMap_, entries->at(row, "Team"));
        if (kind == u"I") {
            const std::optional<QUuid> athlete = lookup(athleteMap_, athleteText);
            if (!athlete)
                continue;
            const TMI::IndKey key{*meetID, eventID, *athlete};
            // The first entry of a meet, event and athlete stands; a later row does not change its
            // heat, lane or time.
            if (individualKeys.contains(key))
                continue;
            individualKeys.insert(key);
            MeetEntry entry;
            entry.meetID = *meetID;
            entry.eventID = eventID;
            entry.athleteID = athlete;
            entry.relayLetter = QStringLiteral("A");
            entry.teamID = team;
            // Without a known team in the row, the entry takes the athlete's own first team, which
            // may be unset as well.
            if (!team) {
                const auto at = athletePositions_.constFind(*athlete);
                entry.teamID = at == athletePositions_.constEnd() ? std::nullopt : db_.athletes.at(*at).teamID;
            }
            const QString ex = entries->at(row, "Ex").toUpper();
            entry.isExhibition = ex == u"X" || ex == u"1";
            entry.heat = TMI::intValue(entries->at(row, "HEAT"));
            entry.lane = TMI::intValue(entries->at(row, "LANE"));
            const double time = TMI::hundredthsValue(entries->at(row, "Score"));
            // The score becomes a custom time only when Misc begins with C; otherwise both time
            // and course stay unset.
            if (time > 0 && entries->at(row, "Misc").toUpper().startsWith(u'C')) {
                entry.customTime = time;
                entry.customCourse = courseFromCode(entries->at(row, "Course"));
            }
            db_.entries.append(entry);
            summary().entries += 1;
        } else if (kind == u"R") {
            const auto relay = relayMap_.constFind(athleteText);
            const bool hasRelay = relay != relayMap_.constEnd();
            MeetEntry entry;
            entry.meetID = *meetID;
            entry.eventID = eventID;
            entry.isRelay = true;
            entry.teamID = team ? team : (hasRelay ? relay->team : std::nullopt);
            const QString misc = entries->at(row, "Misc").trimmed().toUpper();
            // The letter comes from the relay record if it has one, then from Misc, and is "A"
            // when both are empty.
            if (hasRelay && !relay->letter.isEmpty())
                entry.relayLetter = relay->letter;
            else
                entry.relayLetter = misc.isEmpty() ? QStringLiteral("A") : misc;
            if (hasRelay) {
                const QList<std::optional<QUuid>> legs = relay->swimmers();
                entry.relayLegs.assign(legs.cbegin(), legs.cend());
            }
            // A relay entry has at least four legs, empty ones included; longer lineups keep their
            // extra swimmers.
            if (entry.relayLegs.size() < 4)
                entry.relayLegs.resize(4);
            entry.isExhibition = entries->at(row, "Ex").toUpper() == u"X";
            entry.heat = TMI::intValue(entries->at(row, "HEAT"));
            entry.lane = TMI::intValue(entries->at(row, "LANE"));
            QList<TMImport::SplitRow> splits = entrySplits.value(entries->at(row, "Entry"));
            // With four or more splits the time is the sum of the first four by index: 25.10,
            // 24.90, 25.30 and 24.70 give 100.00. Rounding removes the floating-point remainder.
            // The Score column is read only when there are fewer splits.
            if (splits.size() >= 4) {
                std::stable_sort(splits.begin(), splits.end(), [](const auto& a, const auto& b) {
                    return a.index < b.index;
                });
                double sum = 0;
                for (int i = 0; i < 4; ++i)
                    sum += splits.at(i).time;
                if (sum > 0)
                    entry.customTime = std::round(sum * 100.0) / 100.0;
            } else {
                const double time = TMI::hundredthsValue(entries->at(row, "Score"));
                if (time > 0)
                    entry.customTime = time;
            }
            // The key can be built only now, because team and letter may have come from the relay
            // record.
            const TMI::RelKey key{*meetID, eventID, entry.teamID, entry.relayLetter};
            if (relayKeys.contains(key))
                continue;
            relayKeys.insert(key);
            db_.entries.append(entry);
            summary().entries += 1;
        } else if (kind == u"E") {
            const std::optional<QUuid> athlete = lookup(athleteMap_, athleteText);
            // An assignment needs an event, since the relay lookup below holds only entries that
            // have one.
            if (!athlete || !eventID)
                continue;
            const QString ex = entries->at(row, "Ex").toUpper();
            // In these rows Ex holds the leg instead of an exhibition mark; "A" becomes 0, a
            // swimmer without a fixed leg.
            const qint64 leg = ex == u"A" ? 0 : TMI::intValue(ex);
            const QString key = idText(*meetID) + u'|' + idText(eventID) + u'|' + idText(team) + u'|'
                                + entries->at(row, "Misc").trimmed().toUpper();
            assignments.append({key, leg, *athlete});
        }
    }

    if (!assignments.isEmpty()) {
        // Holds positions in `db_.entries`, stored relays included, so an assignment can also
        // complete an entry from before this import. Where several share a key, the first is used.
        QHash<QString, qsizetype> relayEntries;
        for (qsizetype i = 0; i < db_.entries.size(); ++i) {
            const MeetEntry& e = db_.entries.at(i);
            if (!e.isRelay || !e.eventID)
                continue;
            const QString key = idText(e.meetID) + u'|' + idText(e.eventID) + u'|' + idText(e.teamID) + u'|'
                                + e.relayLetter.toUpper();
            if (!relayEntries.contains(key))
                relayEntries.insert(key, i);
        }
        for (const LegAssignment& a : std::as_const(assignments)) {
            const auto found = relayEntries.constFind(a.key);
            if (found == relayEntries.constEnd() || a.leg < 0 || a.leg > 8)
                continue;
            RelayLegs& legs = db_.entries[*found].relayLegs;
            // Checked before any change, so a swimmer already in the lineup is not put in a second
            // time.
            const bool onRelay = std::find(legs.cbegin(), legs.cend(), a.athlete) != legs.cend();
            if (a.leg >= 1) {
                if (legs.size() < size_t(a.leg))
                    legs.resize(size_t(a.leg));
                // An assignment fills an empty leg but never displaces a swimmer: if leg 3 is
                // taken, the row has no effect.
                if (!legs[size_t(a.leg - 1)] && !onRelay)
                    legs[size_t(a.leg - 1)] = a.athlete;
            } else {
                // Padding to four first keeps the racing legs free: on an empty lineup the swimmer
                // lands in fifth place, not on leg 1. The size test below stops the list at eight.
                if (legs.size() < 4)
                    legs.resize(4);
                if (!onRelay && legs.size() <= 7)
                    legs.push_back(a.athlete);
            }
        }
    }

    // A set, so that several meets of the file that map to the same stored meet are passed on
    // once.
    QSet<QUuid> meets;
    for (const QUuid& id : std::as_const(meetMap_))
        meets.insert(id);
    const int filled = SchemaRepair::fillRelayEntryLineups(db_, meets, false);
    if (filled >= 1) {
        // Reads "1 relay entry takes" or "3 relay entries take"; nothing is noted when no lineup
        // was filled.
        addNote(QString::number(filled) + QStringLiteral(" relay entr")
                + (filled == 1 ? QStringLiteral("y takes") : QStringLiteral("ies take"))
                + QStringLiteral(" the legs that swam from the meet's results (prelims and finals kept apart)."));
    }

    std::optional<Rows> preentries = load("PREENTER");
    if (!preentries)
        return;
    for (const QStringList& row : preentries->table.rows) {
        const std::optional<qsizetype> position = meetPosition(preentries->at(row, "THEMEET"));
        if (!position)
            continue;
        const std::optional<QUuid> athlete = lookup(athleteMap_, preentries->at(row, "THEATHLETE"));
        if (!athlete)
            continue;
        Meet& meet = db_.meets[*position];
        // The search keeps an athlete from being listed twice when the import is repeated.
        if (TMI::flagValue(preentries->at(row, "PREENTERED"))
            && std::find(meet.preEnteredAthleteIDs.cbegin(), meet.preEnteredAthleteIDs.cend(), *athlete)
                   == meet.preEnteredAthleteIDs.cend())
            meet.preEnteredAthleteIDs.push_back(*athlete);
        // Sessions are stored whether or not PREENTERED is set. A new list replaces the athlete's
        // earlier one, and a row without sessions leaves it alone.
        const QList<qint64> sessions = TMI::sessionNumbers(row, preentries->table.index, 1, 10);
        if (!sessions.isEmpty())
            meet.preEnteredSessions[idText(*athlete)] = std::vector<qint64>(sessions.cbegin(), sessions.cend());
    }
}

} // namespace qvl::tm_import
