/*
 * Reads and writes the settings of a season and derives the values that hang on them: the end
 * date, the peak yardage, the number of weeks and the text for two-practice days. Reading order
 * matters in SeasonSetup::fromJson, because the default end needs the start and the default peak
 * needs the level. The two-practice choice is a variant: its index gives the kind, and the kind
 * stored in JSON decides which alternative is rebuilt. Day arithmetic runs in local time so that
 * clock changes do not shift a date.
 */
#include "model/season_setup.h"

#include "model/dates.h"
#include "model/json_set_coding.h"
#include "model/pluralized_count.h"

namespace qvl {

namespace {

// The stored date form holds four-digit years only.
bool storable(const QDateTime& moment)
{
    // The year is taken in UTC, which can differ from the local one: 20:00 on 31 December 9999 at
    // UTC-5 is already in the year 10000 and is refused.
    const int year = moment.toUTC().date().year();
    return moment.isValid() && year >= 1 && year <= 9999;
}

// Whole days from `from` to `to` as the local calendar counts them: the day
// difference, less one when the time of day of `from` has not yet been
// reached on the last day. Counting by calendar days rather than by 24-hour
// spans keeps a daylight-saving change from losing or adding a day.
std::optional<qint64> wholeCalendarDays(const QDateTime& from, const QDateTime& to)
{
    if (!from.isValid() || !to.isValid())
        return std::nullopt;
    const GregorianCalendar& calendar = sharedGregorianCalendar();
    // Adding days to a local time keeps the clock time across a daylight-saving change, which the
    // comparisons below rely on.
    const QDateTime localFrom = from.toLocalTime();
    qint64 days = calendar.day(from).daysTo(calendar.day(to));
    // From Sep 1 18:00 to Sep 8 09:00 the dates differ by 7, but Sep 8 18:00 lies past the end, so
    // the result is 6. The second branch mirrors this for an end before the start: from Sep 8
    // 09:00 back to Sep 1 18:00 gives -7, corrected to -6. Both branches round toward zero.
    if (days > 0 && localFrom.addDays(days) > to)
        --days;
    else if (days < 0 && localFrom.addDays(days) < to)
        ++days;
    return days;
}

QString weekdayText(const std::set<DayOfWeek>& days)
{
    QStringList names;
    // The order comes from allDaysOfWeek, not from the set's own ordering. An empty set gives an
    // empty text, so summary() handles that case before calling.
    for (DayOfWeek day : allDaysOfWeek()) {
        if (days.count(day))
            names.append(dayOfWeekShortName(day));
    }
    return names.join(QLatin1Char(' '));
}

} // namespace

TrainingMeet TrainingMeet::fromJson(const QJsonValue& v)
{
    JsonObjectReader r(v, "TrainingMeet");
    TrainingMeet m;
    m.id = r.valueOr<QUuid>("id", m.id);
    m.name = r.valueOr<QString>("name", m.name);
    m.date = r.valueOr<QDateTime>("date", m.date);
    m.isChampionshipMeet = r.valueOr<bool>("isChampionshipMeet", m.isChampionshipMeet);
    return m;
}

QJsonValue TrainingMeet::toJson() const
{
    JsonObjectWriter w("TrainingMeet");
    w.write("id", id);
    w.write("name", name);
    w.write("date", date);
    w.write("isChampionshipMeet", isChampionshipMeet);
    return w;
}

TwoADaySchedule::Kind TwoADaySchedule::kind() const
{
    // The indexes follow the order of the alternatives in the variant's declaration, so reordering
    // or inserting one there means changing these cases too. Index 0, Off, is covered by the
    // default.
    switch (value.index()) {
    case 1: return Kind::specificDates;
    case 2: return Kind::recurring;
    case 3: return Kind::range;
    default: return Kind::off;
    }
}

QString TwoADaySchedule::summary() const
{
    if (const auto* chosen = std::get_if<SpecificDates>(&value)) {
        const qsizetype count = qsizetype(chosen->dates.size());
        return pluralizedCount(count, QStringLiteral("date"));
    }
    if (const auto* recurring = std::get_if<Recurring>(&value))
        return recurring->weekdays.empty() ? QStringLiteral("No days") : weekdayText(recurring->weekdays);
    if (const auto* range = std::get_if<Range>(&value)) {
        // No weekdays means something different here than for Recurring: a range without weekdays
        // covers every day in it, while a recurring schedule without weekdays covers none.
        const QString days = range->weekdays.empty() ? QStringLiteral("every day") : weekdayText(range->weekdays);
        return screenDateText(range->start) + QStringLiteral(" – ") + screenDateText(range->end) + QStringLiteral(", ") + days;
    }
    return QStringLiteral("Off");
}

TwoADaySchedule TwoADaySchedule::fromJson(const QJsonValue& v)
{
    JsonObjectReader r(v, "TwoADaySchedule");
    TwoADaySchedule s;
    // Only the keys of the stored kind are read; keys that belong to another kind are ignored.
    switch (r.valueOr<Kind>("kind", Kind::off)) {
    case Kind::off:
        break;
    case Kind::specificDates:
        // A missing list still gives SpecificDates, with no dates, and not Off, so the chosen kind
        // survives a round trip.
        s.value = SpecificDates{r.valueOr<SetJson<QDateTime>>("dates", {}).values};
        break;
    case Kind::recurring:
        s.value = Recurring{r.valueOr<SetJson<DayOfWeek>>("weekdays", {}).values};
        break;
    case Kind::range: {
        Range range;
        // Both ends are required because a range has no meaningful default for them: a
        // default-constructed QDateTime is invalid.
        range.start = r.required<QDateTime>("start");
        range.end = r.required<QDateTime>("end");
        range.weekdays = r.valueOr<SetJson<DayOfWeek>>("weekdays", {}).values;
        s.value = std::move(range);
        break;
    }
    }
    return s;
}

QJsonValue TwoADaySchedule::toJson() const
{
    JsonObjectWriter w("TwoADaySchedule");
    // The kind and the keys below come from the same variant, so they cannot disagree. Off writes
    // the kind alone.
    w.write("kind", kind());
    // Sets are written in ascending order.
    if (const auto* chosen = std::get_if<SpecificDates>(&value)) {
        w.write("dates", SetJson<QDateTime>{chosen->dates});
    } else if (const auto* recurring = std::get_if<Recurring>(&value)) {
        w.write("weekdays", SetJson<DayOfWeek>{recurring->weekdays});
    } else if (const auto* range = std::get_if<Range>(&value)) {
        w.write("start", range->start);
        w.write("end", range->end);
        w.write("weekdays", SetJson<DayOfWeek>{range->weekdays});
    }
    return w;
}

qint64 SeasonSetup::weekCount() const
{
    const auto days = wholeCalendarDays(startDate, endDate);
    if (!days)
        return 1;
    // A season of 112 days gives 112 / 7 + 1 = 17 weeks, and one of 111 days gives 15 + 1 = 16. An
    // end before the start makes the quotient zero or negative; the maximum lifts it to 0, so the
    // result is 1.
    return std::max<qint64>(*days / 7, 0) + 1;
}

QDateTime SeasonSetup::defaultEndDate(const QDateTime& start)
{
    // The days are added in local time so that a start at local midnight gives an end at local
    // midnight. Added in UTC, a season running from summer into winter time would end at 23:00 on
    // the day before, and weekCount() would find 111 days and one week fewer.
    const QDateTime end = start.toLocalTime().addDays(112);
    // Falling back to the start gives a season that weekCount() counts as one week.
    return storable(end) ? end.toUTC() : start;
}

qint64 SeasonSetup::defaultPeakWeeklyYards(TrainingLevel level)
{
    switch (level) {
    case TrainingLevel::ageGroup10U: return 15000;
    case TrainingLevel::ageGroup11to12: return 22000;
    case TrainingLevel::ageGroup13to14: return 30000;
    case TrainingLevel::highSchool: return 40000;
    case TrainingLevel::college: return 55000;
    case TrainingLevel::masters: return 22000;
    }
    // Reached only when the level holds a value outside the named cases. With no default label in
    // the switch, a compiler can warn when a new level is not handled.
    return 55000;
}

SeasonSetup SeasonSetup::fromJson(const QJsonValue& v)
{
    JsonObjectReader r(v, "SeasonSetup");
    SeasonSetup s;
    s.startDate = r.valueOr<QDateTime>("startDate", s.startDate);
    // The two defaults that depend on earlier keys follow what was just read.
    s.endDate = r.isAbsent("endDate") ? defaultEndDate(s.startDate) : r.required<QDateTime>("endDate");
    s.level = r.valueOr<TrainingLevel>("level", s.level);
    // The member cannot serve as the fallback, because construction already set it for the college
    // level. A setup with level highSchool and no peak must get 40000, not 55000.
    s.peakWeeklyYards = r.isAbsent("peakWeeklyYards") ? defaultPeakWeeklyYards(s.level) : r.required<qint64>("peakWeeklyYards");
    // The fallback here is the default set of Monday to Saturday, whereas missing groupSplitDays
    // below mean no days.
    s.practiceDays = r.valueOr<SetJson<DayOfWeek>>("practiceDays", SetJson<DayOfWeek>{s.practiceDays}).values;
    s.defaultPracticeMinutes = r.valueOr<qint64>("defaultPracticeMinutes", s.defaultPracticeMinutes);
    s.defaultInstructionalTimeMinutes = r.valueOr<qint64>("defaultInstructionalTimeMinutes", s.defaultInstructionalTimeMinutes);
    s.meets = r.valueOr<std::vector<TrainingMeet>>("meets", {});
    s.constraints = r.valueOr<SeasonConstraints>("constraints", s.constraints);
    s.poolSetup = r.valueOr<PoolSetup>("poolSetup", s.poolSetup);
    s.groupSplitDays = r.valueOr<SetJson<DayOfWeek>>("groupSplitDays", {}).values;
    s.twoADaySchedule = r.valueOr<TwoADaySchedule>("twoADaySchedule", s.twoADaySchedule);
    return s;
}

QJsonValue SeasonSetup::toJson() const
{
    JsonObjectWriter w("SeasonSetup");
    w.write("startDate", startDate);
    w.write("endDate", endDate);
    w.write("level", level);
    w.write("peakWeeklyYards", peakWeeklyYards);
    w.write("practiceDays", SetJson<DayOfWeek>{practiceDays});
    w.write("defaultPracticeMinutes", defaultPracticeMinutes);
    w.write("defaultInstructionalTimeMinutes", defaultInstructionalTimeMinutes);
    w.write("meets", meets);
    w.write("constraints", constraints);
    w.write("poolSetup", poolSetup);
    w.write("groupSplitDays", SetJson<DayOfWeek>{groupSplitDays});
    w.write("twoADaySchedule", twoADaySchedule);
    return w;
}

} // namespace qvl
