#include "io/dsv_entries_import.h"

#include "formats/dsv/dsv_club_codes.h"
#include "formats/dsv/dsv_format.h"
#include "formats/dsv/dsv_lookups.h"
#include "io/athlete_matching.h"
#include "model/dates.h"
#include "model/pluralized_count.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace qvl::DSVEntriesImport {

namespace {

const QString dot = QStringLiteral(" \u00b7 ");

ImportOptions matchingOptions()
{
    ImportOptions options;
    options.matchOnRegistrationID = true;
    options.birthYearOnly = true;
    return options;
}

// The athlete with its names folded, so the matcher's lower-cased keys
// compare without case and diacritics.
Athlete folded(const Athlete& athlete)
{
    Athlete copy = athlete;
    copy.lastName = dsv::foldedText(athlete.lastName);
    copy.firstName = dsv::foldedText(athlete.firstName);
    copy.preferredName = dsv::foldedText(athlete.preferredName);
    return copy;
}

std::optional<QDateTime> birthDateFor(qint64 year)
{
    if (year < 1)
        return std::nullopt;
    return sharedGregorianCalendar().date(year, 1, 1, 12);
}

ImportedAthlete importedAthlete(const QString& last, const QString& first, Gender gender, qint64 dsvID,
                                qint64 birthYear, const std::optional<QUuid>& teamID)
{
    ImportedAthlete a;
    a.lastName = dsv::foldedText(last);
    a.firstName = dsv::foldedText(first);
    a.gender = gender;
    a.registrationID = dsvID >= 1 ? QString::number(dsvID) : QString();
    a.birthDate = birthDateFor(birthYear);
    a.teamID = teamID;
    return a;
}

Gender otherGender(Gender g)
{
    return g == Gender::female ? Gender::male : Gender::female;
}

QString eventCaption(qint64 number, const dsv::Document& document)
{
    QString caption = QStringLiteral("Event ") + QString::number(number);
    if (const std::optional<dsv::Event> e = dsv::firstRoundEvent(document, number))
        caption += QStringLiteral(" (") + dsv::eventLabel(*e) + u')';
    return caption;
}

QString personName(qint64 id, const dsv::Document& document)
{
    if (const std::optional<dsv::Person> p = dsv::person(document, id))
        return p->name;
    return u'#' + QString::number(id);
}

Course entryCourse(const dsv::Document& document, const Meet& meet)
{
    const QString pool = dsv::trimBlanks(document.poolLength);
    if (pool == u"50")
        return Course::lcm;
    if (pool == u"25")
        return Course::scm;
    return courseFromCode(meet.courseMode.raw.left(1));
}

// Present, above 0 and finite: rounded to hundredths, halves away from zero.
std::optional<double> seedTime(const std::optional<double>& time)
{
    if (!time || !std::isfinite(*time) || *time <= 0)
        return std::nullopt;
    return std::round(*time * 100) / 100;
}

void setSeed(MeetEntry& entry, const std::optional<double>& seed, Course course)
{
    if (!seed)
        return;
    entry.customTime = seed;
    entry.customCourse = course;
}

QString relayLetter(qint64 teamNumber)
{
    if (teamNumber < 1 || teamNumber > 26)
        return QStringLiteral("A");
    return QString(QChar(char16_t(u'A' + teamNumber - 1)));
}

// The letter each relay entry of the list is entered under. A club's relay
// takes the letter of its team number; a club that numbers several relays of
// one event alike (a masters club's relay 1 in each class of summed ages) has
// one entry per letter, so each further relay of that number takes the next
// letter up (from Z round to A) that no team number of the event names,
// rather than overwriting the first relay's swimmers. The list's order
// decides, so a second import of it finds every relay under its letter.
struct RelayLetters {
    std::vector<QString> letters; // by relay start; empty for a start of no team
    QStringList notes;
};

RelayLetters relayLetters(const dsv::Document& document)
{
    RelayLetters out;
    out.letters.resize(document.relayStarts.size());
    QHash<qint64, QSet<QString>> named; // by event: the letters team numbers give
    for (const dsv::RelayStart& start : document.relayStarts) {
        if (const std::optional<dsv::RelayTeam> team = dsv::relayTeam(document, start.relay))
            named[start.event].insert(relayLetter(team->teamNumber));
    }
    QHash<qint64, QSet<QString>> taken;              // by event: the letters given so far
    QHash<QPair<qint64, qint64>, QString> givenTo; // by (event, relay)
    for (size_t i = 0; i < document.relayStarts.size(); ++i) {
        const dsv::RelayStart& start = document.relayStarts[i];
        const std::optional<dsv::RelayTeam> team = dsv::relayTeam(document, start.relay);
        if (!team)
            continue;
        if (const auto given = givenTo.constFind({start.event, start.relay}); given != givenTo.constEnd()) {
            out.letters[i] = *given;
            continue;
        }
        QString letter = relayLetter(team->teamNumber);
        QSet<QString>& inEvent = taken[start.event];
        if (inEvent.contains(letter)) {
            const int own = letter.front().unicode() - u'A';
            for (int step = 1; step < 26; ++step) {
                const QString free(QChar(char16_t(u'A' + (own + step) % 26)));
                if (!inEvent.contains(free) && !named.value(start.event).contains(free)) {
                    out.notes.append(eventCaption(start.event, document) + QStringLiteral(": a further relay numbered ") +
                                     QString::number(std::max<qint64>(team->teamNumber, 1)) +
                                     QStringLiteral(" is entered as relay ") + free);
                    letter = free;
                    break;
                }
            }
        }
        inEvent.insert(letter);
        givenTo.insert({start.event, start.relay}, letter);
        out.letters[i] = letter;
    }
    return out;
}

bool isTeamCandidate(const Athlete& a, const QUuid& teamID)
{
    return !a.teamID || a.teamID == teamID || a.team2ID == teamID || a.team3ID == teamID;
}

MeetEntry newEntry(const QUuid& meetID, const std::optional<QUuid>& teamID)
{
    MeetEntry e;
    e.id = QUuid::createUuid();
    e.meetID = meetID;
    e.teamID = teamID;
    e.relayLetter = QStringLiteral("A");
    return e;
}

std::optional<MeetEvent> firstOrNone(const std::vector<MeetEvent>& events)
{
    return events.empty() ? std::nullopt : std::optional<MeetEvent>(events.front());
}

// Steps shared by individual and relay starts: the entry events of the
// number and kind whose distance and stroke agree with the list's event.
std::vector<MeetEvent> eventCandidates(const std::optional<dsv::Event>& listEvent, qint64 number, bool isRelay,
                                       const std::vector<MeetEvent>& events)
{
    std::vector<MeetEvent> candidates;
    for (const MeetEvent& e : events) {
        if (e.kind == EventKind::entry && e.number == number && e.isRelay == isRelay && e.stroke != Stroke::diving)
            candidates.push_back(e);
    }
    if (listEvent) {
        const qint64 total = listEvent->distance * std::max<qint64>(listEvent->swimmers, 1);
        const std::optional<Stroke> s = stroke(listEvent->stroke);
        std::erase_if(candidates, [&](const MeetEvent& e) { return e.distance != total || (s && e.stroke != *s); });
    }
    return candidates;
}

std::optional<Gender> listGender(const std::optional<dsv::Event>& listEvent)
{
    if (!listEvent)
        return std::nullopt;
    const std::optional<Gender> g = gender(listEvent->gender);
    return g == Gender::male || g == Gender::female ? g : std::nullopt;
}

std::vector<MeetEvent> narrowedByGender(const std::vector<MeetEvent>& candidates,
                                        const std::optional<dsv::Event>& listEvent,
                                        std::optional<Gender> fallback)
{
    std::vector<MeetEvent> narrowed;
    if (const std::optional<Gender> g = listGender(listEvent)) {
        narrowed = eventsWithGender(g, candidates);
        if (narrowed.empty())
            narrowed = eventsWithGender(Gender::mixed, candidates);
    } else {
        narrowed = eventsWithGender(Gender::mixed, candidates);
        if (narrowed.empty() && fallback)
            narrowed = eventsWithGender(fallback, candidates);
    }
    return narrowed.empty() ? candidates : narrowed;
}

std::optional<MeetEvent> matchRelayEvent(const std::optional<dsv::Event>& listEvent, qint64 number,
                                         const std::vector<MeetEvent>& events)
{
    const std::vector<MeetEvent> candidates = eventCandidates(listEvent, number, true, events);
    if (candidates.size() <= 1)
        return firstOrNone(candidates);
    return firstOrNone(narrowedByGender(candidates, listEvent, std::nullopt));
}

// Legs at the list's positions (1 to 8), at least four.
RelayLegs listedLegs(const dsv::Document& document, const dsv::RelayStart& start,
                     const QHash<qint64, QUuid>& athleteByPerson)
{
    RelayLegs legs;
    for (const dsv::RelayMember& m : document.relayMembers) {
        if (m.relay != start.relay || m.event != start.event || m.position < 1 || m.position > 8)
            continue;
        const size_t needed = std::max<size_t>(4, size_t(m.position));
        if (legs.size() < needed)
            legs.resize(needed);
        const auto it = athleteByPerson.constFind(m.person);
        legs[size_t(m.position - 1)] = it == athleteByPerson.constEnd() ? std::nullopt
                                                                        : std::optional<QUuid>(it.value());
    }
    return legs;
}

bool namesAnAthlete(RelayLegs::const_iterator from, RelayLegs::const_iterator to)
{
    return std::any_of(from, to, [](const std::optional<QUuid>& leg) { return leg.has_value(); });
}

// The list's first four legs; beyond them the list's own when it names
// anyone there, else the entry's, less those now among the first four.
RelayLegs mergedLegs(const RelayLegs& current, const RelayLegs& listed)
{
    RelayLegs result(listed.begin(), listed.begin() + std::min<size_t>(4, listed.size()));
    result.resize(4);
    if (listed.size() > 4 && namesAnAthlete(listed.begin() + 4, listed.end())) {
        result.insert(result.end(), listed.begin() + 4, listed.end());
    } else if (current.size() > 4) {
        for (auto it = current.begin() + 4; it != current.end(); ++it) {
            if (*it && std::find(result.begin(), result.begin() + 4, *it) != result.begin() + 4)
                continue;
            result.push_back(*it);
        }
    }
    while (result.size() > 4 && !result.back())
        result.pop_back();
    return result;
}

} // namespace

