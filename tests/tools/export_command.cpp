/*
 * Turns one command line into the files that an export kind makes from a stored database. The
 * arguments become a Request, the database is read and indexed once, and the request is spread
 * into a list of choices over meets, teams and sets. Each choice goes through one build, which
 * gives a package, or a refusal, or nothing. Writing starts after the last build, because the
 * number of packages decides whether the output path may be a single file. Messages gather in the
 * caller's buffers, and the exit status tells usage and file errors (2) from having nothing to
 * write (1).
 */
#include "tools/export_command.h"

#include "formats/dsv/dsv_officials_store.h"
#include "io/dsv_entries_package.h"
#include "io/export_actions.h"
#include "io/import/import_file_reading.h"
#include "model/database_index.h"
#include "platform/error.h"
#include "platform/user_defaults.h"
#include "store/database_store.h"
#include "store/document/document_coding.h"
#include "sync/backup/hrn_backup_writer.h"
#include "views/database/zephane_export.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>
#include <QSet>

#include <algorithm>
#include <cstdio>
#include <new>
#include <optional>
#include <vector>

namespace qvl::tools {

namespace export_command {
namespace {

// The parsed command line. An empty meetName, teamCode or setName means the option was not given;
// dbPath and outPath are not empty once parse has returned a request.
struct Request {
    QString kind;
    QString dbPath;
    QString meetName;
    QString teamCode;
    QString setName;
    // Read by the dsv kind alone; 7 holds when --version is not given.
    int dsvVersion = 7;
    QString outPath;
};

const QStringList& kinds()
{
    static const QStringList all{QStringLiteral("hy3"), QStringLiteral("hy3-entries"), QStringLiteral("sd3"),
                                 QStringLiteral("ev3"), QStringLiteral("std"), QStringLiteral("rec"),
                                 QStringLiteral("dsv"), QStringLiteral("zkx"), QStringLiteral("hrn"),
                                 QStringLiteral("csv")};
    return all;
}

// Gives no request for a usage error, which the caller turns into status 2. A repeated option
// takes its last value.
std::optional<Request> parse(const QStringList& arguments, QByteArray& err)
{
    // Tested before the list of kinds, so that this word gets its explanation and not just the
    // usage status.
    if (!arguments.isEmpty() && arguments.front() == u"hyv") {
        err += "hyv is not an export kind: the program writes no HYV files (ev3 writes a meet's events)\n";
        return std::nullopt;
    }
    if (arguments.isEmpty() || !kinds().contains(arguments.front()))
        return std::nullopt;
    Request request;
    request.kind = arguments.front();
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& a = arguments.at(i);
        // Each option takes a value, so a trailing name without one is a usage error; the test
        // also keeps the next at() inside the list.
        if (i + 1 >= arguments.size())
            return std::nullopt;
        const QString& value = arguments.at(++i);
        if (a == QLatin1String("--db"))
            request.dbPath = value;
        else if (a == QLatin1String("--meet"))
            request.meetName = value;
        else if (a == QLatin1String("--team"))
            request.teamCode = value;
        else if (a == QLatin1String("--set"))
            request.setName = value;
        else if (a == QLatin1String("--out"))
            request.outPath = value;
        else if (a == QLatin1String("--version") && (value == u"6" || value == u"7" || value == u"8"))
            request.dsvVersion = value.toInt();
        else
            return std::nullopt;
    }
    // An empty string given for --db or --out counts as not given.
    if (request.dbPath.isEmpty() || request.outPath.isEmpty())
        return std::nullopt;
    return request;
}

// For the kinds not named here the meet name is ignored, and their choices carry no meet.
bool needsMeet(const QString& kind)
{
    return kind == u"hy3" || kind == u"hy3-entries" || kind == u"sd3" || kind == u"ev3" || kind == u"dsv"
        || kind == u"zkx";
}

// Kinds whose card writes one team's file: without --team, each team's in
// turn. The others write every team when none is chosen.
bool needsTeam(const QString& kind)
{
    return kind == u"hy3-entries" || kind == u"dsv";
}

// What one choice yields. The packages stay empty when the choice gives no file, and warnings can
// be present even then.
struct Built {
    std::vector<ExportPackage> packages;
    QStringList warnings;
    // Why this file is not written.
    QByteArray refusal;
};

// The name, made unique among the names this run has written: a second file
// of the same name (two meets' results, two sets of the same first eight
// letters) gets "-2" before its extension, a third "-3", and so on.
QString uniqueName(const QString& name, QSet<QString>& used)
{
    // The stem runs up to the last dot, so "a.b.zip" becomes "a.b-2.zip". Names are compared in
    // lower case, because some file systems take "Meet.zip" and "meet.zip" for the same file; the
    // second is then written as "meet-2.zip".
    const QFileInfo info(name);
    const QString stem = info.completeBaseName();
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    QString candidate = name;
    for (int n = 2; used.contains(candidate.toLower()); ++n)
        candidate = stem + QLatin1Char('-') + QString::number(n) + suffix;
    // The numbered name is recorded too, so a later package that proposes "meet-2.zip" itself
    // moves on to a free name.
    used.insert(candidate.toLower());
    return candidate;
}

// The choices the page would hold for each file, in the page's order.
std::vector<ExportChoices> choiceList(const Request& request, const TeamDatabase& db, QByteArray& err)
{
    // Each axis starts with one empty choice, so that an axis the kind does not use still goes
    // through the loops below once. Clearing it first means that a search without a match leaves
    // no choice at all, and the message explains why.
    std::vector<std::optional<QUuid>> meets{std::nullopt};
    if (needsMeet(request.kind)) {
        meets.clear();
        for (const Meet& meet : db.meets)
            if (request.meetName.isEmpty() || meet.name == request.meetName)
                meets.emplace_back(meet.id);
        if (meets.empty())
            err += request.meetName.isEmpty() ? QByteArray("the database has no meet\n")
                                              : "no meet named " + request.meetName.toUtf8() + '\n';
    }
    // For a kind such as hy3 the team axis is narrowed only when a code is given; otherwise the
    // single empty choice stays and stands for no team chosen. Codes match without regard to case,
    // while meet and set names must match exactly.
    std::vector<std::optional<QUuid>> teams{std::nullopt};
    if (!request.teamCode.isEmpty() || needsTeam(request.kind)) {
        teams.clear();
        for (const Team& team : db.teams)
            if (request.teamCode.isEmpty() || team.code.compare(request.teamCode, Qt::CaseInsensitive) == 0)
                teams.emplace_back(team.id);
        if (teams.empty())
            err += request.teamCode.isEmpty() ? QByteArray("the database has no team\n")
                                              : "no team with the code " + request.teamCode.toUtf8() + '\n';
    }
    std::vector<std::optional<QUuid>> sets{std::nullopt};
    if (request.kind == u"std" || request.kind == u"rec") {
        sets.clear();
        if (request.kind == u"std") {
            for (const TimeStandardSet& set : db.standards)
                if (request.setName.isEmpty() || set.name == request.setName)
                    sets.emplace_back(set.id);
        } else {
            for (const RecordSet& set : db.recordSets)
                if (request.setName.isEmpty() || set.name == request.setName)
                    sets.emplace_back(set.id);
        }
        if (sets.empty())
            err += request.setName.isEmpty() ? QByteArray("the database has no such set\n")
                                             : "no set named " + request.setName.toUtf8() + '\n';
    }
    std::vector<ExportChoices> list;
    // Meets vary slowest and sets fastest. For dsv with two meets and three teams this gives six
    // choices, the first meet's three teams before the second's. If one axis is empty the whole
    // list is empty.
    for (const auto& meet : meets)
        for (const auto& team : teams)
            for (const auto& set : sets) {
                ExportChoices choices;
                choices.meetID = meet;
                choices.teamID = team;
                // The set axis holds identifiers of standards or of record sets, depending on the
                // kind, so the identifier must go into the matching field.
                if (request.kind == u"std")
                    choices.standardID = set;
                else if (request.kind == u"rec")
                    choices.recordSetID = set;
                list.push_back(choices);
            }
    return list;
}

// What the page's button builds from these choices; none when it would end
// silently (a record it needs is gone).
Built build(const Request& request, const TeamDatabase& db, const DatabaseIndex& index,
            const ExportChoices& choices, const QDateTime& now)
{
    Built built;
    const ExportActions actions(db, index, choices, now);
    std::optional<ExportPackage> package;
    const QString& kind = request.kind;
    if (kind == u"ev3") {
        // The page writes a meet's events; a meet that holds none (results
        // imported without them) would give a file with no events at all.
        const Meet* meet = index.meet(choices.meetID);
        // Events of another kind do not count: a meet whose events all differ from the choice's
        // eventsKind is refused as well. That kind is the default of ExportChoices, since
        // choiceList does not set it.
        const bool any = meet && std::any_of(meet->events.begin(), meet->events.end(), [&](const MeetEvent& e) {
            return e.kind == choices.eventsKind;
        });
        if (meet && !any) {
            built.refusal = "the meet " + meet->name.toUtf8() + " has no events to write to an EV3 file\n";
            return built;
        }
    }
    if (kind == u"hy3") {
        package = actions.resultsZip();
    } else if (kind == u"sd3") {
        package = actions.resultsSD3();
    } else if (kind == u"ev3") {
        package = actions.meetEvents();
    } else if (kind == u"hy3-entries") {
        package = actions.entriesHY3Only();
    } else if (kind == u"std") {
        package = actions.standards();
    } else if (kind == u"rec") {
        package = actions.records();
    } else if (kind == u"csv") {
        package = actions.athletesCSV();
    } else if (kind == u"zkx") {
        package = zephaneMeetPackage(db, index, choices);
    } else if (kind == u"dsv") {
        // Both records are looked up first, because the officials are loaded by meet and team.
        // They come from the user defaults, not from the database file, so the result also depends
        // on the settings of whoever runs the command.
        const Meet* meet = index.meet(choices.meetID);
        const Team* team = meet ? index.team(choices.teamID) : nullptr;
        if (meet && team) {
            const std::optional<DSVEntriesPackage> made = actions.dsvEntries(
                request.dsvVersion, DSVEntriesExport::loadOfficials(meet->id, team->id, UserDefaults::standard()));
            if (made) {
                package = made->package;
                built.warnings = dsvEntriesWarnings(made->output);
            }
        }
    } else if (kind == u"hrn") {
        HRNInterop::HRNBackupPackage made = HRNInterop::backupPackage(db, index, choices.teamID, now);
        package = std::move(made.package);
        built.warnings = std::move(made.leftOut);
    }
    if (package) {
        // The notes must be taken before the package is moved away on the next line. They follow
        // the warnings that the dsv and hrn branches have already set.
        built.warnings += package->notes;
        built.packages.push_back(std::move(*package));
    }
    return built;
}

// QSaveFile writes to a temporary file and puts it in place at commit. After a failed open, a
// short write or a failed commit, a file already at that path keeps its old content.
bool writeFile(const QString& path, const QByteArray& data, QByteArray& err)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit()) {
        err += "cannot write " + path.toUtf8() + ": " + file.errorString().toUtf8() + '\n';
        return false;
    }
    return true;
}

} // namespace
} // namespace export_command

