#include "tools/report_command.h"

#include "model/dates.h"
#include "model/text_fields.h"
#include "platform/error.h"
#include "platform/report_clock.h"
#include "reports/catalog/report_catalog.h"
#include "reports/columns/report_column_catalog.h"
#include "store/database_store.h"

#include <QFile>

#include <algorithm>

namespace qvl::tools {

namespace {

std::optional<bool> readBool(const QString& text)
{
    const QString t = text.toLower();
    if (t == QLatin1String("1") || t == QLatin1String("true") || t == QLatin1String("yes"))
        return true;
    if (t == QLatin1String("0") || t == QLatin1String("false") || t == QLatin1String("no"))
        return false;
    return std::nullopt;
}

template <typename E>
std::optional<E> readNamed(const QString& text, std::initializer_list<std::pair<const char*, E>> names)
{
    for (const auto& [name, value] : names)
        if (text.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return value;
    return std::nullopt;
}

// Applies one --set field; a message when the field or its value is unknown.
std::optional<QString> applyField(ReportContext& c, const QString& field, const QString& value)
{
    const auto bad = [&] { return QStringLiteral("Cannot read %1=%2.").arg(field, value); };
    const auto integer = [&]() { return parsePlainInteger(value); };
    const auto setBool = [&](bool& target) -> std::optional<QString> {
        const auto b = readBool(value);
        if (!b)
            return bad();
        target = *b;
        return std::nullopt;
    };
    const auto setInt = [&](qint64& target, bool nonNegative) -> std::optional<QString> {
        const auto n = integer();
        if (!n)
            return bad();
        target = nonNegative ? std::max<qint64>(*n, 0) : *n;
        return std::nullopt;
    };
    const auto setText = [&](QString& target) -> std::optional<QString> {
        target = value;
        return std::nullopt;
    };
    const auto setDate = [&](std::optional<QDateTime>& target) -> std::optional<QString> {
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
        if (value.isEmpty()) {
            c.teamID.reset();
            return std::nullopt;
        }
        for (const Team& team : c.db.teams)
            if (team.code == value || team.name == value) {
                c.teamID = team.id;
                return std::nullopt;
            }
        return QStringLiteral("No team \"%1\" in the database.").arg(value);
    }
    if (field == QLatin1String("gender")) {
        if (value.isEmpty()) {
            c.gender.reset();
            return std::nullopt;
        }
        c.gender = readNamed<Gender>(value, {{"M", Gender::male}, {"male", Gender::male}, {"F", Gender::female},
                                             {"female", Gender::female}, {"X", Gender::mixed},
                                             {"mixed", Gender::mixed}});
        return c.gender ? std::optional<QString>() : bad();
    }
    if (field == QLatin1String("group"))
        return setText(c.group);
    if (field == QLatin1String("subgroup"))
        return setText(c.subgroup);
    if (field == QLatin1String("schoolYear"))
        return setText(c.schoolYear);
    if (field == QLatin1String("lowAge"))
        return setInt(c.lowAge, false);
    if (field == QLatin1String("highAge"))
        return setInt(c.highAge, false);
    if (field == QLatin1String("topN"))
        return setInt(c.topN, true);
    if (field == QLatin1String("perTeam"))
        return setInt(c.perTeam, true);
    if (field == QLatin1String("splitDistance"))
        return setInt(c.splitDistance, true);
    if (field == QLatin1String("designatorIndex")) {
        if (value.isEmpty()) {
            c.designatorIndex.reset();
            return std::nullopt;
        }
        const auto n = integer();
        if (!n)
            return bad();
        c.designatorIndex = *n;
        return std::nullopt;
    }
    if (field == QLatin1String("course")) {
        if (value.isEmpty()) {
            c.course.reset();
            return std::nullopt;
        }
        c.course = readNamed<Course>(value, {{"scy", Course::scy}, {"Y", Course::scy}, {"scm", Course::scm},
                                             {"S", Course::scm}, {"lcm", Course::lcm}, {"L", Course::lcm}});
        return c.course ? std::optional<QString>() : bad();
    }
    if (field == QLatin1String("since"))
        return setDate(c.since);
    if (field == QLatin1String("until"))
        return setDate(c.until);
    if (field == QLatin1String("includeInactive"))
        return setBool(c.includeInactive);
    if (field == QLatin1String("includeRelays"))
        return setBool(c.includeRelays);
    if (field == QLatin1String("includeSplits"))
        return setBool(c.includeSplits);
    if (field == QLatin1String("includeExhibition"))
        return setBool(c.includeExhibition);
    if (field == QLatin1String("showConverted"))
        return setBool(c.showConverted);
    if (field == QLatin1String("byEvent"))
        return setBool(c.byEvent);
    if (field == QLatin1String("landscape"))
        return setBool(c.landscape);
    if (field == QLatin1String("athleteSort")) {
        const auto sort = enumFromRaw<ReportAthleteSort>(value);
        if (!sort)
            return bad();
        c.athleteSort = *sort;
        return std::nullopt;
    }
    if (field == QLatin1String("relayFilter")) {
        const auto mode = enumFromRaw<ReportRelayMode>(value);
        if (!mode)
            return bad();
        c.relayFilter = *mode;
        return std::nullopt;
    }
    if (field == QLatin1String("pointsTable")) {
        const auto table = readNamed<PowerPointsTable>(
            value, {{"ambrel", PowerPointsTable::ambrel}, {"fina", PowerPointsTable::fina},
                    {"nisca", PowerPointsTable::nisca}});
        if (!table)
            return bad();
        c.pointsTable = *table;
        return std::nullopt;
    }
    if (field == QLatin1String("scoringFormat")) {
        if (value.isEmpty()) {
            c.scoringFormat.reset();
            return std::nullopt;
        }
        c.scoringFormat = enumFromRaw<ScoringFormat>(value);
        return c.scoringFormat ? std::optional<QString>() : bad();
    }
    if (field == QLatin1String("standard")) {
        for (const TimeStandardSet& set : c.db.standards)
            if (set.name == value) {
                c.standardSetID = set.id;
                return std::nullopt;
            }
        return QStringLiteral("No time standard set \"%1\" in the database.").arg(value);
    }
    if (field == QLatin1String("recordSet")) {
        for (const RecordSet& set : c.db.recordSets)
            if (set.name == value) {
                c.recordSetID = set.id;
                return std::nullopt;
            }
        return QStringLiteral("No record set \"%1\" in the database.").arg(value);
    }
    if (field == QLatin1String("label")) {
        c.extraFilterLabels << value;
        return std::nullopt;
    }
    return QStringLiteral("Unknown field \"%1\".").arg(field);
}

} // namespace

QString reportToolUsage()
{
    return QStringLiteral(
        "usage: qvl-report --db FILE --report ID [--meet NAME] [--set field=value]... "
        "[--columns key=0|1,...] [--now DATE] (--html F | --csv F | --pdf F)\n"
        "       qvl-report --list\n"
        "fields: team, gender, group, subgroup, schoolYear, lowAge, highAge, course, since, until, "
        "includeInactive, includeRelays, includeSplits, includeExhibition, showConverted, byEvent, landscape, "
        "athleteSort, relayFilter, pointsTable, scoringFormat, topN, perTeam, splitDistance, designatorIndex, standard, "
        "recordSet, label\n"
        "--now takes an ISO date and time (2025-03-05T18:00:00) or a date (noon of that day)");
}

std::variant<ReportRequest, QString> parseReportArguments(const QStringList& arguments)
{
    ReportRequest request;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& option = arguments.at(i);
        if (option == QLatin1String("--list")) {
            request.list = true;
            continue;
        }
        if (i + 1 >= arguments.size())
            return QStringLiteral("%1 needs a value.").arg(option);
        const QString value = arguments.at(++i);
        if (option == QLatin1String("--db")) {
            request.databasePath = value;
        } else if (option == QLatin1String("--report")) {
            request.reportID = value;
        } else if (option == QLatin1String("--meet")) {
            request.meetName = value;
        } else if (option == QLatin1String("--set")) {
            const qsizetype eq = value.indexOf(QLatin1Char('='));
            if (eq <= 0)
                return QStringLiteral("--set takes field=value, not \"%1\".").arg(value);
            request.fields.emplace_back(value.left(eq), value.mid(eq + 1));
        } else if (option == QLatin1String("--columns")) {
            for (const QString& pair : value.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
                const qsizetype eq = pair.lastIndexOf(QLatin1Char('='));
                const auto shown = eq > 0 ? readBool(pair.mid(eq + 1)) : std::nullopt;
                if (!shown)
                    return QStringLiteral("--columns takes key=0 or key=1, not \"%1\".").arg(pair);
                request.columns[pair.left(eq)] = *shown;
            }
        } else if (option == QLatin1String("--now")) {
            QDateTime now = QDateTime::fromString(value, Qt::ISODate);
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
    if (request.list)
        return request;
    if (request.databasePath.isEmpty() || request.reportID.isEmpty())
        return QStringLiteral("--db and --report are needed.");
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
    TeamDatabase database = DatabaseStore::decodeDatabase(file.readAll());
    DatabaseStore::applyLoadTimeRepairs(database);
    return database;
}

QStringList reportCatalogListing()
{
    QStringList lines;
    for (const ReportSpec& spec : ReportCatalog::all()) {
        QString line = spec.id + QLatin1Char('\t') + spec.group + QLatin1Char('\t') + spec.name;
        if (!spec.isAvailable())
            line += QStringLiteral(" (not available yet)");
        lines << line;
    }
    return lines;
}

std::variant<HTMLReport, QString> buildCatalogReport(const TeamDatabase& database, const ReportRequest& request)
{
    const std::optional<ReportSpec> spec = ReportCatalog::spec(request.reportID);
    if (!spec)
        return QStringLiteral("No report \"%1\" in the catalog.").arg(request.reportID);
    if (!spec->isAvailable())
        return reportNotAvailableText();

    ReportContext context;
    context.db = database;
    context.index = DatabaseIndex(context.db);
    if (!request.meetName.isEmpty()) {
        const auto found = std::find_if(database.meets.begin(), database.meets.end(),
                                        [&](const Meet& m) { return m.name == request.meetName; });
        if (found == database.meets.end())
            return QStringLiteral("No meet \"%1\" in the database.").arg(request.meetName);
        context.meetID = found->id;
    }
    for (const auto& [field, value] : request.fields)
        if (const auto message = applyField(context, field, value))
            return *message;

    // As the Reports page does: every catalogued switch gets its state, and
    // the columns switched off are hidden while the report is built.
    context.columnState = reportColumnState(spec->id, request.columns, context.includeSplits);
    const ActiveHiddenColumnsScope hidden(hiddenColumnKeys(spec->id, context.columnState));
    std::optional<ScopedReportClock> clock;
    if (request.now)
        clock.emplace(*request.now);
    return spec->build(context);
}

} // namespace qvl::tools
