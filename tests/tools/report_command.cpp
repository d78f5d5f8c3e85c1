/*
 * Turns a report tool's command line into a built report. parseReportArguments fills a
 * ReportRequest, openReportDatabase loads the database, and one of the three build functions makes
 * an HTMLReport from the two. Catalog reports take a longer path: reportRunFor applies the --set
 * fields in order to the settings of one run, and buildCatalogReport checks that run before
 * building it. Wrong input comes back as a message in the QString side of a variant or in an
 * optional, while a database file that cannot be opened throws Error. The output paths are only
 * recorded in the request; nothing here writes them.
 */
#include "tools/report_command.h"

#include "model/dates.h"
#include "model/text_fields.h"
#include "platform/error.h"
#include "platform/report_clock.h"
#include "reports/catalog/report_catalog.h"
#include "reports/catalog/report_run.h"
#include "analysis/eligibility_engine.h"
#include "reports/builders/attendance_reports.h"
#include "reports/builders/training_reports.h"
#include "store/database_store.h"
#include "store/document/document_reading.h"
#include "store/document/document_coding.h"

#include <QFile>

#include <algorithm>

namespace qvl::tools {

namespace {

// Three answers are possible: on, off, or no value for text that is neither. Case is ignored, so
// "YES" is on; empty text gives no value, which callers turn into an error message instead of
// taking it as off.
std::optional<bool> readBool(const QString& text)
{
    const QString t = text.toLower();
    if (t == QLatin1String("1") || t == QLatin1String("true") || t == QLatin1String("yes"))
        return true;
    if (t == QLatin1String("0") || t == QLatin1String("false") || t == QLatin1String("no"))
        return false;
    return std::nullopt;
}

// Looks the text up in a short list of spellings, ignoring case. Several spellings may lead to one
// value, and the first match wins, so no two entries for different values may differ only in case.
template <typename E>
std::optional<E> readNamed(const QString& text, std::initializer_list<std::pair<const char*, E>> names)
{
    for (const auto& [name, value] : names)
        if (text.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return value;
    return std::nullopt;
}

// What the Reports page would hold for a run: its filter set and the meet
// and date choices kept beside it.
struct PageSettings {
    ReportFilterSet filters;
    ReportRunChoices choices;
};

// Applies one --set field to the page's settings; a message when the field
// or its value is unknown, or a name the database lacks.
std::optional<QString> applyField(PageSettings& page, const TeamDatabase& db, const QString& field,
                                  const QString& value)
{
    // An empty optional means success throughout this function, and a string is the error to show.
    // Field names are compared with exact case, so "lowage" is refused although "lowAge" is known.
    ReportFilterSet& f = page.filters;
    const auto bad = [&] { return QStringLiteral("Cannot read %1=%2.").arg(field, value); };
    const auto integer = [&]() { return parsePlainInteger(value); };
    // The three setters share one pattern: the target changes only after the value has been read,
    // so a refused value leaves the earlier setting in place.
    const auto setBool = [&](bool& target) -> std::optional<QString> {
        const auto b = readBool(value);
        if (!b)
            return bad();
        target = *b;
        return std::nullopt;
    };
    // Only the form of the number is checked here. No range is applied, and lowAge is not compared
    // with highAge.
    const auto setInt = [&](qint64& target) -> std::optional<QString> {
        const auto n = integer();
        if (!n)
            return bad();
        target = *n;
        return std::nullopt;
    };
    const auto setDate = [&](std::optional<QDateTime>& target) -> std::optional<QString> {
        // An empty value is a valid choice for dates and removes the bound: "since=" undoes an
        // earlier since.
        if (value.isEmpty()) {
            target.reset();
            return std::nullopt;
        }
        const auto date = parseLenientDate(value);
        if (!date)
            return bad();
        target = date;
        return std::nullopt;
    };

    if (field == QLatin1String("team")) {
        // Each team= adds a team, as ticking teams on the page does; an
        // empty value clears the choice (every team).
        if (value.isEmpty()) {
            // Order matters because fields are applied one by one: team=A, team=, team=B leaves
            // only B chosen.
            f.teamIDs.clear();
            return std::nullopt;
        }
        // The code and the full name are both accepted, with exact case. The search stops at the
        // first team that fits, so one team= adds one team even when several share a name.
        for (const Team& team : db.teams)
            if (team.code == value || team.name == value) {
                f.teamIDs.push_back(team.id);
                return std::nullopt;
            }
        return QStringLiteral("No team \"%1\" in the database.").arg(value);
    }
    if (field == QLatin1String("gender")) {
        if (value.isEmpty()) {
            f.gender.reset();
            return std::nullopt;
        }
        // The result is stored before it is tested, so an unknown value also clears the gender.
        // That has no effect on a run, because reportRunFor gives up on the first message and
        // drops the settings.
        f.gender = readNamed<Gender>(value, {{"M", Gender::male}, {"male", Gender::male}, {"F", Gender::female},
                                             {"female", Gender::female}, {"X", Gender::mixed},
                                             {"mixed", Gender::mixed}});
        return f.gender ? std::optional<QString>() : bad();
    }
    if (field == QLatin1String("group")) {
        // Any text is accepted, the empty one included; it is not looked up in the database.
        f.group = value;
        return std::nullopt;
    }
    if (field == QLatin1String("lowAge"))
        return setInt(f.lowAge);
    if (field == QLatin1String("highAge"))
        return setInt(f.highAge);
    if (field == QLatin1String("topN"))
        return setInt(f.topN);
    if (field == QLatin1String("splitDistance"))
        return setInt(f.splitDistance);
    // This field is optional, so it cannot use setInt: an empty value has to reset it to no
    // choice, while setInt would refuse or read it as a number.
    if (field == QLatin1String("designatorIndex")) {
        if (value.isEmpty()) {
            f.designatorIndex.reset();
            return std::nullopt;
        }
        const auto n = integer();
        if (!n)
            return bad();
        f.designatorIndex = *n;
        return std::nullopt;
    }
    if (field == QLatin1String("course")) {
        // Unlike gender, a course cannot be cleared, so the value is read into a local first and
        // an empty or unknown one is refused. The single letters are Y for scy, S for scm and L
        // for lcm.
        const auto course = readNamed<Course>(value, {{"scy", Course::scy}, {"Y", Course::scy}, {"scm", Course::scm},
                                                      {"S", Course::scm}, {"lcm", Course::lcm}, {"L", Course::lcm}});
        if (!course)
            return bad();
        f.course = *course;
        return std::nullopt;
    }
    if (field == QLatin1String("since"))
        return setDate(page.choices.since);
    if (field == QLatin1String("until"))
        return setDate(page.choices.until);
    if (field == QLatin1String("includeInactive"))
        return setBool(f.includeInactive);
    if (field == QLatin1String("includeSplits"))
        return setBool(f.includeSplits);
    if (field == QLatin1String("includeExhibition"))
        return setBool(f.includeExhibition);
    if (field == QLatin1String("showConverted"))
        return setBool(f.showConverted);
    if (field == QLatin1String("includeRelays")) {
        // The page has no switch of that name: relays off is its
        // "individual only" relay choice.
        const auto b = readBool(value);
        if (!b)
            return bad();
        // This writes the same relayMode as the relayFilter field, so when both are given the
        // later one wins. For example, includeRelays=no followed by a valid relayFilter ends with
        // the relayFilter choice.
        f.relayMode = *b ? ReportRelayMode::both : ReportRelayMode::individual;
        return std::nullopt;
    }
    if (field == QLatin1String("athleteSort")) {
        const auto sort = enumFromRaw<ReportAthleteSort>(value);
        if (!sort)
            return bad();
        f.athleteSort = *sort;
        return std::nullopt;
    }
    if (field == QLatin1String("relayFilter")) {
        const auto mode = enumFromRaw<ReportRelayMode>(value);
        if (!mode)
            return bad();
        f.relayMode = *mode;
        return std::nullopt;
    }
    if (field == QLatin1String("pointsTable")) {
        const auto table = readNamed<PowerPointsTable>(
            value, {{"ambrel", PowerPointsTable::ambrel}, {"fina", PowerPointsTable::fina},
                    {"nisca", PowerPointsTable::nisca}});
        if (!table)
            return bad();
        f.pointsTable = *table;
        return std::nullopt;
    }
    if (field == QLatin1String("scoringFormat")) {
        if (value.isEmpty()) {
            f.scoringFormat.reset();
            return std::nullopt;
        }
        // The empty value was handled above, so a missing result here can only mean an unreadable
        // format and is reported as such.
        f.scoringFormat = enumFromRaw<ScoringFormat>(value);
        return f.scoringFormat ? std::optional<QString>() : bad();
    }
    if (field == QLatin1String("standard")) {
        // Sets are chosen by name but kept by ID, since the filters refer to records of this
        // database. The name must match exactly, and the first of several equal names is taken.
        for (const TimeStandardSet& set : db.standards)
            if (set.name == value) {
                f.standardID = set.id;
                return std::nullopt;
            }
        return QStringLiteral("No time standard set \"%1\" in the database.").arg(value);
    }
    if (field == QLatin1String("recordSet")) {
        for (const RecordSet& set : db.recordSets)
            if (set.name == value) {
                f.recordSetID = set.id;
                return std::nullopt;
            }
        return QStringLiteral("No record set \"%1\" in the database.").arg(value);
    }
    if (field == QLatin1String("opponent")) {
        for (const Team& team : db.teams)
            if (team.code == value || team.name == value) {
                f.opponentID = team.id;
                return std::nullopt;
            }
        return QStringLiteral("No team \"%1\" in the database.").arg(value);
    }
    // Reached only when no branch above knew the field. A new field needs its own branch before
    // this line and a mention in the list of reportToolUsage.
    return QStringLiteral("Unknown field \"%1\".").arg(field);
}

} // namespace

QString reportToolUsage()
{
    return QStringLiteral(
        "usage: qvl-report --db FILE --report ID [--meet NAME] [--set field=value]... "
        "[--columns key=0|1,...] [--now DATE] (--html F | --csv F | --pdf F)\n"
        "       qvl-report --db FILE --season-plan NAME [--with-practices] (--html F | --csv F | --pdf F)\n"
        "       qvl-report --db FILE --attendance-report TEAMCODE (--html F | --csv F | --pdf F)\n"
        "       qvl-report --list\n"
        "fields (the Reports page's settings): team (repeatable), gender, group, lowAge, highAge, course, since, "
        "until, includeInactive, includeRelays, includeSplits, includeExhibition, showConverted, athleteSort, "
        "relayFilter, pointsTable, scoringFormat, topN, splitDistance, designatorIndex, standard, recordSet, "
        "opponent\n"
        "--now takes an ISO date and time (2025-03-05T18:00:00) or a date (noon of that day)");
}

// Reads the options from left to right and stops at the first error, then checks that the request
// as a whole makes sense. Field names and database names are not checked here, because that needs
// the opened database. A repeated option replaces its earlier value, except --set, which collects,
// and --columns, which merges by key.
std::variant<ReportRequest, QString> parseReportArguments(const QStringList& arguments)
{
    ReportRequest request;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& option = arguments.at(i);
        if (option == QLatin1String("--list")) {
            request.list = true;
            continue;
        }
        if (option == QLatin1String("--with-practices")) {
            request.withPractices = true;
            continue;
        }
        // The options without a value have been dealt with above, so whatever is left must be
        // followed by one. This test keeps the read at ++i inside the list. The next argument is
        // taken as the value even if it begins with dashes.
        if (i + 1 >= arguments.size())
            return QStringLiteral("%1 needs a value.").arg(option);
        const QString value = arguments.at(++i);
        if (option == QLatin1String("--db")) {
            request.databasePath = value;
        } else if (option == QLatin1String("--report")) {
            request.reportID = value;
        } else if (option == QLatin1String("--season-plan")) {
            request.seasonPlanName = value;
        } else if (option == QLatin1String("--attendance-report")) {
            request.attendanceTeamCode = value;
        } else if (option == QLatin1String("--meet")) {
            request.meetName = value;
        } else if (option == QLatin1String("--set")) {
            // The first equals sign separates, so the value may hold more of them: standard=A=B
            // gives the field "standard" and the value "A=B". A missing sign (-1) and an empty
            // field name (0) are both refused, but an empty value is kept, because several fields
            // use it to clear a choice.
            const qsizetype eq = value.indexOf(QLatin1Char('='));
            if (eq <= 0)
                return QStringLiteral("--set takes field=value, not \"%1\".").arg(value);
            request.fields.emplace_back(value.left(eq), value.mid(eq + 1));
        } else if (option == QLatin1String("--columns")) {
            // Empty parts are skipped, so a trailing comma does no harm. A key cannot contain a
            // comma.
            for (const QString& pair : value.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
                // Here the last equals sign separates, the opposite of --set: the value is a plain
                // switch, while the key may hold the sign itself. "a=b=1" shows the column "a=b".
                const qsizetype eq = pair.lastIndexOf(QLatin1Char('='));
                const auto shown = eq > 0 ? readBool(pair.mid(eq + 1)) : std::nullopt;
                if (!shown)
                    return QStringLiteral("--columns takes key=0 or key=1, not \"%1\".").arg(pair);
                request.columns[pair.left(eq)] = *shown;
            }
        } else if (option == QLatin1String("--now")) {
            QDateTime now = QDateTime::fromString(value, Qt::ISODate);
            // Qt also reads a bare date as a valid ISO date, at the start of the day. The test for
            // "T" sends such a value to parseLenientDate instead, as the usage text promises noon
            // for a date alone.
            if (!now.isValid() || !value.contains(QLatin1Char('T'))) {
                const auto day = parseLenientDate(value);
                if (!day)
                    return QStringLiteral("--now takes a date, not \"%1\".").arg(value);
                now = *day;
            }
            request.now = now;
        } else if (option == QLatin1String("--html")) {
            request.htmlPath = value;
        } else if (option == QLatin1String("--csv")) {
            request.csvPath = value;
        } else if (option == QLatin1String("--pdf")) {
            request.pdfPath = value;
        } else {
            return QStringLiteral("Unknown option %1.").arg(option);
        }
    }
    // A listing needs neither database nor output, so it leaves before the checks below. Errors in
    // the options themselves have already been reported by then.
    if (request.list)
        return request;
    // Counts the subjects given, since exactly one is allowed: --report together with
    // --season-plan makes 2 and is refused, as is 0. An option given with an empty value counts as
    // not given.
    const int subjects = int(!request.reportID.isEmpty()) + int(!request.seasonPlanName.isEmpty())
        + int(!request.attendanceTeamCode.isEmpty());
    if (request.databasePath.isEmpty() || subjects != 1)
        return QStringLiteral("--db and one of --report, --season-plan or --attendance-report are needed.");
    const int outputs = int(!request.htmlPath.isEmpty()) + int(!request.csvPath.isEmpty())
        + int(!request.pdfPath.isEmpty());
    if (outputs != 1)
        return QStringLiteral("Give one of --html, --csv or --pdf.");
    return request;
}

TeamDatabase openReportDatabase(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("The database could not be opened."), path + QStringLiteral(": ") + file.errorString());
    TeamDatabase database = qvl::decodeDatabase(file.readAll());
    // An older document is brought up to the current schema in memory before any report reads it.
    // The file was opened for reading only and is not changed.
    qvl::upgradeSchemaIfNeeded(database);
    return database;
}

