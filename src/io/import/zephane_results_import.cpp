// Importing the results of a Zephane meet document: each swim with its
// swimmer or relay, its legs, dives and splits, and its course and day.

#include "io/import/zephane_import_run.h"

#include "analysis/athlete_ages.h"
#include "formats/sibling/zk_event_codes.h"
#include "io/athlete_matching.h"
#include "io/export_actions.h"
#include "io/import_adoption.h"
#include "io/import_lookup.h"
#include "io/import/import_file_reading.h"
#include "io/swim_import.h"
#include "model/text_fields.h"
#include "platform/error.h"
#include "store/backups/zip_archive_reader.h"
#include "model/round_titles.h"
#include "model/swim_time.h"

#include <QFileInfo>
#include <QSet>

#include <cmath>
#include <map>
#include <tuple>

namespace qvl {

namespace zephane_results_import {
namespace {

// Brings document values to the two decimals shown for times and points: 58.2149 becomes 58.21.
double roundedToHundredths(double t)
{
    return std::round(t * 100.0) / 100.0;
}

// Codes are matched exactly, case included, and a missing status counts as official. Any other
// text is judged by the result itself: a positive time or a dive is ok, and a swim without a time
// is a no-show.
ResultStatus documentStatus(const std::optional<QString>& status, double time, bool diving)
{
    const QString s = status.value_or(QStringLiteral("official"));
    if (s == QLatin1String("DQ"))
        return ResultStatus::dq;
    if (s == QLatin1String("NS"))
        return ResultStatus::ns;
    if (s == QLatin1String("DNF"))
        return ResultStatus::dnf;
    // Our own documents keep a declared false start apart from a
    // disqualification.
    if (s == QLatin1String("DFS"))
        return ResultStatus::dfs;
    if (s == QLatin1String("SCR"))
        return ResultStatus::scratch;
    return (time > 0 || diving) ? ResultStatus::ok : ResultStatus::ns;
}

} // namespace
} // namespace zephane_results_import

namespace zephane_import_run {

// Goes over the results twice: first to learn which relays cannot be told apart, then to build and
// file each swim. Expects the roster pass to have filled the athlete, team, leg and exhibition
// tables.
void ZephaneImport::importResults()
{
    // Built once and handed to every addImportedSwim call below.
    SwimImportIndex swims = buildSwimImportIndex(db_);
    const Meet* meetRecord = findMeet(db_, meetID_);
    if (!meetRecord)
        return;
    // A copy, because teams, athletes and swims are added to the database while this loop still
    // needs the meet's course and dates.
    const Meet meet = *meetRecord;
    {
        // The whole document is read before any swim is filed. Otherwise the first of two relays
        // sharing a key would already have taken the legs when the second turned up.
        QSet<QString> seen;
        for (size_t i = 0; i < events_.size(); ++i) {
            // A swim-off is read with its parent's race, the same choice as in the main loop, so
            // both build equal relay keys.
            const MeetEvent race = raceAt(qint64(i));
            if (!race.isRelay)
                continue;
            for (const ZKResult& r : events_[i].results.value_or(std::vector<ZKResult>{})) {
                const QString abbr = r.relayTeamAbbr && !r.relayTeamAbbr->isEmpty() ? *r.relayTeamAbbr
                                                                                    : orEmpty(r.athleteTeamAbbr);
                const QString letter = letterOf(r.relayTeamLetter);
                const std::pair<qint64, qint64> ages = zkSwimAges(r, race);
                const QString key = relayKey(qint64(i), abbr, letter, ages, r.relayNumber) + bar + orEmpty(r.round).toLower();
                if (seen.contains(key))
                    sharedRelayKeys_.insert(key);
                seen.insert(key);
                // Collects the distinct age groups over all rounds of one event, team and letter.
                // Two or more of them later keep a relay from borrowing the lineup of a meet
                // entry.
                relayAgeGroups_[QString::number(i) + bar + abbr.toUpper() + bar + letter].insert(
                    QString::number(ages.first) + QLatin1Char('-') + QString::number(ages.second));
            }
        }
    }
    for (size_t i = 0; i < events_.size(); ++i) {
        const qint64 position = qint64(i);
        // An event that was not placed in the database has nowhere to file its results.
        if (!eventIDs_[i])
            continue;
        const auto parent = swimOffParents_.find(position);
        // A swim-off takes number, stroke, distance, sex and ages from its parent event, while its
        // results still come from its own document event.
        const MeetEvent& event = converted_[size_t(parent != swimOffParents_.end() ? parent->second : position)];
        const ZKEvent& docEvent = events_[i];
        const bool diving = event.stroke == Stroke::diving;
        for (const ZKResult& r : docEvent.results.value_or(std::vector<ZKResult>{})) {
            const QString status = orEmpty(r.status);
            // A blank, official or unofficial result without a positive finish is passed over as
            // not swum. A DQ or NS without a time goes on, since its status is worth keeping.
            if ((status == QLatin1String("official") || status == QLatin1String("unofficial") || status.isEmpty())
                && !(r.finishTime && *r.finishTime > 0))
                continue;
            const QString abbr = r.relayTeamAbbr && !r.relayTeamAbbr->isEmpty() ? *r.relayTeamAbbr
                                                                                : orEmpty(r.athleteTeamAbbr);
            if (!options_.onlyTeamCode.isEmpty() && options_.onlyTeamCode.compare(abbr, Qt::CaseInsensitive) != 0)
                continue;
            std::optional<QUuid> teamID;
            // The roster's team is used when it is known. A team that appears only in results is
            // adopted here, with its code standing in for its name.
            if (const auto known = teamIDsByCode_.constFind(abbr.toUpper()); known != teamIDsByCode_.constEnd())
                teamID = *known;
            else
                teamID = adoptImportedTeam(abbr, abbr, QString(), QString(), QString(), db_, options_, report_);

            // The finish holds seconds for a swim and points for a dive. A dive of 245.50 is
            // stored below as time 0 and 245.50 points.
            const double finish = zephane_results_import::roundedToHundredths(r.finishTime.value_or(0));
            SwimResult swim;
            swim.meetID = meetID_;
            swim.eventID = eventIDs_[i];
            swim.eventNumber = event.number;
            swim.teamID = teamID;
            swim.isRelay = event.isRelay;
            swim.gender = event.gender;
            swim.stroke = event.stroke;
            // A relay of an event that scores several age groups keeps its
            // own.
            std::tie(swim.lowAge, swim.highAge) = zkSwimAges(r, event);
            // Dives carry no distance.
            swim.distance = diving ? 0 : event.distance;
            // The event type is passed along with the result's own round, so the type can have a
            // say in which round it is.
            swim.round = ZKMeet::round(r.round, docEvent.eventType);
            // A document of ours gives each swim its own course and day;
            // the sibling program's give the meet's.
            swim.course = r.course && !r.course->isEmpty() ? courseFromCode(*r.course) : meet.course();
            swim.time = diving ? 0 : finish;
            swim.status = zephane_results_import::documentStatus(r.status, finish, diving);
            swim.dqCode = orEmpty(r.dqCode);
            // Starts from the import option. The exhibition keys below can only turn it on.
            swim.isExhibition = options_.markImportedAsExhibition;
            swim.place = r.place.value_or(0);
            // A swim-off earns no points, even when the document gives some.
            swim.points = swim.round == Round::swimOff ? 0 : r.points.value_or(0);
            swim.heat = r.heat.value_or(0);
            swim.lane = r.lane.value_or(0);
            swim.reactionTime = r.reactionTime.value_or(0);
            if (options_.includeSplits)
                swim.splits = normalizedSplits(r.splits.value_or(std::vector<double>{}), std::nullopt, finish);
            swim.legType = LegType::actual;
            swim.swimDate = r.swimDate ? std::optional<QDateTime>(r.swimDate->toLocalTime()) : meet.startDate;
            swim.divePointsTotal = diving ? finish : 0;

            if (event.isRelay) {
                swim.relayLetter = letterOf(r.relayTeamLetter);
                // Has to be built from the same parts as in the roster pass, age group and relay
                // number included, or the relay finds neither its legs nor its exhibition mark.
                const QString key = relayKey(position, abbr, swim.relayLetter, {swim.lowAge, swim.highAge}, r.relayNumber);
                // The bare key was stored for a mark without a round and covers them all. The
                // rounded key covers this round alone.
                if (exhibitionKeys_.contains(key) || exhibitionKeys_.contains(roundedKey(key, r.round)))
                    swim.isExhibition = true;
                const QString roundKey = key + bar + orEmpty(r.round).toLower();
                // Legs listed for this very round come first, then legs listed without a round,
                // which the roster pass stored under the key with a bare bar at the end.
                auto legs = relayLegsByKey_.constFind(roundKey);
                if (legs == relayLegsByKey_.constEnd())
                    legs = relayLegsByKey_.constFind(key + bar);
                if (sharedRelayKeys_.contains(roundKey)) {
                    // Which of the relays each listed leg swam for the
                    // document does not say: none is given another's.
                    const QString line = QStringLiteral("Relay ") + abbr + QLatin1Char(' ') + swim.relayLetter
                        + QStringLiteral(" \u00b7 event ") + QString::number(event.number) + QStringLiteral(", ")
                        + eventDisplayName(event.stroke, event.distance, true) + QStringLiteral(", ")
                        + roundWord(swim.round)
                        + QStringLiteral(": the file holds two relays of that team and letter in the event's "
                                         "same age group, and its legs do not say which they swam for; imported "
                                         "without legs");
                    // Both relays reach this point with the same text, so the line is added once.
                    if (!report_.exceptions.contains(line))
                        report_.exceptions.append(line);
                } else if (legs != relayLegsByKey_.constEnd()) {
                    // Takes legs 1 to 4, leaving an empty slot for any the document did not list.
                    swim.relayLegs = orderedRelayLegs(1, 4, *legs);
                } else if (!r.relayNumber
                           && relayAgeGroups_.value(QString::number(position) + bar + abbr.toUpper() + bar
                                                 + swim.relayLetter)
                               .size() < 2) {
                    // The meet's relay entries keep no age group: with
                    // relays of this team and letter in several age groups
                    // (or several numbered relays of one) the entry may be
                    // another's, and no relay takes its lineup.
                    for (const MeetEntry& entry : db_.entries) {
                        if (!isSameRelayEntry(entry, meetID_, teamID, swim.eventID, swim))
                            continue;
                        // Prelims and semis use the entry's early lineup when it has one. Other
                        // rounds, and entries without an early lineup, use the main one.
                        const bool early = swim.round == Round::prelim || swim.round == Round::semi;
                        RelayLegs found = early && entry.prelimRelayLegs ? *entry.prelimRelayLegs : entry.relayLegs;
                        // An entry may hold more than four slots, as it is padded up to its
                        // highest leg. The swim keeps the first four.
                        if (found.size() > 4)
                            found.resize(4);
                        swim.relayLegs = found;
                        break;
                    }
                }
            } else {
                const QString last = orEmpty(r.athleteLastName);
                const QString first = orEmpty(r.athleteFirstName);
                const QString key = individualKey(position, last, first, abbr);
                if (exhibitionKeys_.contains(key) || exhibitionKeys_.contains(roundedKey(key, r.round)))
                    swim.isExhibition = true;
                std::optional<QUuid> athleteID;
                const QString nameKey = last.toLower() + bar + first.toLower() + bar + abbr.toUpper();
                // Tries the key with the event's sex first, which parts a girl and a boy of one
                // name. A mixed event, or a sex the roster did not list under that name, falls
                // back to name and team.
                QString athleteKey = nameKey + bar + rawValue(event.gender);
                if (event.gender == Gender::mixed || !athleteIDsByKey_.contains(athleteKey))
                    athleteKey = nameKey;
                const auto known = athleteIDsByKey_.constFind(athleteKey);
                const auto namesakes = namesakesByKey_.constFind(athleteKey);
                // Checked before the plain lookup, because an ambiguous key is also in
                // athleteIDsByKey_ with whichever athlete was listed last.
                if (namesakes != namesakesByKey_.constEnd()) {
                    // Never one namesake's time given to the other: the
                    // result is taken only as a swim one of them already has.
                    athleteID = storedSameSwim(swim, *namesakes);
                    if (!athleteID) {
                        report_.exceptions.append(
                            QStringLiteral("Skipped: ") + last + QStringLiteral(", ") + first
                            + QStringLiteral(" \u00b7 event ") + QString::number(event.number) + QStringLiteral(", ")
                            + eventDisplayName(event.stroke, event.distance, false) + QStringLiteral(", ")
                            + roundWord(swim.round) + QStringLiteral(" \u00b7 ")
                            + (diving ? QStringLiteral("points ") + QString::number(swim.divePointsTotal, 'f', 2)
                                      : QStringLiteral("time ") + formatSwimTime(swim.time, true))
                            + QStringLiteral(" \u00b7 two swimmers named ") + first + QLatin1Char(' ') + last
                            + QStringLiteral(" of ") + abbr + QStringLiteral(" cannot be told apart"));
                        continue;
                    }
                } else if (known != athleteIDsByKey_.constEnd()) {
                    athleteID = *known;
                } else {
                    // A swimmer missing from the roster is adopted from the result alone, with
                    // only name, team and sex to go by.
                    ImportedAthlete incoming;
                    incoming.lastName = last;
                    incoming.firstName = first;
                    // A mixed event does not tell the swimmer's sex, so male is filled in, the
                    // same default the roster pass uses for a missing one.
                    incoming.gender = event.gender == Gender::mixed ? Gender::male : event.gender;
                    incoming.teamID = teamID;
                    athleteID = adoptImportedAthlete(incoming, matchIndex_, db_, options_, report_);
                }
                // No athlete was adopted, and an individual swim is not filed without one.
                if (!athleteID)
                    continue;
                swim.athleteID = athleteID;
                // An age of at least 1 in the document is taken as it stands. Otherwise it is
                // worked out from the athlete's record and the meet.
                if (r.age && *r.age >= 1) {
                    swim.ageAtMeet = *r.age;
                } else {
                    for (const Athlete& a : db_.athletes)
                        if (a.id == *athleteID) {
                            swim.ageAtMeet = ageAtMeet(a, meet);
                            break;
                        }
                }
            }
            // An infinite seed would pass the test for above zero, so it is ruled out separately.
            // Without a usable seed the field keeps its default.
            if (r.seedTime && *r.seedTime > 0 && std::isfinite(*r.seedTime))
                swim.seedTime = zephane_results_import::roundedToHundredths(*r.seedTime);
            // The sibling program's documents keep no age with a swim (ours
            // do): the one made here is then the athlete's, which only fills
            // a stored swim without one.
            ImportedSwimFields carried;
            carried.ageIsAthletes = !(r.age && *r.age >= 1);
            // Only a swim that was really added is counted here, relays apart from individual
            // swims. Any other outcome leaves both counts alone.
            if (addImportedSwim(swim, db_, options_, report_, swims, carried) == SwimImportOutcome::added) {
                if (swim.isRelay)
                    report_.relaysAdded += 1;
                else
                    report_.resultsAdded += 1;
            }
        }
    }
}

} // namespace zephane_import_run

} // namespace qvl
