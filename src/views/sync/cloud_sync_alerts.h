#pragma once

#include "store/store_presenter.h"
#include "views/sync/cloud_sync_alerts_model.h"

#include <QObject>

#include <optional>

namespace qvl {

class CloudSyncSource;

// What the sync engine wants the user to see at once, as one window-modal
// alert over the main window: a held deletion (always first) or a notice.
// The alert shows while the prompt waits; whenever the prompt changes (it
// was settled here or on the iCloud Sync page, or another one came) the
// shown alert closes and the next one, if any, opens. Escape and closing a
// held-deletion alert put the items back; a notice's "OK" only hides it,
// and it stays among the page's messages. The presenter and the source
// outlive this object, which the main window keeps.
class CloudSyncAlerts : public QObject {
    Q_OBJECT
public:
    CloudSyncAlerts(CloudSyncSource& source, StorePresenter& presenter, QObject* parent = nullptr);
    ~CloudSyncAlerts() override;

    // The prompt whose alert is up; none while no alert shows.
    const std::optional<CloudSyncPrompt>& shownPrompt() const { return m_shown; }
    CloudSyncAlertsModel& model() { return m_model; }

private:
    void promptChanged();
    void closeShown();

    CloudSyncAlertsModel m_model;
    StorePresenter& m_presenter;
    std::optional<CloudSyncPrompt> m_shown;
    AlertCloser m_close;
    bool m_presenting = false;
};

// The page's buttons as the presenter's alert buttons.
QList<AlertButton> alertButtons(const QList<CloudSyncButton>& buttons);

} // namespace qvl