QStringList reportCatalogListing()
{
    QStringList lines;
    for (const ReportSpec& spec : ReportCatalog::all()) {
        // One line per report, with tabs between ID, group and name. The ID comes first because it
        // is what --report expects.
        QString line = spec.id + QLatin1Char('\t') + spec.group + QLatin1Char('\t') + spec.name;
        if (!spec.isAvailable())
            line += QStringLiteral(" (not available yet)");
        lines << line;
    }
    return lines;
}

// Resolves the names in the request against the database and returns the settings of one run, or
// the first message that stops it. Whether the run has all that the report needs is not decided
// here but in buildCatalogReport.
std::variant<ReportRun, QString> reportRunFor(const TeamDatabase& database, const ReportRequest& request)
{
    const std::optional<ReportSpec> spec = ReportCatalog::spec(request.reportID);
    if (!spec)
        return QStringLiteral("No report \"%1\" in the catalog.").arg(request.reportID);
    if (!spec->isAvailable())
        return reportNotAvailableText();

    PageSettings page;
    if (!request.meetName.isEmpty()) {
        const auto found = std::find_if(database.meets.begin(), database.meets.end(),
                                        [&](const Meet& m) { return m.name == request.meetName; });
        if (found == database.meets.end())
            return QStringLiteral("No meet \"%1\" in the database.").arg(request.meetName);
        // The page keeps the meet of reports that need one apart from the
        // optional meet of the others; one --meet chooses both.
        page.choices.meetID = found->id;
        page.choices.anyMeetID = found->id;
    }
    // Fields are applied in command line order, which repeated and overlapping fields depend on.
    // The first failure ends the run, so half-applied settings are never returned.
    for (const auto& [field, value] : request.fields)
        if (const auto message = applyField(page, database, field, value))
            return *message;
    if (!request.columns.empty())
        page.filters.columns[spec->id] = request.columns;
    return ReportRun{*spec, std::move(page.filters), std::move(page.choices)};
}