QString clubLabel(const dsv::Document& document)
{
    if (document.clubs.empty())
        return {};
    const dsv::Club& club = document.clubs.front();
    return club.number >= 1 ? club.name + QStringLiteral(" (") + QString::number(club.number) + u')' : club.name;
}

QString contentsText(const dsv::Document& document)
{
    const auto count = [](qsizetype n, const char* one, const char* many) {
        return QString::number(n) + u' ' + QLatin1String(n == 1 ? one : many);
    };
    return pluralizedCount(qint64(document.persons.size()), QStringLiteral("swimmer")) + dot +
           count(qsizetype(document.starts.size()), "individual entry", "individual entries") + dot +
           count(qsizetype(document.relayStarts.size()), "relay entry", "relay entries");
}

std::optional<Team> matchingTeam(const dsv::Document& document, const TeamDatabase& db)
{
    if (document.clubs.empty())
        return std::nullopt;
    std::vector<dsv::TeamReference> references;
    for (const Team& team : db.teams)
        references.push_back({team.code, team.name, DSVEntriesExport::clubNumber({team.code, team.divisionCode})});
    const std::optional<QString> code = dsv::matchingTeamCode(document.clubs.front(), references);
    if (!code)
        return std::nullopt;
    for (const Team& team : db.teams) {
        if (team.code == *code)
            return team;
    }
    return std::nullopt;
}

