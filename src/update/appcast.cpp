/*
 * Reads the update feed's JSON record and turns it into one download address with its package
 * kind, or into a refusal to show. Appcast::read checks the types of the fields and throws on the
 * first one that doesn't fit; it doesn't judge addresses. resolveDownload does that afterwards: it
 * takes the address text from downloadURLString, parses it and holds it against
 * isAllowedDownloadURL. The package kind comes from the file extension alone, by way of
 * pathExtension.
 */
#include "update/appcast.h"

#include "model/text_fields.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QVariant>

#include <cmath>
#include <limits>

namespace qvl {

QString rawValue(UpdatePackageKind kind)
{
    // There is no default case, so compilers that warn about unhandled enumerators can point here
    // when a kind is added.
    switch (kind) {
    case UpdatePackageKind::pkg:
        return QStringLiteral("pkg");
    case UpdatePackageKind::zip:
        return QStringLiteral("zip");
    }
    return QString();
}

// The exact inverse of rawValue, so letter case matters here: "ZIP" gives none.
std::optional<UpdatePackageKind> packageKindFromRawValue(const QString& raw)
{
    if (raw == QLatin1String("pkg"))
        return UpdatePackageKind::pkg;
    if (raw == QLatin1String("zip"))
        return UpdatePackageKind::zip;
    return std::nullopt;
}

std::optional<UpdatePackageKind> packageKindFromExtension(const QString& extension)
{
    return packageKindFromRawValue(extension.toLower());
}

QString pathExtension(const QString& path)
{
    // Trailing slashes are dropped first, so "/a/tool.zip/" still gives "zip". Without any slash
    // lastIndexOf returns -1, and the name starts at 0.
    QStringView name(path);
    while (name.endsWith(u'/'))
        name.chop(1);
    name = name.mid(name.lastIndexOf(u'/') + 1);
    const qsizetype dot = name.lastIndexOf(u'.');
    // -1 means no dot and 0 a name such as ".zip", which has no extension. "a.tar.gz" gives "gz",
    // and "a." gives an empty text.
    if (dot <= 0)
        return QString();
    return name.mid(dot + 1).toString();
}

AppcastReadError::AppcastReadError(const QString& description) : Error(QStringLiteral("Software Update"), description)
{
}

namespace {

QString missingKey(const QString& key)
{
    return QStringLiteral("the update information has no \"%1\".").arg(key);
}

QString wrongType(const QString& key)
{
    return QStringLiteral("the update information's \"%1\" isn't in the expected form.").arg(key);
}

// A JSON number that is a whole number within 64 bits.
std::optional<qint64> wholeNumber(const QJsonValue& value)
{
    if (!value.isDouble())
        return std::nullopt;
    // A number stored as an integer stays exact in the variant. As a double it would be rounded
    // above 2^53: 9007199254740993 would become 9007199254740992.
    const QVariant variant = value.toVariant();
    if (variant.typeId() == QMetaType::LongLong || variant.typeId() == QMetaType::Int)
        return variant.toLongLong();
    // The range is tested before the cast, because converting a double outside it to qint64 is
    // undefined. 318.5 fails the floor test.
    const double d = value.toDouble();
    // 2^63 is the first double past the range.
    if (!std::isfinite(d) || d != std::floor(d) || d < -9223372036854775808.0 || d >= 9223372036854775808.0)
        return std::nullopt;
    return qint64(d);
}

// "+318", "-3", " \t318 ": an optional sign and ASCII digits within 64 bits,
// after spaces and tabs are trimmed (line breaks stay and fail).
std::optional<qint64> wholeNumberText(const QString& raw)
{
    const QString text = trimmedSpacesAndTabs(raw);
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    // Empty text and a lone sign hold no digits.
    if (i == text.size())
        return std::nullopt;
    // Accumulated negatively so that the most negative value fits.
    qint64 value = 0;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c < u'0' || c > u'9')
            return std::nullopt;
        const int digit = c.unicode() - u'0';
        // Tests for overflow before it happens. Division rounds towards zero, so at
        // -922337203685477580 the digit 8 passes and reaches exactly the minimum, while for 9 the
        // limit is -922337203685477579 and the text is refused.
        if (value < (std::numeric_limits<qint64>::min() + digit) / 10)
            return std::nullopt;
        value = value * 10 - digit;
    }
    if (!negative) {
        // The minimum has no positive counterpart: "9223372036854775808" is refused, while the
        // same digits after "-" are accepted.
        if (value == std::numeric_limits<qint64>::min())
            return std::nullopt;
        value = -value;
    }
    return value;
}

