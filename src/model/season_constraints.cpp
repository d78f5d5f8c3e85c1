/*
 * Supplies the limits and blackout lookups of a season plan and their JSON forms. Practice limits
 * come from static tables keyed by the phase's raw text: PhaseBounds::suggested scales them to the
 * peak week, while SeasonConstraints::bounds hands out a row as it stands. The blackout lookups
 * walk their list from the front and stop at the first match. Each toJson has to write the keys
 * that its fromJson reads.
 */
#include "model/season_constraints.h"

#include "model/dates.h"
#include "model/json_set_coding.h"
#include "model/saturating_arithmetic.h"

#include <algorithm>

namespace qvl {

const std::map<QString, PhaseBounds>& PhaseBounds::defaults()
{
    // The numbers fill PhaseBounds in member order: minutes, daily yards, weekly yards, each as
    // low then high. Taper thus allows 45 to 75 minutes, 1500 to 4000 yards a day and 6000 to
    // 16000 a week. Reordering the members would silently change their meaning.
    static const std::map<QString, PhaseBounds> table{
        {rawValue(SeasonPhase::generalPrep), {75, 150, 3500, 8000, 15000, 40000}},
        {rawValue(SeasonPhase::speedEndurance), {90, 150, 4500, 8500, 20000, 45000}},
        {rawValue(SeasonPhase::racePace), {75, 120, 3500, 6000, 15000, 30000}},
        {rawValue(SeasonPhase::taper), {45, 75, 1500, 4000, 6000, 16000}},
        {rawValue(SeasonPhase::transition), {45, 90, 2000, 5000, 8000, 20000}},
    };
    return table;
}

const std::map<QString, std::pair<double, double>>& PhaseBounds::volumeFractions()
{
    static const std::map<QString, std::pair<double, double>> table{
        {rawValue(SeasonPhase::generalPrep), {0.4, 1.0}},
        {rawValue(SeasonPhase::speedEndurance), {0.5, 1.0}},
        {rawValue(SeasonPhase::racePace), {0.35, 0.85}},
        {rawValue(SeasonPhase::taper), {0.15, 0.55}},
        {rawValue(SeasonPhase::transition), {0.2, 0.65}},
    };
    return table;
}

PhaseBounds PhaseBounds::suggested(SeasonPhase phase, qint64 peakWeeklyYards, const std::map<QString, PhaseBounds>& custom)
{
    const QString name = rawValue(phase);
    const qint64 peak = peakWeeklyYards;
    const auto builtIn = defaults().find(name);
    // The pointer stays valid because the table is a static that is not changed after it is built.
    const PhaseBounds* d = builtIn != defaults().end() ? &builtIn->second : nullptr;

    PhaseBounds b;
    const auto own = custom.find(name);
    // A row equal to the built-in one counts as untouched and is scaled.
    if (own != custom.end() && (!d || own->second != *d)) {
        // The coach's row is taken whole, minutes included; only its yardage can still be lowered
        // by the caps below.
        b = own->second;
    } else {
        const auto fractions = volumeFractions().find(name);
        const auto [low, high] = fractions != volumeFractions().end() ? fractions->second : std::pair{0.5, 1.0};
        // Taper at a peak of 40000 gives 6000 to 22000 yards a week, and from that 1200 to 4400 a
        // day.
        b.minWeeklyYards = saturatingFromDouble(low * double(peak));
        b.maxWeeklyYards = saturatingFromDouble(high * double(peak));
        // A fifth of the weekly figure, but not under 500 for the low end or 1000 for the high
        // end; the thresholds are where the division reaches those floors.
        b.minDailyYards = b.minWeeklyYards >= 2500 ? b.minWeeklyYards / 5 : 500;
        b.maxDailyYards = b.maxWeeklyYards >= 5000 ? b.maxWeeklyYards / 5 : 1000;
        b.minPracticeMinutes = d ? d->minPracticeMinutes : 60;
        b.maxPracticeMinutes = d ? d->maxPracticeMinutes : 120;
    }

    // A quarter of the peak week, but at least 1000 yards.
    const qint64 dailyCap = peak >= 4000 ? peak / 4 : 1000;
    // The upper limits are capped first, because each lower limit is then held to its capped upper
    // one. With a peak of 20000, a coach's daily range of 9000 to 12000 becomes 5000 to 5000
    // instead of a range whose low end exceeds its high end.
    b.maxDailyYards = std::min(b.maxDailyYards, dailyCap);
    b.minDailyYards = std::min(b.minDailyYards, b.maxDailyYards);
    b.maxWeeklyYards = std::min(b.maxWeeklyYards, peak);
    b.minWeeklyYards = std::min(b.minWeeklyYards, b.maxWeeklyYards);
    return b;
}

PhaseBounds PhaseBounds::fromJson(const QJsonValue& v)
{
    JsonObjectReader r(v, "PhaseBounds");
    PhaseBounds b;
    b.minPracticeMinutes = r.required<qint64>("minPracticeMinutes");
    b.maxPracticeMinutes = r.required<qint64>("maxPracticeMinutes");
    b.minDailyYards = r.required<qint64>("minDailyYards");
    b.maxDailyYards = r.required<qint64>("maxDailyYards");
    b.minWeeklyYards = r.required<qint64>("minWeeklyYards");
    b.maxWeeklyYards = r.required<qint64>("maxWeeklyYards");
    return b;
}

QJsonValue PhaseBounds::toJson() const
{
    JsonObjectWriter w("PhaseBounds");
    w.write("minPracticeMinutes", minPracticeMinutes);
    w.write("maxPracticeMinutes", maxPracticeMinutes);
    w.write("minDailyYards", minDailyYards);
    w.write("maxDailyYards", maxDailyYards);
    w.write("minWeeklyYards", minWeeklyYards);
    w.write("maxWeeklyYards", maxWeeklyYards);
    return w;
}

QString DateBlackout::reasonFor(Preset preset)
{
    // The preset's raw text for `custom` is "Custom", which would otherwise end up as the reason.
    return preset == Preset::custom ? QString() : rawValue(preset);
}

std::optional<DateBlackout> DateBlackout::reasonOn(const QDateTime& date, const std::vector<DateBlackout>& among)
{
    const GregorianCalendar& calendar = sharedGregorianCalendar();
    const QDateTime day = calendar.startOfDay(date);
    for (const DateBlackout& blackout : among) {
        // Both ends are reduced to the start of their day, like the date itself, so an end stored
        // as 08:00 still covers 18:00 on that day.
        if (calendar.startOfDay(blackout.startDate) <= day && calendar.startOfDay(blackout.endDate) >= day)
            return blackout;
    }
    return std::nullopt;
}

DateBlackout DateBlackout::fromJson(const QJsonValue& v)
{
    JsonObjectReader r(v, "DateBlackout");
    DateBlackout b;
    b.id = r.required<QUuid>("id");
    b.startDate = r.required<QDateTime>("startDate");
    b.endDate = r.required<QDateTime>("endDate");
    b.reason = r.required<QString>("reason");
    return b;
}

QJsonValue DateBlackout::toJson() const
{
    JsonObjectWriter w("DateBlackout");
    w.write("id", id);
    w.write("startDate", startDate);
    w.write("endDate", endDate);
    w.write("reason", reason);
    return w;
}

bool EquipmentBlackout::isAvailable(EquipmentItem item, const QDateTime& on, const std::vector<EquipmentBlackout>& among)
{
    for (const EquipmentBlackout& blackout : among) {
        // Instants are compared as they are, unlike in DateBlackout::reasonOn: equipment blocked
        // until 08:00 is available at 09:00 the same day.
        if (blackout.items.count(item) && blackout.startDate <= on && blackout.endDate >= on)
            return false;
    }
    return true;
}

EquipmentBlackout EquipmentBlackout::fromJson(const QJsonValue& v)
{
    JsonObjectReader r(v, "EquipmentBlackout");
    EquipmentBlackout b;
    b.id = r.required<QUuid>("id");
    b.items = r.required<SetJson<EquipmentItem>>("items").values;
    b.startDate = r.required<QDateTime>("startDate");
    b.endDate = r.required<QDateTime>("endDate");
    b.reason = r.required<QString>("reason");
    return b;
}

QJsonValue EquipmentBlackout::toJson() const
{
    JsonObjectWriter w("EquipmentBlackout");
    w.write("id", id);
    w.write("items", SetJson<EquipmentItem>{items});
    w.write("startDate", startDate);
    w.write("endDate", endDate);
    w.write("reason", reason);
    return w;
}

PhaseBounds SeasonConstraints::bounds(SeasonPhase phase) const
{
    const QString name = rawValue(phase);
    // A row in the table wins even when its limits are all zero; only a phase without a row goes
    // on to the built-in table.
    if (const auto own = phaseBounds.find(name); own != phaseBounds.end())
        return own->second;
    if (const auto builtIn = PhaseBounds::defaults().find(name); builtIn != PhaseBounds::defaults().end())
        return builtIn->second;
    return {60, 120, 0, 0, 0, 0};
}

SeasonConstraints SeasonConstraints::fromJson(const QJsonValue& v)
{
    JsonObjectReader r(v, "SeasonConstraints");
    SeasonConstraints c;
    // A table that is present replaces the default one as a whole. Phases it leaves out are not
    // merged in here; bounds() finds them in the built-in table.
    if (auto table = r.optional<std::map<QString, PhaseBounds>>("phaseBounds"))
        c.phaseBounds = std::move(*table);
    // Passing the member's initial value keeps the default spacing defined in one place, the
    // struct.
    c.restSpacing = r.valueOr<RestDaySpacing>("restSpacing", c.restSpacing);
    c.equipmentBlackouts = r.valueOr<std::vector<EquipmentBlackout>>("equipmentBlackouts", {});
    c.dateBlackouts = r.valueOr<std::vector<DateBlackout>>("dateBlackouts", {});
    return c;
}

// All four keys are written even when they hold defaults, so a saved season does not depend on the
// defaults in force when it is read.
QJsonValue SeasonConstraints::toJson() const
{
    JsonObjectWriter w("SeasonConstraints");
    w.write("phaseBounds", phaseBounds);
    w.write("restSpacing", restSpacing);
    w.write("equipmentBlackouts", equipmentBlackouts);
    w.write("dateBlackouts", dateBlackouts);
    return w;
}

} // namespace qvl
