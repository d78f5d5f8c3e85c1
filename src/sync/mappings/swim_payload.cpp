// A swim's payload: its members read into a swim (readSwimFields,
// decodeItem), and written in name order, as a tree (encode) or straight as
// the bytes a comparison needs (comparisonBytes).

#include "sync/mappings/swims_sync_mapping.h"

#include "model/json_coding.h"
#include "sync/adapter/adapter_support.h"
#include "sync/mappings/meet_entry_writer.h"
#include "sync/mappings/meet_fold_cache.h"
#include "sync/mappings/meets_sync_mapping.h"
#include "sync/mappings/shown_event_digest.h"
#include "sync/wire/wire_json.h"
#include "sync/wire/wire_text.h"

#include <QtEndian>

#include <openssl/evp.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace qvl {

namespace swim_payload {
namespace {

// Numbers and number texts, finite only; anything else is dropped.
std::vector<double> numberList(const WireJSON& array)
{
    std::vector<double> numbers;
    if (const auto* list = array.ifArray()) {
        for (const WireJSON& element : *list) {
            if (!element.ifNumber() && !element.ifString())
                continue;
            if (const auto n = element.finiteDouble())
                numbers.push_back(*n);
        }
    }
    return numbers;
}

std::optional<QUuid> uuidOf(const WireJSON& value)
{
    if (const QString* text = value.ifString())
        return wireUuid(*text);
    return std::nullopt;
}

// rawValue(value), made once per case rather than for every swim of a
// diff, and lent rather than copied: the threads of a diff writing every
// swim at once would each count a copy on the same shared text.
template <StoredEnum E>
const QString& sharedRawValue(E value)
{
    static const std::vector<std::pair<E, QString>> texts = [] {
        std::vector<std::pair<E, QString>> all;
        for (const auto& c : EnumTraits<E>::cases)
            all.emplace_back(c.value, rawValue(c.value));
        return all;
    }();
    for (const auto& [known, text] : texts) {
        if (known == value)
            return text;
    }
    // What rawValue gives a value of no case.
    static const QString none;
    return none;
}

// formatIsoDate's text, made without the locale's date formatting, which
// costs more than the rest of a swim's payload; years of other than four
// digits take the general way.
QString isoDateText(const QDateTime& date)
{
    const QDateTime utc = date.toUTC();
    const QDate day = utc.date();
    const QTime time = utc.time();
    if (!day.isValid() || !time.isValid() || day.year() < 1000 || day.year() > 9999)
        return formatIsoDate(date);
    char text[20];
    const auto digits = [&text](int at, int count, int value) {
        for (int i = count - 1; i >= 0; --i) {
            text[at + i] = char('0' + value % 10);
            value /= 10;
        }
    };
    digits(0, 4, day.year());
    text[4] = '-';
    digits(5, 2, day.month());
    text[7] = '-';
    digits(8, 2, day.day());
    text[10] = 'T';
    digits(11, 2, time.hour());
    text[13] = ':';
    digits(14, 2, time.minute());
    text[16] = ':';
    digits(17, 2, time.second());
    text[19] = 'Z';
    return QString::fromLatin1(text, 20);
}

// The members of a swim's payload that readSwimFields reads, found in one
// walk of the payload's members beside the names in the same order: read by
// name, each is a search of the payload, and a batch reads hundreds of
// payloads more than once.
enum class SwimMember {
    ageAtMeet, athleteID, course, distance, diveBoard, divePointsTotal, diveSheet, dqCode, eventNumber, gender, heat, highAge,
    isBonus, isConverted, isExhibition, isRelay, judgesDecision, lane, legType, lowAge, place, placeInHeat, points,
    reactionTime, reactionTimes, relayLegNames, relayLegSplits, relayLegs, relayLetter, round, seedTime, splits,
    status, stroke, strokeRates, swimDate, teamID, time, count
};

class SwimMembers {
public:
    explicit SwimMembers(const WireJSON& payload)
    {
        m_found.fill(nullptr);
        const WireJSON::Object* object = payload.ifObject();
        if (!object)
            return;
        const auto& names = sortedNames();
        const WireKeyLess less;
        auto member = object->begin();
        auto name = names.begin();
        while (member != object->end() && name != names.end()) {
            if (less(member->first, name->first)) {
                ++member;
            } else if (less(name->first, member->first)) {
                ++name;
            } else {
                m_found[size_t(name->second)] = &member->second;
                ++member;
                ++name;
            }
        }
    }

