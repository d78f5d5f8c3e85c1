#include "sync/mappings/teams_sync_mapping.h"

#include "model/dates.h"
#include "model/json_coding.h"
#include "model/text_fields.h"
#include "platform/async/task.h"
#include "store/edits/database_operations.h"
#include "sync/mappings/meet_entry_writer.h"
#include "sync/mappings/teams_mapping_detail.h"
#include "sync/wire/wire_constants.h"
#include "sync/wire/wire_text.h"

#include <cmath>
#include <utility>

namespace qvl {

namespace teams_mapping_athletes {
namespace {

// The phone members of an athlete object its stored ages stand beside.
QString shownAgeDigest(const WireJSON& athleteObject)
{
    return shownMembersDigest(athleteObject, {u"manualAge", u"dateOfBirth", u"birthDateKnown"});
}

// "Ann Lee (-999), Bo Chan (150)", five at most.
QString refusedAgesList(const std::vector<teams_sync_mapping::RefusedAge>& ages)
{
    QStringList named;
    for (const teams_sync_mapping::RefusedAge& refused : ages) {
        if (named.size() == 5) {
            named << QStringLiteral("\u2026");
            break;
        }
        named << (refused.name.isEmpty() ? QStringLiteral("an athlete without a name") : refused.name)
                + QStringLiteral(" (%1)").arg(refused.age);
    }
    return named.join(QStringLiteral(", "));
}

} // namespace
} // namespace teams_mapping_athletes

namespace teams_sync_mapping {

std::optional<std::pair<std::optional<qint64>, qint64>> agesAsStored(const WireJSON& athleteObject)
{
    const WireJSON* stored = athleteObject.valueForKey(u"ageAsStored");
    if (!stored || !stored->ifObject()
        || stored->stringForKey(u"shown") != teams_mapping_athletes::shownAgeDigest(athleteObject))
        return std::nullopt;
    // Bounded like any age a file gives.
    const auto whole = [](const WireJSON* value) -> std::optional<qint64> {
        const auto n = value ? value->finiteDouble() : std::nullopt;
        if (!n || *n < -999 || *n > 999 || std::floor(*n) != *n)
            return std::nullopt;
        return qint64(*n);
    };
    const WireJSON* manual = stored->valueForKey(u"manualAge");
    const auto age = whole(stored->valueForKey(u"age"));
    if (!manual || !age)
        return std::nullopt;
    if (manual->isNull())
        return std::pair(std::optional<qint64>(), *age);
    const auto manualAge = whole(manual);
    if (!manualAge)
        return std::nullopt;
    return std::pair(manualAge, *age);
}

WireJSON encodeAthlete(const Athlete& a)
{
    WireJSON::Object o;
    const auto put = [&o](const char* member, WireJSON value) {
        o.insert_or_assign(QString::fromLatin1(member), std::move(value));
    };
    put("id", WireJSON(uuidText(a.id)));
    put("firstName", WireJSON(a.firstName));
    put("middleName", WireJSON(a.middleName));
    put("lastName", WireJSON(a.lastName));
    const bool known = a.birthDate && a.birthDate->isValid();
    put("dateOfBirth", WireJSON(formatIsoDate(known ? *a.birthDate : placeholderBirthDate())));
    put("birthDateKnown", WireJSON(known));
    put("gender", WireJSON(wireGenderWord(a.gender)));
    // The phone needs a class for every athlete and shows "FR" for none;
    // "classYearBlank", which only computers read, tells that stand-in from
    // a real "FR", so another computer holds what this one does. A school
    // year goes as it is, blanks and all.
    const bool noSchoolYear = trimmedSpacesAndTabs(a.schoolYear).isEmpty();
    put("classYear", WireJSON(noSchoolYear ? QStringLiteral("FR") : a.schoolYear));
    put("classYearBlank", WireJSON(noSchoolYear));
    put("ussid", WireJSON(a.registrationID));
    put("bestTimes", WireJSON(WireJSON::Object()));
    put("federationID", WireJSON(a.federationID.value_or(QString())));
    put("nameKana", WireJSON(a.nameKana.value_or(QString())));
    put("isInactive", WireJSON(a.isInactive));
    if (a.yearOfGraduation)
        put("yearOfGraduation", WireJSON(*a.yearOfGraduation));
    else if (a.hsGradYear >= 1)
        put("yearOfGraduation", WireJSON(a.hsGradYear));
    std::optional<qint64> shownAge;
    if (a.manualAge && *a.manualAge >= 1)
        shownAge = *a.manualAge;
    else if (!known && a.age >= 1)
        shownAge = a.age;
    if (shownAge)
        put("manualAge", WireJSON(*shownAge));
    // The phone needs an age for an athlete without birth date and takes
    // the one it is shown as the athlete's own manual age; another computer
    // would store it so, making a manual age this computer does not hold.
    // Where the shown age is not this computer's manual age, the manual age
    // and age travel as stored (which only computers read), to hold while
    // the phone's age and birth date are as written here; so they do where
    // the stored age without a birth date is not the manual age another
    // computer would take it to be.
    if (shownAge != a.manualAge || (!known && a.manualAge && *a.manualAge >= 1 && a.age != *a.manualAge)) {
        WireJSON::Object stored;
        stored.emplace(QStringLiteral("manualAge"), a.manualAge ? WireJSON(*a.manualAge) : WireJSON());
        stored.emplace(QStringLiteral("age"), WireJSON(a.age));
        stored.emplace(QStringLiteral("shown"), WireJSON(teams_mapping_athletes::shownAgeDigest(WireJSON(o))));
        put("ageAsStored", WireJSON(std::move(stored)));
    }
    return WireJSON(std::move(o));
}

bool isManualAge(qint64 age)
{
    return age >= 0 && age <= largestManualAge;
}

RefusedAges& refusedAges()
{
    thread_local RefusedAges refused;
    return refused;
}

void tellRefusedManualAge(const Athlete& a, qint64 age, bool held)
{
    reportDiagnostic(QStringLiteral("A team from elsewhere gave an athlete (%1) the age %2, outside 0-%3; %4.")
                         .arg(uuidText(a.id))
                         .arg(age)
                         .arg(largestManualAge)
                         .arg(held ? QStringLiteral("the age held here is kept") : QStringLiteral("no age is taken")));
    if (RefusedAges& refused = refusedAges(); refused.collecting) {
        const QString name = (a.firstName + QLatin1Char(' ') + a.lastName).trimmed();
        // Read more than once in a batch (compared, then written): told once.
        const bool again = std::any_of(refused.ages.begin(), refused.ages.end(), [&](const RefusedAge& r) {
            return r.name == name && r.age == age;
        });
        if (!again)
            refused.ages.push_back({name, age, held});
    }
}

bool holdsAge(const Athlete& a, bool existing)
{
    return existing && ((a.manualAge && *a.manualAge >= 0) || (!a.birthDate && a.age >= 1));
}

void applyIncomingAthlete(const HRNAthlete& in, Athlete& a, const QDateTime& now, std::optional<bool> blankMark,
                          bool existing, bool keepHeld)
{
    a.firstName = in.firstName.value_or(QString());
    a.middleName = in.middleName.value_or(QString());
    a.lastName = in.lastName.value_or(QString());
    a.gender = parseWireGender(in.gender, a.gender);
    a.birthDate = in.usableBirthDate(now);
    if (blankMark) {
        // None stays as this computer holds it (blanks and all).
        if (!*blankMark)
            a.schoolYear = in.classYear.value_or(QString());
        else if (!trimmedSpacesAndTabs(a.schoolYear).isEmpty())
            a.schoolYear.clear();
    } else {
        const QString classYear = trimmedSpacesAndTabs(in.classYear.value_or(QString()));
        // From the phone, "FR" over no school year is its stand-in for none,
        // and a school year that differs only by blanks around it is the one
        // sent.
        const bool blankOnly = trimmedSpacesAndTabs(a.schoolYear).isEmpty();
        if (!(classYear == QStringLiteral("FR") && blankOnly) && classYear != trimmedSpacesAndTabs(a.schoolYear))
            a.schoolYear = classYear;
    }
    // The phone may hold no registration ID where this computer has one; a
    // computer (which marks its stand-in school years) sends what it holds,
    // so a cleared one clears.
    const QString registration = trimmedSpacesAndTabs(in.ussid.value_or(QString()));
    if (!registration.isEmpty() || blankMark)
        a.registrationID = registration;
    // Both graduation years go out as the one the phone knows; a record
    // without it has none, or an edit of the older field alone would read
    // back as what was sent and never go.
    if (in.yearOfGraduation && *in.yearOfGraduation >= 1) {
        a.yearOfGraduation = in.yearOfGraduation;
        a.hsGradYear = *in.yearOfGraduation;
    } else {
        a.yearOfGraduation.reset();
        a.hsGradYear = 0;
    }
    if (in.manualAge && !isManualAge(*in.manualAge)) {
        tellRefusedManualAge(a, *in.manualAge, holdsAge(a, existing));
        if (!keepHeld || !existing) {
            // No age at all, not the stored one shown in its place: compared
            // with this computer's version, every age member then differs.
            a.manualAge.reset();
            if (!keepHeld && !a.birthDate)
                a.age = 0;
        }
    } else {
        a.manualAge = in.manualAge && *in.manualAge >= 1 ? in.manualAge : std::nullopt;
    }
    a.federationID = in.federationID && !in.federationID->isEmpty() ? in.federationID : std::nullopt;
    a.nameKana = in.nameKana && !in.nameKana->isEmpty() ? in.nameKana : std::nullopt;
    a.isInactive = in.isInactive.value_or(false);
}

void setAge(Athlete& a, const TeamDatabase& db, const QDateTime& now)
{
    if (a.birthDate) {
        const QDateTime ageUp = db.preferences.autoAgeUpToToday ? now : db.preferences.systemAgeUpDate;
        a.age = wholeYears(*a.birthDate, ageUp);
    } else if (a.manualAge && *a.manualAge >= 1) {
        a.age = *a.manualAge;
    }
}

void mergeAthlete(Athlete& target, const Athlete& in, const QUuid& teamID, const TeamDatabase& db, const QDateTime& now)
{
    target.firstName = in.firstName;
    target.middleName = in.middleName;
    target.lastName = in.lastName;
    target.gender = in.gender;
    target.birthDate = in.birthDate;
    target.schoolYear = in.schoolYear;
    target.registrationID = in.registrationID;
    target.yearOfGraduation = in.yearOfGraduation;
    target.hsGradYear = in.hsGradYear;
    target.manualAge = in.manualAge;
    // Without birth date or manual age the record's own age is the one to
    // hold (the sending computer's stored one; an athlete read without it
    // comes with none).
    if (!in.birthDate && !(in.manualAge && *in.manualAge >= 1) && in.age >= 1)
        target.age = in.age;
    target.federationID = in.federationID;
    target.nameKana = in.nameKana;
    target.isInactive = in.isInactive;
    target.teamID = teamID;
    setAge(target, db, now);
}

void deleteAthletes(TeamDatabase& db, SyncIDMap& ids, const QSet<QUuid>& doomed)
{
    if (doomed.isEmpty())
        return;
    removeAthletes(db, doomed);
    for (const QUuid& id : doomed)
        ids.athletes.unlinkLocal(id);
}

} // namespace teams_sync_mapping

bool TeamsSyncMapping::hasComputerOnlyDetails(const Athlete& a)
{
    const auto filled = [](const std::optional<QString>& text) { return text && !text->isEmpty(); };
    return !a.primary.isEmpty() || !a.secondary->isEmpty() || !a.athleteCell.isEmpty() || !a.athleteEmail.isEmpty()
        || a.medical != MedicalInfo{} || a.registration != RegistrationInfo{} || !a.recruiting.isBlank()
        || !a.goals.empty() || !a.notes.isEmpty()
        || std::any_of(a.customValues.begin(), a.customValues.end(), [](const QString& v) { return !v.isEmpty(); })
        || !a.groupCode.isEmpty() || !a.subgroupCode.isEmpty() || !a.wmGroupCode.isEmpty()
        || !a.wmSubgroupCode.isEmpty() || !a.preferredName.isEmpty() || !a.disabilityCode.isEmpty()
        || !a.paraClasses.isEmpty() || filled(a.trainingGroup) || a.joinedDate.has_value() || a.team2ID.has_value()
        || a.team3ID.has_value();
}

QSet<QUuid> TeamsSyncMapping::athletesWithComputerOnlyRecords(const TeamDatabase& db)
{
    QSet<QUuid> ids;
    const auto add = [&ids](const std::optional<QUuid>& id) {
        if (id)
            ids.insert(*id);
    };
    for (const JournalEntry& entry : db.journal)
        add(entry.athleteID);
    for (const AttendanceRecord& record : db.attendance)
        ids.insert(record.athleteID);
    for (const StopwatchSwim& swim : db.pastSwims)
        add(swim.athleteID);
    for (const SwimResult& result : db.results) {
        add(result.athleteID);
        for (const auto& leg : result.relayLegs)
            add(leg);
    }
    for (const MeetEntry& entry : db.entries) {
        add(entry.athleteID);
        for (const auto& leg : entry.relayLegs)
            add(leg);
    }
    for (const AttendanceSessionEntry& session : db.attendanceSessions) {
        for (const AttendanceMark& mark : session.records)
            ids.insert(mark.athleteID);
    }
    return ids;
}

QSet<QUuid> TeamsSyncMapping::athletesNamedByTravellingRecords(const TeamDatabase& db)
{
    QSet<QUuid> ids;
    const auto add = [&ids](const std::optional<QUuid>& id) {
        if (id)
            ids.insert(*id);
    };
    for (const SwimResult& result : db.results) {
        add(result.athleteID);
        for (const auto& leg : result.relayLegs)
            add(leg);
    }
    for (const MeetEntry& entry : db.entries) {
        add(entry.athleteID);
        for (const auto& leg : entry.relayLegs)
            add(leg);
    }
    return ids;
}

void TeamsSyncMapping::settleAthletesKeptForRecords(TeamDatabase& db, SyncIDMap& ids)
{
    if (ids.athletesKeptForRecords.empty())
        return;
    const QSet<QUuid> travelling = athletesNamedByTravellingRecords(db);
    QHash<QUuid, QString> going;
    for (const auto& [athlete, team] : ids.athletesKeptForRecords) {
        const std::optional<QUuid> remote = parseUuidText(athlete);
        if (!remote)
            continue;
        const QUuid local = ids.athletes.localID(*remote);
        if (!travelling.contains(local))
            going.insert(local, athlete);
    }
    for (const QString& athlete : std::as_const(going))
        ids.athletesKeptForRecords.erase(athlete);
    if (going.isEmpty())
        return;
    // The team's version left them out: they go as it said, kept without a
    // team only for what stays here.
    const QSet<QUuid> withRecords = athletesWithComputerOnlyRecords(db);
    QSet<QUuid> doomed;
    for (qsizetype i = 0; i < db.athletes.size(); ++i) {
        const Athlete& a = std::as_const(db.athletes).at(i);
        if (!going.contains(a.id) || !a.teamID)
            continue;
        if (withRecords.contains(a.id) || hasComputerOnlyDetails(a))
            db.athletes[i].teamID.reset();
        else
            doomed.insert(a.id);
    }
    teams_sync_mapping::deleteAthletes(db, ids, doomed);
}

std::set<QString> TeamsSyncMapping::keysToSendAgain(const std::vector<MacSyncChange>& changes,
                                                    const SyncIDMap& after) const
{
    std::set<QString> keys;
    if (after.athletesKeptForRecords.empty())
        return keys;
    for (const MacSyncChange& change : changes) {
        if (!change.isUpsert())
            continue;
        QSet<QUuid> named;
        for (const WireJSON& athlete : change.remote.arrayForKey(u"athletes")) {
            if (const auto id = athlete.uuidForKey(u"id"))
                named.insert(*id);
        }
        for (const auto& [athlete, team] : after.athletesKeptForRecords) {
            const std::optional<QUuid> id = parseUuidText(athlete);
            if (team == change.key && id && !named.contains(*id))
                keys.insert(team);
        }
    }
    return keys;
}

std::optional<SyncNotice> TeamsSyncMapping::notice(const TeamDatabase& before, const TeamDatabase& after) const
{
    using namespace teams_sync_mapping;
    using namespace teams_mapping_athletes;
    const std::vector<RefusedAge> refused = std::exchange(refusedAges(), RefusedAges()).ages;
    std::optional<SyncNotice> kept = keptAthletesNotice(before, after);
    if (refused.empty())
        return kept;
    const bool one = refused.size() == 1;
    const qsizetype held = std::count_if(refused.begin(), refused.end(), [](const RefusedAge& r) { return r.held; });
    // Kept where this computer held one; where it held none, none is taken
    // (the athlete has no age here until someone gives her one).
    QString outcome;
    if (held == qsizetype(refused.size()))
        outcome = (one ? QStringLiteral("the age") : QStringLiteral("the ages")) + QStringLiteral(" this computer held ")
            + (one ? QStringLiteral("was") : QStringLiteral("were")) + QStringLiteral(" kept");
    else if (held == 0)
        outcome = one ? QStringLiteral("no age was taken and the athlete has none here")
                      : QStringLiteral("no age was taken and those athletes have none here");
    else
        outcome = QStringLiteral("the ages this computer held were kept, and no age was taken for the others");
    const QString ages = (one ? QStringLiteral("an age") : QStringLiteral("ages"))
        + QStringLiteral(" outside 0 to %1 (").arg(largestManualAge) + refusedAgesList(refused)
        + QStringLiteral("), so ") + outcome + QStringLiteral(". The rest of the team came as sent.");
    if (kept) {
        kept->message += QStringLiteral(" A team that came also gave ") + ages;
        return kept;
    }
    SyncNotice notice;
    notice.date = syncNow(clock);
    notice.title = one ? QStringLiteral("An Athlete's Age Was Not Taken") : QStringLiteral("Athletes' Ages Were Not Taken");
    notice.message = QStringLiteral("A team that came from another device gave ") + ages;
    return notice;
}

std::optional<SyncNotice> TeamsSyncMapping::keptAthletesNotice(const TeamDatabase& before, const TeamDatabase& after) const
{
    QSet<QUuid> hadTeam;
    for (const Athlete& a : before.athletes) {
        if (a.teamID)
            hadTeam.insert(a.id);
    }
    std::vector<const Athlete*> named;
    std::optional<QSet<QUuid>> withRecords;
    for (const Athlete& a : after.athletes) {
        if (a.teamID || !hadTeam.contains(a.id) || !hasComputerOnlyDetails(a))
            continue;
        if (!withRecords)
            withRecords = athletesWithComputerOnlyRecords(after);
        if (!withRecords->contains(a.id))
            named.push_back(&a);
    }
    if (named.empty())
        return std::nullopt;
    QStringList names;
    for (const Athlete* a : named) {
        const QString name = (a->firstName + QLatin1Char(' ') + a->lastName).trimmed();
        if (!name.isEmpty())
            names.append(name);
    }
    std::stable_sort(names.begin(), names.end());
    QString list = QStringList(names.mid(0, 5)).join(QStringLiteral(", "));
    if (names.size() > 5)
        list += QStringLiteral(", \u2026");
    const qsizetype n = qsizetype(named.size());
    const bool one = n == 1;
    SyncNotice notice;
    notice.date = syncNow(clock);
    notice.title = QStringLiteral("Kept ") + (one ? QStringLiteral("1 athlete's") : QString::number(n) + QStringLiteral(" athletes'"))
        + QStringLiteral(" computer-only details");
    notice.message = QStringLiteral("Your iPhone or iPad removed ") + (one ? QStringLiteral("an athlete") : QStringLiteral("athletes"))
        + QStringLiteral(" (") + list + QStringLiteral(") from a team, or removed the team. ")
        + (one ? QStringLiteral("This athlete has") : QStringLiteral("They have"))
        + QStringLiteral(" details only this computer keeps (contacts, medical, goals, notes \u2026), so ")
        + (one ? QStringLiteral("the athlete was") : QStringLiteral("they were"))
        + QStringLiteral(" kept here without a team instead of being deleted. Nothing about them goes back to the "
                         "iPhone. Delete them on this computer if they're no longer needed.");
    return notice;
}

} // namespace qvl
