// Swims against a yardstick: cuts made, cuts made at one meet, seed against
// time swum, and best times with the previous best and the standard.

#include "reports/builders/standards_reports.h"

#include "analysis/athlete_ages.h"
#include "analysis/best_time.h"
#include "analysis/entry_time.h"
#include "analysis/personal_bests.h"
#include "analysis/relay_seed.h"
#include "model/course_conversion.h"
#include "model/dates.h"
#include "model/json_coding.h"
#include "model/meet_event.h"
#include "model/round_titles.h"
#include "model/swim_time.h"
#include "model/text_fields.h"
#include "model/time_standard_set.h"
#include "reports/builders/report_scoring.h"
#include "reports/catalog/report_catalog.h"

#include <QSet>

#include <algorithm>
#include <map>

namespace qvl {

namespace standards_reports {
namespace {

// These separators differ in width on purpose of use: kDot, with one space each side, joins parts
// of a subtitle or fact line, while kCountDot, with two, sets a count or fact list off from the
// heading text before it. kDash stands in for a missing value in the best-times report.
const QString kDot = QStringLiteral(" \u00B7 ");
const QString kCountDot = QStringLiteral("  \u00B7  ");
const QString kDash = QStringLiteral("\u2014");

// The set the context names; null when it names none or no set has its id.
const TimeStandardSet* chosenStandardSet(const ReportContext& context)
{
    // Both the missing id and the unknown id end in null, so callers need a single check before
    // they dereference the set. The pointer refers into context.db.standards and stays valid only
    // while that list is left alone.
    if (!context.standardSetID)
        return nullptr;
    for (const TimeStandardSet& set : context.db.standards)
        if (set.id == *context.standardSetID)
            return &set;
    return nullptr;
}

// A time as shown: "NT" without one, a decimal comma where the user's
// setting asks for one.
QString timeText(double seconds)
{
    return displaySwimTime(seconds);
}

// "%.2f" with the same decimal mark as the shown times.
QString gapText(double seconds)
{
    // A negative input keeps the minus that the formatting gives it, which the seed report relies
    // on for swims under seed. Callers that write their own sign pass a positive difference
    // instead.
    QString text = fixedNumberText(seconds, 2);
    if (usesDecimalComma())
        text.replace(QLatin1Char('.'), QLatin1Char(','));
    return text;
}

// "%+.1f" / "%+.2f": the sign always written, the point always a point.
QString signedNumberText(double value, int decimals)
{
    const QString text = fixedNumberText(value, decimals);
    // Only a leading minus is looked for, so zero is written with a plus: 0 with one decimal
    // becomes "+0.0".
    return text.startsWith(QLatin1Char('-')) ? text : QLatin1Char('+') + text;
}

QString courseLetter(Course course)
{
    return rawValue(course);
}

QString plural(qint64 n, const QString& word)
{
    // Each count but 1 takes an "s", zero included: 1 gives "1 cut", 0 gives "0 cuts". The word
    // passed in must therefore form its plural with a bare "s".
    return QString::number(n) + QLatin1Char(' ') + word + (n == 1 ? QString() : QStringLiteral("s"));
}

ReportCell spanCell(const QString& cssClass, const QString& text)
{
    // The text is escaped because set and designator names may hold characters that mean something
    // in HTML. The class name goes in as it stands, so pass a fixed literal there and not user
    // data.
    return ReportCell::html(QStringLiteral("<span class=\"") + cssClass + QStringLiteral("\">") + escapedHtml(text)
                            + QStringLiteral("</span>"));
}

// A standard row's age band holds the age: a low age below 1 has no lower
// bound and a high age of 99 or more no upper bound.
bool rowHoldsAge(const StandardRow& row, qint64 age)
{
    // Both ends are inclusive. A row stored as 0 to 10 holds ages 0 through 10, and one stored as
    // 15 to 99 is widened to 15 through 999, so an age of 104 still falls inside it.
    const qint64 low = row.lowAge < 1 ? 0 : row.lowAge;
    const qint64 high = row.highAge >= 99 ? 999 : row.highAge;
    return low <= age && age <= high;
}

// The faster-than cut of a row at a designator position in a course; 0 when
// the row has no list for the course, the list is too short, or the time is
// not above 0.
double fasterCut(const StandardRow& row, Course course, qint64 position)
{
    // The course's enum value is used directly as the index into the row's lists, so the order of
    // the Course values and the order of row.faster have to stay in step.
    const size_t c = size_t(course);
    if (position < 0 || c >= row.faster.size())
        return 0;
    const double cut = row.faster[c][size_t(position)];
    // Zero and below collapse to 0, which the callers read as "no cut here". They must test for a
    // cut above 0 before comparing, since a 3% margin on 0 would mean nothing.
    return cut > 0 ? cut : 0;
}

// The row's faster-than cuts above 0 in a course among the first `columns`
// designator positions, in position order: a walk over the times the row
// holds rather than over every column of a wide set.
std::vector<std::pair<qint64, double>> positiveCuts(const StandardRow& row, Course course, qint64 columns)
{
    std::vector<std::pair<qint64, double>> out;
    const size_t c = size_t(course);
    if (c >= row.faster.size())
        return out;
    // Stopping at the first column past the limit, rather than skipping it, counts on times()
    // running in rising column order. The same order lets cutsAchievedReport treat the first match
    // as the best cut made and the last element as the slowest.
    for (const auto& [column, seconds] : row.faster[c].times()) {
        if (qint64(column) >= columns)
            break;
        if (seconds > 0)
            out.emplace_back(qint64(column), seconds);
    }
    return out;
}

// The swim-search rules these reports share: the context's dates and
// exhibition switch, lead-off legs by the database's preference, never a
// later relay leg, any meet type, age and round.
BestTimeOptions reportSearchOptions(const ReportContext& context)
{
    // Both reports that search for best times build their options here, so a change to these rules
    // moves cutsAchievedReport and bestTimesAthleteReport together. The two reports about a single
    // meet filter swims with their own conditions.
    BestTimeOptions options;
    options.since = context.since;
    options.until = context.until;
    options.includeRelayLeadOff = context.db.preferences.useRelayLeadOffSplits;
    options.includeNonLeadOff = false;
    options.includeExhibition = context.includeExhibition;
    options.lowAge = 0;
    options.highAge = 109;
    return options;
}

// The athlete's fastest swim in the course that the options accept for the
// row's event and that was swum at an age inside the row's band (the age at
// the swim; the athlete's stored age when the swim tells none); of equal
// times the first in the athlete's group. Null when none.
const SwimResult* fastestSwimAtRowAge(const SharedList<SwimResult>* swims, const StandardRow& row, Course course,
                                      const Athlete& athlete, const DatabaseIndex& index,
                                      const BestTimeOptions& options)
{
    if (!swims)
        return nullptr;
    const SwimResult* fastest = nullptr;
    for (const SwimResult& swim : *swims) {
        // Course is compared here because the accepts call is given only stroke, distance and
        // index; without this test, times from different courses would compete with one another.
        if (swim.course != course || !options.accepts(swim, row.stroke, row.distance, index))
            continue;
        // The time test comes before the age test, so the age at the swim is worked out only for
        // swims that could still win. A swim that is faster but outside the band never becomes
        // fastest, so it cannot hide a slower one inside it. Requiring strictly less keeps the
        // earlier swim on a tie.
        if (fastest && !(swim.time < fastest->time))
            continue;
        const qint64 age = ageAtSwim(&athlete, swim, index.meet(swim.meetID)).value_or(athlete.age);
        if (rowHoldsAge(row, age))
            fastest = &swim;
    }
    return fastest;
}

QString meetDateText(const Meet* meet)
{
    // The date shown is the first day of the meet, even for a swim on a later day. A swim whose
    // meet is not in the index gets an empty cell.
    return meet ? sharedSlashDateFormatter().string(meet->startDate) : QString();
}

// ---------------------------------------------------------------------------
// Cuts achieved

struct CutsBlock {
    // Filled last, because it carries the number of cuts and that is known only once the athlete's
    // rows are complete.
    QString heading;
    std::vector<std::vector<ReportCell>> rows;
};

} // namespace
} // namespace standards_reports

// Works gender by gender: for each athlete it pairs the matching standard rows with each course,
// finds the best swim and sorts it into made, close or neither. Made cuts go to the athlete's
// block. Near misses collect in one list across both genders and are printed as a single table at
// the end.
HTMLReport cutsAchievedReport(const ReportContext& context)
{
    const TimeStandardSet* set = standards_reports::chosenStandardSet(context);
    // Everything below dereferences the set, so a missing one ends the report here with a prompt
    // in place of the subtitle.
    if (!set)
        return HTMLReport(QStringLiteral("Cuts Achieved"), QStringLiteral("Choose a time-standard set"));

    const qint64 designatorCount = qint64(set->designators.size());
    std::optional<qint64> chosen;
    // An index outside the set's designators is ignored, and the report then behaves as if none
    // had been chosen: it looks at the whole ladder of cuts and adds the next-cut column. Past
    // this test, chosen can index set->designators directly.
    if (context.designatorIndex && *context.designatorIndex >= 0 && *context.designatorIndex < designatorCount)
        chosen = *context.designatorIndex;

    QString title = QStringLiteral("Cuts Achieved \u2014 ") + set->name;
    if (chosen)
        title += QStringLiteral(" (") + set->designators[size_t(*chosen)].code + QLatin1Char(')');
    std::vector<Course> courses;
    if (context.course)
        courses = {*context.course};
    else
        courses = {Course::scy, Course::scm, Course::lcm};
    QStringList subtitle;
    if (const Team* team = context.team(); team && !team->name.isEmpty())
        subtitle << team->name;
    subtitle << (courses.size() == 1 ? reportCourseWord(courses.front()) : QStringLiteral("All courses"));
    if (context.since)
        subtitle << QStringLiteral("since ") + sharedSlashDateFormatter().string(*context.since);
    HTMLReport report(title, subtitle.join(standards_reports::kDot));

    const BestTimeOptions options = standards_reports::reportSearchOptions(context);
    std::vector<Gender> genders;
    if (context.gender)
        genders = {*context.gender};
    else
        genders = {Gender::female, Gender::male};
    const QList<Athlete> athletes = context.athletes();
    // Declared outside the gender loop so that near misses outlive the per-athlete blocks. An
    // athlete who made no cut has no block but can still appear in the closing table.
    std::vector<std::vector<ReportCell>> closeRows;

    for (Gender gender : genders) {
        // Counted by code while the rows are built, then read back in designator order for the
        // summary line, since the map itself would order the codes alphabetically.
        std::map<QString, qint64> countByCode;
        qint64 athleteCount = 0;
        qint64 lineCount = 0;
        std::vector<standards_reports::CutsBlock> blocks;
        for (const Athlete& athlete : athletes) {
            if (athlete.gender != gender)
                continue;
            // A chosen meet decides one age for every swim, as its
            // qualifying times go by; without one each swim is held to the
            // cuts of the age it was swum at.
            const bool oneAge = context.meet() != nullptr;
            // Used only when a meet is chosen, where it picks the one age band whose rows apply.
            // Without a meet the rows of all bands stay in, and fastestSwimAtRowAge does the age
            // test for each swim.
            const qint64 age = context.age(athlete);
            StandardRows rows;
            // Without a meet, one event can yield several lines, one for each band the athlete
            // swam in. With bands 11-12 and 13-14, a cut made at 12 and another made at 13 both
            // count, each held to its own row.
            for (const StandardRow& row : set->rows)
                if (row.gender == gender && !row.isRelay && (!oneAge || standards_reports::rowHoldsAge(row, age)))
                    rows.push_back(row);
            sortStandardRowsByEvent(rows);
            const SharedList<SwimResult>* swims = detail::athleteSwims(athlete.id, context.index);

            standards_reports::CutsBlock block;
            for (const StandardRow& row : rows) {
                const QString event = eventShortName(row.stroke, row.distance, false);
                for (Course course : courses) {
                    // In the one-age case the rows are already limited to the athlete's band, so
                    // the fastest accepted swim is enough, whatever age it was swum at. Otherwise
                    // the age at the swim has to match the row, or a time swum at 14 could be
                    // credited with a 12-year-old's cut.
                    const SwimResult* best = oneAge
                        ? detail::fastestAcceptedSwim(swims, row.stroke, row.distance, course, context.index, options)
                        : standards_reports::fastestSwimAtRowAge(swims, row, course, athlete, context.index, options);
                    if (!best)
                        continue;
                    const double time = best->time;
                    // At most one of made and close is set. nextCut accompanies made, and only
                    // when no single designator was chosen.
                    std::optional<qint64> made;
                    std::optional<qint64> close;
                    std::optional<std::pair<qint64, double>> nextCut;
                    if (chosen) {
                        const double cut = standards_reports::fasterCut(row, course, *chosen);
                        // A time equal to the cut makes it. The near-miss branch reaches 3% above:
                        // for a cut of 60.00, a swim of 60.00 is made, 61.50 is close because the
                        // limit is 61.80, and 62.00 is neither.
                        if (cut > 0 && time <= cut)
                            made = *chosen;
                        else if (cut > 0 && time <= cut * 1.03)
                            close = *chosen;
                    } else {
                        const auto cuts = standards_reports::positiveCuts(row, course, designatorCount);
                        // The cuts are expected to run from fastest to slowest, so the first one
                        // the time meets is the hardest one made. With cuts of 55.00 at position 0
                        // and 58.00 at position 2, a 56.00 fails the first and meets the second:
                        // made is 2, and the next cut is the 55.00. Positions without a time are
                        // absent from the list, so the step back never lands on an empty column.
                        const auto met = std::find_if(cuts.begin(), cuts.end(),
                                                      [time](const auto& cut) { return time <= cut.second; });
                        if (met != cuts.end()) {
                            made = met->first;
                            // The next cut to aim for: the nearest faster
                            // one before it.
                            if (met != cuts.begin())
                                nextCut = *std::prev(met);
                        }
                        // Only the slowest cut the row has for the course is
                        // worth a near miss; faster ones are further away.
                        if (!made && !cuts.empty() && time <= cuts.back().second * 1.03)
                            close = cuts.back().first;
                    }
                    if (made) {
                        const Designator& designator = set->designators[size_t(*made)];
                        // Read again from the row by position, because made may come from either
                        // branch above. It cannot be 0 here, as both branches accept only cuts
                        // above 0.
                        const double cut = standards_reports::fasterCut(row, course, *made);
                        QString next;
                        if (nextCut) {
                            // The search had already passed over this cut because the time was
                            // slower, so the gap is above 0 and the minus sign is written by hand.
                            // A 56.00 against a next cut of 55.00 shows a gap of 1.00 to drop.
                            const auto [q, faster] = *nextCut;
                            next = set->designators[size_t(q)].code + QLatin1Char(' ') +
                                   standards_reports::timeText(faster) + QStringLiteral(" (\u2212") +
                                   standards_reports::gapText(time - faster) + QLatin1Char(')');
                        }
                        const Meet* meet = context.index.meet(best->meetID);
                        // The cells follow the order of the table headers below. A meet absent
                        // from the index leaves both the meet and the date cell empty, but the cut
                        // is still listed and counted.
                        block.rows.push_back({event, relayCourseText(course),
                                              standards_reports::spanCell(QStringLiteral("best"),
                                                                          standards_reports::timeText(time) +
                                                                              standards_reports::courseLetter(course)),
                                              standards_reports::spanCell(QStringLiteral("tag"), designator.code),
                                              standards_reports::timeText(cut), meet ? meet->name : QString(),
                                              standards_reports::meetDateText(meet), next});
                        countByCode[designator.code] += 1;
                        ++lineCount;
                    } else if (close) {
                        const double cut = standards_reports::fasterCut(row, course, *close);
                        // The plus sign is fixed because a close swim is by definition slower than
                        // its cut: 61.50 against 60.00 reads "+1.50". The athlete's name is part
                        // of the row, as this table mixes all athletes under one heading.
                        closeRows.push_back({athlete.displayName(context.db.preferences.nameCase), event, relayCourseText(course),
                                             standards_reports::timeText(time), set->designators[size_t(*close)].code,
                                             standards_reports::timeText(cut),
                                             QLatin1Char('+') + standards_reports::gapText(time - cut)});
                    }
                }
            }
            // Athletes without a made cut get no heading and are left out of the athlete count.
            // Their near misses are already in closeRows and are not lost by skipping.
            if (block.rows.empty())
                continue;
            ++athleteCount;
            block.heading = athlete.displayName(context.db.preferences.nameCase) + standards_reports::kCountDot +
                            standards_reports::plural(qint64(block.rows.size()), QStringLiteral("cut"));
            blocks.push_back(std::move(block));
        }
        // A gender with no cuts prints nothing at all, not even a line with zeros.
        if (blocks.empty())
            continue;

        const QString word = genderWord(gender, context.db.preferences.genderDesignation);
        report.addHeading2(word);
        for (standards_reports::CutsBlock& block : blocks) {
            report.addHeading3(block.heading);
            // With a chosen designator there is no next cut to show, so the last header is blank
            // and its cells are empty. The column itself stays, which keeps headers, alignments
            // and rows at eight entries; a new column has to be added to all of them.
            report.addTable({QStringLiteral("Event"), QStringLiteral("Course"), QStringLiteral("Best"),
                             QStringLiteral("Cut"), QStringLiteral("Cut time"), QStringLiteral("Meet"),
                             QStringLiteral("Date"), chosen ? QString() : QStringLiteral("Next cut (gap)")},
                            std::move(block.rows),
                            {QStringLiteral("l"), QStringLiteral("c"), QStringLiteral("r"), QStringLiteral("c"),
                             QStringLiteral("r"), QStringLiteral("l"), QStringLiteral("l"), QStringLiteral("l")},
                            QStringLiteral("compact"), std::nullopt,
                            QStringList{QStringLiteral("Event"), QStringLiteral("Course"), QStringLiteral("Best"),
                                        QStringLiteral("Cut"), QStringLiteral("Cut time"), QStringLiteral("Meet"),
                                        QStringLiteral("Date"), QStringLiteral("Next cut")});
        }
        QStringList summary;
        // Walking the set's designators, not the map, gives the summary the order of the standard
        // set. Codes that nobody made are dropped.
        for (const Designator& designator : set->designators) {
            const auto found = countByCode.find(designator.code);
            if (found != countByCode.end() && found->second > 0)
                summary << QString::number(found->second) + QLatin1Char(' ') + designator.code;
        }
        QString line = word + QStringLiteral(" \u2014 ") +
                       standards_reports::plural(athleteCount, QStringLiteral("athlete")) + QStringLiteral(", ") +
                       standards_reports::plural(lineCount, QStringLiteral("cut"));
        if (!summary.isEmpty())
            line += QStringLiteral(" (") + summary.join(QStringLiteral(", ")) + QLatin1Char(')');
        report.addParagraph(line, QStringLiteral("muted"));
    }

    // The table of near misses needs both rows to show and the "Close" switch. The rows are
    // gathered either way, so the switch affects the output only.
    if (!closeRows.empty() && context.columnOn(QStringLiteral("Close"))) {
        report.addHeading2(QStringLiteral("Within 3% of a cut"));
        const QStringList headers{QStringLiteral("Athlete"), QStringLiteral("Event"), QStringLiteral("Course"),
                                  QStringLiteral("Best"),    QStringLiteral("Cut"),   QStringLiteral("Cut time"),
                                  QStringLiteral("Gap")};
        report.addTable(headers, std::move(closeRows),
                        {QStringLiteral("l"), QStringLiteral("l"), QStringLiteral("c"), QStringLiteral("r"),
                         QStringLiteral("c"), QStringLiteral("r"), QStringLiteral("r")},
                        QStringLiteral("compact"), std::nullopt, headers);
    }
    return report;
}

// ---------------------------------------------------------------------------
// Standards achieved at a meet

namespace standards_reports {
namespace {

// One swim that made a cut, with its sort keys beside its finished cells. The athlete's name is
// held apart from the cells because the cells are moved into the table while the name is still
// needed for the closing count.
struct CutRecord {
    QString code;
    // Index of the code within the set's designators, used to look up the cut time and to order
    // records.
    qint64 position = 0;
    QList<uint> nameKey;
    // Stroke first, then distance, folded into one number by standardsAtMeetReport so that events
    // sort with a single comparison.
    qint64 eventKey = 0;
    QString athleteName;
    std::vector<ReportCell> cells;
};

bool nameThenEvent(const CutRecord& a, const CutRecord& b)
{
    // Unequal name keys settle the order alone; the event decides only when the keys are
    // identical. Any replacement has to stay a strict ordering, because std::stable_sort is called
    // with it.
    if (a.nameKey != b.nameKey)
        return std::lexicographical_compare(a.nameKey.cbegin(), a.nameKey.cend(), b.nameKey.cbegin(),
                                            b.nameKey.cend());
    return a.eventKey < b.eventKey;
}

// The cut a swim is shown against: the designator's faster-than time in the
// first row of the athlete's gender, the event and the age band; 0 when the
// row, the course or the position has none.
double shownCutTime(const TimeStandardSet& set, Gender gender, const SwimResult& swim, qint64 age, qint64 position)
{
    // The first row that fits decides, even if it has no time for this course or position. A later
    // row for the same event and age is not tried, so the order of rows in the set matters where
    // bands overlap.
    for (const StandardRow& row : set.rows)
        if (row.gender == gender && row.stroke == swim.stroke && row.distance == swim.distance && !row.isRelay
            && rowHoldsAge(row, age))
            return fasterCut(row, swim.course, position);
    return 0;
}

// No earlier meet saw the athlete at or under the threshold in this event and
// course. Swims of the same meet, or of meets the index lacks, are never
// earlier; exhibition swims and relay legs of either kind count.
bool isFirstTimeAtCut(const SwimResult& swim, const Meet& meet, double threshold, const ReportContext& context)
{
    // The swim must carry an athlete id, since it is dereferenced without a test. The caller gets
    // here only after context.athlete has found the swimmer for that id.
    const SharedList<SwimResult>* swims = detail::athleteSwims(*swim.athleteID, context.index);
    if (!swims)
        return true;
    for (const SwimResult& other : *swims) {
        if (other.id == swim.id || other.stroke != swim.stroke || other.distance != swim.distance
            || other.course != swim.course || other.isRelay || !(other.time > 0)
            || other.status != ResultStatus::ok)
            continue;
        const Meet* otherMeet = context.index.meet(other.meetID);
        // Meets are compared by start date and must be strictly earlier. A second meet that began
        // on the same day does not count, and a preliminary and a final at the same meet can both
        // be marked as new.
        if (!otherMeet || !(otherMeet->startDate < meet.startDate))
            continue;
        // One earlier swim at or under the threshold is enough to answer no. With a threshold of
        // 58.00, an earlier 58.00 already rules it out, while an earlier 58.01 does not.
        if (other.time <= threshold)
            return false;
    }
    return true;
}

} // namespace
} // namespace standards_reports

// Turns every individual swim at the meet that reached a cut into a CutRecord, then prints the
// records as one table by athlete or as one table per designator. An athlete who makes a cut in
// both the preliminary and the final has two records, as nothing is reduced to a best time.
HTMLReport standardsAtMeetReport(const ReportContext& context)
{
    const Meet* meet = context.meet();
    if (!meet)
        return HTMLReport(QStringLiteral("Standards Achieved"), QStringLiteral("No meet selected"));
    const QString title = QStringLiteral("Standards Achieved \u2014 ") + meet->name;
    const TimeStandardSet* set = standards_reports::chosenStandardSet(context);
    if (!set)
        return HTMLReport(title, QStringLiteral("Choose a time-standard set"));
    QString subtitle = set->name + standards_reports::kDot + dateRangeText(meet->startDate, meet->endDate);
    const QString filters = context.filterDescription();
    if (!filters.isEmpty())
        subtitle += standards_reports::kDot + filters;
    HTMLReport report(title, subtitle);

    std::vector<standards_reports::CutRecord> records;
    for (const SwimResult& swim : context.index.resultsByMeet.value(meet->id)) {
        if (swim.isRelay || !(swim.time > 0) || swim.status != ResultStatus::ok || swim.isDiving()
            || swim.legType == LegType::nonLeadOff)
            continue;
        const Athlete* athlete = context.athlete(swim.athleteID);
        if (!athlete || !context.athletePassesFilters(*athlete))
            continue;
        // The age stored with the swim wins; otherwise the age on the meet's
        // age-up day.
        const qint64 age = swim.ageAtMeet >= 1 ? swim.ageAtMeet : context.age(*athlete);
        // This call decides whether a cut was made; the lookups after it only find what to
        // display. An empty code means no cut and drops the swim.
        const QString code = achievedDesignator(*set, swim.time, swim.course, athlete->gender, swim.stroke,
                                                swim.distance, false, age)
                                 .value_or(QString());
        if (code.isEmpty())
            continue;
        qint64 position = 0;
        // Translates the code back into a position, taking the first designator with that code,
        // because the cut times in a row are stored by position.
        for (size_t i = 0; i < set->designators.size(); ++i)
            if (set->designators[i].code == code) {
                position = qint64(i);
                break;
            }
        const double cut = standards_reports::shownCutTime(*set, athlete->gender, swim, age, position);
        // When no cut time can be shown, the swim's own time becomes the threshold, and "first
        // time" then means that no earlier meet saw the athlete swim this fast or faster. Passing
        // 0 instead would mark every such swim as new.
        const bool isNew = standards_reports::isFirstTimeAtCut(swim, *meet, cut > 0 ? cut : swim.time, context);
        const Team* team = context.index.team(resultTeamID(swim, context));

        standards_reports::CutRecord record;
        record.code = code;
        record.position = position;
        record.nameKey = rosterSortKey(*athlete);
        // Adding 1 to the stroke keeps the first stroke's keys above 10000, and the factor keeps
        // strokes apart as long as distances stay under 10000. A stroke value of 2 over 200 gives
        // 30200, which sorts after any distance of stroke value 1.
        record.eventKey = 10000 * (qint64(swim.stroke) + 1) + swim.distance;
        record.athleteName = athlete->displayName(context.db.preferences.nameCase);
        // Nine cells in the order of the headers and alignments defined after the loop. Time and
        // cut stay separate cells, and a cut of 0 is left blank instead of being shown as a time.
        record.cells = {record.athleteName,
                        QString::number(age),
                        team ? team->code : QString(),
                        eventShortName(swim.stroke, swim.distance, false),
                        roundPluralTitle(swim.round),
                        standards_reports::timeText(swim.time) + standards_reports::courseLetter(swim.course),
                        standards_reports::spanCell(QStringLiteral("tag"), code),
                        cut > 0 ? standards_reports::timeText(cut) : QString(),
                        isNew ? ReportCell::html(QStringLiteral("<span class=\"best\">NEW</span>")) : ReportCell()};
        records.push_back(std::move(record));
    }

    const QStringList headers{QStringLiteral("Athlete"), QStringLiteral("Age"),      QStringLiteral("Team"),
                              QStringLiteral("Event"),   QStringLiteral("Round"),    QStringLiteral("Time"),
                              QStringLiteral("Cut"),     QStringLiteral("Cut time"), QStringLiteral("First time")};
    const QStringList align{QStringLiteral("l"), QStringLiteral("r"), QStringLiteral("l"),
                            QStringLiteral("l"), QStringLiteral("l"), QStringLiteral("r"),
                            QStringLiteral("c"), QStringLiteral("r"), QStringLiteral("c")};
    // Takes its list by value because it empties the cells of each record. Both callers hand it a
    // copy, which leaves the records themselves whole for the summary at the end.
    const auto addRecordTable = [&](std::vector<standards_reports::CutRecord> shown) {
        std::vector<std::vector<ReportCell>> rows;
        for (standards_reports::CutRecord& record : shown)
            rows.push_back(std::move(record.cells));
        report.addTable(headers, std::move(rows), align, QStringLiteral("compact"), std::nullopt, headers);
    };

    // The switch must be present and on; an absent entry means grouping by designator. Note that
    // the "Summary" switch in seedVsSwumReport has the opposite default.
    const auto byAthlete = context.columnState.find(QStringLiteral("By athlete"));
    if (byAthlete != context.columnState.end() && byAthlete->second) {
        std::vector<standards_reports::CutRecord> all = records;
        std::stable_sort(all.begin(), all.end(), standards_reports::nameThenEvent);
        addRecordTable(std::move(all));
    } else {
        // Sections follow the order of the set's designators, and those that nobody reached are
        // skipped. A swim appears only under the one code it was given, not also under the slower
        // cuts it beats.
        for (const Designator& designator : set->designators) {
            std::vector<standards_reports::CutRecord> shown;
            for (const standards_reports::CutRecord& record : records)
                if (record.code == designator.code)
                    shown.push_back(record);
            if (shown.empty())
                continue;
            std::stable_sort(shown.begin(), shown.end(),
                             [](const standards_reports::CutRecord& a, const standards_reports::CutRecord& b) {
                                 if (a.position != b.position)
                                     return a.position < b.position;
                                 return standards_reports::nameThenEvent(a, b);
                             });
            QString heading = designator.code;
            if (!designator.description.isEmpty())
                heading += QStringLiteral(" \u2014 ") + designator.description;
            heading +=
                standards_reports::kCountDot + standards_reports::plural(qint64(shown.size()), QStringLiteral("swim"));
            report.addHeading3(heading);
            addRecordTable(std::move(shown));
        }
    }

    if (records.empty()) {
        report.addParagraph(QStringLiteral("No swim at this meet made a cut of ") + set->name + QLatin1Char('.'),
                            QString());
    } else {
        // A set of names counts an athlete once however many cuts were made: three records under
        // one name add three swims and one athlete to the note.
        QSet<QString> names;
        for (const standards_reports::CutRecord& record : records)
            names.insert(record.athleteName);
        report.addNote(QString::number(records.size()) + QStringLiteral(" swims \u00B7 ")
                       + QString::number(names.size())
                       + QStringLiteral(" athletes \u00B7 NEW = first time the athlete made this cut in the event"));
    }
    return report;
}

// ---------------------------------------------------------------------------
// Seed vs swum

namespace standards_reports {
namespace {

// Plain values gathered from one swim, so that rows can be sorted before any cell text is built
// and the totals can be taken from the same numbers.
struct SeedRow {
    QString name;
    QString event;
    // A value below 1 means the swim has no event number, and the "#" prefix is then left out.
    qint64 num = 0;
    QString round;
    double seed = 0; // in the course swum; 0: none
    double swum = 0;
    Course course = Course::scy;
};

const MeetEvent* indexedEvent(const ReportContext& context, const std::optional<QUuid>& id)
{
    if (!id)
        return nullptr;
    // Returns a pointer into the index, not a copy, and null for an id the index does not know.
    // Callers treat that the same as an entry without an event.
    const auto found = context.index.events.constFind(*id);
    return found == context.index.events.constEnd() ? nullptr : &*found;
}

// The seed a swim was entered with, in the course it was swum: the seed
// stored with the swim as it stands; else the time of the first matching
// entry, converted when the entry's course differs.
double seedOfSwim(const SwimResult& swim, const Meet& meet, const ReportContext& context)
{
    // A stored seed ends the search at once, without conversion, so entries are consulted only for
    // swims that have none.
    const double stored = swim.seedTime.value_or(0);
    if (stored > 0)
        return stored;
    for (const MeetEntry& entry : context.index.entriesByMeet.value(meet.id)) {
        const MeetEvent* event = indexedEvent(context, entry.eventID);
        // The entry is matched by what the event is, namely stroke, distance and relay or not,
        // rather than by event number. An entry whose event cannot be found is passed over.
        if (!event || event->stroke != swim.stroke || event->distance != swim.distance
            || event->isRelay != swim.isRelay)
            continue;
        // A relay is identified by team and letter, so a team's A and B relays keep their own
        // seeds. An individual swim needs an entry for the same athlete that is not a relay entry.
        if (swim.isRelay ? !(entry.isRelay && entry.teamID == swim.teamID && entry.relayLetter == swim.relayLetter)
                         : (entry.isRelay || entry.athleteID != swim.athleteID))
            continue;
        double seed = 0;
        // The meet's course is the starting assumption. A relay seed keeps it, while the
        // individual branches replace it with the course their time belongs to.
        Course course = meet.course();
        if (event->isRelay) {
            seed = relaySeedTime(entry, *event, meet, context.db, context.index);
        } else if (const Athlete* athlete = context.athlete(entry.athleteID)) {
            const EntryTime entered = entryTime(*athlete, *event, meet, &entry, context.db, context.index);
            seed = entered.time;
            course = entered.course;
        } else {
            // Reached when the entry's athlete cannot be found. Only the time typed into the entry
            // itself is left to use, and with none the seed stays 0.
            seed = entry.customTime.value_or(0);
            course = entry.customCourse.value_or(meet.course());
        }
        // Conversion is skipped for a seed of 0, which means "none" and must stay 0, and for a
        // seed already in the swim's course.
        if (seed > 0 && course != swim.course)
            seed = convertSwimTime(seed, course, swim.course, swim.stroke, swim.distance, swim.isRelay, swim.gender,
                                   context.db.preferences)
                       .time;
        // The first matching entry settles the matter even when it yields 0; later entries for the
        // same event are not tried.
        return seed;
    }
    return 0;
}

bool swimCountsAgainstSeed(const SwimResult& swim, const ReportContext& context)
{
    if (!(swim.time > 0) || swim.status != ResultStatus::ok || swim.isDiving()
        || swim.legType == LegType::nonLeadOff)
        return false;
    // Relays have no single athlete to run through the athlete filters, so team, gender and the
    // relay switch are checked directly here. A filter that is not set lets every relay pass that
    // test.
    if (swim.isRelay)
        return (!context.teamID || swim.teamID == context.teamID) && context.includeRelays
               && (!context.gender || swim.gender == *context.gender);
    const Athlete* athlete = context.athlete(swim.athleteID);
    return athlete && context.athletePassesFilters(*athlete);
}

} // namespace
} // namespace standards_reports

// Runs in two passes: the first collects the counted swims with their seeds and sorts them, the
// second formats each row while adding up the totals. The totals therefore cover exactly the rows
// in the table.
HTMLReport seedVsSwumReport(const ReportContext& context)
{
    const Meet* meet = context.meet();
    if (!meet)
        return HTMLReport(QStringLiteral("Seed vs Swum"), QStringLiteral("No meet selected"));
    QString subtitle = dateRangeText(meet->startDate, meet->endDate);
    const QString filters = context.filterDescription();
    if (!filters.isEmpty())
        subtitle += standards_reports::kDot + filters;
    HTMLReport report(QStringLiteral("Seed vs Swum \u2014 ") + meet->name, subtitle);

    std::vector<standards_reports::SeedRow> rows;
    for (const SwimResult& swim : context.index.resultsByMeet.value(meet->id)) {
        if (!standards_reports::swimCountsAgainstSeed(swim, context))
            continue;
        standards_reports::SeedRow row;
        if (swim.isRelay)
            row.name = context.index.teamCode(swim.teamID) + QStringLiteral(" '") + swim.relayLetter
                       + QLatin1Char('\'');
        else
            row.name = context.index.athleteName(swim.athleteID);
        row.event = eventShortName(swim.stroke, swim.distance, swim.isRelay);
        row.num = swim.eventNumber;
        row.round = roundPluralTitle(swim.round);
        row.seed = standards_reports::seedOfSwim(swim, *meet, context);
        row.swum = swim.time;
        row.course = swim.course;
        rows.push_back(std::move(row));
    }
    // Orders by displayed name, then event number, so swims without a number come first within a
    // name. Being stable, the sort keeps several rounds of one event in the order the index gave
    // them.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const standards_reports::SeedRow& a, const standards_reports::SeedRow& b) {
                         if (a.name != b.name)
                             return plainOrderLess(a.name, b.name);
                         return a.num < b.num;
                     });

    // seeded counts all rows with a seed, including those swum exactly at seed, so it can exceed
    // faster plus slower. Together with unseeded it adds up to the number of rows.
    qint64 seeded = 0, faster = 0, slower = 0, unseeded = 0;
    double percentSum = 0;
    std::vector<std::vector<ReportCell>> cells;
    for (const standards_reports::SeedRow& row : rows) {
        const QString swumText =
            row.swum > 0 ? standards_reports::timeText(row.swum) + standards_reports::courseLetter(row.course)
                         : QStringLiteral("NT");
        std::vector<ReportCell> line{row.name,
                                     row.num >= 1 ? QLatin1Char('#') + QString::number(row.num) + QLatin1Char(' ')
                                                        + row.event
                                                  : row.event,
                                     row.round};
        // Rows without a seed leave before the arithmetic, which keeps the division by the seed
        // from meeting a zero and keeps them out of the average.
        if (!(row.seed > 0)) {
            ++unseeded;
            line.insert(line.end(), {QStringLiteral("NT"), swumText, QString(), QString()});
            cells.push_back(std::move(line));
            continue;
        }
        ++seeded;
        // Negative means faster than seed. A seed of 60.00 and a swim of 58.80 give -1.20, and
        // dividing by the seed gives -2.0%.
        const double delta = row.swum - row.seed;
        ReportCell deltaCell;
        if (delta < 0) {
            ++faster;
            deltaCell = ReportCell::html(QStringLiteral("<span class=\"best\">") + standards_reports::gapText(delta)
                                         + QStringLiteral("</span>"));
        } else {
            // A difference of exactly 0 is shown as "+0.00" without the warning class and counts
            // as neither faster nor slower.
            if (delta > 0)
                ++slower;
            deltaCell = ReportCell::html(QStringLiteral("<span class=\"")
                                         + (delta > 0 ? QStringLiteral("warn") : QString()) + QStringLiteral("\">+")
                                         + standards_reports::gapText(delta) + QStringLiteral("</span>"));
        }
        const double percent = delta / row.seed * 100;
        // Percentages are summed per swim, so the average gives a sprint the same weight as a
        // distance event. Rows at -2.0% and +1.0% average to -0.50%.
        percentSum += percent;
        // The seed carries the letter of the course swum, since seedOfSwim returns it in that
        // course.
        line.insert(line.end(),
                    {standards_reports::timeText(row.seed) + standards_reports::courseLetter(row.course), swumText,
                     deltaCell, standards_reports::signedNumberText(percent, 1) + QLatin1Char('%')});
        cells.push_back(std::move(line));
    }
    report.addTable({QStringLiteral("Athlete / Relay"), QStringLiteral("Event"), QStringLiteral("Round"),
                     QStringLiteral("Seed"), QStringLiteral("Swum"), QStringLiteral("\u0394"), QStringLiteral("%")},
                    std::move(cells),
                    {QStringLiteral("l"), QStringLiteral("l"), QStringLiteral("l"), QStringLiteral("r"),
                     QStringLiteral("r"), QStringLiteral("r"), QStringLiteral("r")},
                    QStringLiteral("compact"));

    const auto summary = context.columnState.find(QStringLiteral("Summary"));
    // An absent switch counts as on, so the summary is left out only when it has been turned off
    // explicitly.
    if (summary == context.columnState.end() || summary->second)
        report.addKeyValueTable(
            {{QStringLiteral("Swims"), QString::number(rows.size())},
             {QStringLiteral("Faster than seed"), QString::number(faster)},
             {QStringLiteral("Slower than seed"), QString::number(slower)},
             {QStringLiteral("No seed (NT)"), QString::number(unseeded)},
             {QStringLiteral("Average vs seed"),
              seeded > 0 ? standards_reports::signedNumberText(percentSum / double(seeded), 2) + QLatin1Char('%')
                         : QString()}});
    report.addNote(QStringLiteral("Seeds in another course are converted to the course swum. Relay non-lead-off "
                                  "splits are left out."));
    return report;
}

