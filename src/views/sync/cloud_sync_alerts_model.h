#pragma once

// What the alert over the main window presents of the sync engine, without
// widgets: a deletion held for the user's OK, always before a notice; its
// title, message and buttons; and the answer. Main thread only.

#include "store/store_presenter.h"
#include "views/sync/cloud_sync_button.h"
#include "views/sync/cloud_sync_source.h"
#include "views/sync/cloud_sync_texts.h"

#include <QList>
#include <QObject>
#include <QString>

#include <optional>

namespace qvl {

struct CloudSyncPrompt {
    std::optional<HeldDeletion> held;
    std::optional<SyncNotice> notice; // only without `held`
    bool isHeld() const { return held.has_value(); }
    bool operator==(const CloudSyncPrompt&) const = default;
};

std::optional<CloudSyncPrompt> currentSyncPrompt(const CloudSyncSource& source);
// The notice's title, or "Remove 3 swims Everywhere?".
QString syncPromptTitle(const CloudSyncPrompt& prompt);
// Plain text: the notice's message, or the held deletion's paragraph in
// the words of the service the data syncs through.
QString syncPromptMessage(const CloudSyncPrompt& prompt, const CloudSyncTexts& texts);
// Notice: "OK" (cancel, default). Held: "Remove Everywhere" (destructive),
// "Put Them Back Here" (cancel, default).
QList<CloudSyncButton> syncPromptButtons(const CloudSyncPrompt& prompt);
// Hides the notice; it stays among the recent notices.
void dismissSyncNotice(CloudSyncSource& source);

// Follows the source and says when the prompt to show changes. The alert
// widget closes or replaces its alert on every `promptChanged`.
class CloudSyncAlertsModel : public QObject {
    Q_OBJECT
public:
    explicit CloudSyncAlertsModel(CloudSyncSource& source, QObject* parent = nullptr);

    const std::optional<CloudSyncPrompt>& prompt() const { return m_prompt; }
    QString title() const;
    QString message() const;
    QList<CloudSyncButton> buttons() const;
    // A notice of good news carries no warning sign.
    AlertTone tone() const;
    // A button of the prompt shown; nothing when that prompt is no longer
    // the current one (it was settled elsewhere).
    void answer(const CloudSyncPrompt& prompt, int buttonIndex);
    // Escape or the title-bar close: the cancel button (a held deletion is
    // put back, a notice dismissed).
    void cancel(const CloudSyncPrompt& prompt);

Q_SIGNALS:
    void promptChanged();

private:
    void sourceChanged();

    CloudSyncSource& m_source;
    std::optional<CloudSyncPrompt> m_prompt;
};

} // namespace qvl
