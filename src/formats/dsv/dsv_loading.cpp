#include "formats/dsv/dsv_loading.h"

#include "formats/dsv/dsv_reader.h"
#include "store/document/text_decoding.h"
#include "store/backups/zip_archive_reader.h"

#include <array>

namespace qvl::dsv {

namespace {

bool hasListExtension(const QString& name)
{
    const QString last = name.section(u'/', -1);
    const qsizetype dot = last.lastIndexOf(u'.');
    const QString extension = dot < 0 ? QString() : last.sliced(dot + 1).toLower();
    static const std::array<QString, 5> extensions{QStringLiteral("dsv8"), QStringLiteral("dsv7"),
                                                   QStringLiteral("dsv6"), QStringLiteral("dsv"),
                                                   QStringLiteral("dsv8z")};
    for (const QString& e : extensions) {
        if (extension == e)
            return true;
    }
    return false;
}

bool isCandidate(const QByteArray& data)
{
    return data.size() <= maxListBytes && looksLikeDSV(data);
}

} // namespace

std::optional<QByteArray> extractListData(const QByteArray& data)
{
    if (!data.startsWith("PK"))
        return isCandidate(data) ? std::optional<QByteArray>(data) : std::nullopt;
    // Members are told apart by their first bytes; only the list that is
    // chosen is inflated whole, and one larger than a list may be is passed
    // over without inflating it.
    std::vector<ZipArchiveReader::Member> members = ZipArchiveReader::members(data);
    std::erase_if(members, [](const ZipArchiveReader::Member& m) {
        return m.name.contains(u"__MACOSX") || m.size > maxListBytes;
    });
    const auto looksLikeList = [&](const ZipArchiveReader::Member& m) {
        const std::optional<QByteArray> head = ZipArchiveReader::prefix(data, m, sniffBytes);
        return head && looksLikeDSV(*head);
    };
    for (const bool byExtension : {true, false}) {
        for (const ZipArchiveReader::Member& m : members) {
            if (byExtension && !hasListExtension(m.name))
                continue;
            if (!looksLikeList(m))
                continue;
            if (std::optional<QByteArray> list = ZipArchiveReader::read(data, m, maxListBytes))
                return list;
        }
    }
    return std::nullopt;
}

bool looksLikeDSV(const QByteArray& data)
{
    return looksLikeDSVText(decodeText(data.first(std::min(data.size(), sniffBytes))));
}

QString decodeText(const QByteArray& data)
{
    // One UTF-8 byte-order mark is dropped; the rest is the shared text-file
    // decoding (UTF-8, then Windows-1252, then UTF-8 with replacements).
    if (data.startsWith("\xEF\xBB\xBF"))
        return decodeTextFile(data.sliced(3));
    return decodeTextFile(data);
}

std::optional<QString> validationMessage(const QByteArray& data)
{
    const std::optional<QByteArray> list = extractListData(data);
    if (!list)
        return std::nullopt;
    try {
        (void)parseDocument(decodeText(*list));
    } catch (const ReadError& error) {
        return error.errorDescription();
    }
    return std::nullopt;
}

} // namespace qvl::dsv
