/*
 * Turns a meet, its column events and the page's settings into finished rows, then turns those
 * rows into texts and colours. gridRows() does the heavy work once: it indexes the meet's entries,
 * filters the athletes and fills one cell per event. The look, help and footer functions read
 * mostly the finished cells and counts, so they are cheap enough to call while painting. Cells are
 * tied to columns by position, and the limit standing travels as the text "over", "max" or empty,
 * which the functions below compare literally.
 */
#include "views/entries/grid/entries_grid_rows.h"

#include "model/database_index.h"
#include "model/dates.h"
#include "model/json_coding.h"
#include "model/localization.h"
#include "model/swim_time.h"
#include "model/team_database.h"

#include <QHash>
#include <QSet>
#include <QStringList>

namespace qvl {

namespace entries_grid_rows {
namespace {

// Serves both as the lookup key for entries and as the cell's ID. Both sides must build it here,
// in the order athlete then event, or entries would not be found.
QString cellKey(const QUuid& athleteID, const QUuid& eventID)
{
    return uuidText(athleteID) + u'|' + uuidText(eventID);
}

QString courseLetter(Course course)
{
    switch (course) {
    case Course::scy: return QStringLiteral("Y");
    case Course::scm: return QStringLiteral("S");
    case Course::lcm: return QStringLiteral("L");
    }
    // Reached only by a value outside the enumeration, which then reads as yards.
    return QStringLiteral("Y");
}

// The team an entry counts for: its own, else its athlete's first.
std::optional<QUuid> entryTeam(const MeetEntry& entry, const DatabaseIndex& index)
{
    if (entry.teamID)
        return entry.teamID;
    if (const Athlete* athlete = index.athlete(entry.athleteID))
        return athlete->teamID;
    return std::nullopt;
}

} // namespace
} // namespace entries_grid_rows

QString gridSeedText(const EntryTime& time, bool decimalComma)
{
    // Zero and negative times both mean no time, and they get no course letter or marks.
    if (time.time <= 0)
        return QStringLiteral("NT");
    QString text = formatSwimTime(time.time);
    // The decimal mark is replaced while the text holds only the time. For 62.45 seconds in a long
    // course pool, converted and missing the cut, the text grows from "1:02.45" to "1:02,45", then
    // "1:02,45L" and finally "1:02,45L'*".
    if (decimalComma)
        text.replace(u'.', u',');
    text += entries_grid_rows::courseLetter(time.course);
    if (time.converted)
        text += u'\'';
    if (time.usedFudge)
        text += u'%';
    if (!time.meetsCut)
        text += u'*';
    return text;
}

std::vector<EntriesGridRowData> gridRows(const Meet& meet, const std::vector<MeetEvent>& events,
                                         const EntriesGridSettings& settings, const TeamDatabase& database,
                                         const DatabaseIndex& index)
{
    using namespace entries_grid_rows;
    // The meet's individual entries, found by athlete and event; a later
    // entry with the same pair takes the place of an earlier one.
    QHash<QString, const MeetEntry*> lookup;
    // Athletes with an individual entry that counts for this team. The entry's own team comes
    // first, so an athlete can be in this set while the athlete's record names another team.
    QSet<QUuid> enteredForTeam;
    if (const auto list = index.entriesByMeet.constFind(meet.id); list != index.entriesByMeet.cend()) {
        for (const MeetEntry& entry : *list) {
            if (entry.isRelay || entry.isRelayOnly)
                continue;
            // The stored pointer refers to the index's own list, which must stay unchanged until
            // the rows are done.
            if (entry.athleteID && entry.eventID)
                lookup.insert(cellKey(*entry.athleteID, *entry.eventID), &entry);
            if (entry.athleteID && entryTeam(entry, index) == settings.teamID)
                enteredForTeam.insert(*entry.athleteID);
        }
    }

    // A copy, because the team and the kept athletes are set for this call; the team in the
    // settings overrides whatever team the filter carried.
    AthleteFilter filter = settings.filter;
    filter.teamID = settings.teamID;
    filter.keeping = enteredForTeam;
    const QList<Athlete> athletes = filter.apply(database.athletes, index);

    // Grouped once, so that the counts of many athletes do not each walk the
    // whole meet.
    const QHash<QUuid, std::vector<const MeetEntry*>> byAthlete = EligibilityEngine::entriesByAthlete(meet.id, index);
    // A lasting empty list for athletes without entries, so that the choice between it and a found
    // list yields a reference and copies neither.
    static const std::vector<const MeetEntry*> none;
    // The meet's age-up date when it has one, otherwise its first day. An athlete who turns 13
    // between the two dates is shown with the age on the age-up date.
    const QDateTime ageDate = meet.ageUpDate.value_or(meet.startDate);

    // Depends on the event alone, so it is worked out once per column instead of once per cell;
    // position i matches events[i].
    std::vector<bool> hasCuts;
    hasCuts.reserve(events.size());
    for (const MeetEvent& event : events)
        hasCuts.push_back(hasQualifyingTimes(event.qualifying));

    std::vector<EntriesGridRowData> rows;
    rows.reserve(size_t(athletes.size()));
    for (const Athlete& athlete : athletes) {
        EntriesGridRowData row;
        row.cells.reserve(events.size());
        bool anyEligible = false;
        bool anyEntered = false;
        for (size_t i = 0; i < events.size(); ++i) {
            const MeetEvent& event = events[i];
            EntriesGridCell cell;
            cell.id = cellKey(athlete.id, event.id);
            cell.eventID = event.id;
            const MeetEntry* entry = lookup.value(cell.id, nullptr);
            // Both gender and age must fit. An existing entry does not make a cell eligible, so a
            // cell can be entered and not eligible at once.
            cell.eligible = EligibilityEngine::genderMatches(athlete, event)
                            && EligibilityEngine::isAgeEligible(athlete, event, meet, settings.swimUp);
            if (entry) {
                cell.entryID = entry->id;
                if (entry->isExhibition)
                    cell.flags += u'X';
                if (entry->isBonus)
                    cell.flags += u'B';
                if (entry->isAlternate)
                    cell.flags += u'A';
            }
            const EntryTime time = entryTime(athlete, event, meet, entry, database, index);
            cell.seedTime = time.time;
            cell.isCustom = time.isCustom;
            cell.proof = time.proof;
            cell.belowCut = hasCuts[i] && !time.meetsCut;
            // An ineligible cell without an entry shows a dash, though its seedTime and proof are
            // still filled in. An entered cell shows its time even when the athlete is not
            // eligible.
            cell.seed = (cell.eligible || entry) ? gridSeedText(time, settings.decimalComma) : QStringLiteral("\u2014");
            anyEligible = anyEligible || cell.eligible;
            anyEntered = anyEntered || entry;
            row.cells.push_back(std::move(cell));
        }
        // With the switch on, a row goes only if no cell is eligible and none is entered. An
        // athlete too old for every event but entered in one stays visible, so that the entry can
        // still be seen and removed. Counts and limit are worked out after this test, which spares
        // the work for dropped rows.
        if (settings.onlyEligible && !anyEligible && !anyEntered)
            continue;
        row.athlete = athlete;
        row.age = athlete.ageOn(ageDate);
        const auto own = byAthlete.constFind(athlete.id);
        row.counts = EligibilityEngine::entryCounts(athlete.id, meet, std::nullopt,
                                                    own == byAthlete.cend() ? none : *own);
        row.limit = EligibilityEngine::entryLimitStatus(row.counts.individual, row.counts.relay, meet, nullptr);
        rows.push_back(std::move(row));
    }
    return rows;
}

// An unentered cell ignores the row's limit, and when not eligible it turns gray whether or not
// the time makes the cut. For an entered cell the limit outranks the cut: a time below the cut in
// a row marked "over" is amber, in any other row red. A custom time changes only the text colour,
// so it combines with each background.
GridCellLook cellLook(const EntriesGridCell& cell, const QString& rowLimit)
{
    GridCellLook look;
    if (!cell.entered()) {
        look.text = cell.seed;
        if (!cell.eligible) {
            look.textColor = GridColor::secondary;
            look.textOpacity = 0.6;
            look.background = {GridColor::gray, 0.18};
        } else {
            look.textColor = cell.belowCut ? GridColor::red : GridColor::primary;
        }
        return look;
    }
    // The flags follow the time after a space, as in "1:02.45L XB" for an exhibition and bonus
    // entry.
    look.text = cell.flags.isEmpty() ? cell.seed : cell.seed + u' ' + cell.flags;
    look.semibold = true;
    look.textColor = cell.isCustom ? GridColor::teal : GridColor::primary;
    if (rowLimit == QLatin1String("over"))
        look.background = {GridColor::amber, 0.28};
    else if (cell.belowCut)
        look.background = {GridColor::red, 0.25};
    else
        look.background = {GridColor::green, 0.24};
    return look;
}

// The parts are independent, so "not eligible" and "entered" can stand together. The exhibition,
// bonus and alternate words are read back from the flag letters that gridRows() wrote; a new
// letter there needs its own word here.
QString cellHelp(const EntriesGridCell& cell, const Athlete& athlete)
{
    QStringList parts{athlete.displayName()};
    if (!cell.eligible)
        parts << QStringLiteral("not eligible");
    if (cell.entered())
        parts << QStringLiteral("entered");
    if (cell.isCustom)
        parts << QStringLiteral("custom time");
    if (cell.belowCut)
        parts << QStringLiteral("below the cut");
    if (!cell.proof.isEmpty())
        parts << cell.proof;
    if (cell.flags.contains(u'X'))
        parts << QStringLiteral("exhibition");
    if (cell.flags.contains(u'B'))
        parts << QStringLiteral("bonus");
    if (cell.flags.contains(u'A'))
        parts << QStringLiteral("alternate");
    return parts.join(QStringLiteral(" \u00B7 "));
}

QString eventHeaderFirstLine(const MeetEvent& event)
{
    // The swim terms are localized only in the short event name; the number and letter stay as
    // they are.
    return u'#' + QString::number(event.number) + event.letter + u' '
           + localizeSwimTerms(eventShortName(event.stroke, event.distance, event.isRelay));
}

QString eventHeaderSecondLine(const MeetEvent& event)
{
    return rawValue(event.gender) + u' ' + ageRangeLabel(event.lowAge, event.highAge);
}

QString eventHeaderHelp(const MeetEvent& event, const Preferences& preferences)
{
    QString text = event.title(preferences.genderDesignation, preferences.openDesignation);
    if (hasQualifyingTimes(event.qualifying))
        text += QStringLiteral(" \u2014 has qualifying times");
    return text;
}

GridCellLook countsLook(const EntriesGridRowData& row)
{
    GridCellLook look;
    look.text = QString::number(row.counts.individual) + u'+' + QString::number(row.counts.relay);
    // Bold from the first entry of either kind: "0+1" is bold and "0+0" is not.
    look.semibold = row.counts.individual + row.counts.relay >= 1;
    if (row.limit == QLatin1String("over")) {
        look.textColor = GridColor::red;
        look.background = {GridColor::amber, 0.24};
    } else if (row.limit == QLatin1String("max")) {
        look.textColor = GridColor::amber;
        look.background = {GridColor::amber, 0.12};
    }
    return look;
}

QString countsHelp(const QString& limit)
{
    if (limit == QLatin1String("over"))
        return QStringLiteral("Over the meet's entry limit");
    if (limit == QLatin1String("max"))
        return QStringLiteral("At the meet's entry limit");
    // Any standing other than "over" or "max", the empty one included, gets the plain explanation.
    return QStringLiteral("Individual + relay entries");
}

GridTint nameTint(const QString& limit)
{
    if (limit == QLatin1String("over"))
        return {GridColor::amber, 0.1};
    return {};
}

QString totalsLimitText(const Meet& meet)
{
    const EligibilityRules& rules = meet.eligibility;
    // The individual limit decides first. With no individual limit and a relay limit of 2 the text
    // is still "Ind+Rel"; with 4 and 0 it is "max 4".
    if (rules.maxIndividualEntries < 1)
        return QStringLiteral("Ind+Rel");
    QString text = QStringLiteral("max ") + QString::number(rules.maxIndividualEntries);
    if (rules.maxRelayEntries >= 1)
        text += u'+' + QString::number(rules.maxRelayEntries);
    return text;
}

qint64 totalsFooter(const std::vector<EntriesGridRowData>& rows)
{
    qint64 sum = 0;
    for (const EntriesGridRowData& row : rows)
        sum += row.counts.individual;
    return sum;
}

EventFooter eventFooter(const std::vector<EntriesGridRowData>& rows, int column, const MeetEvent& event)
{
    qint64 entered = 0;
    for (const EntriesGridRowData& row : rows) {
        // The column is checked for being negative before the cast, since -1 would become a huge
        // unsigned number. A column beyond a row's cells adds nothing.
        if (column >= 0 && size_t(column) < row.cells.size() && row.cells[size_t(column)].entered())
            ++entered;
    }
    // A maximum below 1 means no maximum, so the bare count is shown and is never over. With a
    // maximum of 4, four entries give "4 / 4" and are not over; five give "5 / 4" and are.
    if (event.maxEntriesPerTeam < 1)
        return {QString::number(entered), false};
    return {QString::number(entered) + QStringLiteral(" / ") + QString::number(event.maxEntriesPerTeam),
            entered > event.maxEntriesPerTeam};
}

QString athleteHeaderText(qint64 rows)
{
    return QStringLiteral("Athlete (") + QString::number(rows) + u')';
}

QString genderAgeText(const EntriesGridRowData& row)
{
    return rawValue(row.athlete.gender) + knownAgeSuffix(row.age);
}

} // namespace qvl
