#include "io/swim_import.h"

#include "io/import_adoption.h"
#include "io/import_lookup.h"

#include "model/dates.h"
#include "model/json_coding.h"
#include "model/round_titles.h"
#include "model/swim_time.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace qvl {

namespace {

const QChar kBar = QLatin1Char('|');

// Whole hundredths, halves away from zero. Readers give finite values; a
// value without a whole-hundredths form gets a mark no real time can give.
QString hundredthsText(double value)
{
    const double scaled = value * 100.0;
    if (!std::isfinite(scaled) || std::fabs(scaled) >= 9.0e18)
        return QStringLiteral("?");
    return QString::number(std::llround(scaled));
}

QString ownerText(const std::optional<QUuid>& id)
{
    return id ? uuidText(*id) : QString();
}

bool differs(const SwimResult& a, const SwimResult& b)
{
    return a.status != b.status || std::fabs(a.time - b.time) >= 0.005 ||
           std::fabs(a.divePointsTotal - b.divePointsTotal) >= 0.005;
}

// Whether two swims of one slot, from the two files of a meet, are one
// swim, told apart only by the round: the same time and status, or no time
// and no clean status in either (a declared false start that one file can
// only give as a no-show or a disqualification).
bool sameRoundless(const SwimResult& stored, const SwimResult& line)
{
    if (!differs(stored, line))
        return true;
    const auto timeless = [](const SwimResult& r) {
        return r.stroke != Stroke::diving && r.time <= 0 && r.status != ResultStatus::ok;
    };
    return timeless(stored) && timeless(line);
}

bool meetHoldsEvent(const TeamDatabase& db, const QUuid& meetID, const QUuid& eventID)
{
    const Meet* meet = findMeet(db, meetID);
    return meet && std::any_of(meet->events.cbegin(), meet->events.cend(),
                               [&](const MeetEvent& e) { return e.id == eventID; });
}

// Two swims in one slot are still two swims when each names a different
// event that the meet holds (the 50 free of events 5 and 25).
bool eventsAllowMeeting(const SwimResult& stored, const SwimResult& incoming, const TeamDatabase& db)
{
    if (!stored.eventID || !incoming.eventID || *stored.eventID == *incoming.eventID)
        return true;
    return !meetHoldsEvent(db, stored.meetID, *stored.eventID);
}

void rebuildPositions(SwimImportIndex& index, const TeamDatabase& db)
{
    index.positionByID.clear();
    for (qsizetype i = 0; i < db.results.size(); ++i) {
        const SwimResult& swim = db.results.at(i);
        if (index.indexedMeets.contains(swim.meetID))
            index.positionByID.insert(swim.id, i);
    }
}

// Groups the positions of the results from `from` on by meet, leaving out
// the meets already indexed.
void groupFrom(SwimImportIndex& index, const TeamDatabase& db, qsizetype from)
{
    for (qsizetype i = from; i < db.results.size(); ++i) {
        const QUuid& meet = db.results.at(i).meetID;
        if (!index.indexedMeets.contains(meet))
            index.positionsByMeet[meet].push_back(i);
    }
    index.groupedSize = db.results.size();
}

// Files the stored swims of `meetID` under their keys, once per import.
void ensureMeetIndexed(SwimImportIndex& index, const QUuid& meetID, const TeamDatabase& db)
{
    if (index.indexedMeets.contains(meetID))
        return;
    // Results are only ever appended while the index is in use; a shorter
    // list (something removed behind its back) is grouped again whole.
    if (index.groupedSize < 0 || index.groupedSize > db.results.size()) {
        index.positionsByMeet.clear();
        groupFrom(index, db, 0);
    } else if (index.groupedSize < db.results.size()) {
        groupFrom(index, db, index.groupedSize);
    }
    std::vector<qsizetype> positions = index.positionsByMeet.take(meetID);
    const bool moved = std::any_of(positions.cbegin(), positions.cend(), [&](qsizetype pos) {
        return pos >= db.results.size() || db.results.at(pos).meetID != meetID;
    });
    if (moved) {
        // The list was changed behind the index's back: the meet's swims
        // are found again by a scan.
        positions.clear();
        for (qsizetype i = 0; i < db.results.size(); ++i)
            if (db.results.at(i).meetID == meetID)
                positions.push_back(i);
    }
    index.indexedMeets.insert(meetID);
    for (const qsizetype pos : positions) {
        const SwimResult& swim = db.results.at(pos);
        index.swimIDsByKey[swimImportKey(swim)].push_back(swim.id);
        index.positionByID.insert(swim.id, pos);
    }
}

std::optional<qsizetype> positionOf(const QUuid& id, SwimImportIndex& index, const TeamDatabase& db)
{
    auto it = index.positionByID.constFind(id);
    if (it == index.positionByID.constEnd())
        return std::nullopt;
    const qsizetype pos = it.value();
    if (pos >= 0 && pos < db.results.size() && db.results.at(pos).id == id)
        return pos;
    // The list changed outside this index: read the positions again.
    rebuildPositions(index, db);
    it = index.positionByID.constFind(id);
    if (it == index.positionByID.constEnd())
        return std::nullopt;
    return it.value();
}

bool sameHundredths(double a, double b)
{
    return hundredthsText(a) == hundredthsText(b);
}

SwimResult mergedSwim(const SwimResult& existing, const SwimResult& incoming, const TeamDatabase& db,
                      const ImportedSwimFields& carried)
{
    SwimResult merged = existing;
    // SDIF has no code for a declared false start: written there as "DQ"
    // without a time, it is the stored false start read back, not a change.
    SwimResult readBack;
    if (incoming.status == ResultStatus::dq && existing.status == ResultStatus::dfs && incoming.time <= 0) {
        readBack = incoming;
        readBack.status = ResultStatus::dfs;
    }
    const SwimResult& file = readBack.status == ResultStatus::dfs ? readBack : incoming;
    // A time read back at the hundredths it was written with is the stored
    // time, whatever binary fraction the reader's arithmetic gave it. A
    // status word in the file's time field (a disqualification written as
    // "DQ") carries no time: the stored one stays when the status agrees.
    const bool timeWithheld = file.status != ResultStatus::ok && file.time <= 0 && file.status == existing.status;
    if (!timeWithheld && !sameHundredths(file.time, existing.time))
        merged.time = file.time;
    merged.status = file.status;
    merged.course = file.course;
    const bool codeWithheld = !carried.dqCode && file.status != ResultStatus::ok && file.status == existing.status;
    if (!codeWithheld)
        merged.dqCode = file.dqCode;
    // Any place below 1 is no place: -1 from one file and 0 from another
    // say the same.
    if (!(file.place < 1 && existing.place < 1))
        merged.place = file.place;
    if (carried.points)
        merged.points = incoming.points;
    if (incoming.heat > 0 || incoming.lane > 0) {
        merged.heat = incoming.heat;
        merged.lane = incoming.lane;
    }
    if (!incoming.splits.empty()) {
        const bool same = incoming.splits.size() == existing.splits.size() &&
                          std::equal(incoming.splits.cbegin(), incoming.splits.cend(), existing.splits.cbegin(),
                                     [](double a, double b) { return sameHundredths(a, b); });
        if (!same)
            merged.splits = incoming.splits;
    }
    if (incoming.reactionTime != 0 && !sameHundredths(incoming.reactionTime, existing.reactionTime))
        merged.reactionTime = incoming.reactionTime;
    if (!incoming.reactionTimes.empty())
        merged.reactionTimes = incoming.reactionTimes;
    if (incoming.stroke == Stroke::diving && !sameHundredths(incoming.divePointsTotal, existing.divePointsTotal))
        merged.divePointsTotal = incoming.divePointsTotal;
    if (incoming.isRelay) {
        // Legs a file holds that begin the stored ones (four, where an
        // alternate was kept as a fifth; empty slots after the last known
        // leg) tell nothing new about them.
        const auto known = [](const RelayLegs& legs) {
            size_t n = legs.size();
            while (n > 0 && !legs[n - 1])
                --n;
            return n;
        };
        const size_t fileLegs = known(incoming.relayLegs);
        const bool storedBegin = fileLegs <= known(existing.relayLegs)
            && std::equal(incoming.relayLegs.cbegin(), incoming.relayLegs.cbegin() + qsizetype(fileLegs),
                          existing.relayLegs.cbegin());
        if (!storedBegin
            && std::any_of(incoming.relayLegs.cbegin(), incoming.relayLegs.cend(), [](const auto& leg) { return leg.has_value(); }))
            merged.relayLegs = incoming.relayLegs;
        if (!incoming.relayLegNames.isEmpty())
            merged.relayLegNames = incoming.relayLegNames;
    }
    if (incoming.ageAtMeet >= 1 && !(carried.ageIsAthletes && existing.ageAtMeet >= 1))
        merged.ageAtMeet = incoming.ageAtMeet;
    if (incoming.swimDate && (carried.preciseDate || !existing.swimDate))
        merged.swimDate = incoming.swimDate;
    if (!(merged.eventID && meetHoldsEvent(db, merged.meetID, *merged.eventID)))
        merged.eventID = incoming.eventID;
    if (merged.eventNumber == 0)
        merged.eventNumber = incoming.eventNumber;
    if (carried.exhibition)
        merged.isExhibition = incoming.isExhibition;
    return merged;
}

// The file's swim is the stored one reported again: the same time, or no
// time beside a status word.
bool reportsTheStoredSwim(const SwimResult& existing, const SwimResult& file)
{
    if (file.stroke == Stroke::diving)
        return sameHundredths(file.divePointsTotal, existing.divePointsTotal);
    return sameHundredths(file.time, existing.time) || (file.time <= 0 && file.status != ResultStatus::ok);
}

// Where the file reports the stored swim again, what it lacks never clears
// what is stored (no place, no points); and a file that holds less of a swim
// than the meet's other file (`storedStands`) replaces none of the stored
// status, place, points, exhibition mark and day, filling only those the
// stored swim lacks. Returns whether the file gave another value than the
// one that stood.
bool settleAgainstStored(const SwimResult& existing, const SwimResult& file, SwimResult& merged,
                         const ImportedSwimFields& carried)
{
    if (!reportsTheStoredSwim(existing, file))
        return false;
    if (!carried.storedStands) {
        if (merged.status == existing.status) {
            if (merged.place < 1 && existing.place >= 1)
                merged.place = existing.place;
            if (merged.points == 0 && existing.points != 0)
                merged.points = existing.points;
        }
        return false;
    }
    bool disagreed = false;
    const auto stand = [&](auto& value, const auto& stored, bool storedHasOne) {
        if (storedHasOne && !(value == stored)) {
            value = stored;
            disagreed = true;
        }
    };
    stand(merged.status, existing.status, true);
    stand(merged.dqCode, existing.dqCode, true);
    merged.time = existing.time;
    merged.divePointsTotal = existing.divePointsTotal;
    stand(merged.place, existing.place, existing.place >= 1);
    stand(merged.points, existing.points, existing.points != 0);
    stand(merged.isExhibition, existing.isExhibition, true);
    stand(merged.swimDate, existing.swimDate, existing.swimDate.has_value());
    return disagreed;
}

QString whoSwam(const SwimResult& swim, const TeamDatabase& db)
{
    if (swim.isRelay) {
        for (const Team& team : db.teams)
            if (swim.teamID && team.id == *swim.teamID)
                return team.code + QStringLiteral(" relay ") + swim.relayLetter;
        return QStringLiteral("Relay ") + swim.relayLetter;
    }
    for (const Athlete& athlete : db.athletes)
        if (swim.athleteID && athlete.id == *swim.athleteID)
            return athlete.lastName + QStringLiteral(", ") + athlete.firstName;
    return QStringLiteral("Unknown swimmer");
}

// "Corrected: Hill, Jo · event 12, 100 Free, final · time 1:02.34 → 1:01.98"
// for the report and the import log, one field change after another.
QString correctionLine(const SwimResult& before, const SwimResult& after, const TeamDatabase& db)
{
    QStringList changes;
    const auto add = [&](const QString& field, const QString& from, const QString& to) {
        if (from != to)
            changes << field + u' ' + (from.isEmpty() ? QStringLiteral("(none)") : from) + QStringLiteral(" \u2192 ") +
                           (to.isEmpty() ? QStringLiteral("(none)") : to);
    };
    const auto number = [](double v) { return QString::number(v, 'f', 2); };
    const auto day = [](const std::optional<QDateTime>& d) { return d ? isoDayString(d) : QString(); };
    add(QStringLiteral("time"), formatSwimTime(before.time, true), formatSwimTime(after.time, true));
    add(QStringLiteral("status"), resultStatusCode(before.status), resultStatusCode(after.status));
    add(QStringLiteral("course"), rawValue(before.course), rawValue(after.course));
    add(QStringLiteral("DQ code"), before.dqCode, after.dqCode);
    add(QStringLiteral("place"), QString::number(before.place), QString::number(after.place));
    add(QStringLiteral("points"), number(before.points), number(after.points));
    add(QStringLiteral("heat"), QString::number(before.heat), QString::number(after.heat));
    add(QStringLiteral("lane"), QString::number(before.lane), QString::number(after.lane));
    if (before.splits != after.splits)
        add(QStringLiteral("splits"), QString::number(before.splits.size()), QString::number(after.splits.size()));
    add(QStringLiteral("reaction"), number(before.reactionTime), number(after.reactionTime));
    add(QStringLiteral("dive points"), number(before.divePointsTotal), number(after.divePointsTotal));
    add(QStringLiteral("age"), QString::number(before.ageAtMeet), QString::number(after.ageAtMeet));
    add(QStringLiteral("date"), day(before.swimDate), day(after.swimDate));
    add(QStringLiteral("exhibition"), before.isExhibition ? QStringLiteral("yes") : QStringLiteral("no"),
        after.isExhibition ? QStringLiteral("yes") : QStringLiteral("no"));
    if (before.relayLegs != after.relayLegs || before.relayLegNames != after.relayLegNames)
        changes << QStringLiteral("relay legs");
    if (before.reactionTimes != after.reactionTimes)
        changes << QStringLiteral("relay reaction times");
    if (before.eventID != after.eventID || before.eventNumber != after.eventNumber)
        changes << QStringLiteral("event");
    if (changes.isEmpty())
        changes << QStringLiteral("details");
    return QStringLiteral("Corrected: ") + whoSwam(before, db) + QStringLiteral(" \u00b7 event ") +
           QString::number(before.eventNumber) + QStringLiteral(", ") +
           eventDisplayName(before.stroke, before.distance, before.isRelay) + QStringLiteral(", ") +
           roundWord(before.round) + QStringLiteral(" \u00b7 ") + changes.join(QStringLiteral(", "));
}

SwimImportOutcome append(const SwimResult& swim, const QString& key, TeamDatabase& db, SwimImportIndex& index)
{
    db.results.append(swim);
    index.swimIDsByKey[key].push_back(swim.id);
    index.addedSwimIDs.insert(swim.id);
    index.positionByID.insert(swim.id, db.results.size() - 1);
    return SwimImportOutcome::added;
}

} // namespace

