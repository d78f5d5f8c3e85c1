#pragma once

#include "store/store_presenter.h"
#include "views/sync/cloud_sync_pane_model.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class QAbstractButton;
class QVBoxLayout;

namespace qvl {

class CloudSyncSource;
class DatabaseStore;
class StoreFace;
class FormCard;
class PageScrollArea;

// The iCloud Sync page, shown as the main window's page and as the settings
// window's first tab: one scrolling column of the sections the model shows,
// each a card, rebuilt (once per turn) whenever the model changes. It lays
// out and binds the model and nothing more: every text, enabled state and
// action is the model's. The model's confirmations show as window-modal
// alerts through the store's presenter; a confirmation that no longer waits
// closes its alert. The source and the store outlive the page. Main thread
// only.
class CloudSyncPane : public QWidget {
    Q_OBJECT
public:
    CloudSyncPane(CloudSyncSource& source, DatabaseStore& store, QWidget* parent = nullptr);
    ~CloudSyncPane() override;

    CloudSyncPaneModel& model() { return m_model; }
    PageScrollArea* scrollArea() const { return m_scroll; }
    // The cards by title (null when not shown); the page's buttons by text.
    FormCard* card(const QString& title) const;
    QAbstractButton* button(const QString& text) const;
    // The kind of the confirmation whose alert is up.
    std::optional<CloudSyncConfirmationKind> shownConfirmation() const { return m_shownConfirmation; }
    // Builds the page again now (normally done on the turn after a change).
    void rebuild();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void scheduleRebuild();
    void followConfirmation();
    void closeConfirmation();
    FormCard* addCard(const QString& title, const QString& subtitle, QWidget* parent);
    QWidget* buildHeader(QWidget* parent);
    QWidget* buildStatus(QWidget* parent);
    QWidget* buildBanner(QWidget* parent);
    QWidget* buildService(QWidget* parent);
    void buildICloudFields(const CloudSyncICloudFields& fields, FormCard* card, QVBoxLayout* content);
    QWidget* buildHeld(QWidget* parent);
    QWidget* buildUnlinked(QWidget* parent);
    QWidget* buildUnreadable(QWidget* parent);
    QWidget* buildParked(QWidget* parent);
    QWidget* buildMessages(QWidget* parent);
    QWidget* buildCopies(bool justInCase, QWidget* parent);
    QWidget* buildWhatSyncs(QWidget* parent);
    QWidget* buildDatabase(QWidget* parent);
    QWidget* buildWhileOff(QWidget* parent);

    CloudSyncPaneModel m_model;
    StoreFace& m_store;
    PageScrollArea* m_scroll;
    QPointer<QWidget> m_body;
    QPointer<FormCard> m_serviceCard;
    QList<QPointer<FormCard>> m_cards;
    bool m_rebuildPending = false;
    bool m_scrollToService = false;
    std::optional<CloudSyncConfirmationKind> m_shownConfirmation;
    AlertCloser m_closeConfirmation;
};

} // namespace qvl
