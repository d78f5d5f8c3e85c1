#pragma once

#include "model/enums.h"

namespace qvl {

// An event's identity regardless of meet: stroke, distance, relay or not.
struct EventKey {
    Stroke stroke = Stroke::free;
    qint64 distance = 0;
    bool isRelay = false;

    bool operator==(const EventKey&) const = default;

    // The stroke's letter, the distance, then "R" or "I": "A100I", "A400R".
    QString id() const;
    QString displayName() const { return eventDisplayName(stroke, distance, isRelay); }
    QString shortName() const { return eventShortName(stroke, distance, isRelay); }

    static EventKey fromJson(const QJsonValue& v);
    QJsonValue toJson() const;
};

size_t qHash(const EventKey& key, size_t seed = 0) noexcept;

} // namespace qvl