int exportCommand(const QStringList& arguments, QByteArray& out, QByteArray& err)
{
    using namespace export_command;
    const std::optional<Request> request = parse(arguments, err);
    if (!request)
        return 2;
    const std::optional<QByteArray> bytes = readWholeImportFile(request->dbPath);
    if (!bytes) {
        err += "cannot read " + request->dbPath.toUtf8() + '\n';
        return 2;
    }
    const TeamDatabase db = qvl::decodeDatabase(*bytes);
    const DatabaseIndex index(db);
    // Taken once, so that all files of one run are built for the same moment.
    const QDateTime now = QDateTime::currentDateTime();

    std::vector<ExportPackage> packages;
    // The list is made once before the first pass, so its messages about missing meets, teams or
    // sets come ahead of the warnings from the builds.
    for (const ExportChoices& choices : choiceList(*request, db, err)) {
        Built built = build(*request, db, index, choices, now);
        err += built.refusal;
        for (const QString& warning : std::as_const(built.warnings))
            err += warning.toUtf8() + '\n';
        for (ExportPackage& package : built.packages)
            packages.push_back(std::move(package));
    }
    // A refusal, an empty list of choices and builds that gave no package all end here, with
    // status 1.
    if (packages.empty()) {
        err += "nothing to write\n";
        return 1;
    }
    const QFileInfo target(request->outPath);
    // Only a folder that already exists counts as one; another path is taken as the name of a
    // single file.
    if (target.isDir()) {
        const QDir folder(request->outPath);
        QSet<QString> used;
        for (const ExportPackage& package : packages) {
            // The proposed name is the program's own, never a path; a name
            // this run has written already is not written over.
            const QString path = folder.filePath(uniqueName(QFileInfo(package.fileName).fileName(), used));
            // A failure stops the run, but the files written before it stay, and their paths are
            // already in the output.
            if (!writeFile(path, package.data, err))
                return 2;
            out += path.toUtf8() + '\n';
        }
        return 0;
    }
    // Checked before writing, so several packages and a plain file path leave the disk untouched.
    if (packages.size() > 1) {
        err += QByteArray::number(qsizetype(packages.size())) + " files to write: give a folder as --out\n";
        return 1;
    }
    if (!writeFile(request->outPath, packages.front().data, err))
        return 2;
    out += request->outPath.toUtf8() + '\n';
    return 0;
}

// Prints to stderr directly, having no buffer to fill. A title "Not found" with the detail "x"
// gives "Not found: x"; "Not found." gives "Not found. x"; without a detail the title stands
// alone. Exceptions of other types pass through.
int refusalsExitOne(const std::function<int()>& command)
{
    try {
        return command();
    } catch (const Error& refusal) {
        QByteArray text = refusal.title().toUtf8();
        if (!refusal.detail().isEmpty()) {
            // A title written as a sentence already ends in its full stop.
            text += text.endsWith('.') ? " " : ": ";
            text += refusal.detail().toUtf8();
        }
        std::fwrite(text.constData(), 1, size_t(text.size()), stderr);
        std::fputc('\n', stderr);
        return 1;
    }
}

} // namespace qvl::tools