std::variant<HTMLReport, QString> buildSeasonPlanPrint(const TeamDatabase& database, const ReportRequest& request)
{
    // The comparison uses displayName(), so --season-plan takes the name as displayed. When
    // several plans share it, the first in the database is printed.
    for (const SeasonPlanRecord& plan : database.seasonPlans)
        if (plan.displayName() == request.seasonPlanName)
            return seasonPlanPrintReport(plan, database, request.withPractices);
    return QStringLiteral("No season plan \"%1\" in the database.").arg(request.seasonPlanName);
}

std::variant<HTMLReport, QString> buildAthleteAttendancePrint(const TeamDatabase& database,
                                                              const ReportRequest& request)
{
    for (const Team& team : database.teams) {
        // Only the team code is compared here, whereas the team field of --set also accepts the
        // name.
        if (team.code != request.attendanceTeamCode)
            continue;
        std::vector<QUuid> athleteIDs;
        for (const Athlete& athlete : EligibilityEngine::rosterAthletes(database.athletes, team.id, false, {}))
            athleteIDs.push_back(athlete.id);
        // The report covers the team's sessions from the first to the last date. With no span to
        // be had, both ends fall back to the start of today by the report clock, giving a range of
        // that single day.
        const auto span = AttendanceEngine::sessionDateSpan(team.id, database);
        const QDateTime today = sharedGregorianCalendar().startOfDay(reportClockNow());
        return athleteAttendanceReport(team.id, athleteIDs, span ? span->first : today, span ? span->second : today,
                                       std::nullopt, database);
    }
    return QStringLiteral("No team \"%1\" in the database.").arg(request.attendanceTeamCode);
}

