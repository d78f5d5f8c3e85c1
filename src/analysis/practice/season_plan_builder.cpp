/*
 * Turns a season setup into weekly phases, daily zones, yardage targets and finished practices.
 * build() drives the work: it lists Monday week starts, labels each week with a phase, lays out
 * its days, then marks recovery weeks and ramps volume. Only after that are daily yards fixed,
 * hard days spaced and practices generated, because each stage reads what the earlier ones wrote
 * into the weeks. The helpers keep no state of their own; weeks are passed through by value, and
 * calendar days come from one shared Gregorian calendar.
 */
#include "analysis/practice/season_plan_builder.h"

#include "analysis/practice/practice_generator.h"
#include "model/dates.h"
#include "model/saturating_arithmetic.h"

#include <algorithm>
#include <cmath>

namespace qvl::SeasonPlanBuilder {

namespace {

// The moment `days` calendar days after `moment` at the same local time of
// day; none outside the years the calendar forms.
std::optional<QDateTime> addDays(const QDateTime& moment, qint64 days)
{
    const QDate day = sharedGregorianCalendar().day(moment);
    // Years 1 to 9999 span about 3.65 million days, so a larger shift could not land inside them;
    // it is refused before any date arithmetic.
    if (!day.isValid() || days < -4'000'000 || days > 4'000'000)
        return std::nullopt;
    const QDate shifted = day.addDays(days);
    if (!shifted.isValid() || shifted.year() < 1 || shifted.year() > 9999)
        return std::nullopt;
    // Rebuilding from the local date and clock time, rather than adding 24-hour steps, keeps the
    // hour steady across a daylight saving change. The result goes back to UTC.
    return QDateTime(shifted, moment.toLocalTime().time(), Qt::LocalTime).toUTC();
}

// Numbers the week from Sunday = 1 to Saturday = 7, while Qt counts Monday = 1 to Sunday = 7.
// Sunday gives 7 % 7 + 1 = 1 and Monday gives 1 % 7 + 1 = 2. An invalid date has Qt weekday 0 and
// would also come out as 1, so callers check validity first where it matters.
int weekdayNumber(const QDateTime& moment)
{
    return sharedGregorianCalendar().day(moment).dayOfWeek() % 7 + 1;
}

// The Monday on or before the start, at the start's time of day.
std::optional<QDateTime> firstMonday(const QDateTime& start)
{
    if (!sharedGregorianCalendar().day(start).isValid())
        return std::nullopt;
    // Days to step back: Monday (2) gives 7 % 7 = 0, Wednesday (4) gives 9 % 7 = 2, and Sunday (1)
    // gives 6, so Sunday belongs to the week that began six days earlier.
    return addDays(start, -((weekdayNumber(start) + 5) % 7));
}

// Share of peak weekly yards that a phase aims for before the ramp and recovery multipliers are
// applied.
double volumeFactor(SeasonPhase phase)
{
    switch (phase) {
    case SeasonPhase::generalPrep: return 0.55;
    case SeasonPhase::speedEndurance: return 1.0;
    case SeasonPhase::racePace: return 0.75;
    case SeasonPhase::taper: return 0.45;
    case SeasonPhase::transition: return 0.5;
    }
    return 1.0;
}

// Volume multipliers for the first and last week of an unbroken run of one phase; volumeRamp()
// fills in the weeks between.
struct Ramp {
    double first;
    double last;
};

// The two building phases climb to 1.0, race pace and taper fall away from their first week, and
// transition stays flat.
Ramp rampOf(SeasonPhase phase)
{
    switch (phase) {
    case SeasonPhase::generalPrep: return {0.65, 1.0};
    case SeasonPhase::speedEndurance: return {0.85, 1.0};
    case SeasonPhase::racePace: return {1.0, 0.65};
    case SeasonPhase::taper: return {0.85, 0.55};
    case SeasonPhase::transition: return {1.0, 1.0};
    }
    return {1.0, 1.0};
}

// Decides which days share the weekly yards and get a practice. A meet day is excluded through its
// meet, since its zone is not off.
bool isTrainingDay(const PlannedDay& day)
{
    return day.zone != EnergyZone::off && !day.meet;
}

} // namespace

// Both the interleaving of a week's zones and the rest spacing rely on this one test, so changing
// it shifts both.
bool isHardZone(EnergyZone zone)
{
    return zone == EnergyZone::en2 || zone == EnergyZone::en3 || zone == EnergyZone::sprint;
}

// Picks the focus for a practice swum by everyone; on group split days focusForGroup() is used
// instead. The return after the switch covers a value that matches no enumerator.
PracticeFocus focusForZone(EnergyZone zone)
{
    switch (zone) {
    case EnergyZone::en1Primary:
    case EnergyZone::en1Secondary: return PracticeFocus::distance;
    case EnergyZone::en2:
    case EnergyZone::en3: return PracticeFocus::midD;
    case EnergyZone::sprint: return PracticeFocus::sprint;
    case EnergyZone::recovery:
    case EnergyZone::meet:
    case EnergyZone::off: return PracticeFocus::recovery;
    }
    return PracticeFocus::recovery;
}

PracticeFocus focusForGroup(TrainingGroup group)
{
    switch (group) {
    case TrainingGroup::distance: return PracticeFocus::distance;
    case TrainingGroup::midDistance: return PracticeFocus::midD;
    case TrainingGroup::sprint: return PracticeFocus::sprint;
    case TrainingGroup::stroke: return PracticeFocus::stroke;
    case TrainingGroup::im: return PracticeFocus::im;
    case TrainingGroup::mixed: return PracticeFocus::auto_;
    }
    return PracticeFocus::auto_;
}

// Counts the week starts from the first Monday through the end, both inclusive. It can be 0 when
// that Monday is already past the end.
qint64 mondayWeekCount(const QDateTime& start, const QDateTime& end)
{
    const auto monday = firstMonday(start);
    if (!monday)
        return 1; // the start alone
    if (*monday > end)
        return 0;
    const GregorianCalendar& calendar = sharedGregorianCalendar();
    const QDate endDay = calendar.day(end);
    if (!endDay.isValid())
        return 0;
    qint64 lastWeek = calendar.day(*monday).daysTo(endDay) / 7;
    // The last week start may fall on the end's day but after its time.
    const auto last = addDays(*monday, lastWeek * 7);
    // With a start on Monday at 10:00 and an end two Mondays later at 08:00, 14 / 7 gives week 2,
    // but that week would begin at 10:00, after the end. Stepping back to week 1 gives a count of
    // 2.
    if (!last || *last > end)
        --lastWeek;
    return lastWeek + 1;
}

// Lists the starts in ascending order, which the binary search in phases() depends on. An unusable
// start date yields itself as the single week, matching the count of 1 above.
QList<QDateTime> weekStarts(const QDateTime& from, const QDateTime& through)
{
    const auto monday = firstMonday(from);
    if (!monday)
        return {from};
    // The cap keeps a very distant end date from producing an unbounded list.
    const qint64 count = std::min(mondayWeekCount(from, through), maxWeeks);
    QList<QDateTime> out;
    for (qint64 i = 0; i < count; ++i) {
        const auto start = addDays(*monday, i * 7);
        if (!start)
            break;
        out.append(*start);
    }
    return out;
}

// Splits the season into blocks that each end in the week of a championship or of the season end,
// then divides each block into phases. Returns exactly one phase per week start, which build()
// relies on when it indexes by week.
std::vector<SeasonPhase> phases(const QList<QDateTime>& weekStarts, const QDateTime& seasonEnd,
                                const std::vector<QDateTime>& championshipDates)
{
    const qsizetype count = weekStarts.size();
    std::vector<SeasonPhase> out;
    if (count == 0)
        return out;
    std::vector<QDateTime> anchors = championshipDates;
    // Blocks are cut from left to right, so the anchors must be in time order.
    std::sort(anchors.begin(), anchors.end());
    // The season end closes the last block only when no championship falls on or after it.
    if (anchors.empty() || anchors.back() < seasonEnd)
        anchors.push_back(seasonEnd);

    std::vector<std::pair<qsizetype, qsizetype>> blocks;
    qsizetype nextStart = 0;
    qsizetype lastEnd = -1;
    for (const QDateTime& anchor : anchors) {
        qsizetype idx = count - 1;
        // Finds the first week starting after the anchor; the week before it is the one that holds
        // the anchor.
        const auto after = std::upper_bound(weekStarts.begin(), weekStarts.end(), anchor);
        if (after != weekStarts.begin())
            idx = (after - weekStarts.begin()) - 1;
        // Two anchors in the same week give the same index, so the second adds no empty block.
        if (idx > lastEnd) {
            blocks.push_back({nextStart, idx});
            nextStart = idx + 1;
            lastEnd = idx;
        }
    }
    if (nextStart < count) // not reached with the anchors above; kept total
        blocks.push_back({nextStart, count - 1});

    out.reserve(size_t(count));
    for (qsizetype w = 0; w < count; ++w) {
        const auto block = std::find_if(blocks.begin(), blocks.end(),
                                        [&](const auto& b) { return b.first <= w && w <= b.second; });
        // The blocks follow one another without gaps from week 0 to the last week, so the search
        // finds a block for each week and the iterator can be dereferenced.
        const qsizetype len = block->second - block->first + 1;
        const qsizetype pos = w - block->first;
        const qsizetype gp = std::max<qsizetype>(qsizetype(std::round(double(len) * 0.4)), 1);
        const qsizetype se = std::max<qsizetype>(qsizetype(std::round(double(len) * 0.3)), 1);
        const qsizetype rp = std::max<qsizetype>(qsizetype(std::round(double(len) * 0.15)), 1);
        // The taper takes what the other shares leave, held between 1 and 4 weeks. For 20 weeks
        // the shares are 8, 6 and 3, leaving 3 for the taper.
        const qsizetype taper = std::min<qsizetype>(std::max<qsizetype>(len - gp - se - rp, 1), 4);
        // General prep is recomputed as the remainder, so it absorbs weeks the taper cap cuts off:
        // 40 weeks give 16, 12, 6 and a taper of 4, and general prep grows to 18. In short blocks
        // the boundary can go negative, which drops the earliest phases first: 3 weeks become
        // speed endurance, race pace, taper; 2 become race pace, taper; 1 is taper alone.
        const qsizetype gpEnd = len - se - rp - taper;
        const qsizetype seEnd = gpEnd + se;
        const qsizetype rpEnd = seEnd + rp;
        if (pos < gpEnd)
            out.push_back(SeasonPhase::generalPrep);
        else if (pos < seEnd)
            out.push_back(SeasonPhase::speedEndurance);
        else if (pos < rpEnd)
            out.push_back(SeasonPhase::racePace);
        else
            out.push_back(SeasonPhase::taper);
    }
    return out;
}

// Alternates hard and easy zones starting with hard, keeping the given order within each kind. The
// output has the same zones as the input, only rearranged.
std::vector<EnergyZone> interleaveHardEasy(const std::vector<EnergyZone>& zones)
{
    std::vector<EnergyZone> hard;
    std::vector<EnergyZone> easy;
    for (EnergyZone z : zones)
        (isHardZone(z) ? hard : easy).push_back(z);
    std::vector<EnergyZone> out;
    size_t h = 0;
    size_t e = 0;
    for (size_t step = 0; step < zones.size(); ++step) {
        const bool wantHard = step % 2 == 0;
        // When one kind runs out, the other fills the remaining steps. Since the steps equal the
        // total number of zones, neither index can run past its list.
        if ((wantHard && h < hard.size()) || e >= easy.size())
            out.push_back(hard[h++]);
        else
            out.push_back(easy[e++]);
    }
    return out;
}

// Builds a week's zones from the phase's mix, then cuts or pads them to the number of practice
// days. Race pace gives en3, en1Secondary, en3, en2, en2, sprint; with four practice days only the
// first four remain, so the order decides what survives.
std::vector<EnergyZone> zoneSequence(SeasonPhase phase, qint64 count)
{
    // en3, en2, en1Primary, en1Secondary, sprint, recovery
    std::array<int, 6> mix{};
    switch (phase) {
    case SeasonPhase::generalPrep: mix = {0, 1, 3, 2, 0, 0}; break;
    case SeasonPhase::speedEndurance: mix = {1, 2, 1, 2, 0, 0}; break;
    case SeasonPhase::racePace: mix = {2, 2, 0, 1, 1, 0}; break;
    case SeasonPhase::taper: mix = {1, 1, 0, 2, 0, 0}; break;
    case SeasonPhase::transition: mix = {0, 0, 2, 2, 0, 1}; break;
    }
    // Must stay in the same order as the columns of mix, because the two are paired by index.
    static constexpr EnergyZone order[] = {EnergyZone::en3, EnergyZone::en2, EnergyZone::en1Primary,
                                           EnergyZone::en1Secondary, EnergyZone::sprint, EnergyZone::recovery};
    std::vector<EnergyZone> gathered;
    for (size_t i = 0; i < mix.size(); ++i)
        gathered.insert(gathered.end(), size_t(mix[i]), order[i]);
    std::vector<EnergyZone> out = interleaveHardEasy(gathered);
    // A week has at most seven days; anything longer is padded only that far.
    const size_t wanted = size_t(std::clamp<qint64>(count, 0, 7));
    if (out.size() > wanted)
        out.resize(wanted);
    while (out.size() < wanted)
        out.push_back(EnergyZone::en1Secondary);
    return out;
}

// Lays out one week's days with zones and provisional yards. build() later replaces the weekly
// target and the yards of each training day, once recovery weeks and the ramp are known.
PlannedWeek planWeek(qint64 number, const QDateTime& start, SeasonPhase phase, const SeasonSetup& setup)
{
    const GregorianCalendar& calendar = sharedGregorianCalendar();
    const qint64 weekly = saturatingFromDouble(volumeFactor(phase) * double(setup.peakWeeklyYards));
    const qint64 practiceDayCount = qint64(setup.practiceDays.size());
    const std::vector<EnergyZone> zones = zoneSequence(phase, practiceDayCount);
    size_t nextZone = 0;

    PlannedWeek week;
    week.weekNumber = number;
    week.startDate = start;
    week.phase = phase;
    week.targetWeeklyYards = weekly;
    week.volumeMultiplier = 1.0;
    // Weeks run Monday to Sunday, but a season that starts or ends in the
    // middle of a week plans no day before its first or after its last.
    const QDate firstDay = calendar.day(setup.startDate);
    const QDate lastDay = calendar.day(setup.endDate);
    for (qint64 i = 0; i < 7; ++i) {
        const auto date = addDays(start, i);
        if (!date)
            continue;
        const QDate on = calendar.day(*date);
        // Skipped days are left out of the list altogether, so a week with fewer than 7 entries is
        // how build() recognises a partial week.
        if ((firstDay.isValid() && on < firstDay) || (lastDay.isValid() && on > lastDay))
            continue;
        PlannedDay day;
        day.date = *date;
        day.dayOfWeek = dayOfWeekFromRaw(weekdayNumber(*date)).value_or(DayOfWeek::monday);
        day.session = DaySession::single;
        const auto meet = std::find_if(setup.meets.begin(), setup.meets.end(), [&](const TrainingMeet& m) {
            return calendar.isDateInSameDay(m.date, *date);
        });
        // Order matters here: a meet wins over a blackout, and a blackout wins over a regular
        // practice day.
        if (meet != setup.meets.end()) {
            day.zone = EnergyZone::meet;
            day.meet = *meet;
        } else if (const auto blackout = DateBlackout::reasonOn(*date, setup.constraints.dateBlackouts)) {
            day.zone = EnergyZone::off;
            day.blackoutReason = blackout->reason.isEmpty() ? QStringLiteral("Day off") : blackout->reason;
        } else if (setup.practiceDays.count(day.dayOfWeek)) {
            // A zone is used up only by a day that really trains. A meet or blackout on a practice
            // day therefore pushes the sequence back, and the zones at its end go unused that
            // week.
            day.zone = nextZone < zones.size() ? zones[nextZone++] : EnergyZone::en1Secondary;
            day.targetYards = weekly / std::max<qint64>(practiceDayCount, 1);
        } else {
            day.zone = EnergyZone::off;
        }
        week.days.push_back(std::move(day));
    }
    return week;
}

// Cuts every fourth week in a row of the same building phase to 75 percent volume, so eight
// general prep weeks are lightened in weeks 4 and 8. Needs the weeks in season order.
std::vector<PlannedWeek> markRecoveryWeeks(std::vector<PlannedWeek> weeks)
{
    qint64 run = 0;
    for (size_t i = 0; i < weeks.size(); ++i) {
        const SeasonPhase phase = weeks[i].phase;
        if (phase != SeasonPhase::generalPrep && phase != SeasonPhase::speedEndurance) {
            // The count starts over when the phase changes, so a new phase gets three full weeks
            // before its first lighter one.
            run = 0;
        } else if (i == 0 || weeks[i - 1].phase != phase) {
            run = 1;
        } else {
            ++run;
            if (run % 4 == 0)
                weeks[i].volumeMultiplier = 0.75;
        }
    }
    return weeks;
}

// Returns one multiplier per week, spread linearly over each run of equal phases. Runs are found
// by phase alone, so neighbouring blocks that meet in the same phase share one ramp.
std::vector<double> volumeRamp(const std::vector<PlannedWeek>& weeks)
{
    std::vector<double> out(weeks.size(), 1.0);
    size_t runStart = 0;
    while (runStart < weeks.size()) {
        size_t runEnd = runStart;
        while (runEnd + 1 < weeks.size() && weeks[runEnd + 1].phase == weeks[runStart].phase)
            ++runEnd;
        const size_t n = runEnd - runStart + 1;
        const Ramp ramp = rampOf(weeks[runStart].phase);
        const double span = ramp.last - ramp.first;
        for (size_t k = 0; k < n; ++k) {
            // A single-week run takes the midpoint, which also avoids dividing by zero. A taper of
            // three weeks gets 0.85, 0.70 and 0.55; a taper of one week gets 0.70.
            const double t = n == 1 ? 0.5 : double(k) / double(n - 1);
            out[runStart + k] = ramp.first + span * t;
        }
        runStart = runEnd + 1;
    }
    return out;
}

// Softens a hard day that directly follows another hard day within the week; other spacing
// settings return the weeks unchanged.
std::vector<PlannedWeek> applyRestSpacing(std::vector<PlannedWeek> weeks, RestDaySpacing spacing)
{
    if (spacing != RestDaySpacing::noBackToBackHard && spacing != RestDaySpacing::both)
        return weeks;
    for (PlannedWeek& week : weeks) {
        bool previousHard = false;
        for (PlannedDay& day : week.days) {
            if (isHardZone(day.zone) && previousHard) {
                day.zone = EnergyZone::en1Secondary;
                // The softened day counts as easy, so the next hard day may stand: en3, en2, en2
                // becomes en3, en1Secondary, en2.
                previousHard = false;
            } else {
                previousHard = isHardZone(day.zone);
            }
        }
    }
    return weeks;
}

// Runs the whole pipeline and returns the plan together with the setup it was built from.
SeasonPlan build(const SeasonSetup& setup, const std::vector<MainSetTemplate>& customTemplates)
{
    const QList<QDateTime> starts = weekStarts(setup.startDate, setup.endDate);
    std::vector<QDateTime> championships;
    for (const TrainingMeet& meet : setup.meets) {
        if (meet.isChampionshipMeet)
            championships.push_back(meet.date);
    }
    const std::vector<SeasonPhase> weekPhases = phases(starts, setup.endDate, championships);

    std::vector<PlannedWeek> weeks;
    weeks.reserve(size_t(starts.size()));
    for (qsizetype i = 0; i < starts.size(); ++i)
        weeks.push_back(planWeek(i + 1, starts[i], weekPhases[size_t(i)], setup));
    weeks = markRecoveryWeeks(std::move(weeks));
    const std::vector<double> ramp = volumeRamp(weeks);

    const double peak = double(setup.peakWeeklyYards);
    for (size_t i = 0; i < weeks.size(); ++i) {
        PlannedWeek& week = weeks[i];
        const PhaseBounds bounds = PhaseBounds::suggested(week.phase, setup.peakWeeklyYards, setup.constraints.phaseBounds);
        // With a 40,000 yard peak, the fourth and last week of a speed endurance run gets 1.0 *
        // 40,000 * 1.0 * 0.75 = 30,000.
        const double product = ((volumeFactor(week.phase) * peak) * ramp[i]) * week.volumeMultiplier;
        week.targetWeeklyYards = std::min(saturatingFromDouble(product), setup.peakWeeklyYards);
        // A week the season starts or ends in plans the share of its
        // practice days that fall in the season.
        if (week.days.size() < 7 && !setup.practiceDays.empty()) {
            const qint64 scheduled = qint64(setup.practiceDays.size());
            const qint64 held = std::count_if(week.days.begin(), week.days.end(), [&](const PlannedDay& day) {
                return setup.practiceDays.count(day.dayOfWeek) > 0;
            });
            // Six scheduled days with two inside the season turn 30,000 into 30,000 / 6 * 2 =
            // 10,000. Dividing first keeps the intermediate value small, at the cost of a few
            // yards of rounding.
            week.targetWeeklyYards = week.targetWeeklyYards / scheduled * std::min(held, scheduled);
        }
        const qint64 n = std::count_if(week.days.begin(), week.days.end(), isTrainingDay);
        // A week with only meets and days off has nothing to share out, and the division below
        // needs a non-zero count.
        if (n == 0)
            continue;
        // Yards of days lost to meets or blackouts move to the remaining training days, up to the
        // daily maximum. With 30,000 over 4 days and a maximum of 6,000, each day gets 6,000
        // rather than 7,500, while the weekly target stays at 30,000.
        const qint64 perDay = std::min(week.targetWeeklyYards / n, bounds.maxDailyYards);
        for (PlannedDay& day : week.days) {
            if (isTrainingDay(day))
                day.targetYards = perDay;
        }
    }

    // Spacing hard days changes zones, so it comes before any practice is
    // made: a practice always matches the zone its day ends up with.
    weeks = applyRestSpacing(std::move(weeks), setup.constraints.restSpacing);

    const std::vector<TrainingGroup> groups = setup.poolSetup.groupsInUse();
    for (PlannedWeek& week : weeks) {
        const PhaseBounds bounds = PhaseBounds::suggested(week.phase, setup.peakWeeklyYards, setup.constraints.phaseBounds);
        // The upper bound is applied last, so it wins even if the configured minimum is larger
        // than the maximum.
        const qint64 minutes =
            std::min(std::max(bounds.minPracticeMinutes, setup.defaultPracticeMinutes), bounds.maxPracticeMinutes);
        for (PlannedDay& day : week.days) {
            if (!isTrainingDay(day))
                continue;
            PracticeRequest request;
            request.date = day.date;
            request.level = setup.level;
            request.targetYards = day.targetYards;
            request.durationMinutes = minutes;
            request.instructionalTimeMinutes = setup.defaultInstructionalTimeMinutes;
            request.intervalOffsetSeconds = 0;
            request.poolSetup = setup.poolSetup;
            // Checked per day, since a piece of equipment can be blacked out on some dates only.
            for (const auto& item : EnumTraits<EquipmentItem>::cases) {
                if (!EquipmentBlackout::isAvailable(item.value, day.date, setup.constraints.equipmentBlackouts))
                    request.unavailableEquipment.insert(item.value);
            }
            request.energyZone = day.zone;
            request.variationSeed = 0;
            request.customTemplates = customTemplates;
            // A split day gets one practice per group in use, with the same zone, yards and
            // minutes and only the focus differing. If no group is in use, it falls back to one
            // shared practice, so each training day receives either form but not both.
            if (setup.groupSplitDays.count(day.dayOfWeek) && !groups.empty()) {
                std::map<TrainingGroup, Practice> grouped;
                for (TrainingGroup group : groups) {
                    request.focus = focusForGroup(group);
                    grouped[group] = PracticeGenerator::generate(request);
                }
                day.groupedPractices = std::move(grouped);
            } else {
                request.focus = focusForZone(day.zone);
                day.practice = PracticeGenerator::generate(request);
            }
        }
    }

    SeasonPlan plan;
    plan.setup = setup;
    plan.weeks = std::move(weeks);
    return plan;
}

} // namespace qvl::SeasonPlanBuilder