namespace swim_import {
namespace {

// The legs a file gives a relay are the stored relay's: none given, or the
// known ones begin the stored ones (a fifth leg kept as an alternate, empty
// slots after the last known leg).
bool legsAgree(const SwimResult& stored, const SwimResult& incoming)
{
    size_t known = incoming.relayLegs.size();
    while (known > 0 && !incoming.relayLegs[known - 1])
        --known;
    if (known == 0)
        return true;
    return known <= stored.relayLegs.size()
        && std::equal(incoming.relayLegs.cbegin(), incoming.relayLegs.cbegin() + qsizetype(known),
                      stored.relayLegs.cbegin());
}

// Whether a time trial of the file may be a swim stored under another round:
// no stored trial of its slot is left for it. The slot holds none, or only
// trials this import already met (a swimmer's second trial of one race, in
// a meet of time trials), or none of its event.
bool trialSlotTaken(const SwimResult& trial, const QString& trialKey, SwimImportIndex& index, const TeamDatabase& db)
{
    const auto listed = index.swimIDsByKey.constFind(trialKey);
    if (listed == index.swimIDsByKey.constEnd())
        return false;
    for (const QUuid& id : listed.value()) {
        if (index.addedSwimIDs.contains(id) || index.foundSwimIDs.contains(id))
            continue;
        const auto pos = positionOf(id, index, db);
        if (pos && eventsAllowMeeting(db.results.at(*pos), trial, db))
            return true;
    }
    return false;
}

// A time trial that a file without a time-trial round (an SDIF line) gave
// as a final, or as a prelim where the trial was swum in a prelims session:
// the stored swim of the trial's swimmer, event and time in that round,
// which no swim of this import met yet. It is made the trial and filed
// under the trial's key, so that the two files of one meet hold the swim
// once.
std::optional<Round> finalIsTheTrial(const SwimResult& trial, const QString& trialKey, TeamDatabase& db,
                                     SwimImportIndex& index)
{
    if (trial.round != Round::timeTrial)
        return std::nullopt;
    for (const Round round : {Round::final, Round::prelim}) {
        SwimResult asListed = trial;
        asListed.round = round;
        const auto listed = index.swimIDsByKey.find(swimImportKey(asListed));
        if (listed == index.swimIDsByKey.end())
            continue;
        for (auto it = listed->begin(); it != listed->end(); ++it) {
            const QUuid id = *it;
            if (index.addedSwimIDs.contains(id) || index.foundSwimIDs.contains(id))
                continue;
            const auto pos = positionOf(id, index, db);
            if (!pos)
                continue;
            SwimResult& stored = db.results[*pos];
            if (!sameRoundless(stored, trial) || !(stored.eventID && trial.eventID && *stored.eventID == *trial.eventID))
                continue;
            stored.round = Round::timeTrial;
            listed->erase(it);
            if (listed->empty())
                index.swimIDsByKey.erase(listed);
            index.swimIDsByKey[trialKey].push_back(id);
            return round;
        }
    }
    return std::nullopt;
}

} // namespace
} // namespace swim_import