    const WireJSON* value(SwimMember m) const { return m_found[size_t(m)]; }
    std::optional<QString> text(SwimMember m) const
    {
        const WireJSON* v = value(m);
        const QString* t = v ? v->ifString() : nullptr;
        return t ? std::optional<QString>(*t) : std::nullopt;
    }
    std::optional<bool> flag(SwimMember m) const
    {
        const WireJSON* v = value(m);
        return v ? v->boolValue() : std::nullopt;
    }
    std::optional<double> finite(SwimMember m) const
    {
        const WireJSON* v = value(m);
        return v ? v->finiteDouble() : std::nullopt;
    }
    std::optional<QUuid> uuid(SwimMember m) const
    {
        const WireJSON* v = value(m);
        return v ? v->uuidValue() : std::nullopt;
    }
    const WireJSON::Array& array(SwimMember m) const
    {
        static const WireJSON::Array empty;
        const WireJSON* v = value(m);
        const WireJSON::Array* list = v ? v->ifArray() : nullptr;
        return list ? *list : empty;
    }
    qint64 whole(SwimMember m, qint64 fallback) const
    {
        if (const WireJSON* v = value(m)) {
            if (const auto n = v->intValue())
                return *n;
        }
        return fallback;
    }
    template <typename E>
    E enumValue(SwimMember m, E fallback) const
    {
        if (const auto raw = text(m)) {
            if (const auto value = enumFromRaw<E>(*raw))
                return *value;
        }
        return fallback;
    }

private:
    // The member names in the payload's own order, each with its member.
    static const std::vector<std::pair<QStringView, SwimMember>>& sortedNames()
    {
        static const std::vector<std::pair<QStringView, SwimMember>> names = [] {
            using enum SwimMember;
            std::vector<std::pair<QStringView, SwimMember>> list{
                {u"ageAtMeet", ageAtMeet}, {u"athleteID", athleteID}, {u"course", course},
                {u"distance", distance}, {u"diveBoard", diveBoard}, {u"divePointsTotal", divePointsTotal}, {u"diveSheet", diveSheet},
                {u"dqCode", dqCode}, {u"eventNumber", eventNumber}, {u"gender", gender}, {u"heat", heat},
                {u"highAge", highAge}, {u"isBonus", isBonus}, {u"isConverted", isConverted},
                {u"isExhibition", isExhibition}, {u"isRelay", isRelay}, {u"judgesDecision", judgesDecision},
                {u"lane", lane}, {u"legType", legType}, {u"lowAge", lowAge}, {u"place", place},
                {u"placeInHeat", placeInHeat}, {u"points", points}, {u"reactionTime", reactionTime},
                {u"reactionTimes", reactionTimes}, {u"relayLegNames", relayLegNames},
                {u"relayLegSplits", relayLegSplits}, {u"relayLegs", relayLegs}, {u"relayLetter", relayLetter},
                {u"round", round}, {u"seedTime", seedTime}, {u"splits", splits}, {u"status", status},
                {u"stroke", stroke}, {u"strokeRates", strokeRates}, {u"swimDate", swimDate}, {u"teamID", teamID},
                {u"time", time}};
            const WireKeyLess less;
            std::sort(list.begin(), list.end(), [&less](const auto& a, const auto& b) { return less(a.first, b.first); });
            return list;
        }();
        return names;
    }

    std::array<const WireJSON*, size_t(SwimMember::count)> m_found;
};

// The phone member the stored event stands beside, as one short text: a
// phone that files the swim under another of its events leaves the stored
// event behind.
QString shownPhoneEventDigest(const std::optional<QUuid>& phoneEvent)
{
    return shownPhoneEventDigestOf(phoneEvent);
}

// A member's name in both forms a sink may want: the tree's key and the
// Latin-1 bytes the writer copies. Both point at the literal, so neither
// allocates for every member of every swim a diff writes.
struct MemberName {
    QString text;
    QLatin1StringView bytes;
    // The name's FNV-1a hash, made when the literal is compiled: a digest
    // frames a member by it rather than by its name's bytes.
    quint32 tag;
};
consteval quint32 memberTag(std::string_view name)
{
    quint32 hash = 2166136261u;
    for (const char c : name)
        hash = (hash ^ quint32(uchar(c))) * 16777619u;
    return hash;
}
#define QVL_SWIM_MEMBER(name) \
    ::qvl::swim_payload::MemberName { QStringLiteral(name), QLatin1StringView(name), \
                                      std::integral_constant<quint32, ::qvl::swim_payload::memberTag(name)>::value }

// The payload's members as a tree.
struct TreeSink {
    WireJSON::Object o;

