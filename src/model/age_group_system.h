#pragma once

#include "model/json_coding.h"
#include "model/meet_age_settings.h"

#include <optional>
#include <vector>

namespace qvl {

// One age band; an absent end is open. Stored as {"min": n, "max": n}, each
// key only when its end is set.
struct AgeRange {
    std::optional<qint64> min;
    std::optional<qint64> max;

    bool operator==(const AgeRange&) const = default;

    // "" (both ends open), "12 & Under", "13 & Over", "11", "9-10".
    QString label() const;

    // An event's band from its low and high ages: a low age below 1 is no
    // minimum, a high age outside 1 … 108 no maximum; reversed ends are
    // swapped.
    static AgeRange forEvent(qint64 lowAge, qint64 highAge);

    static AgeRange fromJson(const QJsonValue& v);
    QJsonValue toJson() const;
};

// A governing body's age bands, age-up rule and swim-up customs. Only the
// built-in systems exist; documents store a system's id.
struct AgeGroupSystem {
    QString id;
    QString name;
    QString summary;
    std::vector<AgeRange> bands;
    std::vector<AgeRange> relayBands;
    AgeUpRule ageUpRule = AgeUpRule::meetStart;
    bool swimUpIndividual = false;
    bool swimUpRelays = false;
    bool usesAgeGroups = true;

    bool operator==(const AgeGroupSystem&) const = default;

    // The seven built-in systems, made once and never changed.
    static const std::vector<AgeGroupSystem>& builtIn();
    // The built-in system with exactly this id, else the "usa-swimming" system.
    static const AgeGroupSystem& system(const QString& id);
};

} // namespace qvl
