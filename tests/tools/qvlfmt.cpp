// The format tool of the test build:
//   qvlfmt dump hy3|ev3|std|rec|sdif FILE  canonical JSON on stdout, the lines
//                                       used and ignored per code on stderr
//   qvlfmt hy3-verify FILE             the lines whose checksum does not match
//   qvlfmt dsv-dump FILE               what a DSV list holds, counted
//   qvlfmt dsv-write [--type T] [--version V] FILE   the list written again
//   qvlfmt dsv-lenex [--notes] FILE    the list as LENEX; notes on stderr
//   qvlfmt lenex-dump FILE             what a LENEX results file holds
//   qvlfmt meet-events FILE            the file read as a meet program
//   qvlfmt zkx-dump FILE               what a sibling meet document holds
//   qvlfmt zkx-write [--meet NAME] [--no-results] [--part P] FILE   a meet
//                                       written as a meet document (from a
//                                       database or a meet document imported
//                                       first by one part)
//   qvlfmt import hy3|sdif|best|hrn|lenex|dsv|zkx|tm|csv FILE [--into DB]
//          [--twice] [--save OUT] [--only CODE] [--part P]   the file
//                                       imported as the Import page does (a
//                                       meet document by the one part P:
//                                       events, entries or results, the
//                                       default); the reports as JSON
//   qvlfmt export hy3|hy3-entries|sd3|ev3|std|rec|dsv|zkx|hrn|csv --db DB
//          [--meet NAME] [--team CODE] [--set NAME] [--version V] --out PATH
//                                       a file of the Export page (no
//                                       hyv: HYV files are read, never
//                                       written; ev3 writes the events)
//   qvlfmt results-matrix-pair FIRST SECOND  the two files of one meet
//                                       imported one after the other in
//                                       both orders, compared swim by swim
//   qvlfmt results-matrix [--hy3-out DIR] FILE...   each results file
//                                       imported twice and its meets written
//                                       as HY3, SD3 and .zkx and imported into
//                                       an empty database and into its own,
//                                       compared swim by swim (DIR: each HY3
//                                       file written, zipped, and the swims
//                                       our reader reads from it)
//   qvlfmt hrn-dump FILE               what a phone-app backup holds
//   qvlfmt hrn-export --db DB [--team CODE] [--id-map FILE] --out FILE
//                                       the phone-app backup of a database
//   qvlfmt lzfse-pack IN OUT           IN packed as an LZFSE stream
//   qvlfmt lzfse-unpack IN OUT         an LZFSE stream unpacked
//   qvlfmt update-sign APP KEY.pem KEY-ID IDENTIFIER   signs an update
//                                       bundle; prints the public key
//   qvlfmt update-verify APP PUBLIC-KEY KEY-ID IDENTIFIER   checks one
//   qvlfmt cloud-folder-dump FOLDER [--environment E]   what a shared
//                                       sync folder holds
//   qvlfmt jet-dump FILE               the tables of a Jet (.mdb) database:
//                                       columns, row counts, the first rows
//   qvlfmt practice-generate [--date D] [--level L] [--focus F] [--minutes N]
//          [--target N] [--seed N] [--offset N] [--requests TEXT]
//                                      a generated practice as text
//   qvlfmt season-build --start D --end D [--level L] [--peak N] [--days 2,4,6]
//                                      a built season plan, week by week
//   qvlfmt entries-csv --db DB --meet NAME [--team CODE] --template ID --out FILE
//                                       a meet's entries by a built-in template
//   qvlfmt sync-uuid PARTS…           the stable sync UUID of the texts
//   qvlfmt sync-payload --dataset D --key K DB   the payload of one record
//                                       of a database document
//   qvlfmt sync-roundtrip DB           every record's payload reads back as
//                                       itself
//   qvlfmt sync-loopback A B           A's records sent into B as two
//                                       computers would; B is written back
//   qvlfmt sync-counts DB              the sync pane's counts and the data
//                                       that stays on this computer
//   qvlfmt japan-sheet --db DB --meet NAME [--team CODE] [--manual] [--shift-jis]
//                      --out FILE      the Japanese entry sheet (FILE ending
//                                       ".html": the printable sheet's parts)
// Exit status: 0 on success (hy3-verify: every line matches), 1 when the file
// is refused or a checksum differs, 2 for a usage or file error.