    // Put in name order, each after the last, so that none is looked up.
    template <typename T>
    void put(const MemberName& member, T value)
    {
        if constexpr (std::same_as<T, WireJSON>)
            o.insert_or_assign(o.end(), member.text, std::move(value));
        else if constexpr (std::same_as<T, QUuid>)
            o.insert_or_assign(o.end(), member.text, WireJSON(wireUuidText(value)));
        else
            o.insert_or_assign(o.end(), member.text, WireJSON(std::move(value)));
    }
    void numbers(const MemberName& member, const std::vector<double>& list)
    {
        put(member, WireJSON::numberArray(list));
    }
    void texts(const MemberName& member, const QStringList& list) { put(member, WireJSON::stringArray(list)); }
    void legs(const MemberName& member, const RelayLegs& list)
    {
        WireJSON::Array legs;
        for (const auto& leg : list)
            legs.push_back(leg ? WireJSON(wireUuidText(*leg)) : WireJSON());
        put(member, WireJSON(std::move(legs)));
    }
    void dives(const MemberName& member, const std::vector<DiveScore>& sheet)
    {
        if (auto dives = SwimsSyncMapping::encodeDiveScores(sheet))
            put(member, std::move(*dives));
    }
    void storedEvent(const MemberName& member, const QUuid& id, const std::optional<QUuid>& phoneEvent)
    {
        WireJSON::Object stored;
        stored.emplace(QStringLiteral("id"), WireJSON(wireUuidText(id)));
        stored.emplace(QStringLiteral("shown"), WireJSON(shownPhoneEventDigest(phoneEvent)));
        put(member, WireJSON(std::move(stored)));
    }
};

// The same members written straight as the tree's bytes.
struct ByteSink {
    WireJSONWriter w;

    template <typename T>
    void put(const MemberName& member, const T& value)
    {
        w.name(member.bytes);
        if constexpr (std::same_as<T, bool>)
            w.boolean(value);
        else if constexpr (std::same_as<T, QUuid>)
            w.uuid(value);
        else if constexpr (std::same_as<T, QString>)
            w.string(value);
        else
            w.number(double(value));
    }
    void numbers(const MemberName& member, const std::vector<double>& list)
    {
        w.name(member.bytes);
        w.beginArray();
        for (double n : list)
            w.number(n);
        w.endArray();
    }
    void texts(const MemberName& member, const QStringList& list)
    {
        w.name(member.bytes);
        w.beginArray();
        for (const QString& t : list)
            w.string(t);
        w.endArray();
    }
    void legs(const MemberName& member, const RelayLegs& list)
    {
        w.name(member.bytes);
        w.beginArray();
        for (const auto& leg : list) {
            if (leg)
                w.uuid(*leg);
            else
                w.null();
        }
        w.endArray();
    }
    // A dive sheet's list of records may need sorting by ID before its bytes
    // compare: left to the tree.
    void dives(const MemberName&, const std::vector<DiveScore>&) { w.fail(); }
    void storedEvent(const MemberName& member, const QUuid& id, const std::optional<QUuid>& phoneEvent)
    {
        w.name(member.bytes);
        w.beginObject();
        w.name(QLatin1StringView("id"));
        w.uuid(id);
        w.name(QLatin1StringView("shown"));
        w.string(shownPhoneEventDigest(phoneEvent));
        w.endObject();
    }
};

// The same members as a digest of what the bytes are written from: each
// value as it stands in memory (a number's bits, a text's UTF-16, an ID's
// sixteen bytes, a date's instant), framed by its member's tag and its
// kind, so that two sets of members digest alike only when they are the
// same values under the same names. It never formats a number, a date or an
// ID, nor escapes a text, which is what writing the bytes costs, and it
// allocates nothing. It fails where the bytes cannot be written without the
// tree (a dive sheet) or at all (a number that is not finite).
struct DigestSink {
    std::string& out;
    bool failed = false;

    explicit DigestSink(std::string& buffer) : out(buffer) { out.clear(); }

    void raw(const void* data, size_t size) { out.append(static_cast<const char*>(data), size); }
    void tag(char kind) { out.push_back(kind); }
    void count(size_t n)
    {
        const quint32 value = quint32(n);
        if (value != n)
            failed = true;
        raw(&value, sizeof value);
    }
    void nameOf(const MemberName& member) { raw(&member.tag, sizeof member.tag); }
    void text(QStringView value)
    {
        tag('s');
        count(size_t(value.size()));
        raw(value.data(), size_t(value.size()) * sizeof(QChar));
    }
    void id(const QUuid& value)
    {
        tag('u');
        // Its bytes in the order of its text, as toRfc4122 gives them.
        uchar bytes[16];
        qToBigEndian(value.data1, bytes);
        qToBigEndian(value.data2, bytes + 4);
        qToBigEndian(value.data3, bytes + 6);
        std::memcpy(bytes + 8, value.data4, 8);
        raw(bytes, sizeof bytes);
    }
    void number(double value)
    {
        if (!std::isfinite(value))
            failed = true;
        tag('d');
        raw(&value, sizeof value);
    }

