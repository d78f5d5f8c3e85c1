/*
 * Turns the entries of a meet into sorted, display-ready table rows and applies bulk edits to sets
 * of entry IDs. entriesBrowserRows looks up the meet's entries, drops those of other teams, has
 * entriesBrowserRow format what is left, then sorts the result; the text helpers build the name,
 * seed and flag cells along the way. The building functions read the database and index they are
 * given and store nothing. The state methods stand apart from this: they decide which team is
 * shown and send changes to the store as edits.
 */
#include "views/entries/entries_browser_model.h"

#include "analysis/entry_time.h"
#include "model/database_index.h"
#include "model/json_coding.h"
#include "model/localization.h"
#include "model/swim_time.h"
#include "model/team_database.h"
#include "store/store_face.h"
#include "store/edits/store_edits.h"
#include "store/edits/record_edits.h"
#include "views/common/entry_team.h"
#include "views/entries/entries_by_event_model.h"

#include <algorithm>

namespace qvl {

namespace {

// The comma is swapped in before callers add the course letter and marks, so just the time itself
// is altered: 62.34 seconds gives "1:02.34", or "1:02,34" with a decimal comma.
QString shownTime(double seconds)
{
    QString text = formatSwimTime(seconds);
    if (usesDecimalComma())
        text.replace(QLatin1Char('.'), QLatin1Char(','));
    return text;
}

QString flagsText(const MeetEntry& entry)
{
    QStringList flags;
    if (entry.isExhibition)
        flags << QStringLiteral("Exh");
    if (entry.isAlternate)
        flags << QStringLiteral("Alt");
    return flags.join(QLatin1Char(' '));
}

// Gives text such as "ABC 'A' — " followed by the swimmers, joined with commas. An empty leg is
// skipped, while a leg whose athlete is not in the index shows a dash, so a lost swimmer stays
// visible. Legs past the fourth are left out.
QString relayName(const MeetEntry& entry, const DatabaseIndex& index)
{
    QStringList legs;
    const size_t swimmers = std::min<size_t>(entry.relayLegs.size(), 4);
    for (size_t slot = 0; slot < swimmers; ++slot) {
        if (const auto& leg = entry.relayLegs[slot]) {
            const Athlete* athlete = index.athlete(*leg);
            legs << (athlete ? athlete->displayName() : QStringLiteral("—"));
        }
    }
    return index.teamCode(entry.teamID) + QStringLiteral(" '") + entry.relayLetter + QStringLiteral("' — ")
        + legs.join(QStringLiteral(", "));
}

} // namespace

QString entrySeedText(const EntryTime& time)
{
    // Written as a negated comparison so that a NaN counts as no time too, along with zero and
    // negative values.
    if (!(time.time > 0))
        return QStringLiteral("NT");
    QString text = shownTime(time.time) + rawValue(time.course);
    if (time.converted)
        text += QLatin1Char('\'');
    // The order of the two prepends matters. A converted, fudged time of 62.34 that misses the cut
    // grows from "1:02.34Y'" to "%1:02.34Y'" and then "*%1:02.34Y'".
    if (time.usedFudge)
        text.prepend(QLatin1Char('%'));
    if (!time.meetsCut)
        text.prepend(QLatin1Char('*'));
    return text;
}

QString entriesBrowserSeed(const MeetEntry& entry, const MeetEvent& event, const Meet& meet,
                           const TeamDatabase& database, const DatabaseIndex& index)
{
    if (entry.customTime) {
        QString text;
        if (*entry.customTime > 0) {
            // A custom time without its own course takes the one named by the first letter of the
            // meet's course mode.
            const Course course = entry.customCourse ? *entry.customCourse : courseFromCode(meet.courseMode.raw.left(1));
            text = shownTime(*entry.customTime) + rawValue(course);
        } else {
            text = QStringLiteral("NT");
        }
        return text + localized(QStringLiteral(" (custom)"));
    }
    const Athlete* athlete = index.athlete(entry.athleteID);
    if (!athlete)
        return {};
    return entrySeedText(entryTime(*athlete, event, meet, &entry, database, index));
}

std::optional<EntriesBrowserRow> entriesBrowserRow(const MeetEntry& entry, const Meet& meet,
                                                   const TeamDatabase& database, const DatabaseIndex& index)
{
    const MeetEvent* event = nullptr;
    if (entry.eventID) {
        for (const MeetEvent& candidate : meet.events) {
            if (candidate.id == *entry.eventID) {
                event = &candidate;
                break;
            }
        }
    }
    EntriesBrowserRow row;
    row.id = entry.id;
    // No event here means either that the entry has no event ID or that the ID is not among this
    // meet's events. A relay-only row keeps number 0, which puts it ahead of events with positive
    // numbers.
    if (!event) {
        if (!entry.isRelayOnly)
            return std::nullopt;
        row.event = localized(QStringLiteral("(relay only)"));
        row.num = 0;
        row.name = index.athleteName(entry.athleteID);
        row.team = index.teamCode(entry.teamID);
        row.flags = QStringLiteral("RO");
        return row;
    }
    row.event = eventNumberText(*event) + QLatin1Char(' ') + eventShortName(event->stroke, event->distance, event->isRelay);
    row.num = event->number;
    row.name = entry.isRelay ? relayName(entry, index) : index.athleteName(entry.athleteID);
    row.team = index.teamCode(entry.teamID);
    // An entry whose own team gives no code falls back to the team of its athlete.
    if (row.team.isEmpty()) {
        if (const Athlete* athlete = index.athlete(entry.athleteID))
            row.team = index.teamCode(athlete->teamID);
    }
    row.seed = entriesBrowserSeed(entry, *event, meet, database, index);
    row.flags = flagsText(entry);
    if (entry.heat > 0)
        row.hl = QString::number(entry.heat) + QLatin1Char('/') + QString::number(entry.lane);
    if (entry.isBonus)
        row.bonus = QStringLiteral("Bonus");
    if (entry.isScratched.value_or(false))
        row.scratch = QStringLiteral("SCR");
    return row;
}

std::vector<EntriesBrowserRow> entriesBrowserRows(const QUuid& meetID, const std::optional<QUuid>& shownTeam,
                                                  const TeamDatabase& database, const DatabaseIndex& index)
{
    const Meet* found = index.meet(meetID);
    // With an empty meet no event can match, so a gone meet can still list its relay-only entries
    // but no others.
    const Meet meet = found ? *found : Meet{};
    std::vector<EntriesBrowserRow> rows;
    const auto entries = index.entriesByMeet.constFind(meetID);
    if (entries == index.entriesByMeet.cend())
        return rows;
    for (const MeetEntry& entry : *entries) {
        if (shownTeam && entryTeamID(entry, index) != shownTeam)
            continue;
        if (auto row = entriesBrowserRow(entry, meet, database, index))
            rows.push_back(std::move(*row));
    }
    // Names compare by character code, so "Z" sorts before "a". Rows equal in number and name keep
    // the order the index gave them.
    std::stable_sort(rows.begin(), rows.end(), [](const EntriesBrowserRow& a, const EntriesBrowserRow& b) {
        if (a.num != b.num)
            return a.num < b.num;
        return a.name < b.name;
    });
    return rows;
}

// The selected count may be larger than the row count, because hidden entries stay selected: 3
// rows with 5 selected is valid.
QString entriesBrowserFooter(qsizetype rows, qsizetype selected)
{
    QString text = QString::number(rows) + localized(QStringLiteral(" entries"));
    if (selected > 0)
        text += QStringLiteral(" · ") + QString::number(selected) + localized(QStringLiteral(" selected"));
    return text;
}

// Built once, on the first call, and shared from then on. After the scratch pair, each flag gives
// a set command followed by its clear command, eight in total. The lambdas capture flag and set by
// value because they outlive the loops.
const std::vector<EntriesBrowserFlagAction>& entriesBrowserFlagActions()
{
    static const std::vector<EntriesBrowserFlagAction> actions = [] {
        std::vector<EntriesBrowserFlagAction> list;
        list.push_back({QStringLiteral("Scratch"), QStringLiteral("Scratch Entries"), scratchEntry});
        list.push_back({QStringLiteral("Unscratch"), QStringLiteral("Unscratch Entries"), unscratchEntry});
        for (const EntryFlag flag : {EntryFlag::exhibition, EntryFlag::bonus, EntryFlag::alternate}) {
            for (const bool set : {true, false}) {
                const QString name = markFlagActionName(flag, set);
                list.push_back({name, name, [flag, set](MeetEntry& entry) { setEntryFlag(entry, flag, set); }});
            }
        }
        return list;
    }();
    return actions;
}

void EntriesBrowserState::followPageTeam(const std::optional<QUuid>& pageTeam)
{
    // Compares with the team last followed, not the one shown. With page team A and B picked under
    // "Show", A again keeps B, while a change to C shows C.
    if (followedTeam == pageTeam)
        return;
    followedTeam = pageTeam;
    shownTeam = pageTeam;
}

void EntriesBrowserState::setFlag(StoreFace& store, const QSet<QUuid>& ids, const QString& actionName,
                                  const std::function<void(MeetEntry&)>& change)
{
    if (ids.isEmpty())
        return;
    (void)edits::updateEntries(store, ids, actionName, change);
}

void EntriesBrowserState::confirmAndDelete(StoreFace& store, const QSet<QUuid>& ids,
                                           const std::function<bool(qint64)>& confirm)
{
    // Counting before asking keeps the number in the question equal to what is deleted. Of 5 IDs
    // with 2 already gone, the question says 3.
    QSet<QUuid> existing;
    for (const MeetEntry& entry : store.db().entries) {
        if (ids.contains(entry.id))
            existing.insert(entry.id);
    }
    if (existing.isEmpty() || !confirm(qint64(existing.size())))
        return;
    if (!edits::deleteEntries(store, existing))
        return;
    // Subtracts the IDs passed in rather than just the existing ones, so IDs of entries that had
    // already gone leave the selection as well.
    selection.subtract(ids);
}

} // namespace qvl
