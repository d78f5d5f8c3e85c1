#pragma once

// The working forms of set templates, which the practice generator uses and
// which are never stored: a set (`SetTemplate`) and a main set with the
// conditions under which the generator may pick it (`MainSetTemplate`). The
// built-in library consists of main sets; the coach's stored templates become
// main sets before generation.

#include "model/practice.h"
#include "model/set_template_record.h"

#include <optional>
#include <set>
#include <vector>

namespace qvl {

struct SetLine {
    qint64 reps = 1;
    qint64 distance = 100;
    QString stroke = QStringLiteral("free");
    QString interval;
    QString descriptor;
    QString intoDescriptor; // never printed

    bool operator==(const SetLine&) const = default;

    // The line as printed: "4x100 back on 1:30 — descend". One repeat shows
    // the distance alone; the stroke "free" (exactly) is left out.
    QString text() const;
};

struct SetTemplate {
    QString name;
    std::set<PracticeFocus> focuses;
    qint64 rounds = 1;
    std::vector<SetLine> lines; // one round
    QStringList extras;         // printed after the lines
    std::optional<QString> notes;

    bool operator==(const SetTemplate&) const = default;

    // Sums and products stop at the ends of the 64-bit range.
    qint64 yardsPerRound() const;
    qint64 totalYards() const;

    // The working set of a stored record: unknown focus texts are ignored,
    // at least one round, "" notes become none.
    static SetTemplate fromRecord(const SetTemplateRecord& record);
};

struct MainSetTemplate {
    QString name;
    // `auto_` means any focus.
    std::set<PracticeFocus> focuses;
    SetTemplate base;
    // The main-set yardages for which the template is offered; the generator
    // scales the set within them.
    qint64 minYards = 0;
    qint64 maxYards = 0;
    std::set<EquipmentItem> requiresEquipment;
    // None means any zone.
    std::optional<std::set<EnergyZone>> zones;
    // The stored record the template was made from; none for built-in ones.
    std::optional<QUuid> recordID;

    bool operator==(const MainSetTemplate&) const = default;

    // A coach's template as the generator receives it: unknown texts are
    // ignored, no known focus means `auto_`, and a yardage range that is not
    // set is derived from the set's own yards.
    static MainSetTemplate fromRecord(const SetTemplateRecord& record);
};

} // namespace qvl