    template <typename T>
    void put(const MemberName& member, const T& value)
    {
        nameOf(member);
        if constexpr (std::same_as<T, bool>) {
            tag(value ? 't' : 'f');
        } else if constexpr (std::same_as<T, QUuid>) {
            id(value);
        } else if constexpr (std::same_as<T, QString>) {
            text(value);
        } else {
            number(double(value));
        }
    }
    // The text written is the instant's, in UTC to the second, for a year of
    // four digits: the instant to the millisecond stands for it. Any other
    // date is digested by the text written.
    void date(const MemberName& member, const QDateTime& value)
    {
        nameOf(member);
        const QDate day = value.toUTC().date();
        if (day.isValid() && day.year() >= 1000 && day.year() <= 9999) {
            tag('D');
            const qint64 instant = value.toMSecsSinceEpoch();
            raw(&instant, sizeof instant);
        } else {
            text(isoDateText(value));
        }
    }
    void numbers(const MemberName& member, const std::vector<double>& list)
    {
        nameOf(member);
        tag('[');
        count(list.size());
        for (double n : list)
            number(n);
    }
    void texts(const MemberName& member, const QStringList& list)
    {
        nameOf(member);
        tag('[');
        count(size_t(list.size()));
        for (const QString& t : list)
            text(t);
    }
    void legs(const MemberName& member, const RelayLegs& list)
    {
        nameOf(member);
        tag('[');
        count(list.size());
        for (const auto& leg : list) {
            if (leg)
                id(*leg);
            else
                tag('0');
        }
    }
    void dives(const MemberName&, const std::vector<DiveScore>&) { failed = true; }
    // What the object shows of the phone event is made from the phone
    // event alone, which the digest holds as the member "eventID" (or its
    // absence): the event's ID is all it adds.
    void storedEvent(const MemberName& member, const QUuid& event, const std::optional<QUuid>&)
    {
        nameOf(member);
        tag('{');
        id(event);
    }
};

// The tags of the members a sink is given, to tell that no two names share
// one: a digest frames members by their tags alone.
struct TagSink {
    std::vector<quint32> tags;

    template <typename T>
    void put(const MemberName& member, const T&) { tags.push_back(member.tag); }
    void numbers(const MemberName& member, const std::vector<double>&) { tags.push_back(member.tag); }
    void texts(const MemberName& member, const QStringList&) { tags.push_back(member.tag); }
    void legs(const MemberName& member, const RelayLegs&) { tags.push_back(member.tag); }
    void dives(const MemberName& member, const std::vector<DiveScore>&) { tags.push_back(member.tag); }
    void storedEvent(const MemberName& member, const QUuid&, const std::optional<QUuid>&) { tags.push_back(member.tag); }
};

// The members every swim's payload has from the swim itself, in name order.
template <typename Sink>
void putSwimMembers(Sink& sink, const SwimSyncItem& item, const QString& key, const std::optional<QUuid>& meetEntry)
{
    const SwimResult& s = item.swim;
    sink.put(QVL_SWIM_MEMBER("ageAtMeet"), s.ageAtMeet);
    if (s.athleteID)
        sink.put(QVL_SWIM_MEMBER("athleteID"), *s.athleteID);
    sink.put(QVL_SWIM_MEMBER("course"), sharedRawValue(s.course));
    sink.put(QVL_SWIM_MEMBER("distance"), s.distance);
    // The board, which the phone does not know, for the other computers,
    // where this computer holds one (as a meet's events have theirs).
    if (s.diveBoard && !item.boardUnsaid)
        sink.put(QVL_SWIM_MEMBER("diveBoard"), wireDiveBoard(s.diveBoard));
    sink.put(QVL_SWIM_MEMBER("divePointsTotal"), s.divePointsTotal);
    if (s.diveSheet)
        sink.dives(QVL_SWIM_MEMBER("diveSheet"), *s.diveSheet);
    sink.put(QVL_SWIM_MEMBER("dqCode"), s.dqCode);
    if (item.eventAsStored)
        sink.storedEvent(QVL_SWIM_MEMBER("eventAsStored"), *item.eventAsStored, item.remoteEventID);
    if (item.remoteEventID)
        sink.put(QVL_SWIM_MEMBER("eventID"), *item.remoteEventID);
    sink.put(QVL_SWIM_MEMBER("eventNumber"), s.eventNumber);
    sink.put(QVL_SWIM_MEMBER("gender"), sharedRawValue(s.gender));
    sink.put(QVL_SWIM_MEMBER("heat"), s.heat);
    sink.put(QVL_SWIM_MEMBER("highAge"), s.highAge);
    sink.put(QVL_SWIM_MEMBER("id"), key);
    if (s.isBonus)
        sink.put(QVL_SWIM_MEMBER("isBonus"), *s.isBonus);
    sink.put(QVL_SWIM_MEMBER("isConverted"), s.isConverted);
    sink.put(QVL_SWIM_MEMBER("isExhibition"), s.isExhibition);
    sink.put(QVL_SWIM_MEMBER("isRelay"), s.isRelay);
    sink.put(QVL_SWIM_MEMBER("judgesDecision"), s.judgesDecision);
    sink.put(QVL_SWIM_MEMBER("lane"), s.lane);
    sink.put(QVL_SWIM_MEMBER("legType"), sharedRawValue(s.legType));
    sink.put(QVL_SWIM_MEMBER("lowAge"), s.lowAge);
    if (meetEntry)
        sink.put(QVL_SWIM_MEMBER("meetEntryID"), *meetEntry);
    if (item.remoteMeetID)
        sink.put(QVL_SWIM_MEMBER("meetID"), *item.remoteMeetID);
    sink.put(QVL_SWIM_MEMBER("meetName"), item.meetName);
    sink.put(QVL_SWIM_MEMBER("place"), s.place);
    if (s.placeInHeat)
        sink.put(QVL_SWIM_MEMBER("placeInHeat"), *s.placeInHeat);
    sink.put(QVL_SWIM_MEMBER("points"), s.points);
    sink.put(QVL_SWIM_MEMBER("reactionTime"), s.reactionTime);
    sink.numbers(QVL_SWIM_MEMBER("reactionTimes"), s.reactionTimes);
    sink.texts(QVL_SWIM_MEMBER("relayLegNames"), s.relayLegNames);
    if (s.relayLegSplits)
        sink.numbers(QVL_SWIM_MEMBER("relayLegSplits"), *s.relayLegSplits);
    sink.legs(QVL_SWIM_MEMBER("relayLegs"), s.relayLegs);
    sink.put(QVL_SWIM_MEMBER("relayLetter"), s.relayLetter);
    sink.put(QVL_SWIM_MEMBER("round"), sharedRawValue(s.round));
    if (s.seedTime)
        sink.put(QVL_SWIM_MEMBER("seedTime"), *s.seedTime);
    sink.put(QVL_SWIM_MEMBER("source"), QStringLiteral("Mac"));
    sink.numbers(QVL_SWIM_MEMBER("splits"), s.splits);
    sink.put(QVL_SWIM_MEMBER("status"), sharedRawValue(s.status));
    sink.put(QVL_SWIM_MEMBER("stroke"), sharedRawValue(s.stroke));
    sink.numbers(QVL_SWIM_MEMBER("strokeRates"), s.strokeRates);
    if (s.swimDate && s.swimDate->isValid()) {
        if constexpr (requires { sink.date(QVL_SWIM_MEMBER("swimDate"), *s.swimDate); })
            sink.date(QVL_SWIM_MEMBER("swimDate"), *s.swimDate);
        else
            sink.put(QVL_SWIM_MEMBER("swimDate"), isoDateText(*s.swimDate));
    }
    if (s.teamID)
        sink.put(QVL_SWIM_MEMBER("teamID"), *s.teamID);
    sink.put(QVL_SWIM_MEMBER("time"), s.time);
}

#undef QVL_SWIM_MEMBER

} // namespace
} // namespace swim_payload

