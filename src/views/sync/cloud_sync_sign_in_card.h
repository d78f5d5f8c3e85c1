#pragma once

// The iCloud service's fields on the sync page and its web sign-in: the
// container, environment and API token, "Sign In…" and "Sign Out", what
// signing in waits for, and the address pasted when the browser cannot
// hand the sign-in back. It follows the iCloud backend the source uses
// now; with another service it shows nothing. Main thread only.

#include "views/sync/cloud_sync_button.h"
#include "views/sync/cloud_sync_source.h"

#include "platform/async/task.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace qvl {

class CloudKitWebDatabase;
class CloudKitWebSignIn;

// The fields of the iCloud service (CloudKit Web Services).
struct CloudSyncICloudFields {
    QString containerLabel;       // "Container"
    QString containerIdentifier;  // "iCloud.…", as Harnel names it
    QString containerPlaceholder;
    QString environmentLabel;     // "Environment"
    QStringList environments;     // "Production", "Development"
    QString environment;
    QString environmentHelp;
    QString apiTokenLabel;        // "API token", shown as a password field
    QString apiToken;
    bool fieldsEnabled = true;    // not while sync is on
    // "Sign In…" while not signed in, "Sign Out" while signed in.
    bool signedIn = false;
    CloudSyncButton signIn;
    CloudSyncButton signOut;
    QString signInLine;           // "Signed in", "Not signed in", …
    // What signing in waits for, or why it did not work.
    std::optional<QString> signInMessage;
    bool signInMessageIsProblem = false;
    // Only when the browser cannot hand the sign-in back: the address it
    // shows afterwards, pasted by the user.
    bool pasteShown = false;
    QString pasteLabel;
    QString pastePlaceholder;
    QString pastedAddress;        // as typed so far
    CloudSyncButton usePasted;
    std::optional<QString> pasteProblem;
};

class CloudSyncSignInCard : public QObject {
    Q_OBJECT
public:
    // The source outlives the card.
    explicit CloudSyncSignInCard(CloudSyncSource& source, QObject* parent = nullptr);
    ~CloudSyncSignInCard() override;

    // Follows the iCloud backend the source uses now: its sign-in and its
    // stored token. A new backend forgets the old one's sign-in under way
    // and the address pasted for it.
    void bind();

    // The fields for these settings; none unless they sync through iCloud.
    // `locked` (sync is on) disables the fields and "Sign Out", never
    // "Sign In…", which sync waits for.
    std::optional<CloudSyncICloudFields> fields(const CloudBackendSettings& settings, bool locked) const;
    // The Cloud Service card's note through iCloud: where the container and
    // the token come from, and the callback address the token must allow.
    static QString setupNote(const CloudBackendSettings& settings);

    // "Sign In…": asks the service who is signed in; when nobody is, its
    // sign-in page opens in the browser, which hands the sign-in back.
    // Nothing unless the fields offer it.
    void signIn();
    // Forgets the web sign-in. Nothing while `locked` or not offered.
    void signOut(bool locked);
    // The address the browser shows after signing in, when it could not hand
    // the sign-in back by itself.
    void setPastedAddress(const QString& address);
    void usePastedAddress();

Q_SIGNALS:
    // Anything the fields show may have changed.
    void changed();

private:
    void signInStepChanged();
    Task<void> loadWebToken(QPointer<CloudKitWebDatabase> database);
    Task<void> runSignIn();
    Task<void> runSignOut();
    Task<void> runPastedAddress(QString address);

    CloudSyncSource& m_source;
    QPointer<CloudKitWebDatabase> m_webDatabase;
    // Shared with a sign-in step under way, which outlives a replaced one.
    std::shared_ptr<CloudKitWebSignIn> m_signIn;
    bool m_signInBusy = false;
    QString m_pastedAddress;
    std::optional<QString> m_pasteProblem;
};

} // namespace qvl
