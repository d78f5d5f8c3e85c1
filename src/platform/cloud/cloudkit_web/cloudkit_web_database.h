#pragma once

#include "platform/cloud/cloud_database.h"
#include "platform/cloud/cloudkit_web/cloud_token_store.h"
#include "platform/cloud/cloudkit_web/cloudkit_web_answers.h"
#include "platform/cloud/cloudkit_web/cloudkit_web_client.h"

#include <QTimer>
#include <QUrl>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>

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
// than without their files. A file that does not come whole (short, empty,
// longer than declared, not matching its checksum, refused by its server, or
// at an address that cannot be reached) keeps its record back: the record
// waits, is asked for again with a growing pause (also after a restart) and
// is handed on once its file has come, while the rest of the page goes on.
// The web sign-in token lives in the token store. A token the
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
    // A request the server broke (its own error, an answer empty,
    // unreadable or too long) fails as the service being unavailable (6):
    // it says nothing of the records sent, which are sent again later.
    Task<CloudModifyResult> modifyRecords(QList<CloudRecord> saves, QList<CloudRecordID> deletes) override;
    // Removes the files downloaded for `records` (only those in this
    // backend's folder), on the client's file queue.
    void releaseDownloads(const QList<CloudRecord>& records) override;
    // Waits until the file work queued so far (downloads' files, removals)
    // is done: for tests.
    void waitForFileWork();
    // Each call is a request of its own: sends go out while a page arrives.
    bool sendsWhileFetching() const override { return true; }
    // How many items wait for their files: those the last page left for the
    // next one, for its files' budget ("Receiving… 72 items wait for their
    // files."), and those whose files did not come whole and are asked for
    // again ("1 item waits for its file; …"); none when nothing waits.
    std::optional<QString> waitingText() const override;
    // Records whose files did not come are still to be handed on.
    bool awaitsChanges() const override { return !m_fileWaits.empty(); }
    // The records that wait for their files, by zone and name.
    qsizetype itemsWaitingForFiles() const { return qsizetype(m_fileWaits.size()); }
    // For tests: the monotonic clock the pauses between tries of a file are
    // measured on.
    void setClock(std::function<std::chrono::milliseconds()> clock) { m_clock = std::move(clock); }
    // The first pause before a file is asked for again, doubled at each
    // failure up to the longest; at most this many records wait at once.
    static constexpr std::chrono::milliseconds firstFileRetry{30'000};
    static constexpr std::chrono::milliseconds longestFileRetry{30 * 60'000};
    static constexpr qsizetype maxFileWaits = 20'000;

    // A record the service refuses with its own error or as a bad request
    // (INTERNAL_ERROR, BAD_REQUEST: a receipt it lost, a passing fault) is
    // answered as the service being unavailable, so that it waits and goes
    // again by itself after a pause that doubles, this many times in a row;
    // then the refusal is answered as it is, with what the coach can do.
    static constexpr int refusedSaveTries = 5;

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
    // A record with its files, or, when a file did not come whole, the
    // record without its files (those that came removed) and why.
    struct WithFiles {
        std::optional<CloudRecord> record;
        QString problem;
    };

private:
    // A private-database call; a refused sign-in throws 36 and marks the
    // sign-in expired.
    Task<QJsonObject> call(QString operation, QJsonObject body);
    // `modifyRecords` with the server's failures as they came.
    Task<CloudModifyResult> sendRecords(QList<CloudRecord> saves, QList<CloudRecordID> deletes);
    // Fetches the assets of an answer record into the cache; an asset
    // declared too large or not at a secure address is not fetched and
    // answers the record without its files, as one that did not come whole.
    // Every byte downloaded is charged to `budget`, used or not; once
    // refused downloads have spent what the next asset needs, the page fails
    // with 27 rather than going on.
    // A file that does not come whole answers the record without its files
    // with the reason; the network being down, or a call cancelled, fails
    // the call.
    Task<WithFiles> withAssets(CloudKitAnswerRecord record, std::shared_ptr<DownloadBudget> budget);
    // The records of `zone` that wait for their files and are due, asked
    // for again (but those in `skip`, which the page brings itself): those
    // whose files came now. A call that fails leaves them waiting.
    Task<QList<CloudRecord>> retryFileWaits(CloudZoneID zone, std::set<QString> skip,
                                            std::shared_ptr<DownloadBudget> budget);
    WithFiles withoutFiles(CloudRecord record, const QList<CloudKitAssetField>& assets, QString problem);
    void waitForFile(const CloudZoneID& zone, const QString& recordName, const QString& problem);
    // The record came (or is gone): it waits no longer.
    void stopWaiting(const CloudZoneID& zone, const QString& recordName);
    std::chrono::milliseconds now() const;
    // Arms the timer for the next due try, writes the list and tells.
    void fileWaitsChanged();
    QString fileWaitsPath() const;
    void loadFileWaits();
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
    struct FileWait {
        CloudZoneID zone;
        int failures = 0;
        std::chrono::milliseconds dueAt{0};
    };
    // By zone name and record name.
    std::map<std::pair<QString, QString>, FileWait> m_fileWaits;
    // Fires when the first waiting file is due: a fetch then asks for it.
    QTimer m_fileRetryTimer;
    std::function<std::chrono::milliseconds()> m_clock;
    bool m_cacheFolderMade = false;
    std::optional<QUrl> m_signInAddress;
    // Record name -> refusals in a row of its save (see refusedSaveTries);
    // a few hundred names at most, forgotten at a save that goes through.
    std::map<QString, int> m_refusedSaves;
};

} // namespace qvl