bool hasImportOwner(const SwimResult& swim)
{
    return swim.isRelay ? swim.teamID.has_value() : swim.athleteID.has_value();
}

QString importDuplicateKey(const SwimResult& swim)
{
    const bool diving = swim.stroke == Stroke::diving;
    QString owner;
    if (swim.athleteID)
        owner = uuidText(*swim.athleteID);
    else if (swim.teamID)
        owner = uuidText(*swim.teamID);
    const QString distance = diving ? QStringLiteral("D") + QString::number(swim.eventNumber) + kBar +
                                          QString::number(swim.diveBoard.value_or(0))
                                    : QString::number(swim.distance);
    return uuidText(swim.meetID) + kBar + owner + kBar + swim.relayLetter + kBar + rawValue(swim.stroke) + kBar +
           distance + kBar + rawValue(swim.round) + kBar + rawValue(swim.course) + kBar +
           hundredthsText(diving ? swim.divePointsTotal : swim.time) + kBar +
           (swim.isRelay ? QStringLiteral("true") : QStringLiteral("false"));
}

QString importSlotKey(const SwimResult& swim)
{
    QString owner;
    if (swim.isRelay) {
        const qint64 high = swim.highAge > 98 ? 109 : swim.highAge;
        owner = QStringLiteral("R|") + ownerText(swim.teamID) + kBar + swim.relayLetter.toUpper() + kBar +
                rawValue(swim.gender) + kBar + QString::number(swim.lowAge) + QLatin1Char('-') +
                QString::number(high);
    } else {
        owner = QStringLiteral("I|") + ownerText(swim.athleteID);
    }
    const QString distance = swim.stroke == Stroke::diving ? QStringLiteral("0|D") + QString::number(swim.eventNumber)
                                                           : QString::number(swim.distance);
    return uuidText(swim.meetID) + kBar + owner + kBar + rawValue(swim.stroke) + kBar + distance + kBar +
           rawValue(swim.round) + kBar + rawValue(swim.legType);
}

