#pragma once

// The copy events sheet: a window-modal dialog over the events editor with
// the source meet picker, the kind of events to copy, the qualifying-times
// switch, "Cancel" and "Copy" (the Return key, disabled until a meet is
// chosen). Its page state starts afresh each time it opens.

#include "views/meets/copy_events_sheet_model.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

namespace qvl {

class DataWindowStore;
class WindowedMeetPicker;

class CopyEventsSheet : public QDialog {
    Q_OBJECT
public:
    CopyEventsSheet(StoreFace& store, DataWindowStore& dataWindow, const QUuid& targetMeetID, EventKind kind,
                    double zoom, QWidget* parent = nullptr);

    CopyEventsSheetModel& model() { return m_model; }

    // ----- parts, for tests -----
    QLabel* titleLabel() const { return m_title; }
    WindowedMeetPicker* meetPicker() const { return m_picker; }
    QComboBox* kindPicker() const { return m_kind; }
    QCheckBox* cutsToggle() const { return m_cuts; }
    QPushButton* cancelButton() const { return m_cancel; }
    QPushButton* copyButton() const { return m_copy; }

private:
    void update();
    void copy();

    CopyEventsSheetModel m_model;
    QLabel* m_title;
    WindowedMeetPicker* m_picker;
    QComboBox* m_kind;
    QCheckBox* m_cuts;
    QPushButton* m_cancel;
    QPushButton* m_copy;
};

// Opens the sheet over `parent` (window-modal) and returns at once; the
// sheet deletes itself when closed.
CopyEventsSheet* openCopyEventsSheet(StoreFace& store, DataWindowStore& dataWindow, const QUuid& targetMeetID,
                                     EventKind kind, double zoom, QWidget* parent);

} // namespace qvl
