/*
 * Turns the chosen period, slot, codes, gender and athlete selection into the attendance
 * statistics and into the texts, CSV files and reports made from them. period(), session(),
 * codeFilterOrNone() and genderAthleteIDs() translate the raw choices into arguments for the
 * engine and the report builders, so the outputs share one reading of them. summary() computes
 * afresh on each call, and its result is then handed to the methods that need rows. The dates come
 * from loadPeriodIfNeeded(), which runs once for a newly set team and then leaves them alone.
 */
#include "views/attendance/attendance_statistics_model.h"

#include "formats/export/export_save.h"
#include "model/database_index.h"
#include "model/dates.h"
#include "model/localization.h"
#include "model/meet_event.h"
#include "model/team_database.h"
#include "model/text_fields.h"
#include "reports/builders/attendance_reports.h"
#include "store/store_face.h"
#include "store/store_presenter.h"
#include "ui/data_window_store.h"

#include <QFileInfo>
#include <QPointer>

#include <algorithm>

namespace qvl {

namespace attendance_statistics_model {
namespace {

const GregorianCalendar& statsCalendar()
{
    return sharedGregorianCalendar();
}

// Encodes the text before the panel opens, so later changes to the database or the filters do not
// reach the file being saved.
void saveCSV(StoreFace& store, const QString& fileName, const QString& text, const QString& doneTitle,
             StorePresenter& presenter)
{
    // No byte-order mark: spreadsheets read UTF-8 CSV without one, and
    // other tools take one for part of the first header.
    const ExportPackage package{fileName, text.toUtf8(), QStringLiteral("Attendance CSV")};
    // The panel does not block; the page may be gone when it answers.
    QPointer<StoreFace> target(&store);
    saveWithPanel(package, presenter, std::nullopt, [target, doneTitle](const std::optional<QString>& path) {
        // No path means there is nothing to announce. The message shows the name from the returned
        // path, which may differ from the suggested one.
        if (target && path)
            target->postMessage(doneTitle, QFileInfo(*path).fileName());
    });
}

} // namespace
} // namespace attendance_statistics_model

using namespace attendance_statistics_model;

QString attendanceStatsModeTitle(AttendanceStatsMode mode)
{
    switch (mode) {
    case AttendanceStatsMode::range: return QStringLiteral("Date Range");
    case AttendanceStatsMode::singleDay: return QStringLiteral("Single Day");
    case AttendanceStatsMode::weekly: return QStringLiteral("Weekly");
    }
    return {};
}

QString attendanceSlotFilterTitle(AttendanceSlotFilter slot)
{
    switch (slot) {
    case AttendanceSlotFilter::both: return QStringLiteral("AM + PM");
    case AttendanceSlotFilter::am: return QStringLiteral("AM");
    case AttendanceSlotFilter::pm: return QStringLiteral("PM");
    }
    return {};
}

// An empty clock is replaced by the system time, so m_clock can be called without a check. The
// period starts as the past month; the constructor does not consult the data window or the season,
// which waits for loadPeriodIfNeeded().
AttendanceStatisticsModel::AttendanceStatisticsModel(StoreFace& store, DataWindowStore& dataWindow,
                                                     const QUuid& teamID, Clock clock)
    : m_store(store), m_dataWindow(dataWindow), m_teamID(teamID),
      m_clock(clock ? std::move(clock) : Clock([] { return QDateTime::currentDateTime(); }))
{
    const QDateTime now = m_clock();
    const QDateTime monthBefore = now.addMonths(-1);
    m_start = monthBefore.isValid() ? monthBefore : now;
    m_end = now;
}

void AttendanceStatisticsModel::setTeamID(const QUuid& teamID)
{
    // Setting the same team again keeps the selection and the dates.
    if (teamID == m_teamID)
        return;
    m_teamID = teamID;
    // The selection holds athletes of the previous team. Mode, slot, code and gender filters are
    // kept for the new one.
    m_selection.clear();
    loadPeriodIfNeeded();
}

// Takes the first source that applies: the data window, the team's season, the span of its
// sessions. If none does, the dates stay as they were. Remembering the team keeps later calls from
// overwriting dates changed in the meantime; going to another team and back loads them again.
void AttendanceStatisticsModel::loadPeriodIfNeeded()
{
    if (m_loadedTeam == m_teamID)
        return;
    m_loadedTeam = m_teamID;
    if (const std::optional<DateInterval> interval = m_dataWindow.currentInterval()) {
        // A window reaching into the future stops at today's start; one that
        // lies wholly ahead keeps its own end.
        m_start = interval->start;
        const QDateTime today = statsCalendar().startOfDay(m_clock());
        // For a window from 1 March to 30 June, on 10 April the end becomes the start of 10 April.
        // On 1 February that would put the end before the start, so 30 June is restored.
        m_end = std::min(today, interval->end);
        if (m_end < m_start)
            m_end = interval->end;
        return;
    }
    const TeamDatabase& db = m_store.db();
    for (const Team& team : db.teams)
        if (team.id == m_teamID) {
            // Half a season is not used: with one date missing the loop ends and the session span
            // decides.
            if (team.seasonStart && team.seasonEnd) {
                m_start = *team.seasonStart;
                m_end = *team.seasonEnd;
                return;
            }
            break;
        }
    if (const auto span = AttendanceEngine::sessionDateSpan(m_teamID, db)) {
        m_start = span->first;
        m_end = span->second;
    }
}

void AttendanceStatisticsModel::toggleCode(const QString& token)
{
    // remove() reports whether the token was there, so a present token is taken out and an absent
    // one is added.
    if (!m_codeFilter.remove(token))
        m_codeFilter.insert(token);
}

// The start and end can be stored in either order; from 10 May to 1 May comes out as 1 May to 10
// May. A single day uses the start date for both ends and leaves m_end untouched, so switching
// back to a range restores it.
std::pair<QDateTime, QDateTime> AttendanceStatisticsModel::period() const
{
    if (m_mode == AttendanceStatsMode::singleDay)
        return {m_start, m_start};
    return {std::min(m_start, m_end), std::max(m_start, m_end)};
}

// None stands for both halves of the day.
std::optional<AttendanceSession> AttendanceStatisticsModel::session() const
{
    switch (m_slot) {
    case AttendanceSlotFilter::am: return AttendanceSession::am;
    case AttendanceSlotFilter::pm: return AttendanceSession::pm;
    case AttendanceSlotFilter::both: break;
    }
    return std::nullopt;
}

// An empty set of codes means that no filter is set, not that nothing matches, so it is turned
// into none before it reaches the engine.
std::optional<QSet<QString>> AttendanceStatisticsModel::codeFilterOrNone() const
{
    if (m_codeFilter.isEmpty())
        return std::nullopt;
    return m_codeFilter;
}

// None means no gender filter; an empty set means that a gender is chosen but nobody on the team
// has it. Callers must keep the two apart.
std::optional<QSet<QUuid>> AttendanceStatisticsModel::genderAthleteIDs() const
{
    if (!m_gender)
        return std::nullopt;
    QSet<QUuid> ids;
    for (const Athlete& athlete : m_store.db().athletes)
        if (isOnTeam(athlete, m_teamID) && athlete.gender == *m_gender)
            ids.insert(athlete.id);
    return ids;
}

AttendanceTeamSummary AttendanceStatisticsModel::summary() const
{
    // Nothing is cached, so the caller should take one summary and pass it on when tiles, rows and
    // exports have to agree.
    const auto [lower, upper] = period();
    return AttendanceEngine::teamSummary(m_teamID, lower, upper, session(), codeFilterOrNone(), genderAthleteIDs(),
                                         m_includeInactive, m_store.db());
}

QList<AttendanceGenderOption> AttendanceStatisticsModel::genderOptions() const
{
    // The wording for the genders follows a preference of the database, while the option's value
    // stays the same, so a change of wording does not disturb the filter.
    const GenderDesignation designation = m_store.db().preferences.genderDesignation;
    return {{std::nullopt, localized(QStringLiteral("Both"))},
            {Gender::female, localized(genderWord(Gender::female, designation))},
            {Gender::male, localized(genderWord(Gender::male, designation))}};
}

QList<AttendanceCodeMenuItem> AttendanceStatisticsModel::codeMenuItems() const
{
    QList<AttendanceCodeMenuItem> items;
    // The filter stores the code itself and only the label is translated, so checked items stay
    // checked in another language.
    for (const AttendanceCode& code : AttendanceEngine::activeCodes(m_store.db()))
        items.append({code.code, code.code + QStringLiteral(" \u2014 ") + localized(code.label),
                      m_codeFilter.contains(code.code)});
    return items;
}

QString AttendanceStatisticsModel::codeMenuLabel() const
{
    if (m_codeFilter.isEmpty())
        return localized(QStringLiteral("All codes"));
    // A QSet has no fixed order, so without the sort the same filter could read differently from
    // one run to the next. The codes T and A give "Codes: A, T".
    QStringList tokens(m_codeFilter.cbegin(), m_codeFilter.cend());
    // Character order, not the locale's: the label must not depend on it.
    std::sort(tokens.begin(), tokens.end(),
              [](const QString& a, const QString& b) { return QString::compare(a, b, Qt::CaseSensitive) < 0; });
    return localized(QStringLiteral("Codes: ")) + tokens.join(QStringLiteral(", "));
}

QList<AttendanceStatsTile> AttendanceStatisticsModel::tiles(const AttendanceTeamSummary& summary)
{
    return {{QStringLiteral("Sessions held (AM ") + QString::number(summary.amSessions) + QStringLiteral(" \u00B7 PM ")
                 + QString::number(summary.pmSessions) + QLatin1Char(')'),
             QString::number(summary.sessionsHeld), QStringLiteral("calendar"), StatTone::brand},
            {QStringLiteral("Team attendance"), attendancePercentText(summary.totalAttended, summary.totalMembership),
             QStringLiteral("percent"), StatTone::success},
            {QStringLiteral("Absences"), QString::number(summary.totalAbsences),
             QStringLiteral("person.crop.circle.badge.xmark"), StatTone::danger},
            {QStringLiteral("Tardies"), QString::number(summary.totalTardies),
             QStringLiteral("clock.badge.exclamationmark"), StatTone::warning}};
}

// The order must match rowTexts(), which fills the same seven columns by position. At zoom 1.5 the
// athlete column gets 150 and 330, the group column 28 and 90.
QList<AttendanceStatsColumn> AttendanceStatisticsModel::columns(double zoom)
{
    const auto z = [zoom](double points) { return int(std::lround(points * zoom)); };
    // Only the athlete column's minimum grows with the zoom.
    return {{QStringLiteral("Athlete"), z(100), z(220)}, {QStringLiteral("Group"), 28, z(60)},
            {QStringLiteral("Held"), 26, z(44)},         {QStringLiteral("Attended"), 32, z(64)},
            {QStringLiteral("%"), 28, z(48)},            {QStringLiteral("Absences"), 28, z(64)},
            {QStringLiteral("Tardies"), 28, z(56)}};
}

QStringList AttendanceStatisticsModel::rowTexts(const AttendanceStats& row)
{
    // One text per entry of columns(), in that order; a column added there needs its text here.
    return {row.name,
            row.groupCode,
            QString::number(row.held),
            AttendanceEngine::pointsText(row.attended),
            attendancePercentText(row.attended, row.held),
            QString::number(row.absences),
            QString::number(row.tardies)};
}

AttendancePercentTone AttendanceStatisticsModel::percentTone(const AttendanceStats& row)
{
    // Leaves before the division below when no session was held, where there is no percentage to
    // judge.
    if (row.held < 1)
        return AttendancePercentTone::secondary;
    // The colour follows the unrounded value: 74.9 reads "75%" in red.
    const double percent = row.attended / double(row.held) * 100.0;
    // Both limits belong to the better tone: 9 of 10 is green, 7.5 of 10 is primary, and anything
    // below 75 is red.
    if (percent >= 90)
        return AttendancePercentTone::green;
    if (percent >= 75)
        return AttendancePercentTone::primary;
    return AttendancePercentTone::red;
}

std::vector<AttendanceStats> AttendanceStatisticsModel::selectedRows(const AttendanceTeamSummary& summary) const
{
    std::vector<AttendanceStats> rows;
    // Walks the rows, not the selection, so the result keeps the table's order. A selected athlete
    // whom the current filters leave out is skipped here but stays in m_selection.
    for (const AttendanceStats& row : summary.rows)
        if (m_selection.contains(row.athleteID))
            rows.push_back(row);
    return rows;
}

// Empty for exactly one row, where no placeholder title is needed.
QString AttendanceStatisticsModel::placeholderTitle(qsizetype selectedRows)
{
    if (selectedRows == 0)
        return QStringLiteral("Select an athlete");
    if (selectedRows == 1)
        return {};
    return QString::number(selectedRows) + QStringLiteral(" athletes selected");
}

QString AttendanceStatisticsModel::placeholderMessage()
{
    return QStringLiteral("Select one athlete to see the practices that did not earn a full point. Athlete Report "
                          "prints one page per selected athlete (or everyone when none are selected).");
}

QString AttendanceStatisticsModel::membershipLine(const AttendanceStats& row)
{
    return QStringLiteral("Practice Membership ") + QString::number(row.held) + QStringLiteral(" \u00B7 Practice Attended ")
        + AttendanceEngine::pointsText(row.attended) + QStringLiteral(" (")
        + attendancePercentText(row.attended, row.held) + QLatin1Char(')');
}

QString AttendanceStatisticsModel::countsLine(const AttendanceStats& row)
{
    return QStringLiteral("Absences ") + QString::number(row.absences) + QStringLiteral(" \u00B7 Tardies ")
        + QString::number(row.tardies);
}

QString AttendanceStatisticsModel::flaggedDayText(const AttendanceFlaggedDay& day)
{
    return day.note.isEmpty() ? day.label : day.label + QStringLiteral(" \u2014 ") + day.note;
}

QString AttendanceStatisticsModel::exportTeamText() const
{
    for (const Team& team : m_store.db().teams)
        if (team.id == m_teamID)
            return sanitizedFileName(team.code.isEmpty() ? team.name : team.code);
    return QStringLiteral("Team");
}

QString AttendanceStatisticsModel::exportDateRangeText() const
{
    // Uses the ordered period, so the earlier day comes first; in single-day mode the same day
    // appears twice.
    const auto [lower, upper] = period();
    return isoDayString(lower) + QStringLiteral(" to ") + isoDayString(upper);
}

QString AttendanceStatisticsModel::csvFileName() const
{
    // Team U14 in weekly mode gives "U14 Attendance Weekly", then the two dates and ".csv". The
    // mode keeps exports of the same period from sharing a suggested name.
    return exportTeamText() + QStringLiteral(" Attendance ") + attendanceStatsModeTitle(m_mode) + QLatin1Char(' ')
        + exportDateRangeText() + QStringLiteral(".csv");
}

QString AttendanceStatisticsModel::gridFileName() const
{
    return exportTeamText() + QStringLiteral(" Attendance Grid ") + exportDateRangeText() + QStringLiteral(".csv");
}

AttendancePeriodRows AttendanceStatisticsModel::weekSection(const AttendanceWeek& week) const
{
    // The whole calendar week, also where it reaches past the chosen dates;
    // every athlete of the filtered roster gets a row, with or without
    // sessions that week.
    const AttendanceTeamSummary summary =
        AttendanceEngine::teamSummary(m_teamID, week.start, week.end, session(), codeFilterOrNone(),
                                      genderAthleteIDs(), m_includeInactive, m_store.db());
    return {QStringLiteral("Week of ") + isoDayString(week.start), summary.rows};
}

// Weekly mode does not use the summary passed in; it computes one section per week of the period.
// The other modes write the given rows as they are, so the file agrees with the table they came
// from.
QString AttendanceStatisticsModel::statisticsCSVText(const AttendanceTeamSummary& summary) const
{
    std::vector<AttendancePeriodRows> sections;
    if (m_mode == AttendanceStatsMode::weekly) {
        const auto [lower, upper] = period();
        for (const AttendanceWeek& week : AttendanceEngine::weeks(lower, upper))
            sections.push_back(weekSection(week));
        return AttendanceEngine::statisticsCSV(sections, true);
    }
    sections.push_back({std::nullopt, summary.rows});
    // The flag is true for a date range, as for the weekly sections above, and false for a single
    // day.
    return AttendanceEngine::statisticsCSV(sections, m_mode == AttendanceStatsMode::range);
}

QString AttendanceStatisticsModel::gridCSVText() const
{
    // The grid follows the period, slot, gender and inactive choices but takes no code filter and
    // no athlete selection.
    const auto [lower, upper] = period();
    return AttendanceEngine::gridCSV(m_teamID, lower, upper, session(), genderAthleteIDs(), m_includeInactive,
                                     m_store.db());
}

void AttendanceStatisticsModel::exportCSV(const AttendanceTeamSummary& summary, StorePresenter& presenter) const
{
    saveCSV(m_store, csvFileName(), statisticsCSVText(summary), QStringLiteral("Attendance exported"), presenter);
}

void AttendanceStatisticsModel::exportGridCSV(StorePresenter& presenter) const
{
    saveCSV(m_store, gridFileName(), gridCSVText(), QStringLiteral("Attendance grid exported"), presenter);
}

HTMLReport AttendanceStatisticsModel::summaryReport() const
{
    const auto [lower, upper] = period();
    const TeamDatabase& db = m_store.db();
    // Weekly mode has its own builder; the other two share one and differ in the title. The
    // athlete selection plays no part in any of them.
    if (m_mode == AttendanceStatsMode::weekly)
        return weeklyAttendanceSummary(m_teamID, lower, upper, session(), codeFilterOrNone(), genderAthleteIDs(),
                                       m_includeInactive, db);
    return attendanceSummary({m_teamID}, lower, upper, session(), codeFilterOrNone(), genderAthleteIDs(),
                             m_includeInactive, db,
                             m_mode == AttendanceStatsMode::singleDay ? QStringLiteral("Daily Attendance Summary")
                                                                      : QStringLiteral("Attendance Summary"));
}

HTMLReport AttendanceStatisticsModel::athleteReport(const AttendanceTeamSummary& summary) const
{
    // Collected from the summary's rows, so the athletes come in table order and those filtered
    // out are dropped. No selection means everyone in the table, but a selection whose athletes
    // are all filtered out gives an empty list, not everyone.
    std::vector<QUuid> ids;
    for (const AttendanceStats& row : summary.rows)
        if (m_selection.isEmpty() || m_selection.contains(row.athleteID))
            ids.push_back(row.athleteID);
    const auto [lower, upper] = period();
    return athleteAttendanceReport(m_teamID, ids, lower, upper, session(), m_store.db());
}

// Combines two optional limits: with neither set there is no filter, with one set that one
// applies, and with both an athlete must be in each. Selecting A and B while the gender filter
// holds B and C leaves B. An overlap of nobody is returned as an empty set, not as none.
std::optional<QSet<QUuid>> AttendanceStatisticsModel::detailAthleteFilter() const
{
    const std::optional<QSet<QUuid>> gender = genderAthleteIDs();
    if (m_selection.isEmpty())
        return gender;
    if (!gender)
        return m_selection;
    QSet<QUuid> both = m_selection;
    both.intersect(*gender);
    return both;
}

HTMLReport AttendanceStatisticsModel::detailReport() const
{
    const auto [lower, upper] = period();
    // Takes the limits from the raw selection instead of a summary, and like the grid it passes no
    // code filter.
    return attendanceDetail({m_teamID}, lower, upper, session(), detailAthleteFilter(), m_includeInactive,
                            m_store.db());
}

} // namespace qvl
