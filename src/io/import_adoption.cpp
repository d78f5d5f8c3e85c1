#include "io/import_adoption.h"

#include "formats/hytek/hy3_builders.h"
#include "io/import_lookup.h"
#include "model/dates.h"
#include "model/text_fields.h"

#include <QSet>

#include <algorithm>
#include <limits>
#include <utility>

namespace qvl {

namespace {

template <typename List, typename Id>
bool hasRecordWithID(const List& list, const Id& id)
{
    return std::any_of(list.cbegin(), list.cend(), [&](const auto& r) { return r.id == id; });
}

// High ages of 99 and above all mean "and over".
bool sameHighAge(qint64 a, qint64 b)
{
    return a == b || (a >= 99 && b >= 99);
}

// High ages of 99 and over all mean "and over".
qint64 openHighAge(qint64 high)
{
    return high >= 99 ? 109 : high;
}

// The top age an event made or widened from a file keeps: the file's own,
// so that an event read as 20-99 (a masters event) or a relay's summed ages
// (100-119) reads back as it was written and a re-import finds it by its own
// ages. Matching still takes every top of 99 and over as "and over", so an
// event stored earlier with 109 is the same race. Only a top no age group
// can have becomes the open 109.
qint64 keptHighAge(qint64 high)
{
    return high <= 999 ? high : 109;
}

// One age range holds the other: 10-12 lies within 10 & over.
bool agesNest(qint64 lowA, qint64 highA, qint64 lowB, qint64 highB)
{
    const qint64 a = openHighAge(highA);
    const qint64 b = openHighAge(highB);
    return (lowA <= lowB && b <= a) || (lowB <= lowA && a <= b);
}

bool boardsAgree(const std::optional<qint64>& given, const std::optional<qint64>& stored)
{
    return !given || !stored || *given == *stored;
}

} // namespace

QString importedCourseMode(const QString& text)
{
    const QString upper = trimmedSpacesAndTabs(text).toUpper();
    if (upper.isEmpty())
        return QStringLiteral("Y");
    if (MeetCourseMode::allCodes().contains(upper))
        return upper;
    // The course names would otherwise go by their first letter, and "SCY"
    // would become short-course metres.
    if (upper == QLatin1String("SCY"))
        return QStringLiteral("Y");
    if (upper == QLatin1String("SCM"))
        return QStringLiteral("S");
    if (upper == QLatin1String("LCM"))
        return QStringLiteral("L");
    return upper.left(1);
}

std::optional<Team> findImportedTeam(const QString& code, const QString& lsc, const TeamDatabase& db)
{
    const QString trimmed = trimmedSpacesAndTabs(code);
    if (trimmed.isEmpty())
        return std::nullopt;
    const Team* anyLSC = nullptr;
    for (const Team& team : db.teams) {
        if (team.code.compare(trimmed, Qt::CaseInsensitive) != 0)
            continue;
        const bool conflict = !lsc.isEmpty() && !team.lsc.isEmpty() && lsc.compare(team.lsc, Qt::CaseInsensitive) != 0;
        if (!conflict)
            return team;
        if (!anyLSC)
            anyLSC = &team;
    }
    if (anyLSC)
        return *anyLSC;
    return std::nullopt;
}

std::optional<QUuid> adoptImportedTeam(const QString& code, const QString& name, const QString& shortName,
                                       const QString& lsc, const QString& teamType, TeamDatabase& db,
                                       const ImportOptions& options, ImportReport& report,
                                       const std::optional<QUuid>& presetID)
{
    if (const auto found = findImportedTeam(code, lsc, db))
        return found->id;

    const bool withoutCode = trimmedSpacesAndTabs(code).isEmpty();
    const QString derivedCode = name.left(5).toUpper();
    // A team without a code is stored under a code made from its name; look
    // there first, or every row of such a team would make another one.
    if (withoutCode && !name.isEmpty()) {
        for (const Team& team : std::as_const(db.teams)) {
            if (team.code.compare(derivedCode, Qt::CaseInsensitive) == 0 &&
                team.name.compare(name, Qt::CaseInsensitive) == 0)
                return team.id;
        }
    }

    // A code longer than the file's code field comes back cut ("NPC Austria"
    // as HY3's "NPC A"): the one stored team whose code begins with the
    // file's and whose name, as the file's field holds it, is the file's.
    // Names are compared as the writers write them: the letters of the code
    // page kept, or folded to plain letters.
    if (!withoutCode && !name.isEmpty()) {
        const QString fileCode = trimmedSpacesAndTabs(code);
        const QString fileName = trimmedSpacesAndTabs(name);
        const auto sameName = [&](const Team& team) {
            const QString stored = trimmedSpacesAndTabs(team.name);
            return stored.compare(fileName, Qt::CaseInsensitive) == 0
                || hy3NameField(stored, int(fileName.size())).trimmed().compare(fileName, Qt::CaseInsensitive) == 0
                || hy3TextField(stored, int(fileName.size())).trimmed().compare(fileName, Qt::CaseInsensitive) == 0;
        };
        // Without the code's letters to go by, the name alone must be the
        // stored one as written: whole, or cut only where the file's name
        // fills the team line's 30 letters.
        const auto wholeName = [&](const Team& team) {
            const QString stored = trimmedSpacesAndTabs(team.name);
            for (const QString& written : {stored, trimmedSpacesAndTabs(hy3LatinText(stored)),
                                           trimmedSpacesAndTabs(asciiFieldText(stored))}) {
                if (written.compare(fileName, Qt::CaseInsensitive) == 0
                    || (fileName.size() >= 30 && written.startsWith(fileName, Qt::CaseInsensitive)))
                    return true;
            }
            return false;
        };
        // A code in another script comes back in the Latin letters the
        // writers transliterate it to ("АНО Д" as "ANO D"), and so does its
        // team's name: it is no longer than the file's, yet not the file's.
        const auto codeNotAsWritten = [](const Team& team) {
            const QString stored = trimmedSpacesAndTabs(team.code);
            return trimmedSpacesAndTabs(hy3TextField(stored, int(stored.size()))).compare(stored, Qt::CaseInsensitive)
                != 0;
        };
        const auto onlyOne = [&](const auto& fits) -> const Team* {
            const Team* found = nullptr;
            for (const Team& team : std::as_const(db.teams)) {
                if ((team.code.size() <= fileCode.size() && !codeNotAsWritten(team)) || !sameName(team) || !fits(team))
                    continue;
                if (found)
                    return nullptr;
                found = &team;
            }
            return found;
        };
        if (const Team* cut = onlyOne([&](const Team& team) { return team.code.startsWith(fileCode, Qt::CaseInsensitive); }))
            return cut->id;
        // A code the file could not hold may come back made up of other
        // letters: SD3 keeps four letters and the code's last ("H-BSGO" as
        // "H-BSO", "NPC Austria" as "NPCa"), and a code that clashes with
        // another team's first letters gets a number ("H-BS1"). The one
        // stored team of that name with a code longer than the file's is it.
        if (const Team* madeUp = onlyOne(wholeName))
            return madeUp->id;
    }

    if (options.assignTeamID)
        return options.assignTeamID;

    if (!options.addNewTeams || (code.isEmpty() && name.isEmpty()))
        return std::nullopt;

    Team team;
    if (presetID && !hasRecordWithID(db.teams, *presetID))
        team.id = *presetID;
    team.code = withoutCode ? derivedCode : code;
    team.name = name.isEmpty() ? code : name;
    team.shortName = shortName;
    team.lsc = lsc;
    team.teamType = enumFromRaw<TeamType>(teamType.toUpper()).value_or(db.preferences.defaultTeamType);
    team.registration = db.preferences.defaultRegistration;
    db.teams.append(team);
    report.teamsAdded += 1;
    return team.id;
}

const Meet* findImportedMeet(const QString& name, const QDateTime& startDate, const std::optional<QDateTime>& endDate,
                             const QString& course, const QStringList& teamCodes, const TeamDatabase& db)
{
    const GregorianCalendar& calendar = sharedGregorianCalendar();
    const QString wanted = trimmedSpacesAndTabs(name);
    for (const Meet& meet : db.meets) {
        if (trimmedSpacesAndTabs(meet.name).compare(wanted, Qt::CaseInsensitive) == 0 &&
            calendar.isDateInSameDay(meet.startDate, startDate))
            return &meet;
    }
    if (teamCodes.isEmpty() || wanted.isEmpty())
        return nullptr;

    const Course fileCourse = courseFromCode(importedCourseMode(course).left(1));
    std::vector<const Meet*> candidates;
    for (const Meet& meet : db.meets) {
        const QString stored = trimmedSpacesAndTabs(meet.name);
        if (stored.isEmpty())
            continue;
        const bool startsAlike = stored.size() <= wanted.size() ? wanted.startsWith(stored, Qt::CaseInsensitive)
                                                                : stored.startsWith(wanted, Qt::CaseInsensitive);
        if (startsAlike && calendar.isDateInSameDay(meet.startDate, startDate) &&
            (!endDate || calendar.isDateInSameDay(meet.endDate, *endDate)) && meet.course() == fileCourse)
            candidates.push_back(&meet);
    }
    if (candidates.empty())
        return nullptr;

    QSet<QUuid> teams;
    for (const QString& code : teamCodes) {
        const QString trimmed = trimmedSpacesAndTabs(code);
        for (const Team& team : db.teams) {
            if (!trimmed.isEmpty() && team.code.compare(trimmed, Qt::CaseInsensitive) == 0)
                teams.insert(team.id);
        }
    }
    if (teams.isEmpty())
        return nullptr;
    QSet<QUuid> meetsOfTeams;
    for (const SwimResult& swim : db.results) {
        if (swim.teamID && teams.contains(*swim.teamID))
            meetsOfTeams.insert(swim.meetID);
    }
    for (const MeetEntry& entry : db.entries) {
        if (entry.teamID && teams.contains(*entry.teamID))
            meetsOfTeams.insert(entry.meetID);
    }
    for (const Meet* meet : candidates) {
        if (meetsOfTeams.contains(meet->id))
            return meet;
    }
    return nullptr;
}

QUuid adoptImportedMeet(const QString& name, const std::optional<QDateTime>& startDate,
                        const std::optional<QDateTime>& endDate, const std::optional<QDateTime>& ageUpDate,
                        const QString& course, const QString& location, TeamDatabase& db,
                        const ImportOptions& options, ImportReport& report, const std::optional<QUuid>& presetID,
                        const QStringList& teamCodes)
{
    if (options.targetMeetID && hasRecordWithID(db.meets, *options.targetMeetID))
        return *options.targetMeetID;

    const QDateTime matchDate = startDate ? *startDate : QDateTime::currentDateTime();
    // An unnamed meet is looked for under the name it is stored with, so
    // that the same file imported again finds it.
    const QString meetName = name.isEmpty() ? QStringLiteral("Imported Meet") : name;
    if (const Meet* found = findImportedMeet(meetName, matchDate, endDate, course, teamCodes, db))
        return found->id;

    Meet meet;
    if (presetID && !hasRecordWithID(db.meets, *presetID))
        meet.id = *presetID;
    meet.name = meetName;
    meet.startDate = matchDate;
    meet.endDate = endDate ? *endDate : matchDate;
    meet.ageUpDate = ageUpDate;
    meet.courseMode.raw = importedCourseMode(course);
    meet.location = location;
    meet.lanes = db.preferences.defaultLanes;
    db.meets.append(meet);
    report.meetsAdded += 1;
    return meet.id;
}

QString storedNameOfWrittenMeet(const QString& fileName, const std::optional<QDateTime>& startDate, int width,
                                const TeamDatabase& db)
{
    if (fileName.isEmpty() || !startDate)
        return fileName;
    const GregorianCalendar& calendar = sharedGregorianCalendar();
    const Meet* written = nullptr;
    for (const Meet& meet : db.meets) {
        if (!calendar.isDateInSameDay(meet.startDate, *startDate))
            continue;
        if (meet.name.compare(fileName, Qt::CaseInsensitive) == 0)
            return fileName;
        if (!written && hy3TextField(meet.name, width).trimmed().compare(fileName, Qt::CaseInsensitive) == 0)
            written = &meet;
    }
    return written ? written->name : fileName;
}

bool orderImportedAgeGroup(qint64& lowAge, qint64& highAge, ImportReport& report)
{
    if (highAge >= lowAge)
        return false;
    const QString given = QStringLiteral("%1-%2").arg(lowAge).arg(highAge);
    highAge = lowAge >= 100 ? std::max<qint64>(lowAge, 999) : 109;
    const QString line = QStringLiteral("The age group %1 has its lowest age above its highest: stored as %2-%3.")
                             .arg(given)
                             .arg(lowAge)
                             .arg(highAge);
    if (!report.exceptions.contains(line))
        report.exceptions.append(line);
    return true;
}

std::optional<QUuid> adoptImportedEvent(const QUuid& meetID, const ImportedEvent& given, TeamDatabase& db,
                                        ImportReport& report)
{
    ImportedEvent ordered;
    const bool reordered = given.highAge < given.lowAge;
    if (reordered) {
        ordered = given;
        orderImportedAgeGroup(ordered.lowAge, ordered.highAge, report);
    }
    const ImportedEvent& event = reordered ? ordered : given;
    const qsizetype meetAt = meetPosition(db, meetID);
    if (meetAt < 0)
        return std::nullopt;
    Meet& meet = db.meets[meetAt];

    const bool diving = event.stroke == Stroke::diving;
    const qint64 distance = diving ? 0 : event.distance;
    const bool numbered = event.number > 0 || (event.numbered && event.number == 0);

    // By number and letter. A file may give two races one number (girls'
    // and boys' 50 free as event 1, or age groups told apart only by their
    // ages), so a numbered event is the stored one of that number and letter
    // that is the same race for the same swimmers; an event of the file's
    // gender is preferred to a mixed one. Any other stored event of the
    // number is a different race, and the file's race is added beside it.
    // One race's records may give it two age ranges, one within the other
    // (10-12 on some, 10 & over on others): an event of the exact ages is
    // preferred, then one whose ages nest with the file's, which then takes
    // the wider range. Ranges apart (9-10 and 11-12) are two races.
    MeetEvent* found = nullptr;
    int foundRank = 0; // 4 exact ages and gender, 3 exact ages and mixed, 2 and 1 nesting ages
    for (MeetEvent& e : meet.events) {
        if (e.kind != event.kind || e.number != event.number || e.letter != event.letter)
            continue;
        const bool sameRace = e.stroke == event.stroke && e.distance == distance && e.isRelay == event.isRelay;
        if (!sameRace)
            continue;
        if (numbered) {
            if (diving && !boardsAgree(event.diveBoard, e.diveBoard))
                continue;
            const bool exactAges = e.lowAge == event.lowAge && sameHighAge(e.highAge, event.highAge);
            if (!exactAges && !agesNest(e.lowAge, e.highAge, event.lowAge, event.highAge))
                continue;
            int rank = 0;
            if (e.gender == event.gender)
                rank = exactAges ? 4 : 2;
            else if (e.gender == Gender::mixed)
                rank = exactAges ? 3 : 1;
            if (rank > foundRank) {
                found = &e;
                foundRank = rank;
            }
        } else if (e.gender == event.gender) {
            found = &e;
            break;
        }
    }
    if (found && numbered && foundRank <= 2) {
        // A relay class of summed ages (100-119, 120-159) has a real top:
        // the event widens to the highest, in whatever order its classes
        // come.
        const bool summedAges = found->lowAge >= 100 && event.lowAge >= 100;
        found->lowAge = std::min(found->lowAge, event.lowAge);
        if (summedAges ? keptHighAge(event.highAge) > found->highAge
                       : openHighAge(event.highAge) > openHighAge(found->highAge))
            found->highAge = keptHighAge(event.highAge);
    }
    if (found) {
        if (found->isDiving()) {
            if (!found->diveBoard && event.diveBoard)
                found->diveBoard = event.diveBoard;
            if (found->numDives == 0 && event.numDives >= 1)
                found->numDives = event.numDives;
        }
        return found->id;
    }

    // By description, for an event without a number.
    if (!numbered && event.number == 0) {
        for (const MeetEvent& e : meet.events) {
            if (e.kind == event.kind && e.stroke == event.stroke && e.distance == distance &&
                e.gender == event.gender && e.isRelay == event.isRelay && e.lowAge == event.lowAge &&
                sameHighAge(e.highAge, event.highAge) && (!diving || boardsAgree(event.diveBoard, e.diveBoard)))
                return e.id;
        }
    }

    MeetEvent e;
    e.kind = event.kind;
    e.number = event.number;
    if (!numbered && event.number == 0) {
        qint64 highest = 0;
        bool any = false;
        for (const MeetEvent& other : meet.events) {
            if (other.kind == event.kind) {
                highest = any ? std::max(highest, other.number) : other.number;
                any = true;
            }
        }
        e.number = any && highest < std::numeric_limits<qint64>::max() ? highest + 1 : 1;
    }
    e.letter = event.letter;
    e.gender = event.gender;
    e.isRelay = event.isRelay;
    e.stroke = event.stroke;
    e.distance = distance;
    e.lowAge = event.lowAge;
    e.highAge = keptHighAge(event.highAge);
    e.session = event.session;
    e.fee = event.fee;
    e.numDives = event.numDives;
    e.rounds = event.rounds;
    e.division.clear();
    e.qualifying = QualifyingTimes{};
    e.maxEntriesPerTeam = 0;
    e.diveBoard = diving ? event.diveBoard : std::nullopt;
    e.genderDesignation = event.genderDesignation;
    meet.events.push_back(e);
    report.eventsAdded += 1;
    return e.id;
}

} // namespace qvl
