/*
 * Turns the file's relays, splits and result rows into swims in db_.results, then files the
 * individual legs of relays under their swimmers. importRelayTable and importSplits only collect
 * data in maps; importResults reads them, appends the swims and sets the leg rows aside.
 * importLegRows has to run last, since it matches those rows to relays by the positions and groups
 * importResults recorded. These positions are indexes into db_.results and stay valid because
 * swims are only appended. resultKeys_ is shared by both steps and stops a swim from being stored
 * twice.
 */
#include "io/tm_import/tm_import_steps.h"

#include "model/swim_time.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace qvl::tm_import {

// Keeps the relay records by number for importResults to pick up. Athletes and teams must be
// mapped already, or the legs and team stay empty.
void Run::importRelayTable()
{
    std::optional<Rows> relays = load("RELAY");
    if (!relays)
        return;
    for (const QStringList& row : relays->table.rows) {
        TMI::TMRelay relay;
        // An empty, zero or unknown athlete still takes up its place, so a swimmer's index in the
        // list remains the leg number minus one.
        for (int leg = 1; leg <= 8; ++leg) {
            const QString number = relays->at(row, QStringLiteral("ATH(%1)").arg(leg));
            relay.legs.append(number.isEmpty() || number == u"0" ? std::nullopt : lookup(athleteMap_, number));
        }
        // Drops empty places from the end but never goes below four. With legs 1 to 4 and 6
        // filled, six places remain; with only leg 2 filled, four remain.
        while (relay.legs.size() > 4 && !relay.legs.last())
            relay.legs.removeLast();
        relay.meet = relays->at(row, "MEET");
        relay.team = lookup(teamMap_, relays->at(row, "TEAM"));
        relay.letter = relays->at(row, "LETTER").trimmed().toUpper();
        relay.gender = genderFromCode(relays->at(row, "SEX"));
        relay.distance = TMI::intValue(relays->at(row, "DISTANCE"));
        relay.stroke = strokeFromNumber(TMI::intValue(relays->at(row, "STROKE")));
        relay.ages = TMI::decodeLoHi(relays->at(row, "LO_HI"));
        relay.reactions = TMI::reactionTimes(row, relays->table.index, 1, 4);
        relayMap_.insert(relays->at(row, "RELAY"), relay);
    }
}

// Groups splits by SplitID in file order. The id is the RESULT number of the swim they belong to,
// which is how the result steps find them.
void Run::importSplits()
{
    std::optional<Rows> splits = load("SPLITS");
    if (!splits)
        return;
    for (const QStringList& row : splits->table.rows) {
        splitLists_[splits->at(row, "SplitID")].append(
            TMImport::SplitRow{TMI::intValue(splits->at(row, "SplitIndex")),
                               TMI::hundredthsValue(splits->at(row, "Split")),
                               decimalValue(splits->at(row, "StrokeRate"))});
    }
}

// Returns a sorted copy and leaves splitLists_ as it was. The stable sort keeps file order for
// rows with the same index, and an unknown number gives an empty list.
QList<TMImport::SplitRow> Run::sortedSplits(const QString& number) const
{
    QList<TMImport::SplitRow> list = splitLists_.value(number);
    std::stable_sort(list.begin(), list.end(),
                     [](const TMImport::SplitRow& a, const TMImport::SplitRow& b) { return a.index < b.index; });
    return list;
}

std::vector<double> Run::cumulativeSplits(const QList<TMImport::SplitRow>& list, double finalTime)
{
    std::vector<std::pair<qint64, double>> pairs;
    pairs.reserve(size_t(list.size()));
    for (const TMImport::SplitRow& split : list)
        pairs.emplace_back(split.index, split.time);
    return normalizedSplits(splitsFromDistanceTimes(pairs), std::nullopt, finalTime);
}

// Common starting point for result rows and leg rows. The high age of 109 means no upper limit,
// and both callers put it back when an event or relay leaves 0 there.
SwimResult Run::newSwim(const Meet& meet) const
{
    SwimResult swim;
    swim.meetID = meet.id;
    swim.distance = 100;
    swim.highAge = 109;
    return swim;
}

