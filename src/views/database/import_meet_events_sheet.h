#pragma once

// The meet events sheet's window: a window-modal dialog binding a
// `MeetEventsImportSheetModel` (file summary and events, "Import into" with
// the meet picker, the two choices for events already in the meet, the
// preview, Cancel and Import). Return imports, Escape cancels.

#include "views/database/import_meet_events_sheet_model.h"

#include <QDialog>

#include <functional>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QWidget;

namespace qvl {

class DataWindowStore;
class WindowedMeetPicker;

class MeetEventsImportSheet : public QDialog {
    Q_OBJECT
public:
    MeetEventsImportSheet(StoreFace& store, PageNavigation& navigation, DataWindowStore* dataWindow,
                          MeetEventsImportRequest request, QWidget* parent = nullptr);

    MeetEventsImportSheetModel& model() { return m_model; }
    QPushButton* importButton() const { return m_import; }
    QRadioButton* existingChoice() const { return m_existing; }
    WindowedMeetPicker* meetPicker() const { return m_meetPicker; }
    QLabel* previewLabel() const { return m_preview; }

    // Asks the removal question; tests replace it.
    std::function<bool(const MeetEventsImportSheetModel::Question&)> confirm;

Q_SIGNALS:
    // After a finished import, just before the sheet closes.
    void imported(const qvl::ImportReport& report);

private:
    void refresh();
    void runImport();

    StoreFace& m_store;
    MeetEventsImportSheetModel m_model;
    QRadioButton* m_new;
    QRadioButton* m_existing;
    QWidget* m_existingBox;
    WindowedMeetPicker* m_meetPicker;
    QComboBox* m_matched;
    QCheckBox* m_remove;
    QLabel* m_preview;
    QLabel* m_duplicate;
    QPushButton* m_import;
    QComboBox* m_entriesTeam = nullptr;
};

// Shows the sheet for the request over `parent`, non-blocking. `done` gets
// the report of a finished import; `dismissed` runs when the sheet goes away
// (after `done`, or cancelled).
void presentMeetEventsImportSheet(QWidget* parent, StoreFace& store, PageNavigation& navigation,
                                  DataWindowStore* dataWindow, const MeetEventsImportRequest& request,
                                  std::function<void(const ImportReport&)> done, std::function<void()> dismissed);

// Fills the Meets page's meet-events hooks with this sheet over the given
// store and navigation.
void installMeetEventsImportHooks(StoreFace& store, PageNavigation& navigation, DataWindowStore* dataWindow);

} // namespace qvl