// A missing key and null both give none, but an empty string is kept as a value; the callers that
// need text treat blank as absent themselves.
std::optional<QString> optionalText(const QJsonObject& object, const QString& key)
{
    const auto it = object.constFind(key);
    if (it == object.constEnd() || it->isNull())
        return std::nullopt;
    if (!it->isString())
        throw AppcastReadError(wrongType(key));
    return it->toString();
}

} // namespace

Appcast Appcast::read(const QByteArray& json)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        throw AppcastReadError(QStringLiteral("the update information isn't valid JSON."));
    const QJsonObject object = document.object();
    Appcast record;

    const QJsonValue version = object.value(QLatin1String("version"));
    if (version.isUndefined() || version.isNull())
        throw AppcastReadError(missingKey(QStringLiteral("version")));
    if (!version.isString())
        throw AppcastReadError(wrongType(QStringLiteral("version")));
    record.version = version.toString();

    const QJsonValue build = object.value(QLatin1String("build"));
    // wholeNumber gives none for anything but a whole JSON number, so the later branches sort out
    // the rest: "3.5" as text fails to parse, while the number 3.5 or a list reaches the last
    // branch as a wrong type.
    if (const auto number = wholeNumber(build)) {
        record.build = *number;
    } else if (build.isString()) {
        const auto parsed = wholeNumberText(build.toString());
        if (!parsed)
            throw AppcastReadError(QStringLiteral("build must be a whole number"));
        record.build = *parsed;
    } else if (build.isUndefined() || build.isNull()) {
        throw AppcastReadError(missingKey(QStringLiteral("build")));
    } else {
        throw AppcastReadError(wrongType(QStringLiteral("build")));
    }

    record.url = optionalText(object, QStringLiteral("url"));
    record.file = optionalText(object, QStringLiteral("file"));
    record.pkgURL = optionalText(object, QStringLiteral("pkgURL"));
    record.notes = optionalText(object, QStringLiteral("notes"));
    record.published = optionalText(object, QStringLiteral("published"));
    record.sha256 = optionalText(object, QStringLiteral("sha256"));
    record.minimumSystemVersion = optionalText(object, QStringLiteral("minimumSystemVersion"));
    return record;
}

std::optional<QString> Appcast::downloadURLString(const QString& downloadSiteAddress) const
{
    // A blank value counts as absent, so the next field gets its turn.
    if (url && !url->trimmed().isEmpty())
        return url->trimmed();
    if (pkgURL && !pkgURL->trimmed().isEmpty())
        return pkgURL->trimmed();
    if (file && !file->trimmed().isEmpty()) {
        const QString name = file->trimmed();
        // "file" must be a bare name, since it is appended to the site's path and could otherwise
        // lead to another folder.
        if (name.contains(u'/') || name.contains(u'\\') || name == QLatin1String(".") || name == QLatin1String(".."))
            return std::nullopt;
        QUrl site(downloadSiteAddress, QUrl::StrictMode);
        if (!site.isValid() || site.isRelative())
            return std::nullopt;
        QString path = site.path(QUrl::FullyDecoded);
        if (!path.endsWith(u'/'))
            path += u'/';
        // Path and name are joined undecorated and encoded together, so "a b.zip" becomes
        // "a%20b.zip" and a "%" in the name is taken literally. If the site address has a folder
        // of its own, isAllowedDownloadURL refuses the result, as it wants a name at the root.
        site.setPath(path + name, QUrl::DecodedMode);
        return site.toString(QUrl::FullyEncoded);
    }
    return std::nullopt;
}

