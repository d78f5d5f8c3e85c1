#pragma once

#include "model/json_coding.h"
#include "model/record_id.h"

#include <optional>
#include <vector>

namespace qvl {

// One tier of a bonus rule: an athlete who has made at least `minQualified`
// cuts may swim `bonusAllowed` bonus events. The id only tells rows apart in
// lists; it is never stored, so every read makes a new one (and a rule read
// twice is not equal to itself).
struct BonusTier {
    QUuid id = newRecordID();
    qint64 minQualified = 1;
    qint64 bonusAllowed = 0;

    bool operator==(const BonusTier&) const = default;

    // A missing or null key takes its default; a value of the wrong type fails.
    static BonusTier fromJson(const QJsonValue& v);
    QJsonValue toJson() const;
};

// A meet's bonus-entry rule. Every key may be missing or null (it then takes
// its default); a value of the wrong type fails the rule.
struct BonusEntryRule {
    bool isOn = false;
    // "<standard set UUID>#<designator column>", or none for the events' own
    // qualifying times.
    std::optional<QString> cutStandardID;
    std::vector<BonusTier> tiers;
    bool bonusCanScore = true;
    bool countsTowardMax = true;

    bool operator==(const BonusEntryRule&) const = default;

    // Bonus swims allowed for that many cuts made: the tier with the largest
    // `minQualified` not above `cutsMade` (the first of equals), never
    // negative; 0 when the rule is off or no tier applies.
    qint64 bonusAllowed(qint64 cutsMade) const;
    // "Off", "On — no tiers set", or the tiers by `minQualified`:
    // "2+ cuts → 1 bonus · 4+ cuts → 2 bonus".
    QString tiersSummary() const;

    static BonusEntryRule fromJson(const QJsonValue& v);
    QJsonValue toJson() const;
};

// One athlete's bonus counts at a meet. Not stored.
struct BonusStatus {
    qint64 cutsMade = 0;
    qint64 bonusAllowed = 0;
    qint64 bonusUsed = 0;

    bool operator==(const BonusStatus&) const = default;

    // "Bonus 1 of 2 — made 3 cuts" ("cut" for exactly one).
    QString summary() const;
};

// One row of the cut check. Not stored.
struct BonusProblem {
    enum class Kind { slowerNotBonus, bonusButQualifies, overLimit };

    Kind kind = Kind::slowerNotBonus;
    QString athleteKey;
    QString athleteName;
    QString teamName;
    QString eventKey;
    QString eventLabel;
    QString seedText;
    QString cutText;
    BonusStatus status;

    bool operator==(const BonusProblem&) const = default;

    // The kind's raw value, the athlete key and the event key joined by "|".
    QString id() const;
};

template <>
struct EnumTraits<BonusProblem::Kind> {
    static constexpr const char* typeName = "BonusProblem.Kind";
    static constexpr std::array<EnumCase<BonusProblem::Kind>, 3> cases{{
        {BonusProblem::Kind::slowerNotBonus, "slowerNotBonus"},
        {BonusProblem::Kind::bonusButQualifies, "bonusButQualifies"},
        {BonusProblem::Kind::overLimit, "overLimit"},
    }};
};

// The outcome of comparing one time with one cut. Not stored.
class CutCheck {
public:
    enum class Kind { meets, misses, cannotCompare, noCut };

    static CutCheck meets(double cut) { return CutCheck(Kind::meets, cut); }
    static CutCheck misses(double cut) { return CutCheck(Kind::misses, cut); }
    static CutCheck cannotCompare(double cut) { return CutCheck(Kind::cannotCompare, cut); }
    static CutCheck noCut() { return CutCheck(Kind::noCut, 0); }

    // Compares in whole hundredths (halves away from zero). A cut that is
    // absent, not above 0, not finite or too large for whole hundredths is no
    // cut; a time like that cannot be compared. With `mustBeat` the time must
    // be strictly faster than the cut, else at or under it.
    static CutCheck evaluate(std::optional<double> time, std::optional<double> cut, bool mustBeat);

    Kind kind() const { return m_kind; }
    // The cut that was compared; none for `noCut`.
    std::optional<double> cut() const;

    // Same case and, except for `noCut`, exactly the same cut.
    bool operator==(const CutCheck& other) const;

private:
    CutCheck(Kind kind, double cut) : m_kind(kind), m_cut(cut) {}

    Kind m_kind;
    double m_cut;
};

} // namespace qvl
