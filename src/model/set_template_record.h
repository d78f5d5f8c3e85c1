#pragma once

// The coach's set templates as the database stores them. Focus, equipment and
// zone texts are kept as written: a text that is not a raw value never makes
// a template unreadable, and the conversions to the working form
// (set_template.h) simply ignore it.

#include "model/json_coding.h"
#include "model/record_id.h"

#include <optional>
#include <vector>

namespace qvl {

struct MainSetTemplate;

// One line of a set ("4x100 on 1:30"). A missing or null key takes its
// default; a present value of the wrong form fails.
struct SetLineRecord {
    qint64 reps = 1;
    qint64 distance = 100;
    QString stroke = QStringLiteral("free");
    QString interval;       // "1:30", ":50", "R:10"; "" for none
    QString descriptor;     // printed after the line
    QString intoDescriptor; // carried with the line, never printed

    bool operator==(const SetLineRecord&) const = default;

    static SetLineRecord fromJson(const QJsonValue& v);
    QJsonValue toJson() const;
};

// A coach's template. A missing or null key takes its default; a present value
// of the wrong form or a line that cannot be read fails the record.
struct SetTemplateRecord {
    QUuid id = newRecordID();
    QString name;
    QStringList focuses; // PracticeFocus raw values
    qint64 rounds = 1;
    std::vector<SetLineRecord> lines; // one round, in order
    qint64 minYards = 500;  // 0 or less: not set
    qint64 maxYards = 3000; // 0 or less: not set
    QString notes;          // "" means none
    QStringList extras;
    QStringList requiresEquipment;      // EquipmentItem raw values
    std::optional<QStringList> zones;   // EnergyZone raw values; none or empty: any zone
    QDateTime createdAt = nowWholeSeconds();
    QDateTime updatedAt = createdAt;

    bool operator==(const SetTemplateRecord&) const = default;

    // The stored rounds, as stored, times the yards of one round (0 rounds
    // show 0), stopping at the ends of the 64-bit range.
    qint64 totalYards() const;

    // A record made from a working template (for example a built-in template
    // the coach copies): the ID is `id`, else the template's record ID, else
    // a new one; focus, equipment and zone texts are written sorted; both
    // dates are now.
    static SetTemplateRecord fromTemplate(const MainSetTemplate& source, std::optional<QUuid> id = std::nullopt);

    static SetTemplateRecord fromJson(const QJsonValue& v);
    QJsonValue toJson() const;
};

} // namespace qvl
