/*
 * Turns the first leg of a relay swim into an individual swim, and puts a relay's swimmers and
 * letter into text. captureLeadOffSplits drives the first part: leadOffTime gives the time,
 * storedLeadOffIndex looks for a row kept from an earlier run, and newLeadOffSwim builds one when
 * nothing on record fits. A captured row is found again through the same stroke, distance, round,
 * course and event number it was written with, so a repeated run updates it instead of adding a
 * second. Only the capture changes the database.
 */
#include "analysis/relay_lead_offs.h"

#include "analysis/athlete_ages.h"
#include "model/database_index.h"
#include "model/swim_time.h"
#include "model/team_database.h"
#include "model/text_fields.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace qvl {

namespace {

// Lead-off swims stored before the event number was kept (0) match any relay.
bool sameRelayEvent(const SwimResult& leadOff, const SwimResult& relay)
{
    // The wildcard works both ways: a relay without a number also matches a lead-off of any event,
    // while 12 against 14 fails.
    return leadOff.eventNumber <= 0 || relay.eventNumber <= 0 || leadOff.eventNumber == relay.eventNumber;
}

// Fills the fields storedLeadOffIndex compares later, leg type included. A change to the keys
// written here needs the same change there, or the next run would not recognise the row.
SwimResult newLeadOffSwim(const SwimResult& relay, const QUuid& athleteID, Stroke stroke, qint64 distance,
                          double time, const Meet& meet, const TeamDatabase& database)
{
    SwimResult s;
    s.meetID = meet.id;
    s.eventID.reset();
    // The number, not an event id, ties the row to its relay; sameRelayEvent reads it.
    s.eventNumber = relay.eventNumber;
    s.athleteID = athleteID;
    s.teamID = relay.teamID;
    s.isRelay = false;
    const auto athlete = std::find_if(database.athletes.cbegin(), database.athletes.cend(),
                                      [&](const Athlete& a) { return a.id == athleteID; });
    // The swimmer's own gender comes first, since the relay's may differ from it; the relay's is
    // used only when the athlete is not in the database.
    s.gender = athlete != database.athletes.cend() ? athlete->gender : relay.gender;
    s.stroke = stroke;
    s.distance = distance;
    s.lowAge = relay.lowAge;
    s.highAge = relay.highAge;
    s.round = relay.round;
    s.course = relay.course;
    s.isExhibition = relay.isExhibition;
    s.time = time;
    s.status = ResultStatus::ok;
    s.legType = LegType::leadOff;
    s.ageAtMeet = athlete != database.athletes.cend() ? ageAtMeet(*athlete, meet) : 0;
    s.isConverted = false;
    s.swimDate = relay.swimDate ? relay.swimDate : std::optional<QDateTime>(meet.startDate);
    return s;
}

} // namespace

std::optional<double> leadOffTime(const SwimResult& swim)
{
    if (const std::optional<double> fromSplits = swim.leadOffTimeFromSplits(); fromSplits && *fromSplits > 0)
        return fromSplits;
    // The leg split counts only from a relay distance of 200, where a leg is 50 or longer.
    if (swim.relayLegSplits && !swim.relayLegSplits->empty() && swim.relayLegSplits->front() > 0
        && swim.distance >= 200) {
        const double rounded = roundedToHundredths(swim.relayLegSplits->front());
        // A leg split too large to be a time gives none, like a bad split.
        if (isValidSwimTime(rounded))
            return rounded;
    }
    return std::nullopt;
}

