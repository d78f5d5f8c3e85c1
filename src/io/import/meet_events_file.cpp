#include "io/import/meet_events_file.h"

#include "formats/dsv/dsv_loading.h"
#include "formats/hytek/ev3_meet.h"
#include "io/import/import_file_reading.h"
#include "io/import/import_runs.h"
#include "io/import_adoption.h"
#include "model/pluralized_count.h"
#include "store/text_decoding.h"
#include "store/zip_archive_reader.h"

#include <QFileInfo>

#include <algorithm>

namespace qvl {

namespace {

constexpr qsizetype kLenexSniffBytes = 4096;

std::optional<MeetEventsFile> fromEV3Bytes(const QByteArray& bytes)
{
    return MeetEventsFile::fromEV3(decodeTextFile(bytes));
}

std::optional<MeetEventsFile> later(QString* laterKind, const char* kind)
{
    if (laterKind)
        *laterKind = QString::fromLatin1(kind);
    return std::nullopt;
}

} // namespace

bool MeetEventsFile::looksLikeLenex(const QByteArray& bytes)
{
    const QString head = decodeUTF8Repairing(bytes.left(kLenexSniffBytes));
    return head.contains(QLatin1String("<LENEX"), Qt::CaseInsensitive);
}

std::optional<MeetEventsFile> MeetEventsFile::load(const QByteArray& bytes, const QString& fileName,
                                                   QString* laterKind)
{
    // A DSV list that reads would be converted and read as LENEX; a list
    // that does not read lets the other kinds be tried.
    if (dsv::extractListData(bytes) && !dsv::validationMessage(bytes))
        return later(laterKind, "DSV");

    if (!bytes.startsWith("PK")) {
        if (looksLikeLenex(bytes))
            return later(laterKind, "LENEX");
        const QString text = decodeTextFile(bytes);
        const QString ext = lowerFileExtension(fileName);
        if (ext == QLatin1String("ev3") || ext == QLatin1String("hyv") || ext == QLatin1String("txt"))
            return fromEV3(text);
        // EV3 lines are separated by semicolons; a text without any is no
        // events file, whatever its name.
        if (text.contains(u';'))
            return fromEV3(text);
        return std::nullopt;
    }

    std::vector<ZipArchiveReader::Entry> members = ZipArchiveReader::entries(bytes);
    std::erase_if(members, [](const ZipArchiveReader::Entry& m) { return m.name.contains(QLatin1String("__MACOSX")); });
    for (const ZipArchiveReader::Entry& member : members) {
        const QString ext = lowerFileExtension(member.name);
        const bool lenexName = ext == QLatin1String("lef") || ext == QLatin1String("xml") || ext == QLatin1String("lenex");
        if (lenexName && looksLikeLenex(member.data))
            return later(laterKind, "LENEX");
    }
    for (const char* wanted : {"ev3", "hyv"}) {
        for (const ZipArchiveReader::Entry& member : members) {
            if (lowerFileExtension(member.name) == QLatin1String(wanted))
                return fromEV3Bytes(member.data);
        }
    }
    return std::nullopt;
}

std::optional<MeetEventsFile> MeetEventsFile::fromEV3(const QString& text)
{
    if (text.isEmpty())
        return std::nullopt;
    std::optional<EV3Meet> meet = EV3Meet::parse(text);
    if (!meet || meet->events.empty())
        return std::nullopt;
    MeetEventsFile file;
    file.source = QStringLiteral("Hy-Tek EV3/HYV");
    file.name = meet->name;
    file.location = meet->facility;
    file.courseMode = meet->courseMode;
    file.startDate = meet->startDate;
    file.endDate = meet->endDate;
    file.ageUpDate = meet->ageUpDate;
    file.sessions = std::move(meet->sessions);
    file.events = std::move(meet->events);
    sortEventsByNumber(file.events);
    file.maxIndividual = meet->maxIndividual;
    file.maxRelay = meet->maxRelay;
    file.maxCombined = meet->maxCombined;
    return file;
}

qint64 MeetEventsFile::individualEventCount() const
{
    return std::count_if(events.cbegin(), events.cend(),
                         [](const MeetEvent& e) { return !e.isDiving() && !e.isRelay; });
}

qint64 MeetEventsFile::relayEventCount() const
{
    return std::count_if(events.cbegin(), events.cend(), [](const MeetEvent& e) { return e.isRelay; });
}

qint64 MeetEventsFile::divingEventCount() const
{
    return std::count_if(events.cbegin(), events.cend(), [](const MeetEvent& e) { return e.isDiving(); });
}

QString MeetEventsFile::summary() const
{
    const QString sep = QStringLiteral(" \u00b7 ");
    return pluralizedCount(qint64(sessions.size()), QStringLiteral("session")) + sep
        + pluralizedCount(individualEventCount(), QStringLiteral("swim event")) + sep
        + pluralizedCount(relayEventCount(), QStringLiteral("relay")) + sep
        + QString::number(divingEventCount()) + QStringLiteral(" diving");
}

void sortSessionsByNumber(std::vector<Session>& sessions)
{
    std::stable_sort(sessions.begin(), sessions.end(),
                     [](const Session& a, const Session& b) { return a.number < b.number; });
}

MeetEventsFile readMeetEventsFile(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    const std::optional<QByteArray> bytes = readWholeImportFile(path);
    if (!bytes)
        throw Error(QStringLiteral("Couldn't read the file"), name);
    if (const std::optional<QString> message = dsv::validationMessage(*bytes))
        throw Error(QStringLiteral("Couldn't read the DSV file"), *message);
    QString laterKind;
    std::optional<MeetEventsFile> file = MeetEventsFile::load(*bytes, name, &laterKind);
    if (!laterKind.isEmpty()) {
        throw notSupportedYetError(name, laterKind);
    }
    if (!file || file->events.empty()) {
        throw Error(QStringLiteral("No meet events found"),
                    name
                        + QStringLiteral(" isn't a meet events file. Export \"Meet Events\" from Zephane (.lxf / "
                                         ".lef), or use the host's Hy-Tek events file (.ev3 / .hyv)."));
    }
    return std::move(*file);
}

} // namespace qvl