void SwimsSyncMapping::readSwimFields(const WireJSON& payload, SwimResult& swim)
{
    using namespace swim_payload;
    using enum SwimMember;
    const SwimMembers m(payload);
    const auto number = [&m](SwimMember member) { return m.finite(member).value_or(0); };
    const auto flag = [&m](SwimMember member) { return m.flag(member).value_or(false); };
    const auto text = [&m](SwimMember member) { return m.text(member).value_or(QString()); };
    const WireJSON none;
    const auto member = [&m, &none](SwimMember which) -> const WireJSON& {
        const WireJSON* value = m.value(which);
        return value ? *value : none;
    };

    swim.eventNumber = m.whole(eventNumber, 0);
    swim.athleteID = m.uuid(athleteID);
    swim.teamID = m.uuid(teamID);
    swim.isRelay = flag(isRelay);
    swim.relayLetter = text(relayLetter);
    swim.relayLegs.clear();
    for (const WireJSON& leg : m.array(relayLegs))
        swim.relayLegs.push_back(uuidOf(leg));
    swim.relayLegNames.clear();
    for (const WireJSON& name : m.array(relayLegNames))
        swim.relayLegNames.append(name.ifString() ? *name.ifString() : QString());
    swim.gender = m.enumValue(gender, Gender::male);
    swim.stroke = m.enumValue(stroke, Stroke::free);
    swim.distance = m.whole(distance, 0);
    swim.lowAge = m.whole(lowAge, 0);
    swim.highAge = m.whole(highAge, 109);
    swim.round = m.enumValue(round, Round::final);
    swim.course = m.enumValue(course, Course::scy);
    swim.time = number(time);
    swim.status = m.enumValue(status, ResultStatus::ok);
    swim.dqCode = text(dqCode);
    swim.isExhibition = flag(isExhibition);
    swim.place = m.whole(place, 0);
    swim.points = number(points);
    swim.heat = m.whole(heat, 0);
    swim.lane = m.whole(lane, 0);
    swim.reactionTime = number(reactionTime);
    swim.reactionTimes = numberList(member(reactionTimes));
    swim.splits = numberList(member(splits));
    swim.strokeRates = numberList(member(strokeRates));
    swim.legType = m.enumValue(legType, LegType::actual);
    swim.ageAtMeet = m.whole(ageAtMeet, 0);
    swim.isConverted = flag(isConverted);
    swim.swimDate.reset();
    if (const auto date = m.text(swimDate))
        swim.swimDate = parseWireDate(*date);
    swim.judgesDecision = text(judgesDecision);
    swim.divePointsTotal = number(divePointsTotal);
    // Only computers send a dive's board; a payload without one (the
    // phone's) leaves the board held here.
    if (const auto board = diveBoardOfWire(m.finite(diveBoard)))
        swim.diveBoard = *board;
    swim.diveSheet.reset();
    if (const auto* dives = member(diveSheet).ifArray()) {
        std::vector<DiveScore> sheet;
        for (const WireJSON& dive : *dives) {
            if (const auto score = decodePayloadRecord<DiveScore>(dive))
                sheet.push_back(*score);
        }
        swim.diveSheet = std::move(sheet);
    }
    swim.isBonus = m.flag(isBonus);
    swim.placeInHeat.reset();
    if (const WireJSON* value = m.value(placeInHeat))
        swim.placeInHeat = value->intValue();
    swim.seedTime = m.finite(seedTime);
    swim.relayLegSplits.reset();
    if (member(relayLegSplits).ifArray())
        swim.relayLegSplits = numberList(member(relayLegSplits));
}

