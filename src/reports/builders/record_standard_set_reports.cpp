// A time-standard set, a record set and the swims that beat a record.

#include "reports/builders/performance_reports.h"

#include "analysis/meet_prediction.h"
#include "analysis/nisca_table.h"
#include "analysis/personal_bests.h"
#include "analysis/power_points.h"
#include "analysis/record_match.h"
#include "model/course_conversion.h"
#include "model/dates.h"
#include "model/meet_event.h"
#include "model/round_titles.h"
#include "model/standard_events.h"
#include "model/swim_time.h"
#include "model/text_fields.h"
#include "reports/builders/performance_report_helpers.h"
#include "reports/catalog/report_catalog.h"

#include <QHash>

#include <algorithm>
#include <cmath>

namespace qvl {

namespace record_standard_set_reports {
namespace {

// Builds the report pages for a time-standard set, a record set and the swims that match or beat a
// record set's marks. Each builder first looks up the chosen set by its id in the context and
// returns a short "No set selected" style page when there is none, so the code after that can use
// the set freely. Standards and records are then split by gender in one fixed order and sorted
// into tables, while record matches come ready from `recordMatches` and are only laid out. The
// small helpers turn missing values into empty cells, so a row keeps its full number of columns.
QString meetNameOf(const ReportContext& context, const std::optional<QUuid>& meetID)
{
    const Meet* meet = context.index.meet(meetID);
    return meet ? meet->name : QString();
}

// ---------------------------------------------------------------------------
// Records and standards

// The gender sections of a set, in their fixed order.
const Gender kSetGenders[] = {Gender::female, Gender::male, Gender::mixed};

// A record's or result's value: a dive score always with a point, a swim as
// shown times are; nothing for no value.
QString recordValueText(double value, Stroke stroke)
{
    // The negated test also catches NaN, which a plain `value <= 0` would let through to the
    // formatting below.
    if (!(value > 0))
        return {};
    // A score of 245.5 is written as 245.50, with a point and two decimals even for whole numbers.
    if (stroke == Stroke::diving)
        return QString::asprintf("%.2f", value);
    return displaySwimTime(value);
}

// The cut at course list `course` and designator `designator`; 0 where the
// row holds no such list or position.
double standardCut(const std::vector<CutTimes>& lists, qsizetype course, qsizetype designator)
{
    // `course` is signed so that a negative index is refused before the cast to `size_t`, which
    // would turn it into a huge number.
    if (course < 0 || course >= qsizetype(lists.size()) || designator < 0)
        return 0;
    return lists[size_t(course)][size_t(designator)];
}

QString standardCell(const StandardRow& row, qsizetype course, qsizetype designator)
{
    // A zero from `standardCut` means that the row has no cut on that side, so the pair decides
    // between four forms: a range, the faster time alone, the slower time alone, or an empty cell.
    const double faster = standardCut(row.faster, course, designator);
    const double slower = standardCut(row.slower, course, designator);
    // The slower time stands on the left. With slower 31.50 and faster 30.20 the cell reads 31.50,
    // a dash, then 30.20.
    if (faster > 0 && slower > 0)
        return displaySwimTime(slower) + QStringLiteral("\u2013") + displaySwimTime(faster);
    if (faster > 0)
        return displaySwimTime(faster);
    if (slower > 0)
        return QStringLiteral("\u2265") + displaySwimTime(slower);
    return {};
}

QString recordLegText(LegType leg)
{
    // There is no default branch, so a compiler can warn when a new leg type is added without a
    // text. The return after the switch covers a value outside the listed ones.
    switch (leg) {
    case LegType::actual: return {};
    case LegType::leadOff: return QStringLiteral("Lead-Off");
    case LegType::nonLeadOff: return QStringLiteral("Relay Split");
    }
    return {};
}

const RecordSet* chosenRecordSet(const ReportContext& context)
{
    if (!context.recordSetID)
        return nullptr;
    // The pointer returned leads into the database's own list, so it is good only while that list
    // stays in place and unchanged. An id that matches no set ends in null, just like no id at
    // all.
    for (const RecordSet& set : context.db.recordSets)
        if (set.id == *context.recordSetID)
            return &set;
    return nullptr;
}

} // namespace
} // namespace record_standard_set_reports

// ---------------------------------------------------------------------------

HTMLReport standardsReport(const ReportContext& context)
{
    const TimeStandardSet* set = nullptr;
    if (context.standardSetID)
        for (const TimeStandardSet& candidate : context.db.standards)
            if (candidate.id == *context.standardSetID) {
                set = &candidate;
                break;
            }
    // No id and an id that is no longer in the list both end here, and from this point on `set` is
    // not null.
    if (!set)
        return HTMLReport(QStringLiteral("Time Standards"), QStringLiteral("No set selected"));

    // The last argument turns true from five designators on. With three courses that means at
    // least 15 time columns beside the event column.
    HTMLReport report = startReport(context, QStringLiteral("Time Standards \u2014 ") + set->name,
                                    set->designators.size() > 4);
    QStringList subtitle;
    // Empty parts are dropped before the join, so a set with only a year gets no stray separator,
    // and one with neither gets an empty subtitle.
    for (const QString& part : {set->year, set->description})
        if (!part.isEmpty())
            subtitle << part;
    report.subtitle = subtitle.join(performance_report_helpers::kDot);

    std::vector<Course> courses;
    if (context.course)
        courses.push_back(*context.course);
    else
        courses = {Course::scy, Course::scm, Course::lcm};
    QStringList headers{QStringLiteral("Event")};
    QStringList align{QStringLiteral("l")};
    // Course is the outer loop and designator the inner one, and the cell loop further down must
    // run in the same order or times land under the wrong heading. Three courses and two
    // designators give 1 + 6 = 7 columns.
    for (const Course course : courses)
        for (const Designator& designator : set->designators) {
            headers << rawValue(course) + QLatin1Char(' ') + designator.code;
            align << QStringLiteral("r");
        }

    for (const Gender gender : record_standard_set_reports::kSetGenders) {
        std::vector<StandardRow> rows;
        for (const StandardRow& row : set->rows)
            if (row.gender == gender)
                rows.push_back(row);
        // Skipping here, before the heading is added, keeps a gender without rows from leaving a
        // bare heading in the report.
        if (rows.empty())
            continue;
        report.addHeading2(genderWord(gender, context.db.preferences.genderDesignation));
        // Bands by their ages as numbers: a text order would put "-1-8"
        // or "10-12" in the wrong place.
        std::vector<std::pair<qint64, qint64>> bands;
        for (const StandardRow& row : rows) {
            const std::pair<qint64, qint64> band{row.lowAge, row.highAge};
            // Each distinct age pair is kept once, so the rows of one band end up in a single
            // table however they are scattered through the set.
            if (std::find(bands.begin(), bands.end(), band) == bands.end())
                bands.push_back(band);
        }
        // Pairs compare by low age first and then by high age, so 11 to 12 comes before 11 to 14,
        // and both before 13 to 14.
        std::stable_sort(bands.begin(), bands.end());
        for (const auto& [low, high] : bands) {
            std::vector<StandardRow> bandRows;
            for (const StandardRow& row : rows)
                if (row.lowAge == low && row.highAge == high)
                    bandRows.push_back(row);
            // Rows with the same event key keep the order they have in the set, because the sort
            // is stable.
            std::stable_sort(bandRows.begin(), bandRows.end(), [](const StandardRow& a, const StandardRow& b) {
                return eventOrderKey(a.stroke, a.distance, a.isRelay) < eventOrderKey(b.stroke, b.distance, b.isRelay);
            });
            report.addHeading3(ageRangeLabel(low, high));
            std::vector<std::vector<ReportCell>> cells;
            for (const StandardRow& row : bandRows) {
                std::vector<ReportCell> line{EventKey{row.stroke, row.distance, row.isRelay}.shortName()};
                // The list index is the numeric value of the course itself, not its position in
                // `courses`. When one course is chosen, its cuts are still read from that course's
                // own list, so the enum order and the order of the stored lists must agree.
                for (const Course course : courses)
                    for (qsizetype d = 0; d < qsizetype(set->designators.size()); ++d)
                        line.push_back(record_standard_set_reports::standardCell(row, qsizetype(course), d));
                cells.push_back(std::move(line));
            }
            // The same headers and alignments serve every band, so they are passed without a move,
            // while `cells` is built anew for each band and can be given away.
            report.addTable(headers, std::move(cells), align, QStringLiteral("compact"));
        }
    }
    return report;
}

HTMLReport recordsReport(const ReportContext& context)
{
    const RecordSet* set = record_standard_set_reports::chosenRecordSet(context);
    if (!set)
        return HTMLReport(QStringLiteral("Records"), QStringLiteral("No set selected"));
    HTMLReport report = startReport(context, QStringLiteral("Records \u2014 ") + set->name);
    report.subtitle = reportCourseWord(set->course) + performance_report_helpers::kDot + set->year;
    const QStringList headers{QStringLiteral("Age"),  QStringLiteral("Event"), QStringLiteral("Time"),
                              QStringLiteral("Holder"), QStringLiteral("Team"), QStringLiteral("Date"),
                              QStringLiteral("Meet"), QString()};
    // The last column has an empty heading on the page, and `keys` gives it a name while repeating
    // the other headings.
    QStringList keys = headers;
    keys.last() = QStringLiteral("Leg");
    for (const Gender gender : record_standard_set_reports::kSetGenders) {
        std::vector<RecordRow> rows;
        for (const RecordRow& row : set->rows)
            if (row.gender == gender)
                rows.push_back(row);
        if (rows.empty())
            continue;
        // Only the low age and the event decide. Rows for 11 to 12 and 11 to 14 are therefore
        // mixed by event rather than kept as two blocks, and full ties stay in set order.
        std::stable_sort(rows.begin(), rows.end(), [](const RecordRow& a, const RecordRow& b) {
            if (a.lowAge != b.lowAge)
                return a.lowAge < b.lowAge;
            return eventOrderKey(a.stroke, a.distance, a.isRelay) < eventOrderKey(b.stroke, b.distance, b.isRelay);
        });
        report.addHeading2(genderWord(gender, context.db.preferences.genderDesignation));
        std::vector<std::vector<ReportCell>> cells;
        for (const RecordRow& row : rows) {
            // The holder is copied because the relay swimmers' names are appended in brackets, and
            // the stored record must stay as it is.
            QString holder = row.holder;
            if (!row.relayNames.isEmpty())
                holder += QStringLiteral(" (") + row.relayNames + QLatin1Char(')');
            // The eight cells must follow the order of `headers`. A record without a date gets an
            // empty cell, so the later columns do not shift.
            cells.push_back({ageRangeLabel(row.lowAge, row.highAge), row.eventName(),
                             record_standard_set_reports::recordValueText(row.time, row.stroke), holder, row.team,
                             row.date ? sharedSlashDateFormatter().string(*row.date) : QString(), row.meetName,
                             record_standard_set_reports::recordLegText(row.legType)});
        }
        report.addTable(headers, std::move(cells),
                        {QStringLiteral("l"), QStringLiteral("l"), QStringLiteral("r"), QStringLiteral("l"),
                         QStringLiteral("l"), QStringLiteral("l"), QStringLiteral("l"), QStringLiteral("l")},
                        QStringLiteral("compact"), std::nullopt, keys);
    }
    return report;
}

HTMLReport recordMatchReport(const ReportContext& context)
{
    const RecordSet* set = record_standard_set_reports::chosenRecordSet(context);
    if (!set)
        return HTMLReport(QStringLiteral("Record Match"), QStringLiteral("No record set selected"));
    HTMLReport report = startReport(context, QStringLiteral("Record Match \u2014 ") + set->name);
    report.subtitle = reportCourseWord(set->course);
    // The meet name is added only when the context yields a meet; otherwise the subtitle stays
    // with the course alone.
    if (const Meet* meet = context.meet())
        report.subtitle += performance_report_helpers::kDot + meet->name;
    // The window starts at `since` and has no end: a record stands until a
    // later swim beats it.
    const std::vector<RecordMatch> matches =
        recordMatches(*set, context.meetID, context.db, context.index, context.since);
    std::vector<std::vector<ReportCell>> rows;
    for (const RecordMatch& match : matches) {
        const SwimResult& r = match.result;
        // The new value is formatted by the result's own kind and the old one by the record's
        // stroke, both with two decimals for a dive score.
        const QString newValue =
            r.isDiving() ? QString::asprintf("%.2f", r.divePointsTotal) : displaySwimTime(r.time);
        rows.push_back({match.record.eventName(), ageRangeLabel(match.record.lowAge, match.record.highAge),
                        rawValue(match.record.gender), newValue, match.athleteName,
                        record_standard_set_reports::meetNameOf(context, r.meetID),
                        record_standard_set_reports::recordValueText(match.record.time, match.record.stroke),
                        match.record.holder, match.isTie ? QStringLiteral("TIE") : QStringLiteral("NEW")});
    }
    // Nine headings stand for the nine cells pushed above. The last one is blank on the page and
    // is named in `keys`, since its cells hold TIE or NEW.
    const QStringList headers{QStringLiteral("Event"),      QStringLiteral("Age"),
                              QStringLiteral("G"),          QStringLiteral("New time"),
                              QStringLiteral("Athlete / Relay"), QStringLiteral("Meet"),
                              QStringLiteral("Old record"), QStringLiteral("Holder"),
                              QString()};
    QStringList keys = headers;
    keys.last() = QStringLiteral("Status");
    report.addTable(headers, std::move(rows),
                    {QStringLiteral("l"), QStringLiteral("l"), QStringLiteral("c"), QStringLiteral("r"),
                     QStringLiteral("l"), QStringLiteral("l"), QStringLiteral("r"), QStringLiteral("l"),
                     QStringLiteral("c")},
                    QStringLiteral("compact"), std::nullopt, keys);
    // The test reads `matches` because `rows` has been moved into the table by now. The paragraph
    // follows the empty table.
    if (matches.empty())
        report.addParagraph(QStringLiteral("No record matches found."), QString());
    return report;
}

} // namespace qvl