std::optional<Stroke> stroke(const QString& dsvCode)
{
    const QString code = dsvCode.toUpper();
    if (code == u"F")
        return Stroke::free;
    if (code == u"R")
        return Stroke::back;
    if (code == u"B")
        return Stroke::breast;
    if (code == u"S")
        return Stroke::fly;
    if (code == u"L")
        return Stroke::im;
    return std::nullopt;
}

std::optional<Gender> gender(const QString& dsvCode)
{
    const QString code = dsvCode.toUpper();
    if (code == u"W")
        return Gender::female;
    if (code == u"M")
        return Gender::male;
    if (code == u"X")
        return Gender::mixed;
    return std::nullopt;
}

namespace {

// The matcher's tables over the candidates, names folded, built once for
// every swimmer looked up among them.
AthleteMatchIndex foldedIndex(const std::vector<Athlete>& candidates)
{
    TeamDatabase db;
    for (const Athlete& a : candidates)
        db.athletes.append(folded(a));
    return buildAthleteMatchIndex(db);
}

std::optional<qsizetype> findInIndex(const QString& name, qint64 birthYear, qint64 dsvID,
                                     std::optional<Gender> genderHint, const std::vector<Athlete>& candidates,
                                     const AthleteMatchIndex& index)
{
    const auto [last, first] = dsv::splitName(name);
    if (candidates.empty() || (dsvID < 1 && last.isEmpty()))
        return std::nullopt;
    const std::vector<Gender> genders =
        genderHint ? std::vector<Gender>{*genderHint} : std::vector<Gender>{Gender::male, Gender::female};
    for (Gender g : genders) {
        const std::optional<QUuid> id = matchImportedAthlete(
            importedAthlete(last, first, g, dsvID, birthYear, std::nullopt), matchingOptions(), index);
        if (!id)
            continue;
        for (size_t i = 0; i < candidates.size(); ++i) {
            if (candidates[i].id == *id)
                return qsizetype(i);
        }
    }
    return std::nullopt;
}

} // namespace