std::optional<SwimSyncItem> SwimsSyncMapping::decodeItem(const WireJSON& payload, const QString& key,
                                                         const std::optional<SwimSyncItem>& existing,
                                                         SyncContext& context) const
{
    const auto remote = wireUuid(key);
    if (!remote || !payload.ifObject())
        return std::nullopt;
    SwimSyncItem item;
    item.swim = existing ? existing->swim : emptySwim(*remote, QUuid::createUuid());
    item.swim.id = *remote;
    readSwimFields(payload, item.swim);
    item.boardUnsaid = item.swim.diveBoard && !diveBoardOfWire(payload.finiteDoubleForKey(u"diveBoard"));
    if (const auto remoteMeet = payload.uuidForKey(u"meetID")) {
        const Meet* meet = context.meet(context.ids.meets.localID(*remoteMeet));
        if (meet && isSyncedMeet(*meet, context.ids)) {
            item.remoteMeetID = remoteMeet;
            item.remoteEventID = payload.uuidForKey(u"eventID");
            item.eventAsStored = eventAsStored(payload);
            // Kept in no event by its sender: said again when this computer
            // writes it back, as it says it of a swim it keeps in none
            // itself, so that the two computers' versions of it compare the
            // same (a join of two copies of one database otherwise found
            // each such swim changed and kept a copy of it).
            if (!item.eventAsStored && keptInNoEvent(payload))
                item.eventAsStored = QUuid();
            item.meetName = meet->name;
        }
    }
    return item;
}

std::optional<QUuid> SwimsSyncMapping::eventAsStored(const WireJSON& payload)
{
    const WireJSON* stored = payload.valueForKey(u"eventAsStored");
    if (!stored || !stored->ifObject())
        return std::nullopt;
    if (stored->stringForKey(u"shown") != swim_payload::shownPhoneEventDigest(payload.uuidForKey(u"eventID")))
        return std::nullopt;
    const auto id = stored->uuidForKey(u"id");
    if (!id || id->isNull())
        return std::nullopt;
    return id;
}

bool SwimsSyncMapping::keptInNoEvent(const WireJSON& payload)
{
    const WireJSON* stored = payload.valueForKey(u"eventAsStored");
    if (!stored || !stored->ifObject() || payload.valueForKey(u"eventID"))
        return false;
    if (stored->stringForKey(u"shown") != swim_payload::shownPhoneEventDigest(std::nullopt))
        return false;
    const auto id = stored->uuidForKey(u"id");
    return id && id->isNull();
}

bool SwimsSyncMapping::readsAsItem(const WireJSON& payload, const QString& key, SyncContext&) const
{
    // What decodeItem refuses; every other payload it reads as a swim.
    return payload.ifObject() && wireUuid(key);
}

std::optional<WireJSON> SwimsSyncMapping::encodeDiveScores(const std::vector<DiveScore>& dives)
{
    WireJSON::Array list;
    for (const DiveScore& dive : dives) {
        auto value = WireJSON::fromRecord(dive);
        if (!value)
            return std::nullopt;
        list.push_back(std::move(*value));
    }
    return WireJSON(std::move(list));
}

