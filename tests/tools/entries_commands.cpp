/*
 * Two commands that load a team database, pick a meet and perhaps a team, and write the entries
 * either as CSV from a built-in template or as a Japanese entry sheet. Both share run(), which
 * parses the options, decodes and upgrades the database, calls the matching builder and saves the
 * bytes. The builders can also be called directly with a database already in memory. They return
 * either the file's bytes or a message as a QString, and run() turns a message into status 1.
 */
#include "tools/entries_commands.h"

#include "model/database_index.h"
#include "platform/error.h"
#include "reports/entries_export/entries_csv_builder.h"
#include "reports/entries_export/japan_entry_sheet.h"
#include "store/database_store.h"
#include "store/document/document_reading.h"
#include "store/document/document_coding.h"

#include <QFile>
#include <QSaveFile>

#include <algorithm>

namespace qvl::tools {

namespace {

// Holds its own copy of the meet. teamID stays empty when no team was asked for.
struct Selection {
    Meet meet;
    std::optional<QUuid> teamID;
};

// Names and codes must match exactly, case included, and the first match wins.
std::variant<Selection, QString> select(const TeamDatabase& db, const QString& meetName, const QString& teamCode)
{
    const auto meet = std::find_if(db.meets.begin(), db.meets.end(), [&](const Meet& m) { return m.name == meetName; });
    if (meet == db.meets.end())
        return QStringLiteral("No meet \"%1\" in the database.").arg(meetName);
    Selection selection{*meet, std::nullopt};
    if (!teamCode.isEmpty()) {
        // The whole list is searched by code before any short name is tried. If the first team has
        // the short name "ABC" and the third has the code "ABC", the third is chosen.
        auto team = std::find_if(db.teams.begin(), db.teams.end(), [&](const Team& t) { return t.code == teamCode; });
        if (team == db.teams.end())
            team = std::find_if(db.teams.begin(), db.teams.end(),
                                [&](const Team& t) { return t.shortName == teamCode; });
        if (team == db.teams.end())
            return QStringLiteral("No team \"%1\" in the database.").arg(teamCode);
        selection.teamID = team->id;
    }
    return selection;
}

// Flattens a report into plain text, three header lines and then each part on its own line.
QByteArray reportLines(const HTMLReport& report)
{
    QString text = QStringLiteral("title: ") + report.title + QStringLiteral("\nsubtitle: ") + report.subtitle
        + QStringLiteral("\nlandscape: ") + (report.landscape ? QStringLiteral("yes") : QStringLiteral("no"))
        + QLatin1Char('\n');
    for (const QString& part : report.parts)
        text += part + QLatin1Char('\n');
    return text.toUtf8();
}

struct Options {
    QString db, meet, team, templateID, out;
    bool manual = false;
    bool shiftJIS = false;
};

// The japan flag decides which options exist: --template belongs to the CSV command, --manual and
// --shift-jis to the sheet. An option of the other command is refused like an unknown one.
std::optional<Options> parse(const QStringList& arguments, bool japan)
{
    Options o;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        // Moves the loop's own index past the value. The next word is taken as it is, even if it
        // looks like an option: "--team --out x" sets the team to "--out", and then "x" is
        // refused.
        const auto next = [&](QString& target) {
            if (i + 1 >= arguments.size())
                return false;
            target = arguments[++i];
            return true;
        };
        bool ok = true;
        if (a == QLatin1String("--db"))
            ok = next(o.db);
        else if (a == QLatin1String("--meet"))
            ok = next(o.meet);
        else if (a == QLatin1String("--team"))
            ok = next(o.team);
        else if (a == QLatin1String("--out"))
            ok = next(o.out);
        else if (!japan && a == QLatin1String("--template"))
            ok = next(o.templateID);
        else if (japan && a == QLatin1String("--manual"))
            o.manual = true;
        else if (japan && a == QLatin1String("--shift-jis"))
            o.shiftJIS = true;
        else
            ok = false;
        if (!ok)
            return std::nullopt;
    }
    // The team is the one value that may be left out by both commands.
    if (o.db.isEmpty() || o.meet.isEmpty() || o.out.isEmpty() || (!japan && o.templateID.isEmpty()))
        return std::nullopt;
    return o;
}

// Returns 2 for bad arguments and for files that cannot be read or written, and 1 when the
// database does not decode or the builder answers with a message.
int run(const QStringList& arguments, bool japan, QByteArray& err)
{
    const auto options = parse(arguments, japan);
    if (!options)
        return 2;
    QFile in(options->db);
    if (!in.open(QIODevice::ReadOnly)) {
        err += "cannot read " + options->db.toUtf8() + '\n';
        return 2;
    }
    TeamDatabase db;
    try {
        db = qvl::decodeDatabase(in.readAll());
        // Has to come before the builders, which get the database as it stands here.
        qvl::upgradeSchemaIfNeeded(db);
    } catch (const Error& e) {
        err += (e.title() + QStringLiteral(": ") + e.detail()).toUtf8() + '\n';
        return 1;
    }
    // The ending of the output name picks the form of the sheet: ".html", in lower case, gives the
    // report's text and anything else gives CSV.
    const auto made = japan ? japanSheetFile(db, options->meet, options->team, options->manual, options->shiftJIS,
                                             options->out.endsWith(QLatin1String(".html")))
                            : entriesCSVFile(db, options->meet, options->team, options->templateID);
    if (const QString* message = std::get_if<QString>(&made)) {
        err += message->toUtf8() + '\n';
        return 1;
    }
    // QSaveFile writes to a temporary file and replaces the target only on commit(), so a failed
    // write leaves an existing file as it was. It is opened after the build, so a refused request
    // does not touch the target either.
    QSaveFile out(options->out);
    if (!out.open(QIODevice::WriteOnly) || out.write(std::get<QByteArray>(made)) < 0 || !out.commit()) {
        err += "cannot write " + options->out.toUtf8() + '\n';
        return 2;
    }
    return 0;
}

} // namespace