std::optional<qsizetype> findAthlete(const QString& name, qint64 birthYear, qint64 dsvID,
                                     std::optional<Gender> genderHint, const std::vector<Athlete>& candidates)
{
    if (candidates.empty())
        return std::nullopt;
    return findInIndex(name, birthYear, dsvID, genderHint, candidates, foldedIndex(candidates));
}

qint64 markDiverseSwimmers(const dsv::Document& source, TeamDatabase& db, const std::optional<QSet<QUuid>>& teamIDs)
{
    const dsv::Document document = dsv::withoutMadeUpIDs(source);
    struct Swimmer {
        QString name;
        qint64 birthYear = 0;
        qint64 dsvID = 0;
        QString gender; // the first record's
        bool diverse = false;
    };
    std::vector<Swimmer> swimmers;
    QHash<QString, size_t> byKey;
    const auto take = [&](const QString& rawGender, const QString& name, qint64 birthYear, qint64 dsvID) {
        const QString g = dsv::trimBlanks(rawGender).toUpper();
        if ((g != u"M" && g != u"W" && g != u"D") || dsv::trimBlanks(name).isEmpty())
            return;
        const QString key = dsv::swimmerKey(name, birthYear, dsvID);
        auto it = byKey.constFind(key);
        if (it == byKey.constEnd()) {
            it = byKey.insert(key, swimmers.size());
            swimmers.push_back({name, birthYear, dsvID, g, false});
        }
        if (g == u"D")
            swimmers[it.value()].diverse = true;
    };
    for (const dsv::Person& p : document.persons)
        take(p.gender, p.name, p.birthYear, p.dsvID);
    for (const dsv::Result& r : document.results)
        take(r.gender, r.name, r.birthYear, r.dsvID);
    for (const dsv::RelayMember& m : document.relayMembers)
        take(m.gender, m.name, m.birthYear, m.dsvID);
    if (swimmers.empty())
        return 0;

    std::vector<Athlete> candidates;
    for (const Athlete& a : db.athletes) {
        const bool onTeam = !teamIDs || std::any_of(teamIDs->begin(), teamIDs->end(), [&](const QUuid& t) {
                                return a.teamID == t || a.team2ID == t || a.team3ID == t;
                            });
        if (onTeam)
            candidates.push_back(a);
    }
    const AthleteMatchIndex index = foldedIndex(candidates);
    QHash<QUuid, std::optional<bool>> marks;
    for (const Swimmer& s : swimmers) {
        const std::optional<Gender> hint = s.gender == u"M"   ? std::optional<Gender>(Gender::male)
                                           : s.gender == u"W" ? std::optional<Gender>(Gender::female)
                                                              : std::nullopt;
        const std::optional<qsizetype> found = findInIndex(s.name, s.birthYear, s.dsvID, hint, candidates, index);
        if (!found)
            continue;
        const QUuid id = candidates[size_t(*found)].id;
        marks.insert(id, s.diverse ? std::optional<bool>(true) : std::nullopt);
    }
    qint64 changed = 0;
    for (Athlete& a : db.athletes) {
        const auto it = marks.constFind(a.id);
        if (it == marks.constEnd() || a.dsvGenderD == it.value())
            continue;
        a.dsvGenderD = it.value();
        changed += 1;
    }
    return changed;
}

