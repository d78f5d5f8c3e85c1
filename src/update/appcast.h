#pragma once

#include "update/update_records.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <optional>
#include <variant>

namespace qvl {

// What a download is. A disk image names no kind here: nothing on this
// system can open one.
enum class UpdatePackageKind { pkg, zip };

QString rawValue(UpdatePackageKind kind);
std::optional<UpdatePackageKind> packageKindFromRawValue(const QString& raw);
// "pkg" and "zip" in any letter case; anything else gives none.
std::optional<UpdatePackageKind> packageKindFromExtension(const QString& extension);

// The text after the last "." of a URL path's last name ("" when there is
// none, or when the name only starts with a dot).
QString pathExtension(const QString& path);

// The feed's refusal to be read, worded for "Couldn't check for updates: ".
class AppcastReadError : public Error {
public:
    explicit AppcastReadError(const QString& description);
    const QString& description() const noexcept { return detail(); }
};

// One record of the update feed (appcast.json).
struct Appcast {
    QString version;
    qint64 build = 0;
    std::optional<QString> url;
    std::optional<QString> file;
    std::optional<QString> pkgURL;
    std::optional<QString> notes;
    std::optional<QString> published;
    std::optional<QString> sha256;
    std::optional<QString> minimumSystemVersion;

    bool operator==(const Appcast&) const = default;

    // Reads a record from the feed's JSON body; throws AppcastReadError.
    // "build" may be a number or a text holding a whole number; keys other
    // than the nine are ignored and null is the same as absent.
    static Appcast read(const QByteArray& json);

    // The chosen download address before it is parsed: "url", else
    // "pkgURL", else "file" resolved against the download site.
    std::optional<QString> downloadURLString(const QString& downloadSiteAddress) const;
    // "sha256" trimmed and lower-cased; none when absent or blank.
    std::optional<QString> normalizedSHA256() const;
};

// The download address rule: https, on the download site's host, no user,
// no port or the site's own (443 when it names none), nothing encoded that
// could hide a dot, slash or backslash, one file name directly at the root,
// and a known package kind.
bool isAllowedDownloadURL(const QUrl& url, const QString& downloadSiteAddress);

struct ResolvedDownload {
    QUrl url;
    UpdatePackageKind kind = UpdatePackageKind::zip;
};

// The one download address and kind of a record, or the refusal to show.
std::variant<ResolvedDownload, UpdateFailure> resolveDownload(const Appcast& appcast,
                                                              const QString& downloadSiteAddress);

// The refusal of an address that isn't on the download site.
QString offSiteMessage(const QString& downloadSiteAddress);

} // namespace qvl