std::optional<QUuid> SwimsSyncMapping::meetEntryOf(const SwimSyncItem& item, const QString& key,
                                                   SyncContext& context) const
{
    // The phone's entry of a swim in a synced meet.
    if (!item.remoteMeetID)
        return std::nullopt;
    auto& known = meetFoldCacheOf(context).lastByRemoteID;
    if (!known || known->asked != *item.remoteMeetID) {
        const Meet* found = context.meet(context.ids.meets.localID(*item.remoteMeetID));
        known = MeetFoldCache::SwimsMeet{*item.remoteMeetID, found, found && isSyncedMeet(*found, context.ids), QUuid()};
    }
    if (!known->synced)
        return std::nullopt;
    const Meet* meet = known->meet;
    bool inSlot = false;
    if (const auto held = MeetsSyncMapping::heldEntryID(*meet, item.remoteEventID, item.swim, context, &inSlot))
        return held;
    if (!inSlot)
        return std::nullopt;
    const auto remote = wireUuid(key);
    const QUuid resultID = remote ? context.ids.swims.localID(*remote) : item.swim.id;
    return MeetsSyncMapping::entryID(*meet, wireUuidText(*item.remoteMeetID), item.remoteEventID, item.swim, resultID,
                                     context);
}

WireJSON SwimsSyncMapping::encode(const SwimSyncItem& item, const QString& key, const WireJSON* base, bool,
                                  SyncContext& context) const
{
    using namespace swim_payload;
    TreeSink sink;
    putSwimMembers(sink, item, key, meetEntryOf(item, key, context));
    WireJSON::Object& o = sink.o;

    if (!item.remoteMeetID && base) {
        // The phone's own meet of a swim kept here in a holder meet.
        for (const char16_t* member : {u"meetID", u"eventID"}) {
            const WireJSON* value = base->valueForKey(member);
            if (value && !value->isNull())
                o.insert_or_assign(QString::fromUtf16(member), *value);
        }
        if (const WireJSON* name = base->valueForKey(u"meetName"))
            o.insert_or_assign(QStringLiteral("meetName"), *name);
    }
    return WireJSON(std::move(o));
}

std::optional<QByteArray> SwimsSyncMapping::comparisonBytes(const SwimSyncItem& item, const QString& key,
                                                            SyncContext& context) const
{
    using namespace swim_payload;
    ByteSink sink;
    sink.w.beginObject();
    putSwimMembers(sink, item, key, meetEntryOf(item, key, context));
    sink.w.endObject();
    return sink.w.take();
}

namespace swim_payload {
namespace {

// A swim whose every member is set, with texts and numbers a writer could
// get wrong: the bytes it writes name the encoding.
SwimSyncItem probeSwim()
{
    SwimSyncItem item;
    SwimResult& s = item.swim;
    s.id = QUuid(QStringLiteral("{6c1d9a5e-3b0f-4c55-9d0e-2a7b8e4f1c33}"));
    s.meetID = QUuid(QStringLiteral("{0a4e2f61-8d7c-4b3a-a1e9-5f6d7c8b9a01}"));
    s.eventID = QUuid(QStringLiteral("{1b5f3a72-9e8d-4c4b-b2fa-6a7e8d9cab12}"));
    s.eventNumber = 17;
    s.athleteID = QUuid(QStringLiteral("{2c6a4b83-af9e-4d5c-83ab-7b8f9eadbc23}"));
    s.teamID = QUuid(QStringLiteral("{3d7b5c94-b0af-4e6d-94bc-8c9aafbecd34}"));
    s.isRelay = true;
    s.relayLetter = QStringLiteral("B\"\u00e9\U0001F3CA\t");
    s.relayLegs = {QUuid(QStringLiteral("{4e8c6da5-c1b0-4f7e-a5cd-9dabb0cfde45}")), std::nullopt};
    s.relayLegNames = {QStringLiteral("Zo\u00eb \u201cQ\u201d"), QStringLiteral("a\\b/c\u0001")};
    s.gender = Gender::female;
    s.stroke = Stroke::im;
    s.distance = 400;
    s.lowAge = 11;
    s.highAge = 12;
    s.round = Round::prelim;
    s.course = Course::lcm;
    s.time = 283.07;
    s.status = ResultStatus::dq;
    s.dqCode = QStringLiteral("6.4 \u2014 <late>");
    s.isExhibition = true;
    s.place = 3;
    s.points = 0.1 + 0.2;
    s.heat = 2;
    s.lane = 5;
    s.reactionTime = 0.68;
    s.reactionTimes = {0.68, -0.0, 1e21, 5e-324};
    s.splits = {31.07, 66.4, 1.0 / 3.0, 123456789.125};
    s.strokeRates = {42.5, 0};
    s.legType = LegType::leadOff;
    s.ageAtMeet = 12;
    s.isConverted = true;
    s.swimDate = QDateTime(QDate(2024, 2, 29), QTime(23, 59, 58), Qt::UTC);
    s.judgesDecision = QStringLiteral("\u00bd");
    s.divePointsTotal = 301.35;
    s.isBonus = false;
    s.placeInHeat = 4;
    s.seedTime = 290.5;
    s.relayLegSplits = {70.12, 71.99};
    s.diveBoard = 3;
    item.remoteMeetID = QUuid(QStringLiteral("{5f9d7eb6-d2c1-4a8f-b6de-aebcc1d0ef56}"));
    item.remoteEventID = QUuid(QStringLiteral("{60ae8fc7-e3d2-4b90-87ef-bfcdd2e1f067}"));
    item.meetName = QStringLiteral("Spring \u201cOpen\u201d & Relays");
    item.eventAsStored = QUuid(QStringLiteral("{71bf90d8-f4e3-4ca1-98f0-c0dee3f20178}"));
    return item;
}

} // namespace
} // namespace swim_payload

