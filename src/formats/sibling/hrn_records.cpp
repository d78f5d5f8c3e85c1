/*
 * Converts the phone app's records between JSON objects and structs of optional fields. Each
 * record type has one fields function that hands every key and member to a visitor: FieldReader
 * fills the members, FieldWriter inserts the ones present. readRecord and writeRecord run that
 * walk, and the macro near the end makes them the fromJson and toJson of each type, which arrays
 * of nested records call in turn. Reading is lenient field by field, so one unusable value does
 * not cost the whole record. The last function decides whether an athlete's stored birth date can
 * be relied on.
 */
#include "formats/sibling/hrn_records.h"

#include "formats/sibling/hrn_store_file.h"
#include "model/dates.h"
#include "platform/error.h"

#include <QJsonArray>
#include <QRegularExpression>

namespace qvl {

namespace hrn_records {
namespace {

// Byte fields are small texts; a larger one is not decoded at all.
constexpr qsizetype maxBase64Characters = 16 * 1024 * 1024;

// The form is checked first because QUuid::fromString answers malformed text with a null id
// instead of an error, and that would look like a real id to callers.
std::optional<QUuid> uuidFrom(const QJsonValue& v)
{
    static const QRegularExpression form(
        QStringLiteral("^[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}$"));
    if (!v.isString() || !form.match(v.toString()).hasMatch())
        return std::nullopt;
    return QUuid::fromString(v.toString());
}

// Qt writes the hex digits in lower case, the stored form here is upper case. uuidFrom accepts
// both.
QString uuidText(const QUuid& id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

// For the model's own types, whose fromJson reports bad input by throwing Error. Catching it here
// limits the loss to one field or array element; other exceptions still pass through.
template <typename T>
std::optional<T> modelRecord(const QJsonValue& v)
{
    if (!v.isObject())
        return std::nullopt;
    try {
        return T::fromJson(v);
    } catch (const Error&) {
        return std::nullopt;
    }
}

// Reads each field of a record from its object by the field's kind.
class FieldReader {
public:
    // Keeps a reference, so the object must outlive the reader. The overload is picked by the
    // member's type: changing a member's type in the struct also changes which JSON values are
    // accepted for it.
    explicit FieldReader(const QJsonObject& o) : o_(o) {}

    void operator()(const char* key, std::optional<QString>& f)
    {
        const QJsonValue v = value(key);
        if (v.isString())
            f = v.toString();
    }
    void operator()(const char* key, std::optional<QUuid>& f) { f = uuidFrom(value(key)); }
    void operator()(const char* key, std::optional<QDateTime>& f)
    {
        const QJsonValue v = value(key);
        // A missing key and an explicit null both mean no date and never reach decodeDate.
        if (!v.isUndefined() && !v.isNull())
            f = HRNStoreFile::decodeDate(v);
    }
    void operator()(const char* key, std::optional<qint64>& f) { f = lenientInt(o_, QLatin1String(key)); }
    void operator()(const char* key, std::optional<double>& f) { f = lenientDouble(o_, QLatin1String(key)); }
    void operator()(const char* key, std::optional<bool>& f) { f = lenientBool(o_, QLatin1String(key)); }
    void operator()(const char* key, std::optional<QStringList>& f)
    {
        const QJsonValue v = value(key);
        if (!v.isArray())
            return;
        // Collected aside and assigned only at the end, so the list is taken whole or not at all:
        // ["a", 3] leaves the field untouched rather than giving a list of one.
        QStringList out;
        for (const QJsonValue& e : v.toArray()) {
            if (!e.isString())
                return;
            out.append(e.toString());
        }
        f = out;
    }
    void operator()(const char* key, std::optional<std::vector<double>>& f)
    {
        const QJsonValue v = value(key);
        if (!v.isArray())
            return;
        std::vector<double> out;
        for (const QJsonValue& e : v.toArray()) {
            // Skipping a bad element would move the later numbers to other positions, so the whole
            // list is given up instead.
            if (!e.isDouble())
                return;
            out.push_back(e.toDouble());
        }
        f = out;
    }
    void operator()(const char* key, std::optional<std::map<QString, QString>>& f) { f = textMap(value(key)); }
    void operator()(const char* key, std::optional<HRNRelayTimeMap>& f)
    {
        const QJsonValue v = value(key);
        if (!v.isObject())
            return;
        // Three levels deep: event, then gender, then letter, with a text at the bottom, as in
        // {"200 Free Relay": {"F": {"A": "1:40.00"}}}. A value of the wrong kind at any level
        // drops the entire map.
        HRNRelayTimeMap out;
        const QJsonObject events = v.toObject();
        for (auto event = events.begin(); event != events.end(); ++event) {
            if (!event.value().isObject())
                return;
            const QJsonObject genders = event.value().toObject();
            // Creates the event's entry before its genders are read, so an event with an empty
            // object is kept with an empty map.
            auto& byGender = out[event.key()];
            for (auto gender = genders.begin(); gender != genders.end(); ++gender) {
                std::optional<std::map<QString, QString>> letters = textMap(gender.value());
                if (!letters)
                    return;
                byGender[gender.key()] = std::move(*letters);
            }
        }
        f = std::move(out);
    }
    void operator()(const char* key, std::optional<QByteArray>& f)
    {
        const QJsonValue v = value(key);
        if (!v.isString())
            return;
        const QString text = v.toString();
        // Size is tested before anything is copied. The limit of 16,777,216 characters allows at
        // most 12,582,912 decoded bytes. Padding is required: "TQ==" passes, "TQ" does not. Empty
        // text passes and gives an empty but present value.
        if (text.size() > maxBase64Characters || text.size() % 4 != 0)
            return;
        QByteArray ascii;
        for (QChar c : text) {
            // Without this test the cast to char would keep only the low byte, and U+0141 would
            // slip in as "A" (0x41).
            if (c.unicode() > 0x7F)
                return;
            ascii.append(char(c.unicode()));
        }
        // The flag makes Qt fail on characters outside the base64 alphabet; by default it skips
        // them and would return altered bytes.
        auto decoded = QByteArray::fromBase64Encoding(ascii, QByteArray::AbortOnBase64DecodingErrors);
        if (decoded)
            f = *decoded;
    }
    void operator()(const char* key, std::optional<RelayLegs>& f)
    {
        const QJsonValue v = value(key);
        if (!v.isArray())
            return;
        RelayLegs out;
        for (const QJsonValue& e : v.toArray()) {
            // A null is an open leg and keeps its place: [id, null, id, id] stays four legs with
            // the second one empty. Anything else that is not an id rejects the whole list, since
            // the position tells which leg is meant.
            if (e.isNull()) {
                out.push_back(std::nullopt);
                continue;
            }
            const std::optional<QUuid> id = uuidFrom(e);
            if (!id)
                return;
            out.push_back(id);
        }
        f = out;
    }
    // The constraint limits this template to enums, so that it does not compete with the overloads
    // for other field types. A value that is not text leaves the field as it was.
    template <typename E>
        requires std::is_enum_v<E>
    void operator()(const char* key, std::optional<E>& f)
    {
        const QJsonValue v = value(key);
        if (v.isString())
            f = enumFromRaw<E>(v.toString());
    }
    // Being no template, this overload is preferred to the general vector one below. DiveScore
    // needs that, because its errors have to be caught by modelRecord.
    void operator()(const char* key, std::optional<std::vector<DiveScore>>& f)
    {
        f = lenientArray<DiveScore>(o_, QLatin1String(key), modelRecord<DiveScore>);
    }
    void operator()(const char* key, std::optional<LaneConfig>& f) { f = modelRecord<LaneConfig>(value(key)); }
    void operator()(const char* key, std::optional<ZephaneSetup>& f) { f = modelRecord<ZephaneSetup>(value(key)); }
    void operator()(const char* key, std::optional<BonusEntryRule>& f) { f = modelRecord<BonusEntryRule>(value(key)); }
    void operator()(const char* key, std::optional<MeetAgeSettings>& f)
    {
        f = modelRecord<MeetAgeSettings>(value(key));
    }
    // For arrays of the records in this document: their fromJson returns an empty optional for a
    // bad element, so no exception has to be caught. Each element goes through readRecord again
    // with a reader of its own.
    template <typename R>
    void operator()(const char* key, std::optional<std::vector<R>>& f)
    {
        f = lenientArray<R>(o_, QLatin1String(key), [](const QJsonValue& e) { return R::fromJson(e); });
    }

private:
    QJsonValue value(const char* key) const { return o_.value(QLatin1String(key)); }

    // Shared by the plain text maps and the innermost level of the relay times. An empty object
    // gives a present, empty map; a single value that is not text gives none at all.
    static std::optional<std::map<QString, QString>> textMap(const QJsonValue& v)
    {
        if (!v.isObject())
            return std::nullopt;
        std::map<QString, QString> out;
        const QJsonObject o = v.toObject();
        for (auto it = o.begin(); it != o.end(); ++it) {
            if (!it.value().isString())
                return std::nullopt;
            out[it.key()] = it.value().toString();
        }
        return out;
    }

    // A reference, not a copy: a temporary object passed to the constructor would leave it
    // dangling.
    const QJsonObject& o_;
};

// Writes each present field under its key.
class FieldWriter {
public:
    // Inserts straight into the caller's object, which must stay alive during the walk.
    explicit FieldWriter(QJsonObject& o) : o_(o) {}

    template <typename T>
    void operator()(const char* key, const std::optional<T>& f)
    {
        // An absent field leaves out its key instead of writing null. A present but empty list is
        // written as [], so the two cases stay distinct when read back.
        if (f)
            o_.insert(QLatin1String(key), json(*f));
    }

private:
    static QJsonValue json(const QString& v) { return v; }
    static QJsonValue json(const QUuid& v) { return uuidText(v); }
    // Dates have a text form of their own in the store files, so they must go through hrnDateText
    // and not through Qt's default conversion.
    static QJsonValue json(const QDateTime& v) { return hrnDateText(v); }
    static QJsonValue json(qint64 v) { return v; }
    static QJsonValue json(double v) { return v; }
    static QJsonValue json(bool v) { return v; }
    static QJsonValue json(const QStringList& v) { return QJsonArray::fromStringList(v); }
    static QJsonValue json(const std::vector<double>& v)
    {
        QJsonArray a;
        for (double d : v)
            a.append(d);
        return a;
    }
    static QJsonValue json(const std::map<QString, QString>& v)
    {
        QJsonObject o;
        for (const auto& [key, text] : v)
            o.insert(key, text);
        return o;
    }
    static QJsonValue json(const HRNRelayTimeMap& v)
    {
        QJsonObject events;
        for (const auto& [event, genders] : v) {
            QJsonObject byGender;
            // The inner call picks the text-map overload, which returns a QJsonValue; toObject
            // unwraps it for the insert.
            for (const auto& [gender, letters] : genders)
                byGender.insert(gender, json(letters).toObject());
            events.insert(event, byGender);
        }
        return events;
    }
    // toBase64 pads its output, which the reader's multiple-of-four test depends on: the single
    // byte "M" becomes "TQ==".
    static QJsonValue json(const QByteArray& v) { return QString::fromLatin1(v.toBase64()); }
    static QJsonValue json(const RelayLegs& v)
    {
        QJsonArray a;
        // Open legs are written as null and not left out, so the legs after them keep their
        // positions when read back.
        for (const std::optional<QUuid>& leg : v)
            a.append(leg ? QJsonValue(uuidText(*leg)) : QJsonValue(QJsonValue::Null));
        return a;
    }
    // The counterpart of enumFromRaw in the reader: enums are stored by their raw value, so
    // changing a raw value changes the stored format.
    template <typename E>
        requires std::is_enum_v<E>
    static QJsonValue json(E v)
    {
        return rawValue(v);
    }
    static QJsonValue json(const LaneConfig& v) { return v.toJson(); }
    static QJsonValue json(const ZephaneSetup& v) { return v.toJson(); }
    static QJsonValue json(const BonusEntryRule& v) { return v.toJson(); }
    static QJsonValue json(const MeetAgeSettings& v) { return v.toJson(); }
    // Serves dive scores as well as nested records. Writing needs no separate overload for them,
    // as both offer toJson.
    template <typename R>
    static QJsonValue json(const std::vector<R>& v)
    {
        QJsonArray a;
        for (const R& r : v)
            a.append(r.toJson());
        return a;
    }

    QJsonObject& o_;
};

// Each record lists its fields once, in the order of its keys; reading and
// writing both walk that list.
template <typename S, typename V>
void fields(S& s, V& v)
    requires std::is_same_v<std::remove_const_t<S>, HRNRelayLeg>
{
    v("id", s.id);
    v("athleteID", s.athleteID);
    v("manualAthleteName", s.manualAthleteName);
    v("gender", s.gender);
    v("split", s.split);
}

// S is the plain type when reading and const when writing, so the constraint strips const before
// comparing; that lets one list serve both directions. The key strings are the stored format:
// after renaming one, older data under the old key is no longer found and the field silently stays
// empty. A member left out of the list is neither read nor written.
template <typename S, typename V>
void fields(S& s, V& v)
    requires std::is_same_v<std::remove_const_t<S>, HRNEntry>
{
    v("id", s.id);
    v("teamID", s.teamID);
    v("athleteID", s.athleteID);
    v("manualAthleteName", s.manualAthleteName);
    v("gender", s.gender);
    v("seedTime", s.seedTime);
    v("notes", s.notes);
    v("heat", s.heat);
    v("lane", s.lane);
    v("relayDesignation", s.relayDesignation);
    v("relayLegs", s.relayLegs);
    v("prelimRelayLegs", s.prelimRelayLegs);
    v("isExhibition", s.isExhibition);
    v("isBonus", s.isBonus);
    v("diveList", s.diveList);
    v("finalTime", s.finalTime);
    v("resultType", s.resultType);
    v("timeCode", s.timeCode);
    v("placeInHeat", s.placeInHeat);
    v("overallPlace", s.overallPlace);
    v("splits", s.splits);
    v("prelimTime", s.prelimTime);
    v("prelimTimeCode", s.prelimTimeCode);
    v("prelimHeat", s.prelimHeat);
    v("prelimLane", s.prelimLane);
    v("prelimPlaceInHeat", s.prelimPlaceInHeat);
    v("prelimOverallPlace", s.prelimOverallPlace);
    v("prelimSplits", s.prelimSplits);
    v("pointsScored", s.pointsScored);
    v("prelimPointsScored", s.prelimPointsScored);
    v("diveScores", s.diveScores);
    v("prelimDiveScores", s.prelimDiveScores);
    v("reactionTime", s.reactionTime);
    v("strokeRates", s.strokeRates);
}

// The name, distance, stroke and eventType are kept as stored, even when they contradict each
// other. HRNInterop::eventShape is where they are weighed against one another.
template <typename S, typename V>
void fields(S& s, V& v)
    requires std::is_same_v<std::remove_const_t<S>, HRNEvent>
{
    v("id", s.id);
    v("number", s.number);
    v("name", s.name);
    v("gender", s.gender);
    v("distance", s.distance);
    v("stroke", s.stroke);
    v("eventType", s.eventType);
    v("round", s.round);
    v("ageGroup", s.ageGroup);
    v("sessionNumber", s.sessionNumber);
    v("eventOrderInSession", s.eventOrderInSession);
    v("meetDay", s.meetDay);
    v("scheduledStartTime", s.scheduledStartTime);
    v("relayLegCount", s.relayLegCount);
    v("facility", s.facility);
    v("individualEntryLimit", s.individualEntryLimit);
    v("relayEntryLimit", s.relayEntryLimit);
    v("course", s.course);
    v("rawImportFields", s.rawImportFields);
    v("entries", s.entries);
    v("letter", s.letter);
    v("diveBoard", s.diveBoard);
}

// The lane, bonus and age settings are model types read through modelRecord, so a malformed one
// leaves only its own field empty and the meet with its events still loads.
template <typename S, typename V>
void fields(S& s, V& v)
    requires std::is_same_v<std::remove_const_t<S>, HRNMeet>
{
    v("id", s.id);
    v("name", s.name);
    v("importedDate", s.importedDate);
    v("sourceFiles", s.sourceFiles);
    v("notes", s.notes);
    v("facility", s.facility);
    v("startDate", s.startDate);
    v("endDate", s.endDate);
    v("ageUpDate", s.ageUpDate);
    v("course", s.course);
    v("entryDeadline", s.entryDeadline);
    v("maxEventsPerAthlete", s.maxEventsPerAthlete);
    v("maxIndividualPerAthlete", s.maxIndividualPerAthlete);
    v("maxRelayPerAthlete", s.maxRelayPerAthlete);
    v("scoringFormat", s.scoringFormat);
    v("laneConfig", s.laneConfig);
    v("ambrelSetup", s.ambrelSetup);
    v("bonusRule", s.bonusRule);
    v("ageSettings", s.ageSettings);
    v("events", s.events);
}

// dateOfBirth and birthDateKnown are carried over untouched, so a doubtful date survives reading
// and writing. Code that needs a real birth date should ask usableBirthDate instead of reading the
// member.
template <typename S, typename V>
void fields(S& s, V& v)
    requires std::is_same_v<std::remove_const_t<S>, HRNAthlete>
{
    v("id", s.id);
    v("firstName", s.firstName);
    v("middleName", s.middleName);
    v("lastName", s.lastName);
    v("dateOfBirth", s.dateOfBirth);
    v("gender", s.gender);
    v("classYear", s.classYear);
    v("ussid", s.ussid);
    v("yearOfGraduation", s.yearOfGraduation);
    v("bestTimes", s.bestTimes);
    v("birthDateKnown", s.birthDateKnown);
    v("manualAge", s.manualAge);
    v("federationID", s.federationID);
    v("nameKana", s.nameKana);
    v("isInactive", s.isInactive);
}

template <typename S, typename V>
void fields(S& s, V& v)
    requires std::is_same_v<std::remove_const_t<S>, HRNStandardLevel>
{
    v("id", s.id);
    v("code", s.code);
    v("name", s.name);
}

template <typename S, typename V>
void fields(S& s, V& v)
    requires std::is_same_v<std::remove_const_t<S>, HRNStandardEntry>
{
    v("id", s.id);
    v("eventName", s.eventName);
    v("gender", s.gender);
    v("standardTime", s.standardTime);
    v("minAge", s.minAge);
    v("maxAge", s.maxAge);
    v("course", s.course);
    v("levelTimes", s.levelTimes);
}

// Entries and levels are nested records with their own lists above; a key added to one of those
// needs no change here.
template <typename S, typename V>
void fields(S& s, V& v)
    requires std::is_same_v<std::remove_const_t<S>, HRNStandardSet>
{
    v("id", s.id);
    v("name", s.name);
    v("notes", s.notes);
    v("entries", s.entries);
    v("category", s.category);
    v("assignedTeamID", s.assignedTeamID);
    v("assignedMeetID", s.assignedMeetID);
    v("levels", s.levels);
}

// The team, meet and facility are held as ids only. Reading does not check that they exist, so an
// id may point to nothing.
template <typename S, typename V>
void fields(S& s, V& v)
    requires std::is_same_v<std::remove_const_t<S>, HRNRecord>
{
    v("id", s.id);
    v("eventName", s.eventName);
    v("gender", s.gender);
    v("recordType", s.recordType);
    v("time", s.time);
    v("holderName", s.holderName);
    v("setDate", s.setDate);
    v("meetName", s.meetName);
    v("notes", s.notes);
    v("setLabel", s.setLabel);
    v("category", s.category);
    v("assignedTeamID", s.assignedTeamID);
    v("assignedMeetID", s.assignedMeetID);
    v("assignedFacilityID", s.assignedFacilityID);
    v("course", s.course);
    v("minAge", s.minAge);
    v("maxAge", s.maxAge);
    v("relayNames", s.relayNames);
}

// rtfData is stored as base64 text. If that text is refused, the log still loads and
// plainTextFallback is read independently of it.
template <typename S, typename V>
void fields(S& s, V& v)
    requires std::is_same_v<std::remove_const_t<S>, HRNPracticeLog>
{
    v("id", s.id);
    v("date", s.date);
    v("title", s.title);
    v("rtfData", s.rtfData);
    v("plainTextFallback", s.plainTextFallback);
}

template <typename S, typename V>
void fields(S& s, V& v)
    requires std::is_same_v<std::remove_const_t<S>, HRNFacility>
{
    v("id", s.id);
    v("name", s.name);
    v("location", s.location);
    v("notes", s.notes);
}

// A team carries its athletes, standards, records and logs inside itself, so reading one team
// walks the whole tree below it. A flaw in relayBestTimes drops that map as a whole but nothing
// else of the team.
template <typename S, typename V>
void fields(S& s, V& v)
    requires std::is_same_v<std::remove_const_t<S>, HRNTeam>
{
    v("id", s.id);
    v("name", s.name);
    v("abbreviation", s.abbreviation);
    v("shortName", s.shortName);
    v("coachName", s.coachName);
    v("athletes", s.athletes);
    v("timeStandards", s.timeStandards);
    v("teamRecords", s.teamRecords);
    v("seasonStartDate", s.seasonStartDate);
    v("seasonEndDate", s.seasonEndDate);
    v("practiceNotes", s.practiceNotes);
    v("practiceLogs", s.practiceLogs);
    v("relayBestTimes", s.relayBestTimes);
    v("lsc", s.lsc);
}

// A flat result that names its meet, event, athlete and team by id instead of being nested in
// them. As each field is read on its own, a missing id does not stop the time, place or splits
// from being read.
template <typename S, typename V>
void fields(S& s, V& v)
    requires std::is_same_v<std::remove_const_t<S>, HRNSwimRecord>
{
    v("id", s.id);
    v("meetID", s.meetID);
    v("eventID", s.eventID);
    v("eventNumber", s.eventNumber);
    v("athleteID", s.athleteID);
    v("teamID", s.teamID);
    v("isRelay", s.isRelay);
    v("relayLetter", s.relayLetter);
    v("relayLegs", s.relayLegs);
    v("relayLegNames", s.relayLegNames);
    v("gender", s.gender);
    v("stroke", s.stroke);
    v("distance", s.distance);
    v("lowAge", s.lowAge);
    v("highAge", s.highAge);
    v("round", s.round);
    v("course", s.course);
    v("time", s.time);
    v("status", s.status);
    v("dqCode", s.dqCode);
    v("isExhibition", s.isExhibition);
    v("place", s.place);
    v("points", s.points);
    v("heat", s.heat);
    v("lane", s.lane);
    v("reactionTime", s.reactionTime);
    v("reactionTimes", s.reactionTimes);
    v("splits", s.splits);
    v("strokeRates", s.strokeRates);
    v("legType", s.legType);
    v("ageAtMeet", s.ageAtMeet);
    v("isConverted", s.isConverted);
    v("swimDate", s.swimDate);
    v("judgesDecision", s.judgesDecision);
    v("divePointsTotal", s.divePointsTotal);
    v("diveSheet", s.diveSheet);
    v("isBonus", s.isBonus);
    v("placeInHeat", s.placeInHeat);
    v("seedTime", s.seedTime);
    v("relayLegSplits", s.relayLegSplits);
    v("diveBoard", s.diveBoard);
    v("meetName", s.meetName);
    v("meetEntryID", s.meetEntryID);
    v("source", s.source);
}

template <typename T>
std::optional<T> readRecord(const QJsonValue& value)
{
    // Only a value that is not an object fails. An empty object gives a record with no field
    // filled in, so callers that need an id or a name must test for it themselves.
    if (!value.isObject())
        return std::nullopt;
    // Has to be a named local, because the reader refers to it throughout the walk.
    const QJsonObject object = value.toObject();
    T record;
    FieldReader reader(object);
    fields(record, reader);
    return record;
}

// The record is const here, which instantiates fields with a const S; the writer only looks at the
// members. A record without any present field gives an empty object.
template <typename T>
QJsonObject writeRecord(const T& record)
{
    QJsonObject object;
    FieldWriter writer(object);
    fields(record, writer);
    return object;
}

} // namespace
} // namespace hrn_records

// Defines both members from the same field list, which keeps the keys read and the keys written
// from drifting apart.
#define QVL_HRN_RECORD_CODING_DEFINE(Type)                                                                   \
    std::optional<Type> Type::fromJson(const QJsonValue& value) { return hrn_records::readRecord<Type>(value); }          \
    QJsonObject Type::toJson() const { return hrn_records::writeRecord(*this); }

// A type listed here needs a fields overload constrained to it, otherwise the walk does not
// compile. The order of these lines does not matter, even for types that contain one another.
QVL_HRN_RECORD_CODING_DEFINE(HRNRelayLeg)
QVL_HRN_RECORD_CODING_DEFINE(HRNEntry)
QVL_HRN_RECORD_CODING_DEFINE(HRNEvent)
QVL_HRN_RECORD_CODING_DEFINE(HRNMeet)
QVL_HRN_RECORD_CODING_DEFINE(HRNAthlete)
QVL_HRN_RECORD_CODING_DEFINE(HRNStandardLevel)
QVL_HRN_RECORD_CODING_DEFINE(HRNStandardEntry)
QVL_HRN_RECORD_CODING_DEFINE(HRNStandardSet)
QVL_HRN_RECORD_CODING_DEFINE(HRNRecord)
QVL_HRN_RECORD_CODING_DEFINE(HRNPracticeLog)
QVL_HRN_RECORD_CODING_DEFINE(HRNFacility)
QVL_HRN_RECORD_CODING_DEFINE(HRNTeam)
QVL_HRN_RECORD_CODING_DEFINE(HRNSwimRecord)

std::optional<QDateTime> HRNAthlete::usableBirthDate(const QDateTime& now) const
{
    // Without a stored date the flag is of no use, so this test comes first and the code below can
    // rely on a date.
    if (!dateOfBirth)
        return std::nullopt;
    // An explicit flag settles the matter in either direction: true returns even a very recent
    // date, false hides even a plausible one.
    if (birthDateKnown)
        return *birthDateKnown ? dateOfBirth : std::nullopt;
    // Without a flag the age decides. A date ten years before now is returned; one from last
    // month, with no whole year passed, is not taken for a birth date. The caller supplies now, so
    // the same arguments give the same answer on any day.
    if (wholeYears(*dateOfBirth, now) >= 3)
        return dateOfBirth;
    return std::nullopt;
}

} // namespace qvl
