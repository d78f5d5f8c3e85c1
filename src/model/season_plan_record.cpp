/*
 * Converts planned days, weeks and whole plans to and from JSON, and adds up the yards they hold.
 * Reading nests downward: a plan reads its weeks, a week its days, and a day its practices and
 * meet. Yardage climbs the other way, from PlannedDay::yards through PlannedWeek::totalYards to
 * SeasonPlanRecord::totalYards, with additions that saturate instead of wrapping. Each fromJson
 * fills a default-constructed object under the same key texts its toJson writes, so a key must
 * change in both.
 */
#include "model/season_plan_record.h"

#include "model/json_set_coding.h"
#include "model/saturating_arithmetic.h"

#include <QLocale>

namespace qvl {

namespace {

using GroupedPracticesJson = EnumTableJson<TrainingGroup, Practice>;

} // namespace

// A team practice wins outright: when one is present the grouped practices are not looked at, even
// if its total is 0. Groups are averaged, not summed, so groups of 4000, 3000 and 2500 yards count
// as 9500 / 3 = 3166.
qint64 PlannedDay::yards() const
{
    if (practice)
        return practice->totalYards;
    // The test for an empty map also keeps the division below from dividing by zero.
    if (groupedPractices && !groupedPractices->empty()) {
        qint64 sum = 0;
        for (const auto& [group, groupPractice] : *groupedPractices)
            sum = saturatingAdd(sum, groupPractice.totalYards);
        // size() is unsigned. With a 64-bit size, leaving out the cast would make the division
        // unsigned and turn a negative sum into a huge positive one.
        return sum / qint64(groupedPractices->size());
    }
    return 0;
}

DayOfWeek PlannedDay::weekdayOf(const QDateTime& date)
{
    // The qualifier is needed because inside the class the plain name dayOfWeek finds the data
    // member, not the free function.
    return qvl::dayOfWeek(date).value_or(DayOfWeek::monday);
}

PlannedDay PlannedDay::fromJson(const QJsonValue& v)
{
    JsonObjectReader r(v, "PlannedDay");
    PlannedDay d;
    d.id = r.valueOr<QUuid>("id", d.id);
    d.date = r.valueOr<QDateTime>("date", d.date);
    // The date must be read first, because the fallback weekday comes from it. A key that is
    // present goes through required, so a bad value fails instead of falling back. A stored
    // weekday is taken as it stands and is not compared with the date.
    d.dayOfWeek = r.isAbsent("dayOfWeek") ? weekdayOf(d.date) : r.required<DayOfWeek>("dayOfWeek");
    d.zone = r.valueOr<EnergyZone>("zone", d.zone);
    d.targetYards = r.valueOr<qint64>("targetYards", d.targetYards);
    d.practice = r.optional<Practice>("practice");
    if (auto grouped = r.optional<GroupedPracticesJson>("groupedPractices"))
        d.groupedPractices = std::move(grouped->values);
    d.meet = r.optional<TrainingMeet>("meet");
    d.blackoutReason = r.optional<QString>("blackoutReason");
    d.session = r.valueOr<DaySession>("session", d.session);
    d.linkedDayID = r.optional<QUuid>("linkedDayID");
    return d;
}

QJsonValue PlannedDay::toJson() const
{
    JsonObjectWriter w("PlannedDay");
    w.write("id", id);
    w.write("date", date);
    w.write("dayOfWeek", dayOfWeek);
    w.write("zone", zone);
    w.write("targetYards", targetYards);
    w.writeOptional("practice", practice);
    // The test is for presence, not for content: an empty map is still written, while an unset one
    // leaves the key out. Equality tells these two states apart, although yards() treats them
    // alike.
    if (groupedPractices)
        w.write("groupedPractices", GroupedPracticesJson{*groupedPractices});
    w.writeOptional("meet", meet);
    w.writeOptional("blackoutReason", blackoutReason);
    w.write("session", session);
    w.writeOptional("linkedDayID", linkedDayID);
    return w;
}

// The two sessions of a two-practice day are separate entries in days, so both count.
qint64 PlannedWeek::totalYards() const
{
    qint64 sum = 0;
    for (const PlannedDay& day : days)
        sum = saturatingAdd(sum, day.yards());
    return sum;
}

PlannedWeek PlannedWeek::fromJson(const QJsonValue& v)
{
    JsonObjectReader r(v, "PlannedWeek");
    PlannedWeek w;
    w.id = r.valueOr<QUuid>("id", w.id);
    w.weekNumber = r.valueOr<qint64>("weekNumber", w.weekNumber);
    w.startDate = r.valueOr<QDateTime>("startDate", w.startDate);
    w.phase = r.valueOr<SeasonPhase>("phase", w.phase);
    w.days = r.valueOr<std::vector<PlannedDay>>("days", {});
    w.targetWeeklyYards = r.valueOr<qint64>("targetWeeklyYards", w.targetWeeklyYards);
    w.volumeMultiplier = r.valueOr<double>("volumeMultiplier", w.volumeMultiplier);
    return w;
}

QJsonValue PlannedWeek::toJson() const
{
    JsonObjectWriter w("PlannedWeek");
    w.write("id", id);
    w.write("weekNumber", weekNumber);
    w.write("startDate", startDate);
    w.write("phase", phase);
    w.write("days", days);
    w.write("targetWeeklyYards", targetWeeklyYards);
    w.write("volumeMultiplier", volumeMultiplier);
    return w;
}

// Both moments go to local time before formatting, since a stored UTC time can fall on another
// day: 04:30 UTC on Dec 24 is still Dec 23 at UTC-5. The locale supplies the month names, but the
// pattern fixes the order of month and day. No year is shown, so seasons with the same days in
// different years get the same name.
QString SeasonPlan::defaultName(const SeasonSetup& setup)
{
    const QLocale locale;
    const QString pattern = QStringLiteral("MMM d");
    return locale.toString(setup.startDate.toLocalTime(), pattern) + QStringLiteral(" – ")
        + locale.toString(setup.endDate.toLocalTime(), pattern);
}

SeasonPlan SeasonPlan::fromJson(const QJsonValue& v)
{
    JsonObjectReader r(v, "SeasonPlan");
    SeasonPlan p;
    p.id = r.valueOr<QUuid>("id", p.id);
    p.setup = r.valueOr<SeasonSetup>("setup", p.setup);
    p.weeks = r.valueOr<std::vector<PlannedWeek>>("weeks", {});
    p.name = r.valueOr<QString>("name", p.name);
    // There is no fallback here: an unset time is a state of its own and is kept through reading
    // and writing.
    p.savedAt = r.optional<QDateTime>("savedAt");
    return p;
}

QJsonValue SeasonPlan::toJson() const
{
    JsonObjectWriter w("SeasonPlan");
    w.write("id", id);
    w.write("setup", setup);
    w.write("weeks", weeks);
    w.write("name", name);
    w.writeOptional("savedAt", savedAt);
    return w;
}

qint64 SeasonPlanRecord::totalYards() const
{
    qint64 sum = 0;
    for (const PlannedWeek& week : weeks)
        sum = saturatingAdd(sum, week.totalYards());
    return sum;
}

// The fallback is worked out on each call and is not stored. It therefore follows changes to the
// setup, and toJson still writes the empty name.
QString SeasonPlanRecord::displayName() const
{
    return name.isEmpty() ? SeasonPlan::defaultName(setup) : name;
}

SeasonPlanRecord SeasonPlanRecord::fromJson(const QJsonValue& v)
{
    JsonObjectReader r(v, "SeasonPlanRecord");
    SeasonPlanRecord p;
    p.id = r.valueOr<QUuid>("id", p.id);
    p.name = r.valueOr<QString>("name", p.name);
    p.teamID = r.optional<QUuid>("teamID");
    p.setup = r.valueOr<SeasonSetup>("setup", p.setup);
    p.weeks = r.valueOr<std::vector<PlannedWeek>>("weeks", {});
    p.createdAt = r.valueOr<QDateTime>("createdAt", p.createdAt);
    p.updatedAt = r.valueOr<QDateTime>("updatedAt", p.updatedAt);
    return p;
}

QJsonValue SeasonPlanRecord::toJson() const
{
    JsonObjectWriter w("SeasonPlanRecord");
    w.write("id", id);
    w.write("name", name);
    w.writeOptional("teamID", teamID);
    w.write("setup", setup);
    w.write("weeks", weeks);
    w.write("createdAt", createdAt);
    w.write("updatedAt", updatedAt);
    return w;
}

} // namespace qvl