#include "formats/hytek/ev3_meet.h"
#include "formats/hytek/hy3_checksum.h"
#include "formats/hytek/hy3_file.h"
#include "formats/hytek/hytek_records.h"
#include "formats/hytek/hytek_standards.h"
#include "formats/sdif/sdif_file.h"
#include "store/document/text_decoding.h"
#include "tools/cloud_commands.h"
#include "tools/dsv_commands.h"
#include "tools/entries_commands.h"
#include "tools/export_command.h"
#include "tools/hytek_dump.h"
#include "tools/import_command.h"
#include "tools/jet_commands.h"
#include "tools/lenex_commands.h"
#include "tools/lzfse_commands.h"
#include "tools/practice_commands.h"
#include "tools/results_matrix.h"
#include "tools/sdif_dump.h"
#include "tools/sibling_commands.h"
#include "tools/sync_commands.h"
#include "tools/sync_dataset_commands.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include "update/bundle_signature.h"
#include "update/update_records.h"

#include <cstdio>

namespace {

using namespace qvl;

void write(FILE* stream, const QByteArray& bytes)
{
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
}

// The matrix of the two files of one meet, in both orders.
int pairMatrix(const QStringList& arguments)
{
    if (arguments.size() != 2)
        return 2;
    const tools::MatrixRun run = tools::runPairMatrix(arguments.at(0), arguments.at(1));
    for (const QString& line : tools::matrixLines(run))
        write(stdout, line.toUtf8() + '\n');
    return run.refusal.isEmpty() ? 0 : 1;
}

// The matrix of each file, its lines on stdout; the HY3 files written into
// an empty database saved as DIR/<file>-<n>.zip.
int resultsMatrix(const QStringList& arguments)
{
    QString hy3Out;
    QStringList files;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        if (arguments.at(i) == QLatin1String("--hy3-out") && i + 1 < arguments.size())
            hy3Out = arguments.at(++i);
        else
            files << arguments.at(i);
    }
    if (files.isEmpty())
        return 2;
    int status = 0;
    for (const QString& path : std::as_const(files)) {
        tools::MatrixOptions options;
        options.keepHY3 = !hy3Out.isEmpty();
        const tools::MatrixRun run = tools::runResultsMatrix(path, tools::matrixSourceOf(path), options);
        if (!run.refusal.isEmpty())
            status = 1;
        for (const QString& line : tools::matrixLines(run))
            write(stdout, line.toUtf8() + '\n');
        for (size_t n = 0; n < run.hy3Texts.size(); ++n) {
            const QString stem = hy3Out + QLatin1Char('/') + QFileInfo(path).completeBaseName() + QLatin1Char('-')
                + QString::number(n + 1);
            QFile file(stem + QStringLiteral(".zip"));
            if (!file.open(QIODevice::WriteOnly) || file.write(run.hy3Texts[n]) != run.hy3Texts[n].size()) {
                write(stderr, "cannot write " + file.fileName().toUtf8() + '\n');
                return 2;
            }
            // Beside it, the swims our reader reads from it.
            QFile count(stem + QStringLiteral(".swims"));
            const QByteArray number = QByteArray::number(run.hy3Swims[n]) + '\n';
            if (!count.open(QIODevice::WriteOnly) || count.write(number) != number.size()) {
                write(stderr, "cannot write " + count.fileName().toUtf8() + '\n');
                return 2;
            }
        }
    }
    return status;
}

