#include "formats/sibling/zk_meet.h"

#include "formats/common/strict_values.h"
#include "model/dates.h"
#include "model/json_budget.h"
#include "platform/error.h"
#include "store/zip_archive_reader.h"

#include <QCborValue>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>

#include <algorithm>
#include <cmath>

namespace qvl {

namespace zk_meet {
namespace {

// A value of the wrong type somewhere in the document.
struct WrongType {};

// The reference instant of date numbers, 2001-01-01 00:00:00 UTC, in
// milliseconds since 1970.
constexpr qint64 referenceMSecs = 978307200000LL;
// Dive sheet blobs are small; a larger one is not read at all.
constexpr qsizetype maxBlobCharacters = 16 * 1024 * 1024;

bool present(const QJsonObject& o, const char* key, QJsonValue& out)
{
    out = o.value(QLatin1String(key));
    return !(out.isUndefined() || out.isNull());
}

std::optional<QString> text(const QJsonObject& o, const char* key)
{
    QJsonValue v;
    if (!present(o, key, v))
        return std::nullopt;
    if (!v.isString())
        throw WrongType{};
    return v.toString();
}

qint64 integerValue(const QJsonValue& v)
{
    if (!v.isDouble())
        throw WrongType{};
    // The JSON reader keeps whole numbers that fit 64 bits as exact integers
    // (8.0 included, which it cannot tell from 8); anything else is no integer.
    const QCborValue c = QCborValue::fromJsonValue(v);
    if (!c.isInteger())
        throw WrongType{};
    return c.toInteger();
}

std::optional<qint64> integer(const QJsonObject& o, const char* key)
{
    QJsonValue v;
    if (!present(o, key, v))
        return std::nullopt;
    return integerValue(v);
}

double numberValue(const QJsonValue& v)
{
    if (!v.isDouble())
        throw WrongType{};
    const double d = v.toDouble();
    if (!std::isfinite(d))
        throw WrongType{};
    return d;
}

std::optional<double> number(const QJsonObject& o, const char* key)
{
    QJsonValue v;
    if (!present(o, key, v))
        return std::nullopt;
    return numberValue(v);
}

std::optional<bool> boolean(const QJsonObject& o, const char* key)
{
    QJsonValue v;
    if (!present(o, key, v))
        return std::nullopt;
    if (!v.isBool())
        throw WrongType{};
    return v.toBool();
}

std::optional<QDateTime> date(const QJsonObject& o, const char* key)
{
    QJsonValue v;
    if (!present(o, key, v))
        return std::nullopt;
    return ZKMeet::decodeDate(v);
}

QJsonObject objectValue(const QJsonValue& v)
{
    if (!v.isObject())
        throw WrongType{};
    return v.toObject();
}

// The bytes of records one decode may still make. Every list of the
// document draws on it, so nested lists cannot multiply what the value
// budget allows; set at the start of each decode.
thread_local qsizetype recordBytesLeft = 0;

Error tooLarge()
{
    return Error(QStringLiteral("The meet file is too large to read."),
                 QStringLiteral("It holds more records than any meet needs; it was not imported."));
}

template <typename T, typename Decode>
std::optional<std::vector<T>> list(const QJsonObject& o, const char* key, Decode decode)
{
    QJsonValue v;
    if (!present(o, key, v))
        return std::nullopt;
    if (!v.isArray())
        throw WrongType{};
    const QJsonArray array = v.toArray();
    // Grown as elements are read: the array's length comes from the file.
    std::vector<T> out;
    for (const QJsonValue& element : array) {
        if (recordBytesLeft < qsizetype(sizeof(T)))
            throw tooLarge();
        recordBytesLeft -= qsizetype(sizeof(T));
        out.push_back(decode(element));
    }
    return out;
}

ZKEntry entryFrom(const QJsonValue& value)
{
    const QJsonObject o = objectValue(value);
    ZKEntry e;
    e.eventIndex = integer(o, "eventIndex");
    e.seedTime = number(o, "seedTime");
    e.seedCourse = text(o, "seedCourse");
    e.convertedTime = number(o, "convertedTime");
    e.isExhibition = boolean(o, "isExhibition");
    e.isAlternate = boolean(o, "isAlternate");
    e.scratchStatus = text(o, "scratchStatus");
    e.assignedHeat = integer(o, "assignedHeat");
    e.assignedLane = integer(o, "assignedLane");
    e.relayLeg = integer(o, "relayLeg");
    e.relayTeamLetter = text(o, "relayTeamLetter");
    e.relayTeamAbbr = text(o, "relayTeamAbbr");
    e.relayRound = text(o, "relayRound");
    e.isBonus = boolean(o, "isBonus");
    return e;
}

ZKResult resultFrom(const QJsonValue& value)
{
    const QJsonObject o = objectValue(value);
    ZKResult r;
    r.round = text(o, "round");
    r.heat = integer(o, "heat");
    r.lane = integer(o, "lane");
    r.finishTime = number(o, "finishTime");
    r.padTime = number(o, "padTime");
    r.place = integer(o, "place");
    r.points = number(o, "points");
    r.status = text(o, "status");
    r.dqCode = text(o, "dqCode");
    r.reactionTime = number(o, "reactionTime");
    r.splits = list<double>(o, "splits", numberValue);
    r.athleteLastName = text(o, "athleteLastName");
    r.athleteFirstName = text(o, "athleteFirstName");
    r.athleteTeamAbbr = text(o, "athleteTeamAbbr");
    r.relayTeamLetter = text(o, "relayTeamLetter");
    r.relayTeamAbbr = text(o, "relayTeamAbbr");
    return r;
}

ZKDiveSheet diveSheetFrom(const QJsonValue& value)
{
    const QJsonObject o = objectValue(value);
    ZKDiveSheet s;
    s.athleteFirstName = text(o, "athleteFirstName");
    s.athleteLastName = text(o, "athleteLastName");
    s.athleteTeamAbbr = text(o, "athleteTeamAbbr");
    s.order = integer(o, "order");
    s.dataBlob = text(o, "dataBlob");
    return s;
}

ZKEvent eventFrom(const QJsonValue& value)
{
    const QJsonObject o = objectValue(value);
    ZKEvent e;
    e.orderNumber = integer(o, "orderNumber");
    e.eventNumber = integer(o, "eventNumber");
    e.name = text(o, "name");
    e.gender = text(o, "gender");
    e.category = text(o, "category");
    e.ageGroup = text(o, "ageGroup");
    e.distance = integer(o, "distance");
    e.stroke = text(o, "stroke");
    e.divingBoard = text(o, "divingBoard");
    e.numDives = integer(o, "numDives");
    e.roundFormat = text(o, "roundFormat");
    e.minAge = integer(o, "minAge");
    e.maxAge = integer(o, "maxAge");
    e.eventType = text(o, "eventType");
    e.stableID = text(o, "stableID");
    e.swimOffParentKey = text(o, "swimOffParentKey");
    e.results = list<ZKResult>(o, "results", resultFrom);
    e.relaySeedEntries = list<ZKEntry>(o, "relaySeedEntries", entryFrom);
    e.diveSheets = list<ZKDiveSheet>(o, "diveSheets", diveSheetFrom);
    return e;
}

ZKAthlete athleteFrom(const QJsonValue& value)
{
    const QJsonObject o = objectValue(value);
    ZKAthlete a;
    a.firstName = text(o, "firstName");
    a.lastName = text(o, "lastName");
    a.preferredName = text(o, "preferredName");
    a.gender = text(o, "gender");
    a.birthDate = date(o, "birthDate");
    a.age = integer(o, "age");
    a.year = text(o, "year");
    a.registrationID = text(o, "registrationID");
    a.citizenOf = text(o, "citizenOf");
    a.entries = list<ZKEntry>(o, "entries", entryFrom);
    return a;
}

ZKTeam teamFrom(const QJsonValue& value)
{
    const QJsonObject o = objectValue(value);
    ZKTeam t;
    t.abbreviation = text(o, "abbreviation");
    t.name = text(o, "name");
    t.shortName = text(o, "shortName");
    t.lsc = text(o, "lsc");
    t.coach = text(o, "coach");
    t.address = text(o, "address");
    t.city = text(o, "city");
    t.state = text(o, "state");
    t.zip = text(o, "zip");
    t.email = text(o, "email");
    t.phone = text(o, "phone");
    t.athletes = list<ZKAthlete>(o, "athletes", athleteFrom);
    return t;
}

ZKSession sessionFrom(const QJsonValue& value)
{
    const QJsonObject o = objectValue(value);
    ZKSession s;
    s.name = text(o, "name");
    s.sessionNumber = integer(o, "sessionNumber");
    s.date = date(o, "date");
    s.startTime = date(o, "startTime");
    s.warmupTime = date(o, "warmupTime");
    s.sessionType = text(o, "sessionType");
    s.maxIndivPerAthlete = integer(o, "maxIndivPerAthlete");
    s.maxRelayPerAthlete = integer(o, "maxRelayPerAthlete");
    s.maxCombinedPerAthlete = integer(o, "maxCombinedPerAthlete");
    s.eventIndices = list<qint64>(o, "eventIndices", integerValue);
    return s;
}

ZKMeet meetFrom(const QJsonObject& o)
{
    ZKMeet m;
    m.name = text(o, "name");
    m.facility = text(o, "facility");
    m.address = text(o, "address");
    m.city = text(o, "city");
    m.state = text(o, "state");
    m.zip = text(o, "zip");
    m.startDate = date(o, "startDate");
    m.endDate = date(o, "endDate");
    m.ageUpDate = date(o, "ageUpDate");
    m.entryDeadline = date(o, "entryDeadline");
    m.hostLSC = text(o, "hostLSC");
    m.hostTeam = text(o, "hostTeam");
    m.sanction = text(o, "sanction");
    m.meetType = text(o, "meetType");
    m.course = text(o, "course");
    m.meetClass = text(o, "meetClass");
    m.numLanes = integer(o, "numLanes");
    m.altitude = integer(o, "altitude");
    m.events = list<ZKEvent>(o, "events", eventFrom);
    m.sessions = list<ZKSession>(o, "sessions", sessionFrom);
    m.teams = list<ZKTeam>(o, "teams", teamFrom);
    return m;
}

ZKDiveSheetData::Dive diveFrom(const QJsonValue& value)
{
    const QJsonObject o = objectValue(value);
    ZKDiveSheetData::Dive d;
    d.round = integer(o, "round");
    d.code = text(o, "code");
    d.voluntary = boolean(o, "voluntary");
    return d;
}

bool isLineBreak(QChar c)
{
    const char16_t u = c.unicode();
    return u == u'\n' || u == u'\r' || u == 0x0B || u == 0x0C || u == 0x85 || u == 0x2028 || u == 0x2029;
}

bool isHorizontalSpace(QChar c)
{
    return (c.isSpace() || c == QLatin1Char('\t')) && !isLineBreak(c);
}

// Strict standard base64: only the alphabet and trailing padding, a length
// that is a multiple of four.
std::optional<QByteArray> strictBase64(const QString& blob)
{
    if (blob.size() > maxBlobCharacters || blob.size() % 4 != 0)
        return std::nullopt;
    QByteArray ascii;
    ascii.reserve(blob.size());
    for (QChar c : blob) {
        if (c.unicode() > 0x7F)
            return std::nullopt;
        ascii.append(char(c.unicode()));
    }
    auto decoded = QByteArray::fromBase64Encoding(ascii, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return *decoded;
}

} // namespace
} // namespace zk_meet

QString trimmedHorizontally(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && zk_meet::isHorizontalSpace(text.at(begin)))
        ++begin;
    while (end > begin && zk_meet::isHorizontalSpace(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

std::optional<QDateTime> ZKMeet::decodeDate(const QJsonValue& value)
{
    if (value.isDouble()) {
        const double seconds = value.toDouble();
        // Years 1 to 9999 lie well inside ±1e12 seconds of 2001.
        if (!std::isfinite(seconds) || std::fabs(seconds) > 1e12)
            return std::nullopt;
        const qint64 msecs = qint64(std::llround(seconds * 1000.0)) + zk_meet::referenceMSecs;
        const QDateTime moment = QDateTime::fromMSecsSinceEpoch(msecs, QTimeZone::utc());
        if (!moment.isValid() || moment.date().year() < 1 || moment.date().year() > 9999)
            return std::nullopt;
        return moment;
    }
    if (value.isString()) {
        const QString s = value.toString();
        if (std::optional<QDateTime> iso = strictIsoDateTime(s))
            return iso;
        return parseLenientDate(s);
    }
    return std::nullopt;
}

void ZKMeet::requireWithinBudget(const QByteArray& json)
{
    if (!jsonFitsBudget(json, maxValues))
        throw Error(QStringLiteral("The meet file is too large to read."),
                    QStringLiteral("It holds more than %L1 values, more than any meet needs; it was not imported.")
                        .arg(maxValues));
    zk_meet::recordBytesLeft = maxRecordBytes;
}

std::optional<ZKMeet> ZKMeet::decode(const QByteArray& json)
{
    requireWithinBudget(json);
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    try {
        return zk_meet::meetFrom(document.object());
    } catch (const zk_meet::WrongType&) {
        return std::nullopt;
    }
}

std::optional<ZKMeet> ZKMeet::read(const QByteArray& bytes)
{
    for (const ZipArchiveReader::Member& member : ZipArchiveReader::members(bytes)) {
        const QString name = member.name.toLower();
        if (!name.endsWith(QLatin1String(".zkx")) && !name.endsWith(QLatin1String(".json"))
            && !name.endsWith(QLatin1String(".bak")))
            continue;
        // A size that large is believed only when the member really holds
        // that much; a damaged size is passed over like other damage.
        if (member.size > maxDocumentBytes && ZipArchiveReader::holdsMoreThan(bytes, member, maxDocumentBytes)) {
            throw Error(QStringLiteral("The meet file is too large to read."),
                        QStringLiteral("Its meet document is %L1 MB long, more than any meet needs; it was not "
                                       "imported.")
                            .arg(member.size / (1024 * 1024)));
        }
        // A damaged member is passed over, as if the archive did not hold it.
        if (const std::optional<QByteArray> document = ZipArchiveReader::read(bytes, member, maxDocumentBytes))
            return decode(*document);
    }
    return decode(bytes);
}

std::optional<ZKDiveSheetData> ZKDiveSheetData::decode(const QByteArray& json)
{
    ZKMeet::requireWithinBudget(json);
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    try {
        ZKDiveSheetData data;
        data.dives = zk_meet::list<Dive>(document.object(), "dives", zk_meet::diveFrom);
        return data;
    } catch (const zk_meet::WrongType&) {
        return std::nullopt;
    }
}

std::map<QString, QStringList> ZKMeet::diveCodesBySheet() const
{
    std::map<QString, QStringList> lists;
    if (!events)
        return lists;
    for (size_t index = 0; index < events->size(); ++index) {
        const ZKEvent& event = (*events)[index];
        if (!event.diveSheets)
            continue;
        for (const ZKDiveSheet& sheet : *event.diveSheets) {
            if (!sheet.dataBlob)
                continue;
            const std::optional<QByteArray> bytes = zk_meet::strictBase64(*sheet.dataBlob);
            if (!bytes)
                continue;
            // A sheet too large to read is passed over like one that does not
            // decode: its diver's list stays empty and the rest are read.
            std::optional<ZKDiveSheetData> data;
            try {
                data = ZKDiveSheetData::decode(*bytes);
            } catch (const Error&) {
                continue;
            }
            if (!data)
                continue;
            std::vector<ZKDiveSheetData::Dive> dives = data->dives.value_or(std::vector<ZKDiveSheetData::Dive>{});
            std::stable_sort(dives.begin(), dives.end(), [](const auto& a, const auto& b) {
                return a.round.value_or(0) < b.round.value_or(0);
            });
            QStringList codes;
            for (const ZKDiveSheetData::Dive& dive : dives) {
                if (!dive.code)
                    continue;
                const QString code = trimmedHorizontally(*dive.code);
                if (code.isEmpty())
                    continue;
                codes.append(code.toUpper() + (dive.voluntary.value_or(false) ? QStringLiteral("V") : QString()));
            }
            if (codes.isEmpty())
                continue;
            lists[diveSheetKey(qint64(index), sheet.athleteLastName, sheet.athleteFirstName, sheet.athleteTeamAbbr)] =
                codes;
        }
    }
    return lists;
}

QString ZKMeet::diveSheetKey(qint64 eventIndex, const std::optional<QString>& lastName,
                             const std::optional<QString>& firstName, const std::optional<QString>& teamAbbr)
{
    return QString::number(eventIndex) + QLatin1Char('|') + lastName.value_or(QString()).toLower() + QLatin1Char('|')
        + firstName.value_or(QString()).toLower() + QLatin1Char('|') + teamAbbr.value_or(QString()).toUpper();
}

Round ZKMeet::round(const std::optional<QString>& resultRound, const std::optional<QString>& eventType)
{
    if (eventType == QStringLiteral("SwimOff"))
        return Round::swimOff;
    if (eventType == QStringLiteral("TimeTrial"))
        return Round::timeTrial;
    const QString trimmed = trimmedHorizontally(resultRound.value_or(QString()));
    if (trimmed.isEmpty() || trimmed.toLower().startsWith(QLatin1String("timed")))
        return Round::final;
    return roundFromCode(trimmed);
}

} // namespace qvl
