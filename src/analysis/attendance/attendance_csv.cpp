/*
 * Builds two CSV tables, each as a header and rows of cells that pass through one shared last step
 * before they become text. statisticsCSV only formats rows the caller has already computed, while
 * gridCSV reads the database itself: it picks the sessions and the codes once and lets gridRow
 * build each athlete's line from them. Some columns depend on the input, so header and rows must
 * test the same conditions in the same order, or the values slip under the wrong headings.
 */
#include "analysis/attendance/attendance_csv.h"

#include "analysis/eligibility_engine.h"
#include "model/dates.h"
#include "model/text_fields.h"

#include <algorithm>

namespace qvl {

namespace attendance_csv {
namespace {

// Takes its arguments by value so that the cells can be rewritten in place. The header is treated
// like the rows, and both exports end here, so no cell reaches csvDocument without this step.
QString safeDocument(QStringList header, std::vector<QStringList> rows)
{
    for (QString& field : header)
        field = spreadsheetSafeText(field);
    for (QStringList& row : rows)
        for (QString& field : row)
            field = spreadsheetSafeText(field);
    return csvDocument(header, rows);
}

} // namespace
} // namespace attendance_csv

namespace AttendanceEngine {

QString statisticsCSV(const std::vector<AttendancePeriodRows>& periods, bool includeMembership)
{
    // One labelled period is enough to give the whole table the column; a period without a label
    // then writes an empty cell, which keeps its other values in line.
    const bool withPeriod = std::any_of(periods.cbegin(), periods.cend(),
                                        [](const AttendancePeriodRows& p) { return p.label.has_value(); });
    QStringList header;
    if (withPeriod)
        header << QStringLiteral("Period");
    header << QStringLiteral("Athlete (LastFirst)") << QStringLiteral("Group");
    if (includeMembership)
        header << QStringLiteral("Practice Membership");
    header << QStringLiteral("Practice Attended") << QStringLiteral("Attendance %") << QStringLiteral("Tardies")
           << QStringLiteral("Absences");

    std::vector<QStringList> rows;
    for (const AttendancePeriodRows& period : periods)
        for (const AttendanceStats& stats : period.rows) {
            QStringList row;
            if (withPeriod)
                row << period.label.value_or(QString());
            row << stats.name << stats.groupCode;
            if (includeMembership)
                row << QString::number(stats.held);
            // The percentage is points over marks, so 7.5 points in 10 marks give 75. Without a
            // mark the cell stays empty instead of dividing by zero.
            row << pointsDecimalText(stats.attended)
                << (stats.held >= 1 ? fixedNumberText(stats.attended / double(stats.held) * 100, 1) : QString())
                << QString::number(stats.tardies) << QString::number(stats.absences);
            rows.push_back(std::move(row));
        }
    return attendance_csv::safeDocument(std::move(header), std::move(rows));
}

// The sessions must be the list the header was made from, in the same order, since cells are
// matched to columns by position alone. A session without a mark for the athlete still takes an
// empty cell but is not counted: 3 marks in 4 sessions give a membership of 3.
QStringList gridRow(const Athlete& athlete, const QList<AttendanceSessionEntry>& sessions,
                    const QHash<QString, AttendanceCode>& codes)
{
    QStringList row{athlete.displayName(), athlete.groupCode};
    qint64 marked = 0;
    double points = 0;
    for (const AttendanceSessionEntry& session : sessions) {
        const auto mark = std::find_if(session.records.cbegin(), session.records.cend(),
                                       [&](const AttendanceMark& m) { return m.athleteID == athlete.id; });
        if (mark == session.records.cend()) {
            row << QString();
            continue;
        }
        row << mark->codeToken;
        ++marked;
        // The codes are looked up by lower-case token. An unknown token is still shown and counted
        // as marked, but adds no points.
        const auto code = codes.constFind(mark->codeToken.toLower());
        points += code == codes.constEnd() ? 0 : code->points;
    }
    row << QString::number(marked) << pointsDecimalText(points);
    return row;
}

QString gridCSV(const QUuid& teamID, const QDateTime& from, const QDateTime& to,
                std::optional<AttendanceSession> slot, const std::optional<QSet<QUuid>>& athleteIDs,
                bool includeInactive, const TeamDatabase& db)
{
    const QList<AttendanceSessionEntry> chosen = periodSessions(teamID, from, to, slot, db);
    const QHash<QString, AttendanceCode> codes = codesByToken(db);
    QStringList header{QStringLiteral("Athlete (LastFirst)"), QStringLiteral("Group")};
    for (const AttendanceSessionEntry& session : chosen)
        header << isoDayString(session.date) + QLatin1Char(' ') + rawValue(session.session);
    header << QStringLiteral("Practice Membership") << QStringLiteral("Practice Attended");
    std::vector<QStringList> rows;
    // Without athleteIDs the whole chosen roster is written; a set that is given but empty leaves
    // only the header.
    for (const Athlete& athlete : EligibilityEngine::rosterAthletes(db.athletes, teamID, includeInactive, {}))
        if (!athleteIDs || athleteIDs->contains(athlete.id))
            rows.push_back(gridRow(athlete, chosen, codes));
    return attendance_csv::safeDocument(std::move(header), std::move(rows));
}

} // namespace AttendanceEngine

} // namespace qvl