int usage()
{
    write(stderr, "usage: qvlfmt dump hy3|ev3|std|rec|sdif FILE\n       qvlfmt hy3-verify FILE\n"
                  "       qvlfmt dsv-dump FILE\n       qvlfmt dsv-write [--type T] [--version V] FILE\n"
                  "       qvlfmt dsv-lenex [--notes] FILE\n"
                  "       qvlfmt lenex-dump FILE\n       qvlfmt meet-events FILE\n"
                  "       qvlfmt import hy3|sdif|best|hrn|lenex|dsv|zkx|tm|csv FILE [--into DB] [--twice] [--save OUT]\n"
                  "                     [--only CODE] [--part events|entries|results]\n"
                  "       qvlfmt export hy3|hy3-entries|sd3|ev3|std|rec|dsv|zkx|hrn|csv --db DB [--meet NAME]\n"
                  "                     [--team CODE] [--set NAME] [--version 6|7|8] --out FILE|FOLDER\n"
                  "                     (no hyv: the program reads HYV event files but writes none; ev3 writes\n"
                  "                     a meet's events)\n"
                  "       qvlfmt results-matrix [--hy3-out DIR] FILE...\n"
                  "       qvlfmt results-matrix-pair HY3 CL2\n"
                  "       qvlfmt zkx-dump FILE\n       qvlfmt zkx-write [--meet NAME] [--no-results] [--part events|entries|results] FILE\n"
                  "       qvlfmt hrn-dump FILE\n       qvlfmt jet-dump FILE\n"
                  "       qvlfmt hrn-export --db DB [--team CODE] [--id-map FILE] --out FILE\n"
                  "       qvlfmt cloud-folder-dump FOLDER [--environment E]\n"
                  "       qvlfmt lzfse-pack IN OUT\n       qvlfmt lzfse-unpack IN OUT\n"
                  "       qvlfmt sync-uuid PARTS...\n       qvlfmt sync-payload --dataset D --key K DB\n"
                  "       qvlfmt sync-roundtrip DB\n       qvlfmt sync-loopback A B\n       qvlfmt sync-counts DB\n"
                  "       qvlfmt update-sign APP PRIVATE-KEY.pem KEY-ID IDENTIFIER\n"
                  "       qvlfmt update-verify APP PUBLIC-KEY-BASE64 KEY-ID IDENTIFIER\n"
                  "       qvlfmt practice-generate [--date D] [--level L] [--focus F] [--minutes N] [--target N]\n"
                  "                                [--seed N] [--offset N] [--requests TEXT]\n"
                  "       qvlfmt season-build --start D --end D [--level L] [--peak N] [--days 2,4,6]\n"
                  "       qvlfmt photo-read FILE... [--tidy]\n"
                  "       qvlfmt entries-csv --db DB --meet NAME [--team CODE] --template ID --out FILE\n"
                  "       qvlfmt japan-sheet --db DB --meet NAME [--team CODE] [--manual] [--shift-jis] --out FILE\n");
    return 2;
}

int dump(const QString& kind, const QString& path, const QByteArray& bytes)
{
    HytekTally tally;
    const QString name = QFileInfo(path).fileName();
    QJsonObject json;
    if (kind == QLatin1String("hy3")) {
        json = tools::hy3Json(HY3File::parse(decodeTextFile(bytes), &tally));
    } else if (kind == QLatin1String("sdif")) {
        json = tools::sdifJson(SDIFFile::parse(decodeTextFile(bytes), &tally));
    } else if (kind == QLatin1String("ev3")) {
        const auto meet = EV3Meet::parse(decodeTextFile(bytes), &tally);
        if (!meet) {
            write(stderr, "not an event file\n");
            return 1;
        }
        json = tools::ev3Json(*meet);
    } else if (kind == QLatin1String("std")) {
        const auto set = parseHytekStandards(bytes, name, &tally);
        if (!set) {
            write(stderr, "not a standards file\n");
            return 1;
        }
        json = tools::standardsJson(*set);
    } else if (kind == QLatin1String("rec")) {
        const auto set = parseHytekRecords(bytes, name, &tally);
        if (!set) {
            write(stderr, "not a records file\n");
            return 1;
        }
        json = tools::recordsJson(*set);
    } else {
        return usage();
    }
    write(stdout, tools::canonicalJson(json));
    write(stderr, tools::tallyText(tally));
    return 0;
}

int verify(const QByteArray& bytes)
{
    const QString text = decodeTextFile(bytes);
    const std::vector<qsizetype> bad = tools::hy3ChecksumMismatches(text);
    if (bad.empty())
        return 0;
    QString normalized = text;
    normalized.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    normalized.replace(u'\r', u'\n');
    const QStringList lines = normalized.split(u'\n');
    for (const qsizetype n : bad) {
        const QString& line = lines[n - 1];
        write(stdout, QStringLiteral("line %1 (%2): expected %3, found \"%4\"\n")
                          .arg(n)
                          .arg(line.left(2), hy3LineChecksum(line.left(128)), line.mid(128, 2))
                          .toUtf8());
    }
    return 1;
}

} // namespace

