#pragma once

#include "platform/cloud/cloud_database.h"
#include "platform/cloud/cloudkit_web/cloud_token_store.h"
#include "platform/cloud/cloudkit_web/cloudkit_web_answers.h"
#include "platform/cloud/cloudkit_web/cloudkit_web_client.h"

#include <QUrl>

#include <memory>
#include <optional>

namespace qvl {

struct CloudKitWebSettings {
    QString containerIdentifier; // "iCloud.…"
    QString environment;         // "Development" or "Production"
    QString apiToken;            // a token of the container, not of the user
    quint16 signInPort = 53123;  // where the browser hands the sign-in back
    friend bool operator==(const CloudKitWebSettings&, const CloudKitWebSettings&) = default;
};

// The user's private database in iCloud through CloudKit Web Services.
// Records are saved without atomicity, creations without a change tag and
// saved records replaced whole with it, deletions forced; conflicts carry the
// server's record.
// Assets go up through the service's upload addresses and come down into a
// folder of this backend's own inside `cacheFolder`, each at most its
// declared size (and 64 MiB), at most `pageDownloadBudget` for one page of
// changes, and each removed once `releaseDownloads` is told its record was
// dealt with. A page whose files would pass the budget is asked again for
// the records that fit, so that the rest come with the next page rather
// than without their files. The web sign-in token lives in the token store. A token the
// service refuses is kept, and the account reads as temporarily unavailable
// (an expired sign-in, code 36 on every call) until a new sign-in replaces
// it; only signing out or the service asking for a sign-in without any
// token reads as "no account".
class CloudKitWebDatabase : public CloudDatabase {
    Q_OBJECT
public:
    // `expired`: a token is kept but the service refused it; sync waits for
    // a new sign-in.
    enum class SignInState { notSignedIn, signedIn, signedInUntilQuit, expired };

    CloudKitWebDatabase(CloudKitWebSettings settings, std::unique_ptr<CloudTokenStore> tokens, QString cacheFolder,
                        QObject* parent = nullptr);
    ~CloudKitWebDatabase() override;

    const CloudKitWebSettings& settings() const { return m_settings; }
    CloudKitWebClient& client() { return m_client; }
    // Where downloaded assets are kept while this backend lives.
    const QString& cacheFolder() const { return m_cacheFolder; }

    // The sign-in address of the service's last "authentication required"
    // answer.
    const std::optional<QUrl>& signInAddress() const { return m_signInAddress; }
    // Keeps a web sign-in token and announces the account change.
    Task<void> acceptWebAuthToken(QString token);
    // Forgets the token (here and in the keyring).
    Task<void> signOut();
    // Reads the stored token once, so that the sign-in state is known.
    Task<void> loadToken();
    SignInState signInState() const;
    static QString signInStateText(SignInState state);

    Task<CloudAccount> accountStatus() override;
    Task<std::optional<QString>> configurationProblem() override;
    Task<void> modifyZones(QList<CloudZoneID> saves, QList<CloudZoneID> deletes) override;
    Task<CloudDatabaseChanges> fetchDatabaseChanges(QByteArray token) override;
    Task<CloudZoneChanges> fetchZoneChanges(CloudZoneID zone, QByteArray token, int limit) override;
    Task<CloudModifyResult> modifyRecords(QList<CloudRecord> saves, QList<CloudRecordID> deletes) override;
    // Removes the files downloaded for `records` (only those in this
    // backend's folder), on the client's file queue.
    void releaseDownloads(const QList<CloudRecord>& records) override;
    // Waits until the file work queued so far (downloads' files, removals)
    // is done: for tests.
    void waitForFileWork();
    // Each call is a request of its own: sends go out while a page arrives.
    bool sendsWhileFetching() const override { return true; }
    // How many items the last page left for the next one, for its files'
    // budget ("Receiving… 72 items wait for their files."), or none.
    std::optional<QString> waitingText() const override;

    // The most bytes of assets one page of changes (or one lookup) may
    // write (256 MiB).
    void setPageDownloadBudget(qint64 bytes) { m_pageDownloadBudget = bytes; }

    // How many records the next page of changes asks for: halved after an
    // answer too large to read, grown again after small ones.
    int zonePageSize() const { return m_zonePageSize; }

    // What one page of changes (or one lookup) may still download, and how
    // much of what it did download could not be used.
    struct DownloadBudget {
        qint64 left = 0;
        qint64 refused = 0;
    };

private:
    // A private-database call; a refused sign-in throws 36 and marks the
    // sign-in expired.
    Task<QJsonObject> call(QString operation, QJsonObject body);
    // Fetches the assets of an answer record into the cache; an asset that
    // is too large or not at a secure address is left out.
    // Every byte downloaded is charged to `budget`, used or not; once
    // refused downloads have spent what the next asset needs, the page fails
    // with 27 rather than going on.
    Task<CloudRecord> withAssets(CloudKitAnswerRecord record, std::shared_ptr<DownloadBudget> budget);
    // The server's records of `ids` in `zone`, by name (those found).
    Task<std::map<QString, CloudRecord>> lookup(CloudZoneID zone, QList<QString> names);

    CloudKitWebSettings m_settings;
    CloudKitWebClient m_client;
    std::unique_ptr<CloudTokenStore> m_tokens;
    QString m_cacheFolder;
    bool m_tokenLoaded = false;
    bool m_signInExpired = false;
    qint64 m_pageDownloadBudget = 256LL * 1024 * 1024;
    int m_zonePageSize = cloudKitResultsLimit;
    qsizetype m_waitingForFiles = 0;
    bool m_cacheFolderMade = false;
    std::optional<QUrl> m_signInAddress;
};

} // namespace qvl
