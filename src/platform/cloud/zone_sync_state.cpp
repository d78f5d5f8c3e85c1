/*
 * Turns a ZoneSyncState into compact JSON and reads it back. The reading side is all or nothing:
 * decode fills a local state entry by entry and returns nullopt at the first fault, so a caller
 * never gets a partial state. Size and name limits are checked on reading, while encode writes
 * what it is given. Each key and kind string appears once in encode and once in decode or its
 * helpers, so both must change together.
 */
#include "platform/cloud/zone_sync_state.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace qvl {

namespace zone_sync_state {
namespace {

// decode accepts this exact number alone, so raising it makes it refuse every state written under
// the old one.
constexpr int stateVersion = 1;

QJsonObject zoneObject(const CloudZoneID& zone)
{
    return QJsonObject{{QStringLiteral("zone"), zone.zoneName}, {QStringLiteral("owner"), zone.ownerName}};
}

// The limit counts UTF-8 bytes, not characters: 127 letters "é" take 254 bytes and pass, 128 take
// 256 and fail. Text with unpaired surrogates is refused, since it has no exact UTF-8 form.
bool shortText(const QString& s)
{
    return !s.isEmpty() && s.isValidUtf16() && s.toUtf8().size() <= 255;
}

// A missing key reads as an undefined value, which is not a string, so an empty object gives
// nullopt.
std::optional<CloudZoneID> readZone(const QJsonObject& o)
{
    const QJsonValue zone = o.value(QStringLiteral("zone"));
    const QJsonValue owner = o.value(QStringLiteral("owner"));
    if (!zone.isString() || !owner.isString() || !shortText(zone.toString()) || !shortText(owner.toString()))
        return std::nullopt;
    return CloudZoneID{zone.toString(), owner.toString()};
}

// An empty string is a valid, empty token, so a state whose database token was never set still
// reads back.
std::optional<QByteArray> readToken(const QJsonValue& v)
{
    if (!v.isString())
        return std::nullopt;
    // Without the abort option, Qt skips characters outside the alphabet and would return a
    // different token instead of an error.
    auto decoded = QByteArray::fromBase64Encoding(v.toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() > zoneSyncTokenMaxBytes)
        return std::nullopt;
    return *decoded;
}

} // namespace
} // namespace zone_sync_state

QByteArray ZoneSyncState::encode() const
{
    QJsonArray pending;
    for (const auto& change : pendingRecordZoneChanges) {
        QJsonObject o = zone_sync_state::zoneObject(change.id.zone);
        o.insert(QStringLiteral("name"), change.id.recordName);
        // Whatever is not a save is written as "delete", so a new Kind needs its own string here
        // and in decode.
        o.insert(QStringLiteral("kind"),
                 change.kind == PendingRecordZoneChange::Kind::save ? QStringLiteral("save") : QStringLiteral("delete"));
        pending.append(o);
    }
    QJsonArray zoneSaves;
    for (const auto& zone : pendingZoneSaves)
        zoneSaves.append(zone_sync_state::zoneObject(zone));
    QJsonArray tokens;
    for (const auto& [zone, token] : zoneTokens) {
        QJsonObject o = zone_sync_state::zoneObject(zone);
        o.insert(QStringLiteral("token"), QString::fromLatin1(token.toBase64()));
        tokens.append(o);
    }
    QJsonObject root;
    root.insert(QStringLiteral("v"), zone_sync_state::stateVersion);
    root.insert(QStringLiteral("pending"), pending);
    root.insert(QStringLiteral("zoneSaves"), zoneSaves);
    root.insert(QStringLiteral("databaseToken"), QString::fromLatin1(databaseToken.toBase64()));
    root.insert(QStringLiteral("zoneTokens"), tokens);
    if (lastAccount)
        root.insert(QStringLiteral("account"), *lastAccount);
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

std::optional<ZoneSyncState> ZoneSyncState::decode(const QByteArray& bytes)
{
    // Checked before parsing, so an oversized input costs no parse.
    if (bytes.size() > zoneSyncStateMaxBytes)
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    const QJsonObject root = doc.object();
    if (root.value(QStringLiteral("v")) != QJsonValue(zone_sync_state::stateVersion))
        return std::nullopt;
    ZoneSyncState state;
    const QJsonValue pending = root.value(QStringLiteral("pending"));
    const QJsonValue zoneSaves = root.value(QStringLiteral("zoneSaves"));
    const QJsonValue tokens = root.value(QStringLiteral("zoneTokens"));
    if (!pending.isArray() || !zoneSaves.isArray() || !tokens.isArray())
        return std::nullopt;
    for (const QJsonValue& v : pending.toArray()) {
        // A value that is not an object becomes an empty one here, which readZone then refuses.
        const QJsonObject o = v.toObject();
        const auto zone = zone_sync_state::readZone(o);
        const QString name = o.value(QStringLiteral("name")).toString();
        const QString kind = o.value(QStringLiteral("kind")).toString();
        if (!zone || !isValidCloudRecordName(name) || (kind != QLatin1String("save") && kind != QLatin1String("delete")))
            return std::nullopt;
        const PendingRecordZoneChange change{kind == QLatin1String("save") ? PendingRecordZoneChange::Kind::save
                                                                          : PendingRecordZoneChange::Kind::deleteRecord,
                                             {*zone, name}};
        // The comparison includes the kind: a save and a deletion of one record may both stand, in
        // list order, but an exact repeat is refused.
        if (state.pendingRecordZoneChanges.contains(change))
            return std::nullopt;
        state.pendingRecordZoneChanges.push_back(change);
    }
    for (const QJsonValue& v : zoneSaves.toArray()) {
        const auto zone = zone_sync_state::readZone(v.toObject());
        if (!zone || state.pendingZoneSaves.contains(*zone))
            return std::nullopt;
        state.pendingZoneSaves.push_back(*zone);
    }
    for (const QJsonValue& v : tokens.toArray()) {
        const QJsonObject o = v.toObject();
        const auto zone = zone_sync_state::readZone(o);
        const auto token = zone_sync_state::readToken(o.value(QStringLiteral("token")));
        // Without the count check, a repeated zone would silently replace the earlier token below.
        if (!zone || !token || state.zoneTokens.count(*zone))
            return std::nullopt;
        state.zoneTokens[*zone] = *token;
    }
    const auto databaseToken = zone_sync_state::readToken(root.value(QStringLiteral("databaseToken")));
    if (!databaseToken)
        return std::nullopt;
    state.databaseToken = *databaseToken;
    // The key may be absent, meaning no account, but if present it must hold valid text; a JSON
    // null fails.
    if (root.contains(QStringLiteral("account"))) {
        const QJsonValue account = root.value(QStringLiteral("account"));
        if (!account.isString() || !zone_sync_state::shortText(account.toString()))
            return std::nullopt;
        state.lastAccount = account.toString();
    }
    return state;
}

} // namespace qvl