std::variant<QByteArray, QString> entriesCSVFile(const TeamDatabase& db, const QString& meetName,
                                                 const QString& teamCode, const QString& templateID)
{
    const auto& builtIns = EntriesCSVTemplate::builtIns();
    // The template is looked up first, so when both template and meet are unknown the message
    // names the template.
    const auto templ = std::find_if(builtIns.begin(), builtIns.end(),
                                    [&](const EntriesCSVTemplate& t) { return t.id == templateID; });
    if (templ == builtIns.end())
        return QStringLiteral("No built-in template \"%1\".").arg(templateID);
    const auto selected = select(db, meetName, teamCode);
    if (const QString* message = std::get_if<QString>(&selected))
        return *message;
    // Refers into `selected`, which must stay alive while `s` is in use.
    const Selection& s = std::get<Selection>(selected);
    const DatabaseIndex index(db);
    // The template decides whether relays and diving are included.
    const auto records =
        EntryExportRecord::records(s.meet, s.teamID, templ->includeRelays, templ->includeDiving, db, index);
    return EntriesCSVBuilder(*templ, s.meet, db, index, QString()).fileBytes(records);
}

std::variant<QByteArray, QString> japanSheetFile(const TeamDatabase& db, const QString& meetName,
                                                 const QString& teamCode, bool manualTimes, bool shiftJIS,
                                                 bool printable)
{
    const auto selected = select(db, meetName, teamCode);
    if (const QString* message = std::get_if<QString>(&selected))
        return *message;
    const Selection& s = std::get<Selection>(selected);
    const DatabaseIndex index(db);
    // Relays are always included here and diving never, unlike the CSV file, where the template
    // chooses.
    const auto records = EntryExportRecord::records(s.meet, s.teamID, true, false, db, index);
    const JapanEntrySheet sheet(s.meet, db, index,
                                manualTimes ? JapanEntrySheet::TimeFormat::manual : JapanEntrySheet::TimeFormat::padded);
    // The printable form is always UTF-8, so shiftJIS has no effect on it, while the choice of
    // time format still applies.
    if (printable)
        return reportLines(sheet.htmlReport(records));
    return encode(shiftJIS ? EntriesCSVEncoding::shiftJIS : EntriesCSVEncoding::utf8BOM, sheet.csvText(records));
}

int entriesCSVCommand(const QStringList& arguments, QByteArray& err)
{
    return run(arguments, false, err);
}

int japanSheetCommand(const QStringList& arguments, QByteArray& err)
{
    return run(arguments, true, err);
}

} // namespace qvl::tools
