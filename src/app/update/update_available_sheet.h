#pragma once

#include "update/update_sheet_model.h"

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;
class QWidget;

namespace qvl {

class UIScale;

// The sheet that offers a newer version: it lays out and binds an
// UpdateSheetModel and nothing more. Window-modal over the main window; its
// content follows the page zoom. Escape is Remind Me Later; Return presses
// the primary button only where it is the default (Available, Prepared in
// place).
class UpdateAvailableSheet : public QDialog {
    Q_OBJECT
public:
    UpdateAvailableSheet(UpdateSheetModel* model, UIScale& scale, QWidget* parent = nullptr);

    UpdateSheetModel& model() const { return *m_model; }

    // ----- parts, for tests -----
    QLabel* versionLabel() const { return m_version; }
    QLabel* notesLabel() const { return m_notes; }
    QWidget* notesCard() const { return m_notesCard; }
    QWidget* preparedInPlace() const { return m_inPlace; }
    QWidget* preparedElsewhere() const { return m_elsewhere; }
    QLabel* bannerLabel() const { return m_banner; }
    QPushButton* remindButton() const { return m_remind; }
    QPushButton* browserButton() const { return m_browser; }
    QPushButton* primaryButton() const { return m_primary; }
    QWidget* progressRow() const { return m_progressRow; }
    QLabel* progressLabel() const { return m_progressLabel; }

protected:
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();
    void updateColors();

    UpdateSheetModel* m_model;
    QWidget* m_content = nullptr;
    QLabel* m_titleIcon = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_version = nullptr;
    QWidget* m_notesCard = nullptr;
    QLabel* m_notes = nullptr;
    QLabel* m_kindIcon = nullptr;
    QLabel* m_kind = nullptr;
    QWidget* m_inPlace = nullptr;
    QLabel* m_verifiedIcon = nullptr;
    QLabel* m_verified = nullptr;
    QLabel* m_relaunch = nullptr;
    QWidget* m_elsewhere = nullptr;
    QWidget* m_bannerBox = nullptr;
    QLabel* m_bannerIcon = nullptr;
    QLabel* m_banner = nullptr;
    QLabel* m_downloads = nullptr;
    QPushButton* m_remind = nullptr;
    QPushButton* m_browser = nullptr;
    QPushButton* m_primary = nullptr;
    QWidget* m_progressRow = nullptr;
    QProgressBar* m_spinner = nullptr;
    QLabel* m_progressLabel = nullptr;
};

} // namespace qvl
