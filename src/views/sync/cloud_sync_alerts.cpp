#include "views/sync/cloud_sync_alerts.h"

#include <QPointer>

#include <memory>
#include <utility>

namespace qvl {

QList<AlertButton> alertButtons(const QList<CloudSyncButton>& buttons)
{
    QList<AlertButton> out;
    for (const CloudSyncButton& button : buttons) {
        AlertButtonRole role = AlertButtonRole::normal;
        if (button.role == CloudSyncButtonRole::destructive)
            role = AlertButtonRole::destructive;
        else if (button.role == CloudSyncButtonRole::cancel)
            role = AlertButtonRole::cancel;
        out.append(AlertButton{button.text, role, button.isDefault});
    }
    return out;
}

CloudSyncAlerts::CloudSyncAlerts(CloudSyncSource& source, StorePresenter& presenter, QObject* parent)
    : QObject(parent), m_model(source), m_presenter(presenter)
{
    setObjectName(QStringLiteral("cloudSyncAlerts"));
    connect(&m_model, &CloudSyncAlertsModel::promptChanged, this, &CloudSyncAlerts::promptChanged);
    // A prompt that waits already (a notice of the launch) shows once the
    // window is up.
    QMetaObject::invokeMethod(this, &CloudSyncAlerts::promptChanged, Qt::QueuedConnection);
}

CloudSyncAlerts::~CloudSyncAlerts()
{
    closeShown();
}

void CloudSyncAlerts::closeShown()
{
    m_shown.reset();
    if (AlertCloser close = std::exchange(m_close, {}))
        close();
}

void CloudSyncAlerts::promptChanged()
{
    // A presenter that answers at once settles the prompt inside the call:
    // the change that follows is handled when the call is over.
    if (m_presenting)
        return;
    const std::optional<CloudSyncPrompt>& prompt = m_model.prompt();
    if (m_shown && prompt && *m_shown == *prompt)
        return;
    closeShown();
    while (m_model.prompt()) {
        const CloudSyncPrompt showing = *m_model.prompt();
        m_shown = showing;
        m_presenting = true;
        QPointer<CloudSyncAlerts> self(this);
        auto answered = std::make_shared<bool>(false);
        AlertCloser close = m_presenter.presentAlert(
            m_model.title(), m_model.message(), alertButtons(m_model.buttons()),
            [self, showing, answered](int chosen) {
                *answered = true;
                if (!self)
                    return;
                self->m_close = {};
                self->m_shown.reset();
                if (chosen >= 0)
                    self->m_model.answer(showing, chosen);
                else
                    self->m_model.cancel(showing);
            },
            nullptr, m_model.tone());
        if (!self)
            return;
        m_presenting = false;
        if (!*answered) {
            m_close = std::move(close);
            return;
        }
        // Answered inside the call: show what waits next, if anything.
        if (m_model.prompt() && m_model.prompt() == showing)
            return;
    }
}

} // namespace qvl
