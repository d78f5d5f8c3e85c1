/*
 * Works out how many bonus swims a meet's rule allows, compares times with cuts, and reads, writes
 * and words the rule and its results. The allowance comes from the one tier that the number of
 * cuts made selects. The cut check turns both times into whole hundredths first and compares those
 * integers, so floating-point noise cannot decide a result.
 */
#include "model/bonus_entry_rule.h"

#include <algorithm>
#include <cmath>

namespace qvl {

namespace {

// Whole hundredths, halves away from zero; none when the value is not finite
// or its hundredths do not fit a signed 64-bit integer, so that a damaged
// value never reaches the integer conversion.
std::optional<qint64> hundredths(double seconds)
{
    const double scaled = seconds * 100.0;
    // Has to come before the range test: a value that is not a number fails both comparisons there
    // and would slip through. It also catches a finite input whose product overflows to infinity.
    if (!std::isfinite(scaled))
        return std::nullopt;
    // Every double this close to 2^63 is already whole, so rounding a value
    // inside the open range cannot leave it.
    constexpr double limit = 9223372036854775808.0; // 2^63
    if (scaled >= limit || scaled <= -limit)
        return std::nullopt;
    // Rounding absorbs binary error: 0.29 * 100 gives 28.999999999999996, which becomes 29, where
    // truncation would give 28.
    return qint64(std::llround(scaled));
}

} // namespace

BonusTier BonusTier::fromJson(const QJsonValue& v)
{
    JsonObjectReader r(v, "BonusTier");
    BonusTier t;
    t.minQualified = r.valueOr<qint64>("minQualified", 1);
    t.bonusAllowed = r.valueOr<qint64>("bonusAllowed", 0);
    return t;
}

QJsonValue BonusTier::toJson() const
{
    JsonObjectWriter w("BonusTier");
    w.write("minQualified", minQualified);
    w.write("bonusAllowed", bonusAllowed);
    return w;
}

qint64 BonusEntryRule::bonusAllowed(qint64 cutsMade) const
{
    if (!isOn)
        return 0;
    // Looks at every tier, so the list need not be sorted. With tiers 2+ for 1 and 4+ for 2, three
    // cuts skip the second tier and give 1. The threshold decides, not the size of the allowance:
    // a higher tier that allows less still wins.
    const BonusTier* best = nullptr;
    for (const BonusTier& tier : tiers) {
        if (tier.minQualified > cutsMade)
            continue;
        // Strictly greater: on equal thresholds the first tier stays.
        if (!best || tier.minQualified > best->minQualified)
            best = &tier;
    }
    if (!best)
        return 0;
    return std::max<qint64>(best->bonusAllowed, 0);
}

QString BonusEntryRule::tiersSummary() const
{
    if (!isOn)
        return QStringLiteral("Off");
    if (tiers.empty())
        return QStringLiteral("On \u2014 no tiers set");
    // Sorts a copy, because the stored order settles ties in bonusAllowed and must stay as it is.
    std::vector<BonusTier> sorted = tiers;
    // Stable, so among equal thresholds the tier bonusAllowed would use is listed first.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const BonusTier& a, const BonusTier& b) { return a.minQualified < b.minQualified; });
    QStringList parts;
    for (const BonusTier& tier : sorted)
        parts.append(QString::number(tier.minQualified) + QStringLiteral("+ cuts \u2192 ") + QString::number(tier.bonusAllowed)
                     + QStringLiteral(" bonus"));
    return parts.join(QStringLiteral(" \u00B7 "));
}

BonusEntryRule BonusEntryRule::fromJson(const QJsonValue& v)
{
    JsonObjectReader r(v, "BonusEntryRule");
    BonusEntryRule rule;
    rule.isOn = r.valueOr<bool>("isOn", false);
    rule.cutStandardID = r.optional<QString>("cutStandardID");
    rule.tiers = r.valueOr<std::vector<BonusTier>>("tiers", {});
    rule.bonusCanScore = r.valueOr<bool>("bonusCanScore", true);
    rule.countsTowardMax = r.valueOr<bool>("countsTowardMax", true);
    return rule;
}

QJsonValue BonusEntryRule::toJson() const
{
    JsonObjectWriter w("BonusEntryRule");
    w.write("isOn", isOn);
    w.writeOptional("cutStandardID", cutStandardID);
    w.write("tiers", tiers);
    w.write("bonusCanScore", bonusCanScore);
    w.write("countsTowardMax", countsTowardMax);
    return w;
}

QString BonusStatus::summary() const
{
    QString text = QStringLiteral("Bonus ") + QString::number(bonusUsed) + QStringLiteral(" of ") + QString::number(bonusAllowed)
                   + QStringLiteral(" \u2014 made ") + QString::number(cutsMade) + QStringLiteral(" cut");
    if (cutsMade != 1)
        text += QLatin1Char('s');
    return text;
}

QString BonusProblem::id() const
{
    // Built from the kind and the two keys alone, so a row keeps its id when names, texts or
    // counts change.
    return rawValue(kind) + QLatin1Char('|') + athleteKey + QLatin1Char('|') + eventKey;
}

CutCheck CutCheck::evaluate(std::optional<double> time, std::optional<double> cut, bool mustBeat)
{
    // `!(x > 0)` so that a value that is not a number counts as not above 0.
    if (!cut || !(*cut > 0))
        return noCut();
    const auto cutHundredths = hundredths(*cut);
    if (!cutHundredths)
        return noCut();
    if (!time || !(*time > 0))
        return cannotCompare(*cut);
    const auto timeHundredths = hundredths(*time);
    if (!timeHundredths)
        return cannotCompare(*cut);
    // A time of 25.304 against a cut of 25.30 is 2530 on both sides: it meets the cut, but misses
    // it under mustBeat.
    const bool made = mustBeat ? *timeHundredths < *cutHundredths : *timeHundredths <= *cutHundredths;
    return made ? meets(*cut) : misses(*cut);
}

std::optional<double> CutCheck::cut() const
{
    // noCut holds a filler 0 in m_cut, which must not be handed out as a real cut.
    if (m_kind == Kind::noCut)
        return std::nullopt;
    return m_cut;
}

bool CutCheck::operator==(const CutCheck& other) const
{
    if (m_kind != other.m_kind)
        return false;
    // The cuts are compared as given, not in hundredths, so outcomes for 25.30 and 25.304 differ.
    return m_kind == Kind::noCut || m_cut == other.m_cut;
}

} // namespace qvl