// Stores individual and relay swims and records where each relay ended up. Rows whose meet or
// individual athlete can't be found are skipped.
void Run::importResults(const Rows& results)
{
    // Indexing the stored swims first is what lets a repeated import recognize them.
    for (qsizetype i = 0; i < db_.results.size(); ++i)
        resultKeys_.insert(TMImport::resultKey(db_.results.at(i)), i);

    for (const QStringList& row : results.table.rows) {
        const std::optional<qsizetype> position = meetPosition(results.at(row, "MEET"));
        if (!position)
            continue;
        const Meet meet = db_.meets.at(*position);
        const QString kind = results.at(row, "I_R").toUpper();
        // Leg rows wait until the whole table is read, because their relay may come later in the
        // file.
        if (kind == u"L" || kind == u"N") {
            legRows_.append(row);
            continue;
        }
        const bool relay = kind == u"R";
        const QString athlete = results.at(row, "ATHLETE");
        SwimResult swim = newSwim(meet);
        swim.isRelay = relay;
        const TMI::DecodedEvent decoded
            = TMI::decodeEvent(results.at(row, "DISTANCE"), results.at(row, "STROKE"));
        swim.distance = decoded.distance;
        swim.stroke = decoded.stroke;
        const QString nt = results.at(row, "NT");
        if (decoded.stroke == Stroke::diving) {
            // The sign is dropped and hundredths become points, so -23455 gives 234.55. A size of
            // 1e15 or more counts as no score.
            const double a = std::fabs(decimalValue(results.at(row, "SCORE")));
            swim.divePointsTotal = a > 0 && a < 1e15 ? std::round(a) / 100.0 : 0;
            swim.diveBoard = decoded.board;
            // The status is worked out from the score first, and only then is the score cleared
            // for anything that isn't ok. The time below follows the same order.
            swim.status = TMI::statusFromNT(nt, swim.divePointsTotal);
            if (swim.status != ResultStatus::ok)
                swim.divePointsTotal = 0;
        } else {
            swim.time = TMI::hundredthsValue(results.at(row, "SCORE"));
            swim.status = TMI::statusFromNT(nt, swim.time);
            if (swim.status != ResultStatus::ok)
                swim.time = 0;
        }
        swim.round = TMI::roundFromText(results.at(row, "F_P"));
        swim.isExhibition = results.at(row, "EX").toUpper() == u"X";
        swim.ageAtMeet = TMI::intValue(results.at(row, "AGE"));
        swim.points = TMI::tenthsValue(results.at(row, "POINTS"));
        swim.place = TMI::intValue(results.at(row, "PLACE"));
        swim.course = courseOf(results.at(row, "COURSE"), meet);
        swim.reactionTime = decimalValue(results.at(row, "REACTION"));
        swim.dqCode = results.at(row, "DQCODE").trimmed();
        swim.judgesDecision = results.at(row, "DQDESCRIPT");
        swim.teamID = lookup(teamMap_, results.at(row, "TEAM"));
        swim.swimDate = meet.startDate;
        // An entry event still supplies the number, ages and gender, but only a result event is
        // linked by id.
        if (const std::optional<MeetEvent> event = eventFor(results.at(row, "MTEVENT"), meet.id)) {
            if (event->kind == EventKind::result)
                swim.eventID = event->id;
            swim.eventNumber = event->number;
            swim.lowAge = event->lowAge;
            swim.highAge = event->highAge;
            swim.gender = event->gender;
            // The event can reveal a dive that the row's own distance and stroke didn't. The score
            // was then read as a time, so 234.55 moves from time to points and the time is
            // cleared.
            if (event->isDiving()) {
                swim.stroke = Stroke::diving;
                swim.distance = 0;
                if (!swim.diveBoard)
                    swim.diveBoard = event->diveBoard;
                if (swim.divePointsTotal == 0 && swim.time > 0) {
                    swim.divePointsTotal = swim.time;
                    swim.time = 0;
                }
            } else if (swim.distance == 0) {
                swim.distance = event->distance;
            }
        }
        if (relay) {
            // On relay rows the ATHLETE column holds a relay number, not an athlete's. Without the
            // relay record the row is skipped and a note tells the user.
            const auto found = relayMap_.constFind(athlete);
            if (found == relayMap_.constEnd()) {
                addNote(QStringLiteral("Relay #") + athlete
                        + QStringLiteral(" referenced by a result was not found in RELAY."));
                continue;
            }
            const TMI::TMRelay& r = *found;
            swim.relayLetter = r.letter.isEmpty() ? QStringLiteral("A") : r.letter;
            // At most four legs are copied, so places 5 to 8 are dropped, and the resize
            // guarantees that indexes 0 to 3 exist.
            swim.relayLegs.assign(r.legs.cbegin(), r.legs.cbegin() + std::min<qsizetype>(4, r.legs.size()));
            swim.relayLegs.resize(4);
            swim.reactionTimes.assign(r.reactions.cbegin(), r.reactions.cend());
            if (!swim.teamID)
                swim.teamID = r.team;
            if (swim.gender == Gender::female && r.gender != Gender::female)
                swim.gender = r.gender;
            if (!swim.eventID && swim.lowAge == 0 && swim.highAge == 0) {
                swim.lowAge = r.ages.first;
                swim.highAge = r.ages.second;
            }
            if (swim.distance == 0)
                swim.distance = r.distance;
        } else {
            // For an individual swim the athlete's gender replaces the event's, while the
            // athlete's team is used only when the row names none.
            const std::optional<QUuid> id = lookup(athleteMap_, athlete);
            if (!id)
                continue;
            swim.athleteID = id;
            const auto at = athletePositions_.constFind(*id);
            if (at != athletePositions_.constEnd()) {
                const Athlete& a = db_.athletes.at(*at);
                swim.gender = a.gender;
                if (!swim.teamID)
                    swim.teamID = a.teamID;
            }
        }
        const QString resultNumber = results.at(row, "RESULT");
        const QList<TMImport::SplitRow> splits = sortedSplits(resultNumber);
        if (!splits.isEmpty()) {
            swim.splits = cumulativeSplits(splits, swim.time);
            // Rates are stored when at least one is positive, and then zeros are kept too, so rate
            // n still belongs to split row n.
            if (std::any_of(splits.cbegin(), splits.cend(), [](const TMImport::SplitRow& s) { return s.rate > 0; })) {
                for (const TMImport::SplitRow& split : splits)
                    swim.strokeRates.push_back(split.rate);
            }
        }
        if (swim.highAge == 0)
            swim.highAge = 109;

        // The key is built only now, after the event, relay or athlete has had its chance to fill
        // in the swim.
        const QString key = TMImport::resultKey(swim);
        qsizetype p = 0;
        const auto known = resultKeys_.constFind(key);
        // A known individual swim is finished here. A known relay goes on without being stored
        // again, because its position is still needed to attach leg rows to it.
        if (known != resultKeys_.constEnd()) {
            if (!relay)
                continue;
            p = *known;
        } else {
            p = db_.results.size();
            resultKeys_.insert(key, p);
            db_.results.append(swim);
            if (relay)
                summary().relays += 1;
            else
                summary().results += 1;
            if (swim.isDiving())
                summary().diving += 1;
        }
        if (!relay)
            continue;
        // Links the file's number and the position in both directions. If two rows lead to the
        // same stored relay, the reverse map keeps the first number, and the group lists the
        // position once.
        relayPositions_.insert(resultNumber, p);
        if (!relayNumbers_.contains(p))
            relayNumbers_.insert(p, resultNumber);
        QList<qsizetype>& group = relayGroups_[TMImport::relayRowKey(row, results.table.index)];
        if (!group.contains(p))
            group.append(p);
    }
    // The rows set aside are bare string lists, so importLegRows needs this column index to read
    // them.
    resultRowsIndex_ = results.table.index;
}

