/*
 * Turns teams, records, time standards and facilities into the JSON items of the backup, with IDs
 * passed through the shared ID map so that references between items meet. teamItems comes before
 * recordItems, because it fills the table of team codes by which records find their team. Values
 * the backup cannot hold, or holds in another sense, are reported as lines in context.leftOut.
 * Time standards take their form from the sync mapping, while the other items are put together
 * field by field here.
 */
#include "sync/backup/hrn_backup_teams.h"

#include "analysis/best_time.h"
#include "formats/sibling/hrn_interop.h"
#include "model/dates.h"
#include "model/event_key.h"
#include "model/json_coding.h"
#include "model/standard_events.h"
#include "model/swim_time.h"
#include "sync/adapter/sync_context.h"
#include "sync/mappings/standards_sync_mapping.h"
#include "sync/mappings/teams_sync_mapping.h"
#include "sync/wire/wire_constants.h"
#include "sync/wire/wire_text.h"

#include <QJsonDocument>

#include <algorithm>
#include <cmath>

namespace qvl::HRNInterop {

namespace hrn_backup_teams {
namespace {

// Lower-cased "last|first", compared by code points so that characters
// outside the Basic Multilingual Plane sort where their value puts them.
QList<uint> athleteSortKey(const Athlete& athlete)
{
    // The bar sorts after the letters a to z, so "leeds|bob" comes before "lee|ann": at the fourth
    // character d is smaller than the bar. Another separator would change the order of the written
    // athletes.
    return (athlete.lastName + QLatin1Char('|') + athlete.firstName).toLower().toUcs4();
}

// The counted swims: lead-off legs and exhibition swims count, other legs
// do not; no date, meet or round filter.
BestTimeOptions bestTimeOptions()
{
    BestTimeOptions options;
    options.includeRelayLeadOff = true;
    options.includeNonLeadOff = false;
    options.includeExhibition = true;
    options.lowAge = 0;
    options.highAge = 109;
    return options;
}

// The athlete's fastest short-course-yards swim of each individual event of
// the standard list, in one walk over the athlete's results. The first of
// equal times stays.
QJsonObject bestTimes(const Athlete& athlete, const ExportContext& context)
{
    // Built on the first call and shared by all athletes, as the options depend on neither the
    // athlete nor the context.
    static const BestTimeOptions options = bestTimeOptions();
    std::vector<EventKey> events;
    for (const EventKey& key : standardEvents(Course::scy))
        if (!key.isRelay)
            events.push_back(key);
    // Runs parallel to `events`: best[i] belongs to events[i] and stays empty until a swim counts
    // for it.
    std::vector<std::optional<double>> best(events.size());
    const auto found = context.index.resultsByAthlete.constFind(athlete.id);
    if (found != context.index.resultsByAthlete.constEnd()) {
        for (const SwimResult& result : std::as_const(*found)) {
            // A result that is left out of the backup must not show up as a best time either.
            // Relay results are dropped here before the options are asked.
            if (result.course != Course::scy || result.isRelay || context.unwritableResults.contains(result.id))
                continue;
            for (size_t i = 0; i < events.size(); ++i) {
                if (events[i].stroke != result.stroke || events[i].distance != result.distance)
                    continue;
                if (!options.accepts(result, events[i].stroke, events[i].distance, context.index))
                    continue;
                if (!best[i] || result.time < *best[i])
                    best[i] = result.time;
            }
        }
    }
    // Events without a counted swim get no key at all, not an empty time.
    QJsonObject times;
    for (size_t i = 0; i < events.size(); ++i)
        if (best[i])
            times.insert(events[i].displayName(), formatSwimTime(*best[i], false));
    return times;
}

QJsonObject athleteItem(const Athlete& athlete, const ExportContext& context)
{
    QJsonObject item;
    item.insert(QStringLiteral("id"), idText(remoteAthleteID(athlete.id, context.ids.map)));
    item.insert(QStringLiteral("firstName"), athlete.firstName);
    item.insert(QStringLiteral("middleName"), athlete.middleName);
    item.insert(QStringLiteral("lastName"), athlete.lastName);
    // The date is written in either case, so birthDateKnown is what tells a real date from the
    // placeholder.
    const bool known = athlete.birthDate.has_value();
    item.insert(QStringLiteral("dateOfBirth"), formatIsoDate(known ? *athlete.birthDate : placeholderBirthDate()));
    item.insert(QStringLiteral("birthDateKnown"), known);
    item.insert(QStringLiteral("gender"), genderText(athlete.gender));
    // An empty school year is written as "FR", so the item itself does not show that none was
    // stored.
    item.insert(QStringLiteral("classYear"),
                athlete.schoolYear.isEmpty() ? QStringLiteral("FR") : athlete.schoolYear);
    item.insert(QStringLiteral("ussid"), athlete.registrationID);
    item.insert(QStringLiteral("bestTimes"), bestTimes(athlete, context));
    item.insert(QStringLiteral("federationID"), athlete.federationID.value_or(QString()));
    item.insert(QStringLiteral("nameKana"), athlete.nameKana.value_or(QString()));
    item.insert(QStringLiteral("isInactive"), athlete.isInactive);
    // A stored graduation year wins whatever its value; the high school year steps in only when
    // there is none and it is above zero.
    if (athlete.yearOfGraduation)
        item.insert(QStringLiteral("yearOfGraduation"), *athlete.yearOfGraduation);
    else if (athlete.hsGradYear > 0)
        item.insert(QStringLiteral("yearOfGraduation"), athlete.hsGradYear);
    // A manual age below 1 counts as none. Without a birth date, a manual age of 0 and an age of
    // 12 give 12; with a birth date the plain age is never written. teamItems repeats this
    // condition to name the swimmers concerned, so the two have to change together.
    if (athlete.manualAge && *athlete.manualAge >= 1)
        item.insert(QStringLiteral("manualAge"), *athlete.manualAge);
    else if (!known && athlete.age > 0)
        item.insert(QStringLiteral("manualAge"), athlete.age);
    return item;
}

QJsonObject relayBestTimes(const Team& team, ExportContext& context)
{
    struct Kept {
        double time;
    };
    // Holds the kept times as numbers, since `nested` has only their text, which cannot be
    // compared. The key joins event, gender and letter, the same three levels that `nested` has.
    std::map<QString, Kept> fastest;
    QJsonObject nested;
    for (const RelayBestTime& relay : context.db.relayBestTimes) {
        if (relay.teamID != team.id || relay.course != Course::scy)
            continue;
        const QString eventName = EventKey{relay.stroke, relay.distance, true}.displayName();
        // Tested before the check against zero, because a NaN is not <= 0 and would pass it. Such
        // a time is reported, while a zero or negative one is passed over without a line.
        if (!std::isfinite(relay.time)) {
            context.leftOut.append(QStringLiteral("Relay best time of %1, %2: its time is not a number.")
                                       .arg(team.name.isEmpty() ? team.code : team.name, eventName));
            continue;
        }
        if (relay.time <= 0)
            continue;
        const QString gender = genderText(relay.gender);
        // A relay without a letter counts as A, and "a" as "A", so all three compete for one place
        // and the fastest stays.
        const QString letter = relay.letter.isEmpty() ? QStringLiteral("A") : relay.letter.toUpper();
        const QString key = eventName + QLatin1Char('|') + gender + QLatin1Char('|') + letter;
        const auto kept = fastest.find(key);
        // Only a strictly faster time replaces the kept one: after 95.20, a 94.80 is taken and a
        // second 94.80 is not.
        if (kept != fastest.end() && !(relay.time < kept->second.time))
            continue;
        fastest[key] = Kept{relay.time};
        // value() hands out copies, so a change to an inner object does not reach `nested` by
        // itself. Each level is put back into the one above, innermost first; without that the new
        // time would be lost.
        QJsonObject byGender = nested.value(eventName).toObject();
        QJsonObject byLetter = byGender.value(gender).toObject();
        byLetter.insert(letter, formatSwimTime(relay.time, false));
        byGender.insert(gender, byLetter);
        nested.insert(eventName, byGender);
    }
    return nested;
}

QJsonArray practiceLogs(const Team& team, bool firstOfList, const ExportContext& context)
{
    const QString tag = QStringLiteral("Practice Log (") + team.code + QLatin1Char(')');
    const QString general = QStringLiteral("Practice Log");
    QJsonArray logs;
    for (const JournalEntry& entry : context.db.journal) {
        // Journal entries about a single athlete are not part of a team's log, whatever their
        // category.
        if (entry.athleteID)
            continue;
        // Entries tagged with the team's code go to that team. The general category names no team,
        // so it goes to the first of the list alone and is not repeated under every team.
        if (entry.category != tag && !(firstOfList && entry.category == general))
            continue;
        QJsonObject log;
        log.insert(QStringLiteral("id"), idText(entry.id));
        log.insert(QStringLiteral("date"), formatIsoDate(entry.date));
        log.insert(QStringLiteral("title"), entry.title);
        // The journal's text is plain: the rich text field stays empty and the text goes into the
        // fallback field.
        log.insert(QStringLiteral("rtfData"), QString());
        log.insert(QStringLiteral("plainTextFallback"), entry.text);
        logs.append(log);
    }
    return logs;
}

QString courseWord(Course course)
{
    // SCY is also the answer for any value outside the named courses, so the function returns a
    // word in every case.
    switch (course) {
    case Course::scm:
        return QStringLiteral("SCM");
    case Course::lcm:
        return QStringLiteral("LCM");
    case Course::scy:
        break;
    }
    return QStringLiteral("SCY");
}

// A diving total with two decimals, else a swim time.
QString recordTimeText(const RecordRow& row)
{
    return wireTimeText(row.time, row.stroke == Stroke::diving);
}

} // namespace
} // namespace hrn_backup_teams

TeamItems teamItems(ExportContext& context, const std::vector<QUuid>& teamIDs)
{
    using namespace hrn_backup_teams;
    TeamItems out;
    for (size_t position = 0; position < teamIDs.size(); ++position) {
        // An ID the index does not know is skipped and gives neither an item nor a code.
        const Team* team = context.index.team(teamIDs[position]);
        if (!team)
            continue;
        // Keyed in upper case, as recordItems looks codes up that way. Of two teams with the same
        // code, the later one takes the place.
        out.teamsByCode[team->code.toUpper()] = team->id;

        std::vector<const Athlete*> athletes;
        for (const Athlete& athlete : context.db.athletes)
            if (athlete.teamID == team->id)
                athletes.push_back(&athlete);
        // Each key is worked out once per athlete instead of in every comparison of the sort. The
        // pointers lead into the database's own list, which must not change while they are in use.
        std::vector<std::pair<QList<uint>, const Athlete*>> keyed;
        for (const Athlete* athlete : athletes)
            keyed.emplace_back(athleteSortKey(*athlete), athlete);
        // Compares the keys alone; athletes of the same name stay in database order.
        std::stable_sort(keyed.begin(), keyed.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        QJsonArray athleteArray;
        QStringList preferred;
        QStringList agedOnly;
        for (const auto& [key, athlete] : keyed) {
            athleteArray.append(athleteItem(*athlete, context));
            if (!athlete->preferredName.isEmpty())
                preferred.append((athlete->firstName + QLatin1Char(' ') + athlete->lastName).trimmed());
            // The same case in which athleteItem writes the plain age as manualAge: no birth date,
            // no manual age of at least 1, and an age above zero.
            if (!athlete->birthDate && !(athlete->manualAge && *athlete->manualAge >= 1) && athlete->age > 0)
                agedOnly.append((athlete->firstName + QLatin1Char(' ') + athlete->lastName).trimmed());
        }
        // A swimmer without a birth date is known by an age alone, which the
        // phone app can only hold as a manual age; read back here it is the
        // age stored, not a manual one.
        if (!agedOnly.isEmpty())
            context.leftOut.append(QStringLiteral("Ages of %1 without a birth date (%2): the backup holds each as the "
                                                  "phone app's manual age.")
                                       .arg(team->name.isEmpty() ? team->code : team->name,
                                            agedOnly.join(QStringLiteral(", "))));
        // The phone app keeps no preferred name: said, so that the coach
        // does not find them gone after a restore.
        if (!preferred.isEmpty())
            context.leftOut.append(QStringLiteral("Preferred names of %1 (%2): the backup has no place for them.")
                                       .arg(team->name.isEmpty() ? team->code : team->name,
                                            preferred.join(QStringLiteral(", "))));

        QJsonObject item;
        item.insert(QStringLiteral("id"), idText(remoteTeamID(team->id, context.ids.map)));
        item.insert(QStringLiteral("name"), team->name);
        item.insert(QStringLiteral("abbreviation"), team->code);
        item.insert(QStringLiteral("shortName"), team->shortName);
        item.insert(QStringLiteral("coachName"), TeamsSyncMapping::coachName(team->id, context.db));
        item.insert(QStringLiteral("athletes"), athleteArray);
        item.insert(QStringLiteral("practiceNotes"), team->practiceNotes.value_or(QString()));
        item.insert(QStringLiteral("practiceLogs"), practiceLogs(*team, position == 0, context));
        // Both stay empty here: standards and records are written as items of their own by
        // standardItems and recordItems.
        item.insert(QStringLiteral("timeStandards"), QJsonArray());
        item.insert(QStringLiteral("teamRecords"), QJsonArray());
        item.insert(QStringLiteral("relayBestTimes"), relayBestTimes(*team, context));
        // Season dates and the LSC are left out when not set, unlike the text fields above, which
        // are written even when empty.
        if (team->seasonStart)
            item.insert(QStringLiteral("seasonStartDate"), formatIsoDate(*team->seasonStart));
        if (team->seasonEnd)
            item.insert(QStringLiteral("seasonEndDate"), formatIsoDate(*team->seasonEnd));
        if (!team->lsc.isEmpty())
            item.insert(QStringLiteral("lsc"), team->lsc);
        out.items.append(item);
    }
    return out;
}

QJsonArray recordItems(ExportContext& context, const std::vector<QUuid>& teamIDs,
                       const std::map<QString, QUuid>& teamsByCode)
{
    using namespace hrn_backup_teams;
    QJsonArray items;
    for (const RecordSet& set : context.db.recordSets) {
        // The category is read from the set's description, once for all its rows. Only a category
        // with a label can lead to a facility, and the facility may still be unset after the
        // lookup.
        const RecordCategory category = HRNInterop::recordCategory(set.description);
        std::optional<QUuid> facility;
        if (category.label)
            facility = facilityID(*category.label, context.db);
        const QString setLabel = stripCourseSuffix(set.name, set.course);
        for (const RecordRow& row : set.rows) {
            // Not a number is tested first, since a NaN would pass the check against zero below.
            // Rows at zero or less are skipped without a report.
            if (!std::isfinite(row.time)) {
                context.leftOut.append(QStringLiteral("Record of %1, %2: its time is not a number.")
                                           .arg(set.name, row.eventName()));
                continue;
            }
            if (row.time <= 0)
                continue;
            // The row's team code decides first, without regard to case. If it matches no exported
            // team and just one team was chosen, the record goes to that team; with several teams
            // it stays unassigned, as there is no way to tell whose it is.
            std::optional<QUuid> team;
            if (const auto found = teamsByCode.find(row.team.toUpper()); found != teamsByCode.end())
                team = found->second;
            else if (teamIDs.size() == 1)
                team = teamIDs.front();

            QJsonObject item;
            item.insert(QStringLiteral("id"), idText(context.ids.map.records.remoteID(row.id)));
            item.insert(QStringLiteral("eventName"), EventKey{row.stroke, row.distance, row.isRelay}.displayName());
            item.insert(QStringLiteral("gender"), genderText(row.gender));
            item.insert(QStringLiteral("recordType"),
                        row.isRelay ? QStringLiteral("Relay") : QStringLiteral("Individual"));
            item.insert(QStringLiteral("time"), recordTimeText(row));
            // A relay record may have no holder, in which case the swimmers' names take that
            // place. They are also written under relayNames below, whether or not there is a
            // holder.
            item.insert(QStringLiteral("holderName"),
                        row.isRelay && row.holder.isEmpty() ? row.relayNames : row.holder);
            item.insert(QStringLiteral("setDate"), isoDayString(row.date));
            item.insert(QStringLiteral("meetName"), row.meetName);
            item.insert(QStringLiteral("notes"), QString());
            item.insert(QStringLiteral("category"), category.key);
            item.insert(QStringLiteral("setLabel"), setLabel);
            item.insert(QStringLiteral("course"), courseWord(set.course));
            // An age limit is written only where it limits something: 0 to 10 gives only maxAge
            // 10, 13 to 14 gives both keys, 15 to 99 gives only minAge 15.
            if (row.lowAge > 0)
                item.insert(QStringLiteral("minAge"), row.lowAge);
            if (row.highAge < 99)
                item.insert(QStringLiteral("maxAge"), row.highAge);
            if (row.isRelay && !row.relayNames.isEmpty())
                item.insert(QStringLiteral("relayNames"), row.relayNames);
            // An unassigned team or facility is written as null, so both keys are present in every
            // record item.
            item.insert(QStringLiteral("assignedTeamID"),
                        team ? QJsonValue(idText(remoteTeamID(*team, context.ids.map))) : QJsonValue(QJsonValue::Null));
            item.insert(QStringLiteral("assignedFacilityID"),
                        facility ? QJsonValue(idText(context.ids.map.facilities.remoteID(*facility)))
                                 : QJsonValue(QJsonValue::Null));
            items.append(item);
        }
    }
    return items;
}

QJsonArray standardItems(ExportContext& context)
{
    QJsonArray items;
    // The items come from the mapping that sync uses, which needs a context over the same database
    // and ID map. A change to that mapping therefore changes the backup's standards as well.
    SyncContext sync(context.db, context.ids.map, {}, std::nullopt);
    const StandardsSyncMapping mapping;
    for (const TimeStandardSet& set : context.db.standards) {
        if (set.designators.empty())
            continue;
        // One set can yield several remote keys, and each becomes an item of its own.
        for (const auto& [key, courses] : StandardsSyncMapping::remoteKeys(set, context.ids.map)) {
            const std::optional<StandardSyncItem> item = mapping.item(key, sync);
            if (!item)
                continue;
            const WireJSON payload = mapping.encode(*item, key, nullptr, false, sync);
            // A key whose payload has no entries would be a standard without times, so it is left
            // out.
            if (payload.arrayForKey(u"entries").empty())
                continue;
            if (std::optional<QJsonObject> object = jsonObject(payload))
                items.append(*object);
        }
    }
    return items;
}

QJsonArray facilityItems(ExportContext& context)
{
    QJsonArray items;
    for (const Facility& facility : context.db.facilities) {
        QJsonObject item;
        // The same map gives the facility IDs in recordItems and facilitySetupData; another
        // mapping here would leave those references pointing at nothing.
        item.insert(QStringLiteral("id"), idText(context.ids.map.facilities.remoteID(facility.id)));
        item.insert(QStringLiteral("name"), facility.name);
        item.insert(QStringLiteral("location"), facility.location);
        item.insert(QStringLiteral("notes"), facility.notes);
        items.append(item);
    }
    return items;
}

std::optional<QByteArray> facilitySetupData(ExportContext& context)
{
    if (!context.db.facilitySetup)
        return std::nullopt;
    // A copy, so that the remote ID goes into the backup and the database keeps its own.
    FacilitySetup setup = *context.db.facilitySetup;
    if (setup.facilityID)
        setup.facilityID = context.ids.map.facilities.remoteID(*setup.facilityID);
    try {
        return QJsonDocument(setup.toJson().toObject()).toJson(QJsonDocument::Indented);
    } catch (const Error& failure) {
        // The setup is a single object, so a failure costs the whole file; the line in leftOut is
        // what tells this from a database without a setup.
        context.leftOut.append(leftOutLine(QStringLiteral("The facility setup"), failure));
        return std::nullopt;
    }
}

QString stripCourseSuffix(const QString& name, Course course)
{
    // Only the suffix of the set's own course is cut, in any case: "Team Records scy" in an SCY
    // set becomes "Team Records", but in an LCM set it stays whole. The name must be longer than
    // the suffix, so cutting never leaves an empty label.
    const QString suffix = QLatin1Char(' ') + hrn_backup_teams::courseWord(course);
    // Compared on the last four characters only: upper-casing the whole name
    // may change its length.
    if (name.size() > suffix.size() && name.right(suffix.size()).toUpper() == suffix)
        return name.left(name.size() - suffix.size());
    return name;
}

} // namespace qvl::HRNInterop
