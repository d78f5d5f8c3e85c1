/*
 * Keeps the officials of one team at one meet in the user defaults, as JSON bytes under a key made
 * from both IDs. saveOfficials drops nameless entries and writes through officialsJSON;
 * loadOfficials reads back through officialsFromJSON, which accepts the whole list or nothing.
 * Writer and reader must agree on member names and types, or stored lists come back empty.
 */
#include "formats/dsv/dsv_officials_store.h"

#include "formats/dsv/dsv_format.h"
#include "platform/user_defaults.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <cmath>

namespace qvl::DSVEntriesExport {

namespace dsv_officials_store {
namespace {

// QUuid writes lower case, so the text is raised here. It is part of the storage key: another
// spelling would no longer find lists already saved.
QString idText(const QUuid& id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

// A JSON string literal with its quotes, escaped as the JSON writer does.
QByteArray jsonString(const QString& text)
{
    // A JSON document needs an array or object at the top, so the text is wrapped in an array and
    // the two brackets are cut off again.
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2);
}

// Only the bare 36-character form: QUuid would also take braces.
std::optional<QUuid> uuidFromText(const QString& text)
{
    // \z admits nothing after the last digit, whereas $ would let a trailing line break through.
    static const QRegularExpression form(QStringLiteral(
        "\\A[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}\\z"));
    if (!form.match(text).hasMatch())
        return std::nullopt;
    const QUuid id = QUuid::fromString(text);
    // fromString reports failure as the null UUID, so a null result is accepted just when the text
    // spells that very UUID.
    return id.isNull() && text != QLatin1String("00000000-0000-0000-0000-000000000000") ? std::nullopt
                                                                                       : std::optional<QUuid>(id);
}

// 3 and 3.0 pass, 3.5 and the string "3" do not. The range test must precede the cast, which is
// undefined for a double that does not fit.
std::optional<qint64> wholeNumber(const QJsonValue& value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double d = value.toDouble();
    // Integers beyond 2^53 are not exact in a double and are no session.
    if (!std::isfinite(d) || d != std::trunc(d) || std::fabs(d) > 9007199254740992.0)
        return std::nullopt;
    return qint64(d);
}

} // namespace
} // namespace dsv_officials_store

QString officialsKey(const QUuid& meetID, const QUuid& teamID)
{
    return QStringLiteral("dsvOfficials.") + dsv_officials_store::idText(meetID) + u'.' +
           dsv_officials_store::idText(teamID);
}

QByteArray officialsJSON(const std::vector<OfficialInfo>& officials)
{
    // Assembled by hand because QJsonObject would sort its members; this way their order is fixed
    // and equal lists give equal bytes. No officials give "[]".
    QByteArray out = "[";
    for (size_t i = 0; i < officials.size(); ++i) {
        const OfficialInfo& o = officials[i];
        if (i > 0)
            out += ',';
        out += "{\"id\":" + dsv_officials_store::jsonString(dsv_officials_store::idText(o.id)) +
               ",\"name\":" + dsv_officials_store::jsonString(o.name) +
               ",\"group\":" + dsv_officials_store::jsonString(o.group) +
               ",\"gender\":" + dsv_officials_store::jsonString(o.gender) + ",\"sessions\":[";
        for (size_t s = 0; s < o.sessions.size(); ++s) {
            if (s > 0)
                out += ',';
            out += QByteArray::number(o.sessions[s]);
        }
        out += "]}";
    }
    out += ']';
    return out;
}

// One bad element discards the whole list, so no partly read list gets out. The empty result
// therefore stands for broken data as well as for an empty array. Unknown members are ignored.
std::vector<OfficialInfo> officialsFromJSON(const QByteArray& data)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return {};
    std::vector<OfficialInfo> officials;
    for (const QJsonValue& element : document.array()) {
        if (!element.isObject())
            return {};
        const QJsonObject object = element.toObject();
        const QJsonValue id = object.value(QLatin1String("id"));
        const QJsonValue name = object.value(QLatin1String("name"));
        const QJsonValue group = object.value(QLatin1String("group"));
        const QJsonValue gender = object.value(QLatin1String("gender"));
        const QJsonValue sessions = object.value(QLatin1String("sessions"));
        // A missing member comes back as an undefined value and fails these type tests just like
        // one of the wrong type.
        if (!id.isString() || !name.isString() || !group.isString() || !gender.isString() || !sessions.isArray())
            return {};
        const std::optional<QUuid> uuid = dsv_officials_store::uuidFromText(id.toString());
        if (!uuid)
            return {};
        OfficialInfo official;
        official.id = *uuid;
        official.name = name.toString();
        official.group = group.toString();
        official.gender = gender.toString();
        for (const QJsonValue& session : sessions.toArray()) {
            const std::optional<qint64> number = dsv_officials_store::wholeNumber(session);
            if (!number)
                return {};
            official.sessions.push_back(*number);
        }
        officials.push_back(std::move(official));
    }
    return officials;
}

std::vector<OfficialInfo> loadOfficials(const QUuid& meetID, const QUuid& teamID, const UserDefaults& defaults)
{
    const QString key = officialsKey(meetID, teamID);
    const QVariant value = defaults.value(key);
    // Takes byte arrays alone, the type saveOfficials stores; the same JSON held as a string gives
    // an empty list.
    if (!value.isValid() || value.typeId() != QMetaType::QByteArray)
        return {};
    return officialsFromJSON(value.toByteArray());
}

void saveOfficials(const std::vector<OfficialInfo>& officials, const QUuid& meetID, const QUuid& teamID,
                   UserDefaults& defaults)
{
    std::vector<OfficialInfo> kept;
    for (const OfficialInfo& official : officials) {
        // Trimming serves the test alone; a kept name is stored with its blanks.
        if (!dsv::trimBlanks(official.name).isEmpty())
            kept.push_back(official);
    }
    const QString key = officialsKey(meetID, teamID);
    // Removing the key clears an earlier list, which would otherwise reappear on the next load.
    if (kept.empty()) {
        defaults.remove(key);
        return;
    }
    defaults.setValue(key, officialsJSON(kept));
}

} // namespace qvl::DSVEntriesExport