// False when the relay has no legs or its first leg is unnamed.
bool Run::firstLegIs(qsizetype position, const QUuid& athlete) const
{
    const RelayLegs& legs = db_.results.at(position).relayLegs;
    return !legs.empty() && legs.front() && *legs.front() == athlete;
}

// For each leg row, finds the relay it belongs to, completes that relay's names and leg times, and
// files the leg as a swim of its own. A relay is accepted only when the match is unique, so an
// ambiguous row never changes one. Notes for the user are added at the end.
void Run::importLegRows()
{
    qint64 leadOffs = 0, relaySplits = 0, legNames = 0, medleyUnfiled = 0;
    const QHash<QString, qsizetype>& index = resultRowsIndex_;
    auto v = [&](const QStringList& row, const char* name) {
        return TMI::value(row, {QString::fromLatin1(name)}, index);
    };
    for (const QStringList& row : std::as_const(legRows_)) {
        const std::optional<qsizetype> meetAt = meetPosition(v(row, "MEET"));
        if (!meetAt)
            continue;
        const Meet meet = db_.meets.at(*meetAt);
        const bool leadOff = v(row, "I_R").toUpper() == u"L";
        const QString athleteText = v(row, "ATHLETE");
        const std::optional<QUuid> swimmer
            = athleteText.isEmpty() || athleteText == u"0" ? std::nullopt : lookup(athleteMap_, athleteText);
        // A leg without a valid status gets time 0. It can still add a name to the relay, but no
        // swim is filed for it.
        double legTime = TMI::hundredthsValue(v(row, "SCORE"));
        if (TMI::statusFromNT(v(row, "NT"), legTime) != ResultStatus::ok)
            legTime = 0;
        // Candidates share the row's relayRowKey, which limits the search to relays that could
        // contain this leg.
        const QList<qsizetype> candidates = relayGroups_.value(TMImport::relayRowKey(row, index));

        std::optional<qsizetype> relayAt;
        int legPosition = 0;
        // A lead-off row is expected right after its relay: result 1201 looks for relay 1200,
        // which must also be among the candidates. The check against the minimum keeps the
        // subtraction from overflowing. Failing that, the relay is found by its first swimmer, if
        // exactly one candidate fits. legPosition stays 0 in both cases.
        if (leadOff) {
            const qint64 number = TMI::intValue(v(row, "RESULT"));
            const auto byNumber = number > std::numeric_limits<qint64>::min()
                                      ? relayPositions_.constFind(QString::number(number - 1))
                                      : relayPositions_.constEnd();
            if (byNumber != relayPositions_.constEnd() && candidates.contains(*byNumber)) {
                relayAt = *byNumber;
            } else if (swimmer) {
                QList<qsizetype> found;
                for (qsizetype c : candidates) {
                    if (firstLegIs(c, *swimmer))
                        found.append(c);
                }
                if (found.size() == 1)
                    relayAt = found.front();
            }
        } else if (swimmer) {
            // Looks for the swimmer by name among the four legs. The break records a relay once
            // even if the swimmer is listed twice on it.
            QList<std::pair<qsizetype, int>> pairs;
            for (qsizetype c : candidates) {
                const RelayLegs& legs = db_.results.at(c).relayLegs;
                for (int i = 0; i < 4 && i < int(legs.size()); ++i) {
                    if (legs[size_t(i)] == swimmer) {
                        pairs.append({c, i});
                        break;
                    }
                }
            }
            if (pairs.size() == 1) {
                relayAt = pairs.front().first;
                // The swimmer is on none of the candidates, so the leg time is compared with the
                // times worked out from each relay's splits. Only unnamed legs 2 to 4 qualify,
                // since lead-offs are handled above. The tolerance is half a hundredth: 25.31
                // matches 25.31 but not 25.32.
                legPosition = pairs.front().second;
            } else if (pairs.isEmpty() && legTime > 0) {
                QList<std::pair<qsizetype, int>> matches;
                for (qsizetype c : candidates) {
                    const auto number = relayNumbers_.constFind(c);
                    if (number == relayNumbers_.constEnd())
                        continue;
                    const SwimResult& r = db_.results.at(c);
                    const std::optional<std::vector<double>> legs
                        = TMImport::relayLegTimes(splitLists_.value(*number), r.distance, r.course, r.time);
                    if (!legs)
                        continue;
                    for (int i = 1; i <= 3; ++i) {
                        const bool unnamed = i >= int(r.relayLegs.size()) || !r.relayLegs[size_t(i)];
                        if (unnamed && std::fabs((*legs)[size_t(i)] - legTime) < 0.005)
                            matches.append({c, i});
                    }
                }
                if (matches.size() == 1) {
                    relayAt = matches.front().first;
                    legPosition = matches.front().second;
                }
            }
        }

        if (relayAt) {
            SwimResult& r = db_.results[*relayAt];
            if (r.relayLegs.size() < 4)
                r.relayLegs.resize(4);
            // Fills an empty place only, and not when the swimmer already has another leg on this
            // relay, so names from the RELAY table are never replaced.
            if (swimmer && !r.relayLegs[size_t(legPosition)]
                && std::find(r.relayLegs.cbegin(), r.relayLegs.cend(), swimmer) == r.relayLegs.cend()) {
                r.relayLegs[size_t(legPosition)] = swimmer;
                legNames += 1;
            }
            if (legTime > 0) {
                std::vector<double> splits = r.relayLegSplits.value_or(std::vector<double>{});
                if (splits.size() < 4)
                    splits.resize(4, 0);
                // The first time recorded for a leg stays; zero means not known yet.
                if (!(splits[size_t(legPosition)] > 0))
                    splits[size_t(legPosition)] = legTime;
                r.relayLegSplits = splits;
            }
        }
        // Comes after the relay update on purpose: a row lacking a swimmer or a time can still
        // complete the relay, but it can't become a swim.
        if (!swimmer || !(legTime > 0))
            continue;

        // A copy taken after the update above, used below to fill in the leg's swim.
        const std::optional<SwimResult> relay = relayAt ? std::optional(db_.results.at(*relayAt)) : std::nullopt;
        SwimResult swim = newSwim(meet);
        swim.legType = leadOff ? LegType::leadOff : LegType::nonLeadOff;
        swim.athleteID = swimmer;
        const TMI::DecodedEvent decoded = TMI::decodeEvent(v(row, "DISTANCE"), v(row, "STROKE"));
        swim.stroke = decoded.stroke;
        swim.distance = decoded.distance;
        // A medley leg needs its own stroke, which follows from its place in the relay. A lead-off
        // is backstroke even without a relay. Other legs whose relay wasn't found can't be given a
        // stroke, so they are counted for the note and not filed.
        if (decoded.stroke == Stroke::im || (relay && relay->stroke == Stroke::im)) {
            if (relay && legPosition >= 0 && legPosition <= 3)
                swim.stroke = medleyRelayOrder().at(size_t(legPosition));
            else if (leadOff)
                swim.stroke = Stroke::back;
            else {
                medleyUnfiled += 1;
                continue;
            }
            // The row may carry the full relay distance or none, and then the leg gets a quarter
            // of it: 200 becomes 50. A different distance on the row is trusted as it is.
            if (relay && relay->distance >= 1 && (swim.distance == 0 || swim.distance == relay->distance))
                swim.distance = relay->distance / 4;
        }
        swim.time = legTime;
        swim.status = ResultStatus::ok;
        swim.round = TMI::roundFromText(v(row, "F_P"));
        swim.course = courseOf(v(row, "COURSE"), meet);
        swim.ageAtMeet = TMI::intValue(v(row, "AGE"));
        swim.reactionTime = decimalValue(v(row, "REACTION"));
        swim.isExhibition = v(row, "EX").toUpper() == u"X";
        swim.teamID = lookup(teamMap_, v(row, "TEAM"));
        swim.swimDate = meet.startDate;
        const auto at = athletePositions_.constFind(*swimmer);
        if (at != athletePositions_.constEnd()) {
            swim.gender = db_.athletes.at(*at).gender;
            if (!swim.teamID)
                swim.teamID = db_.athletes.at(*at).teamID;
        }
        // Event number and ages come from the matched relay, and the event table is asked only
        // when there is none. An exhibition relay makes its legs exhibition too.
        if (relay) {
            swim.eventNumber = relay->eventNumber;
            swim.lowAge = relay->lowAge;
            swim.highAge = relay->highAge;
            if (relay->isExhibition)
                swim.isExhibition = true;
            if (relay->swimDate)
                swim.swimDate = relay->swimDate;
        } else if (const std::optional<MeetEvent> event = eventFor(v(row, "MTEVENT"), meet.id)) {
            swim.eventNumber = event->number;
            swim.lowAge = event->lowAge;
            swim.highAge = event->highAge;
        }
        if (swim.highAge == 0)
            swim.highAge = 109;
        const QList<TMImport::SplitRow> splits = splitLists_.value(v(row, "RESULT"));
        if (!splits.isEmpty())
            swim.splits = cumulativeSplits(splits, legTime);
        // A leg stored earlier is skipped without being counted, so the totals below cover only
        // newly filed swims.
        const QString key = TMImport::resultKey(swim);
        if (resultKeys_.contains(key))
            continue;
        resultKeys_.insert(key, db_.results.size());
        db_.results.append(swim);
        if (leadOff)
            leadOffs += 1;
        else
            relaySplits += 1;
    }

    if (medleyUnfiled >= 1) {
        addNote(plural(medleyUnfiled, "medley relay split")
                + QStringLiteral(" not filed under the swimmer: the leg (and so the stroke) isn't named on the relay."));
    }
    if (leadOffs > 0 || relaySplits > 0 || legNames > 0) {
        QString note = QStringLiteral("Relay legs: ") + plural(leadOffs, "lead-off swim")
                       + QStringLiteral(" (official) and ") + plural(relaySplits, "relay split")
                       + QStringLiteral(" (unofficial) filed under the swimmers");
        if (legNames >= 1)
            note += QStringLiteral("; ") + plural(legNames, "leg name")
                    + QStringLiteral(" TEAM MANAGER left off the relay taken from its leg rows");
        addNote(note + u'.');
    }
    // Counted after the leg rows have added their names, so relays they completed no longer
    // appear. relayNumbers_ has one entry per relay position, which counts a relay once, and a
    // relay with an empty leg list counts as unnamed.
    qint64 unnamed = 0;
    for (auto it = relayNumbers_.cbegin(); it != relayNumbers_.cend(); ++it) {
        const RelayLegs& legs = db_.results.at(it.key()).relayLegs;
        const size_t n = std::min<size_t>(4, legs.size());
        if (std::all_of(legs.cbegin(), legs.cbegin() + qsizetype(n), [](const auto& leg) { return !leg; }))
            unnamed += 1;
    }
    if (unnamed >= 1) {
        addNote(QString::number(unnamed) + QStringLiteral(" relay swim")
                + (unnamed == 1 ? QStringLiteral(" has") : QStringLiteral("s have"))
                + QStringLiteral(" no swimmer names in the TEAM MANAGER file: ")
                + (unnamed == 1 ? QStringLiteral("its") : QStringLiteral("their"))
                + QStringLiteral(" legs show as \"not named\" and can be filled in on the Results page."));
    }
    const qint64 diving = summary().diving;
    const qint64 divingEvents = summary().divingEvents;
    // Diving events alone are enough for this note, even when no diving result was added.
    if (diving > 0 || divingEvents >= 1) {
        QString note = plural(diving, "diving result")
                       + QStringLiteral(" (1 m / 3 m boards; scores read as points, Hy-Tek stores them as negative hundredths)");
        if (divingEvents >= 1)
            note += QStringLiteral(" \u00B7 ") + QString::number(divingEvents) + QStringLiteral(" diving events");
        addNote(note);
    }
}

} // namespace qvl::tm_import
