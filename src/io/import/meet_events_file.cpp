#include "io/import/meet_events_file.h"

#include "formats/dsv/dsv_loading.h"
#include "formats/hytek/ev3_meet.h"
#include "formats/lenex/lenex_meet.h"
#include "formats/lenex/lenex_xml.h"
#include "io/import/import_file_reading.h"
#include "io/import/import_runs.h"
#include "io/import/lenex_meet_events_reader.h"
#include "io/import_adoption.h"
#include "model/pluralized_count.h"
#include "platform/error.h"
#include "store/document/text_decoding.h"
#include "store/backups/zip_archive_reader.h"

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

// The members of an archive, listed without inflating any of them: a member
// is told apart by its first bytes, and only the one chosen is inflated.
std::vector<ZipArchiveReader::Member> archiveMembers(const QByteArray& bytes)
{
    std::vector<ZipArchiveReader::Member> members = ZipArchiveReader::members(bytes);
    std::erase_if(members, [](const ZipArchiveReader::Member& m) { return m.name.contains(QLatin1String("__MACOSX")); });
    return members;
}

bool memberLooksLikeLenex(const QByteArray& bytes, const ZipArchiveReader::Member& member)
{
    const std::optional<QByteArray> head = ZipArchiveReader::prefix(bytes, member, kLenexSniffBytes);
    return head && MeetEventsFile::looksLikeLenex(*head);
}

Error memberTooLarge(const ZipArchiveReader::Member& member)
{
    return Error(QStringLiteral("The meet file is too large to read."),
                 QStringLiteral("%1 inflates to more than %L2 MB.")
                     .arg(member.name)
                     .arg(maxLenexDocumentBytes / (1024 * 1024)));
}

// The member's content within the limit of a meet document; throws for one
// declaring more, none when it is damaged.
std::optional<QByteArray> memberContent(const QByteArray& bytes, const ZipArchiveReader::Member& member)
{
    if (member.size > maxLenexDocumentBytes)
        throw memberTooLarge(member);
    return ZipArchiveReader::read(bytes, member, maxLenexDocumentBytes);
}

bool isTagEnd(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Whether the text holds the tag (ASCII, upper case) in any case; with
// `needsBlank`, only where a blank, tab or line break follows it, which is
// how an element with attributes starts.
bool containsTag(const QByteArray& text, const char* tag, bool needsBlank)
{
    const QByteArrayView wanted(tag);
    const qsizetype n = wanted.size();
    for (qsizetype at = text.indexOf('<'); at >= 0 && at + n <= text.size(); at = text.indexOf('<', at + 1)) {
        // Most tags differ in their first letter (ASCII: case by one bit),
        // which keeps a file of millions of other tags quick to pass.
        if (n >= 2 && (text[at + 1] | 0x20) != (wanted[1] | 0x20))
            continue;
        if (QByteArrayView(text).sliced(at, n).compare(wanted, Qt::CaseInsensitive) != 0)
            continue;
        if (!needsBlank || (at + n < text.size() && isTagEnd(text[at + n])))
            return true;
    }
    return false;
}

} // namespace

std::optional<QByteArray> MeetEventsFile::lenexData(const QByteArray& bytes, const DsvLenexBridge& dsv)
{
    if (std::optional<DsvLenexList> list = dsv.lenexList(bytes, nullptr))
        return std::move(list->lenex);
    if (!bytes.startsWith("PK"))
        return looksLikeLenex(bytes) ? std::optional<QByteArray>(bytes) : std::nullopt;
    // Telling what a file holds never fails: a member too large to read is
    // passed over here, and refused with a message when it is read.
    for (const ZipArchiveReader::Member& member : archiveMembers(bytes)) {
        if (member.size > maxLenexDocumentBytes || !memberLooksLikeLenex(bytes, member))
            continue;
        // A document its first bytes show nested too deep, or with a tag of
        // too many attributes, is passed over without inflating the rest;
        // reading it refuses it from the same bytes.
        constexpr qint64 kFirstBytes = 256 * 1024;
        if (member.size > kFirstBytes) {
            if (const std::optional<QByteArray> head = ZipArchiveReader::prefix(bytes, member, kFirstBytes)) {
                try {
                    checkLenexBounds(*head);
                } catch (const Error&) {
                    continue;
                }
            }
        }
        if (std::optional<QByteArray> data = ZipArchiveReader::read(bytes, member, maxLenexDocumentBytes))
            return data;
    }
    return std::nullopt;
}

bool MeetEventsFile::isEventsOnlyLenex(const QByteArray& bytes, const DsvLenexBridge& dsv)
{
    // The tags are ASCII, so they are looked for in the bytes themselves:
    // decoding does not change ASCII bytes of UTF-8 text.
    const std::optional<QByteArray> text = lenexData(bytes, dsv);
    if (!text)
        return false;
    if (!containsTag(*text, "<EVENT", true) && !containsTag(*text, "<ZPHDIVINGEVENT", true))
        return false;
    return !containsTag(*text, "<RESULT", true);
}

bool MeetEventsFile::containsDivingEvents(const QByteArray& bytes, const DsvLenexBridge& dsv)
{
    const std::optional<QByteArray> text = lenexData(bytes, dsv);
    return text && containsTag(*text, "<ZPHDIVINGEVENT", false);
}

bool MeetEventsFile::looksLikeLenex(const QByteArray& bytes)
{
    const QString head = decodeUTF8Repairing(bytes.left(kLenexSniffBytes));
    return head.contains(QLatin1String("<LENEX"), Qt::CaseInsensitive);
}

std::optional<MeetEventsFile> MeetEventsFile::load(const QByteArray& bytes, const QString& fileName,
                                                   QString* laterKind, const DsvLenexBridge& dsvBridge)
{
    // A DSV list is read as the LENEX it converts to; when that holds no
    // program no other kind is tried.
    if (std::optional<DsvLenexList> list = dsvBridge.lenexList(bytes, nullptr)) {
        std::optional<MeetEventsFile> file = LenexMeetEventsReader::read(list->lenex);
        if (!file)
            return std::nullopt;
        file->source = QStringLiteral("DSV-Standard (DSV%1)").arg(list->version);
        if (!list->venueName.isEmpty())
            file->location = list->venueName;
        file->notes.append(list->notes);
        file->dsv = std::move(list->document);
        return file;
    }
    // A list the bridge does not convert is refused as not read yet; a list
    // that does not read lets the other kinds be tried.
    if (dsv::extractListData(bytes) && !dsv::validationMessage(bytes))
        return later(laterKind, "DSV");

    if (!bytes.startsWith("PK")) {
        if (looksLikeLenex(bytes))
            return LenexMeetEventsReader::read(bytes);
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

    const std::vector<ZipArchiveReader::Member> members = archiveMembers(bytes);
    for (const ZipArchiveReader::Member& member : members) {
        const QString ext = lowerFileExtension(member.name);
        const bool lenexName = ext == QLatin1String("lef") || ext == QLatin1String("xml") || ext == QLatin1String("lenex");
        if (lenexName && memberLooksLikeLenex(bytes, member))
            if (const std::optional<QByteArray> data = memberContent(bytes, member))
                return LenexMeetEventsReader::read(*data);
    }
    for (const char* wanted : {"ev3", "hyv"}) {
        for (const ZipArchiveReader::Member& member : members) {
            if (lowerFileExtension(member.name) == QLatin1String(wanted))
                if (const std::optional<QByteArray> data = memberContent(bytes, member))
                    return fromEV3Bytes(*data);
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
