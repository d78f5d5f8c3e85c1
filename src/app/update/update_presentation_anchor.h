#pragma once

#include "app/update/update_available_sheet.h"
#include "update/update_checker.h"

#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QUuid>

class QWidget;

namespace qvl {

class UIScale;

// Presents the updater's results over the main window, whatever started
// them: the update sheet (window-modal) while the checker offers an update,
// and the "Software Update" alert while it holds a message. Closing either
// clears the checker's value; the checker clearing it closes them.
class UpdatePresentationAnchor : public QObject {
    Q_OBJECT
public:
    UpdatePresentationAnchor(UpdateChecker& checker, UIScale& scale, QWidget* window);
    ~UpdatePresentationAnchor() override;

    UpdateAvailableSheet* sheet() const { return m_sheet; }
    QMessageBox* alert() const { return m_alert; }

private:
    void sync();

    UpdateChecker& m_checker;
    UIScale& m_scale;
    QPointer<QWidget> m_window;
    QPointer<UpdateAvailableSheet> m_sheet;
    QUuid m_sheetFor;
    QPointer<QMessageBox> m_alert;
    bool m_syncing = false;
};

} // namespace qvl