QString swimImportKey(const SwimResult& swim)
{
    return hasImportOwner(swim) ? importSlotKey(swim) : QStringLiteral("exact|") + importDuplicateKey(swim);
}

SwimImportIndex buildSwimImportIndex(const TeamDatabase&)
{
    return SwimImportIndex();
}

bool swimImportIndexHolds(SwimImportIndex& index, const SwimResult& swim, const TeamDatabase& db)
{
    ensureMeetIndexed(index, swim.meetID, db);
    return index.swimIDsByKey.contains(swimImportKey(swim));
}

bool finalIsStoredTrial(const SwimResult& swim, SwimImportIndex& index, const TeamDatabase& db)
{
    if ((swim.round != Round::final && swim.round != Round::prelim) || !hasImportOwner(swim))
        return false;
    ensureMeetIndexed(index, swim.meetID, db);
    SwimResult trial = swim;
    trial.round = Round::timeTrial;
    // 2: the stored swim is the line's swim (same time and status); 1: it is
    // one the line may correct; 0: none meets the line.
    const auto best = [&](const SwimResult& asKeyed) {
        int rank = 0;
        const auto listed = index.swimIDsByKey.constFind(swimImportKey(asKeyed));
        if (listed == index.swimIDsByKey.constEnd())
            return rank;
        for (const QUuid& id : listed.value()) {
            const auto pos = positionOf(id, index, db);
            if (!pos)
                continue;
            const SwimResult& stored = db.results.at(*pos);
            if (!eventsAllowMeeting(stored, asKeyed, db))
                continue;
            rank = std::max(rank, sameRoundless(stored, asKeyed) ? 2 : 1);
        }
        return rank;
    };
    const int asListed = best(swim);
    if (asListed == 2)
        return false;
    const int asTrial = best(trial);
    // A prelim is the trial only at the trial's own time: a prelim of
    // another time is the prelim the other file lacks.
    return asTrial == 2 || (swim.round == Round::final && asTrial == 1 && asListed == 0);
}