std::variant<HTMLReport, QString> buildCatalogReport(const TeamDatabase& database, const ReportRequest& request)
{
    auto prepared = reportRunFor(database, request);
    if (const QString* message = std::get_if<QString>(&prepared))
        return *message;
    // This is a reference into prepared, which therefore has to stay alive and unchanged until the
    // report is built.
    const ReportRun& run = std::get<ReportRun>(prepared);
    // The page's Run button stays off for these; the tool refuses them alike.
    if (!request.skipRunCheck && !reportCanRun(run.spec, run.filters, run.choices.meetID)) {
        // Finds out which need made reportCanRun refuse. The last message is reached by
        // elimination, so a new condition in reportCanRun needs its own test here, or it would be
        // reported as a missing time standard set.
        if (run.spec.needsMeet && !run.choices.meetID)
            return QStringLiteral("This report needs a meet (--meet).");
        if (run.spec.needsRecordSet && !run.filters.recordSetID)
            return QStringLiteral("This report needs a record set (--set recordSet=NAME).");
        return QStringLiteral("This report needs a time standard set (--set standard=NAME).");
    }
    // The clock is declared outside the if so that it lasts until the function returns. Declared
    // inside, it would end at the closing brace and the report would be built without the
    // requested time. Without --now it stays empty.
    std::optional<ScopedReportClock> clock;
    if (request.now)
        clock.emplace(*request.now);
    return runCatalogReport(run.spec, run.filters, database, run.choices);
}

} // namespace qvl::tools