std::optional<QString> Appcast::normalizedSHA256() const
{
    if (!sha256)
        return std::nullopt;
    // Only spacing and letter case are evened out; length and digits aren't checked here.
    const QString digest = sha256->trimmed().toLower();
    if (digest.isEmpty())
        return std::nullopt;
    return digest;
}

bool isAllowedDownloadURL(const QUrl& url, const QString& downloadSiteAddress)
{
    const QUrl site(downloadSiteAddress);
    if (!url.isValid() || url.scheme().toLower() != QLatin1String("https"))
        return false;
    // The empty-host tests matter because two empty hosts would compare equal.
    if (url.host().isEmpty() || url.host().toLower() != site.host().toLower() || site.host().isEmpty())
        return false;
    if (!url.userName().isEmpty() || !url.password().isEmpty() || !url.userInfo().isEmpty())
        return false;
    // For a site that names no port, ":443" passes and ":8443" doesn't.
    if (url.port() != -1 && url.port() != site.port(443))
        return false;
    // Escapes must be looked for in the encoded text; once decoded, they can't be told from plain
    // characters. Lower-casing catches "%2E" as well as "%2e".
    for (const QString& text : {url.toString(QUrl::FullyEncoded), QString::fromUtf8(url.toEncoded())}) {
        const QString lower = text.toLower();
        if (lower.contains(QLatin1String("%2e")) || lower.contains(QLatin1String("%2f"))
            || lower.contains(QLatin1String("%5c")))
            return false;
    }
    const QString path = url.path(QUrl::FullyDecoded);
    if (!path.startsWith(u'/'))
        return false;
    // Exactly one name may follow the first slash: "/a.zip" passes, "/x/a.zip", "/a.zip/" and "/"
    // don't.
    const QString name = path.mid(1);
    if (name.isEmpty() || name.contains(u'/'))
        return false;
    if (name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    return packageKindFromExtension(pathExtension(path)).has_value();
}

QString offSiteMessage(const QString& downloadSiteAddress)
{
    return QStringLiteral("This update's download address isn't on the Quorvel download site (") + downloadSiteAddress
        + QStringLiteral("), so it wasn't downloaded. Please get the update from the website or contact support.");
}

std::variant<ResolvedDownload, UpdateFailure> resolveDownload(const Appcast& appcast,
                                                              const QString& downloadSiteAddress)
{
    const std::optional<QString> text = appcast.downloadURLString(downloadSiteAddress);
    const QUrl url = text ? QUrl(*text, QUrl::StrictMode) : QUrl();
    if (!text || !url.isValid() || url.isEmpty()) {
        return UpdateFailure(QStringLiteral(
            "The update information on the server doesn't say which file to download (\"file\" or \"url\" "
            "is missing). Please get the update from the website or contact support."));
    }
    // Tested before the address rule, so that a bare .app gets its own explanation instead of the
    // off-site message.
    const QString extension = pathExtension(url.path(QUrl::FullyDecoded)).toLower();
    if (extension == QLatin1String("app")) {
        return UpdateFailure(QStringLiteral(
            "The update on the server is a bare .app, which can't be downloaded as one file. It needs to be zipped "
            "(.zip) or packaged (.pkg). Please contact support."));
    }
    const auto kind = packageKindFromExtension(extension);
    // The parsed address may have decoded what the text encoded.
    const QString lowerText = text->toLower();
    const bool encodedSeparator = lowerText.contains(QLatin1String("%2e")) || lowerText.contains(QLatin1String("%2f"))
        || lowerText.contains(QLatin1String("%5c"));
    // An unknown kind such as "dmg" gets the off-site message too. Testing kind here is what
    // allows it to be dereferenced below.
    if (encodedSeparator || !isAllowedDownloadURL(url, downloadSiteAddress) || !kind)
        return UpdateFailure(offSiteMessage(downloadSiteAddress));
    return ResolvedDownload{url, *kind};
}

} // namespace qvl
