/*
 * Gives an event key its text id, its JSON form and its hash. All three use the same fields as the
 * equality operator, so a field added to the key belongs in each of them.
 */
#include "model/event_key.h"

#include <QHash>

namespace qvl {

QString EventKey::id() const
{
    return rawValue(stroke) + QString::number(distance) + (isRelay ? QLatin1Char('R') : QLatin1Char('I'));
}

EventKey EventKey::fromJson(const QJsonValue& v)
{
    JsonObjectReader r(v, "EventKey");
    EventKey key;
    key.stroke = r.required<Stroke>("stroke");
    key.distance = r.required<qint64>("distance");
    key.isRelay = r.required<bool>("isRelay");
    return key;
}

QJsonValue EventKey::toJson() const
{
    JsonObjectWriter w("EventKey");
    w.write("stroke", stroke);
    w.write("distance", distance);
    w.write("isRelay", isRelay);
    return w;
}

size_t qHash(const EventKey& key, size_t seed) noexcept
{
    // Equal keys must hash equally, or lookups in a QHash would miss them.
    return qHashMulti(seed, int(key.stroke), key.distance, key.isRelay);
}

} // namespace qvl
