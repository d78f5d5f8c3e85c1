#pragma once

// Helpers of the updater's tests: signing keys made at test time, app
// bundles on disk, hand-made zip archives (any name, mode or flag, to try
// the reader's refusals) and a checker whose services are all local.

#include "platform/async/task.h"
#include "update/update_checker.h"
#include "update/update_transport.h"

#include <QByteArray>
#include <QMap>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace qvl::test {

// A fresh Ed25519 key pair: the private key in PEM form and the raw public
// key.
struct TestSigningKey {
    QByteArray privatePem;
    QByteArray publicKey;
};
TestSigningKey makeSigningKey();

// Writes `parent`/`name` as a bundle: Contents/Info.plist with the given
// values, an executable Contents/Linux/quorvel running `programBody` (a shell
// script body) and Contents/Resources/notes.txt. Returns the bundle's path.
QString writeBundle(const QString& parent, const QString& name, const QMap<QString, QString>& info,
                    const QString& programBody = QStringLiteral("exit 0\n"));
QMap<QString, QString> bundleInfo(const QString& identifier, const QString& shortVersion, const QString& build);

// One member of a hand-made archive.
struct ZipMember {
    QByteArray name;
    QByteArray data;
    std::uint32_t unixMode = 0100644;  // type and permission bits; 0 for none
    bool deflate = true;
    std::uint16_t flags = 0;
};
QByteArray buildZip(const std::vector<ZipMember>& members);
// Every file and folder under `root` (no links followed), with modes, as
// members named `prefix` + relative path.
std::vector<ZipMember> membersOfTree(const QString& root, const QByteArray& prefix);
bool writeFile(const QString& path, const QByteArray& bytes);

// A transport that answers from a table and records what was asked.
class ScriptedTransport : public UpdateTransport {
public:
    struct Feed {
        int status = 200;
        QByteArray body;
        std::optional<QString> error;  // thrown as a transport error
    };
    struct Download {
        int status = 200;
        QByteArray body;
        std::optional<QUrl> finalURL;  // where it ended up; the asked address when none
        std::optional<QString> error;
    };
    Feed feed;
    Download file;
    int feedRequests = 0;
    int downloadRequests = 0;
    // Every hop the download was redirected to, as the transport checked it.
    std::vector<QUrl> hops;
    // Off: redirects are not checked on the way (the check after the
    // transfer is then the only one).
    bool checkHops = true;

    Task<FeedResponse> fetchFeed(QUrl url) override;
    Task<DownloadResponse> download(QUrl url, QString filePath, qint64 maxBytes,
                                    std::function<bool(const QUrl&)> allowHop) override;
};

QString sha256OfBytes(const QByteArray& bytes);

// A zip of a signed bundle "Quorvel.app" (under `folderInZip`, "" for the
// top): the bundle is written in `workFolder`, changed by `beforeSigning`
// and `afterSigning` when given, signed with `key` and zipped.
QByteArray signedBundleZip(const QString& workFolder, const TestSigningKey& key, const QMap<QString, QString>& info,
                           const QByteArray& folderInZip = QByteArray(),
                           const std::function<void(const QString& app)>& afterSigning = {},
                           const QString& keyID = QStringLiteral("TEAM1"),
                           const QString& programBody = QStringLiteral("exit 0\n"));

} // namespace qvl::test
