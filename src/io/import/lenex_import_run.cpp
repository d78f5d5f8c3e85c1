#include "io/import/lenex_import_run.h"

#include "formats/dsv/dsv_loading.h"
#include "formats/lenex/lenex_meet.h"
#include "io/import/import_runs.h"
#include "io/import/lenex_import.h"
#include "io/import/meet_events_file.h"
#include "model/swim_time.h"
#include "platform/error.h"
#include "store/backups/zip_archive_reader.h"

#include <QFileInfo>

namespace qvl {

namespace lenex_import_run {
namespace {

bool hasDSVExtension(const QString& fileName)
{
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    return suffix == QLatin1String("dsv") || suffix == QLatin1String("dsv6") || suffix == QLatin1String("dsv7")
        || suffix == QLatin1String("dsv8") || suffix == QLatin1String("dsv8z");
}

} // namespace
} // namespace lenex_import_run

void refuseArchiveSharingBytes(const QByteArray& bytes, const QString& fileName)
{
    if (!bytes.startsWith("PK"))
        return;
    const qint64 sharing = ZipArchiveReader::entriesSharingBytes(bytes);
    if (sharing == 0)
        return;
    throw Error(QStringLiteral("The archive is damaged"),
                QStringLiteral("%1 lists %L2 %3 sharing their bytes with another. A real archive never does; "
                               "nothing was imported.")
                    .arg(fileName)
                    .arg(sharing)
                    .arg(sharing == 1 ? QStringLiteral("entry") : QStringLiteral("entries")));
}

bool lenexFileGoesToMeetEvents(const QByteArray& bytes, const DsvLenexBridge& dsv)
{
    return MeetEventsFile::containsDivingEvents(bytes, dsv) || MeetEventsFile::isEventsOnlyLenex(bytes, dsv);
}

PreparedImport prepareLenexImport(const QString& fileName, const std::optional<QByteArray>& bytes,
                                  const ImportRunSettings& settings, const TeamDatabase& db,
                                  const DsvLenexBridge& dsv)
{
    const Error unreadable(QStringLiteral("Couldn't read Lenex"), QStringLiteral("The file didn't parse as .lxf/.lef."));
    if (!bytes)
        throw unreadable;
    refuseArchiveSharingBytes(*bytes, fileName);
    std::optional<DsvLenexList> list = dsv.lenexList(*bytes, &db);
    if (!list) {
        if (const std::optional<QString> message = dsv.refusal(*bytes))
            throw Error(QStringLiteral("Couldn't read the DSV file"), *message);
    }
    std::optional<LenexMeet> meet = LenexMeet::read(list ? list->lenex : *bytes);
    // A file named as a DSV list is refused as one: what was tried on it is
    // the DSV reader, not the LENEX one.
    if (!meet && (list || lenex_import_run::hasDSVExtension(fileName)))
        throw Error(QStringLiteral("Couldn't read the DSV file"),
                    list ? QStringLiteral("%1 is a DSV list, but no meet results could be read from it. Nothing was "
                                          "imported.")
                               .arg(fileName)
                         : QStringLiteral("%1 is named as a DSV list, but it does not begin with a FORMAT line "
                                          "(after its comments, within its first %L2 bytes). Nothing was imported.")
                               .arg(fileName)
                               .arg(dsv::sniffBytes));
    if (!meet && !list) {
        // A Hy-Tek results file chosen on this card is told by its first
        // record, so the refusal can say where it goes.
        if (const std::optional<QString> format = meetFileTextFormat(QString::fromLatin1(bytes->left(64))))
            throw Error(QStringLiteral("This is an %1 file").arg(*format),
                        QStringLiteral("%1 is an %2 file, not LENEX; import it with the Hy-Tek meet results card. "
                                       "Nothing was imported.")
                            .arg(fileName, *format));
    }
    if (!meet)
        throw unreadable;
    ImportOptions options = settings.options;
    if (list)
        options.birthYearOnly = true;
    if (!list) {
        // A plain LENEX file: its first import is given the meet to release
        // swim by swim while the database grows, so that a file of 200,000
        // swimmers is not held twice over at the end of its import. The
        // bytes stay for a later apply, read again.
        return PreparedImport{
            QStringLiteral("Import Lenex"),
            [meet = std::optional<LenexMeet>(std::move(*meet)), bytes = *bytes, fileName,
             options](TeamDatabase& database) mutable {
                if (!meet)
                    meet = LenexMeet::read(bytes);
                if (!meet) {
                    // The bytes read a moment ago; nothing is imported if
                    // they ever stop reading.
                    ImportReport nothing;
                    nothing.kind = QStringLiteral("Meet Results (Lenex)");
                    nothing.fileName = fileName;
                    nothing.exceptions.append(QStringLiteral("The file no longer reads as LENEX; nothing was imported"));
                    return nothing;
                }
                LenexMeet taken = std::move(*meet);
                meet.reset();
                return importLenexResults(std::move(taken), fileName, database, options);
            }};
    }
    return PreparedImport{
        QStringLiteral("Import Lenex"),
        [meet = std::move(*meet), fileName, options, list, &dsv](TeamDatabase& database) {
            ImportReport report = importLenexResults(meet, fileName, database, options);
            if (list) {
                dsv.afterImport(*list, meet, database, options);
                report.kind = QStringLiteral("Meet Results (DSV-Standard (DSV%1))").arg(list->version);
                report.exceptions = list->notes + report.exceptions;
                noteDSVFilesUsed();
            }
            return report;
        }};
}

} // namespace qvl