int runCommand(const QStringList& args)
{
    if (args.size() >= 2 && args[1] == QLatin1String("practice-generate"))
        return tools::practiceGenerateCommand(args.mid(2));
    if (args.size() >= 2 && args[1] == QLatin1String("season-build"))
        return tools::seasonBuildCommand(args.mid(2));
    if (args.size() >= 2 && args[1] == QLatin1String("photo-read"))
        return tools::photoReadCommand(args.mid(2));
    if (args.size() < 3)
        return usage();
    const QString command = args[1];
    const QString path = args.last();
    if (command.startsWith(QLatin1String("dsv-"))) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            write(stderr, "cannot read " + path.toUtf8() + '\n');
            return 2;
        }
        const QByteArray bytes = file.readAll();
        const QStringList options = args.mid(2, args.size() - 3);
        QByteArray out;
        QByteArray err;
        int status = 2;
        if (command == QLatin1String("dsv-dump") && options.isEmpty())
            status = tools::dsvDump(bytes, out, err);
        else if (command == QLatin1String("dsv-lenex"))
            status = tools::dsvLenex(options, bytes, out, err);
        else if (command == QLatin1String("dsv-write"))
            status = tools::dsvWrite(options, bytes, out, err);
        else
            return usage();
        write(stdout, out);
        write(stderr, err);
        return status == 2 ? usage() : status;
    }
    if ((command == QLatin1String("lenex-dump") || command == QLatin1String("meet-events")) && args.size() == 3) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            write(stderr, "cannot read " + path.toUtf8() + '\n');
            return 2;
        }
        const QByteArray bytes = file.readAll();
        QByteArray out;
        QByteArray err;
        const int status = command == QLatin1String("lenex-dump")
            ? tools::lenexDump(bytes, out, err)
            : tools::meetEventsDump(bytes, QFileInfo(path).fileName(), out, err);
        write(stdout, out);
        write(stderr, err);
        return status;
    }
    if (command == QLatin1String("zkx-dump") || command == QLatin1String("zkx-write")) {
        QByteArray out;
        QByteArray err;
        int status = 2;
        if (command == QLatin1String("zkx-write")) {
            status = tools::zkxWrite(args.mid(2), out, err);
        } else if (args.size() == 3) {
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly)) {
                write(stderr, "cannot read " + path.toUtf8() + '\n');
                return 2;
            }
            status = tools::zkxDump(file.readAll(), out, err);
        }
        write(stdout, out);
        write(stderr, err);
        return status == 2 && err.isEmpty() ? usage() : status;
    }
    if (command == QLatin1String("hrn-dump") && args.size() == 3) {
        QByteArray out;
        QByteArray err;
        const int status = tools::hrnDump(path, out, err);
        write(stdout, out);
        write(stderr, err);
        return status;
    }
    if (command == QLatin1String("hrn-export")) {
        QByteArray out;
        QByteArray err;
        const int status = tools::hrnExport(args.mid(2), out, err);
        write(stdout, out);
        write(stderr, err);
        return status == 2 && err.isEmpty() ? usage() : status;
    }
    if (command == QLatin1String("lzfse-pack") || command == QLatin1String("lzfse-unpack")) {
        QByteArray out;
        QByteArray err;
        const int status = command == QLatin1String("lzfse-pack") ? tools::lzfsePack(args.mid(2), out, err)
                                                                  : tools::lzfseUnpack(args.mid(2), out, err);
        write(stdout, out);
        write(stderr, err);
        return status == 2 && err.isEmpty() ? usage() : status;
    }
    // Signing an update bundle (with the release's private key, which only
    // the signer holds) and checking one as the program would.
    if ((command == QLatin1String("update-sign") || command == QLatin1String("update-verify")) && args.size() == 6) {
        try {
            if (command == QLatin1String("update-sign")) {
                QFile key(args[3]);
                if (!key.open(QIODevice::ReadOnly)) {
                    write(stderr, QStringLiteral("Can't read %1\n").arg(args[3]).toUtf8());
                    return 1;
                }
                const QByteArray pem = key.readAll();
                signBundle(args[2], args[5], args[4], pem);
                write(stdout, QStringLiteral("public key: %1\n")
                                  .arg(QString::fromLatin1(ed25519PublicKeyOf(pem).toBase64()))
                                  .toUtf8());
            } else {
                checkBundleSignature(args[2], args[5], args[4], QByteArray::fromBase64(args[3].toLatin1()));
                write(stdout, "verified\n");
            }
        } catch (const UpdateFailure& failure) {
            write(stderr, failure.message().toUtf8() + '\n');
            return 1;
        }
        return 0;
    }
    if (command == QLatin1String("cloud-folder-dump")) {
        QByteArray out;
        QByteArray err;
        const int status = tools::cloudFolderDump(args.mid(2), out, err);
        write(stdout, out);
        write(stderr, err);
        return status == 2 && err.isEmpty() ? usage() : status;
    }
    if (command == QLatin1String("sync-uuid") || command == QLatin1String("sync-payload")) {
        QByteArray out;
        QByteArray err;
        const int status = command == QLatin1String("sync-uuid") ? tools::syncUUID(args.mid(2), out, err)
                                                                 : tools::syncPayload(args.mid(2), out, err);
        write(stdout, out);
        write(stderr, err);
        return status == 2 && err.isEmpty() ? usage() : status;
    }
    if (command == QLatin1String("sync-roundtrip") || command == QLatin1String("sync-loopback")
        || command == QLatin1String("sync-counts")) {
        QByteArray out;
        QByteArray err;
        const int status = command == QLatin1String("sync-roundtrip")
            ? tools::syncRoundtripCommand(args.mid(2), out, err)
            : command == QLatin1String("sync-loopback") ? tools::syncLoopbackCommand(args.mid(2), out, err)
                                                        : tools::syncCountsCommand(args.mid(2), out, err);
        write(stdout, out);
        write(stderr, err);
        return status == 2 && err.isEmpty() ? usage() : status;
    }
    if (command == QLatin1String("jet-dump") && args.size() == 3) {
        QByteArray out;
        QByteArray err;
        const int status = tools::jetDump(path, out, err);
        write(stdout, out);
        write(stderr, err);
        return status;
    }
    if (command == QLatin1String("entries-csv") || command == QLatin1String("japan-sheet")) {
        QByteArray err;
        const int status = command == QLatin1String("entries-csv") ? tools::entriesCSVCommand(args.mid(2), err)
                                                                    : tools::japanSheetCommand(args.mid(2), err);
        write(stderr, err);
        return status == 2 && err.isEmpty() ? usage() : status;
    }
    if (command == QLatin1String("export")) {
        QByteArray out;
        QByteArray err;
        const int status = tools::exportCommand(args.mid(2), out, err);
        write(stdout, out);
        write(stderr, err);
        return status == 2 && err.isEmpty() ? usage() : status;
    }
    if (command == QLatin1String("results-matrix-pair"))
        return pairMatrix(args.mid(2));
    if (command == QLatin1String("results-matrix"))
        return resultsMatrix(args.mid(2));
    if (command == QLatin1String("import")) {
        QByteArray out;
        QByteArray err;
        const int status = tools::importCommand(args.mid(2), out, err);
        write(stdout, out);
        write(stderr, err);
        return status == 2 && err.isEmpty() ? usage() : status;
    }
    if (!((command == QLatin1String("dump") && args.size() == 4) || (command == QLatin1String("hy3-verify") && args.size() == 3)))
        return usage();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        write(stderr, "cannot read " + path.toUtf8() + '\n');
        return 2;
    }
    const QByteArray bytes = file.readAll();
    if (command == QLatin1String("dump"))
        return dump(args[2], path, bytes);
    return verify(bytes);
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // A reader's refusal that a command does not catch itself is reported,
    // never an abort.
    return tools::refusalsExitOne([&args] { return runCommand(args); });
}