std::vector<MeetEvent> eventsWithGender(std::optional<Gender> gender, const std::vector<MeetEvent>& events)
{
    std::vector<MeetEvent> kept;
    if (!gender)
        return kept;
    for (const MeetEvent& e : events) {
        if (e.gender == *gender)
            kept.push_back(e);
    }
    return kept;
}

std::optional<MeetEvent> matchEvent(const std::optional<dsv::Event>& listEvent, qint64 number, bool isRelay,
                                    Gender fallbackGender, qint64 age, const std::vector<MeetEvent>& events)
{
    const std::vector<MeetEvent> candidates = eventCandidates(listEvent, number, isRelay, events);
    if (candidates.size() <= 1)
        return firstOrNone(candidates);
    const std::vector<MeetEvent> narrowed = narrowedByGender(candidates, listEvent, fallbackGender);
    for (const MeetEvent& e : narrowed) {
        if (e.lowAge <= age && age <= e.highAge)
            return e;
    }
    return narrowed.front();
}

Outcome apply(const dsv::Document& source, const QUuid& meetID, const QUuid& teamID, bool updateExisting,
              TeamDatabase& db)
{
    const auto meetIt = std::find_if(db.meets.begin(), db.meets.end(), [&](const Meet& m) { return m.id == meetID; });
    const auto teamIt = std::find_if(db.teams.begin(), db.teams.end(), [&](const Team& t) { return t.id == teamID; });
    // The sheet offers only teams and meets of the database; anything else
    // is a caller's fault and changes nothing.
    Q_ASSERT_X(meetIt != db.meets.end() && teamIt != db.teams.end(), "DSVEntriesImport::apply",
               "unknown meet or team");
    if (meetIt == db.meets.end() || teamIt == db.teams.end())
        return Outcome{};

    // 1. Preparation.
    const dsv::Document document = dsv::withoutMadeUpIDs(source);
    Outcome outcome;
    if (const std::optional<QString> note = dsv::madeUpIDNote(source))
        outcome.notes.append(*note);
    outcome.teamCode = teamIt->code;
    const Meet meet = *meetIt;

    // 2. Matching tables over the team's athletes (and those of no team),
    // names folded.
    TeamDatabase candidates;
    for (const Athlete& a : db.athletes) {
        if (isTeamCandidate(a, teamID))
            candidates.athletes.append(folded(a));
    }
    // The tables hold the athletes as they were before this list: each row
    // of a list is a swimmer of its own, so what a row matches must not
    // depend on the athletes earlier rows added, nor on an athlete an earlier
    // row already took.
    const AthleteMatchIndex index = buildAthleteMatchIndex(candidates);
    const ImportOptions options = matchingOptions();
    const Course course = entryCourse(document, meet);
    QHash<qint64, QUuid> athleteByPerson;
    // The athletes rows of this list took, with the row that took each.
    QHash<QUuid, QString> claimed;
    QHash<QString, QUuid> rowsByRegistration;
    QHash<QString, QUuid> rowsByIdentity;
    const auto hasNamesake = [&](const QString& last, const QString& first, Gender gender) {
        const QString foldedLast = dsv::foldedText(last);
        const QString foldedFirst = dsv::foldedText(first);
        return std::any_of(candidates.athletes.cbegin(), candidates.athletes.cend(), [&](const Athlete& a) {
            return a.gender == gender && a.lastName.compare(foldedLast, Qt::CaseInsensitive) == 0
                && a.firstName.compare(foldedFirst, Qt::CaseInsensitive) == 0;
        });
    };
    // Athletes the matcher cannot tell apart (same folded names, gender and
    // birth year, registration numbers that agree) are taken in database
    // order, each by one row: a list naming such twins made them on its first
    // import, and finds each again on the next instead of adding another.
    const auto firstUnclaimedTwin = [&](const QString& last, const QString& first, Gender gender,
                                        const std::optional<QDateTime>& born,
                                        const QString& registration) -> std::optional<QUuid> {
        const QString foldedLast = dsv::foldedText(last);
        const QString foldedFirst = dsv::foldedText(first);
        for (const Athlete& a : candidates.athletes) {
            if (a.gender != gender || claimed.contains(a.id)
                || (born ? !birthDatesMatch(a.birthDate, *born, true) : a.birthDate.has_value())
                || (!registration.isEmpty() && !a.registrationID.trimmed().isEmpty()
                    && a.registrationID.trimmed() != registration)
                || a.lastName.compare(foldedLast, Qt::CaseInsensitive) != 0
                || a.firstName.compare(foldedFirst, Qt::CaseInsensitive) != 0)
                continue;
            return a.id;
        }
        return std::nullopt;
    };

    // 3. Swimmers.
    QStringList problems;
    for (const dsv::Person& person : document.persons) {
        // The list's own number names its swimmer: a second row under a
        // number already read is that swimmer again, not another one.
        if (athleteByPerson.contains(person.id))
            continue;
        std::vector<qint64> events;
        for (const dsv::Start& s : document.starts) {
            if (s.person == person.id)
                events.push_back(s.event);
        }
        for (const dsv::RelayMember& m : document.relayMembers) {
            if (m.person == person.id)
                events.push_back(m.event);
        }
        Gender g = dsv::swimmerGenderLetter(person, events, document) == u"F" ? Gender::female : Gender::male;
        const auto [last, first] = dsv::splitName(person.name);
        const std::optional<QDateTime> born = birthDateFor(person.birthYear);
        const QString code = dsv::trimBlanks(person.gender).toUpper();
        const QString registration = person.dsvID >= 1 ? QString::number(person.dsvID) : QString();
        // A row repeating an earlier row word for word is that row's swimmer,
        // whichever athlete that row took or added.
        const QString identity = QStringList{dsv::foldedText(last).toLower(), dsv::foldedText(first).toLower(), code,
                                             QString::number(person.birthYear), registration}
                                     .join(QLatin1Char('|'));
        // A registration number with its last name names one swimmer: rows
        // that share both are that swimmer, whichever row added or took the
        // athlete first, and so is an athlete there before the list under
        // both, whatever its gender (the matcher's registration key includes
        // the gender, so a row whose gender field disagrees would otherwise
        // find another athlete, or none, on the next import).
        const QString registrationKey = registration.isEmpty()
            ? QString()
            : registration + QLatin1Char('|') + dsv::foldedText(last).toLower();
        const auto registeredAs = [&](const QUuid& id) {
            if (registrationKey.isEmpty())
                return false;
            for (const Athlete& a : db.athletes) {
                if (a.id == id)
                    return a.registrationID.trimmed() + QLatin1Char('|') + dsv::foldedText(a.lastName).toLower()
                        == registrationKey;
            }
            return false;
        };
        const auto sameRow = rowsByIdentity.constFind(identity);
        const bool repeated = sameRow != rowsByIdentity.cend();
        std::optional<QUuid> found;
        if (repeated)
            found = *sameRow;
        if (!found && !registrationKey.isEmpty())
            if (const auto same = rowsByRegistration.constFind(registrationKey); same != rowsByRegistration.cend())
                found = *same;
        if (!found && !registrationKey.isEmpty()) {
            for (const Athlete& a : candidates.athletes) {
                if (a.registrationID.trimmed() + QLatin1Char('|') + dsv::foldedText(a.lastName).toLower()
                    == registrationKey) {
                    found = a.id;
                    break;
                }
            }
        }
        const bool byRegistration = found && !repeated;
        if (!found && code != u"M" && code != u"W") {
            found = matchImportedAthlete(importedAthlete(last, first, g, person.dsvID, person.birthYear, teamID),
                                         options, index);
            // The other gender only when this one has no namesake at all: a
            // name the matcher finds twice in this gender is one of those
            // twins, not the one athlete of that name in the other gender.
            if (!found && !hasNamesake(last, first, g)) {
                found = matchImportedAthlete(
                    importedAthlete(last, first, otherGender(g), person.dsvID, person.birthYear, teamID), options,
                    index);
                if (found)
                    g = otherGender(g);
            }
        } else if (!found) {
            found = matchImportedAthlete(importedAthlete(last, first, g, person.dsvID, person.birthYear, teamID),
                                         options, index);
        }
        // An athlete an earlier, different row took is not this row's,
        // unless the registration number says so.
        if (!repeated && !byRegistration && found && claimed.contains(*found) && claimed.value(*found) != identity
            && !registeredAs(*found))
            found.reset();
        if (!found && !last.isEmpty()) {
            found = firstUnclaimedTwin(last, first, g, born, registration);
            if (!found && code != u"M" && code != u"W"
                && (found = firstUnclaimedTwin(last, first, otherGender(g), born, registration)))
                g = otherGender(g);
        }
        if (found) {
            // Each athlete of the database counts once, however many rows
            // name it; one this file added is never "matched" (it is claimed
            // from the row that added it).
            if (!claimed.contains(*found)) {
                claimed.insert(*found, identity);
                outcome.swimmersMatched += 1;
            }
            for (Athlete& a : db.athletes) {
                if (a.id != *found)
                    continue;
                if (a.registrationID.isEmpty() && !registration.isEmpty())
                    a.registrationID = registration;
                if (!a.birthDate && born)
                    a.birthDate = born;
                if (!a.teamID)
                    a.teamID = teamID;
                break;
            }
        } else if (last.isEmpty()) {
            problems.append(QStringLiteral("Athlete not on roster: ") + last + QStringLiteral(", ") + first +
                            QStringLiteral(" (") + (g == Gender::female ? u'F' : u'M') + u')');
        } else {
            Athlete a;
            a.lastName = last;
            a.firstName = first;
            a.middleName.clear();
            a.preferredName.clear();
            a.gender = g;
            a.registrationID = registration;
            a.birthDate = born;
            a.age = importedAthleteAge(born, 0, db.preferences, QDateTime::currentDateTime());
            a.schoolYear.clear();
            a.teamID = teamID;
            db.athletes.append(a);
            outcome.swimmersAdded += 1;
            found = a.id;
            claimed.insert(a.id, identity);
        }
        if (found) {
            athleteByPerson.insert(person.id, *found);
            if (!repeated)
                rowsByIdentity.insert(identity, *found);
            if (!registrationKey.isEmpty() && !rowsByRegistration.contains(registrationKey))
                rowsByRegistration.insert(registrationKey, *found);
        }
    }
    outcome.notes.append(problems);

    const auto athleteWithID = [&](const QUuid& id) -> const Athlete* {
        for (const Athlete& a : db.athletes) {
            if (a.id == id)
                return &a;
        }
        return nullptr;
    };
    const QDateTime ageDay = meet.ageUpDate.value_or(meet.startDate);

    // 4. Individual entries.
    for (const dsv::Start& start : document.starts) {
        const auto athleteID = athleteByPerson.constFind(start.person);
        if (athleteID == athleteByPerson.constEnd())
            continue;
        const Athlete* athlete = athleteWithID(athleteID.value());
        if (!athlete)
            continue;
        const std::optional<MeetEvent> event =
            matchEvent(dsv::firstRoundEvent(document, start.event), start.event, false, athlete->gender,
                       athlete->ageOn(ageDay), meet.events);
        if (!event) {
            outcome.notes.append(eventCaption(start.event, document) + QStringLiteral(" isn't in the meet: ") +
                                 personName(start.person, document) + QStringLiteral("'s entry not imported"));
            continue;
        }
        const std::optional<double> seed = seedTime(start.time);
        auto existing = std::find_if(db.entries.begin(), db.entries.end(), [&](const MeetEntry& e) {
            return e.meetID == meet.id && e.athleteID == athleteID.value() && e.eventID == event->id && !e.isRelay;
        });
        if (existing != db.entries.end()) {
            if (!updateExisting) {
                outcome.unchanged += 1;
                continue;
            }
            const MeetEntry before = *existing;
            setSeed(*existing, seed, course);
            if (!existing->teamID)
                existing->teamID = teamID;
            (*existing == before ? outcome.unchanged : outcome.updated) += 1;
            continue;
        }
        MeetEntry entry = newEntry(meet.id, teamID);
        entry.eventID = event->id;
        entry.athleteID = athleteID.value();
        setSeed(entry, seed, course);
        db.entries.append(entry);
        outcome.individual += 1;
    }

    // 5. Relay entries.
    const RelayLetters letters = relayLetters(document);
    outcome.notes.append(letters.notes);
    for (size_t i = 0; i < document.relayStarts.size(); ++i) {
        const dsv::RelayStart& start = document.relayStarts[i];
        const std::optional<dsv::RelayTeam> team = dsv::relayTeam(document, start.relay);
        if (!team)
            continue;
        const QString& letter = letters.letters[i];
        const std::optional<MeetEvent> event =
            matchRelayEvent(dsv::firstRoundEvent(document, start.event), start.event, meet.events);
        if (!event) {
            outcome.notes.append(eventCaption(start.event, document) + QStringLiteral(" isn't in the meet: relay ") +
                                 letter + QStringLiteral(" not imported"));
            continue;
        }
        const RelayLegs legs = listedLegs(document, start, athleteByPerson);
        const std::optional<double> seed = seedTime(start.time);
        auto existing = std::find_if(db.entries.begin(), db.entries.end(), [&](const MeetEntry& e) {
            return e.meetID == meet.id && e.isRelay && e.teamID == teamID && e.eventID == event->id &&
                   e.relayLetter == letter;
        });
        if (existing == db.entries.end()) {
            MeetEntry entry = newEntry(meet.id, teamID);
            entry.eventID = event->id;
            entry.isRelay = true;
            entry.relayLetter = letter;
            entry.relayLegs = legs;
            setSeed(entry, seed, course);
            db.entries.append(entry);
            outcome.relays += 1;
            continue;
        }
        if (!updateExisting) {
            outcome.unchanged += 1;
            continue;
        }
        const MeetEntry before = *existing;
        setSeed(*existing, seed, course);
        if (namesAnAthlete(legs.begin(), legs.end())) {
            const RelayLegs merged = mergedLegs(existing->relayLegs, legs);
            if (merged != existing->relayLegs) {
                existing->relayLegs = merged;
                existing->relayLegSplits.reset();
            }
        }
        (*existing == before ? outcome.unchanged : outcome.updated) += 1;
    }

    // 6. Swimmers listed for relays only.
    QSet<qint64> named;
    for (const dsv::Start& s : document.starts)
        named.insert(s.person);
    for (const dsv::RelayMember& m : document.relayMembers)
        named.insert(m.person);
    for (const dsv::Person& person : document.persons) {
        const auto athleteID = athleteByPerson.constFind(person.id);
        if (named.contains(person.id) || athleteID == athleteByPerson.constEnd())
            continue;
        const bool there = std::any_of(db.entries.begin(), db.entries.end(), [&](const MeetEntry& e) {
            return e.meetID == meet.id && e.athleteID == athleteID.value() && e.isRelayOnly;
        });
        if (there) {
            outcome.unchanged += 1;
            continue;
        }
        MeetEntry entry = newEntry(meet.id, teamID);
        entry.athleteID = athleteID.value();
        entry.isRelayOnly = true;
        db.entries.append(entry);
        outcome.relayOnly += 1;
    }

    // 7. Swimmers of gender D, among the team's athletes.
    markDiverseSwimmers(document, db, QSet<QUuid>{teamID});
    return outcome;
}

QString summaryText(const Outcome& o)
{
    QStringList parts{QString::number(o.individual) + QStringLiteral(" individual"),
                      pluralizedCount(o.relays, QStringLiteral("relay"))};
    if (o.relayOnly >= 1)
        parts.append(QString::number(o.relayOnly) + QStringLiteral(" relay only"));
    if (o.updated >= 1)
        parts.append(QString::number(o.updated) + QStringLiteral(" updated"));
    if (o.unchanged >= 1)
        parts.append(QString::number(o.unchanged) + QStringLiteral(" already there"));
    QString swimmers = pluralizedCount(o.swimmersAdded + o.swimmersMatched, QStringLiteral("swimmer"));
    if (o.swimmersAdded >= 1)
        swimmers += QStringLiteral(" (") + QString::number(o.swimmersAdded) + QStringLiteral(" new)");
    parts.append(swimmers);
    return QStringLiteral("Entries for ") + o.teamCode + QStringLiteral(": ") + parts.join(dot);
}

} // namespace qvl::DSVEntriesImport
