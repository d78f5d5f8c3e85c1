#include "sync/mappings/shown_event_digest.h"

#include "sync/wire/wire_json.h"

#include <QByteArray>
#include <QCryptographicHash>

namespace qvl {

QString shownPhoneEventDigestOf(const std::optional<QUuid>& phoneEvent)
{
    // An ID's text needs no escaping, and the object holds one member at
    // most: its JSON text is these bytes.
    QByteArray text;
    if (phoneEvent) {
        text.reserve(50);
        text.append("{\"eventID\":\"");
        text.append(wireUuidText(*phoneEvent).toLatin1());
        text.append("\"}");
    } else {
        text = QByteArrayLiteral("{}");
    }
    const QByteArray digest = QCryptographicHash::hash(text, QCryptographicHash::Sha1);
    return QString::fromLatin1(digest.toHex().left(16));
}

} // namespace qvl
