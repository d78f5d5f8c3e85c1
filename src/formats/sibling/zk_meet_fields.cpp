/*
 * Converts the records of a meet document from and to JSON, driven by one table of rows for each
 * record type. Reading has two routes over the same tables: recordFromText walks the bytes with a
 * QuickReader and throws Unsure where it cannot decide, while recordFromTree takes parsed JSON and
 * throws WrongType for a value of the wrong kind. A row gets its conversions from the Codec of its
 * member's type, and lists pass through Element, which calls the record functions again for nested
 * records. Both routes spend the thread's recordBytesLeft, which must be set before a read.
 * Writing goes through recordToJson.
 */
#include "formats/sibling/zk_meet_fields.h"

#include "formats/sibling/zk_json_reader.h"
#include "platform/error.h"

#include <QCborValue>
#include <QJsonArray>

#include <cmath>

namespace qvl::zk_meet {

// The memory this thread may still spend on list elements. The readers here only draw it down and
// never give it back, so it has to be set anew before each read, also when the tree reader starts
// over after the quick one gave up; otherwise the elements of the first try would count twice. At
// its initial 0 the first element of a list already stops the read.
thread_local qsizetype recordBytesLeft = 0;

namespace {

// ---- values from a JSON tree ----

qint64 integerValue(const QJsonValue& v)
{
    // True for every JSON number, with or without a fraction, so this turns away only the other
    // kinds; the CBOR value below tells 8 from 8.5.
    if (!v.isDouble())
        throw WrongType{};
    // The JSON reader keeps whole numbers that fit 64 bits as exact integers
    // (8.0 included, which it cannot tell from 8); anything else is no integer.
    const QCborValue c = QCborValue::fromJsonValue(v);
    if (!c.isInteger())
        throw WrongType{};
    // Not taken by way of a double, which cannot hold every whole number above 2^53:
    // 9007199254740993 would come back as 9007199254740992.
    return c.toInteger();
}

double numberValue(const QJsonValue& v)
{
    if (!v.isDouble())
        throw WrongType{};
    const double d = v.toDouble();
    // JSON has no form for infinity or NaN, so a record that held one could not be written again.
    if (!std::isfinite(d))
        throw WrongType{};
    return d;
}

// Null is refused here as well: a null member counts as absent, but a null in a list of records
// makes the whole document unreadable.
QJsonObject objectValue(const QJsonValue& v)
{
    if (!v.isObject())
        throw WrongType{};
    return v.toObject();
}

// Thrown by the tree reader alone. The quick reader answers the same shortage with Unsure, which
// leaves the verdict to the tree reader.
Error tooLarge()
{
    return Error(QStringLiteral("The meet file is too large to read."),
                 QStringLiteral("It holds more records than any meet needs; it was not imported."));
}

template <typename T, typename Decode>
std::vector<T> treeList(const QJsonValue& v, Decode decode)
{
    if (!v.isArray())
        throw WrongType{};
    const QJsonArray array = v.toArray();
    // Grown as elements are read: the array's length comes from the file.
    std::vector<T> out;
    for (const QJsonValue& element : array) {
        // Checked and charged before the element is decoded, so the count cannot fall below 0 and
        // an outer record is paid for before the lists inside it. The charge is sizeof(T) only:
        // 1,000 event indexes cost 8,000 bytes, while the characters a text keeps on the heap are
        // not counted.
        if (recordBytesLeft < qsizetype(sizeof(T)))
            throw tooLarge();
        recordBytesLeft -= qsizetype(sizeof(T));
        out.push_back(decode(element));
    }
    return out;
}

// ---- values from the text ----

// Which members of one object were read: a key read twice is left to the
// tree reader, which keeps the last.
class Seen {
public:
    // The field is a row's index in its table, so row 2 sets bit 4. A table may have at most 64
    // rows, because a shift by 64 or more is undefined; the longest, that of ZKResult, has 23.
    void mark(int field)
    {
        const quint64 bit = quint64(1) << field;
        if (bits_ & bit)
            throw Unsure{};
        bits_ |= bit;
    }

private:
    quint64 bits_ = 0;
};

void quickText(QuickReader& r, std::optional<QString>& out)
{
    // Null leaves the member as it was, which is absent in a fresh record, so null and a missing
    // key read alike. The other quick readers of members do the same.
    if (r.null())
        return;
    // A wrong kind is Unsure here and not WrongType: the quick route never declares a document
    // unreadable by itself, it only hands it over.
    if (r.peek() != '"')
        throw Unsure{};
    out = r.string();
}

void quickInteger(QuickReader& r, std::optional<qint64>& out)
{
    if (r.null())
        return;
    const QuickReader::Number n = r.number();
    // Not yet a refusal: the tree reader may still accept a number that is not marked as an
    // integer here, as it takes 8.0 for 8.
    if (!n.integer)
        throw Unsure{};
    out = n.whole;
}

void quickNumber(QuickReader& r, std::optional<double>& out)
{
    if (r.null())
        return;
    // Whether the number is whole does not matter here: 25 and 25.0 are equally good for a double.
    out = r.number().value;
}

void quickBoolean(QuickReader& r, std::optional<bool>& out)
{
    if (r.null())
        return;
    out = r.boolean();
}

// Dates keep their leniency: a value of another kind is passed over.
void quickDate(QuickReader& r, std::optional<QDateTime>& out)
{
    if (r.null())
        return;
    const char c = r.peek();
    if (c == '"') {
        out = ZKMeet::decodeDate(QJsonValue(r.string()));
    } else if (c == '-' || (c >= '0' && c <= '9')) {
        // The number is wrapped as a JSON value so that both routes share the rules of decodeDate;
        // 0 gives 2001-01-01 00:00:00 UTC.
        const QuickReader::Number n = r.number();
        out = ZKMeet::decodeDate(n.integer ? QJsonValue(n.whole) : QJsonValue(n.value));
    } else {
        // For true, false, an object or a list decodeDate would give none, so the member stays
        // absent. The value must still be stepped over, or the reader would stand in the middle of
        // it when the next key is due.
        r.skip();
    }
}

template <typename T, typename Element>
void quickList(QuickReader& r, std::optional<std::vector<T>>& out, Element&& element)
{
    if (r.null())
        return;
    if (r.peek() != '[')
        throw Unsure{};
    // Filled aside and moved out at the end, so the member is set only once the whole list has
    // been read. An empty list gives a present but empty vector, whereas null leaves the member
    // absent.
    std::vector<T> items;
    r.array([&] {
        if (recordBytesLeft < qsizetype(sizeof(T)))
            throw Unsure{};
        recordBytesLeft -= qsizetype(sizeof(T));
        items.push_back(element(r));
    });
    out = std::move(items);
}

double quickSplit(QuickReader& r)
{
    std::optional<double> v;
    quickNumber(r, v);
    // Still empty only after a null. A list has no place for an absent number, and numberValue
    // refuses null too, so the tree reader will reject the document.
    if (!v)
        throw Unsure{};
    return *v;
}

qint64 quickIndex(QuickReader& r)
{
    std::optional<qint64> v;
    quickInteger(r, v);
    if (!v)
        throw Unsure{};
    return *v;
}
// ---- one codec a value type ----

template <typename T>
struct Codec;

// The codecs share one shape, which field() relies on: a type tag, fromTree, fromText and toJson.
// fromTree returns an optional so that its result can be assigned to the member directly;
// recordFromTree never passes it null or a missing value.
template <>
struct Codec<QString> {
    static constexpr FieldType type = FieldType::text;
    static std::optional<QString> fromTree(const QJsonValue& v)
    {
        if (!v.isString())
            throw WrongType{};
        return v.toString();
    }
    static void fromText(QuickReader& r, std::optional<QString>& out) { quickText(r, out); }
    static QJsonValue toJson(const QString& value) { return value; }
};

template <>
struct Codec<qint64> {
    static constexpr FieldType type = FieldType::integer;
    static std::optional<qint64> fromTree(const QJsonValue& v) { return integerValue(v); }
    static void fromText(QuickReader& r, std::optional<qint64>& out) { quickInteger(r, out); }
    static QJsonValue toJson(qint64 value) { return value; }
};

template <>
struct Codec<double> {
    static constexpr FieldType type = FieldType::number;
    static std::optional<double> fromTree(const QJsonValue& v) { return numberValue(v); }
    static void fromText(QuickReader& r, std::optional<double>& out) { quickNumber(r, out); }
    static QJsonValue toJson(double value) { return value; }
};

template <>
struct Codec<bool> {
    static constexpr FieldType type = FieldType::boolean;
    static std::optional<bool> fromTree(const QJsonValue& v)
    {
        if (!v.isBool())
            throw WrongType{};
        return v.toBool();
    }
    static void fromText(QuickReader& r, std::optional<bool>& out) { quickBoolean(r, out); }
    static QJsonValue toJson(bool value) { return value; }
};

// The one codec whose fromTree does not throw for a wrong kind: what decodeDate cannot read comes
// back as none, and the document stays readable.
template <>
struct Codec<QDateTime> {
    static constexpr FieldType type = FieldType::date;
    static std::optional<QDateTime> fromTree(const QJsonValue& v) { return ZKMeet::decodeDate(v); }
    static void fromText(QuickReader& r, std::optional<QDateTime>& out) { quickDate(r, out); }
    static QJsonValue toJson(const QDateTime& value)
    {
        // Seconds from the reference date, the number form decodeDate reads. Dividing as a double
        // keeps the milliseconds: a time 1,500 ms after the reference is written as 1.5.
        return double(value.toMSecsSinceEpoch() - referenceMSecs) / 1000.0;
    }
};

// The elements of a list: records, or the plain numbers of event indexes
// and splits.
template <typename T>
struct Element {
    // Any element type without a specialization below is taken for a record with a table of its
    // own. This is how records nest: the events of a meet read ZKEvent, whose results read
    // ZKResult.
    static constexpr FieldType type = FieldType::records;
    static T fromTree(const QJsonValue& v) { return recordFromTree<T>(v); }
    static T fromText(QuickReader& r) { return recordFromText<T>(r); }
    static QJsonValue toJson(const T& value) { return recordToJson(value); }
};

template <>
struct Element<qint64> {
    static constexpr FieldType type = FieldType::integers;
    static qint64 fromTree(const QJsonValue& v) { return integerValue(v); }
    static qint64 fromText(QuickReader& r) { return quickIndex(r); }
    static QJsonValue toJson(qint64 value) { return value; }
};

template <>
struct Element<double> {
    static constexpr FieldType type = FieldType::numbers;
    static double fromTree(const QJsonValue& v) { return numberValue(v); }
    static double fromText(QuickReader& r) { return quickSplit(r); }
    static QJsonValue toJson(double value) { return value; }
};

// Chosen for every list member. The type tag comes from the element, so a list of records, of
// integers and of numbers can be told apart in the table.
template <typename T>
struct Codec<std::vector<T>> {
    static constexpr FieldType type = Element<T>::type;
    static std::optional<std::vector<T>> fromTree(const QJsonValue& v) { return treeList<T>(v, Element<T>::fromTree); }
    static void fromText(QuickReader& r, std::optional<std::vector<T>>& out) { quickList<T>(r, out, Element<T>::fromText); }
    static QJsonValue toJson(const std::vector<T>& values)
    {
        // An empty vector is written as [], while an absent one gets no key at all, so the
        // difference survives writing and reading back.
        QJsonArray array;
        for (const T& value : values)
            array.append(Element<T>::toJson(value));
        return array;
    }
};

// Takes a pointer to member apart: &ZKEvent::minAge gives the record ZKEvent and the value type
// qint64. Only members declared as std::optional match; any other fails to compile, since this
// general form has no body.
template <typename>
struct MemberTraits;

template <typename R, typename T>
struct MemberTraits<std::optional<T> R::*> {
    using Record = R;
    using Value = T;
};

// The table row of one member: its key, and its type's codec applied to it.
template <auto Member>
Field<typename MemberTraits<decltype(Member)>::Record> field(std::string_view key)
{
    using R = typename MemberTraits<decltype(Member)>::Record;
    using C = Codec<typename MemberTraits<decltype(Member)>::Value>;
    // The lambdas capture nothing, because Member is a template argument and so part of each
    // function's type.
    return {key, C::type, [](const QJsonValue& v, R& r) { r.*Member = C::fromTree(v); },
            [](QuickReader& q, R& r) { C::fromText(q, r.*Member); },
            [](const R& r, QLatin1String k, QJsonObject& o) {
                // An absent member writes no key rather than a null.
                if (r.*Member)
                    o.insert(k, C::toJson(*(r.*Member)));
            }};
}

} // namespace

// ---- the tables ----

template <>
std::span<const Field<ZKMeet>> fields<ZKMeet>()
{
    // Static because the returned span points into it; it is built on the first call. Members are
    // found by key, so the order of rows does not matter, but a member without a row is neither
    // read nor written, and a misspelled key raises no error: the document's value is passed over
    // as unknown.
    static const Field<ZKMeet> table[] = {
        field<&ZKMeet::name>("name"),
        field<&ZKMeet::facility>("facility"),
        field<&ZKMeet::address>("address"),
        field<&ZKMeet::city>("city"),
        field<&ZKMeet::state>("state"),
        field<&ZKMeet::zip>("zip"),
        field<&ZKMeet::startDate>("startDate"),
        field<&ZKMeet::endDate>("endDate"),
        field<&ZKMeet::ageUpDate>("ageUpDate"),
        field<&ZKMeet::entryDeadline>("entryDeadline"),
        field<&ZKMeet::hostLSC>("hostLSC"),
        field<&ZKMeet::hostTeam>("hostTeam"),
        field<&ZKMeet::sanction>("sanction"),
        field<&ZKMeet::meetType>("meetType"),
        field<&ZKMeet::course>("course"),
        field<&ZKMeet::meetClass>("meetClass"),
        field<&ZKMeet::numLanes>("numLanes"),
        field<&ZKMeet::altitude>("altitude"),
        field<&ZKMeet::events>("events"),
        field<&ZKMeet::sessions>("sessions"),
        field<&ZKMeet::teams>("teams"),
    };
    return table;
}

template <>
std::span<const Field<ZKSession>> fields<ZKSession>()
{
    // eventIndices is a list of plain integers, so a fraction or a null among them fails the whole
    // document.
    static const Field<ZKSession> table[] = {
        field<&ZKSession::name>("name"),
        field<&ZKSession::sessionNumber>("sessionNumber"),
        field<&ZKSession::date>("date"),
        field<&ZKSession::startTime>("startTime"),
        field<&ZKSession::warmupTime>("warmupTime"),
        field<&ZKSession::sessionType>("sessionType"),
        field<&ZKSession::maxIndivPerAthlete>("maxIndivPerAthlete"),
        field<&ZKSession::maxRelayPerAthlete>("maxRelayPerAthlete"),
        field<&ZKSession::maxCombinedPerAthlete>("maxCombinedPerAthlete"),
        field<&ZKSession::eventIndices>("eventIndices"),
    };
    return table;
}

template <>
std::span<const Field<ZKEvent>> fields<ZKEvent>()
{
    static const Field<ZKEvent> table[] = {
        field<&ZKEvent::orderNumber>("orderNumber"),
        field<&ZKEvent::eventNumber>("eventNumber"),
        field<&ZKEvent::name>("name"),
        field<&ZKEvent::gender>("gender"),
        field<&ZKEvent::category>("category"),
        field<&ZKEvent::ageGroup>("ageGroup"),
        field<&ZKEvent::distance>("distance"),
        field<&ZKEvent::stroke>("stroke"),
        field<&ZKEvent::divingBoard>("divingBoard"),
        field<&ZKEvent::numDives>("numDives"),
        field<&ZKEvent::roundFormat>("roundFormat"),
        field<&ZKEvent::minAge>("minAge"),
        field<&ZKEvent::maxAge>("maxAge"),
        field<&ZKEvent::eventType>("eventType"),
        field<&ZKEvent::stableID>("stableID"),
        field<&ZKEvent::swimOffParentKey>("swimOffParentKey"),
        field<&ZKEvent::eventLetter>("eventLetter"),
        field<&ZKEvent::relayStroke>("relayStroke"),
        field<&ZKEvent::highAge>("highAge"),
        field<&ZKEvent::results>("results"),
        field<&ZKEvent::relaySeedEntries>("relaySeedEntries"),
        field<&ZKEvent::diveSheets>("diveSheets"),
    };
    return table;
}

template <>
std::span<const Field<ZKResult>> fields<ZKResult>()
{
    static const Field<ZKResult> table[] = {
        field<&ZKResult::round>("round"),
        field<&ZKResult::heat>("heat"),
        field<&ZKResult::lane>("lane"),
        field<&ZKResult::finishTime>("finishTime"),
        field<&ZKResult::padTime>("padTime"),
        field<&ZKResult::place>("place"),
        field<&ZKResult::points>("points"),
        field<&ZKResult::status>("status"),
        field<&ZKResult::dqCode>("dqCode"),
        field<&ZKResult::reactionTime>("reactionTime"),
        field<&ZKResult::splits>("splits"),
        field<&ZKResult::athleteLastName>("athleteLastName"),
        field<&ZKResult::athleteFirstName>("athleteFirstName"),
        field<&ZKResult::athleteTeamAbbr>("athleteTeamAbbr"),
        field<&ZKResult::relayTeamLetter>("relayTeamLetter"),
        field<&ZKResult::relayTeamAbbr>("relayTeamAbbr"),
        field<&ZKResult::swimDate>("swimDate"),
        field<&ZKResult::course>("course"),
        field<&ZKResult::seedTime>("seedTime"),
        field<&ZKResult::age>("age"),
        field<&ZKResult::lowAge>("lowAge"),
        field<&ZKResult::highAge>("highAge"),
        field<&ZKResult::relayNumber>("relayNumber"),
    };
    return table;
}

template <>
std::span<const Field<ZKEntry>> fields<ZKEntry>()
{
    // Used for both the entries of an athlete and the relaySeedEntries of an event, so a row added
    // here takes effect in both.
    static const Field<ZKEntry> table[] = {
        field<&ZKEntry::eventIndex>("eventIndex"),
        field<&ZKEntry::seedTime>("seedTime"),
        field<&ZKEntry::seedCourse>("seedCourse"),
        field<&ZKEntry::convertedTime>("convertedTime"),
        field<&ZKEntry::isExhibition>("isExhibition"),
        field<&ZKEntry::isAlternate>("isAlternate"),
        field<&ZKEntry::scratchStatus>("scratchStatus"),
        field<&ZKEntry::assignedHeat>("assignedHeat"),
        field<&ZKEntry::assignedLane>("assignedLane"),
        field<&ZKEntry::relayLeg>("relayLeg"),
        field<&ZKEntry::relayTeamLetter>("relayTeamLetter"),
        field<&ZKEntry::relayTeamAbbr>("relayTeamAbbr"),
        field<&ZKEntry::relayRound>("relayRound"),
        field<&ZKEntry::isBonus>("isBonus"),
        field<&ZKEntry::relayLowAge>("relayLowAge"),
        field<&ZKEntry::relayHighAge>("relayHighAge"),
        field<&ZKEntry::relayNumber>("relayNumber"),
    };
    return table;
}

template <>
std::span<const Field<ZKTeam>> fields<ZKTeam>()
{
    // Starts the deepest chain of records: meet, team, athlete, entry.
    static const Field<ZKTeam> table[] = {
        field<&ZKTeam::abbreviation>("abbreviation"),
        field<&ZKTeam::name>("name"),
        field<&ZKTeam::shortName>("shortName"),
        field<&ZKTeam::lsc>("lsc"),
        field<&ZKTeam::coach>("coach"),
        field<&ZKTeam::address>("address"),
        field<&ZKTeam::city>("city"),
        field<&ZKTeam::state>("state"),
        field<&ZKTeam::zip>("zip"),
        field<&ZKTeam::email>("email"),
        field<&ZKTeam::phone>("phone"),
        field<&ZKTeam::athletes>("athletes"),
    };
    return table;
}

template <>
std::span<const Field<ZKAthlete>> fields<ZKAthlete>()
{
    static const Field<ZKAthlete> table[] = {
        field<&ZKAthlete::firstName>("firstName"),
        field<&ZKAthlete::lastName>("lastName"),
        field<&ZKAthlete::preferredName>("preferredName"),
        field<&ZKAthlete::gender>("gender"),
        field<&ZKAthlete::birthDate>("birthDate"),
        field<&ZKAthlete::age>("age"),
        field<&ZKAthlete::year>("year"),
        field<&ZKAthlete::registrationID>("registrationID"),
        field<&ZKAthlete::citizenOf>("citizenOf"),
        field<&ZKAthlete::entries>("entries"),
    };
    return table;
}

template <>
std::span<const Field<ZKDiveSheet>> fields<ZKDiveSheet>()
{
    // dataBlob is read as plain text and not decoded with the meet, so a damaged dive list does
    // not make the meet unreadable.
    static const Field<ZKDiveSheet> table[] = {
        field<&ZKDiveSheet::athleteFirstName>("athleteFirstName"),
        field<&ZKDiveSheet::athleteLastName>("athleteLastName"),
        field<&ZKDiveSheet::athleteTeamAbbr>("athleteTeamAbbr"),
        field<&ZKDiveSheet::order>("order"),
        field<&ZKDiveSheet::dataBlob>("dataBlob"),
    };
    return table;
}

template <>
std::span<const Field<ZKDiveSheetData>> fields<ZKDiveSheetData>()
{
    // Not reached from the table of ZKMeet: this is the root of the separate JSON held in a dive
    // sheet's blob. Its dives are charged to recordBytesLeft like any other list, so that must be
    // set before a sheet is read too.
    static const Field<ZKDiveSheetData> table[] = {field<&ZKDiveSheetData::dives>("dives")};
    return table;
}

template <>
std::span<const Field<ZKDiveSheetData::Dive>> fields<ZKDiveSheetData::Dive>()
{
    static const Field<ZKDiveSheetData::Dive> table[] = {
        field<&ZKDiveSheetData::Dive::round>("round"),
        field<&ZKDiveSheetData::Dive::code>("code"),
        field<&ZKDiveSheetData::Dive::voluntary>("voluntary"),
    };
    return table;
}

// ---- records by their tables ----

template <typename Record>
Record recordFromTree(const QJsonValue& value)
{
    const QJsonObject o = objectValue(value);
    Record record;
    // Goes by the table and not by the object, so members with unknown keys are ignored.
    for (const Field<Record>& f : fields<Record>()) {
        const QJsonValue v = o.value(QLatin1String(f.key.data(), qsizetype(f.key.size())));
        // Without this test a null would reach the codecs, and all but the date codec would throw
        // WrongType for it.
        if (!(v.isUndefined() || v.isNull()))
            f.fromTree(v, record);
    }
    return record;
}

template <typename Record>
Record recordFromText(QuickReader& r)
{
    const std::span<const Field<Record>> table = fields<Record>();
    if (r.peek() != '{')
        throw Unsure{};
    // One for each object, so the same key in two elements of a list is not taken for a repeat.
    Seen seen;
    Record record;
    r.object([&](std::string_view key) {
        for (size_t i = 0; i < table.size(); ++i) {
            if (table[i].key == key) {
                // Marked before the value is read, so that a null counts too: for a name given as
                // "A" and then as null the tree reader keeps the null, while reading on here would
                // keep "A".
                seen.mark(int(i));
                table[i].fromText(r, record);
                return;
            }
        }
        // The value of an unknown key has to be consumed to reach the next key. Repeats among
        // unknown keys go unnoticed, which changes nothing in the record.
        r.skip();
    });
    return record;
}

template <typename Record>
QJsonObject recordToJson(const Record& record)
{
    QJsonObject o;
    for (const Field<Record>& f : fields<Record>())
        f.toJson(record, QLatin1String(f.key.data(), qsizetype(f.key.size())), o);
    return o;
}

// The record templates have their bodies in this source file, so other sources can link only to
// the types instantiated here. A new record type needs a line below as well as its table.
#define QVL_ZK_RECORD(Record)                                                                                      \
    template Record recordFromTree<Record>(const QJsonValue&);                                                     \
    template Record recordFromText<Record>(QuickReader&);                                                          \
    template QJsonObject recordToJson<Record>(const Record&);
QVL_ZK_RECORD(ZKMeet)
QVL_ZK_RECORD(ZKSession)
QVL_ZK_RECORD(ZKEvent)
QVL_ZK_RECORD(ZKResult)
QVL_ZK_RECORD(ZKEntry)
QVL_ZK_RECORD(ZKTeam)
QVL_ZK_RECORD(ZKAthlete)
QVL_ZK_RECORD(ZKDiveSheet)
QVL_ZK_RECORD(ZKDiveSheetData)
QVL_ZK_RECORD(ZKDiveSheetData::Dive)
#undef QVL_ZK_RECORD

} // namespace qvl::zk_meet