namespace swim_payload {
namespace {

struct DigestContextFree {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

// The SHA-256 of the bytes, written straight into the digest (libcrypto's,
// on the processor's SHA instructions where it has them): the first diff
// after a start takes one of every swim. Each thread keeps its context.
std::optional<SyncSourceRecord::Digest> digestOfSinkBytes(const std::string& bytes)
{
    // Fetched once: fetching it for every hash takes a lock the threads of
    // a diff would wait on one another for.
    static const EVP_MD* const sha256 = EVP_MD_fetch(nullptr, "SHA256", nullptr);
    thread_local const std::unique_ptr<EVP_MD_CTX, DigestContextFree> context(EVP_MD_CTX_new());
    SyncSourceRecord::Digest digest;
    unsigned int length = 0;
    if (!sha256 || !context || EVP_DigestInit_ex2(context.get(), sha256, nullptr) != 1
        || EVP_DigestUpdate(context.get(), bytes.data(), bytes.size()) != 1
        || EVP_DigestFinal_ex(context.get(), reinterpret_cast<unsigned char*>(digest.data()), &length) != 1
        || length != digest.size())
        return std::nullopt;
    return digest;
}

// The version, or none when two members' names share a tag (the digest
// could then not tell them apart, and no swim is digested).
const std::optional<SyncSourceRecord::Digest>& digestVersion()
{
    // The probe's bytes and its digest's input, under a name of what a
    // digest covers: a build that writes any value otherwise, or digests
    // any otherwise, names another version. Raise the number whenever what
    // a digest covers changes beyond what the probe shows.
    static const std::optional<SyncSourceRecord::Digest> version = []() -> std::optional<SyncSourceRecord::Digest> {
        const SwimSyncItem probe = probeSwim();
        const QString key = QStringLiteral("6C1D9A5E-3B0F-4C55-9D0E-2A7B8E4F1C33");
        const QUuid entry(QStringLiteral("{82c0a1e9-05f4-4db2-a901-d1eff4031289}"));
        TagSink tags;
        putSwimMembers(tags, probe, key, entry);
        std::sort(tags.tags.begin(), tags.tags.end());
        if (std::adjacent_find(tags.tags.begin(), tags.tags.end()) != tags.tags.end())
            return std::nullopt;
        ByteSink sink;
        sink.w.beginObject();
        putSwimMembers(sink, probe, key, entry);
        sink.w.endObject();
        std::string named = "swim payload sources 2\n";
        const QByteArray written = sink.w.take().value_or(QByteArrayLiteral("unwritable"));
        named.append(written.constData(), size_t(written.size()));
        std::string digested;
        DigestSink digest(digested);
        putSwimMembers(digest, probe, key, entry);
        named += digest.failed ? std::string("failed") : digested;
        return digestOfSinkBytes(named);
    }();
    return version;
}

} // namespace
} // namespace swim_payload

const SyncSourceRecord::Digest& SwimsSyncMapping::sourceDigestVersion()
{
    // (A build whose tags collide names a version no record holds.)
    static const SyncSourceRecord::Digest none{};
    const auto& version = swim_payload::digestVersion();
    return version ? *version : none;
}

std::optional<SyncSourceRecord::Digest> SwimsSyncMapping::sourceDigest(const SwimSyncItem& item, const QString& key,
                                                                       SyncContext& context) const
{
    using namespace swim_payload;
    const auto& version = digestVersion();
    if (!version)
        return std::nullopt;
    // Each thread keeps its buffer from one swim to the next.
    thread_local std::string buffer;
    DigestSink sink(buffer);
    sink.raw(version->data(), version->size());
    putSwimMembers(sink, item, key, meetEntryOf(item, key, context));
    if (sink.failed)
        return std::nullopt;
    return digestOfSinkBytes(buffer);
}

} // namespace qvl