// ---------------------------------------------------------------------------
// Best times by athlete

HTMLReport bestTimesAthleteReport(const ReportContext& context)
{
    const Course course = context.course.value_or(Course::scy);
    const TimeStandardSet* set = standards_reports::chosenStandardSet(context);
    QStringList subtitle;
    if (const QString filters = context.filterDescription(); !filters.isEmpty())
        subtitle << filters;
    if (set)
        subtitle << QStringLiteral("Standards: ") + set->name;
    HTMLReport report(QStringLiteral("Best Times by Athlete \u2014 ") + reportCourseWord(course),
                      subtitle.join(standards_reports::kDot));

    const BestTimeOptions options = standards_reports::reportSearchOptions(context);
    std::vector<EventKey> events;
    for (const EventKey& key : context.resultEventKeys())
        if (!key.isRelay)
            events.push_back(key);

    // Runs across all athletes and events, so the closing note gives a total for the whole report.
    // It is therefore written only after the loop.
    qint64 improved = 0;
    for (const Athlete& athlete : context.athletes()) {
        const SharedList<SwimResult>* swims = detail::athleteSwims(athlete.id, context.index);
        if (!swims)
            continue;
        std::vector<std::vector<ReportCell>> rows;
        for (const EventKey& event : events) {
            // Holds pointers to the swims that count for this event. The best time, the previous
            // best and the number in the "Swims" column all come from this one list, so they
            // always follow the same filters.
            std::vector<const SwimResult*> counted;
            for (const SwimResult& swim : *swims)
                if (swim.course == course && options.accepts(swim, event.stroke, event.distance, context.index))
                    counted.push_back(&swim);
            if (counted.empty())
                continue;
            const SwimResult* best = counted.front();
            // Strictly faster is required to take over, so the first of equal times stays the
            // best, and its meet also decides which swims count as earlier.
            for (const SwimResult* swim : counted)
                if (swim->time < best->time)
                    best = swim;
            const Meet* bestMeet = context.index.meet(best->meetID);
            // Only swims of meets that started before the best swim's meet
            // are earlier; without that meet nothing is.
            std::optional<double> previous;
            if (bestMeet)
                for (const SwimResult* swim : counted) {
                    const Meet* meet = context.index.meet(swim->meetID);
                    // Example: swims of 62.00 in January, 61.20 in March and 60.00 in May make the
                    // May swim the best and 61.20 the previous. A 60.50 swum in the May meet's
                    // preliminary is ignored, because its meet did not start earlier.
                    if (meet && meet->startDate < bestMeet->startDate && (!previous || swim->time < *previous))
                        previous = swim->time;
                }

            QString standardCode;
            if (set)
                standardCode = achievedDesignator(*set, best->time, course, athlete.gender, event.stroke, event.distance,
                                         false, athlete.age)
                          .value_or(QString());
            QString bestText = best->time > 0
                                   ? standards_reports::timeText(best->time) + standards_reports::courseLetter(course)
                                   : QStringLiteral("NT");
            if (best->legType == LegType::leadOff)
                bestText += QStringLiteral(" L");
            ReportCell delta;
            if (!previous) {
                delta = ReportCell::html(QStringLiteral("<span class=\"muted\">first</span>"));
            } else {
                // The best is the fastest of the same list the previous time comes from, so the
                // drop is never negative. From 61.20 to 60.00 it shows "-1.20" and counts as
                // improved. It is 0 when an earlier meet already had the same time, and that does
                // not count.
                const double drop = *previous - best->time;
                if (drop > 0) {
                    ++improved;
                    delta = ReportCell::html(QStringLiteral("<span class=\"best\">-") + standards_reports::gapText(drop)
                                             + QStringLiteral("</span>"));
                } else {
                    delta = ReportCell::html(QStringLiteral("<span>") + standards_reports::gapText(-drop) +
                                             QStringLiteral("</span>"));
                }
            }
            // Eight cells that must match the headers below in number and order. Without a
            // previous best the cell shows a dash and the difference reads "first".
            rows.push_back(
                {ReportCell::html(QStringLiteral("<b>") + escapedHtml(event.shortName()) + QStringLiteral("</b>")),
                 bestText,
                 standardCode.isEmpty() ? ReportCell()
                                        : standards_reports::spanCell(QStringLiteral("tag"), standardCode),
                 bestMeet ? bestMeet->name : QString(), standards_reports::meetDateText(bestMeet),
                 previous ? standards_reports::timeText(*previous) : standards_reports::kDash, delta,
                 QString::number(counted.size())});
        }
        // Athletes with swims but none that count in this course get neither heading nor table.
        if (rows.empty())
            continue;
        QStringList facts{QStringLiteral("DOB ") + (athlete.birthDate
                                                        ? sharedSlashDateFormatter().string(*athlete.birthDate)
                                                        : standards_reports::kDash)};
        if (!athlete.registrationID.isEmpty())
            facts << QStringLiteral("ID ") + athlete.registrationID;
        if (const Team* team = context.index.team(athlete.teamID))
            facts << team->code;
        report.addHeading3(athlete.displayName(context.db.preferences.nameCase) + QStringLiteral("  (") + rawValue(athlete.gender) + knownAgeSuffix(athlete.age) + QStringLiteral(")") + standards_reports::kCountDot +
                           facts.join(standards_reports::kDot));
        const QStringList headers{QStringLiteral("Event"),     QStringLiteral("Best"), QStringLiteral("Std"),
                                  QStringLiteral("Meet"),      QStringLiteral("Date"), QStringLiteral("Prev best"),
                                  QStringLiteral("\u0394"),    QStringLiteral("Swims")};
        report.addTable(headers, std::move(rows),
                        {QStringLiteral("l"), QStringLiteral("r"), QStringLiteral("c"), QStringLiteral("l"),
                         QStringLiteral("l"), QStringLiteral("r"), QStringLiteral("r"), QStringLiteral("r")},
                        QStringLiteral("compact"), std::nullopt, headers);
    }
    report.addNote(QStringLiteral("Prev best = fastest swim before the meet where the best was swum \u00B7 L relay "
                                  "lead-off \u00B7 ")
                   + QString::number(improved) + QStringLiteral(" events improved"));
    return report;
}

} // namespace qvl
