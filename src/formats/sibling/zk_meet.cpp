#include "formats/sibling/zk_meet.h"

#include "formats/common/strict_values.h"
#include "formats/sibling/zk_json_reader.h"
#include "formats/sibling/zk_meet_fields.h"
#include "model/dates.h"
#include "model/json_budget.h"
#include "model/text_fields.h"
#include "platform/error.h"
#include "store/backups/zip_archive_reader.h"

#include <QJsonDocument>
#include <QSet>
#include <QJsonObject>
#include <QTimeZone>

#include <algorithm>
#include <cmath>

namespace qvl {

namespace zk_meet {
namespace {

// Dive sheet blobs are small; a larger one is not read at all.
constexpr qsizetype maxBlobCharacters = 16 * 1024 * 1024;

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

// The bytes of the document a file holds: the first readable member of an
// archive named ".zkx", ".json" or ".bak", else the whole input.
struct DocumentBytes {
    QByteArray bytes;
    QString memberName; // empty for the whole input
};

DocumentBytes documentOf(const QByteArray& bytes)
{
    for (const ZipArchiveReader::Member& member : ZipArchiveReader::members(bytes)) {
        const QString name = member.name.toLower();
        if (!name.endsWith(QLatin1String(".zkx")) && !name.endsWith(QLatin1String(".json"))
            && !name.endsWith(QLatin1String(".bak")))
            continue;
        // A size that large is believed only when the member really holds
        // that much; a damaged size is passed over like other damage.
        if (member.size > ZKMeet::maxDocumentBytes
            && ZipArchiveReader::holdsMoreThan(bytes, member, ZKMeet::maxDocumentBytes)) {
            throw Error(QStringLiteral("The meet file is too large to read."),
                        QStringLiteral("Its meet document is %L1 MB long, more than any meet needs; it was not "
                                       "imported.")
                            .arg(member.size / (1024 * 1024)));
        }
        // A damaged member is passed over, as if the archive did not hold it.
        if (std::optional<QByteArray> document = ZipArchiveReader::read(bytes, member, ZKMeet::maxDocumentBytes))
            return DocumentBytes{std::move(*document), member.name};
    }
    return DocumentBytes{bytes, QString()};
}

// The names of the members of a JSON text's top-level object, in a single
// pass that keeps nothing else; none when the text is no object or breaks
// off. A name written with escapes is taken as written.
std::optional<QSet<QString>> topLevelNames(const QByteArray& json)
{
    const char* p = json.constData();
    const char* const end = p + json.size();
    const auto blanks = [&] {
        while (p < end && (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r'))
            ++p;
    };
    // Past a string whose opening quote is at `p`; false when it does not end.
    const auto string = [&] {
        for (++p; p < end; ++p) {
            if (*p == '\\')
                ++p;
            else if (*p == '"') {
                ++p;
                return true;
            }
        }
        return false;
    };
    if (json.startsWith("\xEF\xBB\xBF"))
        p += 3;
    blanks();
    if (p == end || *p != '{')
        return std::nullopt;
    ++p;
    QSet<QString> names;
    for (;;) {
        blanks();
        if (p < end && *p == '}')
            return names;
        if (p == end || *p != '"')
            return std::nullopt;
        const char* from = p + 1;
        if (!string())
            return std::nullopt;
        names.insert(QString::fromUtf8(from, p - 1 - from));
        blanks();
        if (p == end || *p != ':')
            return std::nullopt;
        ++p;
        // The value, whatever it holds, up to the comma or brace that ends it
        // at this level.
        qint64 depth = 0;
        for (;;) {
            if (p == end)
                return std::nullopt;
            const char c = *p;
            if (c == '"') {
                if (!string())
                    return std::nullopt;
                continue;
            }
            if (c == '{' || c == '[') {
                ++depth;
            } else if (c == '}' || c == ']') {
                if (depth == 0)
                    break;
                --depth;
            } else if (c == ',' && depth == 0) {
                break;
            }
            ++p;
        }
        if (*p == ',')
            ++p;
    }
}

// The longest string of a JSON text, in the bytes between its quotes (an
// escape counts as written): one pass, not decoding anything.
qsizetype longestJsonString(QByteArrayView json)
{
    qsizetype longest = 0;
    const char* p = json.data();
    const char* const end = p + json.size();
    while (p < end) {
        if (*p++ != '"')
            continue;
        const char* const from = p;
        while (p < end && *p != '"')
            p += *p == '\\' ? 2 : 1;
        longest = std::max(longest, qsizetype(std::min(p, end) - from));
        ++p;
    }
    return longest;
}

} // namespace
} // namespace zk_meet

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
    // A meet's texts are names, codes and dive sheets: a text of megabytes
    // (a 58 KB archive held a meet name of 60 MB) is no meet's.
    if (zk_meet::longestJsonString(json) > maxTextBytes)
        throw Error(QStringLiteral("The meet file holds a text too long to read."),
                    QStringLiteral("One of its texts is longer than %L1 bytes, more than any meet needs; it was not "
                                   "imported.")
                        .arg(maxTextBytes));
    zk_meet::recordBytesLeft = maxRecordBytes;
}

std::optional<ZKMeet> ZKMeet::decode(const QByteArray& json)
{
    requireWithinBudget(json);
    try {
        zk_meet::QuickReader reader(json.constData(), json.constData() + json.size());
        ZKMeet meet = zk_meet::recordFromText<ZKMeet>(reader);
        if (!reader.atEnd())
            throw zk_meet::Unsure{};
        return meet;
    } catch (const zk_meet::Unsure&) {
        zk_meet::recordBytesLeft = maxRecordBytes;
    }
    return decodeWithTree(json);
}

std::optional<ZKMeet> ZKMeet::decodeWithTree(const QByteArray& json)
{
    requireWithinBudget(json);
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    try {
        return zk_meet::recordFromTree<ZKMeet>(document.object());
    } catch (const zk_meet::WrongType&) {
        return std::nullopt;
    }
}

std::optional<ZKMeet> ZKMeet::read(const QByteArray& bytes)
{
    return decode(zk_meet::documentOf(bytes).bytes);
}

ZKMeet ZKMeet::readMeetDocument(const QByteArray& bytes, const QString& fileName)
{
    const zk_meet::DocumentBytes document = zk_meet::documentOf(bytes);
    const QString notAMeet = QStringLiteral("Not a Zephane meet");
    // Other JSON files of the same family decode as a meet with nothing in
    // it; they are told by their members before anything is decoded.
    if (const std::optional<QSet<QString>> names = zk_meet::topLevelNames(document.bytes)) {
        const bool hasEvents = names->contains(QStringLiteral("events"));
        // A database saved before it was ever given an ID has no
        // "databaseID"; its schema version and record lists say what it is.
        const bool databaseMark =
            names->contains(QStringLiteral("databaseID")) || names->contains(QStringLiteral("schemaVersion"));
        const bool databaseLists = names->contains(QStringLiteral("athletes")) || names->contains(QStringLiteral("teams"))
            || names->contains(QStringLiteral("meets")) || names->contains(QStringLiteral("preferences"));
        if (!hasEvents && databaseMark && (databaseLists || names->contains(QStringLiteral("schemaVersion"))))
            throw Error(notAMeet, QStringLiteral("%1 looks like a team database of this program, not a Zephane meet "
                                                 "document; open it from the File menu instead. Nothing was imported.")
                                      .arg(fileName));
        const bool manifest = document.memberName.section(QLatin1Char('/'), -1).toLower()
                == QLatin1String("manifest.json")
            || (!hasEvents && names->contains(QStringLiteral("entries"))
                && (names->contains(QStringLiteral("app")) || names->contains(QStringLiteral("createdBy"))));
        if (manifest)
            throw Error(notAMeet, QStringLiteral("%1 looks like a Harnel backup (its manifest), not a Zephane meet "
                                                 "document; import it with the Harnel backup card. Nothing was "
                                                 "imported.")
                                      .arg(fileName));
    }
    std::optional<ZKMeet> meet = decode(document.bytes);
    if (!meet)
        throw Error(QStringLiteral("Couldn't read the meet file"),
                    fileName + QStringLiteral(" didn't decode as a Zephane meet."));
    QStringList missing;
    if (!meet->name)
        missing.append(QStringLiteral("\"name\""));
    if (!meet->events)
        missing.append(QStringLiteral("\"events\""));
    if (!missing.isEmpty())
        throw Error(notAMeet, QStringLiteral("%1 is JSON but not a Zephane meet document: it has no %2. Nothing was "
                                             "imported.")
                                  .arg(fileName, missing.join(QStringLiteral(" and "))));
    return std::move(*meet);
}

std::optional<ZKDiveSheetData> ZKDiveSheetData::decode(const QByteArray& json)
{
    ZKMeet::requireWithinBudget(json);
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    try {
        return zk_meet::recordFromTree<ZKDiveSheetData>(document.object());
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
                const QString code = trimmedSpacesAndTabs(*dive.code);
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
    const QString trimmed = trimmedSpacesAndTabs(resultRound.value_or(QString()));
    if (trimmed.isEmpty() || trimmed.toLower().startsWith(QLatin1String("timed")))
        return Round::final;
    return roundFromCode(trimmed);
}

} // namespace qvl
