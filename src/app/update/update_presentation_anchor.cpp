/*
 * Keeps one update sheet and one message box in step with the checker's two optional values.
 * sync() compares what is open with what the checker holds, closes what is out of date and then
 * opens what is wanted. The finished handlers work the other way and clear the checker's value
 * when the user closes a dialog.
 */
#include "app/update/update_presentation_anchor.h"

#include "app/update/update_available_sheet.h"

#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

namespace qvl {

UpdatePresentationAnchor::UpdatePresentationAnchor(UpdateChecker& checker, UIScale& scale, QWidget* window)
    : QObject(window), m_checker(checker), m_scale(scale), m_window(window)
{
    // Queued: a change announced inside a button's action is shown once
    // that action is over.
    connect(&m_checker, &UpdateChecker::changed, this, &UpdatePresentationAnchor::sync, Qt::QueuedConnection);
    // Picks up an offer or message the checker already held before the connection existed, once
    // the event loop runs.
    QTimer::singleShot(0, this, &UpdatePresentationAnchor::sync);
}

UpdatePresentationAnchor::~UpdatePresentationAnchor()
{
    // Both dialogs are children of the window, not of this object, so they are deleted here. The
    // guarded pointers are null if a dialog has already gone.
    delete m_sheet;
    delete m_alert;
}

void UpdatePresentationAnchor::sync()
{
    if (m_syncing)
        return;
    m_syncing = true;
    const auto& update = m_checker.availableUpdate();
    // A sheet for an offer that is gone, or replaced by a newer one, closes.
    if (m_sheet && (!update || update->id != m_sheetFor)) {
        UpdateAvailableSheet* old = m_sheet;
        // Cleared before closing because deletion is deferred: the pointer would otherwise still
        // be set below, and the replacement would not open in this pass.
        m_sheet = nullptr;
        old->reject();
        old->deleteLater();
    }
    if (update && !m_sheet) {
        m_sheetFor = update->id;
        m_sheet = new UpdateAvailableSheet(new UpdateSheetModel(m_checker, *update), m_scale, m_window);
        m_sheet->setAttribute(Qt::WA_DeleteOnClose);
        // Captured by value so that a late close cannot withdraw a newer offer. If offer A is
        // replaced by B, closing A's sheet compares B with A, finds them different and leaves B in
        // place.
        const QUuid shown = update->id;
        connect(m_sheet, &QDialog::finished, this, [this, shown] {
            // Closing the sheet withdraws the offer it showed.
            if (m_checker.availableUpdate() && m_checker.availableUpdate()->id == shown)
                m_checker.setAvailableUpdate(std::nullopt);
        });
        m_sheet->open();
    }

    const auto& message = m_checker.userMessage();
    if (m_alert && !message) {
        QMessageBox* old = m_alert;
        m_alert = nullptr;
        old->done(QMessageBox::Ok);
        old->deleteLater();
    }
    if (message && !m_alert) {
        m_alert = new QMessageBox(QMessageBox::Information, QStringLiteral("Software Update"), QString(),
                                  QMessageBox::Ok, m_window);
        m_alert->setObjectName(QStringLiteral("softwareUpdateAlert"));
        m_alert->setWindowModality(Qt::WindowModal);
        m_alert->setTextFormat(Qt::PlainText);
        // The checker's sentences are plain text, never markup.
        m_alert->setText(*message);
        m_alert->setAttribute(Qt::WA_DeleteOnClose);
        connect(m_alert, &QDialog::finished, this, [this] {
            // Forgotten first, then the message is cleared, so the next sync() finds neither an
            // alert nor a reason to open one.
            m_alert = nullptr;
            m_checker.setUserMessage(std::nullopt);
        });
        m_alert->open();
    } else if (message && m_alert && m_alert->text() != *message) {
        m_alert->setText(*message);
    }
    m_syncing = false;
}

} // namespace qvl