qsizetype captureLeadOffSplits(const QUuid& meetID, TeamDatabase& database)
{
    const auto meetIt = std::find_if(database.meets.cbegin(), database.meets.cend(),
                                     [&](const Meet& m) { return m.id == meetID; });
    if (meetIt == database.meets.cend())
        return 0;
    const Meet meet = *meetIt;

    // Copied out first, because the loop below appends to the results and must not iterate over
    // the list it is growing.
    QList<SwimResult> relays;
    for (const SwimResult& r : std::as_const(database.results)) {
        if (r.meetID == meetID && r.isRelay && r.status == ResultStatus::ok && r.time > 0)
            relays.append(r);
    }

    qsizetype count = 0;
    for (const SwimResult& relay : std::as_const(relays)) {
        if (relay.relayLegs.empty() || !relay.relayLegs.front())
            continue;
        const QUuid swimmer = *relay.relayLegs.front();
        const std::optional<double> time = leadOffTime(relay);
        // The leg must be strictly shorter than the whole: for a relay of 100.00 a lead-off of
        // 25.10 passes, one of 100.00 is skipped.
        if (!time || !(*time > 0) || !(relay.time > *time))
            continue;
        // A medley relay starts with backstroke, so a 400 medley gives a 100 back.
        const Stroke stroke = relay.stroke == Stroke::im ? Stroke::back : relay.stroke;
        const qint64 distance = relay.distance / 4;
        // Looser than storedLeadOffIndex: leg type and event number are not compared, so an
        // ordinary individual swim can match too.
        auto sameLeg = [&](const SwimResult& s) {
            return !s.isRelay && s.meetID == meetID && s.athleteID == swimmer && s.stroke == stroke
                && s.distance == distance && s.round == relay.round && s.course == relay.course;
        };

        // Looked up before the general match, so that a corrected split changes the stored row
        // rather than adding another beside it.
        if (const std::optional<qsizetype> at = storedLeadOffIndex(database.results, relay, swimmer)) {
            SwimResult* stored = &database.results[*at];
            // Half a hundredth separates real changes from floating-point noise: 25.10 against
            // 25.11 is rewritten and counted, a difference of 0.000001 is not.
            if (std::abs(stored->time - *time) > 0.005) {
                stored->time = *time;
                stored->status = ResultStatus::ok;
                ++count;
            }
            continue;
        }
        const bool onRecord = std::any_of(database.results.cbegin(), database.results.cend(),
                                          [&](const SwimResult& s) {
                                              return sameLeg(s) && std::abs(s.time - *time) < 0.005;
                                          });
        if (onRecord)
            continue;
        database.results.append(newLeadOffSwim(relay, swimmer, stroke, distance, *time, meet, database));
        ++count;
    }
    return count;
}

std::optional<qsizetype> storedLeadOffIndex(const SharedList<SwimResult>& results, const SwimResult& relay,
                                            const QUuid& swimmer)
{
    const Stroke stroke = relay.stroke == Stroke::im ? Stroke::back : relay.stroke;
    const qint64 distance = relay.distance / 4;
    for (qsizetype i = 0; i < results.size(); ++i) {
        const SwimResult& s = results.at(i);
        if (!s.isRelay && s.meetID == relay.meetID && s.athleteID == swimmer && s.stroke == stroke
            && s.distance == distance && s.round == relay.round && s.course == relay.course
            && s.legType == LegType::leadOff && sameRelayEvent(s, relay))
            return i;
    }
    return std::nullopt;
}

QString relayLegsText(const SwimResult& swim, const DatabaseIndex& index)
{
    // A list that is too short and an empty slot look the same to the code below.
    auto slot = [&](size_t i) -> std::optional<QUuid> {
        return i < swim.relayLegs.size() ? swim.relayLegs[i] : std::nullopt;
    };
    auto typedName = [&](qsizetype i) -> QString {
        return i < swim.relayLegNames.size() ? trimmedSpacesAndTabs(swim.relayLegNames.at(i)) : QString();
    };
    // An id counts as named here even if the index does not hold the athlete; such a leg then
    // falls back to its typed name or to the "not named" text with its number.
    bool anyNamed = false;
    for (qsizetype i = 0; i < 4 && !anyNamed; ++i)
        anyNamed = slot(size_t(i)).has_value() || !typedName(i).isEmpty();
    if (!anyNamed)
        return QStringLiteral("Legs not named");

    QStringList parts;
    for (qsizetype i = 0; i < 4; ++i) {
        if (const Athlete* athlete = index.athlete(slot(size_t(i)))) {
            parts.append(athlete->displayName());
            continue;
        }
        const QString name = typedName(i);
        parts.append(name.isEmpty() ? QStringLiteral("Leg %1 \u2014 not named").arg(i + 1) : name);
    }
    return parts.join(QStringLiteral(" \u00B7 "));
}

// With "A" and "C" used this gives "B"; a lower-case "a" does not block "A".
QString nextRelayLetter(const QSet<QString>& used)
{
    for (const char letter : {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H'}) {
        const QString text(QLatin1Char{letter});
        if (!used.contains(text))
            return text;
    }
    return QStringLiteral("A");
}

} // namespace qvl