SwimImportOutcome addImportedSwim(const SwimResult& given, TeamDatabase& db, const ImportOptions& options,
                                  ImportReport& report, SwimImportIndex& index, const ImportedSwimFields& carried)
{
    // A swim's age group with its lowest age above its highest is stored in
    // order (and told), as an event's is.
    std::optional<SwimResult> ordered;
    if (given.highAge < given.lowAge) {
        ordered = given;
        orderImportedAgeGroup(ordered->lowAge, ordered->highAge, report);
    }
    const SwimResult& swim = ordered ? *ordered : given;
    ensureMeetIndexed(index, swim.meetID, db);
    const QString key = swimImportKey(swim);
    if (!options.skipDuplicates)
        return append(swim, key, db, index);
    const std::optional<Round> trialWasListedAs = hasImportOwner(swim) && swim.round == Round::timeTrial
            && !swim_import::trialSlotTaken(swim, key, index, db)
        ? swim_import::finalIsTheTrial(swim, key, db, index)
        : std::nullopt;
    const auto listed = index.swimIDsByKey.constFind(key);
    if (listed == index.swimIDsByKey.constEnd())
        return append(swim, key, db, index);

    // Of the stored swims of the key that the new one may meet, the first
    // that equals it, else the latest. Relays of one team and letter in one
    // slot are told apart by their legs too: the one with the file's legs
    // first, so that a relay never takes another's swimmers, and a relay
    // whose legs the file does not give meets one by its time.
    std::optional<qsizetype> chosen;
    bool chosenDiffers = true;
    int chosenRank = -1;
    for (const QUuid& id : listed.value()) {
        const auto pos = positionOf(id, index, db);
        if (!pos)
            continue;
        const SwimResult& stored = db.results.at(*pos);
        if (!eventsAllowMeeting(stored, swim, db))
            continue;
        const bool same = !differs(stored, swim);
        const int rank = (swim.isRelay && swim_import::legsAgree(stored, swim) ? 2 : 0) + (same ? 1 : 0);
        if (rank >= chosenRank) {
            // Among equals the latest, as before; an equal swim of the best
            // kind ends the search.
            chosen = pos;
            chosenDiffers = !same;
            chosenRank = rank;
        }
        if (rank == (swim.isRelay ? 3 : 1))
            break;
    }
    if (!chosen)
        return append(swim, key, db, index);

    if (!hasImportOwner(swim)) {
        report.duplicatesSkipped += 1;
        return SwimImportOutcome::skipped;
    }

    const SwimResult& existing = db.results.at(*chosen);
    if (index.addedSwimIDs.contains(existing.id) || index.foundSwimIDs.contains(existing.id)) {
        // The file itself holds this slot twice: a second swim only when it
        // is really another swim. A copy with another place or heat (one
        // swimmer listed under two teams or age groups) is the first copy
        // again, found the first time as the second.
        if (!chosenDiffers) {
            report.duplicatesSkipped += 1;
            return SwimImportOutcome::skipped;
        }
        return append(swim, key, db, index);
    }

    index.foundSwimIDs.insert(existing.id);
    SwimResult merged = mergedSwim(existing, swim, db, carried);
    if (settleAgainstStored(existing, swim, merged, carried))
        report.storedValuesKept += 1;
    if (trialWasListedAs) {
        // Told as the round it was listed as, so that the line says what
        // changed.
        SwimResult asListed = existing;
        asListed.round = *trialWasListedAs;
        report.exceptions.append(correctionLine(asListed, merged, db) + QStringLiteral(", round ")
                                 + roundWord(*trialWasListedAs) + QStringLiteral(" \u2192 time trial"));
        report.correctionLines += 1;
        db.results[*chosen] = std::move(merged);
        report.resultsUpdated += 1;
        return SwimImportOutcome::updated;
    }
    if (merged == existing || carried.keepStored) {
        report.duplicatesSkipped += 1;
        return SwimImportOutcome::skipped;
    }
    report.exceptions.append(correctionLine(existing, merged, db));
    report.correctionLines += 1;
    db.results[*chosen] = std::move(merged);
    report.resultsUpdated += 1;
    return SwimImportOutcome::updated;
}

ResultStatus hy3ResultStatus(const QString& timeCode, bool hasTime)
{
    if (timeCode == QLatin1String("Q"))
        return ResultStatus::dq;
    if (timeCode == QLatin1String("R"))
        return ResultStatus::ns;
    if (timeCode == QLatin1String("S"))
        return ResultStatus::scratch;
    if (timeCode == QLatin1String("D"))
        return ResultStatus::dnf;
    if (timeCode == QLatin1String("X"))
        return ResultStatus::dfs;
    return hasTime ? ResultStatus::ok : ResultStatus::ns;
}

} // namespace qvl
