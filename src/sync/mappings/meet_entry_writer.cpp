/*
 * Turns a local meet entry and its swims into the entry object the phone reads, and reads parts of
 * such an object back. encodeMeetEntry fills the plain members, takes relay legs from
 * relayLegLists, and takes results either from the swims here (entryResults) or from the object
 * given as base (baseResults). Both sources meet in SyncEntryResults, which writeEntryResults puts
 * into the final and prelim members. Entry, team and athlete IDs are written as they stand, so the
 * entry must already carry phone IDs, while swims carry local ones and are translated here.
 * addStoredEntryFields then sets the entry's exact values beside the shown members under a digest
 * of those members, and readStoredEntryFields takes them back only while that digest still
 * matches.
 */
#include "sync/mappings/meet_entry_writer.h"

#include "model/relay_leg_names.h"
#include "model/swim_time.h"
#include "model/text_fields.h"
#include "sync/adapter/sync_context.h"
#include "sync/wire/wire_number_text.h"
#include "sync/wire/wire_text.h"

#include <QCryptographicHash>

#include <algorithm>
#include <cmath>

namespace qvl {

namespace meet_entry_writer {
namespace {

// The athlete's gender when the phone ID names one here, else the event's.
QString genderOf(const std::optional<QUuid>& remoteAthlete, const MeetEvent& event, SyncContext& context)
{
    // A missing athlete is normal here, for an empty relay leg or a typed-in name, and the event's
    // gender then stands in.
    const Athlete* athlete = context.athlete(remoteAthlete);
    return wireGenderWord(athlete ? athlete->gender : event.gender);
}

// A missing list, an empty one and one of zeros alike count as no splits, so relayLegLists passes
// over such a list and looks at the next source.
bool holdsPositive(const std::optional<std::vector<double>>& values)
{
    return values && std::any_of(values->begin(), values->end(), [](double v) { return v > 0; });
}

// A swim's first four legs in phone IDs.
RelayLegs phoneLegs(const SwimResult& swim, const SyncIDMap& ids)
{
    // An empty leg stays in the list as an empty one, because a leg's index is its position in the
    // relay and overlayLegs compares position by position.
    RelayLegs legs;
    for (size_t i = 0; i < swim.relayLegs.size() && i < 4; ++i) {
        const auto& leg = swim.relayLegs[i];
        legs.push_back(leg ? std::optional<QUuid>(ids.athletes.remoteID(*leg)) : std::nullopt);
    }
    return legs;
}

// Name lists may be shorter than the legs they go with; a position past the end reads as no name.
QString trimmedNameAt(const QStringList& names, size_t i)
{
    return i < size_t(names.size()) ? names.at(qsizetype(i)).trimmed() : QString();
}

// The text must convert to Latin-1 at the same length before it is read. The view points into the
// local byte array, so it must not be kept past this call. Infinite values and NaN are refused
// along with text that is no number.
std::optional<double> decimalText(const QString& text)
{
    const QByteArray latin = text.toLatin1();
    if (latin.size() != text.size())
        return std::nullopt;
    const auto value = wire_number::readDecimal(std::string_view(latin.constData(), size_t(latin.size())));
    if (!value || !std::isfinite(*value))
        return std::nullopt;
    return value;
}

// std::round takes halves away from zero, so 62.346 becomes 6234.6, then 6235, then 62.35.
// Anything below half a hundredth becomes 0, which normalizedTimeText has to check for after
// rounding.
double roundedHalfAway(double seconds)
{
    return std::round(seconds * 100) / 100;
}

// Builds one object per leg in swimming order. Splits and names are matched by index and may be
// shorter than the legs; the missing ones are written as empty text.
WireJSON legObjects(const MeetEntry& entry, const MeetEvent& event, const RelayLegs& legs,
                    const std::optional<std::vector<double>>& splits, const QStringList& names, const char16_t* round,
                    SyncContext& context)
{
    WireJSON::Array objects;
    const QString entryID = uuidText(entry.id);
    for (size_t i = 0; i < legs.size(); ++i) {
        const std::optional<QUuid>& leg = legs[i];
        WireJSON::Object o;
        // The leg's ID is made from the entry's ID, the round word and the position, not from the
        // swimmer. Encoding the entry again therefore gives the same leg the same ID, even with
        // another swimmer in it. Changing these texts or their order would give the legs other
        // IDs.
        o.emplace(QStringLiteral("id"),
                  WireJSON(uuidText(stableSyncUUID(
                      {QStringLiteral("relay-leg"), entryID, QString::fromUtf16(round), QString::number(i)}))));
        QString name;
        // A typed name is sent only for a leg without an athlete; otherwise the athlete ID says
        // who swims and the name stays empty.
        if (!leg && i < size_t(names.size()))
            name = names.at(qsizetype(i));
        o.emplace(QStringLiteral("manualAthleteName"), WireJSON(name));
        o.emplace(QStringLiteral("gender"), WireJSON(genderOf(leg, event, context)));
        const double d = splits && i < splits->size() ? (*splits)[i] : 0;
        o.emplace(QStringLiteral("split"), WireJSON(d > 0 ? formatSwimTime(d, false) : QString()));
        if (leg)
            o.emplace(QStringLiteral("athleteID"), WireJSON(uuidText(*leg)));
        objects.push_back(WireJSON(std::move(o)));
    }
    return WireJSON(std::move(objects));
}

// Reads one round from the phone's members. The round exists only when it has a usable time or a
// code: a place, points or splits alone do not make one.
std::optional<SyncRoundResult> baseRound(const WireJSON& object, const char16_t* timeKey, const char16_t* codeKey,
                                         const char16_t* placeKey, const char16_t* heatPlaceKey,
                                         const char16_t* splitsKey, const char16_t* pointsKey, bool isDiving)
{
    SyncRoundResult round;
    round.time = normalizedTimeText(object.stringForKey(timeKey), isDiving);
    round.code = object.stringForKey(codeKey).value_or(QString()).trimmed().toUpper();
    if (round.time.isEmpty() && round.code.isEmpty())
        return std::nullopt;
    // A missing member or one that is no whole number reads as 0, which putRound later leaves out
    // of the object.
    const auto whole = [&object](const char16_t* key) -> qint64 {
        const WireJSON* value = object.valueForKey(key);
        return value ? value->intValue().value_or(0) : 0;
    };
    round.place = whole(placeKey);
    round.placeInHeat = whole(heatPlaceKey);
    round.points = object.finiteDoubleForKey(pointsKey).value_or(0);
    // Splits may arrive as numbers or as text. One that cannot be read is skipped without refusing
    // the round, so 25.1, "x", 52.3 gives the two splits 25.1 and 52.3.
    for (const WireJSON& element : object.arrayForKey(splitsKey)) {
        if (const double* number = element.ifNumber()) {
            if (std::isfinite(*number))
                round.splits.push_back(*number);
        } else if (const QString* text = element.ifString()) {
            if (const auto value = decimalText(text->trimmed()))
                round.splits.push_back(*value);
        }
    }
    return round;
}

// Time, code and splits are always written, empty when there is no round, while places and points
// are present only when positive. Members already in the object are replaced or erased, so nothing
// of another round stays behind.
void putRound(WireJSON::Object& o, const std::optional<SyncRoundResult>& round, const char* timeKey,
              const char* codeKey, const char* splitsKey, const char* placeKey, const char* heatPlaceKey,
              const char* pointsKey)
{
    o.insert_or_assign(QString::fromLatin1(timeKey), WireJSON(round ? round->time : QString()));
    o.insert_or_assign(QString::fromLatin1(codeKey), WireJSON(round ? round->code : QString()));
    o.insert_or_assign(QString::fromLatin1(splitsKey),
                       WireJSON::numberArray(round ? round->splits : std::vector<double>()));
    const auto putOrErase = [&o](const char* key, bool present, WireJSON value) {
        if (present)
            o.insert_or_assign(QString::fromLatin1(key), std::move(value));
        else
            o.erase(QString::fromLatin1(key));
    };
    // The value is built before putOrErase looks at its flag, so each one needs its own check for
    // a missing round.
    putOrErase(placeKey, round && round->place >= 1, WireJSON(round ? round->place : 0));
    putOrErase(heatPlaceKey, round && round->placeInHeat >= 1, WireJSON(round ? round->placeInHeat : 0));
    putOrErase(pointsKey, round && round->points > 0, WireJSON(round ? round->points : 0.0));
}

// True for what scratchMarker makes. Places, splits and points are not looked at, so a scratched
// swim without a time matches as well.
bool isScratchPattern(const SyncRoundResult& round)
{
    return round.time.isEmpty() && round.code == wireStatusLetter(ResultStatus::scratch);
}

// The phone members of an entry object that its stored fields stand beside.
QString shownEntryDigest(const WireJSON& entryObject)
{
    // Writing and reading must digest the same members. A difference in any of these five makes
    // readStoredEntryFields ignore the stored fields.
    return shownMembersDigest(entryObject,
                              {u"seedTime", u"notes", u"relayDesignation", u"relayLegs", u"prelimRelayLegs"});
}

// A peer's lists of legs and splits are bounded: no relay has more.
constexpr size_t kMostStoredLegs = 64;

// An empty leg is written as null to hold its position; readLegIDs turns null back into an empty
// leg.
WireJSON legIDs(const RelayLegs& legs)
{
    WireJSON::Array out;
    for (const std::optional<QUuid>& leg : legs)
        out.push_back(leg ? WireJSON(uuidText(*leg)) : WireJSON());
    return WireJSON(std::move(out));
}

// One bad element refuses the whole list, since dropping it would move the later swimmers to other
// positions. A list of 64 is still read, one of 65 is not.
std::optional<RelayLegs> readLegIDs(const WireJSON& value)
{
    const WireJSON::Array* list = value.ifArray();
    if (!list || list->size() > kMostStoredLegs)
        return std::nullopt;
    RelayLegs legs;
    for (const WireJSON& element : *list) {
        if (element.isNull()) {
            legs.push_back(std::nullopt);
            continue;
        }
        const QString* text = element.ifString();
        const auto id = text ? parseUuidText(*text) : std::nullopt;
        if (!id)
            return std::nullopt;
        legs.push_back(*id);
    }
    return legs;
}

// Strict where baseRound is lenient: a split written as text, or one that is not finite, refuses
// the whole list.
std::optional<std::vector<double>> readSplits(const WireJSON& value)
{
    const WireJSON::Array* list = value.ifArray();
    if (!list || list->size() > kMostStoredLegs)
        return std::nullopt;
    std::vector<double> splits;
    for (const WireJSON& element : *list) {
        const auto number = element.finiteDouble();
        if (!number || !element.ifNumber())
            return std::nullopt;
        splits.push_back(*number);
    }
    return splits;
}

} // namespace
} // namespace meet_entry_writer

// Only the code is set. With its time empty, isScratchPattern can recognise the marker when it
// comes back from the phone.
SyncRoundResult scratchMarker()
{
    SyncRoundResult marker;
    marker.code = wireStatusLetter(ResultStatus::scratch);
    return marker;
}

// Picks the first actual relay swim of the round that names an athlete in its first four legs,
// else the first actual relay swim, else null. The pointer goes into the given vector and holds
// only while that vector is unchanged.
const SwimResult* relayResult(Round round, const std::vector<SwimResult>& results)
{
    const SwimResult* first = nullptr;
    for (const SwimResult& swim : results) {
        if (!swim.isRelay || swim.round != round || swim.legType != LegType::actual)
            continue;
        if (!first)
            first = &swim;
        // Keeps the range inside a list shorter than four legs; legs past the fourth do not count.
        const size_t n = std::min<size_t>(4, swim.relayLegs.size());
        if (std::any_of(swim.relayLegs.begin(), swim.relayLegs.begin() + qsizetype(n),
                        [](const std::optional<QUuid>& leg) { return leg.has_value(); }))
            return &swim;
    }
    return first;
}

// Lays the swim's legs over the entry's; an empty overlay leg leaves the base leg as it is. Both
// lists must use the same kind of ID, or a swimmer who moved would not be found. The result has at
// least four positions.
RelayLegs overlayLegs(const RelayLegs& base, const RelayLegs& overlay)
{
    RelayLegs legs = base;
    if (legs.size() < 4)
        legs.resize(4);
    // With base A, B, C, D and an overlay naming only B first, B is cleared from second place and
    // replaces A, giving B, empty, C, D. With an overlay of B, A the second step fills the gap,
    // giving B, A, C, D.
    for (size_t i = 0; i < 4 && i < overlay.size(); ++i) {
        if (!overlay[i])
            continue;
        // A swimmer the swim puts at another position moves there.
        for (size_t j = 0; j < legs.size(); ++j) {
            if (j != i && legs[j] == overlay[i])
                legs[j].reset();
        }
        legs[i] = overlay[i];
    }
    return legs;
}

// The sources rank differently by field. For legs the swim goes over the entry, as it shows who
// swam; for finals splits and names the entry's own values come first and the swim fills in.
// Prelim splits and names come from the prelim swim alone.
RelayLegLists relayLegLists(const MeetEntry& entry, const std::vector<SwimResult>& results, const SyncIDMap& ids)
{
    using namespace meet_entry_writer;
    RelayLegLists lists;
    const SwimResult* finals = relayResult(Round::final, results);
    const SwimResult* prelims = relayResult(Round::prelim, results);

    lists.finalsLegs = finals ? overlayLegs(entry.relayLegs, phoneLegs(*finals, ids)) : entry.relayLegs;
    if (holdsPositive(entry.relayLegSplits))
        lists.finalsSplits = entry.relayLegSplits;
    else if (finals && holdsPositive(finals->relayLegSplits))
        lists.finalsSplits = finals->relayLegSplits;
    // Runs over the legs after the overlay, so that names and legs have the same length and
    // legObjects can match them by index.
    for (size_t i = 0; i < lists.finalsLegs.size(); ++i) {
        const QString own = legName(entry, qsizetype(i));
        lists.finalsNames.append(!own.isEmpty() ? own : finals ? trimmedNameAt(finals->relayLegNames, i) : QString());
    }

    // Without stored prelim legs and without a prelim swim this list stays empty, and the phone
    // gets an empty array. A prelim swim alone gives four positions.
    const RelayLegs base = entry.prelimRelayLegs.value_or(RelayLegs());
    lists.prelimsLegs = prelims ? overlayLegs(base, phoneLegs(*prelims, ids)) : base;
    if (prelims && holdsPositive(prelims->relayLegSplits))
        lists.prelimsSplits = prelims->relayLegSplits;
    if (prelims) {
        for (size_t i = 0; i < lists.prelimsLegs.size(); ++i)
            lists.prelimsNames.append(trimmedNameAt(prelims->relayLegNames, i));
    }
    return lists;
}

// For diving the time text carries the points total, so 245.5 points become 245.50. The swim's own
// stroke is checked too, in case the caller's flag does not say diving. No time or total gives
// empty text, and negative places become 0, which means none.
SyncRoundResult roundResult(const SwimResult& result, bool isDiving)
{
    SyncRoundResult round;
    if (isDiving || result.stroke == Stroke::diving)
        round.time = result.divePointsTotal > 0 ? fixedNumberText(result.divePointsTotal, 2) : QString();
    else
        round.time = result.time > 0 ? formatSwimTime(result.time, false) : QString();
    round.code = wireStatusLetter(result.status);
    round.place = std::max<qint64>(0, result.place);
    round.placeInHeat = std::max<qint64>(0, result.placeInHeat.value_or(0));
    round.splits = result.splits;
    round.points = result.points;
    return round;
}

// The first swim of a round in the vector's order counts. A time trial stands as the final only
// when there is no final swim.
SyncEntryResults entryResults(const std::vector<SwimResult>& results, bool isDiving)
{
    const auto first = [&results](Round round) -> const SwimResult* {
        for (const SwimResult& swim : results) {
            if (swim.round == round)
                return &swim;
        }
        return nullptr;
    };
    SyncEntryResults entry;
    const SwimResult* finals = first(Round::final);
    if (!finals)
        finals = first(Round::timeTrial);
    if (finals)
        entry.finals = roundResult(*finals, isDiving);
    if (const SwimResult* prelims = first(Round::prelim))
        entry.prelims = roundResult(*prelims, isDiving);
    return entry;
}

// The reverse of writeEntryResults. A missing base, or one that is no object, gives neither round.
SyncEntryResults baseResults(const WireJSON* entryObject, bool isDiving)
{
    using namespace meet_entry_writer;
    SyncEntryResults entry;
    if (!entryObject || !entryObject->ifObject())
        return entry;
    const WireJSON& o = *entryObject;
    entry.finals = baseRound(o, u"finalTime", u"timeCode", u"overallPlace", u"placeInHeat", u"splits",
                             u"pointsScored", isDiving);
    entry.prelims = baseRound(o, u"prelimTime", u"prelimTimeCode", u"prelimOverallPlace", u"prelimPlaceInHeat",
                              u"prelimSplits", u"prelimPointsScored", isDiving);
    // A lone prelims result travels in the final members.
    if (o.stringForKey(u"resultType").value_or(QString()).toUpper() == QLatin1String("P") && !entry.prelims) {
        entry.prelims = std::move(entry.finals);
        // Moving from an optional leaves it holding a value, so without this reset the entry would
        // still seem to have a final.
        entry.finals.reset();
    }
    return entry;
}

// Brings the phone's text to the form roundResult writes. Text that is empty, unreadable or not
// above zero gives an empty string, and baseRound then keeps the round only if it has a code.
QString normalizedTimeText(const std::optional<QString>& text, bool isDiving)
{
    using namespace meet_entry_writer;
    const QString s = text.value_or(QString()).trimmed();
    if (s.isEmpty())
        return QString();
    if (isDiving) {
        // Diving points are read as a plain decimal first, and as a swim time only when that
        // fails.
        std::optional<double> value = decimalText(s);
        if (!value)
            value = parseSwimTime(s);
        return value && *value > 0 ? fixedNumberText(*value, 2) : QString();
    }
    const auto t = parseSwimTime(s);
    // Written as a negated comparison so that NaN is refused too.
    if (!t || !(*t > 0))
        return QString();
    const double r = roundedHalfAway(*t);
    return r > 0 ? formatSwimTime(r, false) : QString();
}

// Both rounds are always put, even when missing, so that members of an object already filled are
// overwritten. With a final the type is F and the prelim keeps its own members; with neither round
// the type is empty.
void writeEntryResults(const SyncEntryResults& results, WireJSON::Object& entryObject)
{
    using namespace meet_entry_writer;
    std::optional<SyncRoundResult> f;
    std::optional<SyncRoundResult> p;
    QString type;
    if (results.finals) {
        f = results.finals;
        p = results.prelims;
        type = QStringLiteral("F");
    } else if (results.prelims) {
        // A prelim alone goes into the final members with type P and leaves the prelim members
        // blank; baseResults moves it back on reading.
        f = results.prelims;
        type = QStringLiteral("P");
    }
    entryObject.insert_or_assign(QStringLiteral("resultType"), WireJSON(type));
    putRound(entryObject, f, "finalTime", "timeCode", "splits", "overallPlace", "placeInHeat", "pointsScored");
    putRound(entryObject, p, "prelimTime", "prelimTimeCode", "prelimSplits", "prelimOverallPlace", "prelimPlaceInHeat",
             "prelimPointsScored");
}

// The base object serves only as a source of results; the other members come from the entry, the
// event, the meet and the swims.
WireJSON encodeMeetEntry(const MeetEntry& entry, const MeetEvent& event, const Meet& meet,
                         const std::vector<SwimResult>& results, const WireJSON* base, bool fromRemote,
                         std::optional<bool> resultsLed, SyncContext& context)
{
    using namespace meet_entry_writer;
    WireJSON::Object o;
    o.emplace(QStringLiteral("id"), WireJSON(uuidText(entry.id)));
    o.emplace(QStringLiteral("manualAthleteName"), WireJSON(entry.manualAthleteName.value_or(QString())));
    o.emplace(QStringLiteral("gender"), WireJSON(genderOf(entry.athleteID, event, context)));
    const double seed = MeetsSyncMapping::meetCourseSeedTime(entry, event, meet, context);
    o.emplace(QStringLiteral("seedTime"), WireJSON(seed > 0 ? formatSwimTime(seed, false) : QString()));
    // A relay's leg names travel in the leg objects, so they are taken out of the notes sent.
    o.emplace(QStringLiteral("notes"), WireJSON(event.isRelay ? notesWithoutLegNames(entry) : entry.notes));
    o.emplace(QStringLiteral("isExhibition"), WireJSON(entry.isExhibition));
    o.emplace(QStringLiteral("isBonus"), WireJSON(entry.isBonus));

    // From here on, a value that is not set leaves its member out rather than sending null or 0.
    if (entry.teamID)
        o.emplace(QStringLiteral("teamID"), WireJSON(uuidText(*entry.teamID)));
    if (entry.athleteID)
        o.emplace(QStringLiteral("athleteID"), WireJSON(uuidText(*entry.athleteID)));
    if (entry.heat > 0)
        o.emplace(QStringLiteral("heat"), WireJSON(entry.heat));
    if (entry.lane > 0)
        o.emplace(QStringLiteral("lane"), WireJSON(entry.lane));
    if (entry.prelimHeat && *entry.prelimHeat > 0)
        o.emplace(QStringLiteral("prelimHeat"), WireJSON(*entry.prelimHeat));
    if (entry.prelimLane && *entry.prelimLane > 0)
        o.emplace(QStringLiteral("prelimLane"), WireJSON(*entry.prelimLane));
    if (entry.diveList && !entry.diveList->isEmpty())
        o.emplace(QStringLiteral("diveList"), WireJSON::stringArray(*entry.diveList));

    // The event decides whether this is a relay, not the entry's own mark. Other events still send
    // both leg lists, empty.
    if (!event.isRelay) {
        o.emplace(QStringLiteral("relayLegs"), WireJSON(WireJSON::Array()));
        o.emplace(QStringLiteral("prelimRelayLegs"), WireJSON(WireJSON::Array()));
    } else {
        const QString letter = entry.relayLetter.trimmed().toUpper();
        // The phone gets a tidy letter: " b " is sent as B, and a blank one as A. The letter as
        // typed is kept in the stored fields.
        o.emplace(QStringLiteral("relayDesignation"), WireJSON(letter.isEmpty() ? QStringLiteral("A") : letter));
        const RelayLegLists legs = relayLegLists(entry, results, context.ids);
        o.emplace(QStringLiteral("relayLegs"),
                  legObjects(entry, event, legs.finalsLegs, legs.finalsSplits, legs.finalsNames, u"final", context));
        o.emplace(QStringLiteral("prelimRelayLegs"), legObjects(entry, event, legs.prelimsLegs, legs.prelimsSplits,
                                                                legs.prelimsNames, u"prelim", context));
    }

    const bool isDiving = event.stroke == Stroke::diving;
    SyncEntryResults chosen;
    bool fromBase = false;
    // An entry from the phone keeps the phone's results. Otherwise the swims here are used when
    // there is no base or when resultsLed says so; if resultsLed is not given, having any swims
    // decides. In the remaining case the base's results are sent back unchanged.
    if (fromRemote) {
        chosen = baseResults(base, isDiving);
        fromBase = true;
    } else if (!base || resultsLed.value_or(!results.empty())) {
        chosen = entryResults(results, isDiving);
    } else {
        chosen = baseResults(base, isDiving);
        fromBase = true;
    }
    if (entry.isScratched.value_or(false)) {
        // The marker is added only where no round exists, so a scratched entry that has a prelim
        // result keeps just that result.
        if (!chosen.finals && !chosen.prelims)
            chosen.finals = scratchMarker();
    } else if (fromBase && !chosen.prelims && chosen.finals && isScratchPattern(*chosen.finals)
               && !entryResults(results, isDiving).finals) {
        // A scratch lifted here clears the phone's marker; a scratched swim
        // of this computer without a time is the same pattern and stays.
        chosen.finals.reset();
    }
    writeEntryResults(chosen, o);
    return WireJSON(std::move(o));
}

// Absent members are left out of the digest, so an absent member and an empty one differ. A value
// that is no object is digested like an empty object.
QString shownMembersDigest(const WireJSON& object, std::initializer_list<QStringView> members)
{
    WireJSON::Object shown;
    if (const WireJSON::Object* o = object.ifObject()) {
        for (const QStringView name : members) {
            const auto it = o->find(name.toString());
            if (it != o->end())
                shown.emplace(it->first, it->second);
        }
    }
    const QByteArray digest = QCryptographicHash::hash(WireJSON(std::move(shown)).write(), QCryptographicHash::Sha1);
    // SHA-1 gives 40 hex digits, of which the first 16 are kept: enough to notice a change in the
    // members.
    return QString::fromLatin1(digest.toHex().left(16));
}

// Call this once the shown members are final, since a later change to one of them makes the digest
// fail on reading. The values are the entry's own, not the shown ones: the legs before any swim is
// laid over them and the seed before it is put into the meet's course.
void addStoredEntryFields(const MeetEntry& entry, WireJSON& entryObject)
{
    using namespace meet_entry_writer;
    WireJSON::Object* o = entryObject.ifObject();
    if (!o)
        return;
    WireJSON::Object stored;
    stored.emplace(QStringLiteral("relayLetter"), WireJSON(entry.relayLetter));
    // A seed that is not finite is stored as null and reads back as no seed.
    const bool timed = entry.customTime && std::isfinite(*entry.customTime);
    stored.emplace(QStringLiteral("customTime"), timed ? WireJSON(*entry.customTime) : WireJSON());
    stored.emplace(QStringLiteral("customCourse"),
                   entry.customCourse ? WireJSON(courseCode(*entry.customCourse)) : WireJSON());
    stored.emplace(QStringLiteral("relayLegs"), legIDs(entry.relayLegs));
    // Null stands for no prelim legs at all, which differs from an empty list; the splits below
    // are told apart the same way.
    stored.emplace(QStringLiteral("prelimRelayLegs"),
                   entry.prelimRelayLegs ? legIDs(*entry.prelimRelayLegs) : WireJSON());
    stored.emplace(QStringLiteral("relayLegSplits"),
                   entry.relayLegSplits ? WireJSON::numberArray(*entry.relayLegSplits) : WireJSON());
    stored.emplace(QStringLiteral("notes"), WireJSON(entry.notes));
    // The mark that keeps an entry out of seeding and its swimmer's events,
    // set or not: read back over the entry, its absence would leave a mark
    // set since as it is, and the mark would never go.
    stored.emplace(QStringLiteral("isRelayOnly"), WireJSON(entry.isRelayOnly));
    // The stored fields are not among the digested members, so adding them afterwards does not
    // upset the digest.
    stored.emplace(QStringLiteral("shown"), WireJSON(shownEntryDigest(entryObject)));
    o->insert_or_assign(QStringLiteral("storedFields"), WireJSON(std::move(stored)));
}

// Takes the stored values over the given entry and returns true, or returns false and leaves the
// entry untouched. Fields that are not stored, such as heat and lane, keep the values the entry
// came with.
bool readStoredEntryFields(const WireJSON& entryObject, MeetEntry& entry)
{
    using namespace meet_entry_writer;
    const WireJSON* stored = entryObject.valueForKey(u"storedFields");
    if (!stored || !stored->ifObject())
        return false;
    // A missing digest never equals the computed one, so it refuses the fields as a changed member
    // does.
    if (stored->stringForKey(u"shown") != shownEntryDigest(entryObject))
        return false;
    // Every field reads, or none is taken.
    MeetEntry read = entry;
    const auto letter = stored->stringForKey(u"relayLetter");
    if (!letter || letter->size() > 16)
        return false;
    read.relayLetter = *letter;
    // Absent and null both clear the field, while a value of the wrong kind refuses all of them.
    // The course, prelim legs and splits below follow the same rule.
    const WireJSON* time = stored->valueForKey(u"customTime");
    if (!time || time->isNull()) {
        read.customTime.reset();
    } else {
        // Only a real JSON number will do; a number written as text is refused.
        const auto seconds = time->ifNumber() ? time->finiteDouble() : std::nullopt;
        if (!seconds)
            return false;
        read.customTime = *seconds;
    }
    const WireJSON* course = stored->valueForKey(u"customCourse");
    if (!course || course->isNull()) {
        read.customCourse.reset();
    } else {
        const QString* code = course->ifString();
        if (!code || (*code != QLatin1String("Y") && *code != QLatin1String("S") && *code != QLatin1String("L")))
            return false;
        read.customCourse = courseFromCode(*code);
    }
    // Unlike the prelim legs, this list must be there; an entry without legs stores an empty one.
    const WireJSON* legs = stored->valueForKey(u"relayLegs");
    const auto finals = legs ? readLegIDs(*legs) : std::nullopt;
    if (!finals)
        return false;
    read.relayLegs = *finals;
    const WireJSON* prelims = stored->valueForKey(u"prelimRelayLegs");
    if (!prelims || prelims->isNull()) {
        read.prelimRelayLegs.reset();
    } else if (const auto list = readLegIDs(*prelims)) {
        read.prelimRelayLegs = *list;
    } else {
        return false;
    }
    const WireJSON* splits = stored->valueForKey(u"relayLegSplits");
    if (!splits || splits->isNull()) {
        read.relayLegSplits.reset();
    } else if (const auto list = readSplits(*splits)) {
        read.relayLegSplits = *list;
    } else {
        return false;
    }
    const auto notes = stored->stringForKey(u"notes");
    if (!notes)
        return false;
    read.notes = *notes;
    // Absent from older payloads, which leave the mark here as it is.
    if (const WireJSON* relayOnly = stored->valueForKey(u"isRelayOnly")) {
        const bool* flag = relayOnly->ifBool();
        if (!flag)
            return false;
        read.isRelayOnly = *flag;
    }
    // The single write to the caller's entry, reached only after every check has passed.
    entry = std::move(read);
    return true;
}

} // namespace qvl
